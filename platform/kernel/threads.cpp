// Threads, events and waits. A thread object lives until both its handle is
// closed and the thread has ended; its handle becomes signalled when the
// thread returns, as on Windows.
#include <chrono>
#include <vector>

#include "platform/kernel/waitable.h"

namespace bvk {

// Allocated once and never destroyed, so detached threads still running while the process exits
// can still lock it.
std::mutex& waitLock() {
  // Lock order: platform/LOCKS.md.
  static std::mutex* m = new std::mutex;
  return *m;
}

std::condition_variable& waitSignal() {
  static std::condition_variable* c = new std::condition_variable;
  return *c;
}

// Both kinds of handle hold a Waitable, so the cast is the same for each. The pointer comes
// without a reference: raise refs before giving up waitLock, or another thread may free the
// object.
Waitable* findWaitable(HANDLE h) {
  if (void* p = bvHandleGet(h, BvHandleKind::Event)) return static_cast<Waitable*>(p);
  if (void* p = bvHandleGet(h, BvHandleKind::Thread)) return static_cast<Waitable*>(p);
  return nullptr;
}

void release(Waitable* w) {
  if (--w->refs > 0) return;
  // The last reference may be dropped by the thread itself, which cannot join itself, and
  // destroying a joinable std::thread ends the process.
  if (w->thread.joinable()) w->thread.detach();
  delete w;
}

} // namespace bvk

namespace {

std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;

void runThread(bvk::Waitable* w) {
  {
    // The creator may still be filling in the record.
    std::lock_guard<std::mutex> g(bvk::waitLock());
  }
  // Runs without waitLock, so the routine can itself wait, set events or create threads.
  DWORD code = w->start(w->param);
  std::lock_guard<std::mutex> g(bvk::waitLock());
  w->exitCode = code;
  w->signaled = true;
  bvk::waitSignal().notify_all();
  // May delete w, so nothing may touch it afterwards; the mutex g unlocks is global, not part of
  // w.
  bvk::release(w);
}

// True when the waiter may go; consumes auto-reset events it takes.
bool ready(const std::vector<bvk::Waitable*>& objs, bool all, DWORD* which) {
  if (all) {
    // Check first, consume after: with one event set and another not, the wait goes on and the set
    // one stays set for other waiters.
    for (auto* o : objs)
      if (!o->signaled) return false;
    for (auto* o : objs)
      if (!o->manualReset) o->signaled = false;
    *which = 0;
    return true;
  }
  // The lowest signalled index wins, and only that object is consumed.
  for (std::size_t i = 0; i < objs.size(); ++i)
    if (objs[i]->signaled) {
      if (!objs[i]->manualReset) objs[i]->signaled = false;
      *which = static_cast<DWORD>(i);
      return true;
    }
  return false;
}

} // namespace

DWORD GetCurrentThreadId() {
  // Ids start at 1, so 0 means none given yet. Threads from CreateThread have theirs set before
  // their routine runs.
  if (t_threadId == 0) t_threadId = g_nextThreadId.fetch_add(1);
  return t_threadId;
}

DWORD GetCurrentProcessId() {
  return 1;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, std::size_t, LPTHREAD_START_ROUTINE start, LPVOID param,
                    DWORD, DWORD* threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* w = new bvk::Waitable;
  w->kind = BvHandleKind::Thread;
  w->manualReset = true;
  w->start = start;
  w->param = param;
  w->refs = 2; // the handle and the running thread
  w->threadId = g_nextThreadId.fetch_add(1);
  HANDLE h = bvHandleNew(BvHandleKind::Thread, w);
  // Held until w->thread is assigned: the new thread stops at this lock in runThread, so it cannot
  // finish and release w during the assignment.
  std::lock_guard<std::mutex> g(bvk::waitLock());
  try {
    w->thread = std::thread([w] {
      t_threadId = w->threadId;
      runThread(w);
    });
  } catch (...) {
    bvHandleFree(h);
    delete w;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (threadId) *threadId = w->threadId;
  return h;
}

// Gives STILL_ACTIVE, the field's initial value, until runThread stores the routine's result.
BOOL GetExitCodeThread(HANDLE thread, DWORD* code) {
  std::lock_guard<std::mutex> g(bvk::waitLock());
  auto* w = static_cast<bvk::Waitable*>(bvHandleGet(thread, BvHandleKind::Thread));
  if (!w || !code) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *code = w->exitCode;
  return TRUE;
}

void Sleep(DWORD ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL all, DWORD ms) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::unique_lock<std::mutex> u(bvk::waitLock());
  std::vector<bvk::Waitable*> objs;
  // Every handle is looked up before any reference is taken, so a failure here has nothing to
  // undo.
  for (DWORD i = 0; i < count; ++i) {
    bvk::Waitable* w = bvk::findWaitable(handles[i]);
    if (!w) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objs.push_back(w);
  }
  // Keep the objects alive even if another thread closes their handles.
  for (auto* o : objs)
    ++o->refs;
  DWORD which = 0;
  bool got;
  if (ms == INFINITE) {
    bvk::waitSignal().wait(u, [&] { return ready(objs, all, &which); });
    got = true;
  } else {
    // The condition is tested before sleeping, so a timeout of 0 just polls.
    got = bvk::waitSignal().wait_for(u, std::chrono::milliseconds(ms),
                                     [&] { return ready(objs, all, &which); });
  }
  for (auto* o : objs)
    bvk::release(o);
  // If only the third of three handles is signalled, which is 2 and the result WAIT_OBJECT_0 + 2.
  return got ? WAIT_OBJECT_0 + which : WAIT_TIMEOUT;
}

DWORD WaitForSingleObject(HANDLE h, DWORD ms) {
  return WaitForMultipleObjects(1, &h, FALSE, ms);
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR) {
  auto* w = new bvk::Waitable;
  w->kind = BvHandleKind::Event;
  w->manualReset = manualReset != FALSE;
  w->signaled = initialState != FALSE;
  return bvHandleNew(BvHandleKind::Event, w);
}

BOOL SetEvent(HANDLE event) {
  std::lock_guard<std::mutex> g(bvk::waitLock());
  auto* w = static_cast<bvk::Waitable*>(bvHandleGet(event, BvHandleKind::Event));
  if (!w) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  w->signaled = true;
  // Wakes all, since waiters for other objects share the condition variable. The first to find an
  // auto-reset event set clears it, and the rest sleep on.
  bvk::waitSignal().notify_all();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  std::lock_guard<std::mutex> g(bvk::waitLock());
  auto* w = static_cast<bvk::Waitable*>(bvHandleGet(event, BvHandleKind::Event));
  if (!w) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // No wake-up is needed, as clearing an event cannot complete a wait.
  w->signaled = false;
  return TRUE;
}
