// Notification-area icons on the headless screen: what Shell_NotifyIcon
// keeps and refuses, as the test API reports it, and clicks raising the
// icon's callback message.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/shellapi.h"
#include "platform/testing.h"
#include "platform/windows.h"

namespace {

constexpr UINT kCallback = 0x466;

// What the window procedure was given with one callback message: wp holds the icon's identifier
// and lp the mouse message.
struct Heard {
  HWND hwnd;
  WPARAM wp;
  LPARAM lp;
};
// Global because a window procedure is a plain function and cannot reach the fixture. SetUp clears
// it, or one case would see the messages of the case before.
std::vector<Heard> heard;

// Records the callback message and still passes it, like everything else, to the default
// procedure.
LRESULT CALLBACK trayProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kCallback) heard.push_back(Heard{h, wp, lp});
  return DefWindowProcA(h, msg, wp, lp);
}

class TrayIcon : public ::testing::Test {
protected:
  // The reset comes first, so that the class and window made below belong to the fresh state. The
  // assertions stop a case whose class or window could not be made.
  void SetUp() override {
    bvTestReset();
    heard.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = trayProc;
    wc.lpszClassName = "TrayTest";
    ASSERT_TRUE(RegisterClassA(&wc));
    window = CreateWindowExA(0, "TrayTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    icon = LoadIconA(nullptr, IDI_APPLICATION);
  }
  void TearDown() override {
    // A case may have destroyed the window itself. The window has to go before its class, since a
    // class with living windows cannot be unregistered.
    if (IsWindow(window)) DestroyWindow(window);
    UnregisterClassA("TrayTest", nullptr);
  }

  // Builds a record in which every field used here is filled whatever the flags say. A case can
  // then show that only the fields named by the flags are taken.
  NOTIFYICONDATAA record(UINT flags, const char* tip = "") {
    NOTIFYICONDATAA d;
    std::memset(&d, 0, sizeof d);
    d.cbSize = NOTIFYICONDATAA_V1_SIZE;
    d.hWnd = window;
    d.uID = 1000;
    d.uFlags = flags;
    d.uCallbackMessage = kCallback;
    d.hIcon = icon;
    // One byte less than the array is copied. The memset above left the last byte zero, so the tip
    // stays terminated however long the text is.
    std::strncpy(d.szTip, tip, sizeof d.szTip - 1);
    return d;
  }

  HWND window = nullptr;
  HICON icon = nullptr;
};

// Follows one icon through its life. Each modification names a single field, and the fields set
// earlier must survive it.
TEST_F(TrayIcon, AddModifyDelete) {
  NOTIFYICONDATAA d = record(NIF_MESSAGE);
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  auto icons = bvTestTrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].hwnd, window);
  EXPECT_EQ(icons[0].id, 1000u);
  EXPECT_EQ(icons[0].flags, static_cast<UINT>(NIF_MESSAGE));
  EXPECT_EQ(icons[0].callbackMessage, kCallback);
  EXPECT_EQ(icons[0].icon, nullptr); // not named by the flags
  EXPECT_EQ(icons[0].tip, "");
  d = record(NIF_TIP, "Bivista");
  d.uCallbackMessage = 0x999; // not named: kept as it was
  ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &d));
  d = record(NIF_ICON);
  ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &d));
  icons = bvTestTrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  // The flags add up: NIF_MESSAGE from the add, then NIF_TIP and NIF_ICON from the two
  // modifications.
  EXPECT_EQ(icons[0].flags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
  EXPECT_EQ(icons[0].callbackMessage, kCallback);
  EXPECT_EQ(icons[0].icon, icon);
  EXPECT_EQ(icons[0].tip, "Bivista");
  // No flags are needed for deleting: the window and the identifier name the icon.
  d = record(0);
  ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &d));
  EXPECT_TRUE(bvTestTrayIcons().empty());
}

