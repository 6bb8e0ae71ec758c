// The dialog's tray icon through its attributes, icons and cursors made
// from image elements, and what unmapping gives back: the tray icon and a
// text's mask record.
#include <cstring>
#include <string>
#include <vector>

#include "driver_fixture.h"

namespace {

using drv_test::DriverTest;
using Calls = std::vector<std::string>;

// Sets attributes on dialogs, canvases and texts, then asks the window system what came of it: the
// tray icon list, the icon or cursor a window uses, and the number of live handles. An icon made
// from an image is stored as an attribute of that image, so a test can compare the handle in use
// with the stored one and see from the counts that nothing was made twice. Handle and record
// counts are compared with a value taken earlier in the same test, so that only the change
// matters.
constexpr UINT kTrayId = 1000;
constexpr UINT kTrayMessage = 0x466;

// Logs button, pressed and dbl in that order: "tray dialog 3 0 1" is button 3 with pressed 0 and
// dbl 1.
int trayClick(VokElement* e, int button, int pressed, int dbl) {
  drv_test::note("tray " + drv_test::nameOf(e) + " " + std::to_string(button) + " " +
                 std::to_string(pressed) + " " + std::to_string(dbl));
  return VOK_DEFAULT;
}

// A 3 x 3 picture whose entry 5 is transparent.
VokElement* picture(const char* name) {
  // Three rows of three: the 9s form a plus and the transparent 5s are the corners, so the picture
  // has both opaque and transparent pixels.
  const unsigned char px[] = {5, 9, 5, 9, 9, 9, 5, 9, 5};
  VokElement* image = VokCreateImage(3, 3, px);
  VokSetAttribute(image, "5", "BGCOLOR");
  VokSetName(name, image);
  return image;
}

// The attribute's value is the handle itself and not text, so the pointer is cast, never read as a
// string. Null means that no icon of this kind is stored on the image.
HANDLE cached(VokElement* image, const char* name) {
  return reinterpret_cast<HANDLE>(const_cast<char*>(VokGetAttributeLocal(image, name)));
}

// Icons and cursors are counted together, so a test notices a made handle whichever kind it is
// booked as.
size_t iconsAndCursors() {
  return bvTestCountHandles(BvHandleKind::Icon) + bvTestCountHandles(BvHandleKind::Cursor);
}

// The result points into the caller's vector, which each call refills. A pointer from an earlier
// call is therefore stale, and the tests fetch it again after every change.
const BvTestTrayIcon* trayOf(HWND w, std::vector<BvTestTrayIcon>& icons) {
  icons = bvTestTrayIcons();
  for (const BvTestTrayIcon& i : icons)
    if (i.hwnd == w && i.id == kTrayId) return &i;
  return nullptr;
}

TEST_F(DriverTest, TrayIconFollowsItsAttributes) {
  VokRegisterFunction("tray", vokFn(&trayClick));
  VokElement* image = keep(picture("trayimg"));
  VokElement* d = keep(VokCreateDialog(VokCreateLabel("tray")));
  VokSetAttribute(d, "TRAYCLICK_CB", "tray");
  ASSERT_EQ(VokMap(d), 0);
  HWND w = win(d);
  std::vector<BvTestTrayIcon> icons;
  EXPECT_EQ(trayOf(w, icons), nullptr) << "no icon before TRAY";

  VokSetAttribute(d, "TRAY", "YES");
  const BvTestTrayIcon* icon = trayOf(w, icons);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->callbackMessage, kTrayMessage);
  // Exactly this flag: neither a picture nor a tip has been given yet.
  EXPECT_EQ(icon->flags, static_cast<UINT>(NIF_MESSAGE));
  EXPECT_EQ(icon->icon, nullptr);

