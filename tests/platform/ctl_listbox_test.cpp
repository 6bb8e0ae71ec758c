/*
 * Drives list boxes by messages, mouse, keys and scroll requests, and checks the answers, the
 * parent's notifications and the drawn pixels. A test usually builds a list a given number of rows
 * tall, fills it, acts on it and reads the state back with LB_ messages. Simulated input needs a
 * pump before its result is read, and the log is cleared before a step whose notifications are
 * compared. The clock is moved by hand, because the gap between two clicks decides whether they
 * make a double click. Tables of steps run on one list, so a row builds on the state the rows
 * before it left.
 */
#include <string>
#include <vector>

#include "tests/platform/ctl_fixture.h"

namespace {

// Keeps no state of its own: the helpers take the list's handle, so one test can drive several
// lists side by side.
class ListBoxTest : public ControlTest {
protected:
  // Makes a list whose client area is exactly `rows` items tall. Lists all land at the same place,
  // so a test that clicks on two of them must move one aside.
  HWND list(DWORD style, int rows = 5, int id = 30) {
    HWND lb = make("LISTBOX", "", style, 10, 10, 120, 200, id);
    // The item height can be asked only of an existing list, so the window is first made 200 high
    // and resized afterwards.
    int ih = static_cast<int>(SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0));
    RECT wr, cr;
    GetWindowRect(lb, &wr);
    GetClientRect(lb, &cr);
    // A client rectangle starts at 0, so its bottom is its height and the difference is what the
    // frame takes. With items 16 high, a frame of 4 and 5 rows, the window becomes 84 high.
    int nc = (wr.bottom - wr.top) - cr.bottom;
    MoveWindow(lb, 10, 10, 120, rows * ih + nc, TRUE);
    bvTestPump();
    return lb;
  }
  void fill(HWND lb, int n) {
    // Numbering restarts at "item 0" on each call, so filling twice adds repeated texts. The
    // temporary string lives until SendMessageA returns.
    for (int i = 0; i < n; ++i)
      SendMessageA(lb, LB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(("item " + std::to_string(i)).c_str()));
    bvTestPump();
  }
  // '+' for a selected item, '-' for the others.
  static std::string selection(HWND lb) {
    std::string s;
    int n = static_cast<int>(SendMessageA(lb, LB_GETCOUNT, 0, 0));
    // LB_GETSEL can answer LB_ERR, which is -1 and would count as true, hence the comparison with
    // 0.
    for (int i = 0; i < n; ++i)
      s += SendMessageA(lb, LB_GETSEL, i, 0) > 0 ? '+' : '-';
    return s;
  }
  POINT itemPoint(HWND lb, int i) {
    RECT r{};
    // The rectangle comes in client coordinates while the mouse takes screen ones. The item must
    // be scrolled into view, or the point falls outside the list's rows.
    SendMessageA(lb, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(lb, &p);
    return p;
  }
  void clickItem(HWND lb, int i, bool ctrl = false, bool shift = false) {
    bvTestAdvanceClock(1000); // never a double click
    if (ctrl) bvTestKey(VK_CONTROL, true);
    if (shift) bvTestKey(VK_SHIFT, true);
    POINT p = itemPoint(lb, i);
    bvTestMouseClick(p.x, p.y);
    // The pump runs while the modifiers are still down, so the click is handled with them held.
    bvTestPump();
    if (shift) bvTestKey(VK_SHIFT, false);
    if (ctrl) bvTestKey(VK_CONTROL, false);
    bvTestPump();
  }
};

// One message and the answer it must give; `text` stands in lParam when set.
struct Step {
  UINT msg;
  WPARAM wp;
  const char* text;
  LPARAM lp;
  LRESULT expect;
};

// Sends the steps in order to one list. A failed step does not stop the run, so one wrong answer
// can make later ones fail too; look at the lowest step number first.
void run(HWND lb, const std::vector<Step>& steps, const char* what) {
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    LPARAM lp = s.text ? reinterpret_cast<LPARAM>(s.text) : s.lp;
    EXPECT_EQ(SendMessageA(lb, s.msg, s.wp, lp), s.expect) << what << " step " << i;
  }
}

