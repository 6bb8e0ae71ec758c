/*
 * Tests COMBOBOX controls as a set of windows: the combo itself, its list and, for the kinds that
 * have one, its edit. The helpers find those parts through GetComboBoxInfo and turn their
 * rectangles into screen clicks, so most tests read as user actions followed by checks on the
 * selection, the text and the notifications. The order of the notification codes is compared
 * exactly, and for that reason rec.log is cleared just before the action under test. Messages sent
 * by the program are expected to change the state without notifying the parent, while mouse and
 * key input does notify it.
 */
#include <cstring>
#include <string>

#include "tests/platform/ctl_fixture.h"

namespace {

class ComboBoxTest : public ControlTest {
protected:
  // For the drop-down kinds the height covers the opened list too; for a simple combo it is the
  // window's own. The id takes the place of the menu handle, as for any child window. Pumping
  // before the return gets the messages of creation out of the way.
  HWND combo(DWORD kind, int height = 150, int id = 40, DWORD exStyle = WS_EX_CLIENTEDGE) {
    HWND c = CreateWindowExA(exStyle, "COMBOBOX", "vokcombo",
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | kind, 20, 20, 150,
                             height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             nullptr, nullptr);
    bvTestPump();
    return c;
  }
  void fill(HWND c, std::initializer_list<const char*> items) {
    for (const char* t : items)
      SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    bvTestPump();
  }
  // The record is a snapshot. The handles and rectangles can be kept while the combo is not
  // resized, but stateButton has to be asked for again after opening or closing. cbSize must be
  // filled in first or the call fails.
  static COMBOBOXINFO info(HWND c) {
    COMBOBOXINFO ci{};
    ci.cbSize = sizeof ci;
    EXPECT_TRUE(GetComboBoxInfo(c, &ci));
    return ci;
  }
  // Works for the combo and for its edit alike; a text longer than 63 characters would be cut.
  static std::string text(HWND w) {
    char buf[64] = {};
    GetWindowTextA(w, buf, sizeof buf);
    return buf;
  }
  // Takes client coordinates of w. The clock is moved on so that a click here never pairs with an
  // earlier one into a double click.
  void clickAt(HWND w, POINT client) {
    ClientToScreen(w, &client);
    bvTestAdvanceClock(1000);
    bvTestMouseClick(client.x, client.y);
    bvTestPump();
  }
  // Meant for the kinds that have a button: a simple combo's button rectangle is empty.
  void clickButton(HWND c) {
    RECT b = info(c).rcButton;
    clickAt(c, POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2});
  }
  POINT itemCentre(HWND list, int i) {
    RECT r{};
    SendMessageA(list, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The outer height, borders included.
  static int height(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return r.bottom - r.top;
  }
};

TEST_F(ComboBoxTest, EachKindHasItsParts) {
  const struct {
    DWORD kind;
    bool edit, listChild, button;
  } kinds[] = {
      {CBS_SIMPLE | CBS_AUTOHSCROLL, true, true, false},
      {CBS_DROPDOWN | CBS_AUTOHSCROLL, true, false, true},
      {CBS_DROPDOWNLIST, false, false, true},
  };
  int id = 40;
  for (const auto& k : kinds) {
    HWND c = combo(k.kind, 150, id++);
    ASSERT_NE(c, nullptr);
    COMBOBOXINFO ci = info(c);
    EXPECT_EQ(ci.hwndCombo, c);
    EXPECT_EQ(ci.hwndItem != nullptr, k.edit) << k.kind;
    if (k.edit) {
      char cls[16] = {};
      GetClassNameA(ci.hwndItem, cls, sizeof cls);
      EXPECT_STREQ(cls, "EDIT");
      EXPECT_EQ(GetParent(ci.hwndItem), c);
    }
    ASSERT_NE(ci.hwndList, nullptr);
    // The list of a drop-down kind is not a child of its combo, so it can open beyond the combo's
    // edges.
    EXPECT_EQ(IsChild(c, ci.hwndList) != FALSE, k.listChild) << k.kind;
    EXPECT_EQ(IsWindowVisible(ci.hwndList) != FALSE, k.listChild)
        << "only a simple combo shows its list closed";
    EXPECT_EQ(!IsRectEmpty(&ci.rcButton), k.button);
    EXPECT_EQ(ci.stateButton, k.button ? 0u : static_cast<DWORD>(STATE_SYSTEM_INVISIBLE));
    // The scroll bar asked of the combo is its list's, shown while the
    // items overflow the list.
    EXPECT_FALSE(GetWindowLongA(c, GWL_STYLE) & WS_VSCROLL);
    EXPECT_FALSE(GetWindowLongA(ci.hwndList, GWL_STYLE) & WS_VSCROLL) << "an empty list";
    // Forty rows cannot fit in a combo made 150 pixels high, so the list must gain its bar.
    for (int i = 0; i < 40; ++i)
      SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
    EXPECT_TRUE(GetWindowLongA(ci.hwndList, GWL_STYLE) & WS_VSCROLL);
    SendMessageA(c, CB_RESETCONTENT, 0, 0);
    RECT wr, cr;
    GetWindowRect(c, &wr);
    GetClientRect(c, &cr);
    // The edge takes 2 pixels on the left and 2 on the right.
    EXPECT_EQ(cr.right, wr.right - wr.left - 4)
        << "only the client edge is outside the client area";
    // The window's own text is not shown in the edit.
    if (k.edit) {
      EXPECT_EQ(text(ci.hwndItem), "");
    }
  }
  // Wrong record size or window.
  HWND c = combo(CBS_DROPDOWNLIST, 150, 50);
  COMBOBOXINFO bad{};
  // Four bytes short, which is refused even though the window is a combo. The next call has the
  // right size but a window that is no combo.
  bad.cbSize = sizeof bad - 4;
  EXPECT_FALSE(GetComboBoxInfo(c, &bad));
  bad.cbSize = sizeof bad;
  EXPECT_FALSE(GetComboBoxInfo(parent, &bad));
  EXPECT_FALSE(GetComboBoxInfo(c, nullptr));
}

TEST_F(ComboBoxTest, TheGivenHeightIsTheOpenedOneAndTheWindowStaysClosed) {
  // CBS_NOINTEGRALHEIGHT keeps the list from being trimmed to whole rows, so the heights below can
  // be compared to the pixel.
  HWND c = combo(CBS_DROPDOWNLIST | CBS_NOINTEGRALHEIGHT, 150);
  int closed = height(c);
  EXPECT_LT(closed, 40);
  // Index -1 asks for the height of the field and not of a list row. The closed window is that
  // plus its borders.
  EXPECT_GT(closed,
            static_cast<int>(SendMessageA(c, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0)));
  RECT wr, dr;
  GetWindowRect(c, &wr);
  ASSERT_EQ(SendMessageA(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dr)), CB_OKAY);
  EXPECT_EQ(dr.left, wr.left);
  EXPECT_EQ(dr.top, wr.top);
  EXPECT_EQ(dr.right, wr.right);
  EXPECT_EQ(dr.bottom - dr.top, 150);
  // Sizing sets the opened height; moving alone keeps it.
  SetWindowPos(c, nullptr, 30, 40, 160, 98, SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageA(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dr));
  EXPECT_EQ(dr.bottom - dr.top, 98);
  EXPECT_EQ(dr.right - dr.left, 160);
  EXPECT_EQ(height(c), closed);
  // With SWP_NOSIZE the two zero sizes are ignored, so this is a move alone.
  SetWindowPos(c, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageA(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dr));
  EXPECT_EQ(dr.bottom - dr.top, 98);
  EXPECT_EQ(SendMessageA(c, CB_GETDROPPEDCONTROLRECT, 0, 0), CB_ERR);
  // Opened, the list fills what lies below the closed combo.
  fill(c, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
  SendMessageA(c, CB_SHOWDROPDOWN, TRUE, 0);
  bvTestPump();
  HWND list = info(c).hwndList;
  RECT lr;
  GetWindowRect(list, &lr);
  GetWindowRect(c, &wr);
  EXPECT_EQ(lr.top, wr.bottom);
  // dr still holds the rectangle read after the move. The 98 pixels count from the combo's top, so
  // the list gets what remains below the closed part.
  EXPECT_EQ(lr.bottom, dr.top + 98);
  EXPECT_EQ(lr.right - lr.left, 160);
  SendMessageA(c, CB_SHOWDROPDOWN, FALSE, 0);
  // A simple combo is as tall as it is made.
  HWND s = combo(CBS_SIMPLE, 120, 41);
  EXPECT_EQ(height(s), 120);
  SendMessageA(s, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dr));
  GetWindowRect(s, &wr);
  EXPECT_TRUE(EqualRect(&dr, &wr));
}

TEST_F(ComboBoxTest, OpenedListHasWholeRowsAndNoMoreThanTheItems) {
  HWND c = combo(CBS_DROPDOWNLIST, 150);
  HWND list = info(c).hwndList;
  int ih = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
  const struct {
    int items;
    // An empty list still opens one row high. For forty items it is what fits: the opened height
    // less the closed combo and less 2 for the list's border, in whole rows. If the combo were 24
    // high and a row 16, (150 - 24 - 2) / 16 would give 7 rows, 112 pixels.
    int rows;
  } cases[] = {{0, 1}, {3, 3}, {40, (150 - height(c) - 2) / ih}};
  for (const auto& k : cases) {
    SendMessageA(c, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < k.items; ++i)
      SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
    SendMessageA(c, CB_SHOWDROPDOWN, TRUE, 0);
    RECT cr;
    GetClientRect(list, &cr);
    EXPECT_EQ(cr.bottom, k.rows * ih) << k.items << " items";
    SendMessageA(c, CB_SHOWDROPDOWN, FALSE, 0);
  }
}

// A list whose longest item is wider than the combo opens wide enough to
// show it whole (the bar beside it when it scrolls), and stays on the
// screen; short items leave it as wide as the combo.
TEST_F(ComboBoxTest, TheOpenedListShowsItsLongestItemWhole) {
  const std::string longest = "Motion JPEG compressor of the layer, quality by the slider";
  const struct {
    int items;
    const char* last;
    bool wider;
  } cases[] = {{2, "short", false}, {2, longest.c_str(), true}, {30, longest.c_str(), true}};
  for (const auto& k : cases) {
    HWND c = combo(CBS_DROPDOWNLIST, 150);
    // Stops one short, because the item under test is added last and completes the count.
    for (int i = 0; i + 1 < k.items; ++i)
      SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Full frames"));
    SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(k.last));
    HWND list = info(c).hwndList;
    HDC dc = GetDC(list);
    // The text is measured in the list's own font, since a fresh device context starts with
    // another. The old font goes back in before the context is released.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0)));
    SIZE ts{};
    GetTextExtentPoint32A(dc, k.last, static_cast<int>(std::strlen(k.last)), &ts);
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    SendMessageA(c, CB_SHOWDROPDOWN, TRUE, 0);
    bvTestPump();
    RECT lr, wr, cr;
    GetWindowRect(list, &lr);
    GetWindowRect(c, &wr);
    GetClientRect(list, &cr); // the bar, when shown, is outside the client area
    if (k.wider) {
      EXPECT_GT(lr.right - lr.left, wr.right - wr.left) << k.items;
      // The client area leaves out the bar, so with thirty items the window has to be wide enough
      // for the text and the bar together.
      EXPECT_GE(cr.right, ts.cx) << k.items << ": the item is cut";
    } else {
      EXPECT_EQ(lr.right - lr.left, wr.right - wr.left);
    }
    EXPECT_GE(lr.left, 0);
    EXPECT_LE(lr.right, GetSystemMetrics(SM_CXSCREEN));
    SendMessageA(c, CB_SHOWDROPDOWN, FALSE, 0);
    DestroyWindow(c);
  }
}

