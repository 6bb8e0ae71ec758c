// WH_GETMESSAGE hooks of a thread: the newest is called first and passes
// the message on with CallNextHookEx. Other hook kinds are not offered.
#include "platform/handles.h"
#include "platform/kernel.h"
#include "platform/user/wm_state.h"

using namespace bvwm;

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
  return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  State& s = state();
  Lock g(s.lock);
  for (auto it = s.hooks.begin(); it != s.hooks.end(); ++it)
    if (it->handle == hook) {
      s.hooks.erase(it);
      bvHandleFree(hook);
      return TRUE;
    }
  SetLastError(ERROR_INVALID_HOOK_HANDLE);
  return FALSE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wp, LPARAM lp) {
  HOOKPROC next = nullptr;
  {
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
  }
  return next ? next(code, wp, lp) : 0;
}
