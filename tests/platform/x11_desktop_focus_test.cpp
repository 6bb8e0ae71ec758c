// The keyboard on a desktop, with no window manager, under twm and under
// openbox: keys land in the window X delivers them to when the user moves
// the keyboard between two windows (the pointer under twm, a click on the
// layer's caption with none, on the manager's title under openbox), and a
// Control let go after its shortcut closed a popup is let go for the
// window that comes back.
#include <string>

#include <gtest/gtest.h>

#include "support/x11_desktop.h" // after gtest: Xlib defines None

namespace {

using x11desk::clickAt;
using x11desk::pointerTo;
using x11desk::screenPoint;
using x11desk::waitUntil;
using x11desk::xidOf;
using x11test::run;

struct Typed {
  HWND field = nullptr;
  std::string text;
};
Typed typed[2];
bool closedByShortcut = false;

LRESULT CALLBACK fieldProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case WM_LBUTTONDOWN: SetFocus(h); return 0;
  case WM_CHAR:
    for (Typed& t : typed)
      if (t.field == h) t.text += static_cast<char>(wp);
    return 0;
  case WM_KEYDOWN:
    // Ctrl+W closes the popup the field is in, as the toolkit's shortcut does.
    if (wp == 'W' && (GetKeyState(VK_CONTROL) & 0x8000)) {
      HWND top = GetAncestor(h, GA_ROOT);
      if (GetWindow(top, GW_OWNER)) {
        closedByShortcut = true;
        DestroyWindow(top);
      }
      return 0;
    }
    break;
  default: break;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

// A top-level window gives its field the focus when it gets it, as a
// dialog does.
LRESULT CALLBACK topProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SETFOCUS) {
    if (HWND f = GetWindow(h, GW_CHILD)) SetFocus(f);
    return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

class X11DesktopFocus : public x11desk::Desktop {
protected:
  void SetUp() override {
    Desktop::SetUp();
    if (HasFatalFailure()) return;
    for (Typed& t : typed)
      t = Typed{};
    closedByShortcut = false;
    WNDCLASSA wc{};
    wc.lpfnWndProc = topProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "X11FocusTop";
    ASSERT_TRUE(RegisterClassA(&wc));
    wc.lpfnWndProc = fieldProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "X11FocusField";
    ASSERT_TRUE(RegisterClassA(&wc));
  }

  HWND window(const char* title, int x, int y, Typed* t, HWND owner = nullptr,
              DWORD style = WS_OVERLAPPEDWINDOW) {
    HWND top = CreateWindowExA(0, "X11FocusTop", title, style, x, y, 300, 180, owner, nullptr,
                               nullptr, nullptr);
    EXPECT_NE(top, nullptr);
    HWND f = CreateWindowExA(0, "X11FocusField", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 40, top,
                             nullptr, nullptr, nullptr);
    EXPECT_NE(f, nullptr);
    if (t) t->field = f;
    showAndSettle(top);
    return top;
  }

  // Types letters and waits until they are all in `t`.
  void typeInto(const Typed& t, const std::string& letters, const std::string& want) {
    run("xdotool type --delay 30 " + letters);
    EXPECT_TRUE(waitUntil([&] { return t.text.size() >= want.size(); }))
        << "the keys typed by xdotool did not arrive (" << t.text << ")";
  }

  // Gives a window the keyboard the way a user of this desktop does without
  // touching its field: the pointer over it (twm's focus follows the
  // pointer), a click on the manager's title (openbox), a click on the
  // layer's own caption (no manager).
  void comeBackTo(HWND top, HWND field) {
    const std::string m = GetParam();
    if (m == "twm") {
      pointerTo(screenPoint(field, 100, 20));
      return;
    }
    RECT frame{};
    if (m == "openbox") {
      ASSERT_TRUE(x11test::frameGeometry(xidOf(top), &frame));
      RECT inner{};
      ASSERT_TRUE(x11desk::clientOnScreen(top, &inner));
      clickAt(POINT{(frame.left + frame.right) / 2, (frame.top + inner.top) / 2});
      return;
    }
    RECT w{};
    GetWindowRect(top, &w);
    POINT o{0, 0};
    ClientToScreen(top, &o);
    ASSERT_EQ(
        SendMessageA(top, WM_NCHITTEST, 0, MAKELPARAM((w.left + w.right) / 2, (w.top + o.y) / 2)),
        HTCAPTION);
    // The layer's caption as X shows it: the X window is the whole window.
    RECT x{};
    ASSERT_TRUE(x11test::xGeometry(xidOf(top), &x));
    clickAt(POINT{x.left + (w.right - w.left) / 2, x.top + (o.y - w.top) / 2});
  }
};

TEST_P(X11DesktopFocus, KeysLandInTheWindowTheKeyboardWasGivenTo) {
  HWND a = window("Primeira", 40, 60, &typed[0]);
  HWND b = window("Segunda", 420, 60, &typed[1]);
  clickAt(screenPoint(typed[0].field, 20, 20));
  ASSERT_TRUE(waitUntil([&] { return GetFocus() == typed[0].field; }));
  typeInto(typed[0], "ab", "ab");
  clickAt(screenPoint(typed[1].field, 20, 20));
  ASSERT_TRUE(waitUntil([&] { return GetFocus() == typed[1].field; }));
  typeInto(typed[1], "cd", "cd");
  comeBackTo(a, typed[0].field);
  if (HasFatalFailure()) return;
  typeInto(typed[0], "ef", "abef");
  EXPECT_EQ(typed[0].text, "abef");
  EXPECT_EQ(typed[1].text, "cd") << "keys typed into the first window went to the second";
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_NE(b, nullptr);
}

TEST_P(X11DesktopFocus, ControlLetGoAfterItsShortcutClosedAPopupIsUp) {
  HWND main = window("Principal", 40, 60, &typed[0]);
  // The popup lies over the bare desktop: a key let go after it has gone
  // reaches no window of the layer there.
  window("Janela", 560, 420, &typed[1], main, WS_POPUP | WS_CAPTION | WS_SYSMENU);
  clickAt(screenPoint(typed[1].field, 20, 20));
  ASSERT_TRUE(waitUntil([&] { return GetFocus() == typed[1].field; }));
  run("xdotool key ctrl+w");
  ASSERT_TRUE(waitUntil([] { return closedByShortcut; })) << "Ctrl+W did not reach the popup";
  ASSERT_TRUE(waitUntil([] { return (GetAsyncKeyState(VK_CONTROL) & 0x8000) == 0; }))
      << "the release of Control did not arrive";
  // No more X events: the key state is right as it is.
  bvTestPump();
  EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0) << "Control still reads down";
  EXPECT_EQ(GetActiveWindow(), main);
}

INSTANTIATE_TEST_SUITE_P(Managers, X11DesktopFocus, ::testing::ValuesIn(x11desk::kManagerNames));

} // namespace