struct Step {
  UINT msg;
  WPARAM wp;
  // Sent as lParam; null serves both for messages that take no text and for the missing-buffer
  // cases.
  const char* text;
  LRESULT expect;
  // Null means the text is not checked, while an empty string means it must be empty.
  const char* shown; // the combo's text afterwards, when set
};

TEST_F(ComboBoxTest, MessagesAnswerAndKeepTheTextInStep) {
  // What -1 means depends on the message: insert at the end, search from the start, or clear the
  // selection.
  const WPARAM none = static_cast<WPARAM>(-1);
  // The steps share one combo and run in order, so a new one shifts the indexes after it. Sorting
  // puts apple before pear and plum after, giving 0, 1, 2; CB_INSERTSTRING ignores the sort and
  // appends fig at 3. Clearing the selection answers CB_ERR although it succeeds, and a failed
  // CB_SETCURSEL leaves both selection and text. CB_DELETESTRING answers with the count that
  // remains.
  const Step steps[] = {
      {CB_GETCURSEL, 0, nullptr, CB_ERR, ""},
      {CB_ADDSTRING, 0, "pear", 0, nullptr},
      {CB_ADDSTRING, 0, "apple", 0, nullptr}, // sorted
      {CB_ADDSTRING, 0, "plum", 2, nullptr},
      {CB_INSERTSTRING, none, "fig", 3, nullptr},
      {CB_GETCOUNT, 0, nullptr, 4, nullptr},
      {CB_SETCURSEL, 1, nullptr, 1, "pear"},
      {CB_GETCURSEL, 0, nullptr, 1, nullptr},
      {CB_GETLBTEXTLEN, 3, nullptr, 3, nullptr},
      {CB_GETLBTEXTLEN, 4, nullptr, CB_ERR, nullptr},
      {CB_FINDSTRING, none, "PL", 2, nullptr},
      {CB_FINDSTRINGEXACT, none, "pl", CB_ERR, nullptr},
      {CB_SELECTSTRING, none, "fi", 3, "fig"},
      {CB_SETCURSEL, 9, nullptr, CB_ERR, "fig"},
      {CB_SETCURSEL, none, nullptr, CB_ERR, ""},
      {CB_GETCURSEL, 0, nullptr, CB_ERR, nullptr},
      {CB_SETCURSEL, 0, nullptr, 0, "apple"},
      {CB_DELETESTRING, 3, nullptr, 3, "apple"},
      {CB_DELETESTRING, 3, nullptr, CB_ERR, nullptr},
      {CB_GETLBTEXT, 0, nullptr, CB_ERR, nullptr},                           // no buffer
      {CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), nullptr, CB_ERR, nullptr}, // height 0
      {CB_GETCOMBOBOXINFO, 0, nullptr, FALSE, nullptr},
      {CB_RESETCONTENT, 0, nullptr, CB_OKAY, ""},
      {CB_GETCOUNT, 0, nullptr, 0, nullptr},
  };
  int id = 40;
  for (DWORD kind : {CBS_DROPDOWN, CBS_DROPDOWNLIST, CBS_SIMPLE}) {
    // A new combo for each kind, because the table expects to begin with an empty list and no
    // selection.
    HWND c = combo(kind | CBS_SORT, 150, id);
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
      const Step& s = steps[i];
      EXPECT_EQ(SendMessageA(c, s.msg, s.wp, reinterpret_cast<LPARAM>(s.text)), s.expect)
          << "kind " << kind << " step " << i;
      if (s.shown) {
        EXPECT_EQ(text(c), s.shown) << "kind " << kind << " step " << i;
      }
    }
    EXPECT_TRUE(codes(id).empty()) << "messages never notify";
    ++id;
  }
}

