// TrackPopupMenu: its modal loop driven by injected keys and mouse, the
// notifications in their order, the choice returned or posted, placement
// by the alignment flags, submenus, and the look of checked, grey and
// highlighted items.
#include "tests/platform/menu_fixture.h"

namespace {

class PopupMenu : public MenuTest {
protected:
  HMENU menu = nullptr;
  HMENU sub = nullptr;
  void SetUp() override {
    MenuTest::SetUp();
    makeOwner();
    sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, 31, "&Deep");
    AppendMenuA(sub, MF_STRING, 32, "D&eeper");
    menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING | MF_CHECKED, 11, "&New\tCtrl+N");
    AppendMenuA(menu, MF_STRING | MF_GRAYED, 12, "&Grey");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&More");
    AppendMenuA(menu, MF_STRING, 14, "E&xit");
  }
  void TearDown() override {
    DestroyMenu(menu);
    MenuTest::TearDown();
  }
  int track(UINT flags = TPM_RETURNCMD, int x = 100, int y = 100) {
    return TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr);
  }
};

TEST_F(PopupMenu, KeysChooseWhatTheyReach) {
  struct Row {
    std::vector<int> keys;
    int id;
  } rows[] = {
      {{VK_DOWN, VK_RETURN}, 11},
      {{VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 14}, // the separator is skipped
      {{VK_UP, VK_RETURN}, 14},                              // wraps to the last
      {{VK_DOWN, VK_DOWN, VK_RETURN}, 0},                    // grey: nothing, then Escape
      {{'X'}, 14},                                           // mnemonic chooses at once
      {{'M', VK_DOWN, VK_RETURN}, 32},                       // mnemonic opens the submenu
      {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN}, 31},
      {{'M', VK_LEFT, VK_DOWN, VK_RETURN}, 14}, // Left closes the submenu
      {{VK_ESCAPE}, 0},
  };
  for (const Row& r : rows) {
    for (int k : r.keys)
      bvTestKeyPress(k);
    EXPECT_EQ(track(), r.id) << r.keys.size();
    bvTestPump();
    EXPECT_TRUE(commands().empty()); // TPM_RETURNCMD posts nothing
    EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION) & MF_HILITE, 0u);
  }
}

TEST_F(PopupMenu, NotificationsComeInOrderAndTheChoiceIsPosted) {
  bvTestKeyPress(VK_DOWN);
  bvTestKeyPress(VK_RETURN);
  EXPECT_TRUE(track(0));
  const std::vector<UINT> watched{WM_ENTERMENULOOP, WM_INITMENU,        WM_INITMENUPOPUP,
                                  WM_MENUSELECT,    WM_UNINITMENUPOPUP, WM_EXITMENULOOP,
                                  WM_COMMAND};
  std::vector<Recorded> seen = got(watched);
  ASSERT_EQ(ids(seen),
            (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT,
                               WM_MENUSELECT, WM_UNINITMENUPOPUP, WM_EXITMENULOOP}));
  EXPECT_EQ(seen[0].wp, static_cast<WPARAM>(TRUE)); // a popup's loop
  EXPECT_EQ(seen[1].wp, reinterpret_cast<WPARAM>(menu));
  EXPECT_EQ(seen[2].wp, reinterpret_cast<WPARAM>(menu));
  EXPECT_EQ(LOWORD(seen[3].wp), 11);
  EXPECT_EQ(HIWORD(seen[3].wp) & (MF_HILITE | MF_CHECKED),
            static_cast<UINT>(MF_HILITE | MF_CHECKED));
  EXPECT_EQ(seen[3].lp, reinterpret_cast<LPARAM>(menu));
  EXPECT_EQ(HIWORD(seen[4].wp), 0xFFFF); // the menu closes
  EXPECT_EQ(seen[4].lp, 0);
  EXPECT_EQ(seen[5].wp, reinterpret_cast<WPARAM>(menu));
  EXPECT_TRUE(commands().empty()); // posted, not yet retrieved
  bvTestPump();
  EXPECT_EQ(commands(), std::vector<int>{11});
}

