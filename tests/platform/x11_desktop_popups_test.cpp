// Popups on a desktop, with no window manager, under twm and under
// openbox: a popup menu and an opened drop-down list close on a click on
// the bare desktop and on Escape with the pointer there, and the caller of
// the menu loop gets control back.
#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/menus.h"
#include "platform/standard_controls.h"
#include "support/x11_desktop.h"

namespace {

using x11desk::clickAt;
using x11desk::pointerTo;
using x11desk::waitUntil;
using x11test::run;

constexpr UINT kGiveUp = WM_APP + 1;
std::atomic<bool> idle{false};
HMENU shownMenu = nullptr;

LRESULT CALLBACK ownerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ENTERIDLE && wp == MSGF_MENU && lp) idle = true;
  if (msg == kGiveUp && shownMenu) {
    // The watchdog: ends a loop nothing else could end.
    DestroyMenu(shownMenu);
    shownMenu = nullptr;
    return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

// Far from every window of the test: the bare desktop.
const POINT kOutside{990, 740};

class X11DesktopPopups : public x11desk::Desktop {
protected:
  void SetUp() override {
    Desktop::SetUp();
    if (HasFatalFailure()) return;
    idle = false;
    WNDCLASSA wc{};
    wc.lpfnWndProc = ownerProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "X11PopupOwner";
    ASSERT_TRUE(RegisterClassA(&wc));
    top = CreateWindowExA(0, "X11PopupOwner", "Menus", WS_OVERLAPPEDWINDOW, 60, 60, 360, 240,
                          nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    showAndSettle(top);
  }

  // Runs a popup menu while another thread does what a user does once it
  // is up; true when the loop ended by that and not by the watchdog.
  bool menuClosedBy(const std::string& userAction) {
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 11, "&Abrir");
    AppendMenuA(menu, MF_STRING, 12, "&Fechar");
    shownMenu = menu;
    idle = false;
    std::atomic<bool> returned{false}, gaveUp{false};
    std::thread user([&] {
      auto until = [](auto done, int seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done() && std::chrono::steady_clock::now() < end)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
      };
      if (until([] { return idle.load(); }, 60)) run(userAction);
      if (!until([&] { return returned.load(); }, 60)) {
        gaveUp = true;
        PostMessageA(top, kGiveUp, 0, 0);
      }
    });
    // Opened from a click in the window, as a context menu is.
    const POINT at = x11desk::screenPoint(top, 40, 30);
    SetForegroundWindow(top);
    const BOOL id = TrackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, 0, top, nullptr);
    returned = true;
    user.join();
    if (shownMenu) DestroyMenu(shownMenu);
    shownMenu = nullptr;
    EXPECT_EQ(id, 0) << "an item was chosen";
    EXPECT_TRUE(idle.load()) << "the menu loop never waited";
    return !gaveUp.load();
  }

  HWND top = nullptr;
};

std::string move(POINT p) {
  return "xdotool mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y);
}

TEST_P(X11DesktopPopups, APopupMenuClosesOnAClickOutside) {
  EXPECT_TRUE(menuClosedBy(move(kOutside) + " click 1"))
      << "the click from xdotool on the desktop did not close the menu";
}

TEST_P(X11DesktopPopups, APopupMenuClosesOnEscapeWithThePointerOutside) {
  EXPECT_TRUE(menuClosedBy(move(kOutside) + "; xdotool key Escape"))
      << "Escape from xdotool did not close the menu";
}

TEST_P(X11DesktopPopups, AnOpenedDropDownListClosesOnAClickOrEscapeOutside) {
  const char* actions[] = {"click", "escape"};
  for (const char* action : actions) {
    SCOPED_TRACE(action);
    HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 20,
                                 20, 160, 200, top, nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("um"));
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("dois"));
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    SetFocus(combo);
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    bvTestPump();
    bvX11Sync();
    ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    if (std::string(action) == "click") {
      clickAt(kOutside);
    } else {
      // Not where the click left it: xdotool waits for a move that never
      // comes when the pointer is there already.
      pointerTo(POINT{kOutside.x - 30, kOutside.y - 20});
      run("xdotool key Escape");
    }
    EXPECT_TRUE(waitUntil([&] { return !SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0); }))
        << "the list stayed open after xdotool's " << action << " on the desktop";
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
    DestroyWindow(combo);
    bvTestPump();
  }
}

INSTANTIATE_TEST_SUITE_P(Managers, X11DesktopPopups, ::testing::ValuesIn(x11desk::kManagerNames));

} // namespace
