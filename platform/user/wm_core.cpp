// The window manager's shared tables and the small helpers every user call
// needs: lookup by handle, the calling thread's queue, coordinates, the
// non-client insets and calling a procedure with the lock released.
#include "platform/user/wm_state.h"

#include "platform/handles.h"
#include "platform/kernel.h"
#include "platform/kernel/clock.h"

namespace bvwm {

State& state() {
  static State* s = new State; // never destroyed: threads may outlive exit
  return *s;
}

Window* find(HWND hwnd) {
  if (!hwnd) return nullptr;
  return static_cast<Window*>(bvHandleGet(hwnd, BvHandleKind::Window));
}

Queue* queueOf(DWORD thread) {
  State& s = state();
  for (auto& q : s.queues)
    if (q->thread == thread) return q.get();
  return nullptr;
}

namespace {

// When a thread ends, its queue stops answering: messages other threads
// sent it and are waiting on come back with 0, and later sends to its
// windows return 0 at once instead of waiting for ever.
struct QueueOwner {
  Queue* queue = nullptr;
  ~QueueOwner() {
    if (!queue) return;
    Lock g(state().lock);
    queue->ended = true;
    for (SentMessage* m : queue->sent) {
      m->done = true;
      if (m->sender) wakeQueue(m->sender);
    }
    queue->sent.clear();
  }
};

} // namespace

Queue& myQueue() {
  // Queues are never freed (a reset only empties them), so each thread
  // keeps its own at hand.
  thread_local QueueOwner mine;
  if (mine.queue) return *mine.queue;
  State& s = state();
  Lock g(s.lock);
  DWORD me = GetCurrentThreadId();
  if (Queue* q = queueOf(me)) return *(mine.queue = q);
  s.queues.push_back(std::make_unique<Queue>());
  s.queues.back()->thread = me;
  return *(mine.queue = s.queues.back().get());
}

Window* topOf(Window* w) {
  while (w && w->parent)
    w = find(w->parent);
  return w;
}

RECT screenRect(const Window* w) {
  RECT r = w->rect;
  const Window* p = w->parent ? find(w->parent) : nullptr;
  while (p) {
    OffsetRect(&r, p->rect.left + p->client.left, p->rect.top + p->client.top);
    p = p->parent ? find(p->parent) : nullptr;
  }
  return r;
}

RECT screenClient(const Window* w) {
  RECT r = screenRect(w);
  RECT c = w->client;
  OffsetRect(&c, r.left, r.top);
  return c;
}

bool reallyVisible(const Window* w) {
  while (w) {
    if (!(w->style & WS_VISIBLE)) return false;
    w = w->parent ? find(w->parent) : nullptr;
  }
  return true;
}

LRESULT callProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (!proc) return 0;
  return proc(hwnd, msg, wp, lp);
}

