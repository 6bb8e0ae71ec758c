// The dialog procedure: the close request, show states and resizes, focus,
// entry and exit of the mouse, dropped files, menus by mouse and keyboard,
// help and tray clicks, each raising its callbacks in order.
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "platform/testing_drop.h"

namespace {

using drv_test::answerOf;
using drv_test::DriverTest;
using Calls = std::vector<std::string>;

// One row of the close-request table. The callback decides what the dialog procedure asks, and the
// last two fields say what must be seen afterwards.
struct CloseCase {
  const char* callback; // CLOSE_CB, or nullptr
  // Handed back by the registered callback through answerOf. The row without a callback never
  // reads it.
  int answer;
  bool visible;  // after the close request
  bool loopEnds; // a quit was posted
};

TEST_F(DriverTest, CloseRequestTable) {
  // VOK_IGNORE keeps the dialog up, VOK_DEFAULT hides it, and VOK_CLOSE hides it and also ends the
  // loop. Having no CLOSE_CB must behave like VOK_DEFAULT, but with nothing logged.
  const CloseCase cases[] = {
      {"close", VOK_IGNORE, true, false},
      {"close", VOK_DEFAULT, false, false},
      {"close", VOK_CLOSE, false, true},
      {nullptr, 0, false, false},
  };
  for (const CloseCase& c : cases) {
    VokElement* d = VokCreateDialog(VokCreateLabel("x"));
    VokSetAttribute(d, "TITLE", "close me");
    if (c.callback) VokSetAttribute(d, "CLOSE_CB", c.callback);
    // Set before the message is sent, since the callback looks its answer up at the moment it
    // runs.
    answerOf(drv_test::kClose) = c.answer;
    ASSERT_EQ(VokShow(d), 0);
    calls().clear();
    // SendMessageA runs the dialog procedure before it returns, so the callback and the hiding are
    // done by the next line and no event flush is needed.
    SendMessageA(win(d), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(calls(), c.callback ? Calls{"close dialog"} : Calls{}) << c.answer;
    EXPECT_EQ(IsWindowVisible(win(d)) != 0, c.visible) << c.answer;
    // Each round destroys its dialog, so the count covers just the current one and is either 0 or
    // 1.
    EXPECT_EQ(vokwinShownCount(), c.visible ? 1 : 0) << c.answer;
    MSG m;
    // PM_REMOVE takes the quit out of the queue. Left there, it would be found again by the next
    // row, which expects none.
    EXPECT_EQ(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0, c.loopEnds) << c.answer;
    EXPECT_TRUE(IsWindow(win(d))) << "the close box never destroys the window";
    VokDestroy(d);
  }
  // The answers live in a static table that SetUp does not reset, so a leftover VOK_CLOSE would
  // reach the tests that follow.
  answerOf(drv_test::kClose) = VOK_DEFAULT;
}

// Goes through real hit testing instead of a sent SC_CLOSE. The click waits in the queue until
// VokMainLoop takes it, and the loop has to return by itself once the only dialog is hidden.
TEST_F(DriverTest, CloseBoxClickedWithTheMouse) {
  VokElement* d = keep(VokCreateDialog(VokCreateLabel("click my close box")));
  VokSetAttributes(d, "TITLE=t, CLOSE_CB=close");
  ASSERT_EQ(VokShowAt(d, 100, 100), 0);
  RECT wr;
  GetWindowRect(win(d), &wr);
  int frame = GetSystemMetrics(SM_CXFRAME);
  // Centre of the close box, counted inwards from the right edge. With a right edge of 300, a
  // frame of 4 and a button width of 18, x is 300 - 4 - 9 - 1 = 286.
  int x = wr.right - frame - GetSystemMetrics(SM_CXSIZE) / 2 - 1;
  // Half the caption height below the top frame, which is the vertical middle of the title bar.
  int y = wr.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
  bvTestMouseClick(x, y);
  EXPECT_EQ(VokMainLoop(), 0);
  EXPECT_EQ(calls(), Calls{"close dialog"});
  EXPECT_FALSE(IsWindowVisible(win(d)));
}

// SHOW_CB reports 0 for the first show, 2 for minimising and 1 for coming back, whether by restore
// or by maximise. RASTERSIZE serves as the probe for whether a layout took place.
TEST_F(DriverTest, MinimiseRestoreMaximise) {
  VokElement* d = keep(VokCreateDialog(VokCreateLabel("states")));
  VokSetAttributes(d, "TITLE=s, SHOW_CB=show");
  ASSERT_EQ(VokShow(d), 0);
  EXPECT_EQ(calls(), Calls{"show dialog 0"});
  calls().clear();
  // Setting null removes the value stored by the first show, so that any later value must have
  // been written by a new layout.
  VokSetAttributeRaw(d, "RASTERSIZE", nullptr);
  ShowWindow(win(d), SW_MINIMIZE);
  EXPECT_STREQ(VokGetAttributeLocal(d, "VOKWIN_MINIMIZE_STATE"), "YES");
  ShowWindow(win(d), SW_RESTORE);
  EXPECT_EQ(calls(), (Calls{"show dialog 2", "show dialog 1"}));
  EXPECT_EQ(VokGetAttributeLocal(d, "RASTERSIZE"), nullptr) << "a restore lays nothing out";
  calls().clear();
  // Going from minimised straight to maximised raises the same two states as a restore, but the
  // client area has changed, so this time the size must be stored.
  ShowWindow(win(d), SW_MINIMIZE);
  ShowWindow(win(d), SW_MAXIMIZE);
  EXPECT_EQ(calls(), (Calls{"show dialog 2", "show dialog 1"}));
  RECT cr;
  GetClientRect(win(d), &cr);
  ASSERT_NE(VokGetAttributeLocal(d, "RASTERSIZE"), nullptr);
  EXPECT_EQ(std::string(VokGetAttributeLocal(d, "RASTERSIZE")),
            std::to_string(cr.right) + "x" + std::to_string(cr.bottom));
}

// Resizing from outside must replace the programmed size: RASTERSIZE takes the new client size in
// pixels and SIZE is dropped, so it can't override the size just given.
TEST_F(DriverTest, ResizeStoresTheSizeAndLaysOutAgain) {
  VokElement* button = VokCreateButton("Bottom", "action");
  VokElement* d = keep(VokCreateDialog(VokCreateVbox(VokCreateFill(), button, nullptr)));
  VokSetAttributes(d, "TITLE=r, SIZE=10x10");
  ASSERT_EQ(VokShow(d), 0);
  RECT wr;
  GetWindowRect(win(d), &wr);
  // The size passed is that of the whole window, frame included, so 40 and 60 are added to the
  // window rectangle while the checks below read the client area.
  SetWindowPos(win(d), nullptr, 0, 0, wr.right - wr.left + 40, wr.bottom - wr.top + 60,
               SWP_NOMOVE | SWP_NOZORDER);
  RECT cr;
  GetClientRect(win(d), &cr);
  EXPECT_EQ(std::string(VokGetAttributeLocal(d, "RASTERSIZE")),
            std::to_string(cr.right) + "x" + std::to_string(cr.bottom));
  EXPECT_EQ(VokGetAttributeLocal(d, "SIZE"), nullptr);
  // The fill took the new room: the button sits on the bottom edge.
  RECT br;
  GetWindowRect(win(button), &br);
  // GetWindowRect answers in screen coordinates, so the bottom of the client area is converted
  // before the two are compared.
  POINT corner{0, cr.bottom};
  ClientToScreen(win(d), &corner);
  EXPECT_EQ(br.bottom, corner.y);
}

// Covers the order of the files, the count of files still to come, the position, and a callback
// that stops the rest.
TEST_F(DriverTest, DroppedFilesReachTheCallbackInOrder) {
  VokElement* canvas = VokCreateCanvas("");
  VokSetAttributes(canvas, "DROPFILES_CB=drop, RASTERSIZE=80x60");
  VokSetName("target", canvas);
  VokElement* label = VokCreateLabel("no drops here");
  VokElement* d = keep(VokCreateDialog(VokCreateVbox(canvas, label, nullptr)));
  ASSERT_EQ(VokShow(d), 0);
  // Only the element with DROPFILES_CB takes the extended style. Its dialog must not have it, or a
  // drop on the label would be accepted too.
  EXPECT_TRUE(GetWindowLongA(win(canvas), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  EXPECT_FALSE(GetWindowLongA(win(d), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  // The drop is injected at a screen position, and the callback must get it back as 5,7 relative
  // to the canvas.
  POINT p = at(canvas, 5, 7);
  // Three files give the counts 2, 1 and 0, the last call being the one with 0. The names hold a
  // space and a byte above 127, which must arrive unchanged.
  ASSERT_TRUE(bvTestDropFiles(p.x, p.y, {"/tmp/a.txt", "/tmp/b c.png", "/tmp/\xE7.txt"}));
  VokFlushEvents();
  EXPECT_EQ(calls(), (Calls{"drop target /tmp/a.txt 2 5,7", "drop target /tmp/b c.png 1 5,7",
                            "drop target /tmp/\xE7.txt 0 5,7"}));
  calls().clear();
  answerOf("drop") = VOK_IGNORE;
  // With two files the first call reports 1 left. Its VOK_IGNORE ends the delivery, so /y is never
  // logged.
  ASSERT_TRUE(bvTestDropFiles(p.x, p.y, {"/x", "/y"}));
  VokFlushEvents();
  EXPECT_EQ(calls(), Calls{"drop target /x 1 5,7"}) << "a result other than -2 stops";
  answerOf("drop") = VOK_DEFAULT;
  POINT q = at(label);
  EXPECT_FALSE(bvTestDropFiles(q.x, q.y, {"/z"})) << "a dialog without DROPFILES_CB refuses";
  EXPECT_EQ(bvTestCountDrops(), 0u);
}

// The pointer jumps from one canvas to the other without a stop on the dialog between them, and
// the leave of the first must still come before the enter of the second.
TEST_F(DriverTest, MouseFromOneCanvasIntoAnother) {
  VokElement* a = VokCreateCanvas("");
  VokElement* b = VokCreateCanvas("");
  VokSetName("a", a);
  VokSetName("b", b);
  for (VokElement* c : {a, b})
    VokSetAttributes(c, "ENTERWINDOW_CB=enter, LEAVEWINDOW_CB=leave, RASTERSIZE=50x40");
  VokElement* d = keep(VokCreateDialog(VokCreateHbox(a, b, nullptr)));
  VokSetAttribute(d, "GAP", "10");
  ASSERT_EQ(VokShow(d), 0);
  POINT pa = at(a, 10, 10), pb = at(b, 10, 10);
  bvTestMouseMove(pa.x, pa.y);
  // Windows merges unread mouse moves into one, so each move is processed before the next is
  // injected.
  VokFlushEvents();
  // A second move inside the same canvas must not raise ENTERWINDOW_CB again.
  bvTestMouseMove(pa.x + 2, pa.y);
  VokFlushEvents();
  bvTestMouseMove(pb.x, pb.y);
  VokFlushEvents();
  EXPECT_EQ(calls(), (Calls{"enter a", "leave a", "enter b"}));
}

// The focusable order is one, two, ok: the button that is not visible and the one that is not
// active sit between two and ok and must be passed over in both directions.
TEST_F(DriverTest, FocusCallbacksLastFocusAndTabOrder) {
  VokElement* one = VokCreateText("");
  VokElement* two = VokCreateText("");
  VokElement* hidden = VokCreateButton("hidden", "action");
  VokElement* off = VokCreateButton("off", "action");
  VokElement* ok = VokCreateButton("ok", "action");
  VokSetAttribute(hidden, "VISIBLE", "NO");
  VokSetAttribute(off, "ACTIVE", "NO");
  VokSetName("one", one);
  VokSetName("two", two);
  VokSetName("ok", ok);
  VokElement* d = keep(VokCreateDialog(VokCreateVbox(one, two, hidden, off, ok, nullptr)));
  // Set once on the dialog, yet logged with the names of the texts, because the children inherit
  // both callbacks.
  VokSetAttributes(d, "GETFOCUS_CB=getfocus, KILLFOCUS_CB=killfocus");
  ASSERT_EQ(VokShow(d), 0);
  VokSetFocus(one);
  VokFlushEvents();
  calls().clear();
  key(VK_TAB);
  EXPECT_EQ(VokGetFocus(), two);
  // The element losing the focus is told first, then the one gaining it.
  EXPECT_EQ(calls(), (Calls{"killfocus one 0", "getfocus two"}));
  key(VK_TAB);
  EXPECT_EQ(VokGetFocus(), ok) << "hidden and inactive controls are skipped";
  key(VK_TAB);
  EXPECT_EQ(VokGetFocus(), one) << "the order wraps";
  // Backwards from the first element wraps to the last one that can take the focus.
  keyWith(VK_SHIFT, VK_TAB);
  EXPECT_EQ(VokGetFocus(), ok);
  EXPECT_EQ(vokwinLastFocus(d), ok);
  // The driver's own focus order agrees with the dialog navigation.
  EXPECT_EQ(vokFocusWalk(one), two);
  EXPECT_EQ(vokFocusWalk(two), ok);
  EXPECT_EQ(vokFocusWalk(ok), one);
  EXPECT_EQ(VokFocusPrevious(one), ok);
  EXPECT_EQ(VokFocusNext(ok), one);
  // A destroyed element is never focused again from the dialog's memory.
  VokSetFocus(two);
  VokFlushEvents();
  // Destroyed while it holds the focus, which is when the dialog remembers it as the last focused
  // element.
  VokDestroy(two);
  calls().clear();
  // A dialog that gets the focus normally hands it to the remembered element. With that memory
  // cleared it keeps the focus and raises its own callback, logged by type since it has no name.
  SendMessageA(win(d), WM_SETFOCUS, 0, 0);
  EXPECT_EQ(vokwinLastFocus(d), nullptr);
  EXPECT_EQ(calls(), Calls{"getfocus dialog"});
}

// The search wraps around, so with nothing to find it must notice that it has come full circle and
// answer null instead of running on.
TEST_F(DriverTest, FocusOrderEndsWithoutFocusableElements) {
  VokElement* label = VokCreateLabel("nothing to focus");
  VokElement* d = keep(VokCreateDialog(VokCreateVbox(label, VokCreateFill(), nullptr)));
  ASSERT_EQ(VokMap(d), 0);
  EXPECT_EQ(VokFocusNext(label), nullptr);
  EXPECT_EQ(VokFocusPrevious(label), nullptr);
}

// Menus: OPEN_CB, HIGHLIGHT_CB for items only, MENUCLOSE_CB and the item's
// ACTION, whether the menu is worked by the mouse or by its mnemonics.
HMENU openedPopup = nullptr;
// Logs the opening and keeps the popup's handle, which is the signal clickWhenIdle waits for.
int menuOpened(VokElement* e) {
  drv_test::note("open " + drv_test::nameOf(e));
  openedPopup = static_cast<HMENU>(e->native);
  return VOK_DEFAULT;
}

// Once the popup is shown and the menu loop waits, the mouse goes to the
// second entry and clicks it.
WNDPROC dialogProc = nullptr;
// Stands in front of the dialog's own procedure during ByMouse. The menu runs its own modal loop,
// so the test body can't act while it is open. WM_ENTERIDLE, sent to the owner when that loop runs
// out of messages, is the chance to inject the second click.
LRESULT CALLBACK clickWhenIdle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  RECT r;
  // Index 1 is Exit, counted from zero. The rectangle is only available once the popup is on
  // screen, so a failed call just waits for the next idle message.
  if (msg == WM_ENTERIDLE && openedPopup && GetMenuItemRect(nullptr, openedPopup, 1, &r)) {
    // Cleared before the input is injected, so that later idle messages do not click again.
    openedPopup = nullptr;
    bvTestMouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    bvTestMouseClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // Everything is passed on, including the idle message, or the dialog would stop working while it
  // is hooked.
  return CallWindowProcA(dialogProc, hwnd, msg, wp, lp);
}

// Builds a bar with one submenu, File, holding Open, Exit and a separator, attached to a shown
// dialog. The log is emptied at the end, so the tests see only their own events.
class MenuTest : public DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp();
    VokRegisterFunction("menuopened", vokFn(&menuOpened));
    open = VokCreateItem("Open", "item_action");
    exit = VokCreateItem("Exit", "item_action");
    VokSetAttribute(exit, "KEY", "x");
    VokSetName("open", open);
    VokSetName("exit", exit);
    VokElement* sep = VokCreateSeparator();
    // Exit has to stay the second entry, because clickWhenIdle finds it by position.
    file = VokCreateSubmenu("File", VokCreateMenu(open, exit, sep, nullptr));
    VokSetName("file", file);
    VokSetAttributes(file, "KEY=F, OPEN_CB=menuopened, MENUCLOSE_CB=menuclose");
    // Only the bar and the dialog are kept. The submenu and its items are destroyed along with the
    // bar, so keeping them too would destroy them twice.
    VokElement* bar = keep(VokCreateMenu(file, nullptr));
    VokSetName("bar", bar);
    // Set on the bar and inherited by the items below it.
    VokSetAttribute(bar, "HIGHLIGHT_CB", "highlight");
    dialog = keep(VokCreateDialog(VokCreateButton("b", "action")));
    // The dialog finds its menu by name, so the bar must be named before the dialog is shown.
    VokSetAttributes(dialog, "TITLE=menus, MENU=bar");
    ASSERT_EQ(VokShow(dialog), 0);
    VokFlushEvents();
    calls().clear();
  }
  VokElement *open = nullptr, *exit = nullptr, *file = nullptr, *dialog = nullptr;
};

TEST_F(MenuTest, ByMouse) {
  // The previous procedure is saved because clickWhenIdle forwards to it, and it is put back below
  // before the dialog is torn down.
  dialogProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(win(dialog), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&clickWhenIdle)));
  RECT r;
  ASSERT_TRUE(GetMenuItemRect(win(dialog), GetMenu(win(dialog)), 0, &r));
  bvTestMouseClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  // The first click is handled here. The flush does not return until the menu loop has ended, with
  // the second click made from inside it.
  VokFlushEvents();
  SetWindowLongPtrA(win(dialog), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(dialogProc));
  // The menu reports its closing before the item's action runs.
  EXPECT_EQ(calls(), (Calls{"open file", "highlight exit", "menuclose file", "action exit"}));
}

// Alt+F opens the submenu through its KEY and X picks Exit. Keyboard use may highlight entries on
// the way, so only the first and last events and a single MENUCLOSE_CB are fixed.
TEST_F(MenuTest, ByKeyboardMnemonics) {
  bvTestKey(VK_MENU, true);
  bvTestKeyPress('F');
  bvTestKey(VK_MENU, false);
  bvTestKeyPress('X');
  VokFlushEvents();
  ASSERT_GE(calls().size(), 2u);
  EXPECT_EQ(calls().front(), "open file");
  EXPECT_EQ(calls().back(), "action exit");
  EXPECT_EQ(std::count(calls().begin(), calls().end(), "menuclose file"), 1);
}

TEST_F(MenuTest, CheckedItemAndHelp) {
  VokSetAttribute(open, "VALUE", "ON");
  // The usual item_action drops its integer argument. This one logs it, which shows that the
  // item's check state, 1, reaches ACTION.
  VokRegisterFunction("itemstate", vokFn(&drv_test::intCb<drv_test::kAction>));
  VokSetAttribute(open, "ACTION", "itemstate");
  SendMessageA(win(dialog), WM_COMMAND, static_cast<WPARAM>(open->id), 0);
  EXPECT_EQ(calls(), Calls{"action open 1"});
  // Choosing the item must not flip the native mark. Changing VALUE is left to the application.
  EXPECT_EQ(
      GetMenuState(static_cast<HMENU>(open->native), static_cast<UINT>(open->id), MF_BYCOMMAND) &
          MF_CHECKED,
      static_cast<UINT>(MF_CHECKED))
      << "the mark stays";
  calls().clear();
  VokSetAttribute(exit, "HELP_CB", "help");
  HELPINFO info{};
  info.cbSize = sizeof(info);
  info.iContextType = HELPINFO_MENUITEM;
  // For a menu item the help request carries the item's id, from which the dialog procedure must
  // find the element.
  info.iCtrlId = exit->id;
  SendMessageA(win(dialog), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(calls(), Calls{"help exit"});
}

TEST_F(MenuTest, MenuCloseHighlightsNothing) {
  // Flags of 0xFFFF with a null menu are how Windows reports that a menu has closed. The 0 in the
  // low word is then no item id.
  SendMessageA(win(dialog), WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  // With MF_POPUP the low word is a position, not an id, so looking it up as an item would be
  // wrong.
  SendMessageA(win(dialog), WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP),
               reinterpret_cast<LPARAM>(GetMenu(win(dialog))));
  EXPECT_EQ(calls(), Calls{}) << "submenus and the closing raise no HIGHLIGHT_CB";
  SendMessageA(win(dialog), WM_MENUSELECT, MAKEWPARAM(open->id, 0),
               reinterpret_cast<LPARAM>(file->native));
  EXPECT_EQ(calls(), Calls{"highlight open"});
}

// Logs the button, then whether it was pressed, then whether it was a double click.
int trayClick(VokElement* e, int button, int pressed, int dbl) {
  drv_test::note("tray " + drv_test::nameOf(e) + " " + std::to_string(button) + " " +
                 std::to_string(pressed) + " " + std::to_string(dbl));
  return VOK_DEFAULT;
}

// Buttons are numbered 1 to 3 from left to right. A press logs 1 0, a release 0 0 and a double
// click 0 1, while the mouse move raises nothing, so four messages give three entries.
TEST_F(DriverTest, TrayClicksTable) {
  VokRegisterFunction("tray", vokFn(&trayClick));
  VokElement* d = keep(VokCreateDialog(VokCreateLabel("tray")));
  VokSetAttribute(d, "TRAYCLICK_CB", "tray");
  ASSERT_EQ(VokMap(d), 0);
  const UINT messages[] = {WM_LBUTTONDOWN, WM_MBUTTONUP, WM_RBUTTONDBLCLK, WM_MOUSEMOVE};
  // The mouse message travels in lParam, and the dialog only needs to be mapped, not shown.
  for (UINT m : messages)
    SendMessageA(win(d), 0x466, 0, m);
  EXPECT_EQ(calls(), (Calls{"tray dialog 1 1 0", "tray dialog 2 0 0", "tray dialog 3 0 1"}));
}

TEST_F(DriverTest, ControlColoursOnlyForElements) {
  VokElement* label = VokCreateLabel("fg");
  VokSetAttributes(label, "FGCOLOR=\"0 0 255\", BGCOLOR=\"0 255 0\"");
  VokElement* plain = VokCreateLabel("plain");
  VokElement* d = keep(VokCreateDialog(VokCreateVbox(label, plain, nullptr)));
  ASSERT_EQ(VokShow(d), 0);
  HDC dc = GetDC(win(label));
  // Sets the colours on the device context it is given and returns the background brush, so the
  // text colour can be read back from the same context.
  HBRUSH brush = vokwinControlColor(win(d), win(label), dc);
  EXPECT_NE(brush, nullptr);
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 255));
  // A label's BGCOLOR defaults to the dialog colour.
  EXPECT_EQ(vokwinControlColor(win(d), win(plain), dc), vokwinBrushFor(GetSysColor(COLOR_BTNFACE)));
  // A null window belongs to no element, so no brush is returned.
  EXPECT_EQ(vokwinControlColor(win(d), nullptr, dc), nullptr);
  ReleaseDC(win(label), dc);
}

} // namespace
