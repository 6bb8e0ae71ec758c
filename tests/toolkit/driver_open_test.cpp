// Opening and closing the native driver: the global attributes that
// describe this machine, and a close that releases every native object so
// that the toolkit opens again.
#include <cstring>
#include <string>

#include "driver_fixture.h"

namespace {

using drv_test::DriverTest;

TEST_F(DriverTest, GlobalsDescribeThisMachine) {
  EXPECT_STREQ(VokGetGlobal("VERSION"), "2.3.1");
  EXPECT_STREQ(VokGetGlobal("DRIVER"), "Win32");
  EXPECT_STREQ(VokGetGlobal("WIN_DEFAULTFONT"), "MS Sans Serif::8");
  EXPECT_STREQ(VokGetGlobal("WIN_DLGBGCOLOR"), "15");
  // Expected values that depend on the machine are asked from Windows here and not written down,
  // so the test holds on any colour scheme, screen or user.
  DWORD face = GetSysColor(COLOR_BTNFACE);
  std::string rgb = std::to_string(GetRValue(face)) + " " + std::to_string(GetGValue(face)) + " " +
                    std::to_string(GetBValue(face));
  EXPECT_EQ(VokGetGlobal("DLGBGCOLOR"), rgb);

  // GetVersionExA tells the extended structure from the short one by this size, which the cast
  // below relies on.
  OSVERSIONINFOEXA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)));
  ASSERT_NE(VokGetGlobal("SYSTEMVERSION"), nullptr);
  std::string version = std::to_string(info.dwMajorVersion) + "." +
                        std::to_string(info.dwMinorVersion) + "." +
                        std::to_string(info.dwBuildNumber);
  // Only the start is compared, because the attribute may go on after the build number.
  EXPECT_EQ(std::string(VokGetGlobal("SYSTEMVERSION")).substr(0, version.size()), version);
  ASSERT_NE(VokGetGlobal("SYSTEM"), nullptr);

  // SCREENSIZE is the work area, which leaves out the taskbar, and not the whole screen.
  RECT area{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
  EXPECT_EQ(std::string(VokGetGlobal("SCREENSIZE")),
            std::to_string(area.right - area.left) + "x" + std::to_string(area.bottom - area.top));
  HDC dc = GetDC(nullptr);
  EXPECT_EQ(std::string(VokGetGlobal("SCREENDEPTH")), std::to_string(GetDeviceCaps(dc, BITSPIXEL)));
  ReleaseDC(nullptr, dc);

  // The names of the platform's own calls, within the Windows limits.
  char computer[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = sizeof computer;
  // The call may fail; the attribute must then be unset, not empty.
  if (GetComputerNameA(computer, &size))
    EXPECT_STREQ(VokGetGlobal("COMPUTERNAME"), computer);
  else
    EXPECT_EQ(VokGetGlobal("COMPUTERNAME"), nullptr);
  char user[UNLEN + 1];
  // The size is set again because GetComputerNameA has written the length of the name into it.
  size = sizeof user;
  ASSERT_TRUE(GetUserNameA(user, &size));
  EXPECT_STREQ(VokGetGlobal("USERNAME"), user);
  EXPECT_EQ(VokGetGlobal("SYSTEMLANGUAGE"), nullptr);
  EXPECT_STREQ(VokGetLanguage(), "PORTUGUESE");
}

TEST_F(DriverTest, VersionConstants) {
  EXPECT_STREQ(VokVersion(), "2.3.1");
  EXPECT_STREQ(VokVersionDate(), "2005/04/18");
  // 2.3.1 becomes 2 * 100000 + 3 * 1000 + 1 = 203001.
  EXPECT_EQ(VokVersionNumber(), 203001);
}

TEST_F(DriverTest, CloseReleasesEverythingAndOpensAgain) {
  VokElement* d = VokCreateDialog(
      VokCreateVbox(VokCreateButton("Ok", "action"), VokCreateCanvas("canvas_action"), nullptr));
  VokElement* label = VokCreateLabel("coloured");
  VokSetAttribute(label, "BGCOLOR", "255 0 0");
  VokAppendChild(d->firstChild, label);
  ASSERT_EQ(VokShow(d), 0);
  VokFlushEvents();
  // The pixel reads as 0xRRGGBB, so red is 0xFF0000, while RGB(255, 0, 0) on the next line is a
  // COLORREF with red in the low byte.
  EXPECT_EQ(bvTestWindowPixel(win(label), 1, 1), 0xFF0000u) << "the label's colour is drawn";
  HBRUSH red = vokwinBrushFor(RGB(255, 0, 0));
  EXPECT_EQ(bvHandleKindOf(red), BvHandleKind::Brush);
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::Hook), 1u);
  VokDestroy(d);
  VokClose();
  // After the close not even the timers' hidden window is left, so the count is zero.
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::Window), 0u);
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::Hook), 0u);
  EXPECT_NE(bvHandleKindOf(red), BvHandleKind::Brush) << "the brush cache is freed";
  // Callbacks are registered anew after opening, before an element names one of them.
  ASSERT_EQ(VokOpen(), 0);
  drv_test::registerCallbacks();
  d = keep(VokCreateDialog(VokCreateButton("Again", "action")));
  ASSERT_EQ(VokShow(d), 0);
  EXPECT_TRUE(IsWindowVisible(win(d)));
}

TEST_F(DriverTest, ScratchBufferKeepsRoomForTheTerminator) {
  // A length of -1 frees the buffer, so the test starts with none.
  vokwinScratch(-1);
  char* a = vokwinScratch(100);
  ASSERT_NE(a, nullptr);
  strcpy(a, "kept");
  // A request that fits returns the same buffer with its text untouched. A larger one, 200 after
  // 100, gives an empty buffer, and the old pointer must not be used any more.
  EXPECT_EQ(vokwinScratch(10), a);
  EXPECT_STREQ(vokwinScratch(100), "kept");
  char* b = vokwinScratch(200);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b, "");
  // len characters and their terminator always fit.
  memset(b, 'x', 200);
  b[200] = '\0';
  EXPECT_EQ(vokwinScratch(-1), nullptr);
}

TEST_F(DriverTest, CommandIdsAreBoundedAndReused) {
  // Ids start at 10, so 9 is below the range; an id never given out also finds null.
  EXPECT_EQ(vokwinElementOfId(9), nullptr);
  EXPECT_EQ(vokwinElementOfId(65000), nullptr);
  VokElement* e = keep(VokCreateItem("x", nullptr));
  vokwinMenuIdAssign(e);
  EXPECT_EQ(e->id, 10);
  EXPECT_EQ(vokwinElementOfId(10), e);
  vokwinMenuIdRelease(10);
  EXPECT_EQ(vokwinElementOfId(10), nullptr);
  // The id was given back by number above, so the item must not go on holding 10.
  e->id = -1;
}

} // namespace