TEST_F(PopupMenu, NoNotifySendsNothing) {
  bvTestKeyPress(VK_UP);
  bvTestKeyPress(VK_RETURN);
  EXPECT_EQ(track(TPM_RETURNCMD | TPM_NONOTIFY), 14);
  bvTestPump();
  EXPECT_TRUE(got({WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT, WM_EXITMENULOOP})
                  .empty());
}

TEST_F(PopupMenu, MouseChoosesAndPressesOutsideCancel) {
  struct Row {
    const char* name;
    UINT flags;
    std::function<void()> drive;
    int id;
  } rows[] = {
      {"left click", TPM_RETURNCMD, [this] { clickAt(itemCentre(menu, 4)); }, 14},
      {"grey item", TPM_RETURNCMD, [this] { clickAt(itemCentre(menu, 1)); }, 0},
      {"right without the flag", TPM_RETURNCMD, [this] { clickAt(itemCentre(menu, 0), 1); }, 0},
      {"right with the flag", TPM_RETURNCMD | TPM_RIGHTBUTTON,
       [this] { clickAt(itemCentre(menu, 0), 1); }, 11},
      {"outside", TPM_RETURNCMD,
       [] {
         clickAt(POINT{500, 400});
       },
       0},
  };
  for (const Row& r : rows) {
    steps.push_back([&](HWND) { r.drive(); });
    EXPECT_EQ(track(r.flags), r.id) << r.name;
    EXPECT_FALSE(IsWindow(GetCapture())) << r.name;
  }
}

TEST_F(PopupMenu, HoverOpensSubmenusAndTheirItemsCanBeChosen) {
  steps.push_back([&](HWND) {
    POINT p = itemCentre(menu, 3);
    bvTestMouseMove(p.x, p.y);
  });
  steps.push_back([&](HWND popup) {
    // The submenu is shown beside its item, and is the one waiting.
    RECT item, sr;
    GetMenuItemRect(nullptr, menu, 3, &item);
    ASSERT_TRUE(GetWindowRect(popup, &sr));
    EXPECT_GE(sr.left, item.right - 4);
    EXPECT_LE(std::abs(sr.top - item.top), 4);
    clickAt(itemCentre(sub, 1));
  });
  EXPECT_EQ(track(), 32);
  std::vector<Recorded> pops = got({WM_INITMENUPOPUP, WM_UNINITMENUPOPUP});
  ASSERT_EQ(pops.size(), 4u);
  EXPECT_EQ(pops[1].msg, static_cast<UINT>(WM_INITMENUPOPUP));
  EXPECT_EQ(pops[1].wp, reinterpret_cast<WPARAM>(sub));
  EXPECT_EQ(LOWORD(pops[1].lp), 3); // its position in the parent
  // Closing goes deepest first.
  EXPECT_EQ(pops[2].wp, reinterpret_cast<WPARAM>(sub));
  EXPECT_EQ(pops[3].wp, reinterpret_cast<WPARAM>(menu));
  std::vector<Recorded> sel = got({WM_MENUSELECT});
  ASSERT_GE(sel.size(), 2u);
  EXPECT_EQ(LOWORD(sel[0].wp), 3); // a submenu entry is named by position
  EXPECT_EQ(HIWORD(sel[0].wp) & (MF_POPUP | MF_MOUSESELECT),
            static_cast<UINT>(MF_POPUP | MF_MOUSESELECT));
}