// One icon is registered first, so that a second add has something to clash with and the unknown
// identifiers have something to differ from.
TEST_F(TrayIcon, RefusedCalls) {
  NOTIFYICONDATAA ok = record(NIF_MESSAGE);
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &ok));
  HWND dead =
      CreateWindowExA(0, "TrayTest", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(dead);
  // One refused call. The record is filled in even when nullData is set; the flag alone decides
  // that a null pointer is passed in its place.
  struct Row {
    const char* name;
    DWORD message;
    NOTIFYICONDATAA data;
    bool nullData;
  };
  std::vector<Row> rows;
  rows.push_back({"null record", NIM_ADD, ok, true});
  rows.push_back({"second add of one identifier", NIM_ADD, ok, false});
  Row r{"record too small", NIM_MODIFY, ok, false};
  r.data.cbSize = NOTIFYICONDATAA_V1_SIZE - 1;
  rows.push_back(r);
  // NIM_DELETE is 2, so 3 is the first value past the three messages used here.
  r = Row{"unknown message", 3, ok, false};
  rows.push_back(r);
  r = Row{"modify of an unknown identifier", NIM_MODIFY, ok, false};
  r.data.uID = 7;
  rows.push_back(r);
  r = Row{"delete of an unknown identifier", NIM_DELETE, ok, false};
  r.data.uID = 7;
  rows.push_back(r);
  r = Row{"destroyed window", NIM_ADD, ok, false};
  r.data.hWnd = dead;
  rows.push_back(r);
  r = Row{"not a window", NIM_ADD, ok, false};
  // A live handle, but of an icon, so refusing it takes a check of the handle's kind.
  r.data.hWnd = reinterpret_cast<HWND>(icon);
  rows.push_back(r);
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(Shell_NotifyIconA(row.message, row.nullData ? nullptr : &row.data));
  }
  // None of the refused calls may have added, changed the identifier of or removed the first icon.
  auto icons = bvTestTrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].id, 1000u);
}

TEST_F(TrayIcon, TipStopsAtItsTerminatorOrTheRecordsEnd) {
  NOTIFYICONDATAA d = record(NIF_TIP);
  std::memset(d.szTip, 'a', sizeof d.szTip); // no terminator at all
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  // The tip of this record has room for 64 characters and the last place is for the terminator, so
  // 63 remain when none is found.
  EXPECT_EQ(bvTestTrayIcons().at(0).tip, std::string(63, 'a'));
  // The ten characters and their terminator overwrite only the first 11 bytes. The letters left
  // behind them must not turn up in the tip.
  std::strcpy(d.szTip, "Calibra\xe7\xe3o");
  ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &d));
  EXPECT_EQ(bvTestTrayIcons().at(0).tip, "Calibra\xe7\xe3o");
}

// Buttons are numbered 0 left, 1 right and 2 middle, and the last argument asks for a double
// click. An unknown identifier (1001) or button (3) is refused and must add no message.
TEST_F(TrayIcon, ClicksRaiseTheCallbackMessage) {
  NOTIFYICONDATAA d = record(NIF_MESSAGE);
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  ASSERT_TRUE(bvTestTrayClick(window, 1000, 0));
  ASSERT_TRUE(bvTestTrayClick(window, 1000, 1, true));
  ASSERT_TRUE(bvTestTrayClick(window, 1000, 2));
  EXPECT_FALSE(bvTestTrayClick(window, 1001, 0));
  EXPECT_FALSE(bvTestTrayClick(window, 1000, 3));
  bvTestPump();
  // A single click gives two messages and a double click four, so the three accepted clicks give 2
  // + 4 + 2 = 8. The second press of the double click arrives as WM_RBUTTONDBLCLK instead of a
  // second WM_RBUTTONDOWN.
  const LPARAM expected[] = {WM_LBUTTONDOWN,   WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP,
                             WM_RBUTTONDBLCLK, WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP};
  ASSERT_EQ(heard.size(), std::size(expected));
  for (std::size_t i = 0; i < heard.size(); ++i) {
    EXPECT_EQ(heard[i].hwnd, window);
    EXPECT_EQ(heard[i].wp, 1000u);
    EXPECT_EQ(heard[i].lp, expected[i]) << i;
  }
}

// The record does carry kCallback, but without NIF_MESSAGE the number is not taken and the click
// has nothing to raise.
TEST_F(TrayIcon, NoCallbackWithoutTheMessageFlag) {
  NOTIFYICONDATAA d = record(NIF_TIP, "x");
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  EXPECT_FALSE(bvTestTrayClick(window, 1000, 0));
  bvTestPump();
  EXPECT_TRUE(heard.empty());
}

TEST_F(TrayIcon, IconsOfADestroyedWindowAreGone) {
  NOTIFYICONDATAA d = record(NIF_MESSAGE);
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  d.uID = 1001;
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  EXPECT_EQ(bvTestTrayIcons().size(), 2u);
  // No NIM_DELETE is sent: destroying the owner has to remove both of its icons.
  DestroyWindow(window);
  EXPECT_TRUE(bvTestTrayIcons().empty());
  EXPECT_FALSE(bvTestTrayClick(window, 1000, 0));
}

} // namespace
