/*
 * Runs the handle table from a single thread: each test makes handles from a kind and an object
 * pointer, then checks lookup, free, count or reset against them. The objects are plain local
 * ints, since the tests compare only the pointers that come back. The table outlives each test, so
 * what one test leaves live is still there for the next.
 */
#include "platform/handles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

TEST(Handles, KindIsCheckedAndValuesAreNeverReused) {
  int a = 1, b = 2;
  void* ha = bvHandleNew(BvHandleKind::Pen, &a);
  void* hb = bvHandleNew(BvHandleKind::Brush, &b);
  ASSERT_NE(ha, nullptr);
  ASSERT_NE(ha, hb);
  EXPECT_EQ(bvHandleGet(ha, BvHandleKind::Pen), &a);
  EXPECT_EQ(bvHandleGet(ha, BvHandleKind::Brush), nullptr);
  EXPECT_EQ(bvHandleKindOf(hb), BvHandleKind::Brush);

  EXPECT_EQ(bvHandleFree(ha), &a);
  EXPECT_EQ(bvHandleFree(ha), nullptr); // second free fails
  EXPECT_EQ(bvHandleGet(ha, BvHandleKind::Pen), nullptr);

  // The set starts with ha, already freed, and hb, still live. Each round frees its handle before
  // the next is made, so a slot can be taken again at once, and a value that came back would fail
  // the insert.
  std::set<void*> seen{ha, hb};
  for (int i = 0; i < 1000; ++i) {
    void* h = bvHandleNew(BvHandleKind::Pen, &a);
    EXPECT_TRUE(seen.insert(h).second);
    bvHandleFree(h);
  }
  bvHandleFree(hb);
}

TEST(Handles, ForeignValuesFail) {
  int x = 0;
  EXPECT_EQ(bvHandleGet(nullptr, BvHandleKind::Window), nullptr);
  EXPECT_EQ(bvHandleGet(&x, BvHandleKind::Window), nullptr);
  EXPECT_EQ(bvHandleFree(reinterpret_cast<void*>(0x1234)), nullptr);
  EXPECT_EQ(static_cast<int>(bvHandleKindOf(&x)), 0);
}

TEST(Handles, CountsLiveHandlesPerKind) {
  // Counted against what was there before, so Region handles left by earlier tests do not matter.
  const std::size_t before = bvHandleCountLive(BvHandleKind::Region);
  int x = 0;
  void* h1 = bvHandleNew(BvHandleKind::Region, &x);
  void* h2 = bvHandleNew(BvHandleKind::Region, &x);
  EXPECT_EQ(bvHandleCountLive(BvHandleKind::Region), before + 2);
  bvHandleFree(h1);
  bvHandleFree(h2);
  EXPECT_EQ(bvHandleCountLive(BvHandleKind::Region), before);
}

TEST(Handles, ResetForgetsEveryHandleAndNewOnesAreFresh) {
  int x = 0;
  std::set<void*> before;
  for (int i = 0; i < 50; ++i)
    before.insert(bvHandleNew(i % 2 ? BvHandleKind::Brush : BvHandleKind::Font, &x));
  bvHandleResetAll();
  EXPECT_EQ(bvHandleCountLive(static_cast<BvHandleKind>(0)), 0u);
  EXPECT_EQ(bvHandleCountLive(BvHandleKind::Brush), 0u);
  // The set does not keep which kind a value had, so both are asked: a lookup under the wrong kind
  // gives null even for a live handle.
  for (void* h : before) {
    EXPECT_EQ(bvHandleGet(h, BvHandleKind::Brush), nullptr);
    EXPECT_EQ(bvHandleGet(h, BvHandleKind::Font), nullptr);
    EXPECT_EQ(bvHandleFree(h), nullptr);
  }
  // The freed slots are used again, under values never seen before.
  for (int i = 0; i < 50; ++i) {
    void* h = bvHandleNew(BvHandleKind::Brush, &x);
    EXPECT_EQ(before.count(h), 0u);
    // The low four bits of a handle value are zero.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(h) % 16, 0u);
    EXPECT_EQ(bvHandleGet(h, BvHandleKind::Brush), &x);
    EXPECT_EQ(bvHandleFree(h), &x);
  }
}
