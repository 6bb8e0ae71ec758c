// Calls on dead, foreign or missing handles fail the way Windows reports
// failure, and never touch another object.
#include <gtest/gtest.h>

#include "tests/platform/user_recorder.h"

namespace {

// One call of the table, held as a plain function pointer; the lambdas below capture nothing and
// so convert to it.
struct Call {
  const char* name;
  bool (*fails)(HWND); // true when the call reported failure
};

// Each entry turns its call's own way of reporting failure (FALSE, zero or a null handle) into
// true. Where that value could also be an ordinary answer, a second query checks that nothing took
// effect.
const Call kCalls[] = {
    {"DestroyWindow", [](HWND h) { return !DestroyWindow(h); }},
    {"ShowWindow", [](HWND h) { return !ShowWindow(h, SW_SHOW); }},
    {"EnableWindow", [](HWND h) { return !EnableWindow(h, FALSE) && !IsWindowEnabled(h); }},
    {"SetWindowPos", [](HWND h) { return !SetWindowPos(h, nullptr, 0, 0, 5, 5, SWP_NOZORDER); }},
    {"MoveWindow", [](HWND h) { return !MoveWindow(h, 0, 0, 5, 5, TRUE); }},
    {"GetWindowRect",
     [](HWND h) {
       RECT r;
       return !GetWindowRect(h, &r);
     }},
    {"GetClientRect",
     [](HWND h) {
       RECT r;
       return !GetClientRect(h, &r);
     }},
    {"ClientToScreen",
     [](HWND h) {
       POINT p{0, 0};
       return !ClientToScreen(h, &p);
     }},
    {"SendMessage", [](HWND h) { return SendMessageA(h, WM_GETTEXTLENGTH, 0, 0) == 0; }},
    {"PostMessage", [](HWND h) { return !PostMessageA(h, WM_USER, 0, 0); }},
    {"SetTimer", [](HWND h) { return SetTimer(h, 1, 10, nullptr) == 0; }},
    {"KillTimer", [](HWND h) { return !KillTimer(h, 1); }},
    {"InvalidateRect", [](HWND h) { return !InvalidateRect(h, nullptr, TRUE); }},
    {"UpdateWindow", [](HWND h) { return !UpdateWindow(h); }},
    {"BeginPaint",
     [](HWND h) {
       PAINTSTRUCT ps;
       return BeginPaint(h, &ps) == nullptr;
     }},
    {"GetDC", [](HWND h) { return GetDC(h) == nullptr; }},
    {"SetFocus", [](HWND h) { return SetFocus(h) == nullptr && GetFocus() != h; }},
    {"SetCapture", [](HWND h) { return SetCapture(h) == nullptr && GetCapture() != h; }},
    {"SetWindowLongPtr",
     [](HWND h) {
       // Zero is also the previous value of a window whose data was never set, so the value is
       // read back: a stored 5 would show.
       return SetWindowLongPtrA(h, GWL_USERDATA, 5) == 0 && GetWindowLongPtrA(h, GWL_USERDATA) == 0;
     }},
    {"SetWindowText", [](HWND h) { return !SetWindowTextA(h, "x"); }},
    {"GetWindowText",
     [](HWND h) {
       // The buffer starts out as "abc", so a zero first byte shows that the failing call emptied
       // it.
       char b[4] = "abc";
       return GetWindowTextA(h, b, 4) == 0 && b[0] == 0;
     }},
    {"GetClassName",
     [](HWND h) {
       char b[8];
       return GetClassNameA(h, b, 8) == 0;
     }},
    {"GetParent", [](HWND h) { return GetParent(h) == nullptr; }},
    {"GetWindow", [](HWND h) { return GetWindow(h, GW_CHILD) == nullptr; }},
    {"IsWindowVisible", [](HWND h) { return !IsWindowVisible(h); }},
    {"IsChild", [](HWND h) { return !IsChild(h, h); }},
    {"GetWindowThreadProcessId", [](HWND h) { return GetWindowThreadProcessId(h, nullptr) == 0; }},
    {"TrackMouseEvent",
     [](HWND h) {
       // The structure's own size goes first, as the call expects. The hover time of 0 plays no
       // part in a request for TME_LEAVE.
       TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, h, 0};
       return !TrackMouseEvent(&t);
     }},
    {"GetNextDlgTabItem", [](HWND h) { return GetNextDlgTabItem(h, nullptr, FALSE) == nullptr; }},
};

