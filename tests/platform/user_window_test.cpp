/*
 * Tests a Win32-style window layer by making windows, driving them through the public calls and
 * comparing the recorder's log, the window state or the last error with what Windows would give.
 * Messages reach rec through Recorder::current(), which the fixture sets before a test body runs,
 * and an entry in rec.answer takes the place of DefWindowProcA for that message. The log fills
 * from the first creation on, so tests clear it right before the call they study. The lists given
 * to of() and pairs() name the messages whose order matters, and also those that must be absent.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/platform/user_recorder.h"

namespace {

using Msgs = std::vector<UINT>;

// Both windows are made without WS_VISIBLE, so no showing or activation messages mix into these
// unfiltered lists. The child's list has no WM_GETMINMAXINFO, as it has neither a caption nor a
// sizing frame.
TEST_F(WindowTest, CreationSendsMessagesInWindowsOrder) {
  HWND h = top(WS_OVERLAPPEDWINDOW);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(rec.of(h),
            (Msgs{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));

  rec.log.clear();
  HWND c = child(h, 7, 10, 10, 50, 20, WS_CHILD);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(rec.of(c), (Msgs{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
  // The parent hears of the new child after its creation.
  ASSERT_FALSE(rec.log.empty());
  EXPECT_EQ(rec.log.back().hwnd, h);
  EXPECT_EQ(rec.log.back().msg, static_cast<UINT>(WM_PARENTNOTIFY));
  // WM_PARENTNOTIFY packs the event into the low word of wParam and the child's id into the high
  // word, so the 7 given to child() comes back here.
  EXPECT_EQ(LOWORD(rec.log.back().wp), WM_CREATE);
  EXPECT_EQ(HIWORD(rec.log.back().wp), 7);
  EXPECT_EQ(GetDlgCtrlID(c), 7);
  EXPECT_EQ(GetParent(c), h);
}

// The two refusals stop creation at different depths. At WM_CREATE the window already exists, so
// it gets the full destruction pair; at WM_NCCREATE it is dropped before WM_CREATE, so neither
// that nor WM_DESTROY is sent, only WM_NCDESTROY.
TEST_F(WindowTest, CreationFailsWhenTheProcedureRefuses) {
  rec.answer[WM_CREATE] = [](HWND, WPARAM, LPARAM) -> LRESULT { return -1; };
  std::size_t before = bvTestCountHandles(BvHandleKind::Window);
  EXPECT_EQ(top(), nullptr);
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::Window), before);
  // The failed call returned no handle to filter by, so null asks for the messages of all windows.
  Msgs tail = rec.of(nullptr, {WM_DESTROY, WM_NCDESTROY});
  EXPECT_EQ(tail, (Msgs{WM_DESTROY, WM_NCDESTROY}));

  rec.answer.clear();
  rec.answer[WM_NCCREATE] = [](HWND, WPARAM, LPARAM) -> LRESULT { return FALSE; };
  rec.log.clear();
  EXPECT_EQ(top(), nullptr);
  EXPECT_EQ(rec.of(nullptr, {WM_CREATE, WM_DESTROY, WM_NCDESTROY}), (Msgs{WM_NCDESTROY}));
}

TEST_F(WindowTest, CreationArgumentsAreChecked) {
  EXPECT_EQ(
      CreateWindowExA(0, "nosuchclass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
      nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  // A child needs a live parent.
  EXPECT_EQ(
      CreateWindowExA(0, "rec", "", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
      nullptr);
  // A destroyed parent's handle is not null but must be refused just like a missing one.
  HWND h = top();
  DestroyWindow(h);
  EXPECT_EQ(child(h, 1, 0, 0, 5, 5), nullptr);
}

// The tree is h with child a, which holds a1, plus a popup owned by h. WM_DESTROY runs from parent
// down to child, and WM_NCDESTROY from the innermost child back up.
TEST_F(WindowTest, DestructionCascadesInOrder) {
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::Window), 0u);
  HWND h = top();
  HWND a = child(h, 1, 0, 0, 20, 20);
  HWND a1 = child(a, 2, 0, 0, 5, 5);
  // For a WS_POPUP window the parent argument sets the owner, not a parent, which is why GW_OWNER
  // is asked below.
  HWND owned = CreateWindowExA(0, "rec", "owned", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, h, nullptr,
                               nullptr, nullptr);
  ASSERT_TRUE(owned && a1);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), h);
  rec.log.clear();
  EXPECT_TRUE(DestroyWindow(h));
  // pairs() keeps one order across all the windows; of() would lose which window a message went
  // to.
  auto seq = rec.pairs({WM_DESTROY, WM_NCDESTROY});
  std::vector<std::pair<HWND, UINT>> want = {
      {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, // owned windows go wholly first
      {h, WM_DESTROY},     {a, WM_DESTROY},       {a1, WM_DESTROY},
      {a1, WM_NCDESTROY},  {a, WM_NCDESTROY},     {h, WM_NCDESTROY},
  };
  EXPECT_EQ(seq, want);
  for (HWND x : {h, a, a1, owned})
    EXPECT_FALSE(IsWindow(x));
  // Calls on dead handles fail as Windows reports.
  EXPECT_FALSE(DestroyWindow(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  RECT r;
  EXPECT_FALSE(GetWindowRect(a, &r));
  EXPECT_EQ(SendMessageA(a, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessageA(a, WM_USER, 0, 0));
  EXPECT_EQ(GetWindowLongPtrA(a, GWL_STYLE), 0);
  EXPECT_FALSE(ShowWindow(h, SW_SHOW));
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::Window), 0u);
}

TEST_F(WindowTest, HandlesAreTaggedAndNeverReused) {
  HWND h = top();
  DestroyWindow(h);
  // Fifty rounds of making and destroying give a freed slot every chance to come back under the
  // old handle value.
  for (int i = 0; i < 50; ++i) {
    HWND n = top();
    EXPECT_NE(n, h);
    DestroyWindow(n);
  }
  // A handle of another kind is not a window.
  HANDLE ev = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(ev)));
  EXPECT_FALSE(ShowWindow(reinterpret_cast<HWND>(ev), SW_SHOW));
  CloseHandle(ev);
}

TEST_F(WindowTest, ASendToAWindowJustDestroyedCallsNoProcedure) {
  HWND h = top();
  // Echoing wParam shows whether the procedure ran: 7 and 8 come back while the window lives, and
  // the 0 after its destruction cannot be an echo of 9.
  rec.answer[WM_USER] = [](HWND, WPARAM w, LPARAM) -> LRESULT { return static_cast<LRESULT>(w); };
  // Sent twice: the second send finds the window this thread used last.
  EXPECT_EQ(SendMessageA(h, WM_USER, 7, 0), 7);
  EXPECT_EQ(SendMessageA(h, WM_USER, 8, 0), 8);
  EXPECT_TRUE(DestroyWindow(h));
  rec.log.clear();
  // Cleared so that the error read below can only come from the send.
  SetLastError(0);
  EXPECT_EQ(SendMessageA(h, WM_USER, 9, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_TRUE(rec.log.empty());
}

TEST_F(WindowTest, SubclassingReplacesTheProcedure) {
  HWND h = top();
  // Sub::proc is a plain callback and cannot capture, so what it shares with the test has to be
  // static. Statics outlive the test, hence seen.clear() before use.
  static WNDPROC original;
  static std::vector<UINT> seen;
  seen.clear();
  struct Sub {
    static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
      seen.push_back(m);
      // Answered here without forwarding, so the recorder's log must stay empty for this message;
      // other messages are noted and passed on.
      if (m == WM_USER + 1) return 42;
      return CallWindowProcA(original, w, m, wp, lp);
    }
  };
  // Setting the procedure hands back the previous one, which is needed both for forwarding in
  // Sub::proc and for restoring it later.
  original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&Sub::proc)));
  EXPECT_EQ(original, &Recorder::proc);
  rec.log.clear();
  EXPECT_EQ(SendMessageA(h, WM_USER + 1, 0, 0), 42);
  EXPECT_TRUE(rec.log.empty());
  SendMessageA(h, WM_USER + 2, 0, 0);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  ASSERT_EQ(rec.log.size(), 1u);
  EXPECT_EQ(rec.log[0].msg, static_cast<UINT>(WM_USER + 2));
  // Restored, the original sees WM_DESTROY.
  SetWindowLongPtrA(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  DestroyWindow(h);
  // Still the two messages from before: destruction went straight to the restored procedure.
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(rec.of(h, {WM_DESTROY}).size(), 1u);
}

TEST_F(WindowTest, ClassesAreRegisteredOnceAndKeptWhileUsed) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "REC"; // names compare without case
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  HWND h = top();
  char name[8];
  // The count returned leaves out the NUL, so "rec" gives 3. With a buffer of 2 there is room for
  // "r" and the NUL, which gives 1.
  EXPECT_EQ(GetClassNameA(h, name, sizeof name), 3);
  EXPECT_STREQ(name, "rec");
  EXPECT_EQ(GetClassNameA(h, name, 2), 1); // truncated, NUL-terminated
  EXPECT_STREQ(name, "r");
  EXPECT_FALSE(UnregisterClassA("rec", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(h);
  // Succeeds only because the last window of the class is gone, and finds the class by a
  // differently cased name.
  EXPECT_TRUE(UnregisterClassA("Rec", nullptr));
  EXPECT_FALSE(UnregisterClassA("rec", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(WindowTest, ClassAndWindowValues) {
  HWND h = top();
  HCURSOR cross = LoadCursorA(nullptr, IDC_CROSS);
  ASSERT_NE(cross, nullptr);
  // The setter returns the earlier value, 0 here because the fixture registers its classes without
  // a cursor.
  EXPECT_EQ(SetClassLongPtrA(h, GCL_HCURSOR, reinterpret_cast<LONG_PTR>(cross)), 0u);
  EXPECT_EQ(GetClassLongPtrA(h, GCL_HCURSOR), reinterpret_cast<ULONG_PTR>(cross));
  EXPECT_EQ(GetClassLongPtrA(h, GCL_HBRBACKGROUND), static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
  EXPECT_EQ(SetWindowLongPtrA(h, GWL_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrA(h, GWL_USERDATA), 1234);
  EXPECT_TRUE(SetWindowTextA(h, "Janela"));
  char buf[4];
  EXPECT_EQ(GetWindowTextLengthA(h), 6);
  // A buffer of 4 takes three letters and the NUL, so the six letters of the title are cut to
  // "Jan" and 3 is returned.
  EXPECT_EQ(GetWindowTextA(h, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "Jan");
  // Out-of-range extra bytes fail rather than touch memory.
  EXPECT_EQ(GetWindowLongPtrA(h, 4096), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// A 32-bit value set in the extra bytes takes those 4 bytes alone: the
// ones after it keep what they held.
TEST_F(WindowTest, A32BitExtraValueTouchesOnlyItsFourBytes) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  // Sixteen bytes make four 32-bit slots, at offsets 0, 4, 8 and 12.
  wc.cbWndExtra = 16;
  wc.lpszClassName = "extra16";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND h =
      CreateWindowExA(0, "extra16", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(SetWindowLongA(h, 4, 0x11223344), 0);
  EXPECT_EQ(SetWindowLongA(h, 8, 0x55667788), 0);
  // Written last on purpose: a store of 8 bytes at offset 0 would overwrite the value already held
  // at 4.
  EXPECT_EQ(SetWindowLongA(h, 0, 0x0A0B0C0D), 0);
  EXPECT_EQ(GetWindowLongA(h, 0), 0x0A0B0C0D);
  EXPECT_EQ(GetWindowLongA(h, 4), 0x11223344);
  EXPECT_EQ(GetWindowLongA(h, 8), 0x55667788);
  // As a 64-bit value -1 is all ones, so a store that was too wide would show at offset 8. The
  // call returns the value it replaces.
  EXPECT_EQ(SetWindowLongA(h, 4, -1), 0x11223344);
  EXPECT_EQ(GetWindowLongA(h, 8), 0x55667788);
  // Never written, so it still holds the zero that extra bytes start with.
  EXPECT_EQ(GetWindowLongA(h, 12), 0);
  DestroyWindow(h);
  EXPECT_TRUE(UnregisterClassA("extra16", nullptr));
}

TEST_F(WindowTest, FrameAndCaptionFollowTheMetrics) {
  struct Row {
    DWORD style;
    DWORD ex;
    // What the frame takes from the window's width and height, both sides together.
    int dx, dy;
  };
  const int f = GetSystemMetrics(SM_CXFRAME), d = GetSystemMetrics(SM_CXDLGFRAME),
            b = GetSystemMetrics(SM_CXBORDER);
  const int cap = GetSystemMetrics(SM_CYCAPTION), sm = GetSystemMetrics(SM_CYSMCAPTION);
  // Borders count twice, the caption once and only in the height. A sizing frame uses f, a caption
  // without one uses d, and a tool window takes the small caption. The horizontal border metrics
  // serve for dy as well, so the rows rely on both directions being equal.
  const Row rows[] = {
      {WS_OVERLAPPEDWINDOW, 0, 2 * f, cap + 2 * f},
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 2 * d, cap + 2 * d},
      {WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, 2 * d, sm + 2 * d},
      {WS_POPUP | WS_BORDER, 0, 2 * b, 2 * b},
      {WS_POPUP, 0, 0, 0},
      {WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, GetSystemMetrics(SM_CXVSCROLL),
       GetSystemMetrics(SM_CYHSCROLL)},
      {WS_POPUP, WS_EX_CLIENTEDGE, 2 * GetSystemMetrics(SM_CXEDGE),
       2 * GetSystemMetrics(SM_CYEDGE)},
  };
  for (const Row& r : rows) {
    HWND h = CreateWindowExA(r.ex, "rec", "", r.style, 10, 10, 200, 150, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(h, nullptr);
    RECT wr, cr;
    GetWindowRect(h, &wr);
    GetClientRect(h, &cr);
    // A client rectangle starts at 0,0, so its right and bottom are already its width and height.
    EXPECT_EQ((wr.right - wr.left) - cr.right, r.dx) << std::hex << r.style;
    EXPECT_EQ((wr.bottom - wr.top) - cr.bottom, r.dy) << std::hex << r.style;
    // The same sum the other way round: a client area of 100 by 50 must grow to 100 + dx by 50 +
    // dy.
    RECT adj{0, 0, 100, 50};
    AdjustWindowRectEx(&adj, r.style & ~(WS_VSCROLL | WS_HSCROLL), FALSE, r.ex);
    // AdjustWindowRectEx does not allow for scroll bars, so the row that has them is checked only
    // on the real window.
    if (!(r.style & (WS_VSCROLL | WS_HSCROLL))) {
      EXPECT_EQ(adj.right - adj.left - 100, r.dx);
      EXPECT_EQ(adj.bottom - adj.top - 50, r.dy);
    }
    DestroyWindow(h);
  }
}

TEST_F(WindowTest, ShowMoveAndSizeSendTheirMessagesInsideTheCall) {
  HWND h = top(WS_OVERLAPPEDWINDOW);
  // The parent is hidden too. ShowWindow returns the child's own earlier state, so the second
  // SW_SHOW below still gives TRUE.
  HWND c = child(h, 1, 0, 0, 40, 30, WS_CHILD);
  rec.log.clear();
  EXPECT_FALSE(ShowWindow(c, SW_SHOW)); // was hidden
  // WM_SIZE and WM_MOVE are in the filter to prove they are not sent: showing changes no geometry.
  EXPECT_EQ(rec.of(c, {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}),
            (Msgs{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
  rec.log.clear();
  EXPECT_TRUE(ShowWindow(c, SW_SHOW)); // nothing changes, nothing is sent
  EXPECT_TRUE(rec.log.empty());

  rec.log.clear();
  EXPECT_TRUE(MoveWindow(c, 5, 6, 70, 80, TRUE));
  EXPECT_EQ(rec.of(c, {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
            (Msgs{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
  auto size = std::find_if(rec.log.begin(), rec.log.end(),
                           [](const Recorded& r) { return r.msg == WM_SIZE; });
  ASSERT_NE(size, rec.log.end());
  EXPECT_EQ(size->wp, static_cast<WPARAM>(SIZE_RESTORED));
  // The child has no border, so its client size equals the window size of 70 by 80.
  EXPECT_EQ(LOWORD(size->lp), 70);
  EXPECT_EQ(HIWORD(size->lp), 80);

  // A move alone gives no WM_SIZE.
  rec.log.clear();
  // SWP_NOSIZE makes the zero width and height ignored rather than applied.
  SetWindowPos(c, nullptr, 9, 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(rec.of(c, {WM_MOVE, WM_SIZE}), (Msgs{WM_MOVE}));

  rec.log.clear();
  EXPECT_TRUE(ShowWindow(c, SW_HIDE));
  EXPECT_EQ(rec.of(c, {WM_SHOWWINDOW}), (Msgs{WM_SHOWWINDOW}));
  EXPECT_FALSE(IsWindowVisible(c));
  // FALSE means the child was hidden already, so the hide before it took effect.
  EXPECT_FALSE(ShowWindow(c, SW_HIDE));
}

TEST_F(WindowTest, MinimiseMaximiseAndRestoreReportTheirSizeCodes) {
  HWND h = top();
  RECT before;
  GetWindowRect(h, &before);
  struct Row {
    int cmd;
    WPARAM code;
    bool iconic, zoomed;
  };
  // The rows build on each other: each command starts from the state the row before left, and the
  // last restore must bring back the rectangle saved in before.
  const Row rows[] = {{SW_MINIMIZE, SIZE_MINIMIZED, true, false},
                      {SW_RESTORE, SIZE_RESTORED, false, false},
                      {SW_SHOWMAXIMIZED, SIZE_MAXIMIZED, false, true},
                      {SW_RESTORE, SIZE_RESTORED, false, false}};
  for (const Row& r : rows) {
    rec.log.clear();
    ShowWindow(h, r.cmd);
    // Takes the first WM_SIZE after the command, since the log was cleared just before it.
    auto it = std::find_if(rec.log.begin(), rec.log.end(),
                           [&](const Recorded& x) { return x.hwnd == h && x.msg == WM_SIZE; });
    ASSERT_NE(it, rec.log.end()) << r.cmd;
    EXPECT_EQ(it->wp, r.code) << r.cmd;
    EXPECT_EQ(IsIconic(h) != 0, r.iconic);
    EXPECT_EQ(IsZoomed(h) != 0, r.zoomed);
  }
  RECT after;
  GetWindowRect(h, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
}

TEST_F(WindowTest, TreeAndZOrder) {
  HWND h = top();
  HWND a = child(h, 1, 0, 0, 10, 10), b = child(h, 2, 0, 0, 10, 10), c = child(h, 3, 0, 0, 10, 10);
  // Children keep creation order from the top: that is the Tab order.
  EXPECT_EQ(GetWindow(h, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
  // The order goes from a, b, c to c, a, b. Inserting c after b then gives a, b, c again.
  SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(h, GW_CHILD), c);
  SetWindowPos(c, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
  EXPECT_EQ(GetDlgItem(h, 2), b);
  EXPECT_EQ(GetDlgItem(h, 9), nullptr);
  EXPECT_TRUE(IsChild(h, b));
  EXPECT_FALSE(IsChild(b, h));
  EXPECT_EQ(GetAncestor(b, GA_ROOT), h);
  // New top-level windows go on top.
  HWND t2 = top();
  EXPECT_EQ(GetTopWindow(nullptr), t2);
}

TEST_F(WindowTest, EnableSendsWmEnableAndDropsFocus) {
  HWND h = top();
  HWND c = child(h, 1, 0, 0, 10, 10);
  SetFocus(c);
  EXPECT_EQ(GetFocus(), c);
  rec.log.clear();
  EXPECT_FALSE(EnableWindow(c, FALSE)); // was enabled
  // Disabling the focused child leaves no window with the focus; it does not pass to the parent.
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(rec.of(c, {WM_KILLFOCUS, WM_ENABLE}), (Msgs{WM_KILLFOCUS, WM_ENABLE}));
  EXPECT_FALSE(IsWindowEnabled(c));
  // The result is whether the window was disabled before, not whether the call worked.
  EXPECT_TRUE(EnableWindow(c, TRUE));
  EXPECT_TRUE(IsWindowEnabled(c));
}

TEST_F(WindowTest, CoordinatesMapThroughTheTree) {
  // A bare popup has no frame, so its client origin is its corner, 100,50. The child's border adds
  // one pixel on each side.
  HWND h = top(WS_POPUP | WS_VISIBLE, 100, 50, 300, 200);
  HWND c = child(h, 1, 10, 20, 100, 100, WS_CHILD | WS_VISIBLE | WS_BORDER);
  POINT p{0, 0};
  ClientToScreen(c, &p);
  EXPECT_EQ(p.x, 100 + 10 + 1);
  EXPECT_EQ(p.y, 50 + 20 + 1);
  // Takes the parent's client origin off again: 111 - 100 = 11 and 71 - 50 = 21.
  ScreenToClient(h, &p);
  EXPECT_EQ(p.x, 11);
  EXPECT_EQ(p.y, 21);
  RECT r;
  GetWindowRect(c, &r);
  EXPECT_EQ(r.left, 110);
  // 50 + 20 + 100: the window rectangle includes the border, so nothing is added for it.
  EXPECT_EQ(r.bottom, 170);
  POINT q{0, 0};
  MapWindowPoints(c, h, &q, 1);
  EXPECT_EQ(q.x, 11);
}

} // namespace

namespace {

// The client area a move makes is the one the procedure answers to
// WM_NCCALCSIZE for the new rectangle; a window destroyed by its procedure
// while it is being moved ends the call with FALSE, at every message.
TEST_F(WindowTest, MoveTakesTheProceduresClientAreaAndSurvivesDestruction) {
  HWND h = top(WS_OVERLAPPEDWINDOW);
  HWND c = child(h, 1, 0, 0, 40, 30, WS_CHILD | WS_VISIBLE);
  // Set once both windows exist, so their creation uses the default answer. In WM_NCCALCSIZE
  // lParam leads to the proposed window rectangle, and what the procedure leaves there becomes the
  // client area: 70 by 80 less 3 on the left and right and 2 at top and bottom is 64 by 76.
  rec.answer[WM_NCCALCSIZE] = [](HWND, WPARAM, LPARAM lp) -> LRESULT {
    auto* r = reinterpret_cast<RECT*>(lp);
    InflateRect(r, -3, -2);
    return 0;
  };
  rec.log.clear();
  ASSERT_TRUE(MoveWindow(c, 5, 6, 70, 80, FALSE));
  RECT client{};
  GetClientRect(c, &client);
  EXPECT_EQ(client.right, 64);
  EXPECT_EQ(client.bottom, 76);
  auto size = std::find_if(rec.log.begin(), rec.log.end(),
                           [](const Recorded& r) { return r.msg == WM_SIZE; });
  ASSERT_NE(size, rec.log.end());
  // WM_SIZE carries the client size the procedure chose, not the 70 by 80 asked for.
  EXPECT_EQ(LOWORD(size->lp), 64);
  EXPECT_EQ(HIWORD(size->lp), 76);
  POINT origin{0, 0};
  ClientToScreen(c, &origin);
  POINT parent{0, 0};
  ClientToScreen(h, &parent);
  // The position in the parent plus the trimmed edge: 5 + 3 across and 6 + 2 down.
  EXPECT_EQ(origin.x - parent.x, 5 + 3);
  EXPECT_EQ(origin.y - parent.y, 6 + 2);
  rec.answer.clear();

  for (UINT at : {static_cast<UINT>(WM_WINDOWPOSCHANGING), static_cast<UINT>(WM_NCCALCSIZE),
                  static_cast<UINT>(WM_WINDOWPOSCHANGED)}) {
    SCOPED_TRACE(at);
    HWND d = child(h, 2, 0, 0, 40, 30, WS_CHILD | WS_VISIBLE);
    ASSERT_TRUE(IsWindow(d));
    // Installed only after d exists, because creation sends WM_NCCALCSIZE as well and would
    // destroy the window too early.
    rec.answer[at] = [](HWND self, WPARAM, LPARAM) -> LRESULT {
      DestroyWindow(self);
      return 0;
    };
    BOOL moved = MoveWindow(d, 1, 2, 50, 60, FALSE);
    rec.answer.clear();
    EXPECT_FALSE(IsWindow(d));
    // By WM_WINDOWPOSCHANGED the new position is already in place, so the return value is not
    // checked for that message.
    if (at != WM_WINDOWPOSCHANGED) {
      EXPECT_FALSE(moved);
    }
  }
  EXPECT_TRUE(IsWindow(c)) << "the other child lives on";
}

} // namespace
