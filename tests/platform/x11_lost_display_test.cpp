// The display going away under the layer (its X server killed): the loss is
// said once on the error output, the routine the program set is called
// once, and from then on every call of the layer that would have gone to X
// does nothing and fails nothing, so the program can end in its own way.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "platform/screen/x11_state.h"
#include "platform/standard_controls.h"
#include "platform/standard_controls/clipboard.h"
#include "platform/surface.h"
#include "platform/user.h"
#include "support/x11_desktop.h" // after gtest: Xlib defines None

namespace {

std::atomic<int> told{0};
void onLost() {
  ++told;
}

class X11LostDisplay : public x11test::Session {};

TEST_F(X11LostDisplay, IsSaidOnceTheProgramToldAndTheLayerGoesOn) {
  ASSERT_NO_FATAL_FAILURE(open());
  told = 0;
  bvScreenSetLostRoutine(&onLost);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "X11LostTop";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND top = CreateWindowExA(0, "X11LostTop", "Perdida", WS_OVERLAPPEDWINDOW, 40, 40, 300, 200,
                             nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  windows.push_back(top);
  HWND edit = CreateWindowExA(0, "EDIT", "texto", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200,
                              24, top, nullptr, nullptr, nullptr);
  ShowWindow(top, SW_SHOW);
  UpdateWindow(top);
  bvTestPump();
  bvX11Sync();
  ASSERT_NE(bvX11WindowOf(top), 0u);
  EXPECT_FALSE(bvScreenLost());

  testing::internal::CaptureStderr();
  server.stop();
  const bool said = x11desk::waitUntil([] { return told.load() > 0; }, 20);
  // The layer goes on as on a screen nobody sees.
  for (int i = 0; i < 3; ++i) {
    MoveWindow(top, 50 + i, 50, 320, 210, TRUE);
    SetWindowTextA(top, "Ainda");
    InvalidateRect(top, nullptr, TRUE);
    UpdateWindow(top);
    ShowWindow(top, SW_HIDE);
    ShowWindow(top, SW_SHOW);
    bvClipboardSetText("copiado");
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, WM_PASTE, 0, 0);
    MessageBeep(0);
    bvX11Sync();
    bvTestPump();
  }
  const std::string err = testing::internal::GetCapturedStderr();
  bvScreenSetLostRoutine(nullptr);
  ASSERT_TRUE(said) << "the program was not told; the layer printed:\n" << err;
  EXPECT_EQ(told.load(), 1);
  EXPECT_TRUE(bvScreenLost());
  const std::size_t first = err.find("the display was lost");
  EXPECT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find("the display was lost", first + 1), std::string::npos) << err;
  EXPECT_TRUE(IsWindow(top));
  char title[32] = {};
  GetWindowTextA(top, title, sizeof title);
  EXPECT_STREQ(title, "Ainda");
}

TEST_F(X11LostDisplay, AReaderThatHasToStopTellsTheProgramAsALostDisplayDoes) {
  ASSERT_NO_FATAL_FAILURE(open());
  told = 0;
  bvScreenSetLostRoutine(&onLost);
  bvx11::X11& x = bvx11::x11();
  // The reader's wake-up pipe reads as ended, as after a fault; a reader of
  // its own is kept meanwhile, so no wake-up ends the test by SIGPIPE.
  int broken[2];
  ASSERT_EQ(0, pipe2(broken, O_CLOEXEC | O_NONBLOCK));
  close(broken[1]);
  const int kept = dup(x.wakePipe[0]);
  ASSERT_GE(kept, 0);
  testing::internal::CaptureStderr();
  ASSERT_GE(dup2(broken[0], x.wakePipe[0]), 0);
  close(broken[0]);
  bvx11::wakeReader(x);
  const bool said = x11desk::waitUntil([] { return told.load() > 0; }, 20);
  const std::string err = testing::internal::GetCapturedStderr();
  bvScreenSetLostRoutine(nullptr);
  EXPECT_TRUE(said) << err;
  EXPECT_EQ(told.load(), 1);
  EXPECT_TRUE(bvScreenLost());
  EXPECT_NE(err.find("the X event reader stops"), std::string::npos) << err;
  EXPECT_NE(err.find("the display was lost"), std::string::npos) << err;
  bvX11Close();
  close(kept);
}

} // namespace