  VokSetAttribute(d, "TRAYTIP", "hello");
  icon = trayOf(w, icons);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->tip, "hello");
  std::string longTip(100, 'a');
  VokSetAttribute(d, "TRAYTIP", longTip.c_str());
  EXPECT_EQ(trayOf(w, icons)->tip, std::string(63, 'a')) << "at most 63 characters";

  VokSetAttribute(d, "TRAYIMAGE", "trayimg");
  icon = trayOf(w, icons);
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(icon->icon, nullptr) << "made from the image";
  EXPECT_EQ(icon->icon, cached(image, "VOKWIN_HICON_ICON")) << "and cached on it";
  EXPECT_TRUE(icon->flags & NIF_ICON);

  ASSERT_TRUE(bvTestTrayClick(w, kTrayId, 0));
  ASSERT_TRUE(bvTestTrayClick(w, kTrayId, 1, true));
  // The log is compared only after pending events have run. The single click gives two lines,
  // press and release; the double click gives four, with dbl set only in the third.
  VokFlushEvents();
  EXPECT_EQ(calls(), (Calls{"tray dialog 1 1 0", "tray dialog 1 0 0", "tray dialog 3 1 0",
                            "tray dialog 3 0 0", "tray dialog 3 0 1", "tray dialog 3 0 0"}));

  VokSetAttribute(d, "TRAY", "NO");
  EXPECT_EQ(trayOf(w, icons), nullptr) << "deleted";
  VokSetAttribute(d, "TRAY", "yes");
  EXPECT_EQ(trayOf(w, icons), nullptr) << "only YES exactly adds it";

  // Added again, it shows the picture and tip that are stored.
  VokSetAttribute(d, "TRAY", "YES");
  icon = trayOf(w, icons);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->icon, cached(image, "VOKWIN_HICON_ICON"));
  EXPECT_EQ(icon->tip, std::string(63, 'a'));

  VokSetAttribute(d, "TRAYIMAGE", "no such image");
  icon = trayOf(w, icons);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->icon, cached(image, "VOKWIN_HICON_ICON")) << "no icon given: unchanged";
}

TEST_F(DriverTest, DestroyedDialogTakesItsTrayIcon) {
  // Not handed to keep, as the test destroys the dialog itself.
  VokElement* d = VokCreateDialog(VokCreateLabel("tray"));
  ASSERT_EQ(VokMap(d), 0);
  VokSetAttribute(d, "TRAY", "YES");
  ASSERT_EQ(bvTestTrayIcons().size(), 1u);
  VokDestroy(d);
  EXPECT_TRUE(bvTestTrayIcons().empty());
}

TEST_F(DriverTest, IconNamingAnImage) {
  VokElement* image = keep(picture("appicon"));
  // Taken after the image exists and before any dialog uses it, so the difference counts what is
  // made from the image.
  size_t before = iconsAndCursors();
  VokElement* d = keep(VokCreateDialog(VokCreateLabel("icon")));
  VokSetAttribute(d, "ICON", "appicon");
  ASSERT_EQ(VokMap(d), 0);
  HICON icon = reinterpret_cast<HICON>(SendMessageA(win(d), WM_GETICON, ICON_BIG, 0));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon, cached(image, "VOKWIN_HICON_ICON"));
  // The system's icons are shared and LoadIconA returns the same handle each time, which makes
  // comparing handles meaningful.
  EXPECT_NE(icon, LoadIconA(nullptr, IDI_APPLICATION));
  EXPECT_EQ(iconsAndCursors(), before + 1);

  // A second dialog uses the cached icon.
  VokElement* other = keep(VokCreateDialog(VokCreateLabel("icon")));
  VokSetAttribute(other, "ICON", "appicon");
  ASSERT_EQ(VokMap(other), 0);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(win(other), WM_GETICON, ICON_BIG, 0)), icon);
  EXPECT_EQ(iconsAndCursors(), before + 1);

  // Unlike TRAYIMAGE, which keeps the earlier picture when the name is unknown, ICON falls back.
  // It also stops this dialog from using the cached icon before the image goes.
  VokSetAttribute(d, "ICON", "no such icon");
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(win(d), WM_GETICON, ICON_BIG, 0)),
            LoadIconA(nullptr, IDI_APPLICATION))
      << "the system's icon when no image has the name";

  // Destroying the image destroys the icons made from it.
  VokSetAttribute(other, "ICON", nullptr);
  forget(image);
  VokDestroy(image);
  EXPECT_EQ(iconsAndCursors(), before);
}

