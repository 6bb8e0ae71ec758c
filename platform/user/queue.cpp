// Sent and posted messages and the per-thread queue. Retrieval takes, in
// Windows' order: messages sent from other threads (answered inside the
// call), posted messages, input, the quit request (several PostQuitMessage
// calls make one WM_QUIT), WM_PAINT, then WM_TIMER. The WH_GETMESSAGE hooks
// see every retrieved message and may change it.
#include <atomic>
#include <chrono>

#include "platform/kernel.h"
#include "platform/kernel/clock.h"
#include "platform/screen/screen.h"
#include "platform/user/input.h"
#include "platform/user/wm_state.h"

using namespace bvwm;

namespace bvwm {

// Answers one message sent by another thread; lock held on entry and exit.
bool answerOneSent(Queue& q, Lock& g) {
  if (q.sent.empty()) return false;
  SentMessage* m = q.sent.front();
  q.sent.pop_front();
  Window* w = find(m->hwnd);
  WNDPROC proc = w ? w->proc : nullptr;
  ++q.inSend;
  g.unlock();
  LRESULT r = proc ? callProc(proc, m->hwnd, m->msg, m->wp, m->lp) : 0;
  g.lock();
  --q.inSend;
  m->result = r;
  m->done = true;
  if (m->sender) wakeQueue(m->sender);
  return true;
}

// What this thread put on the display reaches it before the thread sleeps.
static void flushScreen() {
  if (auto flush = bvScreen().flush) flush();
}

bool matchesFilter(const MSG& m, HWND hwnd, UINT first, UINT last) {
  if (hwnd == reinterpret_cast<HWND>(-1)) {
    if (m.hwnd) return false;
  } else if (hwnd && m.hwnd != hwnd) {
    return false;
  }
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

static bool inRange(UINT msg, UINT first, UINT last) {
  return (first == 0 && last == 0) || (msg >= first && msg <= last);
}

// Signed comparison of wrapping millisecond times.
static bool reached(DWORD t, DWORD due) {
  return static_cast<std::int32_t>(t - due) >= 0;
}

} // namespace bvwm

namespace {

// Everything but the cached window of this thread: the lookup under the
// lock, another thread's window, an unknown handle. Kept out of line so
// that its register saves and stack frame stay off the fast path.
[[gnu::noinline]] LRESULT sendSlow(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD me = GetCurrentThreadId();
  State& s = state();
  Lock g(s.lock);
  Window* w = find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  rememberWindow(w);
  if (w->thread == me || w->thread == 0) {
    WNDPROC proc = w->proc;
    g.unlock();
    return callProc(proc, hwnd, msg, wp, lp);
  }
  // Another thread's window: the message waits in its queue and is
  // answered there; meanwhile this thread answers what is sent to it.
  Queue* target = queueOf(w->thread);
  if (!target || target->ended) return 0;
  Queue& mine = myQueue();
  SentMessage m{hwnd, msg, wp, lp};
  m.sender = &mine;
  target->sent.push_back(&m);
  wakeQueue(target);
  // What this thread painted is shown before it waits on another.
  if (t_holdPresents) releaseHeldPresents();
  while (!m.done) {
    if (answerOneSent(mine, g)) continue;
    flushScreen();
    ++mine.sleepers;
    mine.wake.wait(g);
    --mine.sleepers;
  }
  return m.result;
}

} // namespace

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (WNDPROC cached = cachedOwnProc(hwnd)) return cached(hwnd, msg, wp, lp);
  return sendSlow(hwnd, msg, wp, lp);
}

BOOL InSendMessage() {
  Lock g(state().lock);
  return myQueue().inSend > 0 ? TRUE : FALSE;
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  State& s = state();
  Lock g(s.lock);
  Queue* q;
  WNDPROC proc;
  DWORD owner;
  if (!hwnd) {
    q = &myQueue();
  } else if (!cachedWindow(hwnd, &proc, &owner, &q) || !q) {
    Window* w = find(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    rememberWindow(w);
    q = queueOf(w->thread);
    if (!q) return FALSE;
  }
  q->posted.push_back(MSG{hwnd, msg, wp, lp, now(), s.cursor});
  wakeQueue(q);
  return TRUE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wp, LPARAM lp) {
  State& s = state();
  Lock g(s.lock);
  Queue* q = queueOf(threadId);
  if (!q) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  q->posted.push_back(MSG{nullptr, msg, wp, lp, now(), s.cursor});
  wakeQueue(q);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  Lock g(state().lock);
  Queue& q = myQueue();
  q.quit = true;
  q.quitCode = exitCode;
  wakeQueue(&q);
}

namespace {

bool takePosted(std::deque<MSG>& list, MSG* out, HWND hwnd, UINT first, UINT last, bool remove) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!matchesFilter(*it, hwnd, first, last)) continue;
    *out = *it;
    // The front is the common case; deque's general erase costs ten times more.
    if (remove && it == list.begin())
      list.pop_front();
    else if (remove)
      list.erase(it);
    return true;
  }
  return false;
}

