// Mapping: the native object, class, styles and ids every element type
// gets, and unmapping that leaves nothing behind.
#include <cstring>
#include <string>

#include "driver_fixture.h"

namespace {

using drv_test::DriverTest;

// The buffer starts empty, so when GetClassNameA fails the result is an empty string that matches
// no expected class, instead of stray bytes.
std::string classOf(HWND w) {
  char name[64] = "";
  GetClassNameA(w, name, sizeof name);
  return name;
}

// GetWindowLongA returns a signed LONG. The cast makes it unsigned, so that masks holding the top
// bit, such as WS_POPUP (0x80000000), compare as the same value on both sides.
DWORD styleOf(HWND w) {
  return static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE));
}

TEST_F(DriverTest, EveryTypeGetsItsNativeObject) {
  VokElement* button = VokCreateButton("Ok", "action");
  VokElement* canvas = VokCreateCanvas("canvas_action");
  VokElement* label = VokCreateLabel("Label");
  VokElement* titled = VokCreateFrame(VokCreateLabel("in"));
  VokSetAttribute(titled, "TITLE", "Group");
  VokElement* etched = VokCreateFrame(VokCreateLabel("in2"));
  VokElement* text = VokCreateText("text_action");
  VokElement* multi = VokCreateMultiline("text_action");
  VokElement* list = VokCreateList("list_action");
  // More items than rows: the list shows its bar (one whose items fit has none).
  VokSetAttributes(list, "1=a, 2=b, 3=c, 4=d, 5=e, SIZE=40x16");
  VokElement* drop = VokCreateList("list_action");
  VokSetAttribute(drop, "DROPDOWN", "YES");
  VokElement* toggle = VokCreateToggle("T", "toggled");
  VokElement* fill = VokCreateFill();
  // The order of the children fixes the ids in the table below. Each frame is followed by the
  // label inside it, so the titled frame has 54 and its label 55, the etched one 56 and its label
  // 57, and the text field goes on at 58.
  VokElement* box = VokCreateVbox(button, canvas, label, titled, etched, text, multi, list, drop,
                                  toggle, fill, nullptr);
  VokElement* d = keep(VokCreateDialog(box));
  ASSERT_EQ(VokMap(d), 0);
  HWND dw = win(d);
  ASSERT_NE(dw, nullptr);
  EXPECT_EQ(classOf(dw), "VOK0");
  EXPECT_EQ(classOf(win(canvas)), "VOKCnv0");
  struct Row {
    VokElement* e;
    const char* cls;
    DWORD bits;
    int id;
  };
  // Control ids count from 51 in creation order, whatever the type.
  const Row rows[] = {
      {button, "BUTTON", WS_CHILD | WS_TABSTOP | BS_NOTIFY | WS_VISIBLE | BS_OWNERDRAW, 51},
      {canvas, "VOKCnv0", WS_CHILD | WS_TABSTOP | WS_BORDER | WS_VISIBLE | WS_CLIPCHILDREN, 52},
      {label, "STATIC", WS_CHILD | WS_VISIBLE, 53},
      {titled, "BUTTON", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 54},
      {etched, "STATIC", WS_CHILD | WS_VISIBLE | SS_ETCHEDFRAME, 56},
      {text, "EDIT", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_VISIBLE, 58},
      {multi, "EDIT", 0x301004 | WS_CHILD | WS_VISIBLE, 59},
      {list, "LISTBOX", WS_CHILD | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP | WS_VISIBLE, 60},
      {drop, "COMBOBOX", WS_CHILD | WS_TABSTOP | WS_VISIBLE | CBS_DROPDOWNLIST, 61},
      {toggle, "BUTTON", WS_CHILD | BS_NOTIFY | WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 62},
  };
  // Only the bits named in a row are required; further styles on a control do not fail the test. A
  // missing bit does, because the masked style must equal the whole mask.
  for (const Row& r : rows) {
    HWND w = win(r.e);
    ASSERT_NE(w, nullptr) << r.e->type;
    EXPECT_EQ(classOf(w), r.cls) << r.e->type;
    EXPECT_EQ(styleOf(w) & r.bits, r.bits) << r.e->type;
    EXPECT_EQ(GetDlgCtrlID(w), r.id) << r.e->type;
    EXPECT_EQ(GetParent(w), dw) << r.e->type;
    EXPECT_EQ(VokElementOfWindow(w), r.e) << r.e->type;
  }
  // Boxes and fills share their dialog's window and are not in the table.
  EXPECT_EQ(win(box), dw);
  EXPECT_EQ(win(fill), dw);
  EXPECT_EQ(VokElementOfWindow(dw), d);
  EXPECT_STREQ(VokGetAttribute(canvas, "POSX"), "0.0");
  // WID is the window handle itself, returned as if it were a string pointer. It must be compared
  // as a pointer; a string comparison would read memory at the handle's value.
  EXPECT_EQ(VokGetAttribute(d, "WID"), reinterpret_cast<const char*>(dw));
  // Twelve ids from 51 end at 62: the ten controls of the table and the two labels inside the
  // frames. The box, the fill and the dialog have taken none.
  EXPECT_EQ(vokwinLastControlId(), 62);
}

