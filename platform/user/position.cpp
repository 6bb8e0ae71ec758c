// Showing, hiding, enabling, moving and sizing, with the messages Windows
// sends inside the call: WM_SHOWWINDOW from ShowWindow, then
// WM_WINDOWPOSCHANGING, WM_NCCALCSIZE when the frame or size changes, and
// WM_WINDOWPOSCHANGED, whose default handling sends WM_SIZE and WM_MOVE.
#include <algorithm>

#include "platform/kernel.h"
#include "platform/user/input.h"
#include "platform/user/wm_state.h"

using namespace bvwm;

namespace {

// Callers hold the state lock. A missing window also sets the last error here; code that looks a
// window up again after sending a message uses plain find, since the window may rightly be gone by
// then.
Window* live(HWND hwnd) {
  Window* w = find(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// Moves a window within its list of siblings, or within the top-level list if it has no parent.
// The front of the list is the top of the stacking order. The caller holds the state lock.
void restack(Window* w, HWND after) {
  State& s = state();
  std::vector<HWND>* list = &s.topLevels;
  if (w->parent)
    if (Window* p = find(w->parent)) list = &p->children;
  // Taken out first, so the handle is in the list once after the insert. If after names the window
  // itself, it is no longer found below and the window goes to the front.
  list->erase(std::remove(list->begin(), list->end(), w->hwnd), list->end());
  layoutChanged();
  if (after == HWND_BOTTOM) {
    list->push_back(w->hwnd);
    // The topmost bit goes as well, or a topmost window would lie beneath ordinary ones.
    w->exStyle &= ~WS_EX_TOPMOST;
    return;
  }
  // Both bits are settled before a position is chosen, because the choice reads them: HWND_TOP
  // puts a topmost window at the very front, while HWND_NOTOPMOST makes it skip the topmost group.
  if (after == HWND_TOPMOST && !w->parent) w->exStyle |= WS_EX_TOPMOST;
  if (after == HWND_NOTOPMOST && !w->parent) w->exStyle &= ~WS_EX_TOPMOST;
  auto pos = list->begin();
  // A real handle places the window directly beneath that sibling: in A, B, C, moving C after A
  // gives A, C, B. A handle that is not in this list counts as the front.
  if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
    auto it = std::find(list->begin(), list->end(), after);
    pos = it == list->end() ? list->begin() : it + 1;
  } else if (!w->parent && !(w->exStyle & WS_EX_TOPMOST)) {
    // Non-topmost windows stay below every topmost one.
    while (pos != list->end()) {
      // With T1 and T2 topmost above A and B, raising B gives T1, T2, B, A. The scan relies on the
      // topmost windows standing together at the front.
      Window* o = find(*pos);
      if (!o || !(o->exStyle & WS_EX_TOPMOST)) break;
      ++pos;
    }
  }
  list->insert(pos, w->hwnd);
}

} // namespace

// Position and size are held apart, so right and bottom reach at most twice kMostCoordinate and
// never fall below left and top. A negative size becomes 0.
RECT bvwm::placedRect(int x, int y, int cx, int cy) {
  auto held = [](int v, int least) { return std::clamp(v, least, kMostCoordinate); };
  int left = held(x, -kMostCoordinate), top = held(y, -kMostCoordinate);
  return RECT{left, top, left + held(cx, 0), top + held(cy, 0)};
}

// Works in three locked stages and sends its messages between them with the lock released. A
// window procedure may destroy the window in any of those gaps, so each stage finds it again and
// returns FALSE if it is gone. The values copied in the first stage decide later what has changed.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  State& s = state();
  WINDOWPOS wp{hwnd, after, x, y, cx, cy, flags};
  RECT oldRect{}, oldClient{};
  bool wasVisible = false;
  {
    Lock g(s.lock);
    Window* w = live(hwnd);
    if (!w) return FALSE;
    // The messages that follow go to this window: found without the lock.
    rememberWindow(w);
    oldRect = w->rect;
    oldClient = w->client;
    wasVisible = (w->style & WS_VISIBLE) != 0;
    // The rectangle is later stored from wp without looking at these two flags, so the present
    // place and size must be filled in here. It also shows the WM_WINDOWPOSCHANGING handler real
    // numbers.
    if (flags & SWP_NOMOVE) {
      wp.x = w->rect.left;
      wp.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
      wp.cx = w->rect.right - w->rect.left;
      wp.cy = w->rect.bottom - w->rect.top;
    }
  }
  // Corrected before the handler sees them; placedRect limits them again, as the handler may write
  // anything into wp.
  if (wp.cx < 0) wp.cx = 0;
  if (wp.cy < 0) wp.cy = 0;
  if (!(flags & SWP_NOSENDCHANGING))
    SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  wp.flags = flags; // the procedure may change the place, not the request
  bool resized, moved;
  // The client area is made again, by WM_NCCALCSIZE, of the new rectangle
  // read under the same lock that stores it.
  bool recalc = false;
  WNDPROC proc = nullptr;
  RECT placed{};
  {
    Lock g(s.lock);
    Window* w = find(hwnd);
    if (!w) return FALSE;
    w->rect = placedRect(wp.x, wp.y, wp.cx, wp.cy);
    layoutChanged();
    resized = (w->rect.right - w->rect.left) != (oldRect.right - oldRect.left) ||
              (w->rect.bottom - w->rect.top) != (oldRect.bottom - oldRect.top);
    moved = w->rect.left != oldRect.left || w->rect.top != oldRect.top;
    // The handler may name another window to stand behind, but only the caller's flags decide
    // whether the order changes at all.
    if (!(flags & SWP_NOZORDER)) restack(w, wp.hwndInsertAfter);
    // If both flags are given, hiding wins because it is applied last.
    if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    if (!w->parent && (w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE)) ensureSurface(w);
    recalc = resized || (flags & SWP_FRAMECHANGED);
    // Procedure and rectangle are copied out so that the procedure can be called without the lock.
    proc = w->proc;
    placed = w->rect;
  }
  // With wParam FALSE, WM_NCCALCSIZE takes one RECT: it goes in as the window rectangle and comes
  // back as the client rectangle.
  RECT calc = placed;
  if (recalc) callProc(proc, hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
  bool nowVisible = false, frame = false, topLevel = false;
  {
    Lock g(s.lock);
    Window* w = find(hwnd);
    if (!w) return FALSE;
    // The client area is stored against the rectangle it was worked out from, not against w->rect,
    // which a handler may have changed meanwhile.
    if (recalc) storeClient(w, placed, calc);
    topLevel = !w->parent;
    // The client size can change while the window size does not: a new menu row makes the client
    // area shorter in a window that stays 200 by 100, and WM_SIZE is then still due.
    if (w->client.right - w->client.left == oldClient.right - oldClient.left &&
        w->client.bottom - w->client.top == oldClient.bottom - oldClient.top && !resized)
      wp.flags |= 0x0800; // client size unchanged: no WM_SIZE
    if (!moved && w->client.left == oldClient.left && w->client.top == oldClient.top)
      wp.flags |= 0x1000; // client origin unchanged: no WM_MOVE
    nowVisible = (w->style & WS_VISIBLE) != 0;
    // Uncovered parts of the parent, and the window itself, are repainted.
    if (!(flags & SWP_NOREDRAW) &&
        (resized || moved || nowVisible != wasVisible || (flags & SWP_FRAMECHANGED))) {
      // A child's rect is in its parent's client coordinates, so the old one can be passed to the
      // parent as it is. A window that was hidden covered nothing.
      if (w->parent && wasVisible) {
        if (Window* p = find(w->parent)) invalidate(p, &oldRect, true, true);
      }
      if (nowVisible) {
        invalidate(w, nullptr, true, true);
        // Drawn now, and again at its paint, after a parent painting first.
        w->frameDirty = true;
        frame = true;
      }
    }
  }
  // Runs after the locked block, which only notes in frame that the drawing is due.
  if (frame) refreshFrame(hwnd);
  // Children are never activated from here. The lock is released before the activation, as it is
  // around the messages.
  if (!(flags & SWP_NOACTIVATE) && nowVisible) {
    Lock g(s.lock);
    Window* w = find(hwnd);
    bool top = w && !(w->style & WS_CHILD);
    g.unlock();
    if (top) activateWindow(hwnd, WA_ACTIVE);
  }
  if (nowVisible != wasVisible && !nowVisible) handOnActivation(hwnd);
  // Sent even if nothing changed; the two bits added to wp.flags then keep the default handling
  // from sending WM_SIZE and WM_MOVE.
  SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  // Only a top-level window is shown by the screen; the procedure may have
  // destroyed it meanwhile.
  if (topLevel) {
    Lock g(s.lock);
    Window* w = find(hwnd);
    if (w && !w->parent) {
      g.unlock();
      screenWindowChanged(hwnd);
      // Modifiers let go while no window of the layer had the keyboard.
      if (nowVisible && !wasVisible) readModifierState();
    }
  }
  return TRUE;
}

// Neither stacking nor activation changes, so the null window to insert after is ignored.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Without SWP_NOACTIVATE, a visible window that is not a child is activated as well as raised.
BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Turns the command into style bits and one SetWindowPos call, working from a copy of the state at
// entry. Apart from the failure on an unknown handle, the result tells whether the window was
// visible before, not whether the call worked.
BOOL ShowWindow(HWND hwnd, int cmd) {
  State& s = state();
  bool wasVisible, child, iconic, zoomed;
  RECT normal{};
  {
    Lock g(s.lock);
    Window* w = live(hwnd);
    if (!w) return FALSE;
    wasVisible = (w->style & WS_VISIBLE) != 0;
    child = (w->style & WS_CHILD) != 0;
    iconic = (w->style & WS_MINIMIZE) != 0;
    zoomed = (w->style & WS_MAXIMIZE) != 0;
    normal = w->normalRect;
  }
  // Added to the calls below that would otherwise activate, so showing a child leaves activation
  // alone.
  UINT noact = child ? SWP_NOACTIVATE : 0;
  switch (cmd) {
  case SW_HIDE:
    if (!wasVisible) return FALSE;
    SendMessageA(hwnd, WM_SHOWWINDOW, FALSE, 0);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
  case SW_MINIMIZE:
  case SW_SHOWMINIMIZED:
  case SW_SHOWMINNOACTIVE: {
    if (!wasVisible) SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
    {
      Lock g(s.lock);
      Window* w = find(hwnd);
      if (!w) return FALSE;
      // Saved only from the normal state. A maximised window that is then minimised keeps its
      // older normal rectangle, and a restore does not return to the maximised size.
      if (!iconic && !zoomed) w->normalRect = w->rect;
      // Set before SetWindowPos, which reads WS_MINIMIZE and makes no surface for a minimised
      // window.
      w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
      layoutChanged();
    }
    // Minimised windows sit off screen, as small as a caption.
    SetWindowPos(hwnd, nullptr, -32000, -32000, 160,
                 GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME),
                 SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // Only SW_MINIMIZE passes activation on; the other two commands leave it where it is.
    if (cmd == SW_MINIMIZE) handOnActivation(hwnd);
    return wasVisible;
  }
  case SW_SHOWMAXIMIZED: {
    if (!wasVisible) SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
    // By default the frame lies just outside the screen: with a 1920 by 1080 screen and frames of
    // 8, the window is 1936 by 1096 at (-8, -8). The procedure may change this through
    // WM_GETMINMAXINFO, and only ptMaxPosition and ptMaxSize are read back.
    MINMAXINFO mmi{};
    int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
    mmi.ptMaxSize = POINT{bvScreenWidth() + 2 * fx, bvScreenHeight() + 2 * fy};
    mmi.ptMaxPosition = POINT{-fx, -fy};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = mmi.ptMaxSize;
    SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    {
      Lock g(s.lock);
      Window* w = find(hwnd);
      if (!w) return FALSE;
      if (!iconic && !zoomed) w->normalRect = w->rect;
      w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
      layoutChanged();
    }
    SetWindowPos(hwnd, HWND_TOP, mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x,
                 mmi.ptMaxSize.y, SWP_SHOWWINDOW | SWP_FRAMECHANGED | noact);
    return wasVisible;
  }
  case SW_RESTORE:
  case SW_SHOWNORMAL:
  case SW_SHOWDEFAULT:
  case SW_SHOWNOACTIVATE:
    // Goes back to the normal rectangle copied at entry. A window in neither state falls through
    // and is simply shown.
    if (iconic || zoomed) {
      if (!wasVisible) SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
      {
        Lock g(s.lock);
        Window* w = find(hwnd);
        if (!w) return FALSE;
        w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        layoutChanged();
      }
      SetWindowPos(hwnd, HWND_TOP, normal.left, normal.top, normal.right - normal.left,
                   normal.bottom - normal.top,
                   SWP_SHOWWINDOW | SWP_FRAMECHANGED |
                       (cmd == SW_SHOWNOACTIVATE ? SWP_NOACTIVATE : noact));
      return wasVisible;
    }
    [[fallthrough]];
  case SW_SHOW:
  case SW_SHOWNA:
  default: {
    if (wasVisible) {
      // Already shown: only activation may change.
      if (!child && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE) activateWindow(hwnd, WA_ACTIVE);
      return TRUE;
    }
    SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
    UINT f = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | noact;
    // These two commands neither activate nor raise the window, and a child keeps its place among
    // its siblings.
    if (cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE) f |= SWP_NOACTIVATE | SWP_NOZORDER;
    if (child) f |= SWP_NOZORDER;
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, f);
    return FALSE;
  }
  }
}