TEST_F(ComboBoxTest, EditLimitAndItemDataGoWhereTheyBelong) {
  HWND dd = combo(CBS_DROPDOWN, 150, 40);
  HWND dl = combo(CBS_DROPDOWNLIST, 150, 41);
  EXPECT_EQ(SendMessageA(dd, CB_LIMITTEXT, 5, 0), TRUE);
  EXPECT_EQ(SendMessageA(info(dd).hwndItem, EM_GETLIMITTEXT, 0, 0), 5);
  // A drop-down list has no edit whose length could be limited, so the same message is an error
  // here.
  EXPECT_EQ(SendMessageA(dl, CB_LIMITTEXT, 5, 0), CB_ERR);
  SetWindowTextA(dd, "hello");
  EXPECT_EQ(text(info(dd).hwndItem), "hello");
  // The start is in the low word and the end in the high word; both come back through the two
  // pointers below.
  SendMessageA(dd, CB_SETEDITSEL, 0, MAKELPARAM(1, 3));
  DWORD a = 0, b = 0;
  SendMessageA(dd, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 3u);
  fill(dl, {"one", "two"});
  EXPECT_EQ(SendMessageA(dl, CB_SETITEMDATA, 1, 1234), 0);
  EXPECT_EQ(SendMessageA(dl, CB_GETITEMDATA, 1, 0), 1234);
  EXPECT_EQ(SendMessageA(dl, CB_GETITEMDATA, 5, 0), CB_ERR);
  // A drop-down list's text can only name one of its items.
  EXPECT_EQ(SendMessageA(dl, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("two")), TRUE);
  EXPECT_EQ(SendMessageA(dl, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessageA(dl, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("three")), CB_ERR);
  // The refused text changed nothing: the item chosen before is still shown.
  EXPECT_EQ(text(dl), "two");
  EXPECT_TRUE(commands().empty());
}

TEST_F(ComboBoxTest, ClickingTheButtonOpensAndClickingAnItemChoosesIt) {
  HWND c = combo(CBS_DROPDOWNLIST, 150, 40);
  fill(c, {"red", "green", "blue"});
  SendMessageA(c, CB_SETCURSEL, 0, 0);
  // Drops what filling and selecting may have logged, so that the codes below come from the click
  // alone.
  rec.log.clear();
  clickButton(c);
  HWND list = info(c).hwndList;
  EXPECT_EQ(GetFocus(), c);
  EXPECT_TRUE(IsWindowVisible(list));
  EXPECT_EQ(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  // The press first brings the focus to the combo and only then opens the list.
  EXPECT_EQ(codes(40), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN}));
  rec.log.clear();
  clickAt(list, itemCentre(list, 2));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(text(c), "blue");
  // With the mouse the change is told last, after the list has closed. With the arrow keys it is
  // told at once, while the list is still open.
  EXPECT_EQ(codes(40), (std::vector<int>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
  EXPECT_EQ(GetFocus(), c);
  // Closing must release the mouse, or later clicks elsewhere would still go to the list.
  EXPECT_EQ(GetCapture(), nullptr);
  // The open list never took the activation from the dialog.
  EXPECT_EQ(GetActiveWindow(), parent);
}

TEST_F(ComboBoxTest, APressOutsideTheOpenListCancels) {
  HWND c = combo(CBS_DROPDOWNLIST, 150, 40);
  fill(c, {"red", "green", "blue"});
  SendMessageA(c, CB_SETCURSEL, 0, 0);
  clickButton(c);
  HWND list = info(c).hwndList;
  // The highlight follows the pointer without telling the parent.
  POINT p = itemCentre(list, 1);
  ClientToScreen(list, &p);
  rec.log.clear();
  bvTestMouseMove(p.x, p.y);
  bvTestPump();
  // Only the list's own highlight has moved to row 1. The combo has not accepted it, and
  // cancelling below puts the selection back to 0.
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(codes(40).empty());
  // Away from both the combo and its list.
  bvTestMouseClick(350, 250);
  bvTestPump();
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(codes(40), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(text(c), "red");
  // The button again closes what it opened.
  clickButton(c);
  EXPECT_TRUE(IsWindowVisible(list));
  clickButton(c);
  EXPECT_FALSE(IsWindowVisible(list));
}

TEST_F(ComboBoxTest, KeysSelectOpenChooseAndCancel) {
  HWND c = combo(CBS_DROPDOWNLIST, 150, 40);
  fill(c, {"a1", "a2", "a3", "a4"});
  SetFocus(c);
  bvTestPump();
  HWND list = info(c).hwndList;
  struct Key {
    int vk;
    bool alt;
    // The selection, open state and notifications expected once the key has been handled.
    int sel;
    bool dropped;
    std::vector<int> told;
  };
  // Each row starts from the state the last one left. Down goes from no selection to 0, then 1; F4
  // opens the list at 1, Down moves to 2, and Enter closes it there. After Alt+Down, Escape closes
  // it at 2, End goes to 3, and a further Down at the last item neither moves nor notifies.
  const Key keys[] = {
      {VK_DOWN, false, 0, false, {CBN_SELCHANGE}},
      {VK_DOWN, false, 1, false, {CBN_SELCHANGE}},
      {VK_F4, false, 1, true, {CBN_DROPDOWN}},
      {VK_DOWN, false, 2, true, {CBN_SELCHANGE}},
      {VK_RETURN, false, 2, false, {CBN_SELENDOK, CBN_CLOSEUP}},
      {VK_DOWN, true, 2, true, {CBN_DROPDOWN}}, // Alt+Down opens
      {VK_ESCAPE, false, 2, false, {CBN_SELENDCANCEL, CBN_CLOSEUP}},
      {VK_END, false, 3, false, {CBN_SELCHANGE}},
      {VK_DOWN, false, 3, false, {}},
  };
  for (const Key& k : keys) {
    rec.log.clear();
    if (k.alt) bvTestKey(VK_MENU, true);
    bvTestKeyPress(k.vk);
    if (k.alt) bvTestKey(VK_MENU, false);
    MSG m;
    // Passed through the dialog code on purpose: while the list is open, Enter and Escape have to
    // reach the combo and not act on the dialog.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      if (!IsDialogMessageA(parent, &m)) DispatchMessageA(&m);
    EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), k.sel) << "key " << k.vk;
    EXPECT_EQ(IsWindowVisible(list) != FALSE, k.dropped) << "key " << k.vk;
    EXPECT_EQ(codes(40), k.told) << "key " << k.vk;
    EXPECT_EQ(GetFocus(), c);
  }
  // Letters pick the next item they begin.
  SendMessageA(c, WM_CHAR, 'a', 0);
  // The search begins behind item 3, the last, and wraps round to "a1" at 0.
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 0);
}

