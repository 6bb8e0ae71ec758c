// A one-entry cache per thread of the last window messages went to: its
// procedure, thread and queue. Any destruction, procedure change or reset
// moves the generation on, which invalidates every thread's entry, so a
// hit is always what a lookup under the lock would give. Sending to and
// dispatching for a window of the calling thread then take no lock at all:
// only that thread can destroy the window or replace its procedure.
#include <atomic>

#include "platform/kernel.h"
#include "platform/user/wm_state.h"

namespace bvwm {

std::atomic<std::uint64_t> g_windowGeneration{1};
thread_local constinit CachedWindow t_cachedWindow;

void windowsChanged() {
  g_windowGeneration.fetch_add(1, std::memory_order_acq_rel);
  layoutChanged();
}

void rememberWindow(const Window* w) {
  // Called with the lock held, so no change can slip between the read of
  // the generation and the copy of the values.
  t_cachedWindow = CachedWindow{w->hwnd,
                                w->proc,
                                w->thread,
                                queueOf(w->thread),
                                g_windowGeneration.load(std::memory_order_acquire),
                                w->thread == GetCurrentThreadId() ? w->proc : nullptr};
}

} // namespace bvwm
