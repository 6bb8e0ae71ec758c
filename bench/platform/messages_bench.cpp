// Posting and dispatching messages beside GLib's main loop doing the same
// work (a record per message carrying window, message, parameters, time and
// pointer position, the window's procedure found by its handle and called),
// and sending one through a subclassed procedure beside calling it through
// a table. Both sides count every message their procedure saw.
#include <benchmark/benchmark.h>

#include <glib.h>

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
  const long before = g_count;
  for (auto _ : st) {
    for (int i = 0; i < kMessages; ++i)
      PostMessageA(h, WM_USER, 1, i);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&m);
  }
  checkCount(st, before);
  st.SetItemsProcessed(st.iterations() * kMessages);
  DestroyWindow(h);
}
BENCHMARK(PostAndDispatch_Ours)->Unit(benchmark::kMillisecond);

// GLib's main loop doing the posting and dispatching: each message is a
// source carrying the record, attached to the thread's own GMainContext and
// dispatched by iterating the context, its callback finding the window's
// procedure by handle.
struct MessageSource {
  GSource base;
  MSG msg;
};

std::unordered_map<HWND, WNDPROC>* g_procs = nullptr;

gboolean alwaysReady(GSource*, gint* timeout) {
  *timeout = -1;
  return TRUE;
}

gboolean dispatchMessage(GSource* src, GSourceFunc, gpointer) {
  const MSG& m = reinterpret_cast<MessageSource*>(src)->msg;
  auto it = g_procs->find(m.hwnd);
  if (it != g_procs->end()) it->second(m.hwnd, m.message, m.wParam, m.lParam);
  return G_SOURCE_REMOVE;
}

GSourceFuncs g_messageFuncs = {alwaysReady, nullptr, dispatchMessage, nullptr, nullptr, nullptr};

DWORD glibNow(gint64 start) {
  return static_cast<DWORD>((g_get_monotonic_time() - start) / 1000);
}

void PostAndDispatch_GLib(benchmark::State& st) {
  std::unordered_map<HWND, WNDPROC> procs;
  HWND h = reinterpret_cast<HWND>(0x1230);
  procs[h] = counting;
  g_procs = &procs;
  GMainContext* ctx = g_main_context_new();
  g_main_context_push_thread_default(ctx);
  const gint64 start = g_get_monotonic_time();
  const long before = g_count;
  for (auto _ : st) {
    for (int i = 0; i < kMessages; ++i) {
      GSource* src = g_source_new(&g_messageFuncs, sizeof(MessageSource));
      reinterpret_cast<MessageSource*>(src)->msg =
          MSG{h, WM_USER, 1, i, glibNow(start), POINT{0, 0}};
      g_source_attach(src, ctx);
      g_source_unref(src);
    }
    while (g_main_context_iteration(ctx, FALSE)) {
    }
  }
  g_main_context_pop_thread_default(ctx);
  g_main_context_unref(ctx);
  checkCount(st, before);
  st.SetItemsProcessed(st.iterations() * kMessages);
}
BENCHMARK(PostAndDispatch_GLib)->Unit(benchmark::kMillisecond);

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
