// A window's menu bar: its row in the frame (the client area gives it
// room), its look, and its menu loop started by the mouse or by Alt, F10
// and Alt with a mnemonic, then driven by keys and clicks.
#include "tests/platform/menu_fixture.h"

namespace {

// Gives each test an owner window with the bar File, Edit and a grey Help. A test queues callbacks
// in steps, posts the input that opens the menu and calls run(); the callbacks then supply further
// input while the menu loop waits, as run() does not return before the loop ends.
class MenuBar : public MenuTest {
protected:
  HMENU bar = nullptr, file = nullptr, edit = nullptr;
  void SetUp() override {
    MenuTest::SetUp();
    file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 101, "&Open");
    AppendMenuA(file, MF_STRING, 102, "&Save");
    edit = CreatePopupMenu();
    AppendMenuA(edit, MF_STRING, 201, "&Copy");
    bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    AppendMenuA(bar, MF_STRING | MF_GRAYED, 301, "&Help");
    makeOwner(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 400, 300);
    ASSERT_TRUE(SetMenu(owner, bar));
    bvTestPump();
    // Forgets the messages that making and showing the window caused, so that tests see only their
    // own.
    rec.log.clear();
  }
  POINT barItem(UINT pos) { return itemCentre(bar, pos, owner); }
  // Pumps the owner's queue, where the bar's loop runs.
  void run() { bvTestPump(); }
};

TEST_F(MenuBar, TheBarTakesItsRowFromTheClientArea) {
  // Same style and size as the owner but no bar, so any difference between the client areas comes
  // from the bar.
  HWND plain = top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 400, 300);
  RECT with, without;
  GetClientRect(owner, &with);
  GetClientRect(plain, &without);
  EXPECT_EQ(without.bottom - with.bottom, GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(with.right, without.right);
  EXPECT_EQ(GetMenu(owner), bar);
  // Its items sit side by side in the row between caption and client.
  RECT a, b, wr;
  ASSERT_TRUE(GetMenuItemRect(owner, bar, 0, &a));
  ASSERT_TRUE(GetMenuItemRect(owner, bar, 1, &b));
  GetWindowRect(owner, &wr);
  POINT client{0, 0};
  ClientToScreen(owner, &client);
  EXPECT_EQ(a.right, b.left);
  EXPECT_EQ(a.bottom, client.y);
  EXPECT_EQ(a.bottom - a.top, GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(SendMessageA(owner, WM_NCHITTEST, 0, MAKELPARAM(a.left + 2, a.top + 2)), HTMENU);
  // Without the bar the client area gets its row back, and the items no longer have a place in the
  // window.
  ASSERT_TRUE(SetMenu(owner, nullptr));
  GetClientRect(owner, &with);
  EXPECT_EQ(with.bottom, without.bottom);
  EXPECT_FALSE(GetMenuItemRect(owner, bar, 0, &a));
  SetMenu(owner, bar);
}

TEST_F(MenuBar, LooksAndRedrawsWithItsItems) {
  RECT fileR, helpR;
  GetMenuItemRect(owner, bar, 0, &fileR);
  GetMenuItemRect(owner, bar, 2, &helpR);
  EXPECT_GT(count(fileR, px(COLOR_MENUTEXT)), 10);
  // More than half of the item's pixels must be background.
  EXPECT_GT(count(fileR, px(COLOR_MENU)),
            (fileR.right - fileR.left) * (fileR.bottom - fileR.top) / 2);
  EXPECT_EQ(count(helpR, px(COLOR_MENUTEXT)), 0); // grey
  EXPECT_GT(count(helpR, px(COLOR_GRAYTEXT)), 10);
  // Changes only the item's state; the pixels stay grey until DrawMenuBar.
  EnableMenuItem(bar, 301, MF_BYCOMMAND | MF_ENABLED);
  EXPECT_EQ(count(helpR, px(COLOR_MENUTEXT)), 0); // not drawn again yet
  DrawMenuBar(owner);
  EXPECT_GT(count(helpR, px(COLOR_MENUTEXT)), 10);
}

TEST_F(MenuBar, AClickOpensThePopupBelowAndAnItemIsChosen) {
  RECT item{}, shown{};
  std::uint32_t hot = 0;
  // Queued before the click because the loop runs inside run(). The rectangles and the highlighted
  // pixel are taken here, while the popup is still open, and compared afterwards.
  steps.push_back([&](HWND popup) {
    GetMenuItemRect(owner, bar, 0, &item);
    GetWindowRect(popup, &shown);
    hot = bvTestScreenPixel(item.left + 1, item.top + 1);
    clickAt(itemCentre(file, 1));
  });
  clickAt(barItem(0));
  run();
  EXPECT_EQ(shown.left, item.left);
  EXPECT_EQ(shown.top, item.bottom);
  EXPECT_EQ(hot, px(COLOR_HIGHLIGHT));
  // Position 1 in File is Save, whose command is 102.
  EXPECT_EQ(commands(), std::vector<int>{102});
  std::vector<Recorded> seen =
      got({WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_UNINITMENUPOPUP, WM_EXITMENULOOP});
  ASSERT_EQ(ids(seen), (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP,
                                          WM_UNINITMENUPOPUP, WM_EXITMENULOOP}));
  EXPECT_EQ(seen[0].wp, static_cast<WPARAM>(FALSE)); // the bar's loop
  EXPECT_EQ(seen[1].wp, reinterpret_cast<WPARAM>(bar));
  EXPECT_EQ(seen[2].wp, reinterpret_cast<WPARAM>(file));
  // The low word is the position in the bar of the item whose popup opens.
  EXPECT_EQ(LOWORD(seen[2].lp), 0);
  // After the loop the bar shows no selection.
  EXPECT_EQ(bvTestScreenPixel(item.left + 1, item.top + 1), px(COLOR_MENU));
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) & MF_HILITE, 0u);
}