TEST_F(ComboBoxTest, TypingInTheEditTellsOfTheChangeAndLeavesTheList) {
  HWND c = combo(CBS_DROPDOWN | CBS_AUTOHSCROLL, 150, 40);
  fill(c, {"apple", "banana", "cherry"});
  SendMessageA(c, CB_SETCURSEL, 0, 0);
  HWND edit = info(c).hwndItem;
  SetFocus(c);
  bvTestPump();
  // The combo passes the focus on to its edit, yet its parent is told just once, under the combo's
  // own id.
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(codes(40), std::vector<int>{CBN_SETFOCUS});
  rec.log.clear();
  press('B');
  EXPECT_EQ(text(c), "b");
  // The first code comes before the changed text is drawn and the second after it.
  EXPECT_EQ(codes(40), (std::vector<int>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), CB_ERR) << "a closed list loses its selection";
  // Open, the list shows the item the text begins.
  SendMessageA(c, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 1);
  press('A');
  EXPECT_EQ(text(c), "ba");
  // "ba" still begins "banana", so the list stays on item 1.
  EXPECT_EQ(SendMessageA(info(c).hwndList, LB_GETCURSEL, 0, 0), 1);
  // Enter chooses and the edit shows the item.
  rec.log.clear();
  press(VK_DOWN);
  // The edit already shows the item when the key moves to it, so Enter only confirms and closes.
  // That is why CBN_SELCHANGE stands first in the codes below.
  EXPECT_EQ(text(c), "cherry");
  press(VK_RETURN);
  EXPECT_FALSE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(codes(40), (std::vector<int>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  // Setting the text is not typing.
  rec.log.clear();
  SetWindowTextA(c, "kiwi");
  EXPECT_EQ(text(edit), "kiwi");
  EXPECT_TRUE(codes(40).empty());
  // Focus leaving closes and tells.
  HWND other = make("BUTTON", "x", BS_PUSHBUTTON, 250, 200, 40, 20, 41);
  SendMessageA(c, CB_SHOWDROPDOWN, TRUE, 0);
  rec.log.clear();
  SetFocus(other);
  bvTestPump();
  EXPECT_FALSE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  // The list is closed as cancelled before the loss of focus is told.
  EXPECT_EQ(codes(40), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}));
}

