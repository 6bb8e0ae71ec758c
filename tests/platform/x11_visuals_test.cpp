// Windows drawn on X servers of other true colour visuals than 24-bit:
// 16-bit (5-6-5), 15-bit (5-5-5) and 30-bit (10 bits a channel, 32 bits a
// pixel). The server's own pixels are read back and must be the surface's
// colours reduced (or widened) to the visual's channels exactly; a
// screenshot read by ImageMagick must match them within one step of the
// visual's channels.
#include "support/x11_xvfb.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kW = 256, kH = 64;

// Each column its own red, green and blue in the top half; greys below.
COLORREF colourAt(int x, int y) {
  if (y < kH / 2) return RGB(x, 255 - x, (x * 7) & 0xFF);
  return RGB(x, x, x);
}

LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_PAINT) return DefWindowProcA(h, msg, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  for (int x = 0; x < kW; ++x)
    for (int half = 0; half < 2; ++half) {
      RECT r{x, half * kH / 2, x + 1, (half + 1) * kH / 2};
      HBRUSH b = CreateSolidBrush(colourAt(x, half * kH / 2));
      FillRect(dc, &r, b);
      DeleteObject(b);
    }
  EndPaint(h, &ps);
  return 0;
}

// An 8-bit channel as a visual's channel of `width` bits holds it.
unsigned channelOf(unsigned c, int width) {
  return width <= 8 ? c >> (8 - width) : (c << (width - 8)) | (c >> (16 - width));
}

struct Visual {
  const char* screen;
  int depth;
  bool shared; // surfaces may live in shared images (the words as they are)
};

class X11Visuals : public x11test::Session, public ::testing::WithParamInterface<Visual> {};

TEST_P(X11Visuals, TheServerShowsTheSurfaceInItsOwnPixels) {
  const Visual& v = GetParam();
  open({"-screen", "0", v.screen});
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = "X11VisualsWindow";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND top = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "X11VisualsWindow", "", WS_POPUP, 20,
                             20, kW, kH, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  windows.push_back(top);
  ShowWindow(top, SW_SHOWNOACTIVATE);
  UpdateWindow(top);
  bvTestPump();
  bvX11Sync();
  const unsigned long xid = bvX11WindowOf(top);
  ASSERT_NE(xid, 0u);
  EXPECT_EQ(v.shared, bvX11SharedMemory());

  // The server's pixels, through a connection of the test's own.
  Display* d = XOpenDisplay(server.display.c_str());
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(v.depth, DefaultDepth(d, DefaultScreen(d)));
  XImage* im = XGetImage(d, xid, 0, 0, kW, kH, AllPlanes, ZPixmap);
  ASSERT_NE(im, nullptr);
  const unsigned long masks[3] = {im->red_mask, im->green_mask, im->blue_mask};
  std::vector<std::uint32_t> surface;
  int sw = 0, sh = 0;
  ASSERT_TRUE(bvTestWindowPixels(top, false, &surface, &sw, &sh));
  ASSERT_EQ(kW, sw);
  ASSERT_EQ(kH, sh);
  int wrong = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t want = surface[static_cast<std::size_t>(y) * kW + x];
      const COLORREF drawn = colourAt(x, y);
      ASSERT_EQ(want, (std::uint32_t(GetRValue(drawn)) << 16) | (GetGValue(drawn) << 8) |
                          GetBValue(drawn));
      const unsigned long px = XGetPixel(im, x, y);
      for (int c = 0; c < 3; ++c) {
        const int shift = std::countr_zero(masks[c]), width = std::popcount(masks[c]);
        const unsigned have = static_cast<unsigned>((px & masks[c]) >> shift);
        const unsigned expected = channelOf((want >> (16 - 8 * c)) & 0xFF, width);
        if (have != expected && ++wrong <= 5)
          ADD_FAILURE() << "at " << x << "," << y << " channel " << c << ": " << have << " where "
                        << expected;
      }
    }
  XDestroyImage(im);
  XCloseDisplay(d);
  EXPECT_EQ(0, wrong);

  // ImageMagick's reading of a screenshot: within one step of the channels.
  const std::filesystem::path xwd = dir / "shot.xwd", ppm = dir / "shot.ppm";
  std::string out =
      x11test::run("xwd -silent -id " + std::to_string(xid) + " -out " + xwd.string() +
                   " && convert xwd:" + xwd.string() + " -depth 8 ppm:" + ppm.string());
  std::vector<std::uint32_t> shot;
  int w = 0, h = 0;
  ASSERT_TRUE(x11test::readPpm(ppm, &shot, &w, &h)) << out;
  ASSERT_EQ(kW, w);
  ASSERT_EQ(kH, h);
  const int step = v.depth >= 24 ? 1 : 256 >> 5;
  int far = 0;
  for (std::size_t i = 0; i < shot.size(); ++i)
    for (int s = 0; s < 24; s += 8) {
      const int a = static_cast<int>((shot[i] >> s) & 0xFF),
                b = static_cast<int>((surface[i] >> s) & 0xFF);
      far += std::abs(a - b) > step;
    }
  EXPECT_EQ(0, far) << "channels of the screenshot further than " << step << " from the surface's";
}

INSTANTIATE_TEST_SUITE_P(Screens, X11Visuals,
                         ::testing::Values(Visual{"640x480x16", 16, false},
                                           Visual{"640x480x15", 15, false},
                                           Visual{"640x480x30", 30, false},
                                           Visual{"640x480x24", 24, true}),
                         [](const auto& info) { return std::to_string(info.param.depth) + "bit"; });

} // namespace