TEST_F(MenuBar, MouseMovesBetweenBarItemsWhileOpen) {
  HMENU opened = nullptr;
  // The first step only moves the mouse to Edit; the second runs at the next wait, when the popup
  // of Edit has replaced that of File.
  steps.push_back([&](HWND) {
    POINT p = barItem(1);
    bvTestMouseMove(p.x, p.y);
  });
  steps.push_back([&](HWND popup) {
    // The popup window waiting is the one of the item moved to.
    opened = reinterpret_cast<HMENU>(GetWindowLongPtrA(popup, GWLP_USERDATA));
    clickAt(itemCentre(edit, 0));
  });
  clickAt(barItem(0));
  run();
  EXPECT_EQ(opened, edit);
  EXPECT_EQ(commands(), std::vector<int>{201});
  // Pressing the open item again closes the menu without a choice.
  steps.push_back([&](HWND) { clickAt(barItem(0)); });
  clickAt(barItem(0));
  run();
  // The log was not cleared after the first choice, so the single 201 is still that one and the
  // second round added nothing.
  EXPECT_EQ(commands(), std::vector<int>{201});
}

TEST_F(MenuBar, KeyboardEntersTheBar) {
  struct Row {
    const char* name;
    std::function<void()> enter;
    std::vector<int> keys; // run at the first idle
    // The command expected, or 0 if the menu must close without one.
    int id;
  } rows[] = {
      {"Alt, Down, Return", [] { bvTestKeyPress(VK_MENU); }, {VK_DOWN, VK_RETURN}, 101},
      {"F10, Right, Down, Return",
       [] { bvTestKeyPress(VK_F10); },
       {VK_RIGHT, VK_DOWN, VK_RETURN},
       201},
      {"Alt, Left wraps to the grey command",
       [] { bvTestKeyPress(VK_MENU); },
       {VK_LEFT, VK_RETURN},
       0},
      {"Alt+F opens File",
       [] {
         // Alt is held while F is pressed, which makes F a mnemonic. File then opens with Open
         // already selected, so Down moves on to Save, 102.
         bvTestKey(VK_MENU, true);
         bvTestKeyPress('F');
         bvTestKey(VK_MENU, false);
       },
       {VK_DOWN, VK_RETURN},
       102},
      {"Alt+E then S is not in Edit",
       [] {
         // No item of Edit has the mnemonic S, so the menu stays open with Copy selected and
         // Return chooses it.
         bvTestKey(VK_MENU, true);
         bvTestKeyPress('E');
         bvTestKey(VK_MENU, false);
       },
       {'S', VK_RETURN},
       201},
      {"Right in a popup goes to the next bar item",
       [] { bvTestKeyPress(VK_F10); },
       {VK_DOWN, VK_RIGHT, VK_RETURN},
       201},
      {"Escape twice", [] { bvTestKeyPress(VK_MENU); }, {VK_DOWN, VK_ESCAPE, VK_ESCAPE}, 0},
  };
  for (const Row& r : rows) {
    rec.log.clear();
    // Holding r by reference is fine because run() finishes the loop within this pass.
    steps.push_back([&](HWND) {
      for (int k : r.keys)
        bvTestKeyPress(k);
    });
    r.enter();
    run();
    // Each row enters and leaves the menu loop exactly once, also where no command comes of it.
    EXPECT_EQ(got({WM_ENTERMENULOOP}).size(), 1u) << r.name;
    EXPECT_EQ(got({WM_EXITMENULOOP}).size(), 1u) << r.name;
    std::vector<int> want;
    if (r.id) want.push_back(r.id);
    EXPECT_EQ(commands(), want) << r.name;
    // Drops a step that did not run, which would otherwise feed its keys to the next row.
    steps.clear();
  }
}

