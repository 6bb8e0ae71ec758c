// Surfaces shown through MIT-SHM: what X shows is the surface, the shared
// segments are marked for removal from the moment the server has them and
// are gone when the screen closes; a server without the extension gets
// plain XPutImage and shows the same; a part spanning nearly the window's
// width is put as whole rows.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/gdi_internal.h"
#include "platform/surface.h"
#include "support/x11_xvfb.h"

namespace {

struct Segment {
  long perms;
  long bytes;
  long attached;
};

// The System V segments this process made, from the kernel's own table.
std::vector<Segment> ourSegments() {
  std::vector<Segment> out;
  std::ifstream in("/proc/sysvipc/shm");
  std::string line;
  std::getline(in, line); // column names
  while (std::getline(in, line)) {
    std::istringstream f(line);
    long key, id, perms, size, cpid, lpid, nattch;
    if (!(f >> key >> id >> std::oct >> perms >> std::dec >> size >> cpid >> lpid >> nattch))
      continue;
    if (cpid == getpid()) out.push_back(Segment{perms, size, nattch});
  }
  return out;
}

class X11SharedMemory : public x11test::Session {
protected:
  void start(const std::vector<std::string>& serverOptions = {}) {
    open(serverOptions);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1);
    wc.lpszClassName = "X11Shared";
    ASSERT_TRUE(RegisterClassA(&wc));
  }

  HWND showLarge() {
    HWND top = CreateWindowExA(0, "X11Shared", "Partilhada", WS_OVERLAPPEDWINDOW, 30, 30, 640, 480,
                               nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(top, nullptr);
    windows.push_back(top);
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    bvTestPump();
    bvX11Sync();
    return top;
  }
};

TEST_F(X11SharedMemory, SegmentsAreMarkedForRemovalAndGoneAtClose) {
  start();
  ASSERT_TRUE(bvX11SharedMemory());
  HWND top = showLarge();
  EXPECT_EQ(x11test::differingPixels(top, bvX11WindowOf(top), dir), 0u);
  std::vector<Segment> shown = ourSegments();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_GE(shown[0].bytes, 640L * 480 * 4);
  EXPECT_EQ(shown[0].attached, 2);      // us and the server
  EXPECT_NE(shown[0].perms & 01000, 0); // already removed: it goes when both let go

  // A resize makes a new segment in place of the old one.
  SetWindowPos(top, nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  bvTestPump();
  EXPECT_EQ(x11test::differingPixels(top, bvX11WindowOf(top), dir), 0u);
  shown = ourSegments();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_GE(shown[0].bytes, 700L * 500 * 4);

  DestroyWindow(top);
  bvTestPump();
  EXPECT_TRUE(ourSegments().empty());
  HWND again = showLarge();
  EXPECT_EQ(ourSegments().size(), 1u);
  // A window's pixels live in its segment as long as the window: after the
  // close the server has let go and only the window holds it, already
  // marked for removal, so it goes with the window.
  bvX11Close();
  // The server lets go when it has handled the closed connection, which
  // may come a little after the close returns.
  const auto until = std::chrono::steady_clock::now() + x11test::kLimit;
  for (;;) {
    shown = ourSegments();
    if (shown.size() != 1u || shown[0].attached != 2) break;
    if (std::chrono::steady_clock::now() >= until) {
      ADD_FAILURE() << "gave up waiting for Xvfb to detach the segment of the closed connection";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].attached, 1);
  EXPECT_NE(shown[0].perms & 01000, 0);
  DestroyWindow(again);
  EXPECT_TRUE(ourSegments().empty());
}

TEST_F(X11SharedMemory, WithoutTheExtensionPlainImagesShowTheSame) {
  start({"-extension", "MIT-SHM"});
  EXPECT_FALSE(bvX11SharedMemory());
  HWND top = showLarge();
  EXPECT_EQ(x11test::differingPixels(top, bvX11WindowOf(top), dir), 0u);
  EXPECT_TRUE(ourSegments().empty());
}

TEST_F(X11SharedMemory, APartSpanningNearlyTheWholeWidthIsPutAsWholeRows) {
  start();
  ASSERT_TRUE(bvX11SharedMemory());
  HWND top = showLarge();
  const unsigned long xid = bvX11WindowOf(top);
  ASSERT_EQ(x11test::differingPixels(top, xid, dir), 0u);
  RECT client{};
  GetClientRect(top, &client);
  POINT origin{0, 0};
  ClientToScreen(top, &origin);
  RECT frame{};
  GetWindowRect(top, &frame);
  const int left = origin.x - frame.left, topRow = origin.y - frame.top;
  ASSERT_GT(left, 0) << "the layer draws the frame";
  // Pixels the surface has and X was never sent: the frame's left column
  // beside 100 rows of the client area.
  constexpr int kRows = 100;
  {
    BV_GDI_LOCK;
    BvWindowTarget t;
    ASSERT_TRUE(bvWindowTargetToDraw(top, false, &t) && t.surface);
    for (int y = topRow + 50; y < topRow + 50 + kRows; ++y)
      t.surface->pixels[static_cast<std::size_t>(y) * t.surface->stride] = 0x00FF00FFu;
  }
  const auto fill = [&](RECT r, COLORREF colour) {
    HDC dc = GetDC(top);
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
    ReleaseDC(top, dc);
  };
  // Half the width over those rows: only that part is put.
  fill(RECT{0, 40, client.right / 2, 60 + kRows}, RGB(10, 120, 200));
  EXPECT_EQ(x11test::differingPixels(top, xid, dir), static_cast<std::size_t>(kRows));
  // The whole client width: the rows go whole, the frame's column with them.
  fill(RECT{0, 40, client.right, 60 + kRows}, RGB(200, 120, 10));
  EXPECT_EQ(x11test::differingPixels(top, xid, dir), 0u);
}

} // namespace
