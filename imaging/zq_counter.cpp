// Progress counters. Messages are not copied: a phase's text must outlive
// the phase. Nested begins share the slot that has not counted yet.
#include "imaging/zq_counter.h"

#include "imaging/zq.h"
#include "imaging/zq_reason.h"

namespace {
// Reports the progress of nested phases to one callback through a fixed table of slots. A phase
// begins, sets its total, steps and ends, using the slot index it got from zqCounterBegin. Later
// calls pass through validUsed, so -1 or the index of a cleared slot does nothing.
struct CounterSlot {
  int total;
  int current;
  int nesting;
  const char* message;
};
constexpr int kSlots = 10;
CounterSlot g_slots[kSlots];
ZqCounterCallback g_callback = nullptr;
void* g_user = nullptr;

void clearSlots() {
  for (CounterSlot& s : g_slots)
    s = CounterSlot{};
}

bool validUsed(int id) {
  return id >= 0 && id < kSlots && g_callback && g_slots[id].nesting > 0;
}
} // namespace

void zqCounterSetCallback(ZqCounterCallback callback, void* user) {
  g_callback = callback;
  g_user = user;
  clearSlots();
}

// A slot in use is shared while its current is 0; once it has counted, a nested begin moves on to
// the next such slot. Only the outermost begin is reported. The result is -1 when no slot
// qualifies.
int zqCounterBegin(const char* message) {
  if (!g_callback) return -1;
  for (int id = 0; id < kSlots; ++id) {
    CounterSlot& s = g_slots[id];
    if (s.nesting == 0 || s.current == 0) {
      s.nesting++;
      if (s.nesting == 1) {
        s.message = message;
        g_callback(id, g_user, message, -1);
      }
      return id;
    }
  }
  return -1;
}

// Each begin needs its own end: inner ends only lower the nesting, and the last one reports 1001
// and frees the slot.
void zqCounterEnd(int id) {
  if (!validUsed(id)) return;
  CounterSlot& s = g_slots[id];
  if (s.nesting == 1) {
    g_callback(id, g_user, nullptr, 1001);
    s = CounterSlot{};
  } else {
    s.nesting--;
  }
}

void zqCounterTotal(int id, int total, const char* message) {
  if (!validUsed(id)) return;
  g_slots[id].total = total > 0 ? total : 0;
  g_slots[id].message = message;
  g_slots[id].current = 0;
}

// With a total of 4 the steps report 250, 500, 750 and 1000. The text goes out with the first step
// only, so it is chosen before current rises. Reaching the total resets current, which makes the
// slot shareable again.
int zqCounterInc(int id) {
  if (!validUsed(id) || g_slots[id].total == 0) return 1;
  CounterSlot& s = g_slots[id];
  const char* text = s.current == 0 ? s.message : nullptr;
  s.current++;
  int progress = int((long long)s.current * 1000 / s.total);
  if (s.current >= s.total) s.current = 0;
  if (g_callback(id, g_user, text, progress)) return 1;
  // Every format answers a stop with 7; the reason says who asked.
  zqFail(ZQ_ERR_STOPPED, "stopped by the progress callback");
  return 0;
}