TEST_F(MenuBar, AltSelectsTheFirstItemWithoutOpeningIt) {
  // Starts as a value that is not null, so finding null afterwards proves that the step ran and
  // was given no popup.
  HWND waiting = reinterpret_cast<HWND>(1);
  steps.push_back([&](HWND popup) {
    waiting = popup;
    bvTestKeyPress(VK_ESCAPE);
  });
  bvTestKeyPress(VK_MENU);
  run();
  EXPECT_EQ(waiting, nullptr); // no popup is shown
  std::vector<Recorded> sel = got({WM_MENUSELECT});
  // One message for selecting File and one for the end of the menu, which is marked by flags of
  // 0xFFFF.
  ASSERT_EQ(sel.size(), 2u);
  EXPECT_EQ(LOWORD(sel[0].wp), 0);
  EXPECT_EQ(HIWORD(sel[0].wp) & (MF_POPUP | MF_HILITE), static_cast<UINT>(MF_POPUP | MF_HILITE));
  EXPECT_EQ(sel[0].lp, reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(HIWORD(sel[1].wp), 0xFFFF);
  EXPECT_TRUE(got({WM_INITMENUPOPUP}).empty());
}

TEST_F(MenuBar, KeysThatDoNotOpenTheBar) {
  struct Row {
    const char* name;
    std::function<void()> keys;
  } rows[] = {
      {"Alt+Q matches no item",
       [] {
         bvTestKey(VK_MENU, true);
         bvTestKeyPress('Q');
         bvTestKey(VK_MENU, false);
       }},
      {"Alt with another key between",
       [] {
         // Another key pressed while Alt is down means that releasing Alt no longer opens the bar.
         bvTestKey(VK_MENU, true);
         bvTestKeyPress(VK_SHIFT);
         bvTestKey(VK_MENU, false);
       }},
      {"plain letters", [] { bvTestKeyPress('F'); }},
  };
  for (const Row& r : rows) {
    rec.log.clear();
    r.keys();
    run();
    EXPECT_TRUE(got({WM_ENTERMENULOOP}).empty()) << r.name;
  }
  // A window without a bar has nothing to open.
  SetMenu(owner, nullptr);
  // The same key press enters the loop while the bar is there.
  bvTestKeyPress(VK_MENU);
  run();
  EXPECT_TRUE(got({WM_ENTERMENULOOP}).empty());
  SetMenu(owner, bar);
}

// F10 goes to the focused child, which has no bar, yet the owner's bar is entered. Down opens
// File, Return chooses Open, and the owner gets command 101.
TEST_F(MenuBar, KeysFromAChildReachTheTopLevelBar) {
  HWND c = child(owner, 5, 10, 10, 100, 50);
  SetFocus(c);
  bvTestPump();
  rec.log.clear();
  steps.push_back([&](HWND) {
    bvTestKeyPress(VK_DOWN);
    bvTestKeyPress(VK_RETURN);
  });
  bvTestKeyPress(VK_F10);
  run();
  EXPECT_EQ(commands(), std::vector<int>{101});
}

} // namespace