// Runs the whole table over four handles: a destroyed window, a live event, a made-up number and
// null. Afterwards the live window and its child must be as they were.
TEST_F(WindowTest, WrongOrDeadHandlesFailEveryCall) {
  HWND dead = top();
  HWND live = top();
  HWND kid = child(live, 1, 0, 0, 10, 10);
  DestroyWindow(dead);
  HANDLE ev = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  const HWND bad[] = {dead, reinterpret_cast<HWND>(ev),
                      reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x12345)), nullptr};
  for (HWND h : bad)
    for (const Call& c : kCalls) {
      // Only null is excused, and only for these calls, where it has a meaning of its own. The
      // names are wrapped in std::string to compare their text, since == on two char pointers
      // compares addresses.
      if (!h && (std::string(c.name) == "GetDC" || std::string(c.name) == "SetFocus" ||
                 std::string(c.name) == "InvalidateRect" || std::string(c.name) == "PostMessage" ||
                 std::string(c.name) == "SetTimer" || std::string(c.name) == "KillTimer" ||
                 std::string(c.name) == "SetCapture"))
        continue; // null means the screen, no focus or capture, all windows or the thread
      EXPECT_TRUE(c.fails(h)) << c.name << " on " << h;
    }
  // The live windows were not touched.
  RECT r;
  // These checks match what the table tries to do: a sizing call that went astray would leave the
  // window 5 wide instead of 300, a stray DestroyWindow would take the child, and a stray
  // SetWindowLongPtr would leave 5 in the user data.
  ASSERT_TRUE(GetWindowRect(live, &r));
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_TRUE(IsWindow(kid));
  EXPECT_EQ(GetWindowLongPtrA(live, GWL_USERDATA), 0);
  CloseHandle(ev);
}

// The reverse of the case above: a live window handle is given to calls that expect other kinds of
// object.
TEST_F(WindowTest, WindowsOfAnotherKindOfHandleAreNotFound) {
  HWND h = top();
  // A window handle is not an event, a file or a memory block.
  EXPECT_FALSE(SetEvent(reinterpret_cast<HANDLE>(h)));
  EXPECT_EQ(GlobalLock(reinterpret_cast<HGLOBAL>(h)), nullptr);
  EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(h)));
  // The refused CloseHandle must not have released the window's handle either.
  EXPECT_TRUE(IsWindow(h));
}

TEST_F(WindowTest, ShownWindowIsActivatedAndFocusedInsideCreation) {
  HWND h = top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // The recorder's log is narrowed to the listed messages before comparing, so their order is
  // fixed while other messages may come in between.
  EXPECT_EQ(rec.of(h, {WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
                       WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_WINDOWPOSCHANGED}),
            (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
                               WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_WINDOWPOSCHANGED}));
  EXPECT_EQ(GetActiveWindow(), h);
  EXPECT_EQ(GetFocus(), h);
  // A second shown window takes activation; the first hears it first.
  rec.log.clear();
  // The log was emptied just before, so the two WM_ACTIVATE below come from this creation: h
  // losing activation, then g gaining it.
  HWND g = top(WS_POPUP | WS_VISIBLE);
  auto seq = rec.pairs({WM_ACTIVATE});
  ASSERT_EQ(seq.size(), 2u);
  EXPECT_EQ(seq[0].first, h);
  EXPECT_EQ(seq[1].first, g);
  // Hiding the active window hands activation back.
  ShowWindow(g, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), h);
}

// The topmost window is made first on purpose: a window shown later would otherwise be placed
// above it.
TEST_F(WindowTest, TopmostWindowsStayAbove) {
  HWND tm = CreateWindowExA(WS_EX_TOPMOST, "rec", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                            nullptr, nullptr, nullptr);
  HWND later = top(WS_POPUP | WS_VISIBLE);
  EXPECT_EQ(GetTopWindow(nullptr), tm);
  EXPECT_EQ(GetWindow(tm, GW_HWNDNEXT), later);
  // SWP_NOMOVE and SWP_NOSIZE make the four zeros ignored. SWP_NOZORDER must stay out, as the
  // change of order is the whole point. The two windows swap roles here, so the order found above
  // has to turn round.
  SetWindowPos(tm, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(later, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetTopWindow(nullptr), later);
  // The extended style has to follow the change, not just the place in the order.
  EXPECT_EQ(GetWindowLongA(later, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
}

} // namespace
