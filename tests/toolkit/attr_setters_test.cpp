// Driver attribute setters and getters on mapped elements of every type:
// the native state each row leaves, the bookkeeping attributes, the
// propagation of inheritable names, and list items by number.
#include <cstring>
#include <string>

#include "driver_fixture.h"

namespace {

using drv_test::DriverTest;

// Returns at most 255 characters, as the buffer also holds the closing zero. The buffer starts
// empty, so a failed read gives "".
std::string text(HWND w) {
  char buf[256] = "";
  GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

// Building a std::string from a null pointer is undefined, so an absent attribute becomes "(null)"
// and can be compared and printed like any other value.
std::string str(const char* s) {
  return s ? s : "(null)";
}

// Builds one dialog holding an element of each kind under test, already mapped and shown, so that
// setters in the tests act on live windows. Only the dialog goes through keep(); the other
// elements hang below it.
class SetterTest : public DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp();
    textE = VokCreateText("text_action");
    multi = VokCreateMultiline("text_action");
    list = VokCreateList("list_action");
    multiple = VokCreateList("list_action");
    // The variants are chosen before VokMap. A drop-down is a combo box, which is a different
    // window class from a list box, so the kind must be known when the window is created.
    VokSetAttribute(multiple, "MULTIPLE", "YES");
    drop = VokCreateList("list_action");
    VokSetAttribute(drop, "DROPDOWN", "YES");
    edit = VokCreateList("list_action");
    VokSetAttribute(edit, "EDITBOX", "YES");
    a = VokCreateToggle("a", "toggled");
    b = VokCreateToggle("b", "toggled");
    // The radio's VALUE is the name of its checked toggle, so both toggles need names before it
    // can be read or set.
    VokSetName("ta", a);
    VokSetName("tb", b);
    radio = VokCreateRadio(VokCreateVbox(a, b, nullptr));
    button = VokCreateButton("Ok", "action");
    label = VokCreateLabel("Label");
    canvas = VokCreateCanvas("canvas_action");
    // A box inside the outer box, so that tests can see which attributes travel from a box to its
    // children. The closing nullptr ends the argument list.
    inner = VokCreateVbox(button, label, nullptr);
    box = VokCreateVbox(textE, multi, list, multiple, drop, edit, radio, inner, canvas, nullptr);
    dialog = keep(VokCreateDialog(box));
    VokSetAttribute(dialog, "TITLE", "Setters");
    // Four items, m1 to m4. The count matters later: a selection text of three marks has to be
    // filled up to four.
    for (int i = 1; i <= 4; ++i)
      VokSetAttributeFormat(multiple, std::to_string(i).c_str(), "m%d", i);
    // A failed ASSERT in SetUp keeps the test body from running, so no test works on elements
    // without windows.
    ASSERT_EQ(VokMap(dialog), 0);
    ASSERT_EQ(VokShow(dialog), 0);
  }
  // List boxes and combo boxes answer different messages for the same question, so the caller has
  // to say which kind it holds.
  static int count(VokElement* l, bool combo) {
    return static_cast<int>(SendMessageA(win(l), combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
  }
  VokElement *textE, *multi, *list, *multiple, *drop, *edit, *a, *b, *radio, *button, *label,
      *canvas, *inner, *box, *dialog;
};

TEST_F(SetterTest, TitleAndValueReachTheWindows) {
  VokSetAttribute(button, "TITLE", "Go\nnow");
  EXPECT_EQ(text(win(button)), "Go\nnow") << "titles keep their line feeds";
  // A multiline edit control breaks lines at "\r\n" only. The setter widens each "\n" on the way
  // in and the getter narrows it again, so callers see the text they stored.
  VokSetAttribute(multi, "VALUE", "ab\ncd");
  EXPECT_EQ(text(win(multi)), "ab\r\ncd");
  EXPECT_EQ(str(VokGetAttribute(multi, "VALUE")), "ab\ncd");
  VokSetAttribute(textE, "VALUE", "hello");
  EXPECT_EQ(str(VokGetAttribute(textE, "value")), "hello") << "getter names ignore case";
}

TEST_F(SetterTest, SetterNamesAreExact) {
  // The setter looks names up by exact case, so "value" is stored without reaching the window. The
  // getter for the same attribute accepts either case.
  VokSetAttribute(textE, "value", "lower");
  EXPECT_EQ(text(win(textE)), "") << "a lower-case name is another attribute";
}

// What the driver found for a name is remembered by the name's place; a
// buffer written over with another name is that other name.
TEST_F(SetterTest, ANameBufferWrittenOverIsTheNewName) {
  // One address holds four names in turn. A lookup remembered by address alone would still treat
  // "VALUE" as the unknown "value", and the window would stay empty.
  char name[16];
  strcpy(name, "value");
  VokSetAttribute(textE, name, "lower");
  EXPECT_EQ(text(win(textE)), "");
  strcpy(name, "VALUE");
  VokSetAttribute(textE, name, "upper");
  EXPECT_EQ(text(win(textE)), "upper");
  strcpy(name, "ACTIVE");
  VokSetAttribute(inner, name, "NO");
  EXPECT_FALSE(IsWindowEnabled(win(label))) << "ACTIVE goes down to the children";
  strcpy(name, "TITLE");
  VokSetAttribute(inner, name, "Boxed");
  EXPECT_EQ(text(win(label)), "Label") << "TITLE does not";
}

TEST_F(SetterTest, RadioHandsTheCheckOver) {
  // Checking b has to clear a in two places: the native check mark and the stored VALUE, which
  // turns to "OFF".
  VokSetAttribute(a, "VALUE", "ON");
  VokSetAttribute(b, "VALUE", "ON");
  EXPECT_EQ(SendMessageA(win(a), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(win(b), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(str(VokGetAttributeLocal(a, "VALUE")), "OFF");
  // This attribute holds the element pointer itself, not a text, so the address is compared and
  // must not be read as a string.
  EXPECT_EQ(VokGetAttributeLocal(radio, "WIN_LASTTOGGLE"), reinterpret_cast<const char*>(b));
  EXPECT_EQ(str(VokGetAttribute(radio, "VALUE")), "tb");
  VokSetAttribute(radio, "VALUE", "ta");
  EXPECT_EQ(str(VokGetAttribute(radio, "VALUE")), "ta");
}

TEST_F(SetterTest, MultipleListSelection) {
  // Three marks for four items: the missing fourth counts as "-", so the stored and the live value
  // both read "+-+-".
  VokSetAttribute(multiple, "VALUE", "+-+");
  // LB_GETSEL counts items from 0 and answers above 0 for selected, 0 for not selected and -1 for
  // an error. Testing for greater than 0 keeps an error from passing as a selection.
  EXPECT_GT(SendMessageA(win(multiple), LB_GETSEL, 0, 0), 0);
  EXPECT_EQ(SendMessageA(win(multiple), LB_GETSEL, 1, 0), 0);
  EXPECT_GT(SendMessageA(win(multiple), LB_GETSEL, 2, 0), 0);
  EXPECT_EQ(str(VokGetAttributeLocal(multiple, "LISTSEL_VOKWIN")), "+-+-");
  EXPECT_EQ(str(VokGetAttribute(multiple, "VALUE")), "+-+-");
}

TEST_F(SetterTest, ListItemsByNumber) {
  // Setting item 5 of an empty list first fills items 1 to 4 with a single blank, so the count
  // becomes 5 and native index 0 reads " ".
  VokSetAttribute(list, "5", "five");
  EXPECT_EQ(count(list, false), 5);
  char item[16] = "";
  SendMessageA(win(list), LB_GETTEXT, 0, reinterpret_cast<LPARAM>(item));
  EXPECT_STREQ(item, " ");
  VokSetAttribute(list, "2", nullptr);
  EXPECT_EQ(count(list, false), 1) << "removing 2 removes it and every item after";
  // Names that are not whole numbers above 0 are no items.
  VokSetAttribute(list, "0", "zero");
  VokSetAttribute(list, "-2", "minus");
  // Leading digits are not enough: read as a number, "3D" would be 3 and would add items.
  VokSetAttribute(list, "3D", "x");
  EXPECT_EQ(count(list, false), 1);
  // Were it accepted, filling the gap would add millions of blank items.
  VokSetAttribute(list, "99999999", "far");
  EXPECT_EQ(count(list, false), 1) << "a far item number is refused";
  EXPECT_EQ(str(VokGetAttribute(list, "VALUE")), "0") << "nothing selected";
}

TEST_F(SetterTest, DropDownGetsAFirstSelection) {
  // Nobody sets VALUE here, yet item 1 becomes the selection. Native indexes start at 0 and VALUE
  // at 1, so index 0 reads as "1" and VALUE "2" gives index 1.
  VokSetAttribute(drop, "1", "one");
  VokSetAttribute(drop, "2", "two");
  EXPECT_EQ(SendMessageA(win(drop), CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(str(VokGetAttribute(drop, "VALUE")), "1");
  VokSetAttribute(drop, "VALUE", "2");
  EXPECT_EQ(SendMessageA(win(drop), CB_GETCURSEL, 0, 0), 1);
}

TEST_F(SetterTest, CaretAndSelection) {
  VokSetAttribute(multi, "VALUE", "one\ntwo\n0123456789\nfour\nfive");
  // The caret text to set, and what the getter gives back once line and column have been brought
  // into range.
  struct Row {
    const char* caret;
    const char* reads;
  } rows[] = {
      {"3,100", "3,11"}, // after the last character of line 3
      {"99,1", "5,5"},   // the end of the last line
      {"2,2", "2,2"},
      {"1", "1,1"}, // no comma: line 1, column 1
  };
  for (const Row& r : rows) {
    VokSetAttribute(multi, "CARET", r.caret);
    EXPECT_EQ(str(VokGetAttribute(multi, "CARET")), r.reads) << r.caret;
  }
  VokSetAttribute(textE, "VALUE", "abcdef");
  // Positions count from 1, so the whole range is refused and the empty selection at the start
  // stays.
  VokSetAttribute(textE, "SELECTION", "0:3");
  EXPECT_EQ(str(VokGetAttribute(textE, "SELECTION")), "1:1") << "0 is refused";
  // The end position is not included: "2:4" covers characters 2 and 3 of "abcdef", which are "bc".
  VokSetAttribute(textE, "SELECTION", "2:4");
  EXPECT_EQ(str(VokGetAttribute(textE, "SELECTEDTEXT")), "bc");
  EXPECT_EQ(str(VokGetAttribute(textE, "SELECTION")), "2:4");
  // Caret 4 stands before the fourth character, so INSERT splits the text into "abc" and "def" and
  // puts "XY" between them.
  VokSetAttribute(textE, "CARET", "4");
  EXPECT_EQ(str(VokGetAttribute(textE, "CARET")), "4");
  VokSetAttribute(textE, "INSERT", "XY");
  EXPECT_EQ(str(VokGetAttribute(textE, "VALUE")), "abcXYdef");
}

TEST_F(SetterTest, AppendJoinsTextsOnly) {
  VokSetAttribute(multi, "VALUE", "a");
  // Multiline texts are joined with a line feed between them, single-line texts with nothing.
  VokSetAttribute(multi, "APPEND", "b");
  EXPECT_EQ(str(VokGetAttribute(multi, "VALUE")), "a\nb");
  VokSetAttribute(textE, "VALUE", "x");
  VokSetAttribute(textE, "APPEND", "y");
  EXPECT_EQ(str(VokGetAttribute(textE, "VALUE")), "xy");
  VokSetAttribute(drop, "1", "one");
  VokSetAttribute(drop, "2", "two");
  VokSetAttribute(drop, "VALUE", "2");
  // Joining old and new value would give "25". The drop-down's value is an item number, so APPEND
  // leaves it alone.
  VokSetAttribute(drop, "APPEND", "5");
  EXPECT_EQ(str(VokGetAttribute(drop, "VALUE")), "2") << "a selection is no text to join";
}

TEST_F(SetterTest, ActivePropagatesVisibleDoesNot) {
  VokSetAttribute(inner, "ACTIVE", "NO");
  EXPECT_FALSE(IsWindowEnabled(win(button)));
  EXPECT_FALSE(IsWindowEnabled(win(label)));
  // The label gets a value of its own here; the last check reads that one back.
  VokSetAttribute(label, "ACTIVE", "YES");
  VokSetAttribute(inner, "ACTIVE", "YES");
  EXPECT_TRUE(IsWindowEnabled(win(button)));
  // The toggles are not direct children of the radio but sit in a box below it, so the value has
  // to pass down two levels.
  VokSetAttribute(radio, "ACTIVE", "NO");
  EXPECT_FALSE(IsWindowEnabled(win(a)));
  EXPECT_FALSE(IsWindowEnabled(win(b)));
  EXPECT_EQ(str(VokGetAttribute(a, "ACTIVE")), "NO");
  EXPECT_EQ(str(VokGetAttribute(label, "ACTIVE")), "YES") << "a label reads the stored value";
}

TEST_F(SetterTest, BorderOnAHiddenControlShowsIt) {
  // Hides the window behind the toolkit's back, so no VISIBLE attribute records it. Setting BORDER
  // afterwards makes the window visible again.
  ShowWindow(win(button), SW_HIDE);
  VokSetAttribute(button, "BORDER", "NO");
  EXPECT_FALSE(GetWindowLongA(win(button), GWL_STYLE) & WS_BORDER);
  EXPECT_TRUE(IsWindowVisible(win(button)));
  // A box holds its dialog's window: its BORDER leaves the dialog's frame.
  LONG before = GetWindowLongA(win(dialog), GWL_STYLE);
  VokSetAttribute(inner, "BORDER", "NO");
  EXPECT_EQ(GetWindowLongA(win(dialog), GWL_STYLE), before);
}

TEST_F(SetterTest, SeparatorStoresItsSize) {
  // The label is not mapped, so what is read below are the values that SEPARATOR itself stores for
  // the layout.
  VokElement* sep = keep(VokCreateLabel(nullptr));
  // "x2" leaves the width open and fixes the height at 2, while EXPAND lets the line grow
  // sideways.
  VokSetAttribute(sep, "SEPARATOR", "HORIZONTAL");
  EXPECT_EQ(str(VokGetAttributeLocal(sep, "RASTERSIZE")), "x2");
  EXPECT_EQ(str(VokGetAttributeLocal(sep, "EXPAND")), "HORIZONTAL");
  // A value that is neither direction takes the stored size away again instead of leaving the old
  // one.
  VokSetAttribute(sep, "SEPARATOR", "other");
  EXPECT_EQ(VokGetAttributeLocal(sep, "RASTERSIZE"), nullptr);
}

TEST_F(SetterTest, FullScreenOnAndOff) {
  LONG style = GetWindowLongA(win(dialog), GWL_STYLE);
  VokSetAttribute(dialog, "FULLSCREEN", "YES");
  EXPECT_EQ(str(VokGetAttribute(dialog, "FULLSCREEN")), "YES");
  EXPECT_FALSE(GetWindowLongA(win(dialog), GWL_STYLE) & WS_CAPTION);
  RECT r;
  GetWindowRect(win(dialog), &r);
  // The expected width is fixed, so the environment running the test has to report a screen 1280
  // pixels wide.
  EXPECT_EQ(r.right - r.left, 1280);
  VokSetAttribute(dialog, "FULLSCREEN", "NO");
  EXPECT_EQ(str(VokGetAttribute(dialog, "FULLSCREEN")), "NO");
  // WS_VISIBLE is masked out on both sides, so only the other style bits have to come back
  // exactly.
  EXPECT_EQ(GetWindowLongA(win(dialog), GWL_STYLE) & ~WS_VISIBLE, style & ~WS_VISIBLE);
  RECT c;
  GetClientRect(win(dialog), &c);
  EXPECT_EQ(c.right, dialog->naturalWidth) << "back at its natural size";
}

TEST_F(SetterTest, MaskCompletesTheValue) {
  VokSetAttribute(textE, "VALUE", "123");
  // After "123" the mask allows nothing but "-", so that character is added at once and the value
  // becomes "123-".
  VokSetAttribute(textE, "MASK", "\\(3-3)#-\\(4-4)#");
  EXPECT_EQ(str(VokGetAttribute(textE, "VALUE")), "123-");
  VokSetAttribute(textE, "VALUE", "12a");
  EXPECT_EQ(text(win(textE)), "123-") << "a value the mask refuses is not shown";
  // Without the mask any text goes in. Setting the mask again over "abc", which does not fit it,
  // empties the field.
  VokSetAttribute(textE, "MASK", nullptr);
  VokSetAttribute(textE, "VALUE", "abc");
  VokSetAttribute(textE, "MASK", "\\(3-3)#-\\(4-4)#");
  EXPECT_EQ(str(VokGetAttribute(textE, "VALUE")), "") << "the empty text forces nothing";
  // A long value with forced characters is joined whole.
  VokSetAttribute(textE, "MASK", nullptr);
  // Taking the mask away also removes the record kept for it under this name.
  EXPECT_EQ(VokGetAttributeLocal(textE, "__VOKWIN_TXTINFO__"), nullptr);
  // Sixty digits and the forced "-" make 61 characters, all of which must come back.
  std::string digits(60, '7');
  VokSetAttribute(textE, "VALUE", digits.c_str());
  VokSetAttribute(textE, "MASK", "\\(60-60)#-");
  EXPECT_EQ(str(VokGetAttribute(textE, "VALUE")), digits + "-");
}

TEST_F(SetterTest, ResultsOfOneExpressionStayApart) {
  // Removes any own colour, so that the default "0 0 0" is what gets read.
  VokSetAttribute(button, "FGCOLOR", nullptr);
  std::string x = VokGetAttribute(dialog, "X"), y = VokGetAttribute(dialog, "Y");
  // Four results are held at once before any is compared. If the getters shared one buffer, the
  // later calls would overwrite fx, and it would differ from the copy taken in x.
  const char* fx = VokGetAttribute(dialog, "X");
  const char* fg = VokGetAttribute(button, "FGCOLOR");
  const char* bg = VokGetAttribute(button, "BGCOLOR");
  const char* fy = VokGetAttribute(dialog, "Y");
  EXPECT_EQ(str(fx), x);
  EXPECT_EQ(str(fy), y);
  EXPECT_EQ(str(fg), "0 0 0");
  EXPECT_EQ(str(bg), "212 208 200");
}

// Getters of a table of elements: the live values and the defaults.
TEST_F(SetterTest, GetterAndDefaultTable) {
  // Three marks for four items again, which is why the table expects "-+--".
  VokSetAttribute(multiple, "VALUE", "-+-");
  // A null expect means that the getter has no value to give; str() turns both sides into "(null)"
  // for the comparison.
  struct Row {
    VokElement* e;
    const char* name;
    const char* expect;
  } rows[] = {
      {button, "EXPAND", "NO"},
      {canvas, "EXPAND", "YES"},
      {inner, "EXPAND", "YES"},
      {textE, "NC", "32767"},
      {canvas, "CURSOR", "ARROW"},
      {button, "IMMARGIN", "2"},
      {canvas, "DX", "0.1"},
      {canvas, "XMAX", "1.0"},
      {list, "MULTIPLE", "NO"},
      {canvas, "POSX", "0.0"},
      {canvas, "SCROLLBAR", "NO"},
      {multiple, "VALUE", "-+--"},
      {textE, "BGCOLOR", "255 255 255"},
      {dialog, "BGCOLOR", "212 208 200"},
      {label, "BGCOLOR", "212 208 200"},
      {button, "FGCOLOR", "0 0 0"},
      {a, "VALUE", "ON"}, // shown radio without a checked toggle checks its first        {dialog,
                          // "VISIBLE", "YES"},  {inner, "FULLSCREEN", "NO"},
      {button, "KEY", nullptr},
      {button, "IMAGE", nullptr},
  };
  for (const Row& r : rows)
    EXPECT_EQ(str(VokGetAttribute(r.e, r.name)), str(r.expect)) << r.name;
  int w, h;
  ASSERT_TRUE(vokwinWindowSize(dialog, &w, &h));
  // RASTERSIZE of a dialog is compared with the client area, not with the outer frame.
  RECT c;
  GetClientRect(win(dialog), &c);
  EXPECT_EQ(str(VokGetAttribute(dialog, "RASTERSIZE")),
            std::to_string(c.right) + "x" + std::to_string(c.bottom));
}

TEST_F(SetterTest, IgnoreDriverLetsStoredValuesWin) {
  VokSetAttribute(textE, "VALUE", "live");
  // The raw setter writes to the table only, so the window still shows "live" while the table says
  // "stored". The flag decides which of the two the getter returns.
  VokSetAttributeRaw(textE, "IGNORE_DRIVER_VOKWIN", "1");
  VokSetAttributeRaw(textE, "VALUE", "stored");
  EXPECT_EQ(str(VokGetAttribute(textE, "VALUE")), "stored");
  // With the flag gone the getter asks the window again; the stored text had no effect on it.
  VokSetAttributeRaw(textE, "IGNORE_DRIVER_VOKWIN", nullptr);
  EXPECT_EQ(str(VokGetAttribute(textE, "VALUE")), "live");
}

TEST_F(SetterTest, UnmappedElementsKeepTheirValues) {
  // This element is neither put into a dialog nor mapped, so the getters have no window to ask and
  // fall back on the table.
  VokElement* t = keep(VokCreateText("text_action"));
  VokSetAttribute(t, "VALUE", "kept");
  VokSetAttribute(t, "CARET", "2");
  EXPECT_EQ(str(VokGetAttribute(t, "VALUE")), "kept");
  EXPECT_EQ(str(VokGetAttribute(t, "CARET")), "2") << "no live caret: the stored value";
  // The expected text "(nil)" is a value that the getter returns, unlike the "(null)" that str()
  // makes for a missing one.
  EXPECT_EQ(str(VokGetAttribute(t, "CONID")), "(nil)");
}

} // namespace