TEST_F(ListBoxTest, MessagesAnswerAsDocumented) {
  // As an index, -1 appends when inserting, searches from the first item when finding, and clears
  // the selection in LB_SETCURSEL, which answers LB_ERR even so.
  const WPARAM none = static_cast<WPARAM>(-1);
  HWND single = list(LBS_NOTIFY);
  // After the insertions the list reads fig, pear, apple, kiwi. Searching "p" from 2 looks at 3, 0
  // and then 1, where pear is. Deleting fig moves the selected kiwi from 3 to 2, and the 77 stored
  // with pear goes along to index 0.
  run(single,
      {
          {LB_GETCOUNT, 0, nullptr, 0, 0},
          {LB_GETCURSEL, 0, nullptr, 0, LB_ERR},
          {LB_ADDSTRING, 0, "pear", 0, 0},
          {LB_ADDSTRING, 0, "apple", 0, 1},        // unsorted: at the end
          {LB_INSERTSTRING, 0, "fig", 0, 0},       // before the first
          {LB_INSERTSTRING, none, "kiwi", 0, 3},   // -1 appends
          {LB_INSERTSTRING, 9, "lost", 0, LB_ERR}, // beyond the end
          {LB_GETTEXTLEN, 1, nullptr, 0, 4},
          {LB_GETTEXTLEN, 4, nullptr, 0, LB_ERR},
          {LB_GETTEXT, 0, nullptr, 0, LB_ERR}, // no buffer
          {LB_SETCURSEL, 2, nullptr, 0, 2},
          {LB_GETCURSEL, 0, nullptr, 0, 2},
          {LB_GETSEL, 2, nullptr, 0, 1},
          {LB_GETSEL, 1, nullptr, 0, 0},
          {LB_GETSEL, 7, nullptr, 0, LB_ERR},
          {LB_SETSEL, TRUE, nullptr, 1, LB_ERR}, // single selection
          {LB_GETSELCOUNT, 0, nullptr, 0, LB_ERR},
          {LB_SETCURSEL, 8, nullptr, 0, LB_ERR},
          {LB_GETCURSEL, 0, nullptr, 0, 2},  // a bad index changes nothing
          {LB_FINDSTRING, none, "AP", 0, 2}, // prefix, any case
          {LB_FINDSTRING, 2, "p", 0, 1},     // from after the start, wrapping
          {LB_FINDSTRINGEXACT, none, "Pea", 0, LB_ERR},
          {LB_FINDSTRINGEXACT, none, "KIWI", 0, 3},
          {LB_SELECTSTRING, none, "ki", 0, 3},
          {LB_GETCURSEL, 0, nullptr, 0, 3},
          {LB_SETITEMDATA, 1, nullptr, 77, 0},
          {LB_GETITEMDATA, 1, nullptr, 0, 77},
          {LB_GETITEMDATA, 9, nullptr, 0, LB_ERR},
          {LB_DELETESTRING, 0, nullptr, 0, 3}, // the rest
          {LB_GETCURSEL, 0, nullptr, 0, 2},    // the selected item moved up
          {LB_GETITEMDATA, 0, nullptr, 0, 77},
          {LB_DELETESTRING, 3, nullptr, 0, LB_ERR},
          {LB_DELETESTRING, 2, nullptr, 0, 2},
          {LB_GETCURSEL, 0, nullptr, 0, LB_ERR}, // deleted with its item
          {LB_SETCURSEL, none, nullptr, 0, LB_ERR},
          {LB_RESETCONTENT, 0, nullptr, 0, TRUE},
          {LB_GETCOUNT, 0, nullptr, 0, 0},
          {LB_ADDSTRING, 0, nullptr, 0, 0}, // no text: an empty item
          {LB_GETTEXTLEN, 0, nullptr, 0, 0},
          {LB_SETITEMHEIGHT, 0, nullptr, 0, LB_ERR}, // heights run from 1 to 255
          {LB_SETITEMHEIGHT, 0, nullptr, 256, LB_ERR},
          {LB_SETITEMHEIGHT, 0, nullptr, 20, 0},
          {LB_GETITEMHEIGHT, 0, nullptr, 0, 20},
          {LB_GETITEMRECT, 0, nullptr, 0, LB_ERR}, // no rectangle to fill
          {LB_SETTOPINDEX, static_cast<WPARAM>(-5), nullptr, 0, LB_ERR},
          {LB_SETCARETINDEX, 3, nullptr, 0, LB_ERR},
          {LB_SETANCHORINDEX, static_cast<WPARAM>(-1), nullptr, 0, LB_ERR},
      },
      "single");
  char buf[16] = {};
  HWND sorted = list(LBS_SORT, 5, 31);
  // The additions give Apple, apple, banana, pear, zebra; "x" then goes in front although it sorts
  // later, which puts "apple" at index 2.
  run(sorted,
      {
          {LB_ADDSTRING, 0, "pear", 0, 0},
          {LB_ADDSTRING, 0, "Apple", 0, 0},
          {LB_ADDSTRING, 0, "banana", 0, 1},
          {LB_ADDSTRING, 0, "zebra", 0, 3},
          {LB_ADDSTRING, 0, "apple", 0, 1}, // equal texts go after
          {LB_INSERTSTRING, 0, "x", 0, 0},  // inserting never sorts
      },
      "sorted");
  // The answer is the length without the closing zero, 5 for "apple".
  EXPECT_EQ(SendMessageA(sorted, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(buf)), 5);
  EXPECT_STREQ(buf, "apple");
  HWND multi = list(LBS_EXTENDEDSEL, 5, 32);
  fill(multi, 4);
  // LB_SETSEL has its arguments the other way round from the other messages: the state is in
  // wParam and the index in lParam, where -1 means the whole list. With four items, index 4 is the
  // first bad one.
  run(multi,
      {
          {LB_SETCURSEL, 1, nullptr, 0, LB_ERR},
          {LB_SETSEL, TRUE, nullptr, 1, 0},
          {LB_SETSEL, TRUE, nullptr, 3, 0},
          {LB_GETSELCOUNT, 0, nullptr, 0, 2},
          {LB_GETCURSEL, 0, nullptr, 0, 3}, // the caret in an extended list
          {LB_SETSEL, TRUE, nullptr, 4, LB_ERR},
          {LB_SETSEL, FALSE, nullptr, -1, 0},
          {LB_GETSELCOUNT, 0, nullptr, 0, 0},
          {LB_SETSEL, TRUE, nullptr, -1, 0},
          {LB_GETSELCOUNT, 0, nullptr, 0, 4},
          {LB_SELECTSTRING, none, "item", 0, LB_ERR},
      },
      "extended");
  // The log has not been cleared since SetUp, so this covers creating and filling the lists as
  // well as the steps.
  EXPECT_TRUE(commands().empty()) << "messages never notify";
}