TEST_F(PopupMenu, AlignmentFlagsPlaceThePoint) {
  struct Row {
    UINT flags;
    int x, y;
    int edgeX; // 0 left, 1 centre, 2 right
    int edgeY; // 0 top, 1 centre, 2 bottom
  } rows[] = {
      {TPM_LEFTALIGN | TPM_TOPALIGN, 200, 150, 0, 0},
      {TPM_RIGHTALIGN, 200, 150, 2, 0},
      {TPM_CENTERALIGN | TPM_VCENTERALIGN, 200, 150, 1, 1},
      {TPM_BOTTOMALIGN, 200, 150, 0, 2},
  };
  for (const Row& r : rows) {
    RECT got{};
    steps.push_back([&](HWND popup) {
      GetWindowRect(popup, &got);
      bvTestKeyPress(VK_ESCAPE);
    });
    EXPECT_EQ(track(TPM_RETURNCMD | r.flags, r.x, r.y), 0);
    LONG xs[3] = {got.left, (got.left + got.right) / 2, got.right};
    LONG ys[3] = {got.top, (got.top + got.bottom) / 2, got.bottom};
    EXPECT_LE(std::abs(xs[r.edgeX] - r.x), 1) << r.flags;
    EXPECT_LE(std::abs(ys[r.edgeY] - r.y), 1) << r.flags;
  }
  // Near the screen's corner (or at the symbolic -1 .. -4) it stays on the screen.
  for (POINT p : {POINT{1279, 1023}, POINT{-1, -4}}) {
    RECT got{};
    steps.push_back([&](HWND popup) {
      GetWindowRect(popup, &got);
      bvTestKeyPress(VK_ESCAPE);
    });
    track(TPM_RETURNCMD, p.x, p.y);
    EXPECT_GE(got.left, 0);
    EXPECT_GE(got.top, 0);
    EXPECT_LE(got.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(got.bottom, GetSystemMetrics(SM_CYSCREEN));
  }
}

TEST_F(PopupMenu, LookOfHighlightedCheckedAndGreyItems) {
  bool looked = false;
  steps.push_back([&](HWND) {
    bvTestKeyPress(VK_DOWN); // selects "New"
  });
  steps.push_back([&](HWND) {
    looked = true;
    RECT hot, grey, exitItem;
    GetMenuItemRect(nullptr, menu, 0, &hot);
    GetMenuItemRect(nullptr, menu, 1, &grey);
    GetMenuItemRect(nullptr, menu, 4, &exitItem);
    int area = (hot.right - hot.left) * (hot.bottom - hot.top);
    // The selected row is filled with the highlight, its ink in the
    // highlight text colour, the check mark included.
    EXPECT_GT(count(hot, px(COLOR_HIGHLIGHT)), area / 2);
    RECT checkCol{hot.left, hot.top, hot.left + GetSystemMetrics(SM_CXMENUCHECK) + 6, hot.bottom};
    EXPECT_GE(count(checkCol, px(COLOR_HIGHLIGHTTEXT)), 15);
    // A grey row has grey ink and no menu-text ink; an unchecked row has
    // an empty check column.
    EXPECT_GT(count(grey, px(COLOR_GRAYTEXT)), 10);
    EXPECT_EQ(count(grey, px(COLOR_MENUTEXT)), 0);
    EXPECT_EQ(count(grey, px(COLOR_HIGHLIGHT)), 0);
    RECT exitCol{exitItem.left, exitItem.top, exitItem.left + GetSystemMetrics(SM_CXMENUCHECK) + 6,
                 exitItem.bottom};
    EXPECT_EQ(count(exitCol, px(COLOR_MENUTEXT)), 0);
    EXPECT_GT(count(exitItem, px(COLOR_MENUTEXT)), 10);
    bvTestKeyPress(VK_ESCAPE);
  });
  EXPECT_EQ(track(), 0);
  EXPECT_TRUE(looked);
}

TEST_F(PopupMenu, CheckMarkBitmapsAreDrawnInTheColumn) {
  // A 13 x 13 bitmap filled red stands for the unchecked state of "Exit".
  HDC screen = GetDC(nullptr);
  HBITMAP mark = CreateCompatibleBitmap(screen, 13, 13);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, mark);
  RECT all{0, 0, 13, 13};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(mem, &all, red);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  ASSERT_TRUE(SetMenuItemBitmaps(menu, 14, MF_BYCOMMAND, mark, nullptr));
  int reds = -1;
  steps.push_back([&](HWND) {
    RECT r;
    GetMenuItemRect(nullptr, menu, 4, &r);
    reds = count(r, 0xFF0000);
    bvTestKeyPress(VK_ESCAPE);
  });
  track();
  EXPECT_EQ(reds, 13 * 13);
  DeleteObject(red);
  DeleteObject(mark);
}

