// The settings frames' slider: a small window whose own horizontal scroll
// bar is the track. The bar's arrows, page parts and thumb are the layer's;
// the window moves its position in answer, takes the arrow, page, Home and
// End keys when it has the focus, draws a focus mark above the bar, and
// tells its parent each request with the position already set.
#include "platform/cameras/settings_frame.h"

#include <algorithm>

#include "platform/kernel.h"
#include "platform/menus.h"
#include "platform/standard_controls.h"

// Keeps a slider's range and position in the window's own scroll bar, with no other state. Bar
// messages and translated keys both end in scroll(), which moves the position and then has
// notify() tell the parent. The class has to be registered before a slider is created;
// bvSettingsPlace is a separate helper that positions the frames.
const char kBvSliderClass[] = "BvCaptureSlider";

namespace {

// The message carries only the low 16 bits of the position; the window handle in lParam tells the
// parent which slider moved.
void notify(HWND hwnd, int code, int pos) {
  HWND parent = GetParent(hwnd);
  if (parent)
    SendMessageA(parent, WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                 reinterpret_cast<LPARAM>(hwnd));
}

void scroll(HWND hwnd, int code) {
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hwnd, SB_HORZ, &si)) return;
  // With a page set, the thumb's left edge stops short of nMax: nMax 109 and a page of 10 give
  // 100.
  const int top = si.nMax - (si.nPage > 0 ? static_cast<int>(si.nPage) - 1 : 0);
  // At least 1, or page requests would not move a range of fewer than ten.
  const int page = std::max(1, (si.nMax - si.nMin) / 10);
  int pos = si.nPos;
  switch (code) {
  case SB_LINELEFT: pos -= 1; break;
  case SB_LINERIGHT: pos += 1; break;
  case SB_PAGELEFT: pos -= page; break;
  case SB_PAGERIGHT: pos += page; break;
  case SB_THUMBTRACK:
  // nPos stays put during a drag; nTrackPos holds where the thumb is now.
  case SB_THUMBPOSITION: pos = si.nTrackPos; break;
  case SB_LEFT: pos = si.nMin; break;
  case SB_RIGHT: pos = top; break;
  default: break;
  }
  pos = std::max(si.nMin, std::min(pos, top));
  if (pos != si.nPos) SetScrollPos(hwnd, SB_HORZ, pos, TRUE);
  // Sent after the position is set, so the parent reads the new one, and sent even when nothing
  // moved, as for SB_ENDSCROLL.
  notify(hwnd, code, pos);
}

int keyRequest(WPARAM vk) {
  switch (vk) {
  case VK_LEFT:
  case VK_UP: return SB_LINELEFT;
  case VK_RIGHT:
  case VK_DOWN: return SB_LINERIGHT;
  case VK_PRIOR: return SB_PAGELEFT;
  case VK_NEXT: return SB_PAGERIGHT;
  case VK_HOME: return SB_LEFT;
  case VK_END: return SB_RIGHT;
  // Negative because 0 is a real request, SB_LINELEFT.
  default: return -1;
  }
}

LRESULT CALLBACK sliderProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case WM_HSCROLL:
    if (lp == 0) { // from the bar's own tracking
      scroll(hwnd, LOWORD(wp));
      return 0;
    }
    break;
  // Without this the dialog would use the arrows to move the focus.
  case WM_GETDLGCODE: return DLGC_WANTARROWS;
  case WM_KEYDOWN: {
    const int code = keyRequest(wp);
    if (code < 0) break;
    scroll(hwnd, code);
    // Ends each key press the way a mouse scroll ends, so the parent sees the same sequence from
    // both.
    scroll(hwnd, SB_ENDSCROLL);
    return 0;
  }
  case WM_NCLBUTTONDOWN:
  case WM_LBUTTONDOWN:
    if (GetFocus() != hwnd) SetFocus(hwnd);
    if (msg == WM_LBUTTONDOWN) return 0;
    // The bar lies outside the client area; the default procedure must still get this click to
    // track the thumb and arrows.
    break;
  case WM_SETFOCUS:
  case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, TRUE); return 0;
  case WM_ENABLE:
    EnableScrollBar(hwnd, SB_HORZ, wp ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    // A window no taller than its bar has no client area to mark.
    if (GetFocus() == hwnd && r.bottom > 0) DrawFocusRect(dc, &r);
    EndPaint(hwnd, &ps);
    return 0;
  }
  default: break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

} // namespace

bool bvSettingsRegisterSlider() {
  WNDCLASSA wc{};
  // An earlier registration counts as success, so repeated calls are fine.
  if (GetClassInfoA(nullptr, kBvSliderClass, &wc)) return true;
  wc.style = CS_PARENTDC;
  wc.lpfnWndProc = sliderProc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kBvSliderClass;
  return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void bvSettingsPlace(HWND frame, HWND parent, int x, int y) {
  POINT p{x, y};
  if (parent && IsWindow(parent)) ClientToScreen(parent, &p);
  RECT r;
  GetWindowRect(frame, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // The outer max wins, so a frame wider than the screen starts at 0 and keeps its left edge
  // visible.
  p.x = std::max(0, std::min(static_cast<int>(p.x), GetSystemMetrics(SM_CXSCREEN) - w));
  p.y = std::max(0, std::min(static_cast<int>(p.y), GetSystemMetrics(SM_CYSCREEN) - h));
  SetWindowPos(frame, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