TEST_F(ListBoxTest, SelectedItemsAreCopiedOnlyUpToTheRoomGiven) {
  HWND multi = list(LBS_EXTENDEDSEL);
  fill(multi, 6);
  for (int i : {1, 2, 4})
    SendMessageA(multi, LB_SETSEL, TRUE, i);
  // -7 can never be an item index, so a slot that still holds it was not written.
  int out[4] = {-7, -7, -7, -7};
  const struct {
    WPARAM room;
    // Three items are selected, so room for 2 must give 1, 2, -7, -7. A room of -5 arrives as a
    // huge unsigned number and must copy nothing, not be taken as plenty of space.
    LRESULT copied;
  } cases[] = {{0, 0}, {2, 2}, {3, 3}, {static_cast<WPARAM>(-5), 0}};
  for (const auto& c : cases) {
    std::fill(out, out + 4, -7);
    EXPECT_EQ(SendMessageA(multi, LB_GETSELITEMS, c.room, reinterpret_cast<LPARAM>(out)), c.copied)
        << c.room;
    const int want[] = {1, 2, 4};
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(out[k], k < c.copied ? want[k] : -7) << "room " << c.room << " slot " << k;
  }
  // Without a buffer the answer is an error, and so it is below for a single-selection list that
  // does have one.
  EXPECT_EQ(SendMessageA(multi, LB_GETSELITEMS, 3, 0), LB_ERR);
  HWND single = list(0, 5, 31);
  fill(single, 2);
  EXPECT_EQ(SendMessageA(single, LB_GETSELITEMS, 3, reinterpret_cast<LPARAM>(out)), LB_ERR);
}