// Returns whether the window was disabled before. On failure it is FALSE too, with the last error
// set.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  State& s = state();
  bool wasDisabled;
  {
    Lock g(s.lock);
    Window* w = live(hwnd);
    if (!w) return FALSE;
    wasDisabled = (w->style & WS_DISABLED) != 0;
    // Nothing to change, so no WM_ENABLE: an enabled window has wasDisabled false, and enabling it
    // makes !enable false too.
    if (wasDisabled == !enable) return wasDisabled;
  }
  if (!enable) {
    // A disabled window keeps no focus.
    HWND f;
    {
      Lock g(s.lock);
      f = s.focus;
    }
    // The focus may be on a descendant, which must lose it as well. SetFocus is called with the
    // lock released and before the window is marked disabled.
    if (f && (f == hwnd || IsChild(hwnd, f))) SetFocus(nullptr);
    Lock g(s.lock);
    if (Window* w = find(hwnd)) w->style |= WS_DISABLED;
    if (s.capture == hwnd) s.capture = nullptr;
  } else {
    Lock g(s.lock);
    if (Window* w = find(hwnd)) w->style &= ~WS_DISABLED;
  }
  // Sent after the bit is stored, so a handler that asks IsWindowEnabled gets the new state.
  SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsWindowVisible(HWND hwnd) {
  Lock g(state().lock);
  Window* w = find(hwnd);
  return w && reallyVisible(w) ? TRUE : FALSE;
}