// A window of this thread with something to paint, parents first.
HWND paintCandidate(Window* w, DWORD thread) {
  if (!w || !(w->style & WS_VISIBLE)) return nullptr;
  if (w->thread == thread && (!w->update.empty() || w->internalPaint)) return w->hwnd;
  for (HWND h : w->children)
    if (HWND c = paintCandidate(find(h), thread)) return c;
  return nullptr;
}

bool takePaint(Queue& q, MSG* out, HWND hwnd, UINT first, UINT last) {
  if (!inRange(WM_PAINT, first, last) || hwnd == reinterpret_cast<HWND>(-1)) return false;
  State& s = state();
  HWND found = nullptr;
  if (hwnd) {
    Window* w = find(hwnd);
    if (w && w->thread == q.thread && reallyVisible(w) && (!w->update.empty() || w->internalPaint))
      found = hwnd;
  } else {
    for (HWND h : s.topLevels)
      if ((found = paintCandidate(find(h), q.thread))) break;
  }
  if (!found) return false;
  *out = MSG{found, WM_PAINT, 0, 0, now(), s.cursor};
  return true;
}

bool takeTimer(Queue& q, MSG* out, HWND hwnd, UINT first, UINT last, bool remove) {
  if (!inRange(WM_TIMER, first, last)) return false;
  DWORD t = now();
  for (Timer& tm : q.timers) {
    if (!reached(t, tm.due)) continue;
    if (hwnd == reinterpret_cast<HWND>(-1) ? tm.hwnd != nullptr : (hwnd && tm.hwnd != hwnd))
      continue;
    *out = MSG{tm.hwnd, WM_TIMER, tm.id, reinterpret_cast<LPARAM>(tm.proc), t, state().cursor};
    if (remove) tm.due = t + tm.elapse;
    return true;
  }
  return false;
}

// Milliseconds until the next timer a retrieval with this filter would take
// is due, or -1 for none.
long long nextTimerIn(const Queue& q, HWND hwnd = nullptr, UINT first = 0, UINT last = 0) {
  if (!inRange(WM_TIMER, first, last)) return -1;
  long long best = -1;
  DWORD t = now();
  for (const Timer& tm : q.timers) {
    if (hwnd == reinterpret_cast<HWND>(-1) ? tm.hwnd != nullptr : (hwnd && tm.hwnd != hwnd))
      continue;
    long long d = static_cast<std::int32_t>(tm.due - t);
    if (d < 0) d = 0;
    if (best < 0 || d < best) best = d;
  }
  return best;
}

// The newest hook of this thread, which sees retrieved messages first;
// lock held.
HOOKPROC firstHook(DWORD thread) {
  for (const Hook& h : state().hooks)
    if (h.thread == thread || h.thread == 0) return h.proc;
  return nullptr;
}

} // namespace

namespace {

BOOL peekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  State& s = state();
  Lock g(s.lock);
  Queue& q = myQueue();
  while (answerOneSent(q, g)) {
  }
  bool rm = (remove & PM_REMOVE) != 0;
  MSG m{};
  bool got = takePosted(q.posted, &m, hwnd, first, last, rm);
  if (!got) {
    const InputTaken t = nextInput(q, g, &m, hwnd, first, last, rm);
    if (t == InputTaken::Again) {
      // Eaten (mouse activation) or dropped: what that posted comes first.
      g.unlock();
      return peekMessage(msg, hwnd, first, last, remove);
    }
    got = t == InputTaken::Got;
  }
  if (!got && q.quit && inRange(WM_QUIT, first, last)) {
    m = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, now(), s.cursor};
    if (rm) q.quit = false;
    got = true;
  }
  if (!got) got = takePaint(q, &m, hwnd, first, last);
  if (!got) got = takeTimer(q, &m, hwnd, first, last, rm);
  if (!got) return FALSE;
  q.lastTime = m.time;
  q.lastPos = MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y));
  HOOKPROC hook = s.hooks.empty() ? nullptr : firstHook(q.thread);
  g.unlock();
  if (hook) hook(HC_ACTION, remove & PM_REMOVE, reinterpret_cast<LPARAM>(&m));
  *msg = m;
  return TRUE;
}

} // namespace

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  if (!msg) return FALSE;
  BOOL got = peekMessage(msg, hwnd, first, last, remove);
  // What the paints before this drew is shown once no paint is next.
  if (t_holdPresents && (!got || msg->message != WM_PAINT)) releaseHeldPresents();
  return got;
}