TEST_F(ComboBoxTest, SimpleComboListClicksSelectAndDoubleClicksTell) {
  HWND c = combo(CBS_SIMPLE, 150, 40);
  fill(c, {"one", "two", "three"});
  HWND list = info(c).hwndList;
  rec.log.clear();
  POINT p = itemCentre(list, 1);
  clickAt(list, p);
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(text(c), "two");
  // The click was on the list, but the focus belongs to the edit.
  EXPECT_EQ(GetFocus(), info(c).hwndItem);
  POINT s = p;
  ClientToScreen(list, &s);
  // A short step makes the next press the second half of a double click. clickAt cannot be used
  // for it, as it moves the clock on by a second.
  bvTestAdvanceClock(10);
  bvTestMouseClick(s.x, s.y);
  bvTestPump();
  // The second press lands on the item already chosen, so the change is told only once.
  EXPECT_EQ(codes(40), (std::vector<int>{CBN_SETFOCUS, CBN_SELCHANGE, CBN_DBLCLK}));
}

// A procedure put on the drop-down list by its owner, as a driver does.
WNDPROC savedListProc = nullptr;
// These outlive the test that uses them, so it sets them to zero after installing the procedure.
int erases = 0, adds = 0;
// Counts two messages and hands every one on through CallWindowProcA, so the list still behaves as
// before.
LRESULT CALLBACK ownListProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ERASEBKGND) ++erases;
  if (m == LB_ADDSTRING) ++adds;
  return CallWindowProcA(savedListProc, h, m, w, l);
}