TEST_F(ListBoxTest, ClicksSelectAndNotifyOnlyWithTheNotifyStyle) {
  HWND notifying = list(LBS_NOTIFY, 5, 30);
  HWND quiet = list(0, 5, 31);
  // Both lists were made at the same place; side by side, each can be hit by its own clicks.
  MoveWindow(quiet, 200, 10, 120, 80, TRUE);
  fill(notifying, 4);
  fill(quiet, 4);
  rec.log.clear();
  clickItem(notifying, 2);
  EXPECT_EQ(SendMessageA(notifying, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(GetFocus(), notifying);
  // The press takes the focus before it selects, and the order of the codes is part of the check.
  EXPECT_EQ(codes(30), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));
  rec.log.clear();
  clickItem(quiet, 1);
  EXPECT_EQ(SendMessageA(quiet, LB_GETCURSEL, 0, 0), 1);
  // Focus changes are told whatever the style; selections only with LBS_NOTIFY.
  EXPECT_EQ(codes(30), std::vector<int>{LBN_KILLFOCUS});
  EXPECT_EQ(codes(31), std::vector<int>{LBN_SETFOCUS});
  // A second click at once is a double click.
  rec.log.clear();
  // The point is kept for the end of the test, where item 3 is gone and the same spot is an empty
  // row.
  POINT p = itemPoint(notifying, 3);
  // A second's wait makes the first click a fresh one; the 10 ms before the next falls within the
  // double-click time. The focus had gone to the other list, so LBN_SETFOCUS comes again.
  bvTestAdvanceClock(1000);
  bvTestMouseClick(p.x, p.y);
  bvTestPump();
  bvTestAdvanceClock(10);
  bvTestMouseClick(p.x, p.y);
  bvTestPump();
  EXPECT_EQ(codes(30), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_DBLCLK}));
  EXPECT_EQ(SendMessageA(notifying, LB_GETCURSEL, 0, 0), 3);
  // Below the last item nothing is picked.
  rec.log.clear();
  SendMessageA(notifying, LB_DELETESTRING, 3, 0);
  bvTestPump();
  // Deleting item 3 took the selection with it, so item 2 is picked anew; the click on the empty
  // row must then leave it at 2.
  clickItem(notifying, 2);
  bvTestAdvanceClock(1000);
  bvTestMouseClick(p.x, p.y);
  bvTestPump();
  EXPECT_EQ(SendMessageA(notifying, LB_GETCURSEL, 0, 0), 2);
}

TEST_F(ListBoxTest, ExtendedSelectionFollowsShiftAndControlClicks) {
  // Eight rows for six items keep the whole list in view, so clicks never scroll it.
  HWND lb = list(LBS_NOTIFY | LBS_EXTENDEDSEL, 8);
  fill(lb, 6);
  const struct {
    int item;
    bool ctrl, shift;
    const char* after;
  } clicks[] = {
      {1, false, false, "-+----"}, {3, false, true, "-+++--"}, // anchor 1 to 3
      {2, true, false, "-+-+--"},                              // toggles 2, anchor now 2
      {5, true, true, "-+++++"},                               // adds 2..5, keeps the rest
      {4, false, true, "--+++-"},                              // from the anchor 2 alone
      {0, false, false, "+-----"},
  };
  // A shift click leaves the anchor where it was. After the control click on 2, control+shift on 5
  // adds 2 to 5 and item 1 stays selected; shift on 4 alone drops the rest and selects 2 to 4,
  // still from 2.
  for (const auto& c : clicks) {
    rec.log.clear();
    clickItem(lb, c.item, c.ctrl, c.shift);
    EXPECT_EQ(selection(lb), c.after) << "item " << c.item;
    EXPECT_EQ(SendMessageA(lb, LB_GETCARETINDEX, 0, 0), c.item);
    // The first click also brings LBN_SETFOCUS, so just the last code is compared.
    EXPECT_EQ(codes(30).back(), LBN_SELCHANGE);
  }
}

