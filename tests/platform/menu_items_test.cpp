// Menu records: building with AppendMenu / InsertMenu / InsertMenuItem,
// changing with ModifyMenu, CheckMenuItem, EnableMenuItem and
// SetMenuItemInfo, and reading back with GetMenuState, GetMenuItemInfo and
// GetSubMenu; by-command lookups reach into submenus; destruction takes the
// submenus along; dead handles fail.
#include <gtest/gtest.h>

#include <string>

#include "platform/menus.h"
#include "platform/testing.h"

namespace {

// Zeroing the record first means a field that a test does not set reads as null or 0. fMask names
// the fields a call reads or fills, so a test sets its values, or a buffer with its cch, before
// passing the record on.
MENUITEMINFOA info(UINT mask) {
  MENUITEMINFOA mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = mask;
  return mi;
}

class MenuItems : public ::testing::Test {
protected:
  // Several tests leave menus alive at their end, and one compares the exact number of menu
  // handles, so the reset runs both before and after each test.
  void SetUp() override { bvTestReset(); }
  void TearDown() override { bvTestReset(); }

  static std::string text(HMENU m, UINT item, BOOL byPos) {
    char buf[64] = {};
    MENUITEMINFOA mi = info(MIIM_STRING);
    mi.dwTypeData = buf;
    mi.cch = sizeof buf;
    if (!GetMenuItemInfoA(m, item, byPos, &mi)) return "<none>";
    return buf;
  }
};

TEST_F(MenuItems, AppendedItemsKeepOrderFlagsAndIds) {
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuA(sub, MF_STRING, 21, "&Open"));
  HMENU m = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuA(m, MF_STRING, 11, "&New\tCtrl+N"));
  ASSERT_TRUE(AppendMenuA(m, MF_STRING | MF_GRAYED, 12, "Grey"));
  ASSERT_TRUE(AppendMenuA(m, MF_STRING | MF_CHECKED, 13, "Checked"));
  ASSERT_TRUE(AppendMenuA(m, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&File"));
  EXPECT_EQ(GetMenuItemCount(m), 5);

  // For a submenu entry the state carries the submenu's item count in bits 8 to 15 above its
  // flags: sub holds one item, so position 4 gives MF_POPUP | 0x100.
  struct Row {
    UINT pos;
    UINT state;
  } rows[] = {{0, MF_ENABLED},
              {1, MF_GRAYED},
              {2, MF_CHECKED},
              {3, MF_SEPARATOR},
              {4, MF_POPUP | (1u << 8)}};
  for (const Row& r : rows)
    EXPECT_EQ(GetMenuState(m, r.pos, MF_BYPOSITION), r.state) << r.pos;
  EXPECT_EQ(GetSubMenu(m, 4), sub);
  EXPECT_EQ(GetSubMenu(m, 0), nullptr);
  EXPECT_EQ(text(m, 0, TRUE), "&New\tCtrl+N");
  // By command, the search reaches the submenu.
  EXPECT_EQ(text(m, 21, FALSE), "&Open");
  EXPECT_EQ(GetMenuState(m, 21, MF_BYCOMMAND), static_cast<UINT>(MF_ENABLED));
  // Failure is all bits set, not 0, because 0 is MF_ENABLED, a valid state. No item has id 99, and
  // position 5 is one past the last of the five.
  EXPECT_EQ(GetMenuState(m, 99, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuState(m, 5, MF_BYPOSITION), static_cast<UINT>(-1));
}

TEST_F(MenuItems, CheckAndEnableAnswerThePreviousState) {
  HMENU sub = CreatePopupMenu();
  AppendMenuA(sub, MF_STRING, 30, "Deep");
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING, 10, "Top");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Sub");

  // Each call returns the state it replaces, so the second call's answer proves that the first one
  // took effect. Item 30 lives in sub and is reached through bar.
  EXPECT_EQ(CheckMenuItem(bar, 30, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(CheckMenuItem(bar, 30, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  EXPECT_EQ(CheckMenuItem(bar, 0, MF_BYPOSITION | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(GetMenuState(bar, 10, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(CheckMenuItem(bar, 77, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));

  EXPECT_EQ(EnableMenuItem(bar, 30, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(bar, 30, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(bar, 77, MF_BYCOMMAND | MF_GRAYED), -1);
  // A submenu entry answers by command to its submenu's handle.
  UINT subId = static_cast<UINT>(reinterpret_cast<UINT_PTR>(sub));
  // Item ids are 32-bit, so the entry is found by the low 32 bits of the submenu handle. Reading
  // position 1 of bar next shows that the entry itself went grey, not an item inside sub.
  EXPECT_EQ(EnableMenuItem(bar, subId, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
}

TEST_F(MenuItems, InsertAndModifyPlaceAndReplaceItems) {
  HMENU m = CreatePopupMenu();
  AppendMenuA(m, MF_STRING, 1, "one");
  AppendMenuA(m, MF_STRING, 3, "three");
  // The ids grow from 1,3 to 1,2,3, then position 0 puts 0 in front, and position -1 appends 4.
  ASSERT_TRUE(InsertMenuA(m, 3, MF_BYCOMMAND | MF_STRING, 2, "two")); // before id 3
  ASSERT_TRUE(InsertMenuA(m, 0, MF_BYPOSITION | MF_STRING, 0, "zero"));
  ASSERT_TRUE(InsertMenuA(m, static_cast<UINT>(-1), MF_BYPOSITION | MF_STRING, 4, "four"));
  MENUITEMINFOA mi = info(MIIM_ID | MIIM_STRING | MIIM_STATE);
  mi.wID = 5;
  mi.fState = MFS_CHECKED;
  mi.dwTypeData = const_cast<char*>("five");
  // Position 99 is past the end, so the item is appended as the sixth.
  ASSERT_TRUE(InsertMenuItemA(m, 99, TRUE, &mi));
  const char* want[] = {"zero", "one", "two", "three", "four", "five"};
  ASSERT_EQ(GetMenuItemCount(m), 6);
  for (UINT i = 0; i < 6; ++i)
    EXPECT_EQ(text(m, i, TRUE), want[i]);
  EXPECT_EQ(GetMenuState(m, 5, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
  // An unknown id makes the insertion fail, unlike a position past the end, which appends.
  EXPECT_FALSE(InsertMenuA(m, 42, MF_BYCOMMAND | MF_STRING, 6, "nowhere"));

  // The item is found by its old id 2 and takes the new id 20 along with the text and state, so a
  // later lookup of 2 must fail.
  ASSERT_TRUE(ModifyMenuA(m, 2, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 20, "TWO"));
  EXPECT_EQ(text(m, 20, FALSE), "TWO");
  EXPECT_EQ(GetMenuState(m, 20, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(m, 2, MF_BYCOMMAND), static_cast<UINT>(-1));
}

TEST_F(MenuItems, ItemInfoRoundTripsAndBoundsTheText) {
  HMENU m = CreatePopupMenu();
  AppendMenuA(m, MF_STRING, 7, "A long label");
  // MIIM_ID is left out, so the zero in wID is not applied and the item still answers to id 7
  // below.
  MENUITEMINFOA set = info(MIIM_STRING | MIIM_DATA | MIIM_STATE);
  set.dwTypeData = const_cast<char*>("Renamed");
  set.dwItemData = 0x1234;
  set.fState = MFS_GRAYED | MFS_CHECKED;
  ASSERT_TRUE(SetMenuItemInfoA(m, 7, FALSE, &set));

  // Filled without a terminator, so the comparison below holds only if the call writes the null
  // itself: 4 bytes take "Ren" and the null. cch goes in as 4 and comes back as 7.
  char small[4] = {'x', 'x', 'x', 'x'};
  MENUITEMINFOA get = info(MIIM_STRING | MIIM_DATA | MIIM_STATE | MIIM_ID);
  get.dwTypeData = small;
  get.cch = sizeof small;
  ASSERT_TRUE(GetMenuItemInfoA(m, 0, TRUE, &get));
  EXPECT_STREQ(small, "Ren"); // cut and terminated
  EXPECT_EQ(get.cch, 7u);     // the whole length
  EXPECT_EQ(get.dwItemData, 0x1234u);
  EXPECT_EQ(get.wID, 7u);
  EXPECT_EQ(get.fState, static_cast<UINT>(MFS_GRAYED | MFS_CHECKED));

  MENUITEMINFOA len = info(MIIM_STRING);
  ASSERT_TRUE(GetMenuItemInfoA(m, 0, TRUE, &len)); // no buffer: the length only
  EXPECT_EQ(len.cch, 7u);

  MENUITEMINFOA bad = info(MIIM_ID);
  // The size is the only thing wrong with this request; the mask and position are valid, so the
  // refusal comes from cbSize.
  bad.cbSize -= 40;
  EXPECT_FALSE(GetMenuItemInfoA(m, 0, TRUE, &bad));
  EXPECT_FALSE(GetMenuItemInfoA(m, 0, TRUE, nullptr));
}

TEST_F(MenuItems, DestroyTakesSubmenusAndDeadHandlesFail) {
  HMENU inner = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenuA(sub, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), "inner");
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "sub");
  // A menu that opens itself must not make destruction loop.
  AppendMenuA(inner, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), "again");
  // inner is linked twice, from sub and from itself, yet counts as one handle: bar, sub and inner
  // make 3.
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::Menu), 3u);
  ASSERT_TRUE(DestroyMenu(bar));
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::Menu), 0u);
  for (HMENU h : {bar, sub, inner}) {
    EXPECT_FALSE(IsMenu(h));
    EXPECT_FALSE(DestroyMenu(h));
    EXPECT_FALSE(AppendMenuA(h, MF_STRING, 1, "x"));
    // A dead handle gives -1, while a live empty menu gives 0, as m does below.
    EXPECT_EQ(GetMenuItemCount(h), -1);
    EXPECT_EQ(GetMenuState(h, 0, MF_BYPOSITION), static_cast<UINT>(-1));
  }
  // A window handle is no menu.
  EXPECT_FALSE(AppendMenuA(reinterpret_cast<HMENU>(GetDesktopWindow()), MF_STRING, 1, "x"));
  // Popup entries need a live submenu; drawn kinds no caller uses are refused.
  HMENU m = CreatePopupMenu();
  // m was created after sub died, so this also needs m not to reuse sub's handle value; otherwise
  // the entry would name a live menu.
  EXPECT_FALSE(AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "dead"));
  EXPECT_FALSE(AppendMenuA(m, MF_OWNERDRAW, 1, nullptr));
  EXPECT_EQ(GetMenuItemCount(m), 0);
}

TEST_F(MenuItems, CheckMarkBitmapsAreKeptPerItem) {
  HMENU m = CreatePopupMenu();
  AppendMenuA(m, MF_STRING, 5, "pic");
  // The bitmaps get no initial pixels, since only their handles are compared.
  HBITMAP a = CreateBitmap(13, 13, 1, 1, nullptr), b = CreateBitmap(13, 13, 1, 1, nullptr);
  ASSERT_TRUE(SetMenuItemBitmaps(m, 5, MF_BYCOMMAND, a, b));
  MENUITEMINFOA mi = info(MIIM_CHECKMARKS);
  ASSERT_TRUE(GetMenuItemInfoA(m, 5, FALSE, &mi));
  EXPECT_EQ(mi.hbmpUnchecked, a);
  EXPECT_EQ(mi.hbmpChecked, b);
  EXPECT_FALSE(SetMenuItemBitmaps(m, 6, MF_BYCOMMAND, a, b));
  // The menu does not own its check mark bitmaps, so the test deletes them once the last lookup is
  // done.
  DeleteObject(a);
  DeleteObject(b);
}

} // namespace
