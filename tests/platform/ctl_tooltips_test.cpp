/*
 * Drives a tooltip window through its messages, a simulated pointer and a simulated clock, and
 * checks when the tip appears, how it looks and what takes it away. The fixture makes one button
 * and one tooltip; a test registers the button as a tool, hovers over it and advances the clock
 * past the initial delay, which is expected to equal the double-click time. Time passes for the
 * tip only through wait(), which also pumps messages so that due timers take effect. To get a
 * fresh showing, tests first move the pointer to (300, 250), which lies outside the tools.
 */
#include <cstddef>
#include <functional>
#include <string>

#include "tests/platform/ctl_fixture.h"

namespace {

class TooltipTest : public ControlTest {
protected:
  HWND tip = nullptr;
  HWND button = nullptr;
  void SetUp() override {
    // The base runs first because the button is made as a child of the window it sets up.
    ControlTest::SetUp();
    button = make("BUTTON", "Go", BS_PUSHBUTTON, 20, 20, 80, 24, 7);
    // As the toolkit makes its one tooltip window.
    tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                          nullptr, nullptr, nullptr);
    ASSERT_NE(tip, nullptr);
  }
  // A tool is identified by hwnd and uId together, so records built here for the same window
  // address the same tool in add, update and read messages. TTF_IDISHWND makes uId a window
  // handle, and TTF_SUBCLASS has the tooltip watch that window's messages by itself.
  TOOLINFOA toolFor(HWND w, const char* text) {
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = parent;
    ti.uId = reinterpret_cast<UINT_PTR>(w);
    ti.lpszText = const_cast<LPSTR>(text);
    return ti;
  }
  // Registers the tool, then sets its text again, so that a repeated call for a known tool also
  // ends with the new text. A maxWidth of -1 means no maximum. The assertion leaves only this
  // helper when it fails, not the calling test.
  void addTool(HWND w, const char* text, int maxWidth = 3000) {
    TOOLINFOA ti = toolFor(w, text);
    ASSERT_TRUE(SendMessageA(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    SendMessageA(tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, maxWidth);
  }
  // dx shifts the pointer sideways from the centre, which gives a real move that stays on the same
  // tool.
  void hover(HWND w, int dx = 0) {
    POINT p = centre(w);
    bvTestMouseMove(p.x + dx, p.y);
    bvTestPump();
  }
  void wait(DWORD ms) {
    bvTestAdvanceClock(ms);
    bvTestPump();
  }
  bool shown() const { return IsWindowVisible(tip) != FALSE; }
  std::string tipText(HWND w) {
    // Kept small on purpose: the size goes along in wParam, so at most seven characters and the
    // terminator come back.
    char buf[8] = {};
    TOOLINFOA ti = toolFor(w, nullptr);
    ti.lpszText = buf;
    SendMessageA(tip, TTM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(&ti));
    return buf;
  }
  SIZE tipSize() const {
    RECT r;
    GetWindowRect(tip, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
};

TEST_F(TooltipTest, ShowsAfterTheInitialDelayBelowThePointerAndPopsLater) {
  addTool(button, "Start");
  hover(button);
  EXPECT_FALSE(shown());
  UINT delay = GetDoubleClickTime();
  // One millisecond short of the delay. With a double-click time of 500, 499 ms pass here and the
  // later wait(1) makes 500, counted from the first hover; had the small move restarted the wait,
  // the tip would not be up by then.
  wait(delay - 1);
  EXPECT_FALSE(shown());
  hover(button, 1); // small moves on the same tool do not restart the wait
  wait(1);
  ASSERT_TRUE(shown());
  POINT p;
  GetCursorPos(&p);
  RECT r;
  GetWindowRect(tip, &r);
  EXPECT_GT(r.top, p.y);
  EXPECT_LE(r.left, p.x + 1);
  EXPECT_EQ(GetActiveWindow(), parent) << "showing never activates";
  // The look: a black frame round the information colours, with text.
  EXPECT_EQ(bvTestWindowPixel(tip, 0, 0), px(GetSysColor(COLOR_WINDOWFRAME)));
  EXPECT_EQ(bvTestWindowPixel(tip, 1, 1), px(GetSysColor(COLOR_INFOBK)));
  EXPECT_GT(countPixels(tip, px(GetSysColor(COLOR_INFOTEXT))), 10);
  // The tip stays for ten times the initial delay, with the same edge check: at 500 ms it is still
  // up after 4999 ms and gone after 5000.
  wait(10 * delay - 1);
  EXPECT_TRUE(shown());
  wait(1);
  EXPECT_FALSE(shown());
}

TEST_F(TooltipTest, LeavingThePressingAndHidingFromOutsideTakeItAway) {
  addTool(button, "Start");
  const struct {
    const char* how;
    std::function<void()> act;
  } ways[] = {
      {"leave",
       [&] {
         bvTestMouseMove(300, 250);
         bvTestPump();
         wait(100);
       }},
      {"press",
       [&] {
         hover(button);
         bvTestMouseButton(0, true);
         bvTestPump();
         // The release keeps the button state from carrying over into the next row.
         bvTestMouseButton(0, false);
         bvTestPump();
       }},
      {"TTM_POP", [&] { SendMessageA(tip, TTM_POP, 0, 0); }},
      {"hide", [&] { ShowWindow(tip, SW_HIDE); }},
  };
  for (const auto& w : ways) {
    // Every row starts with the pointer off the tool and time for the previous row to settle, so
    // the hover that follows is a new entry.
    bvTestMouseMove(300, 250);
    bvTestPump();
    wait(1000);
    hover(button);
    wait(GetDoubleClickTime());
    ASSERT_TRUE(shown()) << w.how;
    w.act();
    EXPECT_FALSE(shown()) << w.how;
    // Nothing pending comes back by itself.
    wait(GetDoubleClickTime());
    EXPECT_FALSE(shown()) << w.how;
  }
  // A pointer that left before the delay shows nothing.
  hover(button);
  bvTestMouseMove(300, 250);
  bvTestPump();
  wait(GetDoubleClickTime());
  EXPECT_FALSE(shown());
}

// Pressing takes the tip away and also blocks it, whether it was already up or still waiting. Only
// leaving the tool lifts the block; further small moves and more time do not.
TEST_F(TooltipTest, APressedToolShowsNoTipUntilThePointerHasLeftIt) {
  addTool(button, "Start");
  HWND other = make("BUTTON", "Other", BS_PUSHBUTTON, 200, 20, 80, 24, 8);
  addTool(other, "Other");
  const struct {
    const char* how;
    bool shownFirst; // the tip was up when the press came
    std::function<void()> leave;
  } rows[] = {
      {"pressed while shown, left for the parent", true,
       [&] {
         bvTestMouseMove(300, 250);
         bvTestPump();
         wait(200);
       }},
      {"pressed while waiting, left for the parent", false,
       [&] {
         bvTestMouseMove(300, 250);
         bvTestPump();
         wait(200);
       }},
      {"out and straight back", true,
       [&] {
         bvTestMouseMove(300, 250);
         bvTestPump();
       }},
      {"left for another tool", true, [&] { hover(other); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.how);
    bvTestMouseMove(300, 250);
    bvTestPump();
    wait(1000);
    hover(button);
    // When shownFirst is false the press arrives before any time has passed, so it must cancel the
    // pending wait.
    if (r.shownFirst) {
      wait(GetDoubleClickTime());
      ASSERT_TRUE(shown());
    }
    bvTestMouseButton(0, true);
    bvTestPump();
    EXPECT_FALSE(shown());
    bvTestMouseButton(0, false);
    bvTestPump();
    // The hand rests on the button and moves a little: no tip comes back.
    for (int dx : {1, 2, 0}) {
      hover(button, dx);
      wait(GetDoubleClickTime());
      EXPECT_FALSE(shown()) << "moved by " << dx;
    }
    wait(10 * GetDoubleClickTime());
    EXPECT_FALSE(shown());
    // Once the pointer has been elsewhere, the tool has its tip again.
    r.leave();
    hover(button);
    wait(GetDoubleClickTime());
    EXPECT_TRUE(shown()) << "the tip did not come back";
    EXPECT_EQ(tipText(button), "Start");
  }
}

TEST_F(TooltipTest, LineBreaksCountOnlyWithAMaximumWidth) {
  // With no maximum width the line break does not split the text, which gives the height of a
  // single line for the comparisons below.
  addTool(button, "one\r\ntwo", -1);
  hover(button);
  wait(GetDoubleClickTime());
  ASSERT_TRUE(shown());
  SIZE oneLine = tipSize();
  SendMessageA(tip, TTM_POP, 0, 0);
  // Setting the width returns the previous one, here the -1 given when the tool was added.
  EXPECT_EQ(SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, 3000), -1);
  EXPECT_EQ(SendMessageA(tip, TTM_GETMAXTIPWIDTH, 0, 0), 3000);
  bvTestMouseMove(300, 250);
  bvTestPump();
  hover(button);
  wait(GetDoubleClickTime());
  ASSERT_TRUE(shown());
  SIZE twoLines = tipSize();
  EXPECT_LT(twoLines.cx, oneLine.cx);
  EXPECT_GT(twoLines.cy, oneLine.cy);
  // A narrow width wraps at blanks.
  SendMessageA(tip, TTM_POP, 0, 0);
  TOOLINFOA ti = toolFor(button, "aaa bbb ccc");
  SendMessageA(tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
  // No word fits into one pixel, so each of the three lands on its own line.
  SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, 1);
  bvTestMouseMove(300, 250);
  bvTestPump();
  hover(button);
  wait(GetDoubleClickTime());
  // The height is the lines plus 4 fixed pixels. If one line gave 17, the line itself would be 13,
  // and three lines make 3 * 13 + 4 = 43.
  EXPECT_EQ(tipSize().cy, 3 * (oneLine.cy - 4) + 4);
}

TEST_F(TooltipTest, UpdatingTheTextReshapesAShownTip) {
  addTool(button, "a");
  hover(button);
  wait(GetDoubleClickTime());
  ASSERT_TRUE(shown());
  SIZE small = tipSize();
  TOOLINFOA ti = toolFor(button, "a much longer text");
  SendMessageA(tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_GT(tipSize().cx, small.cx);
  EXPECT_TRUE(shown());
  // The text read back is cut to the room given.
  EXPECT_EQ(tipText(button), "a much ");
  // An empty text shows nothing.
  TOOLINFOA empty = toolFor(button, "");
  SendMessageA(tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&empty));
  SendMessageA(tip, TTM_POP, 0, 0);
  bvTestMouseMove(300, 250);
  bvTestPump();
  hover(button);
  wait(GetDoubleClickTime());
  EXPECT_FALSE(shown());
}

// The tooltip watches a tool by replacing its window procedure, so the procedure pointer shows
// whether the watch is in place. A second add must leave that pointer alone, or the button would
// be watched twice.
TEST_F(TooltipTest, AddingAToolAgainKeepsOneWatchAndTheToolWorks) {
  WNDPROC before = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(button, GWLP_WNDPROC));
  addTool(button, "x");
  WNDPROC watched = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(button, GWLP_WNDPROC));
  EXPECT_NE(watched, before);
  addTool(button, "y");
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(button, GWLP_WNDPROC)), watched);
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  EXPECT_EQ(tipText(button), "y");
  // Drops what was recorded so far, so that exactly one BN_CLICKED can be expected from the click.
  rec.log.clear();
  click(button);
  EXPECT_EQ(codes(7), std::vector<int>{BN_CLICKED});
  // Gone with its tooltip window, the watch gives the procedure back.
  DestroyWindow(tip);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(button, GWLP_WNDPROC)), before);
  rec.log.clear();
  click(button);
  EXPECT_EQ(codes(7), std::vector<int>{BN_CLICKED});
}