TEST_F(ListBoxTest, DraggingWithTheButtonHeldExtendsFromTheAnchor) {
  HWND lb = list(LBS_EXTENDEDSEL, 8);
  fill(lb, 6);
  POINT a = itemPoint(lb, 1), b = itemPoint(lb, 4);
  bvTestMouseMove(a.x, a.y);
  bvTestMouseButton(0, true);
  bvTestPump();
  // The mouse jumps from row 1 to row 4 in a single move, so rows 2 and 3 must come from the range
  // between anchor and pointer, not from having been passed over.
  bvTestMouseMove(b.x, b.y);
  bvTestPump();
  EXPECT_EQ(selection(lb), "-++++-");
  // Going back to the anchor's row shrinks the range again and lets go of items 2 to 4.
  bvTestMouseMove(a.x, a.y);
  bvTestPump();
  bvTestMouseButton(0, false);
  bvTestPump();
  EXPECT_EQ(selection(lb), "-+----");
  // The capture taken for the drag must end with the button's release, or the list would go on
  // receiving the mouse.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ListBoxTest, KeysMoveTheCaretAndTheSelection) {
  struct Key {
    int vk;
    bool ctrl, shift;
    const char* single; // selection after the key in a single list
    const char* multi;  // and in an extended one
  };
  // The keys run in order from a list with nothing selected. Control+down takes the caret from 2
  // to 3 without selecting, so control+space then adds 3. From the end, page up goes from 7 to 7 -
  // 4 = 3, which becomes the anchor for shift+home: 0 to 3. The single list ignores the modifiers
  // and its selection follows the caret.
  const Key keys[] = {
      {VK_DOWN, false, false, "+-------", "+-------"}, // from the caret 0
      {VK_DOWN, false, false, "-+------", "-+------"},
      {VK_DOWN, false, true, "--+-----", "-++-----"},  // shift extends
      {VK_DOWN, true, false, "---+----", "-++-----"},  // ctrl moves the caret only
      {VK_SPACE, true, false, "---+----", "-+++----"}, // ctrl+space toggles it
      {VK_END, false, false, "-------+", "-------+"},
      {VK_PRIOR, false, false, "---+----", "---+----"}, // a page of 5 rows less one
      {VK_HOME, false, true, "+-------", "++++----"},
      {VK_UP, false, false, "+-------", "+-------"}, // at the top
  };
  HWND single = list(LBS_NOTIFY, 5, 30);
  HWND multi = list(LBS_NOTIFY | LBS_EXTENDEDSEL, 5, 31);
  fill(single, 8);
  fill(multi, 8);
  for (HWND lb : {single, multi}) {
    // The lists lie on top of each other, but keys go to the focused window, so neither has to be
    // moved.
    SetFocus(lb);
    bvTestPump();
    for (const Key& k : keys) {
      press(k.vk, k.ctrl, k.shift);
      EXPECT_EQ(selection(lb), lb == single ? k.single : k.multi)
          << "key " << k.vk << " in " << (lb == single ? "single" : "multi");
    }
  }
  // A key that moves nothing tells nothing.
  SetFocus(single);
  // Home puts the caret on item 0, leaving the up key nowhere to go. The log is cleared after it,
  // since taking the focus notifies as well.
  press(VK_HOME);
  rec.log.clear();
  press(VK_UP);
  EXPECT_TRUE(codes(30).empty());
  press(VK_DOWN);
  EXPECT_EQ(codes(30), std::vector<int>{LBN_SELCHANGE});
}

