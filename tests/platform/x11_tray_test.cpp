// Notification-area icons on the x11 screen, docked in a real tray
// (trayer, a freedesktop system tray): the icon's window is embedded and
// shown with its picture and tip, xdotool's clicks on it raise the callback
// message, a tray started after the icon docks it, and deleting the icon
// takes its window away.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/shellapi.h"
#include "support/x11_xvfb.h"

namespace {

using x11test::run;

constexpr UINT kCallback = 0x466;
std::vector<LPARAM> heard;

LRESULT CALLBACK trayProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kCallback && wp == 1000) heard.push_back(lp);
  return DefWindowProcA(h, msg, wp, lp);
}

class X11Tray : public x11test::Session {
protected:
  void SetUp() override {
    open();
    heard.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = trayProc;
    wc.lpszClassName = "X11Tray";
    ASSERT_TRUE(RegisterClassA(&wc));
    window = CreateWindowExA(0, "X11Tray", "Bandeja", WS_OVERLAPPEDWINDOW, 50, 50, 200, 100,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    windows.push_back(window);
  }

  void startTray() {
    static const char* argv[] = {"trayer", "--edge",        "top",   "--align",
                                 "left",   "--SetDockType", "false", "--widthtype",
                                 "pixel",  "--width",       "120",   "--heighttype",
                                 "pixel",  "--height",      "32",    nullptr};
    ASSERT_TRUE(tray.start(argv)) << "trayer (package trayer) could not be started";
    // It owns the tray selection once it is ready.
    ASSERT_TRUE(x11test::waitFor("trayer to own _NET_SYSTEM_TRAY_S0", [] {
      return x11test::selectionOwned("_NET_SYSTEM_TRAY_S0");
    })) << (tray.running() ? "" : "trayer has ended");
  }

  NOTIFYICONDATAA record(UINT flags, const char* tip) {
    NOTIFYICONDATAA d;
    std::memset(&d, 0, sizeof d);
    d.cbSize = NOTIFYICONDATAA_V1_SIZE;
    d.hWnd = window;
    d.uID = 1000;
    d.uFlags = flags;
    d.uCallbackMessage = kCallback;
    d.hIcon = icon;
    std::strncpy(d.szTip, tip, sizeof d.szTip - 1);
    return d;
  }

  // Whether the icon's X window sits in another window (the tray's) and is
  // shown there.
  bool docked() {
    const unsigned long xid = bvX11TrayWindowOf(window, 1000);
    if (!xid) return false;
    const std::string info = run("xwininfo -tree -id " + std::to_string(xid));
    const std::string state = run("xwininfo -id " + std::to_string(xid));
    return info.find("Parent window id:") != std::string::npos &&
           info.find("(the root window)", info.find("Parent window id:")) == std::string::npos &&
           state.find("IsViewable") != std::string::npos;
  }

  // A 16 x 16 icon: red, with a transparent left half.
  void makeIcon() {
    std::vector<std::uint32_t> red(256, 0x00FF0000);
    std::vector<unsigned char> mask(16 * 2, 0);
    for (int y = 0; y < 16; ++y)
      mask[static_cast<std::size_t>(y) * 2] = 0xFF; // left 8 pixels transparent
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = CreateBitmap(16, 16, 1, 32, red.data());
    info.hbmMask = CreateBitmap(16, 16, 1, 1, mask.data());
    icon = CreateIconIndirect(&info);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    ASSERT_NE(icon, nullptr);
  }

  void TearDown() override {
    if (icon) DestroyIcon(icon);
    if (tray.pid > 0) { // before the server goes
      kill(tray.pid, SIGTERM);
      int status;
      waitpid(tray.pid, &status, 0);
      tray.pid = -1;
    }
    x11test::Session::TearDown();
  }

  HWND window = nullptr;
  HICON icon = nullptr;
  x11test::Child tray;
};

TEST_F(X11Tray, DockedShownAndClicked) {
  startTray();
  makeIcon();
  NOTIFYICONDATAA d = record(NIF_MESSAGE | NIF_ICON | NIF_TIP, "Bivista ligado");
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  ASSERT_TRUE(x11test::waitFor("trayer to embed the icon", [&] { return docked(); }));
  const std::string xid = std::to_string(bvX11TrayWindowOf(window, 1000));
  EXPECT_NE(run("xprop -id " + xid + " _NET_WM_NAME").find("\"Bivista ligado\""),
            std::string::npos);
  // The picture: the right half red, the left half the tray's background,
  // once the tray has given the window its size.
  ASSERT_TRUE(x11test::waitFor("trayer to give the icon its size", [&] {
    return run("xwininfo -id " + xid).find("Width: 1\n") == std::string::npos;
  }));
  bvX11Sync();
  const std::filesystem::path xwd = dir / "tray.xwd", ppm = dir / "tray.ppm";
  run("xwd -silent -id " + xid + " -out " + xwd.string());
  run("convert xwd:" + xwd.string() + " -depth 8 ppm:" + ppm.string());
  std::vector<std::uint32_t> shot;
  int w = 0, h = 0;
  ASSERT_TRUE(x11test::readPpm(ppm, &shot, &w, &h)) << "xwd or convert failed";
  ASSERT_GT(w, 4);
  EXPECT_EQ(shot[static_cast<std::size_t>(h / 2) * w + w * 3 / 4], 0xFF0000u);
  EXPECT_NE(shot[static_cast<std::size_t>(h / 2) * w + w / 4], 0xFF0000u);

  run("xdotool mousemove --window " + xid + " 3 3 click 1");
  ASSERT_TRUE(
      x11test::waitFor("xdotool's left click on the icon", [] { return heard.size() >= 2; }));
  run("xdotool mousemove --window " + xid + " 3 3 click 3");
  ASSERT_TRUE(
      x11test::waitFor("xdotool's right click on the icon", [] { return heard.size() >= 4; }));
  run("xdotool mousemove --window " + xid + " 3 3 click --repeat 2 --delay 80 2");
  ASSERT_TRUE(x11test::waitFor("xdotool's middle double click on the icon",
                               [] { return heard.size() >= 8; }));
  const std::vector<LPARAM> expected = {WM_LBUTTONDOWN,   WM_LBUTTONUP,   WM_RBUTTONDOWN,
                                        WM_RBUTTONUP,     WM_MBUTTONDOWN, WM_MBUTTONUP,
                                        WM_MBUTTONDBLCLK, WM_MBUTTONUP};
  EXPECT_EQ(heard, expected);

  d = record(0, "");
  ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &d));
  EXPECT_EQ(bvX11TrayWindowOf(window, 1000), 0u);
  // The tray may hold the embedded window a moment after the layer let it go.
  EXPECT_TRUE(x11test::waitFor("the tray to let icon window " + xid + " go", [&] {
    bvX11Sync();
    return run("xwininfo -id " + xid).find("Bad") != std::string::npos;
  }));
}