TEST_F(DriverTest, DialogCaptionAndBorder) {
  struct Row {
    const char* attributes;
    bool title;
    DWORD has, hasNot;
  };
  // A caption comes from any one of its reasons. With the size boxes off, the menu box alone gives
  // one in the second row and the title alone in the third; the first row has neither and keeps
  // just a border.
  const Row rows[] = {
      {"MAXBOX=NO, MINBOX=NO, MENUBOX=NO", false, WS_POPUP | WS_BORDER, WS_DLGFRAME | WS_SYSMENU},
      {"MAXBOX=NO, MINBOX=NO", false, WS_CAPTION | WS_SYSMENU, WS_MAXIMIZEBOX | WS_MINIMIZEBOX},
      {"MAXBOX=NO, MINBOX=NO, MENUBOX=NO", true, WS_CAPTION, WS_SYSMENU},
      {"RESIZE=NO, BORDER=NO, MAXBOX=NO, MINBOX=NO, MENUBOX=NO", false, WS_POPUP,
       WS_BORDER | WS_THICKFRAME},
      {"", false, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX, 0},
  };
  for (const Row& r : rows) {
    VokElement* d = VokCreateDialog(VokCreateLabel("x"));
    if (r.attributes[0]) VokSetAttributes(d, r.attributes);
    if (r.title) VokSetAttribute(d, "TITLE", "Title");
    ASSERT_EQ(VokMap(d), 0);
    DWORD s = styleOf(win(d));
    // Every bit of has must be set and no bit of hasNot. WS_CAPTION is WS_BORDER and WS_DLGFRAME
    // together, so the first row forbids WS_DLGFRAME by itself: forbidding WS_CAPTION would also
    // forbid the border it requires.
    EXPECT_EQ(s & r.has, r.has) << r.attributes;
    EXPECT_EQ(s & r.hasNot, 0u) << r.attributes;
    // The window is its layout plus the decorations its styles really give.
    RECT wr, cr;
    GetWindowRect(win(d), &wr);
    GetClientRect(win(d), &cr);
    // currentWidth and currentHeight are the size of the client area, not of the outer window, so
    // they must match whatever frame the row's styles add around it.
    EXPECT_EQ(cr.right - cr.left, d->currentWidth) << r.attributes;
    EXPECT_EQ(cr.bottom - cr.top, d->currentHeight) << r.attributes;
    VokDestroy(d);
  }
}

TEST_F(DriverTest, ControlDialogIsAChildOfItsOwner) {
  VokElement* owner = keep(VokCreateDialog(VokCreateLabel("owner")));
  VokSetName("owner", owner);
  VokElement* inner = keep(VokCreateDialog(VokCreateButton("in", "action")));
  VokSetAttributes(inner, "CONTROL=YES, PARENTDIALOG=owner");
  // Only the inner dialog is mapped by the test. Its owner must get a window on the way, found
  // through the name in PARENTDIALOG, since Win32 creates no WS_CHILD window without a parent.
  ASSERT_EQ(VokMap(inner), 0);
  ASSERT_NE(win(owner), nullptr) << "the owner is mapped first";
  EXPECT_EQ(GetParent(win(inner)), win(owner));
  EXPECT_EQ(styleOf(win(inner)) & (WS_CHILD | WS_CLIPCHILDREN | WS_TABSTOP),
            static_cast<DWORD>(WS_CHILD | WS_CLIPCHILDREN | WS_TABSTOP));
  RECT wr, cr;
  GetWindowRect(win(inner), &wr);
  GetClientRect(win(inner), &cr);
  EXPECT_EQ(wr.right - wr.left, cr.right - cr.left) << "an embedded dialog has no frame";
  // The inner dialog goes while its owner still stands. Win32 destroys child windows together with
  // their parent, so the other order would take this window away first.
  forget(inner);
  VokDestroy(inner);
}

