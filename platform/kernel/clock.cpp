// The millisecond clock behind timeGetTime, GetTickCount, message times and
// timers. Tests switch to a fake clock so that time-dependent behaviour
// (timers, double clicks) is exact and repeatable.
#include "platform/kernel/clock.h"

#include <atomic>
#include <chrono>

#include "platform/kernel.h"

namespace {

std::atomic<bool> g_fake{false};
std::atomic<DWORD> g_fakeNow{0};

std::chrono::steady_clock::time_point start() {
  static const auto t = std::chrono::steady_clock::now();
  return t;
}

} // namespace

DWORD bvClockNow() {
  if (g_fake.load()) return g_fakeNow.load();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  start());
  // Wraps at 2^32 ms like the Windows clocks.
  return static_cast<DWORD>(ms.count());
}

void bvClockSetFake(bool fake, DWORD startAt) {
  g_fakeNow.store(startAt);
  g_fake.store(fake);
}

bool bvClockIsFake() {
  return g_fake.load();
}

void bvClockAdvance(DWORD ms) {
  g_fakeNow.fetch_add(ms);
}

DWORD timeGetTime() {
  return bvClockNow();
}
DWORD GetTickCount() {
  return bvClockNow();
}
UINT timeBeginPeriod(UINT) {
  return TIMERR_NOERROR;
}
UINT timeEndPeriod(UINT) {
  return TIMERR_NOERROR;
}
