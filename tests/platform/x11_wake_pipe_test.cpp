// The event reader's wake pipe: neither end blocks and neither outlives an
// exec; wake-ups pile up past what the pipe holds while the reader is held
// up, and whoever wakes it never waits; the reader then empties the pipe
// and X input still arrives. A reader that cannot go on says so.
#include "support/x11_xvfb.h"

#include <fcntl.h>
#include <sys/ioctl.h>

#include <chrono>
#include <future>
#include <string>

#include "platform/screen/x11_state.h"

namespace {

using x11test::pumpUntil;

int keysDown = 0;

LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_KEYDOWN) ++keysDown;
  return DefWindowProcA(h, msg, wp, lp);
}

class X11WakePipe : public x11test::Session {
protected:
  void SetUp() override {
    open();
    keysDown = 0;
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "X11WakePipe";
    ASSERT_TRUE(RegisterClassA(&wc));
    top = CreateWindowExA(0, "X11WakePipe", "Wake", WS_POPUP | WS_VISIBLE, 40, 40, 200, 120,
                          nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    windows.push_back(top);
    SetFocus(top);
    bvTestPump();
    bvX11Sync();
  }

  // Bytes waiting in the pipe.
  static int waiting() {
    int n = -1;
    ioctl(bvx11::x11().wakePipe[0], FIONREAD, &n);
    return n;
  }

  HWND top = nullptr;
};

TEST_F(X11WakePipe, NoEndBlocksAndNoneOutlivesAnExec) {
  const int* ends = bvx11::x11().wakePipe;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "read end" : "write end");
    ASSERT_GE(ends[i], 0);
    EXPECT_TRUE(fcntl(ends[i], F_GETFL) & O_NONBLOCK);
    EXPECT_TRUE(fcntl(ends[i], F_GETFD) & FD_CLOEXEC);
  }
}

TEST_F(X11WakePipe, AFullPipeBlocksNobodyAndTheReaderGoesOn) {
  bvx11::X11& x = bvx11::x11();
  const int holds = fcntl(x.wakePipe[1], F_GETPIPE_SZ);
  ASSERT_GT(holds, 0);
  // The reader, woken, waits for Xlib's lock, which the test holds: the
  // pipe fills up behind it.
  XLockDisplay(x.display);
  auto waking = std::async(std::launch::async, [&] {
    for (int i = 0; i < 4 * holds; ++i)
      bvx11::wakeReader(x);
  });
  const bool done = waking.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  const int full = waiting();
  XUnlockDisplay(x.display);
  ASSERT_TRUE(done) << "waking the reader blocked on a full pipe";
  EXPECT_EQ(holds, full) << "the pipe was not full";
  // Let go, the reader empties the pipe and takes X input again.
  EXPECT_TRUE(pumpUntil([&] { return waiting() == 0; })) << waiting() << " bytes stayed";
  std::string out;
  ASSERT_EQ(0, x11test::runStatus(
                   "xdotool key --window " + std::to_string(bvX11WindowOf(top)) + " a", &out))
      << out;
  EXPECT_TRUE(pumpUntil([] { return keysDown > 0; })) << "no key reached the window";
}

TEST_F(X11WakePipe, AReaderThatHasToStopSaysSo) {
  bvx11::X11& x = bvx11::x11();
  // The read end's writer gone: the pipe reads as ended, as after a fault.
  int broken[2];
  ASSERT_EQ(0, pipe2(broken, O_CLOEXEC | O_NONBLOCK));
  close(broken[1]);
  // The wake-up pipe keeps a reader of its own meanwhile: without one, the
  // next wake-up would write to a pipe nobody reads and end the test by
  // SIGPIPE. A poll already waiting on the old read end is woken through
  // it; every later one watches the ended pipe.
  const int kept = dup(x.wakePipe[0]);
  ASSERT_GE(kept, 0);
  testing::internal::CaptureStderr();
  ASSERT_GE(dup2(broken[0], x.wakePipe[0]), 0);
  close(broken[0]);
  // The reader sees the ended pipe whenever it looks next, at the latest
  // when closing wakes it to stop: it has said so once the close returns.
  bvX11Close();
  const std::string said = testing::internal::GetCapturedStderr();
  close(kept);
  EXPECT_NE(std::string::npos, said.find("the X event reader stops (reading its wake-ups failed"))
      << said;
  EXPECT_NE(std::string::npos, said.find("no more input comes from the display")) << said;
}

} // namespace
