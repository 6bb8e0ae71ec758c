// The loop's dialog check: which messages the toolkit dialogs' navigation
// takes, as their windows and parents are now, not as they were when the
// loop met them first.
#include "driver_fixture.h"

namespace {

using drv_test::DriverTest;

// A window of the program's own class takes its keys itself until it is
// moved into a toolkit dialog; from then on the dialog's navigation has
// them, though the loop has met the window before.
int plainKeyDowns = 0;
LRESULT CALLBACK plainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_KEYDOWN) ++plainKeyDowns;
  if (msg == WM_GETDLGCODE) return 0;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

TEST_F(DriverTest, TabFollowsAPlainWindowMovedIntoADialog) {
  VokElement* one = VokCreateText("");
  VokElement* two = VokCreateText("");
  VokElement* d = keep(VokCreateDialog(VokCreateVbox(one, two, nullptr)));
  ASSERT_EQ(VokShow(d), 0);
  WNDCLASSA wc{};
  wc.lpfnWndProc = plainProc;
  wc.lpszClassName = "PlainKeys";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND holder = CreateWindowExA(0, "PlainKeys", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                nullptr, nullptr, nullptr);
  HWND plain = CreateWindowExA(0, "PlainKeys", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 20, 20,
                               holder, nullptr, nullptr, nullptr);
  ASSERT_TRUE(holder && plain);
  plainKeyDowns = 0;
  SetActiveWindow(holder);
  SetFocus(plain);
  key(VK_TAB);
  EXPECT_EQ(plainKeyDowns, 1) << "outside a toolkit dialog the window has its keys";
  EXPECT_EQ(GetFocus(), plain);

  SetParent(plain, win(d));
  SetActiveWindow(win(d));
  SetFocus(plain);
  ASSERT_EQ(GetFocus(), plain);
  key(VK_TAB);
  EXPECT_EQ(plainKeyDowns, 1) << "inside the dialog its navigation takes the tab";
  EXPECT_NE(GetFocus(), plain);
  VokElement* focus = VokGetFocus();
  EXPECT_TRUE(focus == one || focus == two);

  DestroyWindow(holder);
  DestroyWindow(plain);
  UnregisterClassA("PlainKeys", nullptr);
}

} // namespace
