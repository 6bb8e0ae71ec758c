/*
 * Drives the progress counters through a recording callback and checks which reports arrive, in
 * what order and with which texts. The fixture empties the shared call list before installing the
 * recorder and removes the callback afterwards, so no test sees another's reports. A counter's
 * life runs begin, total, steps, end, with progress going from -1 through thousandths to 1001.
 */
#include "imaging/zq_counter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
struct Call {
  int id;
  std::string text;
  bool has_text;
  int progress;
};
std::vector<Call> g_calls;
int g_stop_at = -1;

// Answers 0 only when the progress equals g_stop_at. The resting value -1 also matches a begin's
// report, but no step's.
int record(int id, void* user, const char* text, int progress) {
  EXPECT_EQ(user, &g_calls);
  // A null text is stored as an empty string, so has_text keeps the two apart.
  g_calls.push_back({id, text ? text : "", text != nullptr, progress});
  return progress == g_stop_at ? 0 : 1;
}

class Counters : public ::testing::Test {
protected:
  void SetUp() override {
    g_calls.clear();
    g_stop_at = -1;
    zqCounterSetCallback(record, &g_calls);
  }
  void TearDown() override { zqCounterSetCallback(nullptr, nullptr); }
};
} // namespace

TEST(CountersInert, WithoutCallbackEverythingGoesOn) {
  zqCounterSetCallback(nullptr, nullptr);
  int id = zqCounterBegin("file.jpg");
  EXPECT_EQ(id, -1);
  zqCounterTotal(id, 10, "Reading...");
  // The inert id -1 still answers 1, so a loop that stops on 0 runs on without a callback.
  EXPECT_EQ(zqCounterInc(id), 1);
  zqCounterEnd(id);
}

TEST_F(Counters, PhaseOfFourReportsQuartersWithTheTextFirst) {
  int id = zqCounterBegin("name");
  ASSERT_EQ(id, 0);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].progress, -1);
  EXPECT_EQ(g_calls[0].text, "name");
  zqCounterTotal(id, 4, "Reading KRN...");
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(zqCounterInc(id), 1);
  ASSERT_EQ(g_calls.size(), 5u);
  // Step i of 4 reports i * 1000 / 4, so the first gives 250 and the last 1000.
  const int expected[] = {250, 500, 750, 1000};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(g_calls[1 + i].progress, expected[i]);
    EXPECT_EQ(g_calls[1 + i].has_text, i == 0);
  }
  EXPECT_EQ(g_calls[1].text, "Reading KRN...");
  zqCounterEnd(id);
  EXPECT_EQ(g_calls.back().progress, 1001);
  EXPECT_FALSE(g_calls.back().has_text);
}

TEST_F(Counters, NestedBeginsShareASlotUntilTheLastEnd) {
  int a = zqCounterBegin("outer");
  int b = zqCounterBegin("inner");
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(g_calls.size(), 1u); // only the first begin reports
  zqCounterEnd(b);
  EXPECT_EQ(g_calls.size(), 1u);
  zqCounterEnd(a);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[1].progress, 1001);
  EXPECT_EQ(zqCounterBegin("again"), 0); // the slot is free again
}

TEST_F(Counters, AnEleventhCounterIsInert) {
  int ids[10];
  for (int i = 0; i < 10; ++i) {
    ids[i] = zqCounterBegin("x");
    zqCounterTotal(ids[i], 2, "step");
    zqCounterInc(ids[i]); // counted a step: the next begin takes another slot
    EXPECT_EQ(ids[i], i);
  }
  // All ten slots are held by counters that have stepped but not ended.
  int extra = zqCounterBegin("eleventh");
  EXPECT_EQ(extra, -1);
  EXPECT_EQ(zqCounterInc(extra), 1);
  for (int id : ids)
    zqCounterEnd(id);
}

TEST_F(Counters, ACallbackAnsweringZeroStopsTheStep) {
  g_stop_at = 500;
  int id = zqCounterBegin("f");
  zqCounterTotal(id, 4, "w");
  EXPECT_EQ(zqCounterInc(id), 1); // 250
  EXPECT_EQ(zqCounterInc(id), 0); // 500: stop
  zqCounterEnd(id);
}