TEST_F(ComboBoxTest, TheDropDownListCanBeSubclassedAndIsGoneWithItsCombo) {
  HWND c = combo(CBS_DROPDOWNLIST, 150, 40);
  HWND list = info(c).hwndList;
  savedListProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ownListProc)));
  erases = adds = 0;
  LPARAM colouredFor = 0;
  // Returning 0 leaves the choice of brush to the default. The handler refers to a local variable,
  // so it is removed before the combo is closed and destroyed.
  rec.answer[WM_CTLCOLORLISTBOX] = [&](HWND, WPARAM, LPARAM l) {
    colouredFor = l;
    return 0;
  };
  fill(c, {"x", "y"});
  EXPECT_EQ(adds, 2) << "the combo talks to its list through the list's procedure";
  SendMessageA(c, CB_SHOWDROPDOWN, TRUE, 0);
  bvTestPump();
  EXPECT_GT(erases, 0);
  EXPECT_EQ(colouredFor, reinterpret_cast<LPARAM>(list)) << "the combo's parent colours its list";
  rec.answer.erase(WM_CTLCOLORLISTBOX);
  SendMessageA(c, CB_SHOWDROPDOWN, FALSE, 0);
  DestroyWindow(c);
  // The list is no child of the combo, so it would not go by itself with the window; the combo has
  // to destroy it.
  EXPECT_FALSE(IsWindow(list));
}

