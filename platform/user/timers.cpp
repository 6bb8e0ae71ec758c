// Timers of a window or of a thread. They live in the queue of the thread
// that owns the window, whichever thread set them, so their WM_TIMER comes
// on that thread; a due timer gives one WM_TIMER however late it is.
#include "platform/kernel.h"
#include "platform/user/wm_state.h"

using namespace bvwm;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  State& s = state();
  Lock g(s.lock);
  Queue* q;
  if (hwnd) {
    Window* w = find(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    // Allowed from any thread: the ticks come on the window's thread.
    q = queueOf(w->thread);
    if (!q) return 0;
  } else {
    q = &myQueue();
  }
  if (elapse < USER_TIMER_MINIMUM) elapse = USER_TIMER_MINIMUM;
  if (elapse > 0x7FFFFFFF) elapse = 0x7FFFFFFF;
  if (!hwnd) {
    // Thread timers get an id of their own unless an existing one is named.
    bool exists = false;
    for (const Timer& t : q->timers)
      if (!t.hwnd && t.id == id) exists = true;
    if (!exists) {
      static UINT_PTR nextId = 0x7FFF;
      id = ++nextId;
    }
  }
  for (Timer& t : q->timers)
    if (t.hwnd == hwnd && t.id == id) {
      t.elapse = elapse;
      t.proc = proc;
      t.due = now() + elapse;
      wakeQueue(q);
      return hwnd ? (id ? id : 1) : id;
    }
  q->timers.push_back(Timer{hwnd, id, elapse, proc, now() + elapse, false});
  wakeQueue(q);
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  State& s = state();
  Lock g(s.lock);
  Queue* q;
  if (hwnd) {
    Window* w = find(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    q = queueOf(w->thread);
  } else {
    q = &myQueue();
  }
  if (!q) return FALSE;
  for (auto it = q->timers.begin(); it != q->timers.end(); ++it)
    if (it->hwnd == hwnd && it->id == id) {
      q->timers.erase(it);
      return TRUE;
    }
  return FALSE;
}
