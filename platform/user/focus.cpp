// Keyboard focus, activation, mouse capture and mouse-leave tracking.
// SetFocus sends WM_KILLFOCUS to the old window and WM_SETFOCUS to the new
// one, activating its top-level window first; activation sends WM_NCACTIVATE
// and WM_ACTIVATE to the window losing it and then to the one gaining it.
#include "platform/handles.h"
#include "platform/kernel.h"
#include "platform/user/input.h"
#include "platform/user/wm_state.h"

using namespace bvwm;

namespace bvwm {

// Resolves a child to its top-level window and records that as active before any message goes out,
// so handlers already see the new state. Messages are sent with the lock released, because the
// procedures they reach call back into functions that take it.
void activateWindow(HWND hwnd, int how) {
  State& s = state();
  HWND old;
  {
    Lock g(s.lock);
    Window* w = find(hwnd);
    if (!w) return;
    Window* top = topOf(w);
    hwnd = top->hwnd;
    if (s.active == hwnd) return;
    old = s.active;
    s.active = hwnd;
  }
  readModifierState();
  bool oldMin = old && IsIconic(old);
  if (old && IsWindow(old)) {
    SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
    // The high word tells whether the window losing activation is minimized: a minimized one gets
    // wParam 0x00010000, a normal one 0.
    SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, oldMin), reinterpret_cast<LPARAM>(hwnd));
  }
  {
    Lock g(s.lock);
    // Sending the activation pair now would tell a window it is active after a handler gave
    // activation to another or destroyed it.
    if (s.active != hwnd || !find(hwnd)) return; // changed meanwhile
  }
  SendMessageA(hwnd, WM_NCACTIVATE, TRUE, 0);
  SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(hwnd)), reinterpret_cast<LPARAM>(old));
}

// Does nothing unless hwnd is the active window. With a successor, activateWindow also sends hwnd
// its deactivation; without one, that is done here.
void handOnActivation(HWND hwnd) {
  State& s = state();
  HWND next = nullptr;
  {
    Lock g(s.lock);
    if (s.active != hwnd) return;
    Window* w = find(hwnd);
    // The owner when it is shown, else the topmost shown top-level window.
    if (w && w->owner) {
      Window* o = find(w->owner);
      if (o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) next = o->hwnd;
    }
    if (!next)
      for (HWND h : s.topLevels) {
        Window* t = find(h);
        if (t && h != hwnd && !t->destroying && (t->style & WS_VISIBLE) &&
            !(t->style & WS_MINIMIZE) && !(t->style & WS_DISABLED)) {
          next = h;
          break;
        }
      }
  }
  if (next) {
    activateWindow(next, WA_ACTIVE);
    return;
  }
  SendMessageA(hwnd, WM_NCACTIVATE, FALSE, 0);
  SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(hwnd)), 0);
  HWND f;
  {
    Lock g(s.lock);
    // A handler of the two messages may have activated another window, which must not be wiped
    // out.
    if (s.active == hwnd) s.active = nullptr;
    f = s.focus;
  }
  if (f && (f == hwnd || IsChild(hwnd, f))) SetFocus(nullptr);
}

void releaseFocusFrom(HWND hwnd) {
  State& s = state();
  HWND f, parent;
  {
    Lock g(s.lock);
    f = s.focus;
    Window* w = find(hwnd);
    parent = w && (w->style & WS_CHILD) ? w->parent : nullptr;
  }
  // For a window without WS_CHILD parent is null, so the focus is cleared. This comes before
  // activation is handed on.
  if (f && (f == hwnd || IsChild(hwnd, f))) SetFocus(parent);
  handOnActivation(hwnd);
}

} // namespace bvwm

// Null clears the focus and skips activation. A null return means either failure or that nothing
// had the focus before.
HWND SetFocus(HWND hwnd) {
  State& s = state();
  HWND old;
  {
    Lock g(s.lock);
    old = s.focus;
    if (hwnd) {
      Window* w = find(hwnd);
      if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      if (w->thread != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
      }
      if (hwnd == old) return old;
    }
  }
  if (hwnd) {
    HWND top = GetAncestor(hwnd, GA_ROOT);
    {
      Lock g(s.lock);
      if (s.active != top) {
        // activateWindow takes the lock itself and sends messages, so it must be let go first.
        g.unlock();
        activateWindow(top, WA_ACTIVE);
      }
    }
    Lock g(s.lock);
    // Activation may already have moved the focus here.
    if (s.focus == hwnd) return old;
    // Read again because activation handlers may have moved the focus: WM_KILLFOCUS must reach the
    // window holding it now.
    old = s.focus;
  }
  {
    Lock g(s.lock);
    s.focus = hwnd;
  }
  if (old && IsWindow(old)) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  {
    Lock g(s.lock);
    if (s.focus != hwnd) return old; // the old window moved it on
  }
  if (hwnd && IsWindow(hwnd)) SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  Lock g(state().lock);
  Window* w = find(state().focus);
  return w && w->thread == GetCurrentThreadId() ? w->hwnd : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
  HWND old;
  {
    Lock g(state().lock);
    old = state().active;
    Window* w = find(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  activateWindow(hwnd, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() {
  Lock g(state().lock);
  Window* w = find(state().active);
  return w && w->thread == GetCurrentThreadId() ? w->hwnd : nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  activateWindow(hwnd, WA_ACTIVE);
  return TRUE;
}

// Unlike GetActiveWindow, this reports the active window whichever thread owns it.
HWND GetForegroundWindow() {
  Lock g(state().lock);
  return find(state().active) ? state().active : nullptr;
}

HWND SetCapture(HWND hwnd) {
  State& s = state();
  HWND old;
  {
    Lock g(s.lock);
    if (!find(hwnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    old = s.capture;
    s.capture = hwnd;
  }
  // Capturing the same window again sends no notice.
  if (old && old != hwnd && IsWindow(old))
    SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  State& s = state();
  HWND old;
  {
    Lock g(s.lock);
    old = s.capture;
    // Cleared before the notice, so a handler that calls ReleaseCapture again finds no capture and
    // does not recurse.
    s.capture = nullptr;
  }
  if (old && IsWindow(old)) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  Lock g(state().lock);
  Window* w = find(state().capture);
  return w && w->thread == GetCurrentThreadId() ? w->hwnd : nullptr;
}

// There is one tracking slot for all windows, so a later request replaces an earlier one. Tracking
// ends once the leave is posted, and flags other than TME_LEAVE and TME_CANCEL have no effect.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme) {
  if (!tme || tme->cbSize != sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  State& s = state();
  Lock g(s.lock);
  if (tme->dwFlags & TME_CANCEL) {
    if ((tme->dwFlags & TME_LEAVE) && s.tracking == tme->hwndTrack) s.tracking = nullptr;
    return TRUE;
  }
  Window* w = find(tme->hwndTrack);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (tme->dwFlags & TME_LEAVE) {
    // The pointer is already elsewhere: the leave comes at once.
    RECT c = screenClient(w);
    // PtInRect excludes the right and bottom edges: with a client area from x 100 to 200, a cursor
    // at 200 is already outside. The lastMouse test catches a cursor inside the rectangle when the
    // last mouse message went to another window.
    if (!PtInRect(&c, s.cursor) || s.lastMouse != tme->hwndTrack) {
      if (Queue* q = queueOf(w->thread)) {
        q->posted.push_back(MSG{tme->hwndTrack, WM_MOUSELEAVE, 0, 0, now(), s.cursor});
        wakeQueue(q);
      }
      s.tracking = nullptr;
    } else {
      s.tracking = tme->hwndTrack;
    }
  }
  return TRUE;
}
