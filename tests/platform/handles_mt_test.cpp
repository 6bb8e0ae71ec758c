// The handle table read without a lock while other threads make and free
// handles: a reader sees a live handle's own object or nothing, never
// another handle's, and no value is ever handed out twice.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "platform/handles.h"

namespace {

struct Tagged {
  int owner;
  int serial;
};

TEST(HandlesThreads, LookupsDuringChurnSeeTheirOwnObjectOrNothing) {
  constexpr int kWriters = 3, kRounds = 4000;
  // Handles every writer made, in order; read by the readers as they go.
  std::vector<std::vector<void*>> made(kWriters, std::vector<void*>(kRounds, nullptr));
  std::vector<std::vector<Tagged>> objects(kWriters, std::vector<Tagged>(kRounds));
  std::vector<std::atomic<int>> published(kWriters);
  std::atomic<bool> done{false};
  std::atomic<long> wrong{0}, seen{0};

  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w)
    threads.emplace_back([&, w] {
      for (int i = 0; i < kRounds; ++i) {
        objects[w][i] = Tagged{w, i};
        void* h = bvHandleNew(BvHandleKind::Region, &objects[w][i]);
        made[w][i] = h;
        published[w].store(i + 1, std::memory_order_release);
        // Every other handle is freed at once, the rest a little later.
        if (i % 2 == 0) bvHandleFree(h);
        if (i >= 8 && i % 2 == 1) bvHandleFree(made[w][i - 8]);
      }
    });
  for (int r = 0; r < 2; ++r)
    threads.emplace_back([&] {
      while (!done.load()) {
        for (int w = 0; w < kWriters; ++w) {
          int n = published[w].load(std::memory_order_acquire);
          for (int i = n > 16 ? n - 16 : 0; i < n; ++i) {
            void* h = made[w][i];
            auto* got = static_cast<Tagged*>(bvHandleGet(h, BvHandleKind::Region));
            if (got && (got->owner != w || got->serial != i)) ++wrong;
            if (got) ++seen;
            // The wrong kind never finds it.
            if (bvHandleGet(h, BvHandleKind::Pen)) ++wrong;
            BvHandleKind k = bvHandleKindOf(h);
            if (k != BvHandleKind::Region && static_cast<int>(k) != 0) ++wrong;
          }
        }
      }
    });
  for (int w = 0; w < kWriters; ++w)
    threads[static_cast<size_t>(w)].join();
  done.store(true);
  for (size_t t = kWriters; t < threads.size(); ++t)
    threads[t].join();

  EXPECT_EQ(wrong.load(), 0);
  std::set<void*> distinct;
  for (int w = 0; w < kWriters; ++w)
    for (int i = 0; i < kRounds; ++i) {
      EXPECT_TRUE(distinct.insert(made[w][i]).second) << "value handed out twice";
      // Freed ones stay dead although their slots were used again.
      if (i % 2 == 0 || i < kRounds - 8) {
        EXPECT_EQ(bvHandleGet(made[w][i], BvHandleKind::Region), nullptr);
      }
    }
  for (int w = 0; w < kWriters; ++w)
    for (int i = kRounds - 8; i < kRounds; ++i)
      if (i % 2 == 1) {
        EXPECT_EQ(bvHandleGet(made[w][i], BvHandleKind::Region), &objects[w][i]);
        bvHandleFree(made[w][i]);
      }
}

} // namespace
