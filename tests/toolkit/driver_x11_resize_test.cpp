// Under a real window manager (twm on an Xvfb of the test's own), a dialog
// the user resizes is laid out again at its new client size, which it
// keeps as its RASTERSIZE.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "driver_fixture.h"
#include "support/x11_xvfb.h"

namespace {

class X11Resize : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server.start()) << "Xvfb (package xvfb) did not start";
    setenv("DISPLAY", server.display.c_str(), 1);
    setenv("BIVISTA_DISPLAY", "x11", 1);
    ASSERT_NE(bvX11Open(), nullptr);
    bvTestReset();
    bvTestUseRealClock();
    vokDriverInstall(nullptr);
    ASSERT_EQ(VokOpen(), 0);
  }
  void TearDown() override {
    if (dialog) VokDestroy(dialog);
    VokFlushEvents();
    VokClose();
    bvX11Close();
    wm.stop();
    server.stop();
    unsetenv("BIVISTA_DISPLAY");
  }
  // Runs the toolkit's loop until `done`, failing with `what` at the limit.
  template <typename F> static bool flushUntil(const char* what, F done) {
    auto end = std::chrono::steady_clock::now() + x11test::kLimit;
    for (;;) {
      VokFlushEvents();
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= end) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "gave up after " << x11test::kLimit.count() << " s waiting for " << what;
    return false;
  }
  x11test::Xvfb server;
  x11test::Manager wm;
  VokElement* dialog = nullptr;
};

TEST_F(X11Resize, UserResizeUnderTwmRelaysTheDialog) {
  ASSERT_TRUE(wm.start("twm"))
      << "twm did not start (it needs the X core fonts of xfonts-base and xfonts-75dpi)";
  VokElement* fixed = VokCreateButton("fixed", nullptr);
  VokElement* grows = VokCreateCanvas("none");
  VokSetAttributes(grows, "RASTERSIZE=100x80, EXPAND=YES");
  dialog = VokCreateDialog(VokCreateHbox(fixed, grows, nullptr));
  VokSetAttribute(dialog, "TITLE", "resized");
  ASSERT_EQ(VokShowAt(dialog, 60, 40), 0);
  VokFlushEvents();
  bvX11Sync();
  HWND w = vokwinWindowOf(dialog);
  std::string xid = std::to_string(bvX11WindowOf(w));
  ASSERT_NE(xid, "0");
  // twm frames its windows: once the dialog's parent is no longer the root
  // window, the manager has it.
  ASSERT_TRUE(flushUntil("twm to frame the dialog", [&] {
    RECT frame;
    return x11test::frameGeometry(xid, &frame);
  }));
  RECT before;
  GetClientRect(w, &before);
  const int fixedWidth = fixed->currentWidth;
  ASSERT_GT(before.right, 0);

  // The user drags the frame bigger; what X gives the client is the new
  // client area.
  const int wantW = before.right + 150, wantH = before.bottom + 60;
  x11test::run("xdotool windowsize " + xid + " " + std::to_string(wantW) + " " +
               std::to_string(wantH));
  char want[32];
  snprintf(want, sizeof want, "%dx%d", wantW, wantH);
  ASSERT_TRUE(flushUntil("twm's resize to reach the dialog's layout",
                         [&] {
                           const char* stored = VokGetAttributeLocal(dialog, "RASTERSIZE");
                           return stored && std::string(stored) == want;
                         }))
      << "stored: "
      << (VokGetAttributeLocal(dialog, "RASTERSIZE") ? VokGetAttributeLocal(dialog, "RASTERSIZE")
                                                     : "none");
  EXPECT_EQ(VokGetAttributeLocal(dialog, "SIZE"), nullptr);
  RECT after;
  GetClientRect(w, &after);
  EXPECT_EQ(after.right, wantW);
  EXPECT_EQ(after.bottom, wantH);
  // Laid out again: the canvas takes the new room, the button keeps its size.
  EXPECT_EQ(dialog->currentWidth, wantW);
  EXPECT_EQ(fixed->currentWidth, fixedWidth);
  EXPECT_EQ(grows->currentWidth, wantW - fixedWidth);
  EXPECT_EQ(grows->currentHeight, wantH);
  RECT cr;
  GetWindowRect(vokwinWindowOf(grows), &cr);
  EXPECT_EQ(cr.right - cr.left, wantW - fixedWidth) << "its window sized to the layout";
  EXPECT_EQ(cr.bottom - cr.top, wantH);
}

} // namespace
