// The x11 screen under a private Xvfb: X windows as the X tools see them,
// clicks and typing from xdotool reaching the layer's windows, and a
// screenshot of the X window equal to the window's surface.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/x11_xvfb.h"

namespace {

using x11test::pumpUntil;
using x11test::run;

// What the two children heard: a press-and-release button and a field
// that keeps the characters typed while it has the focus.
struct Seen {
  int clicks = 0;
  POINT clickAt{};
  std::string typed;
};
Seen seen;

LRESULT CALLBACK buttonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONDOWN) {
    SetCapture(h);
  } else if (msg == WM_LBUTTONUP && GetCapture() == h) {
    ReleaseCapture();
    ++seen.clicks;
    seen.clickAt = POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  }
  return DefWindowProcA(h, msg, wp, lp);
}

LRESULT CALLBACK fieldProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONDOWN) SetFocus(h);
  if (msg == WM_CHAR) seen.typed += static_cast<char>(wp);
  return DefWindowProcA(h, msg, wp, lp);
}

class X11Test : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server.start()) << "Xvfb did not start";
    setenv("DISPLAY", server.display.c_str(), 1);
    setenv("BIVISTA_DISPLAY", "x11", 1);
    ASSERT_NE(bvX11Open(), nullptr);
    ASSERT_STREQ(bvScreen().name, "x11");
    bvTestReset();
    seen = Seen{};
    dir = std::filesystem::temp_directory_path() / ("bivista_x11_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }

  void TearDown() override {
    if (top) DestroyWindow(top);
    bvTestPump();
    bvX11Close();
    server.stop();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // A framed window at (60, 40), 320 x 200, with a button and a field.
  void showWindow(const char* title) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "X11TestWindow";
    ASSERT_TRUE(RegisterClassA(&wc));
    top = CreateWindowExA(0, "X11TestWindow", title, WS_OVERLAPPEDWINDOW, 60, 40, 320, 200, nullptr,
                          nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    wc.lpfnWndProc = buttonProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1);
    wc.lpszClassName = "X11TestButton";
    ASSERT_TRUE(RegisterClassA(&wc));
    wc.lpfnWndProc = fieldProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "X11TestField";
    ASSERT_TRUE(RegisterClassA(&wc));
    button = CreateWindowExA(0, "X11TestButton", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 80,
                             24, top, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    edit = CreateWindowExA(WS_EX_CLIENTEDGE, "X11TestField", "", WS_CHILD | WS_VISIBLE, 10, 50, 200,
                           24, top, reinterpret_cast<HMENU>(8), nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(edit, nullptr);
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    bvTestPump();
    bvX11Sync();
    xid = bvX11WindowOf(top);
    ASSERT_NE(xid, 0u);
  }

  // Screen position of a point of a child's client area.
  POINT screenOf(HWND child, int x, int y) {
    POINT p{x, y};
    ClientToScreen(child, &p);
    return p;
  }

  x11test::Xvfb server;
  std::filesystem::path dir;
  HWND top = nullptr, button = nullptr, edit = nullptr;
  unsigned long xid = 0;
};

TEST_F(X11Test, WindowHasItsTitleSizeAndPlace) {
  showWindow("C\xE2mera a\xE7\xE3o"); // Latin-1
  std::string info = run("xwininfo -id " + std::to_string(xid));
  EXPECT_NE(info.find("\"C\xC3\xA2mera a\xC3\xA7\xC3\xA3o\""), std::string::npos) << info; // UTF-8
  EXPECT_NE(info.find("Width: 320\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Height: 200\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Absolute upper-left X:  60\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Absolute upper-left Y:  40\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Map State: IsViewable"), std::string::npos) << info;

  // Resized and retitled by the layer; hidden.
  SetWindowTextA(top, "Outra");
  SetWindowPos(top, nullptr, 100, 90, 400, 260, SWP_NOZORDER | SWP_NOACTIVATE);
  bvTestPump();
  bvX11Sync();
  info = run("xwininfo -id " + std::to_string(xid));
  EXPECT_NE(info.find("\"Outra\""), std::string::npos) << info;
  EXPECT_NE(info.find("Width: 400\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Height: 260\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Absolute upper-left X:  100\n"), std::string::npos) << info;
  ShowWindow(top, SW_HIDE);
  bvTestPump();
  bvX11Sync();
  info = run("xwininfo -id " + std::to_string(xid));
  EXPECT_NE(info.find("Map State: IsUnMapped"), std::string::npos) << info;
}

TEST_F(X11Test, ClicksAndTypingFromXReachTheWindows) {
  showWindow("Entrada");
  POINT b = screenOf(button, 40, 12);
  run("xdotool mousemove --sync " + std::to_string(b.x) + " " + std::to_string(b.y) + " click 1");
  EXPECT_TRUE(pumpUntil([] { return seen.clicks == 1; })) << "clicks: " << seen.clicks;
  EXPECT_EQ(seen.clickAt.x, 40);
  EXPECT_EQ(seen.clickAt.y, 12);

  POINT e = screenOf(edit, 20, 10);
  run("xdotool mousemove --sync " + std::to_string(e.x) + " " + std::to_string(e.y) + " click 1");
  EXPECT_TRUE(pumpUntil([&] { return GetFocus() == edit; }));
  // Shift and the layout's translation give the capital and the symbol.
  run("xdotool type --delay 20 'ab1 Z!'");
  EXPECT_TRUE(pumpUntil([] { return seen.typed == "ab1 Z!"; })) << "typed \"" << seen.typed << "\"";
  EXPECT_EQ(seen.clicks, 1); // the click in the field is not the button's
}

TEST_F(X11Test, ScreenshotEqualsTheSurface) {
  showWindow("Imagem");
  EXPECT_EQ(x11test::differingPixels(top, xid, dir), 0u);
  // The window is not one plain colour (the check would be empty otherwise).
  std::vector<std::uint32_t> surface;
  int w = 0, h = 0;
  ASSERT_TRUE(bvTestWindowPixels(top, false, &surface, &w, &h));
  EXPECT_NE(std::count(surface.begin(), surface.end(), surface[0]),
            static_cast<long>(surface.size()));
}

} // namespace