void frameSize(DWORD style, DWORD exStyle, int* fx, int* fy) {
  *fx = *fy = 0;
  bool caption = (style & WS_CAPTION) == WS_CAPTION;
  if (style & WS_THICKFRAME) {
    *fx = bvOwnMetric(SM_CXFRAME);
    *fy = bvOwnMetric(SM_CYFRAME);
  } else if (caption || (style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
    *fx = bvOwnMetric(SM_CXDLGFRAME);
    *fy = bvOwnMetric(SM_CYDLGFRAME);
  } else if (style & WS_BORDER) {
    *fx = bvOwnMetric(SM_CXBORDER);
    *fy = bvOwnMetric(SM_CYBORDER);
  }
}

RECT captionRect(DWORD style, DWORD exStyle, int width) {
  if ((style & WS_CAPTION) != WS_CAPTION) return RECT{0, 0, 0, 0};
  int fx, fy;
  frameSize(style, exStyle, &fx, &fy);
  int ch = bvOwnMetric((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  // The caption's last row is the line between it and what lies below.
  return RECT{fx, fy, width - fx, fy + ch - 1};
}

RECT closeBox(const RECT& bar) {
  int bs = bar.bottom - bar.top - 4;
  return RECT{bar.right - 2 - bs - 2, bar.top + 2, bar.right - 2, bar.top + 2 + bs};
}

namespace {
// The layer's own frame and caption of a style.
RECT ownDecor(DWORD style, DWORD exStyle) {
  int fx, fy;
  frameSize(style, exStyle, &fx, &fy);
  RECT in{fx, fy, fx, fy};
  if ((style & WS_CAPTION) == WS_CAPTION)
    in.top += bvOwnMetric((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  return in;
}
} // namespace

bool managerFrame(DWORD style, DWORD exStyle, RECT* extents) {
  const BvScreenBackend& b = bvScreen();
  if (style & WS_CHILD) return false;
  *extents = ownDecor(style, exStyle); // until the manager says otherwise
  return b.managerFrame && b.managerFrame(style, exStyle, extents);
}

RECT decorInsets(const Window* w) {
  if (w->managed && !w->parent) return w->wmFrame;
  return ownDecor(w->style, w->exStyle);
}

RECT frameInsets(DWORD style, DWORD exStyle, bool menu, const RECT* decor) {
  RECT in;
  if (decor) {
    in = *decor;
  } else if (!managerFrame(style, exStyle, &in)) {
    in = ownDecor(style, exStyle);
  }
  if (menu && !(style & WS_CHILD)) in.top += GetSystemMetrics(SM_CYMENU);
  if (exStyle & WS_EX_CLIENTEDGE) {
    in.left += GetSystemMetrics(SM_CXEDGE);
    in.right += GetSystemMetrics(SM_CXEDGE);
    in.top += GetSystemMetrics(SM_CYEDGE);
    in.bottom += GetSystemMetrics(SM_CYEDGE);
  } else if (exStyle & WS_EX_STATICEDGE) {
    in.left += GetSystemMetrics(SM_CXBORDER);
    in.right += GetSystemMetrics(SM_CXBORDER);
    in.top += GetSystemMetrics(SM_CYBORDER);
    in.bottom += GetSystemMetrics(SM_CYBORDER);
  }
  if (style & WS_VSCROLL) in.right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) in.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return in;
}

void adoptManagerFrame(HWND hwnd, const RECT& extents, const RECT& clientOnScreen) {
  RECT r;
  {
    Lock g(state().lock);
    Window* w = find(hwnd);
    if (!w || w->parent) return;
    RECT decor = decorInsets(w);
    // What the frame surrounds: the client area and whatever of the
    // non-client area is the layer's own (menu bar, scroll bars, edges).
    RECT inner = screenRect(w);
    inner.left += decor.left;
    inner.top += decor.top;
    inner.right -= decor.right;
    inner.bottom -= decor.bottom;
    if (!w->managed) inner = clientOnScreen; // taken over: all it showed is framed now
    w->managed = true;
    w->wmFrame = extents;
    r = RECT{inner.left - extents.left, inner.top - extents.top, inner.right + extents.right,
             inner.bottom + extents.bottom};
  }
  SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void recalcClient(HWND hwnd) {
  WNDPROC proc = nullptr;
  RECT r{};
  {
    Lock g(state().lock);
    Window* w = find(hwnd);
    if (!w) return;
    proc = w->proc;
    r = w->rect;
  }
  // The procedure turns the window rectangle (parent coordinates) into the
  // client rectangle, as WM_NCCALCSIZE does.
  RECT calc = r;
  callProc(proc, hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
  Lock g(state().lock);
  if (Window* w = find(hwnd)) storeClient(w, r, calc);
}

void storeClient(Window* w, const RECT& r, RECT calc) {
  if (calc.right < calc.left) calc.right = calc.left;
  if (calc.bottom < calc.top) calc.bottom = calc.top;
  // Keep the client area inside the window.
  RECT c{calc.left - r.left, calc.top - r.top, calc.right - r.left, calc.bottom - r.top};
  LONG wdt = r.right - r.left, hgt = r.bottom - r.top;
  if (c.left < 0) c.left = 0;
  if (c.top < 0) c.top = 0;
  if (c.right > wdt) c.right = wdt;
  if (c.bottom > hgt) c.bottom = hgt;
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  w->client = c;
  layoutChanged();
}

void wakeQueue(Queue* q) {
  if (!q) return;
  ++q->events;
  // Waking costs a lock of its own; nobody asleep, nothing to do.
  if (q->sleepers > 0) q->wake.notify_all();
}

DWORD now() {
  return bvClockNow();
}

} // namespace bvwm
