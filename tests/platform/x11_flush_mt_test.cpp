// Puts are not sent one by one but with the connection's next write. What a
// thread shows must still reach the X server while that thread sleeps: when
// it waits for messages, the wait sends it; when it blocks anywhere else,
// the flush timer does. Each case lengthens the other ways a put could go
// out (the reader's idle wake-up, the timer) far past the time allowed, and
// reads the window back through a second connection, with no further call
// from the thread that drew.
#include "support/x11_xvfb.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/kernel.h"

// After GoogleTest: Xlib's macros (None, Bool) break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr UINT kRepaint = WM_APP;     // wParam: the colour; painted from the queue
constexpr UINT kDrawNow = WM_APP + 1; // wParam: the colour; drawn at once, then blocks
constexpr int kW = 160, kH = 120;
constexpr int kLong = 600'000; // ms: far beyond every wait below

std::atomic<COLORREF> paintColour{RGB(10, 10, 10)};
HANDLE blockOn = nullptr;

void fill(HWND h, COLORREF c) {
  HDC dc = GetDC(h);
  RECT r{0, 0, kW, kH};
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
  ReleaseDC(h, dc);
}

LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r{0, 0, kW, kH};
    HBRUSH b = CreateSolidBrush(paintColour.load());
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  }
  case kRepaint:
    paintColour.store(static_cast<COLORREF>(wp));
    InvalidateRect(h, nullptr, FALSE);
    return 0;
  case kDrawNow:
    fill(h, static_cast<COLORREF>(wp));
    // Asleep outside the queue until the test lets it go.
    WaitForSingleObject(blockOn, INFINITE);
    return 0;
  default: return DefWindowProcA(h, msg, wp, lp);
  }
}

// 0x00RRGGBB of what the server shows in the window's middle, or ~0 while
// it is not viewable.
std::uint32_t shownMiddle(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return ~0u;
  XImage* im = XGetImage(d, w, kW / 2, kH / 2, 1, 1, AllPlanes, ZPixmap);
  if (!im) return ~0u;
  const auto px = static_cast<std::uint32_t>(XGetPixel(im, 0, 0)) & 0xFFFFFF;
  XDestroyImage(im);
  return px;
}

std::uint32_t rgbWord(COLORREF c) {
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

class X11Flush : public x11test::Session {
protected:
  void SetUp() override {
    open();
    if (HasFatalFailure()) return;
    blockOn = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(blockOn, nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "FlushWindow";
    ASSERT_TRUE(RegisterClassA(&wc));
    owner = std::thread([this] {
      HWND h = CreateWindowExA(0, "FlushWindow", "Flush", WS_POPUP | WS_VISIBLE, 20, 20, kW, kH,
                               nullptr, nullptr, nullptr, nullptr);
      ownerId.store(GetCurrentThreadId());
      hwnd.store(h);
      MSG m;
      while (GetMessageA(&m, nullptr, 0, 0) > 0)
        DispatchMessageA(&m);
      DestroyWindow(h);
    });
    const auto until = std::chrono::steady_clock::now() + x11test::kLimit;
    while (!hwnd.load() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_NE(hwnd.load(), nullptr);
    other = XOpenDisplay(server.display.c_str());
    ASSERT_NE(other, nullptr) << "no second connection to " << server.display;
    while (!(xid = bvX11WindowOf(hwnd.load())) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_NE(xid, 0u);
    // The first colour is on the server, however it got there.
    ASSERT_TRUE(shows(RGB(10, 10, 10), 60'000)) << "the first paint never reached Xvfb";
  }

  void TearDown() override {
    if (blockOn) SetEvent(blockOn);
    if (owner.joinable()) {
      PostThreadMessageA(ownerId.load(), WM_QUIT, 0, 0);
      owner.join();
    }
    if (other) XCloseDisplay(other);
    if (blockOn) CloseHandle(blockOn);
    blockOn = nullptr;
    UnregisterClassA("FlushWindow", nullptr);
    bvX11SetFlushTimes(1, 100);
    Session::TearDown();
  }

  // Whether the server shows `c` in the window within `ms`.
  bool shows(COLORREF c, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
      if (shownMiddle(other, xid) == rgbWord(c)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < until);
    return false;
  }

  std::thread owner;
  std::atomic<HWND> hwnd{nullptr};
  std::atomic<DWORD> ownerId{0};
  Display* other = nullptr;
  unsigned long xid = 0;
};

TEST_F(X11Flush, APaintFromTheQueueReachesTheServerWhenTheThreadWaitsForMessages) {
  // Neither the timer nor the reader would send it in time.
  bvX11SetFlushTimes(kLong, kLong);
  std::this_thread::sleep_for(std::chrono::milliseconds(150)); // the reader's last short sleep
  const COLORREF colours[] = {RGB(200, 30, 30), RGB(20, 160, 40), RGB(0, 0, 220)};
  for (COLORREF c : colours) {
    ASSERT_TRUE(PostMessageA(hwnd.load(), kRepaint, c, 0));
    EXPECT_TRUE(shows(c, 60'000)) << "not on Xvfb: " << std::hex << rgbWord(c);
  }
}

TEST_F(X11Flush, DrawingReachesTheServerWhileTheThreadBlocksOutsideTheQueue) {
  // Only the timer may send it: the thread does not wait for messages and
  // the reader sleeps on.
  bvX11SetFlushTimes(1, kLong);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ASSERT_TRUE(PostMessageA(hwnd.load(), kDrawNow, RGB(240, 200, 0), 0));
  EXPECT_TRUE(shows(RGB(240, 200, 0), 60'000)) << "the drawing never reached Xvfb";
  SetEvent(blockOn);
}

} // namespace
