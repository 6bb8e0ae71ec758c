// Queues of several threads: each window is answered on its own thread.
#include <atomic>

#include <gtest/gtest.h>

#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"

namespace {

// How long a thread may take to get there on a loaded machine.
constexpr DWORD kWaitMs = 60000;

std::atomic<DWORD> g_answeredOn{0};
std::atomic<int> g_timerTicks{0};

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
  case WM_USER: g_answeredOn = GetCurrentThreadId(); return static_cast<LRESULT>(w * 2);
  case WM_USER + 1: PostQuitMessage(static_cast<int>(w)); return 0;
  case WM_TIMER:
    ++g_timerTicks;
    KillTimer(h, w);
    PostQuitMessage(99);
    return 0;
  default: return DefWindowProcA(h, m, w, l);
  }
}

class ThreadsTest : public ::testing::Test {
protected:
  void SetUp() override {
    bvTestReset();
    g_answeredOn = 0;
    g_timerTicks = 0;
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "mt";
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
  void TearDown() override { bvTestReset(); }
};

struct Shared {
  HWND hwnd = nullptr;
  HANDLE ready = nullptr;
  int exitCode = 0;
};

// A thread with its own window and message loop.
DWORD WINAPI loopThread(LPVOID p) {
  auto* s = static_cast<Shared*>(p);
  s->hwnd =
      CreateWindowExA(0, "mt", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetEvent(s->ready);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0)
    DispatchMessageA(&m);
  s->exitCode = static_cast<int>(m.wParam);
  DestroyWindow(s->hwnd);
  return 0;
}

TEST_F(ThreadsTest, SendToAnotherThreadIsAnsweredThereWhileItWaits) {
  Shared s;
  s.ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD tid = 0;
  HANDLE t = CreateThread(nullptr, 0, loopThread, &s, 0, &tid);
  ASSERT_EQ(WaitForSingleObject(s.ready, kWaitMs), WAIT_OBJECT_0);
  EXPECT_EQ(GetWindowThreadProcessId(s.hwnd, nullptr), tid);
  // The other thread is blocked in GetMessage; the send wakes it.
  EXPECT_EQ(SendMessageA(s.hwnd, WM_USER, 21, 0), 42);
  EXPECT_EQ(g_answeredOn.load(), tid);
  // Sent again once this thread has looked the window up: answered there
  // still, never called here.
  g_answeredOn = 0;
  EXPECT_EQ(SendMessageA(s.hwnd, WM_USER, 4, 0), 8);
  EXPECT_EQ(g_answeredOn.load(), tid);
  // Windows of another thread cannot be destroyed from here.
  EXPECT_FALSE(DestroyWindow(s.hwnd));
  EXPECT_TRUE(PostMessageA(s.hwnd, WM_USER + 1, 5, 0));
  ASSERT_EQ(WaitForSingleObject(t, kWaitMs), WAIT_OBJECT_0);
  EXPECT_EQ(s.exitCode, 5);
  CloseHandle(t);
  CloseHandle(s.ready);
}

TEST_F(ThreadsTest, TimerSetHereTicksOnTheOwnersLoop) {
  Shared s;
  s.ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE t = CreateThread(nullptr, 0, loopThread, &s, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(s.ready, kWaitMs), WAIT_OBJECT_0);
  ASSERT_NE(SetTimer(s.hwnd, 3, 50, nullptr), 0u);
  // The fake clock moving on wakes the blocked loop, which takes the tick.
  bvTestAdvanceClock(50);
  ASSERT_EQ(WaitForSingleObject(t, kWaitMs), WAIT_OBJECT_0);
  EXPECT_EQ(g_timerTicks.load(), 1);
  EXPECT_EQ(s.exitCode, 99);
  CloseHandle(t);
  CloseHandle(s.ready);
}

DWORD WINAPI postsThreadMessage(LPVOID p) {
  PostThreadMessageA(*static_cast<DWORD*>(p), WM_APP, 7, 0);
  return 0;
}

TEST_F(ThreadsTest, ThreadMessagesReachTheThreadsQueue) {
  DWORD me = GetCurrentThreadId();
  MSG m;
  PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE); // this thread has a queue
  HANDLE t = CreateThread(nullptr, 0, postsThreadMessage, &me, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(t, kWaitMs), WAIT_OBJECT_0);
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_APP));
  EXPECT_EQ(m.hwnd, nullptr);
  EXPECT_EQ(m.wParam, 7u);
  CloseHandle(t);
  EXPECT_FALSE(PostThreadMessageA(0xFFFFFF, WM_APP, 0, 0));
}

DWORD WINAPI makesWindowAndEnds(LPVOID p) {
  *static_cast<HWND*>(p) =
      CreateWindowExA(0, "mt", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  return 0;
}

TEST_F(ThreadsTest, WindowsOfAnEndedThreadNoLongerKeepSendersWaiting) {
  HWND h = nullptr;
  HANDLE t = CreateThread(nullptr, 0, makesWindowAndEnds, &h, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(t, kWaitMs), WAIT_OBJECT_0);
  CloseHandle(t);
  ASSERT_NE(h, nullptr);
  g_answeredOn = 0;
  EXPECT_EQ(SendMessageA(h, WM_USER, 1, 0), 0);
  EXPECT_EQ(g_answeredOn.load(), 0u);
}

} // namespace