// Looks at this window's own bit alone, not at a disabled parent. An unknown handle gives FALSE
// and leaves the last error as it was.
BOOL IsWindowEnabled(HWND hwnd) {
  Lock g(state().lock);
  Window* w = find(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  Lock g(state().lock);
  Window* w = find(hwnd);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  Lock g(state().lock);
  Window* w = find(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  Lock g(state().lock);
  Window* w = live(hwnd);
  if (!w || !rect) return FALSE;
  *rect = screenRect(w);
  return TRUE;
}

// The client area in its own coordinates: left and top are 0, so right and bottom are its width
// and height.
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Lock g(state().lock);
  Window* w = live(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
  Lock g(state().lock);
  Window* w = live(hwnd);
  if (!w || !wp) return FALSE;
  wp->flags = 0;
  // Minimised is tested first, so it would win if both bits were set.
  wp->showCmd = (w->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                           : SW_SHOWNORMAL;
  wp->ptMinPosition = POINT{-1, -1};
  wp->ptMaxPosition = POINT{-1, -1};
  // While minimised or maximised, rect holds that temporary place, so the saved rectangle is
  // reported instead.
  wp->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normalRect : w->rect;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
  Lock g(state().lock);
  Window* w = live(hwnd);
  if (!w || !pt) return FALSE;
  RECT c = screenClient(w);
  pt->x += c.left;
  pt->y += c.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
  Lock g(state().lock);
  Window* w = live(hwnd);
  if (!w || !pt) return FALSE;
  RECT c = screenClient(w);
  pt->x -= c.left;
  pt->y -= c.top;
  return TRUE;
}

// Null and the desktop stand for the screen, with origin (0, 0). From a client area at (100, 50)
// to one at (30, 20), each point moves by (70, 30). The shift is returned with x in the low word
// and y in the high word, so 0 may mean failure or simply no shift.
int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count) {
  Lock g(state().lock);
  POINT a{0, 0}, b{0, 0};
  if (from && from != GetDesktopWindow()) {
    Window* w = live(from);
    if (!w) return 0;
    RECT c = screenClient(w);
    a = POINT{c.left, c.top};
  }
  if (to && to != GetDesktopWindow()) {
    Window* w = live(to);
    if (!w) return 0;
    RECT c = screenClient(w);
    b = POINT{c.left, c.top};
  }
  LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; pts && i < count; ++i) {
    pts[i].x += dx;
    pts[i].y += dy;
  }
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// With insets of 8 left, 31 top, 8 right and 8 bottom, the client rectangle (0, 0, 100, 50)
// becomes (-8, -31, 108, 58).
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  // Scroll bars are not part of the adjustment, as on Windows.
  RECT in = frameInsets(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, menu != FALSE);
  // Moved as OffsetRect moves edges, so a rectangle at the int range's end
  // stays there.
  RECT r = *rect;
  OffsetRect(&r, -in.left, -in.top);
  rect->left = r.left;
  rect->top = r.top;
  r = *rect;
  OffsetRect(&r, in.right, in.bottom);
  rect->right = r.right;
  rect->bottom = r.bottom;
  return TRUE;
}

// Takes over a state and place given from outside. The style bits are set here and not through
// ShowWindow, because the place comes from inner and not from normalRect or WM_GETMINMAXINFO.
void bvwm::takeManagerState(HWND hwnd, int show, const RECT& inner) {
  if (show == SW_SHOWMINIMIZED) {
    if (!IsIconic(hwnd)) ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
    return;
  }
  RECT r, before;
  bool restored;
  {
    Lock g(state().lock);
    Window* w = find(hwnd);
    if (!w || w->parent) return;
    const DWORD want = show == SW_SHOWMAXIMIZED ? WS_MAXIMIZE : 0;
    // Already in the wanted state: nothing is moved and no message is sent.
    if ((w->style & (WS_MAXIMIZE | WS_MINIMIZE)) == want) return;
    if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) w->normalRect = w->rect;
    w->style = (w->style & ~(WS_MAXIMIZE | WS_MINIMIZE)) | want;
    layoutChanged();
    const RECT d = decorInsets(w);
    // inner excludes the decoration, so each edge is pushed outwards by its inset to get the
    // window rectangle.
    r = RECT{inner.left - d.left, inner.top - d.top, inner.right + d.right,
             inner.bottom + d.bottom};
    restored = !want;
    before = w->client;
  }
  SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  // X may have given the restored size already: the restore is still told.
  RECT after;
  // If the client size is unchanged, SetWindowPos marks it so and its default handling sends no
  // WM_SIZE; only then is the message sent from here, so it does not come twice.
  if (restored && GetClientRect(hwnd, &after) && after.right == before.right - before.left &&
      after.bottom == before.bottom - before.top)
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(after.right, after.bottom));
}
