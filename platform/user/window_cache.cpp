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

namespace {

std::atomic<std::uint64_t> g_generation{1};

struct Entry {
  HWND hwnd = nullptr;
  WNDPROC proc = nullptr;
  DWORD thread = 0;
  Queue* queue = nullptr;
  std::uint64_t generation = 0;
};

thread_local Entry t_entry;

} // namespace

void windowsChanged() {
  g_generation.fetch_add(1, std::memory_order_acq_rel);
}

bool cachedWindow(HWND hwnd, WNDPROC* proc, DWORD* thread, Queue** queue) {
  const Entry& e = t_entry;
  if (!hwnd || e.hwnd != hwnd || e.generation != g_generation.load(std::memory_order_acquire))
    return false;
  *proc = e.proc;
  *thread = e.thread;
  *queue = e.queue;
  return true;
}

void rememberWindow(const Window* w) {
  // Called with the lock held, so no change can slip between the read of
  // the generation and the copy of the values.
  t_entry = Entry{w->hwnd, w->proc, w->thread, queueOf(w->thread),
                  g_generation.load(std::memory_order_acquire)};
}

} // namespace bvwm