TEST_F(DriverTest, RadioGroupsItsTogglesAndTabsToTheOneThatIsOn) {
  VokElement* a = VokCreateToggle("a", "toggled");
  VokElement* b = VokCreateToggle("b", "toggled");
  VokElement* c = VokCreateToggle("c", "toggled");
  VokSetAttribute(b, "VALUE", "ON");
  VokElement* radio = VokCreateRadio(VokCreateVbox(a, b, c, nullptr));
  VokElement* after = VokCreateToggle("check", "toggled");
  VokElement* d = keep(VokCreateDialog(VokCreateVbox(radio, after, nullptr)));
  ASSERT_EQ(VokMap(d), 0);
  // Button types are numbers in the low four bits, not flags, so they are compared whole under
  // BS_TYPEMASK. A plain bit test for BS_AUTORADIOBUTTON (9) would also accept BS_OWNERDRAW (11),
  // which contains the same bits.
  EXPECT_EQ(styleOf(win(a)) & BS_TYPEMASK, static_cast<DWORD>(BS_AUTORADIOBUTTON));
  // WS_GROUP on the first toggle opens the group and the others join it by lacking the style. Only
  // the toggle that is on has WS_TABSTOP, so the tab key enters the group at b, not at a.
  EXPECT_TRUE(styleOf(win(a)) & WS_GROUP);
  EXPECT_FALSE(styleOf(win(b)) & WS_GROUP);
  EXPECT_FALSE(styleOf(win(a)) & WS_TABSTOP);
  EXPECT_TRUE(styleOf(win(b)) & WS_TABSTOP);
  EXPECT_FALSE(styleOf(win(c)) & WS_TABSTOP);
  EXPECT_EQ(SendMessageA(win(b), BM_GETCHECK, 0, 0), BST_CHECKED);
  // The attribute holds the element's address, not text, so the pointers are compared.
  EXPECT_EQ(VokGetAttributeLocal(radio, "WIN_LASTTOGGLE"), reinterpret_cast<const char*>(b));
  // After the radio, toggles are check boxes again.
  EXPECT_EQ(styleOf(win(after)) & BS_TYPEMASK, static_cast<DWORD>(BS_AUTOCHECKBOX));
  EXPECT_TRUE(styleOf(win(after)) & WS_TABSTOP);
  // A radio has no window of its own; like a box it answers with its dialog's window.
  EXPECT_EQ(win(radio), win(d));
}

TEST_F(DriverTest, ListItemsAndSelection) {
  struct Row {
    const char* attributes;
    int count;
    const char* selected; // "+" or "-" per item
  };
  // Items are read by number from 1 up to the first gap, so "1=a, 2=b, 4=d" gives two items and d
  // is left out. VALUE is the number of one item in a single list, but a string of signs, one per
  // item, in a multiple one.
  const Row rows[] = {
      {"1=a, 2=b, 4=d", 2, "--"},
      {"1=a, 2=b, 3=c, VALUE=2", 3, "-+-"},
      {"1=a, 2=b, 3=c, MULTIPLE=YES, VALUE=+-+", 3, "+-+"},
  };
  for (const Row& r : rows) {
    VokElement* list = VokCreateList("list_action");
    VokSetAttributes(list, r.attributes);
    VokElement* d = VokCreateDialog(list);
    ASSERT_EQ(VokMap(d), 0);
    HWND w = win(list);
    ASSERT_EQ(SendMessageA(w, LB_GETCOUNT, 0, 0), r.count) << r.attributes;
    // The list box counts from 0 and the attributes from 1, so VALUE=2 is checked at i = 1.
    // LB_GETSEL gives a positive number for a selected item and a negative one on error, hence the
    // test for more than zero.
    for (int i = 0; i < r.count; ++i)
      EXPECT_EQ(SendMessageA(w, LB_GETSEL, i, 0) > 0, r.selected[i] == '+')
          << r.attributes << " item " << i;
    VokDestroy(d);
  }
  VokElement* drop = VokCreateList("list_action");
  VokSetAttributes(drop, "1=a, 2=b, DROPDOWN=YES");
  VokElement* d = keep(VokCreateDialog(drop));
  ASSERT_EQ(VokMap(d), 0);
  // With no VALUE set, a drop-down selects index 0, unlike the plain list in the first row above,
  // where nothing is selected. It is a combo box, so it is asked with a CB_ message.
  EXPECT_EQ(SendMessageA(win(drop), CB_GETCURSEL, 0, 0), 0) << "a drop-down shows its first item";
}

