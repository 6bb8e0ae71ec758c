// A high-DPI display: the layer keeps its pixel sizes (the screen it tells
// windows of is X's divided by the scale) and each of its pixels is put as
// a square of X's, so a window looks as at 96 DPI, larger; pointer
// positions come back divided. The scale is BIVISTA_SCALE when set, else
// the desktop's Xft.dpi in whole multiples of 96 (xrdb), else the screen's
// size. With no manager, under twm and under openbox.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/x11_desktop.h" // after gtest: Xlib defines None

namespace {

using x11desk::waitUntil;
using x11desk::xidOf;

POINT lastDown{-1, -1};
LRESULT CALLBACK recordingProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_LBUTTONDOWN) lastDown = POINT{static_cast<short>(LOWORD(lp)), HIWORD(lp)};
  return DefWindowProcA(h, m, wp, lp);
}

class X11HighDpi : public x11test::Session, public ::testing::WithParamInterface<const char*> {
protected:
  void TearDown() override {
    Session::TearDown();
    unsetenv("BIVISTA_SCALE");
  }
  bool managed() const { return std::string(GetParam()) != "none"; }
};

TEST_P(X11HighDpi, EachPixelIsASquareOfXsAndThePointerComesBackDivided) {
  setenv("BIVISTA_SCALE", "2", 1);
  ASSERT_NO_FATAL_FAILURE(open({}, GetParam()));
  EXPECT_EQ(bvScreenWidth(), 1024 / 2);
  EXPECT_EQ(bvScreenHeight(), 768 / 2);
  lastDown = POINT{-1, -1};
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "X11DpiTop";
  ASSERT_TRUE(RegisterClassA(&wc));
  WNDCLASSA pad{};
  pad.lpfnWndProc = recordingProc;
  pad.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1);
  pad.lpszClassName = "X11DpiPad";
  ASSERT_TRUE(RegisterClassA(&pad));
  HWND top = CreateWindowExA(0, "X11DpiTop", "Escala", WS_OVERLAPPEDWINDOW, 40, 30, 220, 150,
                             nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  windows.push_back(top);
  HWND child = CreateWindowExA(0, "X11DpiPad", "", WS_CHILD | WS_VISIBLE, 30, 20, 80, 50, top,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  ShowWindow(top, SW_SHOW);
  UpdateWindow(top);
  // X has the window twice the layer's size, wherever the manager put it.
  RECT xr{}, client{};
  ASSERT_TRUE(waitUntil([&] {
    bvX11Sync();
    GetClientRect(top, &client);
    if (!x11test::xGeometry(xidOf(top), &xr)) return false;
    RECT w;
    GetWindowRect(top, &w);
    const int layerWidth = managed() ? client.right : w.right - w.left;
    return xr.right - xr.left == 2 * layerWidth;
  })) << "X has it "
      << xr.right - xr.left << " wide";
  // Its pixels: each of the surface's a 2 x 2 square.
  bvX11Sync();
  const std::filesystem::path xwd = dir / "shot.xwd", ppm = dir / "shot.ppm";
  x11test::run("xwd -silent -id " + xidOf(top) + " -out " + xwd.string());
  x11test::run("/usr/bin/convert xwd:" + xwd.string() + " -depth 8 ppm:" + ppm.string());
  std::vector<std::uint32_t> shot, surface;
  int sw = 0, sh = 0, w = 0, h = 0;
  ASSERT_TRUE(x11test::readPpm(ppm, &shot, &sw, &sh)) << "no screenshot (xwd, ImageMagick)";
  ASSERT_TRUE(bvTestWindowPixels(top, managed(), &surface, &w, &h));
  ASSERT_EQ(sw, 2 * w);
  ASSERT_EQ(sh, 2 * h);
  std::size_t differing = 0;
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x)
      differing += shot[static_cast<std::size_t>(y) * sw + x] !=
                   surface[static_cast<std::size_t>(y / 2) * w + x / 2];
  EXPECT_EQ(differing, 0u);
  // A click at X's pixel of the pad's point (10, 6) reaches the pad there.
  POINT p{10, 6};
  MapWindowPoints(child, top, &p, 1);
  POINT origin{0, 0};
  if (!managed()) {
    RECT outer;
    GetWindowRect(top, &outer);
    POINT c{0, 0};
    ClientToScreen(top, &c);
    origin = POINT{c.x - outer.left, c.y - outer.top};
  }
  ASSERT_TRUE(
      x11test::clickAt(xr.left + 2 * (origin.x + p.x) + 1, xr.top + 2 * (origin.y + p.y) + 1));
  EXPECT_TRUE(waitUntil([] { return lastDown.x >= 0; })) << "the click did not reach the pad";
  EXPECT_EQ(lastDown.x, 10);
  EXPECT_EQ(lastDown.y, 6);
}

INSTANTIATE_TEST_SUITE_P(Managers, X11HighDpi, ::testing::ValuesIn(x11test::kManagers));

struct Dpi {
  const char* xftDpi;
  int scale;
};

class X11DpiScale : public x11test::Session, public ::testing::WithParamInterface<Dpi> {};

TEST_P(X11DpiScale, ComesFromTheDesktopsXftDpi) {
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_EQ(std::system("command -v xrdb >/dev/null"), 0) << "xrdb (package x11-xserver-utils)";
  bvX11Close();
  std::string out;
  ASSERT_EQ(x11test::runStatus(std::string("echo 'Xft.dpi: ") + GetParam().xftDpi +
                                   "' | xrdb -nocpp -merge",
                               &out),
            0)
      << out;
  ASSERT_NE(bvX11Open(), nullptr);
  bvTestReset();
  EXPECT_EQ(bvScreenWidth(), 1024 / GetParam().scale) << "Xft.dpi " << GetParam().xftDpi;
}

INSTANTIATE_TEST_SUITE_P(Values, X11DpiScale,
                         ::testing::Values(Dpi{"96", 1}, Dpi{"144", 1}, Dpi{"192", 2},
                                           Dpi{"288", 3}),
                         [](const ::testing::TestParamInfo<Dpi>& i) {
                           return std::string("dpi") + i.param.xftDpi;
                         });

} // namespace
