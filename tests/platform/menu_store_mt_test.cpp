// Menus are changed and read from several threads at once: one lock keeps
// every record whole, and each thread's own menus end as it built them.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/menus.h"
#include "platform/testing.h"

namespace {

TEST(MenuStoreThreads, ConcurrentChangesKeepRecordsWhole) {
  bvTestReset();
  HMENU shared = CreatePopupMenu();
  for (UINT id = 1; id <= 8; ++id)
    AppendMenuA(shared, MF_STRING, id, "item");
  const int kThreads = 4, kRounds = 200;
  // Sized before the threads start, so each thread writes its own element without a lock or a
  // reallocation; the values are read after the joins.
  std::vector<int> built(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      HMENU mine = CreatePopupMenu();
      HMENU sub = CreatePopupMenu();
      AppendMenuA(mine, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "sub");
      for (int i = 0; i < kRounds; ++i) {
        AppendMenuA(sub, MF_STRING, static_cast<UINT>(100 + i), "x");
        // Threads in the same round pick different ids: at i = 7, thread 0 takes id 8 and thread 1
        // takes id 1.
        CheckMenuItem(shared, static_cast<UINT>(1 + (i + t) % 8),
                      MF_BYCOMMAND | ((i & 1) ? MF_CHECKED : 0));
        EnableMenuItem(shared, static_cast<UINT>(1 + i % 8),
                       MF_BYCOMMAND | ((t & 1) ? MF_GRAYED : 0));
        // Other threads may change the flags at any moment, so only the lookup's success is
        // checked. It must succeed because shared keeps its eight items throughout.
        UINT st = GetMenuState(shared, static_cast<UINT>(i % 8), MF_BYPOSITION);
        EXPECT_NE(st, static_cast<UINT>(-1));
        MENUITEMINFOA mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_ID;
        EXPECT_TRUE(
            GetMenuItemInfoA(mine, static_cast<UINT>(100 + i), FALSE, &mi)); // found in the submenu
      }
      // The count has to be read before mine is destroyed, because that destroys sub too.
      built[t] = GetMenuItemCount(sub);
      EXPECT_TRUE(DestroyMenu(mine));
      EXPECT_FALSE(IsMenu(sub));
    });
  for (auto& th : threads)
    th.join();
  for (int n : built)
    EXPECT_EQ(n, kRounds);
  EXPECT_EQ(GetMenuItemCount(shared), 8);
  // Destroyed only after the joins, since every thread uses shared in each round.
  EXPECT_TRUE(DestroyMenu(shared));
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::Menu), 0u);
  bvTestReset();
}

} // namespace