TEST_F(DriverTest, EditableListShowsItsValueAsText) {
  VokElement* list = VokCreateList("list_action");
  // With an edit box VALUE is the text itself and need not be one of the items.
  VokSetAttributes(list, "1=one, 2=two, EDITBOX=YES, DROPDOWN=YES, VALUE=typed");
  VokElement* d = keep(VokCreateDialog(list));
  ASSERT_EQ(VokMap(d), 0);
  char text[32] = "";
  GetWindowTextA(win(list), text, sizeof text);
  EXPECT_STREQ(text, "typed");
  // The attribute carries the edit field's window handle in a string pointer; the casts only turn
  // it back into a handle.
  auto* edit =
      reinterpret_cast<HWND>(const_cast<char*>(VokGetAttributeLocal(list, "_EDITBOX_VOKWIN")));
  ASSERT_NE(edit, nullptr);
  // The edit field has to lead back to the list element, or whatever happens in that window could
  // not be traced to it.
  EXPECT_EQ(VokElementOfWindow(edit), list);
}

TEST_F(DriverTest, ZboxShowsTheNamedChildOnly) {
  VokElement* first = VokCreateLabel("first");
  VokElement* second = VokCreateLabel("second");
  VokSetName("first", first);
  VokSetName("second", second);
  VokElement* z = VokCreateZbox(first, second, nullptr);
  VokSetAttribute(z, "VALUE", "second");
  VokElement* d = keep(VokCreateDialog(z));
  // The dialog is shown, not just mapped, because IsWindowVisible is false for a child as long as
  // its parent is hidden.
  ASSERT_EQ(VokShow(d), 0);
  // The box hides a child by setting VISIBLE to NO on it. The chosen child has no VISIBLE of its
  // own at all, which is why null is expected there and not YES.
  EXPECT_STREQ(VokGetAttributeLocal(first, "VISIBLE"), "NO");
  EXPECT_EQ(VokGetAttributeLocal(second, "VISIBLE"), nullptr);
  EXPECT_FALSE(IsWindowVisible(win(first)));
  EXPECT_TRUE(IsWindowVisible(win(second)));
  EXPECT_STREQ(VokGetAttributeLocal(z, "DRV_ZBOX_OLDVALUE"), "second");
}

TEST_F(DriverTest, CanvasScrollBars) {
  struct Row {
    const char* attributes;
    bool h, v;
  };
  // The attributes add up: SBV=YES brings the vertical bar to a canvas whose SCROLLBAR asks for
  // the horizontal one alone. The last row names no bar and gets none.
  const Row rows[] = {{"SCROLLBAR=YES", true, true},
                      {"SCROLLBAR=HORIZONTAL, SBV=YES", true, true},
                      {"SBH=YES", true, false},
                      {"SCROLLBAR=VERTICAL", false, true},
                      {"BORDER=NO", false, false}};
  for (const Row& r : rows) {
    VokElement* c = VokCreateCanvas("canvas_action");
    VokSetAttributes(c, r.attributes);
    VokElement* d = VokCreateDialog(c);
    ASSERT_EQ(VokMap(d), 0);
    DWORD s = styleOf(win(c));
    EXPECT_EQ((s & WS_HSCROLL) != 0, r.h) << r.attributes;
    EXPECT_EQ((s & WS_VSCROLL) != 0, r.v) << r.attributes;
    if (r.h) {
      SCROLLINFO info{};
      // GetScrollInfo needs cbSize set beforehand and fills only what fMask asks for, so just nMin
      // and nMax may be read here.
      info.cbSize = sizeof(info);
      info.fMask = SIF_RANGE;
      ASSERT_TRUE(GetScrollInfo(win(c), SB_HORZ, &info));
      EXPECT_EQ(info.nMin, 1);
      EXPECT_EQ(info.nMax, 30000);
    }
    VokDestroy(d);
  }
}

