// The timer class on the fake clock: ticks at the period, one native timer
// per running element, TIME read at the start, the 32-slot limit, timers
// freed by destroy and by the toolkit's close. Other threads: timer_mt_test.
#include "timer_fixture.h"

namespace {

using namespace timer_test;

using drv_test::DriverTest;

// An element's id is its timer slot while it runs and -1 while it is stopped. With a period of 20,
// 100 steps of 1 ms give 5 ticks, and after the stop another 100 add none.
TEST_F(TimerTest, TicksAtThePeriodOnTheHiddenWindow) {
  VokElement* t = timer("20");
  EXPECT_STREQ(VokClassNameOf(t), "timer");
  EXPECT_EQ(t->type, vokTypeUser);
  EXPECT_EQ(t->id, -1);
  HWND hidden = vokwinTimerWindow();
  ASSERT_NE(hidden, nullptr);
  char cls[32] = "", title[32] = "";
  GetClassNameA(hidden, cls, sizeof cls);
  GetWindowTextA(hidden, title, sizeof title);
  EXPECT_STREQ(cls, "BUTTON");
  EXPECT_STREQ(title, "dummy");
  EXPECT_FALSE(IsWindowEnabled(hidden));
  EXPECT_FALSE(IsWindowVisible(hidden));

  VokSetAttribute(t, "RUN", "YES");
  EXPECT_EQ(t->id, 0);
  run(100);
  EXPECT_EQ(ticks.load(), 5);
  EXPECT_EQ(lastTicked, t);
  VokSetAttribute(t, "RUN", "NO");
  EXPECT_EQ(t->id, -1);
  run(100);
  EXPECT_EQ(ticks.load(), 5);
}

TEST_F(TimerTest, StartRules) {
  struct Row {
    const char* name;
    const char* time;
    const char* run;
    bool runs;
  };
  const Row rows[] = {
      {"runs", "20", "YES", true},           {"only exactly YES", "20", "yes", false},
      {"ON is not YES", "20", "ON", false},  {"time unset", nullptr, "YES", false},
      {"time zero", "0", "YES", false},      {"time not a number", "soon", "YES", false},
      {"negative time", "-5", "YES", false},
  };
  for (const Row& r : rows) {
    VokElement* t = timer("1");
    // Replaces the valid time the helper set. The null in the "time unset" row takes the attribute
    // away.
    VokSetAttribute(t, "TIME", r.time);
    VokSetAttribute(t, "RUN", r.run);
    EXPECT_EQ(t->id >= 0, r.runs) << r.name;
    EXPECT_EQ(vokwinTimerRunning(), r.runs ? 1 : 0) << r.name;
    // Stopping here brings the count of running timers back to 0 for the next row.
    VokSetAttribute(t, "RUN", "NO");
  }
}

TEST_F(TimerTest, RunTwiceStartsOneTimerAndTimeCountsAtTheNextStart) {
  VokElement* t = timer("20");
  VokSetAttribute(t, "RUN", "YES");
  VokSetAttribute(t, "RUN", "YES");
  EXPECT_EQ(vokwinTimerRunning(), 1);
  // The period in use stays at 20, giving 5 ticks in 100 ms. After the restart it is 50, giving 2.
  VokSetAttribute(t, "TIME", "50"); // no effect while running
  run(100);
  EXPECT_EQ(ticks.load(), 5);
  VokSetAttribute(t, "RUN", "NO");
  VokSetAttribute(t, "RUN", "YES");
  ticks = 0;
  run(100);
  EXPECT_EQ(ticks.load(), 2);
}

TEST_F(TimerTest, ThirtyThreeTimersAndDestroyFreesTheSlot) {
  std::vector<VokElement*> all;
  for (int i = 0; i < 33; ++i) {
    VokElement* t = timer("10");
    VokSetAttribute(t, "RUN", "YES");
    all.push_back(t);
  }
  EXPECT_EQ(vokwinTimerRunning(), 32);
  EXPECT_EQ(all[31]->id, 31);
  EXPECT_EQ(all[32]->id, -1) << "the 33rd does not start";
  // The fixture must let go of the element first, or it would be left holding a destroyed one.
  forget(all[5]);
  VokDestroy(all[5]);
  EXPECT_EQ(vokwinTimerRunning(), 31);
  VokSetAttribute(all[32], "RUN", "YES");
  EXPECT_EQ(all[32]->id, 5) << "the lowest free slot";
  run(10);
  // 31 of the first timers and the one now in slot 5 are running, and each ticks once in 10 ms.
  EXPECT_EQ(ticks.load(), 32);
}

TEST_F(TimerTest, RunningTimersDieWithTheToolkit) {
  // Not handed to the fixture, because the test destroys it itself, while it is still running.
  VokElement* t = VokCreateTimer();
  VokSetAttribute(t, "TIME", "10");
  VokSetAttribute(t, "RUN", "YES");
  EXPECT_EQ(vokwinTimerRunning(), 1);
  VokDestroy(t);
  VokClose();
  // The hidden timer window must be gone as well; reopening then has to make a new one, with no
  // timer running.
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::Window), 0u);
  ASSERT_EQ(VokOpen(), 0);
  EXPECT_EQ(vokwinTimerRunning(), 0);
  EXPECT_NE(vokwinTimerWindow(), nullptr);
  drv_test::registerCallbacks();
}

} // namespace