TEST_F(DriverTest, CursorNamingAnImage) {
  VokElement* image = keep(picture("pointer"));
  VokSetAttribute(image, "HOTSPOT", "1:1");
  VokElement* canvas = VokCreateCanvas("canvas_action");
  VokElement* d = keep(VokCreateDialog(canvas));
  ASSERT_EQ(VokMap(d), 0);
  VokSetAttribute(canvas, "CURSOR", "pointer");
  // Windows keeps this cursor per window class, so it is read through the canvas's window and
  // needs the dialog to be mapped.
  HCURSOR cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrA(win(canvas), GCLP_HCURSOR));
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor, cached(image, "VOKWIN_HICON_CURSOR"));
  EXPECT_NE(cursor, LoadCursorA(nullptr, IDC_ARROW));
  // Each kind has its own attribute on the image, so a cursor with its hotspot is not mistaken for
  // an icon.
  EXPECT_EQ(cached(image, "VOKWIN_HICON_ICON"), nullptr) << "a cursor is not an icon";
  VokSetAttribute(canvas, "CURSOR", "ARROW");
  EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrA(win(canvas), GCLP_HCURSOR)),
            LoadCursorA(nullptr, IDC_ARROW));
  VokSetAttribute(canvas, "CURSOR", "pointer");
  EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrA(win(canvas), GCLP_HCURSOR)), cursor)
      << "made once";
}

TEST_F(DriverTest, MadeIconsTable) {
  VokElement* image = keep(picture("made"));
  VokSetAttribute(image, "HOTSPOT", "2:1");
  HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  size_t before = iconsAndCursors();
  // Each result belongs to the caller. The count is before + 1 in every round only because the
  // previous handle was destroyed at the end of its round.
  for (const char* kind : {"CURSOR", "ICON", "cursor"}) {
    HICON made = vokwinMakeIcon(image, dc, kind);
    ASSERT_NE(made, nullptr) << kind;
    EXPECT_EQ(iconsAndCursors(), before + 1) << kind;
    DestroyIcon(made);
  }
  // An icon holds its own copies of the bitmaps it is made from, so the ones used to build it have
  // to be gone when the call returns.
  size_t bitmaps = bvTestCountHandles(BvHandleKind::Bitmap);
  HICON again = vokwinMakeIcon(image, dc, "ICON");
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::Bitmap), bitmaps) << "the bitmaps are deleted";
  DestroyIcon(again);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(iconsAndCursors(), before);
  EXPECT_EQ(vokwinImageToCursorOrIcon(nullptr, nullptr, "ICON"), nullptr);
  EXPECT_EQ(vokwinImageToCursorOrIcon("no such image", nullptr, "ICON"), nullptr);
}

TEST_F(DriverTest, UnmappedTextFreesItsMaskRecord) {
  int before = vokwinMaskRecordCount();
  VokElement* t = VokCreateText(nullptr);
  VokElement* d = VokCreateDialog(t);
  ASSERT_EQ(VokMap(d), 0);
  VokSetAttribute(t, "MASK", "\\(3-3)#");
  ASSERT_NE(vokwinMaskRecordOf(t), nullptr);
  EXPECT_EQ(vokwinMaskRecordCount(), before + 1);
  // Destroying the dialog takes its child text along, so the text is not destroyed separately and
  // must not be used after this.
  VokDestroy(d);
  EXPECT_EQ(vokwinMaskRecordCount(), before) << "freed with the text's window";
}

} // namespace