TEST_F(PopupMenu, RefusesBadArgumentsAndNestedLoops) {
  HMENU dead = CreatePopupMenu();
  DestroyMenu(dead);
  EXPECT_FALSE(TrackPopupMenu(dead, TPM_RETURNCMD, 10, 10, 0, owner, nullptr));
  EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, nullptr, nullptr));
  std::size_t windows = bvTestCountHandles(BvHandleKind::Window);
  BOOL inner = TRUE;
  steps.push_back([&](HWND) {
    inner = TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr);
    bvTestKeyPress(VK_ESCAPE);
  });
  EXPECT_EQ(track(), 0);
  EXPECT_FALSE(inner);
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::Window), windows); // no popup window is left
}

TEST_F(PopupMenu, F1AsksHelpForTheSelectedItem) {
  HELPINFO seen{};
  rec.answer[WM_HELP] = [&](HWND, WPARAM, LPARAM lp) -> LRESULT {
    seen = *reinterpret_cast<const HELPINFO*>(lp);
    return 0;
  };
  bvTestKeyPress(VK_UP); // "Exit"
  bvTestKeyPress(VK_F1);
  bvTestKeyPress(VK_RETURN);
  EXPECT_EQ(track(), 14); // the menu stayed open for the Return
  EXPECT_EQ(seen.cbSize, sizeof(HELPINFO));
  EXPECT_EQ(seen.iContextType, HELPINFO_MENUITEM);
  EXPECT_EQ(seen.iCtrlId, 14);
  EXPECT_EQ(seen.hItemHandle, static_cast<HANDLE>(menu));
}

TEST_F(PopupMenu, OwnerOrMenuDestroyedInsideTheLoopEndsIt) {
  struct Row {
    const char* name;
    bool owner;
  } rows[] = {{"menu destroyed", false}, {"owner destroyed", true}};
  for (const Row& r : rows) {
    HMENU m = CreatePopupMenu();
    HMENU s2 = CreatePopupMenu();
    AppendMenuA(s2, MF_STRING, 2, "inner");
    AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(s2), "&Sub");
    bvTestKeyPress('S'); // opens the submenu first
    steps.push_back([&](HWND) {
      if (r.owner)
        DestroyWindow(owner);
      else
        DestroyMenu(m);
    });
    std::size_t before = bvTestCountHandles(BvHandleKind::Window);
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 50, 50, 0, owner, nullptr), 0) << r.name;
    // Its popup windows are gone with it.
    EXPECT_EQ(bvTestCountHandles(BvHandleKind::Window), before - (r.owner ? 1 : 0)) << r.name;
    EXPECT_EQ(GetCapture(), nullptr) << r.name;
    DestroyMenu(m);
    steps.clear();
  }
}

TEST_F(PopupMenu, QuitEndsTheLoopAndStaysQueued) {
  steps.push_back([&](HWND) { PostQuitMessage(3); });
  EXPECT_EQ(track(), 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
}

} // namespace

namespace {
int g_idleCalls = 0;
int CALLBACK countIdle(void*) {
  ++g_idleCalls;
  return 1; // it did work: the loop looks at its queue again at once
}
} // namespace

// The program's idle work (its cameras and recordings) goes on while a
// popup menu is open; a loop waiting with nothing queued runs it.
TEST_F(PopupMenu, TheProgramsIdleRoutineRunsWhileTheMenuIsOpen) {
  g_idleCalls = 0;
  bvSetModalIdle(&countIdle, nullptr);
  int seenAtFirstIdle = -1;
  steps.push_back([](HWND) {});
  steps.push_back([&](HWND) { seenAtFirstIdle = g_idleCalls; });
  EXPECT_EQ(track(), 0);
  bvSetModalIdle(nullptr, nullptr);
  EXPECT_GE(seenAtFirstIdle, 1);
  EXPECT_GE(g_idleCalls, seenAtFirstIdle);
}
