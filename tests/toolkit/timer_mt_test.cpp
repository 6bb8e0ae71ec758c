// A 20 ms timer on the real clock, started and stopped by another thread
// while the toolkit's loop runs an idle function: its ticks come on the
// toolkit's thread, and their mean period stays within 2 ms of 20 ms.
// The figures of lateness under load are measured in bench/toolkit.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "driver_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using drv_test::DriverTest;

std::vector<Clock::time_point> tickTimes;
std::atomic<bool> wrongThread{false};
std::thread::id toolkitThread;
std::atomic<int> tickCount{0};
std::atomic<bool> finished{false};

int onTick(VokElement*) {
  if (std::this_thread::get_id() != toolkitThread) wrongThread = true;
  tickTimes.push_back(Clock::now());
  ++tickCount;
  return VOK_DEFAULT;
}

int idle() {
  if (finished) return VOK_CLOSE;
  std::this_thread::yield();
  return VOK_DEFAULT;
}

TEST_F(DriverTest, TwentyMillisecondTimerStartedAndStoppedFromAnotherThread) {
  bvTestUseRealClock();
  toolkitThread = std::this_thread::get_id();
  tickTimes.clear();
  tickTimes.reserve(256);
  tickCount = 0;
  finished = false;
  wrongThread = false;
  VokRegisterFunction("tick", vokFn(&onTick));
  VokElement* t = keep(VokCreateTimer());
  VokSetAttribute(t, "TIME", "20");
  VokSetAttribute(t, "ACTION_CB", "tick");
  VokSetAttribute(t, "RUN", "NO");
  VokElement* d = keep(VokCreateDialog(VokCreateLabel("timer")));
  ASSERT_EQ(VokShow(d), 0);
  VokRegisterFunction("vok-idle", vokFn(&idle));

  int ticksWhileStopped = -1;
  std::thread other([&] {
    VokSetAttribute(t, "RUN", "YES");
    while (tickCount < 51)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    VokSetAttribute(t, "RUN", "NO");
    // A tick may be under way as the stop is carried out.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    int n = tickCount;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ticksWhileStopped = tickCount - n;
    finished = true;
  });
  EXPECT_EQ(VokMainLoop(), 0);
  other.join();
  VokRegisterFunction("vok-idle", nullptr);

  EXPECT_FALSE(wrongThread) << "every tick runs on the toolkit's thread";
  EXPECT_EQ(ticksWhileStopped, 0) << "the stop from the other thread took effect";
  ASSERT_GE(tickTimes.size(), 51u);
  // The mean of the 50 periods without the 5 longest and 5 shortest: a
  // thread preempted on a busy machine delays one tick and hurries the
  // next, which says nothing of the timer.
  std::vector<double> periods;
  for (size_t k = 1; k <= 50; ++k)
    periods.push_back(
        std::chrono::duration<double, std::milli>(tickTimes[k] - tickTimes[k - 1]).count());
  std::sort(periods.begin(), periods.end());
  double sum = 0;
  for (size_t k = 5; k < 45; ++k)
    sum += periods[k];
  double mean = sum / 40;
  EXPECT_NEAR(mean, 20.0, 2.0) << "trimmed mean period over 50 ticks";
  EXPECT_EQ(t->id, -1);
}

} // namespace
