// Clicks that wait in the queue while the thread is busy, put there by
// another thread as a real display's event reader does: the press, the
// moves and the release all happen before the press is handled. Wherever
// the release lands, the pressed button ends its click (or its cancelled
// click) and lets the mouse go, so the next click reaches the control under
// the pointer.
#include <thread>

#include "platform/menus.h"
#include "tests/platform/ctl_fixture.h"

namespace {

class QueuedClicks : public ControlTest {
protected:
  // Events as a display reports them, from a thread of their own, while
  // this thread takes no message.
  static void happen(const std::vector<std::pair<POINT, int>>& events) {
    std::thread reader([&events] {
      for (const auto& [p, button] : events) {
        bvTestMouseMove(p.x, p.y);
        if (button != 0) bvTestMouseButton(0, button > 0);
      }
    });
    reader.join();
  }
};

struct QueuedCase {
  const char* name;
  bool pressHandledFirst; // A's press was taken before the rest happened
  bool releasedOnA;       // else the pointer slid onto B before the release
  std::vector<int> aCodes;
};

TEST_F(QueuedClicks, APressHandledLateOrEarlyOwnsItsReleaseAndTheNextClickGoesOn) {
  const QueuedCase cases[] = {
      {"click on A, pointer moved away after", false, true, {BN_CLICKED}},
      {"pressed on A, released on B", false, false, {}},
      {"pressed on A and taken, released on B", true, false, {}},
  };
  for (const QueuedCase& c : cases) {
    HWND a = make("BUTTON", "A", BS_AUTOCHECKBOX | BS_PUSHLIKE, 10, 10, 80, 24, 1);
    HWND b = make("BUTTON", "B", BS_PUSHBUTTON, 200, 10, 80, 24, 2);
    rec.log.clear();
    const POINT onA = centre(a), onB = centre(b);
    happen({{onA, 0}, {onA, 1}});
    if (c.pressHandledFirst) bvTestPump();
    if (c.releasedOnA)
      happen({{onA, -1}, {onB, 0}});
    else
      happen({{onB, 0}, {onB, -1}});
    // Then a click on B, before anything of the above is taken.
    happen({{onB, 0}, {onB, 1}, {onB, -1}});
    bvTestPump();
    EXPECT_EQ(codes(1), c.aCodes) << c.name;
    EXPECT_EQ(codes(2), std::vector<int>{BN_CLICKED}) << c.name << ": the click on B was lost";
    EXPECT_EQ(nullptr, GetCapture()) << c.name;
    EXPECT_EQ(0, SendMessageA(a, BM_GETSTATE, 0, 0) & BST_PUSHED) << c.name << ": A left pushed";
    EXPECT_EQ(c.releasedOnA ? BST_CHECKED : BST_UNCHECKED, SendMessageA(a, BM_GETCHECK, 0, 0))
        << c.name;
    // Clicks far apart in time are not double clicks.
    bvTestAdvanceClock(1000);
    DestroyWindow(a);
    DestroyWindow(b);
  }
}

// A window that lets the mouse through, as a tip does, over a button.
int throughPresses = 0;
LRESULT CALLBACK throughProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCHITTEST) return HTTRANSPARENT;
  if (msg == WM_LBUTTONDOWN) ++throughPresses;
  return DefWindowProcA(h, msg, wp, lp);
}

TEST_F(QueuedClicks, AClickQueuedOverAWindowThatLetsTheMouseThroughReachesTheOneBelow) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = throughProc;
  wc.lpszClassName = "through";
  ASSERT_NE(0, RegisterClassA(&wc));
  HWND a = make("BUTTON", "A", BS_PUSHBUTTON, 10, 10, 80, 24, 1);
  POINT onA = centre(a);
  HWND tip = CreateWindowExA(WS_EX_TOPMOST, "through", "", WS_POPUP | WS_VISIBLE, onA.x - 5,
                             onA.y - 5, 60, 20, parent, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, tip);
  bvTestPump();
  rec.log.clear();
  throughPresses = 0;
  happen({{onA, 0}, {onA, 1}, {onA, -1}});
  bvTestPump();
  EXPECT_EQ(codes(1), std::vector<int>{BN_CLICKED}) << "the click stayed with the window above";
  EXPECT_EQ(0, throughPresses);
  DestroyWindow(tip);
  DestroyWindow(a);
}

// A menu bar above a button, in a window of its own: the bar is the
// window's frame, so a press on it is a frame message.
class QueuedBarClicks : public QueuedClicks {
protected:
  HWND owner = nullptr, a = nullptr, b = nullptr;
  HMENU bar = nullptr;
  int menuLoops = 0;
  void SetUp() override {
    QueuedClicks::SetUp();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 101, "&Open");
    bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    owner = top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 100, 300, 200);
    ASSERT_TRUE(SetMenu(owner, bar));
    a = CreateWindowExA(0, "BUTTON", "A", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | BS_PUSHLIKE, 10,
                        10, 80, 24, owner, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    b = CreateWindowExA(0, "BUTTON", "B", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 150, 10, 80, 24,
                        owner, reinterpret_cast<HMENU>(2), nullptr, nullptr);
    bvTestPump();
    rec.log.clear();
  }
  POINT onBar() {
    RECT r;
    GetMenuItemRect(owner, bar, 0, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  std::vector<int> ownerCodes(int id) const {
    std::vector<int> out;
    for (const Recorded& r : rec.log)
      if (r.hwnd == owner && r.msg == WM_COMMAND && LOWORD(r.wp) == id) out.push_back(HIWORD(r.wp));
    return out;
  }
  int entered() const {
    int n = 0;
    for (const Recorded& r : rec.log)
      n += r.hwnd == owner && r.msg == WM_ENTERMENULOOP;
    return n;
  }
};

TEST_F(QueuedBarClicks, AClickOnTheBarQueuedWhileAButtonHeldTheMouseOpensTheMenu) {
  // A's press taken: A holds the mouse while its release and a click on
  // the bar wait. A press far outside, queued last, ends the menu's loop.
  const POINT onA = centre(a), outside{1200, 1000};
  happen({{onA, 0}, {onA, 1}});
  bvTestPump();
  ASSERT_EQ(a, GetCapture());
  happen({{onA, -1},
          {onBar(), 0},
          {onBar(), 1},
          {onBar(), -1},
          {outside, 0},
          {outside, 1},
          {outside, -1}});
  bvTestPump();
  EXPECT_EQ(ownerCodes(1), std::vector<int>{BN_CLICKED});
  EXPECT_EQ(1, entered()) << "the click on the bar went to the button that held the mouse";
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_EQ(0, SendMessageA(a, BM_GETSTATE, 0, 0) & BST_PUSHED);
}

TEST_F(QueuedBarClicks, APressReleasedOnTheBarEndsWithItsButtonAndTheNextClickGoesOn) {
  // Nothing taken yet: the moves and the release over the bar were meant
  // for the bar when they happened, but A takes the mouse first.
  const POINT onA = centre(a), onB = centre(b);
  happen({{onA, 0}, {onA, 1}, {onBar(), 0}, {onBar(), -1}});
  happen({{onB, 0}, {onB, 1}, {onB, -1}});
  bvTestPump();
  EXPECT_TRUE(ownerCodes(1).empty()) << "the press slid off A still clicked it";
  EXPECT_EQ(ownerCodes(2), std::vector<int>{BN_CLICKED}) << "the click on B was lost";
  EXPECT_EQ(0, entered());
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_EQ(0, SendMessageA(a, BM_GETSTATE, 0, 0) & BST_PUSHED) << "A left pushed";
}

} // namespace
