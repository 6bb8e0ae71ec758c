// Invalid regions and WM_PAINT. Invalidation collects rectangles of the
// client area; WM_PAINT is made for a shown window with any, and BeginPaint
// erases (WM_ERASEBKGND) when asked, reports the bounding rectangle and
// validates. A window without WS_CLIPCHILDREN passes invalidation on to the
// children it overlaps, as Windows does.
#include <algorithm>

#include "platform/kernel.h"
#include "platform/screen/screen.h"
#include "platform/user/surface_parts.h"
#include "platform/user/wm_state.h"

using namespace bvwm;

namespace bvwm {

// One flag per thread, so a thread painting a tree does not hold back the presents of another.
thread_local constinit bool t_holdPresents = false;

// The flag is lowered before the screen's hook runs; a screen without the hook needs nothing more.
void releaseHeldPresents() {
  t_holdPresents = false;
  if (auto put = bvScreen().presentHeld) put();
}

RECT clientBox(const Window* w) {
  return RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

// The caller holds the state lock. A null `rect` means the whole client area; anything else is
// clipped to it, and a window not really visible collects nothing.
void invalidate(Window* w, const RECT* rect, bool erase, bool children) {
  if (!w || !reallyVisible(w)) return;
  RECT box = clientBox(w);
  RECT r = box;
  if (rect && !IntersectRect(&r, rect, &box)) return;
  if (IsRectEmpty(&r)) return;
  w->update.push_back(r);
  // Many small rectangles fold into their bounding box.
  if (w->update.size() > 16) {
    // The 17th rectangle triggers this, leaving one that may cover more than was asked for.
    RECT u = w->update[0];
    for (const RECT& x : w->update)
      UnionRect(&u, &u, &x);
    w->update.assign(1, u);
  }
  if (erase) w->updateErase = true;
  // The owning thread may be asleep waiting for messages and has to wake to find the paint that is
  // now due.
  if (Queue* q = queueOf(w->thread)) wakeQueue(q);
  if (!children) return;
  for (HWND h : w->children) {
    Window* c = find(h);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    RECT cr = c->rect, hit;
    if (!IntersectRect(&hit, &cr, &r)) continue;
    // From the parent's client coordinates to the child's: with the child at 10 and its client
    // area 2 further in, a left edge of 30 becomes 18. Parts over the child's frame turn negative
    // and are clipped by the call below.
    OffsetRect(&hit, -cr.left - c->client.left, -cr.top - c->client.top);
    // Set before the recursion, which returns early when only the frame was hit; BeginPaint
    // redraws the frame.
    c->frameDirty = true;
    invalidate(c, &hit, erase, true);
  }
}

namespace {

void validate(Window* w, const RECT* rect, bool children) {
  if (!rect) {
    w->update.clear();
    w->updateErase = false;
  } else {
    subtractRect(w->update, *rect);
    // A pending erase outlives a partial validation, since the rectangles left over still need it.
    if (w->update.empty()) w->updateErase = false;
  }
  w->internalPaint = false;
  if (!children) return;
  for (HWND h : w->children)
    if (Window* c = find(h)) validate(c, nullptr, true);
}

// UnionRect ignores empty rectangles, so starting from zeros does not pull the box towards the
// origin. `out` may be null; the result is false when nothing is invalid.
bool bounds(const Window* w, RECT* out) {
  RECT u{0, 0, 0, 0};
  for (const RECT& r : w->update)
    UnionRect(&u, &u, &r);
  if (out) *out = u;
  return !IsRectEmpty(&u);
}

bool childrenByDefault(const Window* w) {
  return !(w->style & WS_CLIPCHILDREN);
}

// Erases the update region now; the lock is released around the message.
bool eraseNow(HWND hwnd, HDC given) {
  HDC dc = given ? given : clientDC(hwnd);
  LRESULT r = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  if (!given) releaseClientDC(hwnd, dc);
  Lock g(state().lock);
  // Looked up again because the message handler may have destroyed the window. The flag is cleared
  // whatever the handler returned.
  if (Window* w = find(hwnd)) w->updateErase = false;
  return r != 0;
}

// Paints a parent before its children. State and child list are copied under the lock, which is
// dropped before WM_PAINT is sent, as handlers may change both; a child gone by then is simply not
// found.
void updateTree(HWND hwnd, bool children) {
  bool due = false;
  std::vector<HWND> kids;
  {
    Lock g(state().lock);
    Window* w = find(hwnd);
    if (!w || !reallyVisible(w)) return;
    due = !w->update.empty() || w->internalPaint;
    kids = w->children;
  }
  if (due) SendMessageA(hwnd, WM_PAINT, 0, 0);
  if (children)
    for (HWND k : kids)
      updateTree(k, true);
}

} // namespace

// The update rectangles of a window, for the erase of DefWindowProc.
std::vector<RECT> updateRects(HWND hwnd) {
  // Returns a copy, so the caller can walk it without holding the lock.
  Lock g(state().lock);
  Window* w = find(hwnd);
  return w ? w->update : std::vector<RECT>{};
}

} // namespace bvwm

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  State& s = state();
  Lock g(s.lock);
  if (!hwnd) {
    // Copied because the list is used again after the unlock, when windows may come and go.
    std::vector<HWND> tops = s.topLevels;
    for (HWND h : tops)
      if (Window* w = find(h)) invalidate(w, nullptr, erase != FALSE, true);
    g.unlock();
    for (HWND h : tops)
      refreshFrame(h);
    return TRUE;
  }
  Window* w = find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  invalidate(w, rect, erase != FALSE, childrenByDefault(w));
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Lock g(state().lock);
  Window* w = find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  validate(w, rect, false);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  bool needErase = false, any = false;
  {
    Lock g(state().lock);
    Window* w = find(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // The bounds are taken before any erase, and the region stays invalid: asking does not
    // validate.
    any = bounds(w, rect);
    needErase = w->updateErase;
  }
  if (any && erase && needErase) eraseNow(hwnd, nullptr);
  return any ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The whole tree is painted before any of it is put.
  const bool held = t_holdPresents;
  // The earlier value is kept so that an UpdateWindow called from a paint handler leaves the
  // release to the outermost call.
  t_holdPresents = true;
  updateTree(hwnd, true);
  if (!held) releaseHeldPresents();
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
  State& s = state();
  if (!hwnd) return InvalidateRect(nullptr, rect, (flags & RDW_ERASE) != 0);
  bool children;
  {
    Lock g(s.lock);
    Window* w = find(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // RDW_ALLCHILDREN wins over RDW_NOCHILDREN; with neither, the window's WS_CLIPCHILDREN style
    // decides.
    children = (flags & RDW_ALLCHILDREN)  ? true
               : (flags & RDW_NOCHILDREN) ? false
                                          : childrenByDefault(w);
    // The order settles flags given together: validation removes what was just invalidated, and
    // RDW_NOERASE cancels RDW_ERASE.
    if (flags & RDW_INVALIDATE) invalidate(w, rect, (flags & RDW_ERASE) != 0, children);
    if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
    if (flags & RDW_VALIDATE) validate(w, rect, children);
    if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
    if (flags & RDW_NOERASE) w->updateErase = false;
  }
  if (flags & RDW_FRAME) refreshFrame(hwnd);
  // A full update takes precedence over RDW_ERASENOW, as BeginPaint does the pending erase itself.
  if (flags & RDW_UPDATENOW)
    updateTree(hwnd, children);
  else if (flags & RDW_ERASENOW) {
    bool need;
    {
      Lock g(s.lock);
      Window* w = find(hwnd);
      need = w && w->updateErase;
    }
    if (need) eraseNow(hwnd, nullptr);
  }
  return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  if (!ps) return nullptr;
  *ps = PAINTSTRUCT{};
  bool needErase, frame;
  {
    Lock g(state().lock);
    Window* w = find(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    bounds(w, &ps->rcPaint);
    needErase = w->updateErase;
    frame = w->frameDirty;
    // Cleared under the lock before the frame is redrawn, so damage reported during the redraw is
    // kept for the next paint.
    w->frameDirty = false;
  }
  if (frame) refreshFrame(hwnd);
  bool caretWasOn;
  // The caret is taken off before anything is drawn; EndPaint puts it back, so the two calls must
  // be paired.
  caretOff(hwnd, &caretWasOn);
  HDC dc = clientDC(hwnd);
  ps->hdc = dc;
  // fErase is TRUE only when an erase was due and the handler returned zero, leaving the
  // background to the painter.
  ps->fErase = needErase ? (eraseNow(hwnd, dc) ? FALSE : TRUE) : FALSE;
  Lock g(state().lock);
  // Validated only after the erase, whose handler can still read the update rectangles. Children
  // keep their own regions and get their own WM_PAINT.
  if (Window* w = find(hwnd)) validate(w, nullptr, false);
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  releaseClientDC(hwnd, ps->hdc);
  caretBack(hwnd);
  return TRUE;
}

namespace {

bool isDesktop(HWND hwnd) {
  return !hwnd || hwnd == GetDesktopWindow();
}

// A window of a CS_OWNDC class keeps one client DC for its whole life:
// releasing it does nothing, destroying the window frees it.
HDC ownDC(HWND hwnd) {
  {
    Lock g(state().lock);
    Window* w = find(hwnd);
    if (!w || !(w->cls->style & CS_OWNDC)) return nullptr;
    if (w->ownDC) return w->ownDC;
  }
  // Made without the lock, so the window may vanish or gain a DC meanwhile; both are checked
  // below, and the surplus DC is released after unlocking.
  HDC dc = windowDC(hwnd, true);
  Lock g(state().lock);
  Window* w = find(hwnd);
  if (!w) {
    g.unlock();
    releaseWindowDC(dc);
    return nullptr;
  }
  if (w->ownDC) { // made meanwhile by another call
    HDC keep = w->ownDC;
    g.unlock();
    releaseWindowDC(dc);
    return keep;
  }
  w->ownDC = dc;
  return dc;
}

bool isOwnDC(HWND hwnd, HDC hdc) {
  Lock g(state().lock);
  Window* w = find(hwnd);
  // The null test keeps a null `hdc` from matching a window that has no DC of its own.
  return w && hdc && w->ownDC == hdc;
}

} // namespace

HDC bvwm::clientDC(HWND hwnd) {
  if (HDC dc = ownDC(hwnd)) return dc;
  return windowDC(hwnd, true);
}

void bvwm::releaseClientDC(HWND hwnd, HDC hdc) {
  // Only the window's lasting DC is spared; every other one is released here.
  if (!isOwnDC(hwnd, hdc)) releaseWindowDC(hdc);
}

HDC GetDC(HWND hwnd) {
  // No window (or the desktop) means the screen.
  if (isDesktop(hwnd)) return windowDC(nullptr, true);
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return clientDC(hwnd);
}

HDC GetWindowDC(HWND hwnd) {
  if (isDesktop(hwnd)) return windowDC(nullptr, false);
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Covers the frame too, so it is made afresh and never the kept client DC.
  return windowDC(hwnd, false);
}

int ReleaseDC(HWND hwnd, HDC hdc) {
  if (!hdc) return 0;
  releaseClientDC(hwnd, hdc);
  // Also 1 for a kept DC, though nothing was released.
  return 1;
}