// Each refused record must also leave no trace, which the tool count of 0 confirms after the whole
// table.
TEST_F(TooltipTest, BadToolRecordsAreRefused) {
  TOOLINFOA ti = toolFor(button, "x");
  const struct {
    const char* what;
    UINT cbSize;
    HWND tool;
  } cases[] = {
      {"no size", 0, button},
      {"too small", 8, button},
      {"absurd size", 100000, button},
      {"dead window", sizeof(TOOLINFOA), reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x7777))},
  };
  for (const auto& c : cases) {
    ti.cbSize = c.cbSize;
    ti.uId = reinterpret_cast<UINT_PTR>(c.tool);
    EXPECT_FALSE(SendMessageA(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti))) << c.what;
  }
  EXPECT_FALSE(SendMessageA(tip, TTM_ADDTOOL, 0, 0));
  EXPECT_EQ(SendMessageA(tip, TTM_UPDATETIPTEXT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
  // A record without the last member, as older callers make it.
  ti = toolFor(button, "x");
  // The size ends just before lParam, so the text pointer is still covered by it.
  ti.cbSize = offsetof(TOOLINFOA, lParam);
  EXPECT_TRUE(SendMessageA(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

TEST_F(TooltipTest, AnInactiveTooltipShowsNothing) {
  addTool(button, "x");
  SendMessageA(tip, TTM_ACTIVATE, FALSE, 0);
  hover(button);
  wait(GetDoubleClickTime());
  EXPECT_FALSE(shown());
  SendMessageA(tip, TTM_ACTIVATE, TRUE, 0);
  // The shorter delay shows that the setting replaces the double-click time: 50 ms are now enough.
  SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 50);
  bvTestMouseMove(300, 250);
  bvTestPump();
  hover(button);
  wait(50);
  EXPECT_TRUE(shown());
}

} // namespace