TEST_F(DriverTest, MenuIdsMnemonicsAndRelease) {
  VokElement* exit = VokCreateItem("Exit", "item_action");
  VokSetAttribute(exit, "KEY", "x");
  VokElement* quit = VokCreateItem("Exit", "item_action");
  VokSetAttribute(quit, "KEY", "q");
  VokElement* inner = VokCreateItem("Inner", "item_action");
  VokElement* sub = VokCreateSubmenu("More", VokCreateMenu(inner, nullptr));
  VokElement* menu = keep(VokCreateMenu(exit, VokCreateSeparator(), quit, sub, nullptr));
  VokSetName("bar", menu);
  VokElement* d = VokCreateDialog(VokCreateLabel("x"));
  VokSetAttribute(d, "MENU", "bar");
  ASSERT_EQ(VokMap(d), 0);
  EXPECT_EQ(GetMenu(win(d)), static_cast<HMENU>(menu->native));
  // Ids run from 10, each parent before its children: the bar 10, the first item 11, the separator
  // 12, the second item 13, the submenu 14, its menu 15 and the inner item 16.
  EXPECT_EQ(menu->id, 10);
  EXPECT_EQ(exit->id, 11);
  EXPECT_EQ(quit->id, 13);
  EXPECT_EQ(sub->id, 14);
  EXPECT_EQ(sub->firstChild->id, 15);
  EXPECT_EQ(inner->id, 16);
  // KEY puts the ampersand before its letter in the title, so x makes "E&xit". There is no q in
  // "Exit", so the second title stays as it was.
  EXPECT_STREQ(VokGetAttributeLocal(exit, "WIN_MENULABEL"), "E&xit");
  EXPECT_STREQ(VokGetAttributeLocal(quit, "WIN_MENULABEL"), "Exit");
  char label[16] = "";
  MENUITEMINFOA info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STRING;
  info.dwTypeData = label;
  info.cch = sizeof label;
  // FALSE makes 11 a command id and not a position in the menu. The native menu must carry the
  // marked title too, not only the attribute.
  ASSERT_TRUE(GetMenuItemInfoA(static_cast<HMENU>(menu->native), 11, FALSE, &info));
  EXPECT_STREQ(label, "E&xit");
  EXPECT_EQ(VokDialogOf(menu), d);
  EXPECT_EQ(vokwinElementOfId(16), inner);
  // The dialog goes first: the menu loses its parent link and keeps its ids.
  VokDestroy(d);
  EXPECT_EQ(VokParentOf(menu), nullptr);
  forget(menu);
  VokDestroy(menu);
  EXPECT_EQ(vokwinMenuIdCount(), 0) << "items, separators and submenus give their ids back";
  // The next menu starts at 10 again.
  VokElement* again = keep(VokCreateMenu(VokCreateItem("a", "item_action"), nullptr));
  VokSetName("bar", again);
  VokElement* d2 = keep(VokCreateDialog(VokCreateLabel("y")));
  VokSetAttribute(d2, "MENU", "bar");
  ASSERT_EQ(VokMap(d2), 0);
  EXPECT_EQ(again->id, 10);
  EXPECT_EQ(again->firstChild->id, 11);
}

TEST_F(DriverTest, DestroyLeavesNoWindowEntryOrClass) {
  // The timers' hidden window lives from open to close.
  size_t windowsBefore = bvTestCountHandles(BvHandleKind::Window);
  VokElement* list = VokCreateList("list_action");
  VokSetAttributes(list, "1=a, EDITBOX=YES");
  VokElement* d = VokCreateDialog(VokCreateVbox(VokCreateButton("b", "action"),
                                                VokCreateCanvas("canvas_action"), list,
                                                VokCreateText("text_action"), nullptr));
  ASSERT_EQ(VokShow(d), 0);
  WNDCLASSA wc;
  EXPECT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "VOK0", &wc));
  EXPECT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "VOKCnv0", &wc));
  // The dialog and its four controls make at least five entries.
  EXPECT_GT(vokwinWindowMapCount(), 4u);
  VokDestroy(d);
  EXPECT_EQ(vokwinWindowMapCount(), 0u);
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::Window), windowsBefore);
  // Destroying the last dialog also unregisters both window classes, so asking for them must now
  // fail.
  EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), "VOK0", &wc));
  EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), "VOKCnv0", &wc));
  EXPECT_EQ(vokwinShownCount(), 0) << "a shown dialog destroyed is counted out";
  // A count left above zero would keep this loop waiting instead of returning at once.
  EXPECT_EQ(VokMainLoop(), 0);
}

} // namespace