TEST_F(ListBoxTest, TypingALetterJumpsToTheNextItemItBegins) {
  HWND lb = list(LBS_NOTIFY);
  for (const char* t : {"alpha", "beta", "Bravo", "charlie"})
    SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SetFocus(lb);
  // WM_CHAR is sent straight to the list and handled before the call returns, so no pump is
  // needed. The search starts after the current item and ignores case: from Bravo at 2 it passes
  // charlie and alpha and comes to beta at 1. With no match, as for 'z', the selection stays.
  SendMessageA(lb, WM_CHAR, 'b', 0);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
  SendMessageA(lb, WM_CHAR, 'b', 0);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 2);
  SendMessageA(lb, WM_CHAR, 'B', 0);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1); // wraps round
  SendMessageA(lb, WM_CHAR, 'z', 0);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
}

TEST_F(ListBoxTest, ScrollingKeepsTheTopIndexInRangeAndTheBarInStep) {
  // Twenty items in five rows put the highest top index at 20 - 5 = 15. Requests beyond it stop
  // there, as the thumb position 40 does. A page here is the full 5 rows, from 1 to 6.
  HWND lb = list(WS_VSCROLL | LBS_NOTIFY, 5);
  fill(lb, 20);
  const struct {
    WPARAM request;
    int top;
  } requests[] = {
      {SB_LINEDOWN, 1},
      {SB_PAGEDOWN, 6},
      {SB_LINEUP, 5},
      {MAKEWPARAM(SB_THUMBPOSITION, 12), 12},
      {SB_BOTTOM, 15},
      {SB_LINEDOWN, 15},
      {SB_PAGEUP, 10},
      {SB_TOP, 0},
      {MAKEWPARAM(SB_THUMBTRACK, 40), 15},
  };
  for (const auto& r : requests) {
    SendMessageA(lb, WM_VSCROLL, r.request, 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), r.top) << "request " << r.request;
    SCROLLINFO si{};
    // GetScrollInfo needs the size filled in before the call.
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(lb, SB_VERT, &si));
    EXPECT_EQ(si.nPos, r.top);
    // The maximum is the last item's index, not the count; with a page of 5 the last position is
    // 19 - 5 + 1 = 15, the same limit the top index has.
    EXPECT_EQ(si.nMax, 19);
    EXPECT_EQ(si.nPage, 5u);
  }
  // The bar's lower arrow, pressed with the mouse.
  SendMessageA(lb, WM_VSCROLL, SB_TOP, 0);
  RECT cr;
  GetClientRect(lb, &cr);
  // The bar lies outside the client area, so the point is half a bar's width beyond the client's
  // right edge and just above its bottom.
  POINT arrow{cr.right + GetSystemMetrics(SM_CXVSCROLL) / 2, cr.bottom - 4};
  ClientToScreen(lb, &arrow);
  bvTestMouseClick(arrow.x, arrow.y);
  bvTestPump();
  EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 1);
  // The selection is brought into view.
  SendMessageA(lb, WM_VSCROLL, SB_TOP, 0);
  // The list scrolls as little as it can: item 18 comes to the bottom row, so the top is 18 - 4 =
  // 14. Item 2 lies above that view and comes to the top row.
  SendMessageA(lb, LB_SETCURSEL, 18, 0);
  EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 14);
  SendMessageA(lb, LB_SETCURSEL, 2, 0);
  EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 2);
  // The wheel on the focused list: three rows a notch.
  SetFocus(lb);
  POINT p = centre(lb);
  bvTestMouseMove(p.x, p.y);
  // A negative turn scrolls down, here from 2 to 5.
  bvTestMouseWheel(-WHEEL_DELTA);
  bvTestPump();
  EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 5);
  // Deleting the last items pulls the top back.
  SendMessageA(lb, WM_VSCROLL, SB_BOTTOM, 0);
  // The count is asked again on each turn, as the last index moves. Six items remain, so the top
  // falls from 15 to 6 - 5 = 1.
  for (int i = 0; i < 14; ++i)
    SendMessageA(lb, LB_DELETESTRING, SendMessageA(lb, LB_GETCOUNT, 0, 0) - 1, 0);
  EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 1);
}

