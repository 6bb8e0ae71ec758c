// WH_GETMESSAGE hooks of a thread: the newest is called first and passes
// the message on with CallNextHookEx. Other hook kinds are not offered.
#include <atomic>
#include <cstdint>

#include "platform/handles.h"
#include "platform/kernel.h"
#include "platform/user/wm_state.h"

using namespace bvwm;

namespace {

// The hook that followed the one this thread last passed a message on
// from. Every change of the hooks moves the window generation on (as a
// reset does), so a hit is what a search under the lock would find; a
// loop's every message is passed on, and no lock is taken for it.
struct NextHook {
  HHOOK hook = nullptr;
  HOOKPROC next = nullptr;
  std::uint64_t generation = 0;
};
thread_local constinit NextHook t_nextHook;

} // namespace

HHOOK SetWindowsHookExA(int kind, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  if (kind != WH_GETMESSAGE || !proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  State& s = state();
  Lock g(s.lock);
  static int marker;
  HHOOK h = static_cast<HHOOK>(bvHandleNew(BvHandleKind::Hook, &marker));
  s.hooks.insert(s.hooks.begin(), Hook{h, proc, threadId});
  windowsChanged();
  return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  State& s = state();
  Lock g(s.lock);
  for (auto it = s.hooks.begin(); it != s.hooks.end(); ++it)
    if (it->handle == hook) {
      s.hooks.erase(it);
      windowsChanged();
      bvHandleFree(hook);
      return TRUE;
    }
  SetLastError(ERROR_INVALID_HOOK_HANDLE);
  return FALSE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wp, LPARAM lp) {
  HOOKPROC next = nullptr;
  const NextHook& known = t_nextHook;
  if (hook && known.hook == hook &&
      known.generation == g_windowGeneration.load(std::memory_order_acquire)) {
    next = known.next;
  } else {
    State& s = state();
    Lock g(s.lock);
    DWORD me = GetCurrentThreadId();
    bool past = false;
    for (const Hook& h : s.hooks) {
      if (h.thread != me && h.thread != 0) continue;
      if (past) {
        next = h.proc;
        break;
      }
      if (h.handle == hook) past = true;
    }
    // Under the lock: a change after this moves the generation past it.
    t_nextHook = NextHook{hook, next, g_windowGeneration.load(std::memory_order_acquire)};
  }
  return next ? next(code, wp, lp) : 0;
}
