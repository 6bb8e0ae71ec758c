// The default window procedure: what a window does with a message its own
// procedure passes on. Frames and captions, text, hit testing, closing,
// erasing with the class brush, painting nothing, turning
// WM_WINDOWPOSCHANGED into WM_SIZE and WM_MOVE, cursors and activation;
// presses on the menu bar and scroll bars, and the keys that open the bar.
#include <cstring>

#include "platform/kernel.h"
#include "platform/menus/menu_internal.h"
#include "platform/standard_controls/scrollbar.h"
#include "platform/user/icons.h"
#include "platform/user/wm_state.h"

using namespace bvwm;

namespace {

thread_local bool altAlone = false;

// A press on the frame: the close box closes, the menu bar and the scroll
// bars start their tracking through the system command, and so do the
// caption (a move) and the edges and corners (a resize), as on Windows.
// Under a window manager the layer has none of these: its own frame does.
LRESULT ncPress(HWND hwnd, WPARAM ht, LPARAM lp) {
  if (ht >= HTLEFT && ht <= HTBOTTOMRIGHT) {
    // The sizing edge in the command's low bits: 1 left ... 8 bottom right.
    SendMessageA(hwnd, WM_SYSCOMMAND, SC_SIZE | (ht - HTLEFT + 1), lp);
    return 0;
  }
  switch (ht) {
  case HTCAPTION: SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lp); break;
  case HTCLOSE: SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, lp); break;
  case HTMENU: SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, lp); break;
  case HTVSCROLL: SendMessageA(hwnd, WM_SYSCOMMAND, SC_VSCROLL | HTVSCROLL, lp); break;
  case HTHSCROLL: SendMessageA(hwnd, WM_SYSCOMMAND, SC_HSCROLL | HTHSCROLL, lp); break;
  default: break;
  }
  return 0;
}

LRESULT frameHit(const Window* w, const RECT& wr, POINT pt);

// The window's rectangle as `edge` (0 for a move, else 1 left ... 8 bottom
// right) and a drag from `from` to `to` make it, within its track sizes.
RECT dragged(RECT r, int edge, POINT from, POINT to, const MINMAXINFO& mmi) {
  const int dx = to.x - from.x, dy = to.y - from.y;
  if (edge == 0) {
    OffsetRect(&r, dx, dy);
    return r;
  }
  const bool left = edge == 1 || edge == 4 || edge == 7,
             right = edge == 2 || edge == 5 || edge == 8, top = edge >= 3 && edge <= 5,
             bottom = edge >= 6;
  auto held = [](LONG v, LONG least, LONG most) { return v < least ? least : v > most ? most : v; };
  const LONG minW = mmi.ptMinTrackSize.x, maxW = mmi.ptMaxTrackSize.x;
  const LONG minH = mmi.ptMinTrackSize.y, maxH = mmi.ptMaxTrackSize.y;
  if (left) r.left = r.right - held(r.right - (r.left + dx), minW, maxW);
  if (right) r.right = r.left + held(r.right + dx - r.left, minW, maxW);
  if (top) r.top = r.bottom - held(r.bottom - (r.top + dy), minH, maxH);
  if (bottom) r.bottom = r.top + held(r.bottom + dy - r.top, minH, maxH);
  return r;
}

