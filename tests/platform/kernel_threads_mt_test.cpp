/*
 * Checks that messages, timers and events work between two threads. In the first test a worker
 * sets a timer on a window of the test's thread and sends it a message, and both must be handled
 * on the thread that made the window. The worker cannot end until that message is answered, so the
 * test's thread has to keep pumping while it waits. The second test passes control to a worker
 * through one event and back through another.
 */
#include <atomic>

#include <gtest/gtest.h>

#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"

namespace {

// How long a thread may take to get there on a loaded machine.
constexpr DWORD kWaitMs = 60000;

std::atomic<int> g_ticks{0};

LRESULT CALLBACK tickProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_TIMER) {
    ++g_ticks;
    return 0;
  }
  // Answers with the thread the procedure runs on, so that the sender can tell who handled its
  // message.
  if (m == WM_USER) return static_cast<LRESULT>(GetCurrentThreadId());
  return DefWindowProcA(h, m, w, l);
}

struct Args {
  HWND hwnd;
  HANDLE started;
  // Written by the worker and read by the test only after the worker has ended.
  LRESULT answeredOn;
};

DWORD WINAPI setsTimer(LPVOID p) {
  auto* a = static_cast<Args*>(p);
  // A timer set from this thread on a window of the other thread.
  SetTimer(a->hwnd, 1, 20, nullptr);
  // Blocks until the window's own thread takes the message.
  a->answeredOn = SendMessageA(a->hwnd, WM_USER, 0, 0);
  return 7;
}

TEST(KernelThreads, TimerFromAnotherThreadTicksOnTheWindowsThread) {
  bvTestReset();
  g_ticks = 0;
  WNDCLASSA wc{};
  wc.lpfnWndProc = tickProc;
  wc.lpszClassName = "ticks";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND h =
      CreateWindowExA(0, "ticks", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  Args args{h, nullptr, 0};
  DWORD tid = 0;
  HANDLE t = CreateThread(nullptr, 0, setsTimer, &args, 0, &tid);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(tid, GetCurrentThreadId());
  // Answer the sent message while waiting for the thread to end.
  MSG m;
  // Polls with no timeout instead of blocking: an endless wait would leave the worker's
  // SendMessage unanswered, and neither thread would go on.
  while (WaitForSingleObject(t, 0) == static_cast<DWORD>(WAIT_TIMEOUT)) {
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&m);
    Sleep(1);
  }
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(args.answeredOn, static_cast<LRESULT>(GetCurrentThreadId())); // answered here
  EXPECT_TRUE(CloseHandle(t));
  // The timer's period is 20, so moving the test clock by 20 makes it due exactly once.
  bvTestAdvanceClock(20);
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&m);
  EXPECT_EQ(g_ticks.load(), 1);
  DestroyWindow(h);
  UnregisterClassA("ticks", nullptr);
  bvTestReset();
}

DWORD WINAPI waitsThenSignals(LPVOID p) {
  auto* ev = static_cast<HANDLE*>(p);
  WaitForSingleObject(ev[0], INFINITE);
  SetEvent(ev[1]);
  return 0;
}

TEST(KernelThreads, EventsHandOverBetweenThreads) {
  HANDLE ev[2] = {CreateEventA(nullptr, FALSE, FALSE, nullptr),
                  CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  HANDLE t = CreateThread(nullptr, 0, waitsThenSignals, ev, 0, nullptr);
  // The worker still waits for ev[0], so nothing can have set ev[1] yet.
  EXPECT_EQ(WaitForSingleObject(ev[1], 20), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(ev[0]);
  EXPECT_EQ(WaitForSingleObject(ev[1], kWaitMs), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(t, kWaitMs), WAIT_OBJECT_0);
  CloseHandle(t);
  CloseHandle(ev[0]);
  CloseHandle(ev[1]);
}

} // namespace
