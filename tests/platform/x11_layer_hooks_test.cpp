// The two ways a real display reaches into the layer, on the headless
// screen: work posted to a window's own thread, run by DispatchMessage
// through the display's handler and never by the window procedure; and
// the pointer going to something that is not the layer's.
#include <gtest/gtest.h>

#include <thread>

#include "platform/user/input.h"
#include "tests/platform/user_recorder.h"

namespace {

struct Ran {
  HWND hwnd;
  WPARAM wp;
  LPARAM lp;
  DWORD thread;
};
std::vector<Ran> ran;

void recordWork(HWND hwnd, WPARAM wp, LPARAM lp) {
  ran.push_back(Ran{hwnd, wp, lp, GetCurrentThreadId()});
}

class LayerHooks : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    ran.clear();
    frame = top(WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
    bvTestPump();
    rec.log.clear();
  }
  void TearDown() override {
    bvwm::setScreenWork(nullptr);
    WindowTest::TearDown();
  }
  HWND frame = nullptr;
};

TEST_F(LayerHooks, ScreenWorkRunsOnTheWindowsThreadAndNeverReachesItsProcedure) {
  bvwm::setScreenWork(recordWork);
  // Posted from another thread, as the display's reader does.
  std::thread poster([&] { PostMessageA(frame, bvwm::kScreenWork, 7, 9); });
  poster.join();
  bvTestPump();
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].hwnd, frame);
  EXPECT_EQ(ran[0].wp, 7u);
  EXPECT_EQ(ran[0].lp, 9);
  EXPECT_EQ(ran[0].thread, GetCurrentThreadId());
  EXPECT_TRUE(rec.of(frame, {bvwm::kScreenWork}).empty());

  // With no display handler the message is dropped, still not the procedure's.
  bvwm::setScreenWork(nullptr);
  PostMessageA(frame, bvwm::kScreenWork, 1, 2);
  bvTestPump();
  EXPECT_EQ(ran.size(), 1u);
  EXPECT_TRUE(rec.of(frame, {bvwm::kScreenWork}).empty());
}

TEST_F(LayerHooks, PointerOutsideEndsTrackingEvenOverTheLayersOwnWindow) {
  bvTestMouseMove(50, 50);
  bvTestPump();
  TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, frame, 0};
  ASSERT_TRUE(TrackMouseEvent(&t));
  bvTestPump();
  rec.log.clear();

  // (60, 60) lies inside the frame as far as the layer knows; something
  // else is on top there.
  bvwm::injectMouseOutside(60, 60);
  bvTestPump();
  EXPECT_EQ(rec.of(frame, {WM_MOUSELEAVE, WM_MOUSEMOVE}), std::vector<UINT>{WM_MOUSELEAVE});
  POINT p;
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 60);
  EXPECT_EQ(p.y, 60);

  // Tracking asked for now finds the mouse elsewhere and answers at once.
  rec.log.clear();
  ASSERT_TRUE(TrackMouseEvent(&t));
  bvTestPump();
  EXPECT_EQ(rec.of(frame, {WM_MOUSELEAVE}).size(), 1u);
}

TEST_F(LayerHooks, PointerOutsideStillReachesTheCaptureWindow) {
  bvTestMouseMove(50, 50);
  SetCapture(frame);
  bvTestPump();
  rec.log.clear();
  bvwm::injectMouseOutside(500, 20);
  bvTestPump();
  auto moves = rec.of(frame, {WM_MOUSEMOVE});
  ASSERT_EQ(moves.size(), 1u);
  auto it = std::find_if(rec.log.begin(), rec.log.end(),
                         [](const Recorded& r) { return r.msg == WM_MOUSEMOVE; });
  EXPECT_EQ(GET_X_LPARAM(it->lp), 500);
  EXPECT_EQ(GET_Y_LPARAM(it->lp), 20);
  ReleaseCapture();
}

} // namespace
