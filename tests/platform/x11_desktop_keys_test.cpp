// Keys on a desktop, with no window manager, under twm and under openbox:
// a held key is one run of key-downs (the later ones with the repeat flag)
// and one key-up, and a modifier released while another window had the
// keyboard is not kept down by the layer.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/x11_desktop.h"

namespace {

using x11desk::clickAt;
using x11desk::screenPoint;
using x11desk::waitUntil;
using x11test::run;

struct Key {
  UINT msg;
  WPARAM vk;
  LPARAM lp;
  bool ctrl; // Control down as the field saw it then
};
std::vector<Key> heard;
std::string typed;
HWND hidden = nullptr;

LRESULT CALLBACK fieldProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case WM_LBUTTONDOWN: SetFocus(h); break;
  case WM_KEYDOWN:
  case WM_KEYUP:
  case WM_SYSKEYDOWN:
  case WM_SYSKEYUP:
    heard.push_back(Key{msg, wp, lp, (GetKeyState(VK_CONTROL) & 0x8000) != 0});
    break;
  case WM_CHAR: typed += static_cast<char>(wp); break;
  default: break;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

// A dialog that Ctrl+F10 closes, as the program's shortcut does.
LRESULT CALLBACK dialogProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONDOWN) SetFocus(h);
  if ((msg == WM_SYSKEYDOWN || msg == WM_KEYDOWN) && wp == VK_F10 &&
      (GetKeyState(VK_CONTROL) & 0x8000)) {
    ShowWindow(h, SW_HIDE);
    hidden = h;
    return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

class X11DesktopKeys : public x11desk::Desktop {
protected:
  void SetUp() override {
    Desktop::SetUp();
    if (HasFatalFailure()) return;
    heard.clear();
    typed.clear();
    hidden = nullptr;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "X11KeysMain";
    ASSERT_TRUE(RegisterClassA(&wc));
    wc.lpfnWndProc = fieldProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "X11KeysField";
    ASSERT_TRUE(RegisterClassA(&wc));
    wc.lpfnWndProc = dialogProc;
    wc.lpszClassName = "X11KeysDialog";
    ASSERT_TRUE(RegisterClassA(&wc));
    top = CreateWindowExA(0, "X11KeysMain", "Teclas", WS_OVERLAPPEDWINDOW, 60, 80, 320, 200,
                          nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    field = CreateWindowExA(0, "X11KeysField", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 40, top,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    showAndSettle(top);
  }

  // The field gets the keyboard as a user gives it: a click on it.
  void focusField() {
    clickAt(screenPoint(field, 20, 20));
    ASSERT_TRUE(waitUntil([&] { return GetFocus() == field; }))
        << "the click from xdotool did not focus the field";
  }

  HWND top = nullptr, field = nullptr;
};

TEST_P(X11DesktopKeys, AHeldKeyIsOneRunOfDownsAndOneUp) {
  focusField();
  if (HasFatalFailure()) return;
  heard.clear();
  auto downs = [] {
    int n = 0;
    for (const Key& k : heard)
      n += k.msg == WM_KEYDOWN && k.vk == VK_RIGHT;
    return n;
  };
  run("xdotool keydown Right");
  // The server repeats a held key after its delay, 660 ms by default.
  const bool repeated = waitUntil([&] { return downs() >= 4; });
  run("xdotool keyup Right");
  ASSERT_TRUE(repeated) << "the X server did not repeat the held key (" << downs() << " downs)";
  ASSERT_TRUE(waitUntil([] { return !heard.empty() && heard.back().msg == WM_KEYUP; }))
      << "the release from xdotool did not arrive";
  int ups = 0;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    const Key& k = heard[i];
    ASSERT_EQ(k.vk, static_cast<WPARAM>(VK_RIGHT)) << i;
    const bool repeat = (k.lp >> 30) & 1;
    if (k.msg == WM_KEYUP) {
      ++ups;
      EXPECT_EQ(i, heard.size() - 1) << "a key-up came before the key was let go";
    } else {
      EXPECT_EQ(k.msg, static_cast<UINT>(WM_KEYDOWN));
      EXPECT_EQ(repeat, i > 0) << "down " << i;
    }
  }
  EXPECT_EQ(ups, 1);
}

TEST_P(X11DesktopKeys, CtrlLetGoAfterItsShortcutHidTheDialogIsUp) {
  HWND dialog = CreateWindowExA(0, "X11KeysDialog", "Di\xE1logo", WS_POPUP | WS_CAPTION, 500, 300,
                                220, 140, top, nullptr, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  showAndSettle(dialog);
  clickAt(screenPoint(dialog, 100, 60));
  ASSERT_TRUE(waitUntil([&] { return GetFocus() == dialog; }))
      << "the click from xdotool did not focus the dialog";
  // Ctrl+F10 closes the dialog; Ctrl is let go after it has gone, over the
  // bare desktop, so its release goes to no window of the layer.
  run("xdotool keydown ctrl key F10");
  ASSERT_TRUE(waitUntil([&] { return hidden == dialog; })) << "Ctrl+F10 did not reach the dialog";
  bvX11Sync();
  run("xdotool keyup ctrl");
  focusField();
  if (HasFatalFailure()) return;
  run("xdotool type --delay 30 axp");
  run("xdotool key --delay 30 Home");
  ASSERT_TRUE(waitUntil([] {
    for (const Key& k : heard)
      if (k.msg == WM_KEYUP && k.vk == VK_HOME) return true;
    return false;
  })) << "the keys typed by xdotool did not arrive";
  EXPECT_EQ(typed, "axp");
  for (const Key& k : heard) {
    EXPECT_FALSE(k.msg == WM_KEYDOWN && k.ctrl) << "key " << k.vk << " came with Control";
  }
  EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);
  EXPECT_FALSE(GetAsyncKeyState(VK_CONTROL) & 0x8000);
}

INSTANTIATE_TEST_SUITE_P(Managers, X11DesktopKeys, ::testing::ValuesIn(x11desk::kManagerNames));

} // namespace