TEST_F(ListBoxTest, TheBarShowsOnlyWhileTheItemsOverflow) {
  const std::uint32_t face = px(GetSysColor(COLOR_BTNFACE));
  // The list takes the style bit away and puts it back along with the bar, so the bit tells
  // whether the bar is there now, not how the list was made.
  auto barShown = [](HWND lb) { return (GetWindowLongA(lb, GWL_STYLE) & WS_VSCROLL) != 0; };
  // Columns of the list's right side that show the bar's face colour.
  auto faceAtRight = [&](HWND lb) {
    std::vector<std::uint32_t> pix;
    int w = 0, h = 0;
    EXPECT_TRUE(bvTestWindowPixels(lb, false, &pix, &w, &h));
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = w - GetSystemMetrics(SM_CXVSCROLL); x < w; ++x)
        n += pix[static_cast<std::size_t>(y) * w + x] == face;
    return n;
  };
  HWND lb = list(WS_VSCROLL | LBS_NOTIFY, 5);
  RECT full;
  GetWindowRect(lb, &full);
  const int width = full.right - full.left;
  // The fills add up: 3 items, then 5, then 6, which is the first count that overflows five rows.
  fill(lb, 3);
  EXPECT_FALSE(barShown(lb)) << "three items in five rows";
  RECT c;
  GetClientRect(lb, &c);
  EXPECT_GT(c.right, width - GetSystemMetrics(SM_CXVSCROLL)) << "the items have the whole width";
  EXPECT_EQ(faceAtRight(lb), 0);
  fill(lb, 2);
  EXPECT_FALSE(barShown(lb)) << "five items fill five rows";
  fill(lb, 1);
  EXPECT_TRUE(barShown(lb)) << "six items overflow";
  EXPECT_GT(faceAtRight(lb), 0) << "the bar is drawn";
  // Scrolled to the end and emptied again, the bar goes and the top comes back.
  SendMessageA(lb, WM_VSCROLL, SB_BOTTOM, 0);
  SendMessageA(lb, LB_DELETESTRING, 0, 0);
  bvTestPump();
  EXPECT_FALSE(barShown(lb));
  EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 0);
  EXPECT_EQ(faceAtRight(lb), 0);
  SendMessageA(lb, LB_RESETCONTENT, 0, 0);
  fill(lb, 9);
  EXPECT_TRUE(barShown(lb));
  // Asked to stay, the bar stays, without a thumb.
  HWND kept = list(WS_VSCROLL | LBS_DISABLENOSCROLL, 5, 31);
  fill(kept, 2);
  EXPECT_TRUE(barShown(kept));
  // A list made without a bar never gets one.
  HWND none = list(0, 2, 32);
  // Nine items in two rows would overflow, but without WS_VSCROLL at creation there is no bar to
  // bring back.
  fill(none, 9);
  EXPECT_FALSE(barShown(none));
}

