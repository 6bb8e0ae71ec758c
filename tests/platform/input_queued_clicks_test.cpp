// Clicks that wait in the queue while the thread is busy, put there by
// another thread as a real display's event reader does: the press, the
// moves and the release all happen before the press is handled. Wherever
// the release lands, the pressed button ends its click (or its cancelled
// click) and lets the mouse go, so the next click reaches the control under
// the pointer.
#include <thread>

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

} // namespace
