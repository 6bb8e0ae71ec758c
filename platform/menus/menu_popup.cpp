// The windows that show popup menus while a menu loop runs: class
// "#32768", top-most, never activated, painting the menu they show. The
// loop does all the input handling; these windows only draw.
#include <map>
#include <mutex>

#include "platform/gdi.h"
#include "platform/menus/menu_internal.h"

namespace bvmenu {
namespace {

const char kClass[] = "#32768";

// Lock order: platform/LOCKS.md.
std::mutex shownMutex;
std::map<HMENU, HWND>& shown() {
  static auto* m = new std::map<HMENU, HWND>;
  return *m;
}

LRESULT CALLBACK popupProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
  case WM_ERASEBKGND: return 1; // the paint covers everything
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    Snapshot m;
    HMENU menu = reinterpret_cast<HMENU>(GetWindowLongPtrA(h, GWLP_USERDATA));
    if (dc && snapshot(menu, &m)) {
      std::vector<RECT> rects;
      SIZE size;
      popupLayout(m, &rects, &size);
      drawPopup(dc, m, rects, size);
    }
    EndPaint(h, &ps);
    return 0;
  }
  case WM_NCDESTROY: {
    std::lock_guard<std::mutex> g(shownMutex);
    for (auto it = shown().begin(); it != shown().end();)
      it = it->second == h ? shown().erase(it) : std::next(it);
    break;
  }
  default: break;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

// Registered again after a test reset dropped the classes.
bool ensureClass() {
  WNDCLASSA wc{};
  if (GetClassInfoA(nullptr, kClass, &wc)) return true;
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = popupProc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kClass;
  return RegisterClassA(&wc) != 0;
}

} // namespace

HWND createPopupWindow(HMENU menu, HWND owner, int x, int y) {
  Snapshot m;
  if (!snapshot(menu, &m) || !ensureClass()) return nullptr;
  std::vector<RECT> rects;
  SIZE size;
  popupLayout(m, &rects, &size);
  // Kept on the screen: moved left or up when it would run off.
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  if (x + size.cx > sw) x = sw - size.cx;
  if (y + size.cy > sh) y = sh - size.cy;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  HWND h = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClass, "", WS_POPUP, x, y, size.cx,
                           size.cy, owner, nullptr, nullptr, nullptr);
  if (!h) return nullptr;
  SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(menu));
  {
    std::lock_guard<std::mutex> g(shownMutex);
    for (auto it = shown().begin(); it != shown().end();)
      it = IsWindow(it->second) ? std::next(it) : shown().erase(it);
    shown()[menu] = h;
  }
  ShowWindow(h, SW_SHOWNA);
  UpdateWindow(h);
  return h;
}

HWND popupWindowOf(HMENU menu) {
  std::lock_guard<std::mutex> g(shownMutex);
  auto it = shown().find(menu);
  return it != shown().end() && IsWindow(it->second) ? it->second : nullptr;
}

} // namespace bvmenu
