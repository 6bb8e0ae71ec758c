/*
 * Checks the order in which the thread's message queue hands messages out, and what filters,
 * timers, hooks, a quit and mouse tracking do to it. A case usually makes windows, empties the
 * queue of what their creation left, causes events and then compares either the messages retrieved
 * or those the recorder saw dispatched. Time moves only through the fake clock, so a timer comes
 * due at an exact tick. Emptying the queue first matters, since a leftover paint would otherwise
 * turn up among the expected messages.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/user_recorder.h"

namespace {

using Msgs = std::vector<UINT>;

// Takes every message (removing it) until the queue is empty or WM_QUIT.
Msgs drain(int limit = 100) {
  Msgs out;
  MSG m;
  // The limit ends the loop even if a message keeps coming back, as WM_PAINT does while its window
  // stays invalid. It is tested first, so no message is taken once it is used up.
  while (limit-- > 0 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    out.push_back(m.message);
    // Stops before dispatching. Whatever ranks below the quit stays queued for the next call,
    // which the priority case relies on.
    if (m.message == WM_QUIT) break;
    DispatchMessageA(&m);
  }
  return out;
}

TEST_F(WindowTest, RetrievalFollowsWindowsPriorities) {
  HWND h = top();
  drain(); // the first paint
  // The five events are caused in the exact reverse of the order expected: timer, paint, quit,
  // key, posted message. A queue that simply kept order of arrival would fail.
  SetTimer(h, 1, 10, nullptr);
  bvTestAdvanceClock(10);
  InvalidateRect(h, nullptr, TRUE);
  PostQuitMessage(3);
  // Keys go to the window with the focus, so this has to come before the key.
  SetFocus(h);
  bvTestKey('A', true); // input
  PostMessageA(h, WM_USER, 0, 0);
  Msgs got = drain();
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0], static_cast<UINT>(WM_USER));    // posted
  EXPECT_EQ(got[1], static_cast<UINT>(WM_KEYDOWN)); // input
  EXPECT_EQ(got[2], static_cast<UINT>(WM_QUIT));    // quit, before paint and timer
  // The first drain stopped at the quit, so the paint and the timer are still to come, in that
  // order.
  got = drain();
  EXPECT_EQ(got, (Msgs{WM_PAINT, WM_TIMER}));
}

TEST_F(WindowTest, QuitCoalescesWithTheLastCode) {
  PostQuitMessage(1);
  PostQuitMessage(2);
  MSG m;
  // GetMessage returns zero for WM_QUIT, so false here means that the quit was retrieved.
  EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 2u);
  // Two requests leave a single quit, which is already gone.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, TestPumpDispatchesUpToTheQuit) {
  HWND h = top();
  drain();
  PostMessageA(h, WM_USER, 0, 0);
  PostMessageA(h, WM_USER + 1, 0, 0);
  PostQuitMessage(4);
  rec.log.clear();
  // Two messages were dispatched; the quit ends the pump and is not counted.
  EXPECT_EQ(bvTestPump(), 2);
  EXPECT_EQ(rec.of(h), (Msgs{WM_USER, WM_USER + 1}));
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)); // the quit is left for the loop
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(bvTestPump(), 0);
  EXPECT_EQ(bvTestCountClasses(), 2u);
}

TEST_F(WindowTest, PeekFiltersAndLeavesOthers) {
  HWND a = top(), b = top();
  drain();
  PostMessageA(a, WM_USER + 1, 0, 0);
  PostMessageA(b, WM_USER + 2, 0, 0);
  PostMessageA(nullptr, WM_USER + 3, 0, 0);
  MSG m;
  // The message for a was posted earlier and is passed over, not removed: it is the one retrieved
  // at the end.
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2));
  ASSERT_TRUE(
      PeekMessageA(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE)); // thread messages only
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 3));
  EXPECT_EQ(m.hwnd, nullptr);
  // The range from WM_USER + 5 to WM_USER + 9 does not hold the message still waiting, which is
  // WM_USER + 1.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_USER + 5, WM_USER + 9, PM_REMOVE));
  // PM_NOREMOVE leaves the message in place, so the next call can retrieve it again.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
  EXPECT_EQ(m.hwnd, a);
}

TEST_F(WindowTest, MessagesOfADestroyedWindowAreDropped) {
  HWND h = top();
  drain();
  PostMessageA(h, WM_USER, 0, 0);
  SetTimer(h, 5, 10, nullptr);
  // Both the message already posted and the timer have to go with the window. The 50 ticks that
  // follow would otherwise make the 10-tick timer due.
  DestroyWindow(h);
  bvTestAdvanceClock(50);
  EXPECT_EQ(drain(), Msgs{});
}

TEST_F(WindowTest, TimersFireOnTheFakeClockOncePerDueTime) {
  HWND h = top();
  drain();
  EXPECT_EQ(SetTimer(h, 7, 100, nullptr), 7u);
  // One tick short of the period: nothing may fire at 99, and the next single tick makes it 100.
  bvTestAdvanceClock(99);
  EXPECT_EQ(drain(), Msgs{});
  bvTestAdvanceClock(1);
  rec.log.clear();
  EXPECT_EQ(drain(), Msgs{WM_TIMER});
  ASSERT_EQ(rec.of(h, {WM_TIMER}).size(), 1u);
  EXPECT_EQ(rec.log.back().wp, 7u);
  // Late ticks do not pile up: one WM_TIMER however long it was.
  bvTestAdvanceClock(1000);
  // Ten periods of 100 have passed, yet one message comes.
  EXPECT_EQ(drain(), Msgs{WM_TIMER});
  EXPECT_TRUE(KillTimer(h, 7));
  // The second call finds no such timer and has to say so.
  EXPECT_FALSE(KillTimer(h, 7));
  bvTestAdvanceClock(1000);
  EXPECT_EQ(drain(), Msgs{});
}

TEST_F(WindowTest, TimerProcedureIsCalledByDispatch) {
  // Static, because the procedure is a member of a local struct and cannot use the test's ordinary
  // variables. It outlives a run, hence the clear.
  static std::vector<UINT_PTR> ticks;
  ticks.clear();
  struct T {
    static void CALLBACK proc(HWND, UINT msg, UINT_PTR id, DWORD) {
      // A call with another message would be stored as 0, which no valid timer identifier equals,
      // so the comparison below would catch it.
      ticks.push_back(msg == WM_TIMER ? id : 0);
    }
  };
  // Without a window the identifier passed in is not used; the one returned is needed to recognise
  // the tick and to stop the timer.
  UINT_PTR id = SetTimer(nullptr, 0, 20, &T::proc);
  ASSERT_NE(id, 0u);
  bvTestAdvanceClock(20);
  drain();
  EXPECT_EQ(ticks, (std::vector<UINT_PTR>{id}));
  // A forged WM_TIMER naming an unknown procedure calls nothing.
  MSG fake{nullptr, WM_TIMER, 999, reinterpret_cast<LPARAM>(&T::proc), 0, {0, 0}};
  // The procedure's address is a real one, but no timer 999 was set, so the address alone must not
  // be enough to get it called.
  DispatchMessageA(&fake);
  EXPECT_EQ(ticks.size(), 1u);
  KillTimer(nullptr, id);
}

TEST_F(WindowTest, GetMessageHookMayChangeTheMessage) {
  HWND h = top();
  drain();
  static std::vector<WPARAM> removeFlags;
  static HHOOK hook;
  removeFlags.clear();
  struct Hk {
    static LRESULT CALLBACK proc(int code, WPARAM wp, LPARAM lp) {
      auto* m = reinterpret_cast<MSG*>(lp);
      // For this hook wParam tells whether the message is being removed or only looked at.
      removeFlags.push_back(wp);
      if (m->message == WM_USER) m->message = WM_USER + 50;
      return CallNextHookEx(hook, code, wp, lp);
    }
  };
  hook = SetWindowsHookExA(WH_GETMESSAGE, &Hk::proc, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  PostMessageA(h, WM_USER, 0, 0);
  MSG m;
  // The same message passes the hook twice, first looked at and then taken, which gives the two
  // flags compared below.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 50));
  EXPECT_EQ(removeFlags, (std::vector<WPARAM>{PM_NOREMOVE, PM_REMOVE}));
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  EXPECT_FALSE(UnhookWindowsHookEx(hook));
  // With the hook gone the same message must come through unchanged.
  PostMessageA(h, WM_USER, 0, 0);
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  EXPECT_EQ(SetWindowsHookExA(2, &Hk::proc, nullptr, 0), nullptr); // other kinds are not offered
}

// Each hook passes the message on; the chain a message goes down follows
// every hook set and removed, also between two messages of one loop.
TEST_F(WindowTest, GetMessageHooksChainFollowsEveryChange) {
  HWND h = top();
  drain();
  static std::string seen;
  static HHOOK hooks[3];
  struct Hk {
    // Adds the hook's letter before passing on, so the string reads in the order of the calls. It
    // passes on with its own handle, from which the next hook is found; hooks[k] must therefore
    // hold the current handle.
    static LRESULT pass(int k, int code, WPARAM wp, LPARAM lp) {
      seen += static_cast<char>('a' + k);
      return CallNextHookEx(hooks[k], code, wp, lp);
    }
    static LRESULT CALLBACK a(int code, WPARAM wp, LPARAM lp) { return pass(0, code, wp, lp); }
    static LRESULT CALLBACK b(int code, WPARAM wp, LPARAM lp) { return pass(1, code, wp, lp); }
    static LRESULT CALLBACK c(int code, WPARAM wp, LPARAM lp) { return pass(2, code, wp, lp); }
  };
  // Sends one message through the hooks and returns the letters they left. Removing it leaves
  // nothing behind for the next call.
  auto chain = [&] {
    seen.clear();
    PostMessageA(h, WM_USER, 0, 0);
    MSG m;
    EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    return seen;
  };
  hooks[0] = SetWindowsHookExA(WH_GETMESSAGE, &Hk::a, nullptr, GetCurrentThreadId());
  EXPECT_EQ(chain(), "a");
  hooks[1] = SetWindowsHookExA(WH_GETMESSAGE, &Hk::b, nullptr, GetCurrentThreadId());
  // The newest hook is called first.
  EXPECT_EQ(chain(), "ba");
  EXPECT_EQ(chain(), "ba");
  ASSERT_TRUE(UnhookWindowsHookEx(hooks[0]));
  EXPECT_EQ(chain(), "b");
  hooks[2] = SetWindowsHookExA(WH_GETMESSAGE, &Hk::c, nullptr, GetCurrentThreadId());
  // Setting a again makes it the newest, although it was the first one set before: newest to
  // oldest is now a, c, b.
  hooks[0] = SetWindowsHookExA(WH_GETMESSAGE, &Hk::a, nullptr, GetCurrentThreadId());
  EXPECT_EQ(chain(), "acb");
  // Takes a hook out of the middle, so a has to be joined to b.
  ASSERT_TRUE(UnhookWindowsHookEx(hooks[2]));
  EXPECT_EQ(chain(), "ab");
  // A hook no longer set has no next one.
  EXPECT_EQ(CallNextHookEx(hooks[2], HC_ACTION, 0, 0), 0);
  ASSERT_TRUE(UnhookWindowsHookEx(hooks[0]));
  ASSERT_TRUE(UnhookWindowsHookEx(hooks[1]));
  EXPECT_EQ(chain(), "");
}
TEST_F(WindowTest, MouseLeaveComesBeforeTheNextWindowsMove) {
  HWND h = top(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
  HWND a = child(h, 1, 0, 0, 100, 100), b = child(h, 2, 100, 0, 100, 100);
  // The pointer has to be inside a before tracking starts, since leaving is what is being tracked.
  bvTestMouseMove(10, 10);
  drain();
  TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, a, HOVER_DEFAULT};
  EXPECT_TRUE(TrackMouseEvent(&t));
  rec.log.clear();
  // Child a covers x from 0 to 99 and b from 100 to 199, so 150 is in b.
  bvTestMouseMove(150, 10);
  drain();
  auto seq = rec.pairs({WM_MOUSELEAVE, WM_MOUSEMOVE});
  ASSERT_EQ(seq.size(), 2u);
  EXPECT_EQ(seq[0], std::make_pair(a, static_cast<UINT>(WM_MOUSELEAVE)));
  EXPECT_EQ(seq[1], std::make_pair(b, static_cast<UINT>(WM_MOUSEMOVE)));
  // Tracking ends with the leave.
  rec.log.clear();
  // Goes from a to b once more without a new request, so no second leave may come.
  bvTestMouseMove(10, 10);
  bvTestMouseMove(150, 10);
  drain();
  EXPECT_TRUE(rec.of(nullptr, {WM_MOUSELEAVE}).empty());
}

} // namespace
