// Posting and dispatching messages, and sending one through a subclassed
// procedure, beside a plain std::deque and function-call loop doing the
// same work: a record per message carrying window, message, parameters,
// time and pointer position, the window's procedure found by its handle,
// and the procedure called.
#include <benchmark/benchmark.h>

#include <chrono>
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

void PostAndDispatch_Platform(benchmark::State& st) {
  HWND h = makeWindow();
  for (auto _ : st) {
    for (int i = 0; i < kMessages; ++i)
      PostMessageA(h, WM_USER, 1, i);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&m);
  }
  benchmark::DoNotOptimize(g_count);
  st.SetItemsProcessed(st.iterations() * kMessages);
  DestroyWindow(h);
}
BENCHMARK(PostAndDispatch_Platform)->Unit(benchmark::kMillisecond);

struct Peer {
  std::deque<MSG> queue;
  std::unordered_map<HWND, WNDPROC> procs;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  DWORD now() const {
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
  }
};

void PostAndDispatch_DequePeer(benchmark::State& st) {
  Peer p;
  HWND h = reinterpret_cast<HWND>(0x1230);
  p.procs[h] = counting;
  for (auto _ : st) {
    for (int i = 0; i < kMessages; ++i)
      p.queue.push_back(MSG{h, WM_USER, 1, i, p.now(), POINT{0, 0}});
    while (!p.queue.empty()) {
      MSG m = p.queue.front();
      p.queue.pop_front();
      auto it = p.procs.find(m.hwnd);
      if (it != p.procs.end()) it->second(m.hwnd, m.message, m.wParam, m.lParam);
    }
  }
  benchmark::DoNotOptimize(g_count);
  st.SetItemsProcessed(st.iterations() * kMessages);
}
BENCHMARK(PostAndDispatch_DequePeer)->Unit(benchmark::kMillisecond);

void SendSubclassed_Platform(benchmark::State& st) {
  HWND h = makeWindow();
  g_original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(subclass)));
  for (auto _ : st)
    benchmark::DoNotOptimize(SendMessageA(h, WM_USER, 1, 0));
  st.SetItemsProcessed(st.iterations());
  SetWindowLongPtrA(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_original));
  DestroyWindow(h);
}
BENCHMARK(SendSubclassed_Platform);

void SendSubclassed_CallPeer(benchmark::State& st) {
  Peer p;
  HWND h = reinterpret_cast<HWND>(0x1230);
  g_original = counting;
  p.procs[h] = subclass;
  for (auto _ : st) {
    auto it = p.procs.find(h);
    benchmark::DoNotOptimize(it->second(h, WM_USER, 1, 0));
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(SendSubclassed_CallPeer);

} // namespace

BENCHMARK_MAIN();