TEST_F(ListBoxTest, HeightIsWholeRowsUnlessAskedOtherwise) {
  HWND whole = make("LISTBOX", "", 0, 10, 10, 100, 50, 30);
  HWND exact = make("LISTBOX", "", LBS_NOINTEGRALHEIGHT, 150, 10, 100, 50, 31);
  int ih = static_cast<int>(SendMessageA(whole, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(ih, 0);
  RECT c1, c2;
  GetClientRect(whole, &c1);
  GetClientRect(exact, &c2);
  EXPECT_EQ(c1.bottom % ih, 0);
  // The whole-number division drops the part row: with items 16 high, 50 becomes 3 * 16 = 48.
  // Neither list has a border, so client and window heights are equal.
  EXPECT_EQ(c1.bottom, 50 / ih * ih);
  EXPECT_EQ(c2.bottom, 50);
  // Made without a size and sized later to three rows and its frame, as a
  // layout does: the frame is not taken for rows.
  HWND later = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL,
                               10, 80, 0, 0, parent, nullptr, nullptr, nullptr);
  ASSERT_NE(later, nullptr);
  RECT frame{0, 0, 0, 0};
  // Starting from an empty rectangle, the edges move outwards and bottom minus top is the frame's
  // height alone. A frame of 4 and items 16 high ask for a window of 52, whose client area must be
  // 48, three full rows.
  AdjustWindowRectEx(&frame, WS_CHILD, FALSE, WS_EX_CLIENTEDGE);
  MoveWindow(later, 10, 80, 100, 3 * ih + (frame.bottom - frame.top), TRUE);
  RECT c3;
  GetClientRect(later, &c3);
  EXPECT_EQ(c3.bottom, 3 * ih);
}

TEST_F(ListBoxTest, SelectionIsHighlightedAndTheCaretHasAFocusRectangle) {
  HWND lb = list(LBS_NOTIFY, 4);
  fill(lb, 4);
  SendMessageA(lb, LB_SETCURSEL, 1, 0);
  bvTestPump();
  RECT r1{}, r2{};
  SendMessageA(lb, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r1));
  SendMessageA(lb, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r2));
  std::uint32_t highlight = px(GetSysColor(COLOR_HIGHLIGHT));
  std::uint32_t hiText = px(GetSysColor(COLOR_HIGHLIGHTTEXT)),
                text = px(GetSysColor(COLOR_WINDOWTEXT));
  // Counts the pixels of one colour in an item's rectangle, whose right and bottom edges are not
  // part of it.
  auto rowCount = [&](const RECT& r, std::uint32_t v) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        n += bvTestWindowPixel(lb, x, y) == v;
    return n;
  };
  int area = (r1.right - r1.left) * (r1.bottom - r1.top);
  // Text covers some of the row, so the highlight is asked to fill more than half of it rather
  // than all.
  EXPECT_GT(rowCount(r1, highlight), area / 2);
  EXPECT_GT(rowCount(r1, hiText), 5) << "the selected text";
  EXPECT_EQ(rowCount(r2, highlight), 0);
  EXPECT_GT(rowCount(r2, text), 5) << "an unselected text";
  // Without focus the selected row is filled to its edge; with focus its
  // border is dotted.
  auto edgeChanges = [&](const RECT& r) {
    // Compares neighbours along the row's lowest line: a plain fill gives 0, a dotted line changes
    // at almost each step. A third of the width is enough to tell them apart.
    int n = 0;
    for (int x = r.left; x + 1 < r.right; ++x)
      n += bvTestWindowPixel(lb, x, r.bottom - 1) != bvTestWindowPixel(lb, x + 1, r.bottom - 1);
    return n;
  };
  EXPECT_EQ(edgeChanges(r1), 0);
  SetFocus(lb);
  bvTestPump();
  EXPECT_GT(edgeChanges(r1), (r1.right - r1.left) / 3);
  // The focus rectangle belongs to the caret's row, which LB_SETCURSEL put at 1, so row 2 stays
  // plain.
  EXPECT_EQ(edgeChanges(r2), 0);
}

TEST_F(ListBoxTest, ParentsBrushPaintsTheBackground) {
  HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
  // The answer is in place before the list exists, so its first painting already gets the brush.
  // It refers to the local `green` and must be removed before this test ends.
  rec.answer[WM_CTLCOLORLISTBOX] = [&](HWND, WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(green);
  };
  HWND lb = list(0, 4);
  fill(lb, 1);
  InvalidateRect(lb, nullptr, TRUE);
  bvTestPump();
  RECT cr;
  GetClientRect(lb, &cr);
  // One item in four rows leaves the bottom corner empty, so this pixel is background. Green 200
  // is 0xC8, the middle byte.
  EXPECT_EQ(bvTestWindowPixel(lb, cr.right - 2, cr.bottom - 2), 0x00C800u);
  // The answer and the window go before the brush, so nothing can paint with it once it is
  // deleted.
  rec.answer.erase(WM_CTLCOLORLISTBOX);
  DestroyWindow(lb);
  DeleteObject(green);
}

} // namespace
