// The timer tests' fixture: a registered "tick" callback that counts its
// calls (atomically: the multi-threaded tests read it from other threads)
// and may close the loop at a given count, and the fake clock stepped by 1 ms.
#pragma once

#include <atomic>

#include "driver_fixture.h"

namespace timer_test {

using drv_test::DriverTest;

inline std::atomic<int> ticks{0};
inline VokElement* lastTicked = nullptr;
inline int tickClosesAt = 0;

inline int onTick(VokElement* timer) {
  ++ticks;
  lastTicked = timer;
  return tickClosesAt && ticks >= tickClosesAt ? VOK_CLOSE : VOK_DEFAULT;
}

class TimerTest : public DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp();
    ticks = 0;
    lastTicked = nullptr;
    tickClosesAt = 0;
    VokRegisterFunction("tick", vokFn(&onTick));
  }
  VokElement* timer(const char* time) {
    VokElement* t = keep(VokCreateTimer());
    VokSetAttribute(t, "TIME", time);
    VokSetAttribute(t, "ACTION_CB", "tick");
    return t;
  }
  // Advances the fake clock in steps of 1 ms, handling what comes due.
  static void run(int ms) {
    for (int i = 0; i < ms; ++i) {
      bvTestAdvanceClock(1);
      VokFlushEvents();
    }
  }
};

} // namespace timer_test
