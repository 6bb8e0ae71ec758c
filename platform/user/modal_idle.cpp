// The idle routine lent to the layer's modal loops, and their one step of
// waiting. The routine is set and run on the
// program's loop thread; the three values are atomics only so that a loop
// of another thread, which never runs it, reads no torn value.
#include <atomic>

#include "platform/kernel.h"
#include "platform/user.h"

namespace {

std::atomic<BVMODALIDLEPROC> g_idle{nullptr};
std::atomic<void*> g_user{nullptr};
std::atomic<DWORD> g_thread{0};
// Inside the routine on this thread: a loop it opens does not run it again.
thread_local bool t_inside = false;

struct Inside {
  Inside() { t_inside = true; }
  ~Inside() { t_inside = false; }
  Inside(const Inside&) = delete;
  Inside& operator=(const Inside&) = delete;
};

} // namespace

void bvSetModalIdle(BVMODALIDLEPROC idle, void* user) {
  g_idle.store(nullptr);
  g_user.store(idle ? user : nullptr);
  g_thread.store(idle ? GetCurrentThreadId() : 0);
  g_idle.store(idle);
}

BOOL bvModalIdle() {
  if (t_inside) return FALSE;
  BVMODALIDLEPROC idle = g_idle.load();
  if (!idle || g_thread.load() != GetCurrentThreadId()) return FALSE;
  Inside inside;
  return idle(g_user.load()) ? TRUE : FALSE;
}

int bvModalNext(MSG* msg) {
  if (!PeekMessageA(msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!bvModalIdle()) WaitMessage();
    return 0;
  }
  if (msg->message == WM_QUIT) {
    PostQuitMessage(static_cast<int>(msg->wParam));
    return -1;
  }
  return 1;
}
