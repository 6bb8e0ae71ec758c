// Posting and dispatching messages beside GLib's main loop doing the same
// work (a record per message carrying window, message, parameters, time and
// pointer position, queued for one source of the loop, the window's
// procedure found by its handle and called),
// and sending one through a subclassed procedure beside calling it through
// a table. Both sides count every message their procedure saw.
#include <benchmark/benchmark.h>

#include <glib.h>

#include "bench/glib_queue.h"

#include <deque>
#include <unordered_map>

#include "platform/testing.h"
#include "platform/user.h"

namespace {

constexpr int kMessages = 1000000;
long g_count = 0;

LRESULT CALLBACK counting(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER) {
    g_count += static_cast<long>(w);
    return g_count;
  }
  return DefWindowProcA(h, m, w, l);
}

// Every posted message reached its procedure exactly once.
void checkCount(benchmark::State& st, long before) {
  if (g_count - before != static_cast<long>(st.iterations()) * kMessages)
    st.SkipWithError("not every message was dispatched once");
}

WNDPROC g_original = nullptr;
LRESULT CALLBACK subclass(HWND h, UINT m, WPARAM w, LPARAM l) {
  return CallWindowProcA(g_original, h, m, w, l);
}

HWND makeWindow() {
  bvTestReset();
  WNDCLASSA wc{};
  wc.lpfnWndProc = counting;
  wc.lpszClassName = "bench";
  RegisterClassA(&wc);
  bvTestUseRealClock(); // message times cost what they cost in the program
  return CreateWindowExA(0, "bench", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                         nullptr);
}

void PostAndDispatch_Ours(benchmark::State& st) {
  HWND h = makeWindow();
  auto once = [&] {
    for (int i = 0; i < kMessages; ++i)
      PostMessageA(h, WM_USER, 1, i);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&m);
  };
  once(); // one untimed run: the queue's first growth stays out
  const long before = g_count;
  for (auto _ : st)
    once();
  checkCount(st, before);
  st.SetItemsProcessed(st.iterations() * kMessages);
  DestroyWindow(h);
}
BENCHMARK(PostAndDispatch_Ours)->Unit(benchmark::kMillisecond);

// GLib's main loop doing the posting and dispatching as a GLib program
// queues work for a thread: one source of the thread's own GMainContext
// over a queue of message records, ready while the queue holds any, its
// dispatch taking each record and calling the window's procedure found by
// its handle. As a thread-safe post: a GAsyncQueue, each record allocated,
// the context woken when the queue was empty. Also with a plain queue of
// records without locks ("PlainQueue"), which no other thread may post to:
// a floor, not the same service.
std::unordered_map<HWND, WNDPROC>* g_procs = nullptr;

void callProc(const MSG& m) {
  auto it = g_procs->find(m.hwnd);
  if (it != g_procs->end()) it->second(m.hwnd, m.message, m.wParam, m.lParam);
}

using AsyncQueue = bvbench_glib::AsyncQueue<MSG, void (*)(const MSG&)>;

struct PlainQueue final : bvbench_glib::Queue {
  std::deque<MSG> queue;
  bool empty() override { return queue.empty(); }
  void post(const MSG& m) { queue.push_back(m); }
  void dispatchAll() override {
    while (!queue.empty()) {
      const MSG m = queue.front();
      queue.pop_front();
      callProc(m);
    }
  }
};

DWORD glibNow(gint64 start) {
  return static_cast<DWORD>((g_get_monotonic_time() - start) / 1000);
}

void postAndDispatchGLib(benchmark::State& st, bool plain) {
  std::unordered_map<HWND, WNDPROC> procs;
  HWND h = reinterpret_cast<HWND>(0x1230);
  procs[h] = counting;
  g_procs = &procs;
  GMainContext* ctx = g_main_context_new();
  g_main_context_push_thread_default(ctx);
  AsyncQueue async(ctx, callProc);
  PlainQueue unlocked;
  GSource* src =
      bvbench_glib::attach(plain ? static_cast<bvbench_glib::Queue*>(&unlocked) : &async, ctx);
  const gint64 start = g_get_monotonic_time();
  auto once = [&] {
    for (int i = 0; i < kMessages; ++i) {
      const MSG m{h, WM_USER, 1, i, glibNow(start), POINT{0, 0}};
      if (plain)
        unlocked.post(m);
      else
        async.post(m);
    }
    while (g_main_context_iteration(ctx, FALSE)) {
    }
  };
  once(); // one untimed run, as ours makes its queue's first growth
  const long before = g_count;
  for (auto _ : st)
    once();
  checkCount(st, before);
  g_source_destroy(src);
  g_source_unref(src);
  g_main_context_pop_thread_default(ctx);
  g_main_context_unref(ctx);
  st.SetItemsProcessed(st.iterations() * kMessages);
}

void PostAndDispatch_GLibAsyncQueue(benchmark::State& st) {
  postAndDispatchGLib(st, false);
}
BENCHMARK(PostAndDispatch_GLibAsyncQueue)->Unit(benchmark::kMillisecond);

void PostAndDispatch_GLibPlainQueue(benchmark::State& st) {
  postAndDispatchGLib(st, true);
}
BENCHMARK(PostAndDispatch_GLibPlainQueue)->Unit(benchmark::kMillisecond);

void SendSubclassed_Ours(benchmark::State& st) {
  HWND h = makeWindow();
  g_original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(subclass)));
  for (auto _ : st)
    benchmark::DoNotOptimize(SendMessageA(h, WM_USER, 1, 0));
  st.SetItemsProcessed(st.iterations());
  SetWindowLongPtrA(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_original));
  DestroyWindow(h);
}
BENCHMARK(SendSubclassed_Ours);

// A direct call through a table: the procedure found by handle and called,
// the subclass then calling the original.
void SendSubclassed_Table(benchmark::State& st) {
  std::unordered_map<HWND, WNDPROC> procs;
  HWND h = reinterpret_cast<HWND>(0x1230);
  g_original = counting;
  procs[h] = subclass;
  for (auto _ : st) {
    auto it = procs.find(h);
    benchmark::DoNotOptimize(it->second(h, WM_USER, 1, 0));
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(SendSubclassed_Table);

} // namespace

BENCHMARK_MAIN();