namespace {

bool anythingFor(Queue& q) {
  if (!q.sent.empty() || !q.posted.empty() || !q.input.empty() || q.quit) return true;
  MSG m;
  if (takePaint(q, &m, nullptr, 0, 0)) return true;
  return takeTimer(q, &m, nullptr, 0, 0, false);
}

// Sleeps until something new happens to the queue (the count of events
// moves past `seen`) or, on the real clock, until the next timer is due.
void waitForWork(Queue& q, Lock& g, std::uint64_t seen, HWND hwnd = nullptr, UINT first = 0,
                 UINT last = 0) {
  auto changed = [&] { return q.events != seen; };
  long long ms = bvClockIsFake() ? -1 : nextTimerIn(q, hwnd, first, last);
  flushScreen();
  ++q.sleepers;
  if (ms < 0)
    q.wake.wait(g, changed);
  else
    q.wake.wait_for(g, std::chrono::milliseconds(ms), changed);
  --q.sleepers;
}

} // namespace

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  if (!msg) return -1;
  if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  for (;;) {
    std::uint64_t seen;
    {
      Lock g(state().lock);
      seen = myQueue().events;
    }
    if (PeekMessageA(msg, hwnd, first, last, PM_REMOVE)) return msg->message != WM_QUIT;
    Lock g(state().lock);
    Queue& q = myQueue();
    // Whatever came while looking is looked at again before sleeping.
    if (q.events != seen || !q.sent.empty()) continue;
    waitForWork(q, g, seen, hwnd, first, last);
  }
}

BOOL WaitMessage() {
  Lock g(state().lock);
  Queue& q = myQueue();
  while (!anythingFor(q))
    waitForWork(q, g, q.events);
  while (answerOneSent(q, g)) {
  }
  return TRUE;
}

DWORD GetMessageTime() {
  Lock g(state().lock);
  return myQueue().lastTime;
}

DWORD GetMessagePos() {
  Lock g(state().lock);
  return myQueue().lastPos;
}

DWORD GetQueueStatus(UINT flags) {
  Lock g(state().lock);
  Queue& q = myQueue();
  DWORD st = 0;
  if (!q.posted.empty() || q.quit) st |= QS_POSTMESSAGE;
  for (const QueuedInput& e : q.input) {
    const bool key = e.chosen ? e.msg.message >= WM_KEYFIRST && e.msg.message <= WM_KEYLAST
                              : e.raw.kind == RawInput::Kind::Key;
    const bool move = e.chosen ? e.msg.message == WM_MOUSEMOVE : e.raw.kind == RawInput::Kind::Move;
    st |= key ? QS_KEY : (move ? QS_MOUSEMOVE : QS_MOUSEBUTTON);
  }
  MSG m;
  if (takePaint(q, &m, nullptr, 0, 0)) st |= QS_PAINT;
  if (takeTimer(q, &m, nullptr, 0, 0, false)) st |= QS_TIMER;
  if (!q.sent.empty()) st |= QS_SENDMESSAGE;
  st &= flags;
  return MAKELONG(st, st);
}

namespace {
std::atomic<bvwm::ScreenWork> screenWork{nullptr};
} // namespace

void bvwm::setScreenWork(ScreenWork handler) {
  screenWork.store(handler);
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  State& s = state();
  if (msg->message == kScreenWork) {
    // Never the window procedure's: only the display's handler runs it.
    if (ScreenWork work = screenWork.load()) work(msg->hwnd, msg->wParam, msg->lParam);
    return 0;
  }
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only a procedure this thread set for that timer is called.
    TIMERPROC proc = nullptr;
    {
      Lock g(s.lock);
      for (const Timer& t : myQueue().timers)
        if (t.hwnd == msg->hwnd && t.id == msg->wParam &&
            reinterpret_cast<LPARAM>(t.proc) == msg->lParam)
          proc = t.proc;
    }
    if (!proc) return 0;
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  WNDPROC proc;
  DWORD owner;
  Queue* cq;
  DWORD me = GetCurrentThreadId();
  if (!cachedWindow(msg->hwnd, &proc, &owner, &cq) || owner != me) {
    Lock g(s.lock);
    Window* w = find(msg->hwnd);
    if (!w) {
      if (msg->hwnd) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (w->thread != me) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
    rememberWindow(w);
    proc = w->proc;
  }
  if (msg->message == WM_PAINT) t_holdPresents = true;
  LRESULT r = callProc(proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT) {
    // A procedure that painted nothing still must not be asked forever for
    // an internal paint.
    Lock g2(s.lock);
    if (Window* x = find(msg->hwnd)) x->internalPaint = false;
  }
  return r;
}