TEST_F(X11Tray, TrayStartedLaterDocksTheIcon) {
  NOTIFYICONDATAA d = record(NIF_MESSAGE | NIF_TIP, "cedo");
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  bvX11Sync();
  ASSERT_NE(bvX11TrayWindowOf(window, 1000), 0u);
  EXPECT_FALSE(docked()); // no tray yet: not shown anywhere
  startTray();
  ASSERT_TRUE(x11test::waitFor("trayer started later to embed the icon", [&] { return docked(); }));
}

// The tray's announcement reaching the layer only after an icon was made
// (the layer reads it a moment later) must not ask the tray for the icon a
// second time: a tray asked twice embeds the window and lets it go again.
TEST_F(X11Tray, AnnouncementsAfterTheIconAskTheTrayOnce) {
  startTray();
  NOTIFYICONDATAA d = record(NIF_MESSAGE, "");
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr) << "no second connection to Xvfb";
  const Atom selection = XInternAtom(other, "_NET_SYSTEM_TRAY_S0", False);
  for (int i = 0; i < 3; ++i) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = DefaultRootWindow(other);
    e.xclient.message_type = XInternAtom(other, "MANAGER", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = static_cast<long>(selection);
    e.xclient.data.l[2] = static_cast<long>(XGetSelectionOwner(other, selection));
    XSendEvent(other, DefaultRootWindow(other), False, StructureNotifyMask, &e);
  }
  XSync(other, False);
  XCloseDisplay(other);
  EXPECT_TRUE(x11test::waitFor("trayer to embed the icon", [&] { return docked(); }));
}

TEST_F(X11Tray, IconOfADestroyedWindowLeaves) {
  startTray();
  NOTIFYICONDATAA d = record(NIF_MESSAGE, "");
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  ASSERT_TRUE(x11test::waitFor("trayer to embed the icon", [&] { return docked(); }));
  const std::string xid = std::to_string(bvX11TrayWindowOf(window, 1000));
  DestroyWindow(window);
  EXPECT_EQ(bvX11TrayWindowOf(window, 1000), 0u);
  // The tray may still hold the embedded window a moment after the layer
  // let it go: asked again until the server says it is gone.
  EXPECT_TRUE(x11test::waitFor("the tray to let icon window " + xid + " go", [&] {
    bvX11Sync();
    return run("xwininfo -id " + xid).find("Bad") != std::string::npos;
  }));
  EXPECT_TRUE(bvTestTrayIcons().empty());
}

} // namespace