// Moves (edge 0) or sizes a window after the pointer, from the press at
// `start` until the left button is let go; Escape puts it back. The mouse
// is held meanwhile, and other messages are handled as they come.
void trackFrame(HWND hwnd, int edge, POINT start) {
  if (IsZoomed(hwnd) || IsIconic(hwnd)) return;
  RECT from;
  if (!GetWindowRect(hwnd, &from)) return;
  HWND parent = (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
  MINMAXINFO mmi{};
  mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize =
      POINT{GetSystemMetrics(SM_CXSCREEN) + 12, GetSystemMetrics(SM_CYSCREEN) + 12};
  SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  auto place = [&](RECT r) {
    if (parent) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  };
  SetCapture(hwnd);
  bool cancelled = false;
  MSG m;
  for (;;) {
    if (GetCapture() != hwnd) break; // taken away: the drag ends where it is
    // The program's idle work goes on while the window is dragged.
    const int next = bvModalNext(&m);
    if (next == 0) continue;
    if (next < 0) break;
    if (m.hwnd == hwnd && (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP)) {
      place(dragged(from, edge, start, m.pt, mmi));
      if (m.message == WM_LBUTTONUP) break;
      continue;
    }
    if (m.message == WM_KEYDOWN && (m.wParam == VK_ESCAPE || m.wParam == VK_RETURN)) {
      cancelled = m.wParam == VK_ESCAPE;
      break;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  if (cancelled) place(from);
  if (IsWindow(hwnd) && GetCapture() == hwnd) ReleaseCapture();
}

LRESULT hitTest(HWND hwnd, POINT pt) {
  Lock g(state().lock);
  Window* w = find(hwnd);
  if (!w) return HTNOWHERE;
  RECT wr = screenRect(w);
  if (!PtInRect(&wr, pt)) return HTNOWHERE;
  RECT cr = screenClient(w);
  if (PtInRect(&cr, pt)) return HTCLIENT;
  const RECT decor = decorInsets(w);
  if (w->managed && !w->parent) {
    // The manager's frame takes its own pointer; only the layer's parts
    // inside it (menu bar, scroll bars) answer here.
    if (pt.x < wr.left + decor.left || pt.x >= wr.right - decor.right ||
        pt.y < wr.top + decor.top || pt.y >= wr.bottom - decor.bottom)
      return HTBORDER;
  } else {
    LRESULT edge = frameHit(w, wr, pt);
    if (edge != HTNOWHERE) return edge;
  }
  if (w->menu && !(w->style & WS_CHILD)) {
    // The menu bar's row comes right below the caption.
    int top = wr.top + decor.top;
    if (pt.y >= top && pt.y < top + GetSystemMetrics(SM_CYMENU)) return HTMENU;
  }
  if ((w->style & WS_VSCROLL) && pt.x >= cr.right && pt.y >= cr.top && pt.y < cr.bottom)
    return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && pt.y >= cr.bottom && pt.x >= cr.left && pt.x < cr.right)
    return HTHSCROLL;
  return HTBORDER;
}

// The layer's own frame and caption under a point; HTNOWHERE off them.
LRESULT frameHit(const Window* w, const RECT& wr, POINT pt) {
  int fx, fy;
  frameSize(w->style, w->exStyle, &fx, &fy);
  bool thick = (w->style & WS_THICKFRAME) != 0;
  if (pt.x < wr.left + fx || pt.x >= wr.right - fx || pt.y < wr.top + fy ||
      pt.y >= wr.bottom - fy) {
    if (!thick) return HTBORDER;
    bool l = pt.x < wr.left + fx, r = pt.x >= wr.right - fx, t = pt.y < wr.top + fy,
         b = pt.y >= wr.bottom - fy;
    if (t) return l ? HTTOPLEFT : r ? HTTOPRIGHT : HTTOP;
    if (b) return l ? HTBOTTOMLEFT : r ? HTBOTTOMRIGHT : HTBOTTOM;
    return l ? HTLEFT : HTRIGHT;
  }
  RECT bar = captionRect(w->style, w->exStyle, wr.right - wr.left);
  OffsetRect(&bar, wr.left, wr.top);
  if (PtInRect(&bar, pt)) {
    RECT box = closeBox(bar);
    if ((w->style & WS_SYSMENU) && PtInRect(&box, pt)) return HTCLOSE;
    return HTCAPTION;
  }
  return HTNOWHERE;
}

LRESULT erase(HWND hwnd, HDC hdc) {
  HBRUSH brush;
  std::vector<RECT> rects = updateRects(hwnd);
  {
    Lock g(state().lock);
    Window* w = find(hwnd);
    if (!w) return 0;
    brush = w->cls->background;
    if (rects.empty()) rects.push_back(clientBox(w));
  }
  if (!brush) return 0;
  ULONG_PTR v = reinterpret_cast<ULONG_PTR>(brush);
  if (v <= COLOR_GRADIENTINACTIVECAPTION + 1) {
    // A system colour index + 1 stands for that colour's brush.
    Lock g(state().lock);
    Window* w = find(hwnd);
    if (!w) return 0;
    for (const RECT& r : rects)
      fillClient(w, r, GetSysColor(static_cast<int>(v) - 1));
    return 1;
  }
  bool done = false;
  for (const RECT& r : rects)
    done = fillWithBrush(hdc, r, brush) || done;
  return done ? 1 : 0;
}

} // namespace

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  State& s = state();
  switch (msg) {
  case WM_NCCREATE: return TRUE;
  case WM_NCCALCSIZE: {
    auto* r = reinterpret_cast<RECT*>(lp);
    if (!r) return 0;
    Lock g(s.lock);
    Window* w = find(hwnd);
    if (!w) return 0;
    RECT decor = decorInsets(w);
    RECT in = frameInsets(w->style, w->exStyle, w->menu != nullptr, &decor);
    if (w->style & WS_MINIMIZE) in = RECT{r->right - r->left, r->bottom - r->top, 0, 0};
    r->left += in.left;
    r->top += in.top;
    r->right -= in.right;
    r->bottom -= in.bottom;
    return 0;
  }
  case WM_NCHITTEST: return hitTest(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
  case WM_SETTEXT: {
    bool caption;
    {
      Lock g(s.lock);
      Window* w = find(hwnd);
      if (!w) return FALSE;
      const char* t = reinterpret_cast<const char*>(lp);
      w->text = t ? t : "";
      caption = (w->style & WS_CAPTION) == WS_CAPTION;
    }
    if (caption) refreshFrame(hwnd);
    return TRUE;
  }
  case WM_GETTEXT: {
    char* buf = reinterpret_cast<char*>(lp);
    if (!buf || wp == 0) return 0;
    Lock g(s.lock);
    Window* w = find(hwnd);
    if (!w) return 0;
    std::size_t n = w->text.size();
    if (n > wp - 1) n = wp - 1;
    std::memcpy(buf, w->text.data(), n);
    buf[n] = 0;
    return static_cast<LRESULT>(n);
  }
  case WM_GETTEXTLENGTH: {
    Lock g(s.lock);
    Window* w = find(hwnd);
    return w ? static_cast<LRESULT>(w->text.size()) : 0;
  }
  case WM_SETICON:
  case WM_GETICON: return bvWindowIconMessage(hwnd, msg, wp, lp);
  case WM_CLOSE: DestroyWindow(hwnd); return 0;
  case WM_SYSCOMMAND:
    switch (wp & 0xFFF0) {
    case SC_CLOSE: SendMessageA(hwnd, WM_CLOSE, 0, 0); break;
    case SC_MOVE:
    case SC_SIZE:
      // From a press on the frame (its part in the low bits); the keyboard
      // forms of these commands are not offered.
      if (wp & 0x000F)
        trackFrame(hwnd, (wp & 0xFFF0) == SC_MOVE ? 0 : static_cast<int>(wp & 0x000F),
                   POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      break;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
    case SC_MOUSEMENU:
      bvmenu::trackBarMouse(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      break;
    case SC_KEYMENU: bvmenu::trackBarKey(hwnd, static_cast<int>(lp & 0xFF)); break;
    case SC_VSCROLL:
    case SC_HSCROLL:
      bvscroll::track(hwnd, (wp & 0xFFF0) == SC_VSCROLL ? SB_VERT : SB_HORZ,
                      POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      break;
    default: break;
    }
    return 0;
  case WM_NCLBUTTONDOWN: return ncPress(hwnd, wp, lp);
  case WM_NCLBUTTONDBLCLK:
    // A second click on a scroll bar is one more press.
    if (wp == HTVSCROLL || wp == HTHSCROLL) return ncPress(hwnd, wp, lp);
    if (wp == HTCAPTION) {
      bool zoomable, zoomed;
      {
        Lock g(s.lock);
        Window* w = find(hwnd);
        if (!w) return 0;
        zoomable = !(w->style & WS_CHILD) && (w->style & WS_MAXIMIZEBOX);
        zoomed = (w->style & WS_MAXIMIZE) != 0;
      }
      if (zoomable) SendMessageA(hwnd, WM_SYSCOMMAND, zoomed ? SC_RESTORE : SC_MAXIMIZE, lp);
    }
    return 0;
  case WM_SYSKEYDOWN:
    // Alt pressed and let go with no other key between opens the bar.
    if (wp == VK_MENU) {
      if (!(lp & (1L << 30))) altAlone = true;
    } else {
      altAlone = false;
    }
    if (wp == VK_F4 && (lp & (1L << 29))) {
      HWND top = GetAncestor(hwnd, GA_ROOT);
      if (top) SendMessageA(top, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    return 0;
  case WM_SYSKEYUP:
    if ((wp == VK_MENU && altAlone) || wp == VK_F10) {
      altAlone = false;
      HWND top = GetAncestor(hwnd, GA_ROOT);
      if (top) SendMessageA(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
    }
    return 0;
  case WM_SYSCHAR:
    // Alt with a letter: the bar item with that mnemonic.
    if ((lp & (1L << 29)) && wp > ' ' && wp < 256) {
      HWND top = GetAncestor(hwnd, GA_ROOT);
      if (top) SendMessageA(top, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wp));
    }
    return 0;
  case WM_ERASEBKGND: return erase(hwnd, reinterpret_cast<HDC>(wp));
  case WM_PAINT: {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_WINDOWPOSCHANGED: {
    auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
    if (!pos) return 0;
    RECT c{}, r{};
    DWORD style = 0;
    {
      Lock g(s.lock);
      Window* w = find(hwnd);
      if (!w) return 0;
      c = w->client;
      r = w->rect;
      style = w->style;
    }
    if (!(pos->flags & 0x1000))
      SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(r.left + c.left, r.top + c.top));
    if (!(pos->flags & 0x0800) ||
        (pos->flags & SWP_FRAMECHANGED && (style & (WS_MINIMIZE | WS_MAXIMIZE)))) {
      WPARAM code = (style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                    : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                            : SIZE_RESTORED;
      SendMessageA(hwnd, WM_SIZE, code, MAKELPARAM(c.right - c.left, c.bottom - c.top));
    }
    return 0;
  }
  case WM_SETCURSOR: {
    HWND parent = nullptr;
    HCURSOR cur = nullptr;
    {
      Lock g(s.lock);
      Window* w = find(hwnd);
      if (!w) return FALSE;
      if (w->style & WS_CHILD) parent = w->parent;
      cur = w->cls->cursor;
    }
    if (parent && SendMessageA(parent, WM_SETCURSOR, wp, lp)) return TRUE;
    short ht = static_cast<short>(LOWORD(lp));
    if (ht == HTCLIENT) {
      if (cur) SetCursor(cur);
      return cur ? TRUE : FALSE;
    }
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return FALSE;
  }
  case WM_MOUSEACTIVATE: {
    HWND parent = nullptr;
    {
      Lock g(s.lock);
      Window* w = find(hwnd);
      if (w && (w->style & WS_CHILD)) parent = w->parent;
    }
    if (parent) {
      LRESULT r = SendMessageA(parent, WM_MOUSEACTIVATE, wp, lp);
      if (r) return r;
    }
    return MA_ACTIVATE;
  }
  case WM_ACTIVATE:
    if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp)) SetFocus(hwnd);
    return 0;
  case WM_NCACTIVATE: refreshFrame(hwnd); return TRUE;
  case WM_MOUSEWHEEL:
  case WM_CONTEXTMENU: {
    // Passed up to the parent, as Windows does.
    HWND parent = nullptr;
    {
      Lock g(s.lock);
      Window* w = find(hwnd);
      if (w && (w->style & WS_CHILD)) parent = w->parent;
    }
    return parent ? SendMessageA(parent, msg, wp, lp) : 0;
  }
  default: return 0;
  }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return proc ? proc(hwnd, msg, wp, lp) : 0;
}