TEST_F(ComboBoxTest, FieldIsHighlightedWithFocusAndTheButtonLooksPressedWhenOpen) {
  HWND c = combo(CBS_DROPDOWNLIST, 150, 40);
  fill(c, {"item"});
  SendMessageA(c, CB_SETCURSEL, 0, 0);
  bvTestPump();
  COMBOBOXINFO ci = info(c);
  // Counts the pixels of one colour inside a rectangle given in the combo's client coordinates.
  auto count = [&](const RECT& r, std::uint32_t v) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        n += bvTestWindowPixel(c, x, y) == v;
    return n;
  };
  std::uint32_t highlight = px(GetSysColor(COLOR_HIGHLIGHT)), ink = px(GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(count(ci.rcItem, highlight), 0);
  // 7 + 5 + 3 + 1 = 16, so any other pixel of this colour on the button would fail the test.
  EXPECT_EQ(count(ci.rcButton, ink), 16) << "the arrow: rows of 7, 5, 3 and 1";
  // One pixel in from the corner, taken while the button is raised, to compare with the same point
  // once the list is open.
  std::uint32_t raisedCorner = bvTestWindowPixel(c, ci.rcButton.left + 1, ci.rcButton.top + 1);
  SetFocus(c);
  bvTestPump();
  int area = (ci.rcItem.right - ci.rcItem.left) * (ci.rcItem.bottom - ci.rcItem.top);
  // A share and not the full area, since the item's text covers part of the highlight.
  EXPECT_GT(count(ci.rcItem, highlight), area / 3);
  SendMessageA(c, CB_SHOWDROPDOWN, TRUE, 0);
  bvTestPump();
  EXPECT_NE(bvTestWindowPixel(c, ci.rcButton.left + 1, ci.rcButton.top + 1), raisedCorner);
  EXPECT_EQ(info(c).stateButton, static_cast<DWORD>(STATE_SYSTEM_PRESSED));
  EXPECT_EQ(count(ci.rcItem, highlight), 0) << "no highlight while open";
}

} // namespace
