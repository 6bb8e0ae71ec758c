// What X does to the layer's windows from outside: moves and resizes
// (by xdotool, and by a real window manager, twm) arrive as the layer's
// move and size messages on the window's own thread, the keyboard focus
// as activation, and the pointer leaving as the end of mouse tracking.
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/x11_xvfb.h"

namespace {

using x11test::Child;
using x11test::run;
using x11test::waitFor;
using x11test::xGeometry;

struct Heard {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  HWND hwnd;
  DWORD thread;
};
std::vector<Heard> heard;

LRESULT CALLBACK recordingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case WM_MOVE:
  case WM_SIZE:
  case WM_ACTIVATE:
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
  case WM_MOUSELEAVE: heard.push_back(Heard{msg, wp, lp, h, GetCurrentThreadId()}); break;
  case WM_MOUSEMOVE: {
    // Asks for the leave notice at every move, as a hover-tracking control does.
    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, h, 0};
    TrackMouseEvent(&t);
    break;
  }
  default: break;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

std::vector<Heard> heardOf(HWND h, UINT msg) {
  std::vector<Heard> out;
  for (const Heard& x : heard)
    if (x.hwnd == h && x.msg == msg) out.push_back(x);
  return out;
}

class X11WindowManager : public x11test::Session {
protected:
  void SetUp() override {
    open();
    heard.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = recordingProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "X11Recorded";
    ASSERT_TRUE(RegisterClassA(&wc));
  }

  HWND show(const char* title, int x, int y, int w, int h) {
    HWND top = CreateWindowExA(0, "X11Recorded", title, WS_OVERLAPPEDWINDOW, x, y, w, h, nullptr,
                               nullptr, nullptr, nullptr);
    EXPECT_NE(top, nullptr);
    windows.push_back(top);
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    bvTestPump();
    bvX11Sync();
    EXPECT_NE(bvX11WindowOf(top), 0u);
    return top;
  }

  std::string id(HWND h) { return std::to_string(bvX11WindowOf(h)); }

  static bool rectIs(HWND h, RECT want) {
    RECT r;
    return GetWindowRect(h, &r) && EqualRect(&r, &want);
  }
};

TEST_F(X11WindowManager, MovesAndResizesFromXBecomeMoveAndSizeMessages) {
  HWND top = show("Movida", 60, 40, 320, 200);
  RECT client;
  GetClientRect(top, &client);
  POINT origin{0, 0};
  ClientToScreen(top, &origin);
  const int insetX = origin.x - 60, insetY = origin.y - 40;
  const int growX = 320 - client.right, growY = 200 - client.bottom;
  heard.clear();

  run("xdotool windowmove " + id(top) + " 200 150");
  ASSERT_TRUE(waitFor("xdotool's move to reach the window", [&] {
    return rectIs(top, RECT{200, 150, 520, 350});
  }));
  std::vector<Heard> moves = heardOf(top, WM_MOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(moves[0].lp), 200 + insetX);
  EXPECT_EQ(GET_Y_LPARAM(moves[0].lp), 150 + insetY);
  EXPECT_EQ(moves[0].thread, GetCurrentThreadId());
  EXPECT_TRUE(heardOf(top, WM_SIZE).empty()); // a move alone keeps the size

  heard.clear();
  run("xdotool windowsize " + id(top) + " 500 300");
  ASSERT_TRUE(waitFor("xdotool's resize to reach the window", [&] {
    return rectIs(top, RECT{200, 150, 700, 450});
  }));
  bvTestPump();
  std::vector<Heard> sizes = heardOf(top, WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].wp, static_cast<WPARAM>(SIZE_RESTORED));
  EXPECT_EQ(LOWORD(sizes[0].lp), 500 - growX);
  EXPECT_EQ(HIWORD(sizes[0].lp), 300 - growY);
  EXPECT_EQ(sizes[0].thread, GetCurrentThreadId());
  EXPECT_TRUE(heardOf(top, WM_MOVE).empty());

  // X keeps the geometry it gave (the layer does not push back an older
  // one), and what it shows is the resized surface, repainted.
  bvX11Sync();
  std::string info = run("xwininfo -id " + id(top));
  EXPECT_NE(info.find("Absolute upper-left X:  200\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Width: 500\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Height: 300\n"), std::string::npos) << info;
  bvTestPump();
  EXPECT_EQ(x11test::differingPixels(top, bvX11WindowOf(top), dir), 0u);

  // The layer's own move still reaches X afterwards.
  SetWindowPos(top, nullptr, 30, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  bvTestPump();
  bvX11Sync();
  info = run("xwininfo -id " + id(top));
  EXPECT_NE(info.find("Absolute upper-left X:  30\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Absolute upper-left Y:  20\n"), std::string::npos) << info;
  EXPECT_TRUE(rectIs(top, RECT{30, 20, 530, 320}));
}

TEST_F(X11WindowManager, KeyboardFocusFromXActivatesAndDeactivates) {
  HWND a = show("Primeira", 20, 20, 300, 200);
  HWND b = show("Segunda", 400, 20, 300, 200);
  ASSERT_EQ(GetActiveWindow(), b); // the layer activated the last one shown
  heard.clear();

  run("xdotool windowfocus " + id(a));
  ASSERT_TRUE(waitFor("xdotool's focus to activate the first window",
                      [&] { return GetActiveWindow() == a && GetFocus() == a; }));
  std::vector<Heard> lost = heardOf(b, WM_ACTIVATE), won = heardOf(a, WM_ACTIVATE);
  ASSERT_FALSE(lost.empty());
  EXPECT_EQ(LOWORD(lost.back().wp), WA_INACTIVE);
  ASSERT_FALSE(won.empty());
  EXPECT_EQ(LOWORD(won.back().wp), WA_ACTIVE);
  EXPECT_EQ(won.back().thread, GetCurrentThreadId());

  // The focus goes to a window that is not the layer's: nothing is active.
  heard.clear();
  std::string root = run("xwininfo -root");
  std::size_t at = root.find("Window id: ");
  ASSERT_NE(at, std::string::npos) << root;
  run("xdotool windowfocus " + root.substr(at + 11, root.find(' ', at + 11) - at - 11));
  ASSERT_TRUE(waitFor("xdotool's focus on the root to deactivate the window",
                      [&] { return GetActiveWindow() == nullptr; }));
  EXPECT_EQ(GetFocus(), nullptr);
  lost = heardOf(a, WM_ACTIVATE);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(LOWORD(lost[0].wp), WA_INACTIVE);
  EXPECT_EQ(heardOf(a, WM_KILLFOCUS).size(), 1u);
  EXPECT_TRUE(heardOf(b, WM_ACTIVATE).empty());
}

TEST_F(X11WindowManager, PointerLeavingForWhatIsNotOursEndsTracking) {
  HWND top = show("Rato", 100, 100, 300, 200);
  // A point of the client area, placed by X's own geometry.
  POINT in;
  ASSERT_TRUE(x11test::clientOrigin(bvX11WindowOf(top), &in));
  in.x += 150;
  in.y += 50;
  ASSERT_TRUE(x11test::pointerTo(in.x, in.y));
  ASSERT_TRUE(waitFor("the pointer moved by xdotool to reach the layer", [&] {
    POINT p;
    return GetCursorPos(&p) && p.x == in.x && p.y == in.y;
  }));
  bvTestPump();
  heard.clear();

  // Onto the bare root window.
  ASSERT_TRUE(x11test::pointerTo(5, 5));
  ASSERT_TRUE(waitFor("the pointer leaving for the root to end tracking",
                      [&] { return !heardOf(top, WM_MOUSELEAVE).empty(); }));

  // Back in, then onto another program's window lying over ours: the layer
  // still has its own window under that point, but the mouse left it.
  ASSERT_TRUE(x11test::pointerTo(in.x, in.y));
  ASSERT_TRUE(waitFor("the pointer to come back to the layer", [&] {
    POINT p;
    return GetCursorPos(&p) && p.x == in.x && p.y == in.y;
  }));
  bvTestPump();
  heard.clear();
  Child logo;
  std::string geometry = "80x80+" + std::to_string(in.x + 40) + "+" + std::to_string(in.y - 40);
  const char* argv[] = {"xlogo", "-geometry", geometry.c_str(), nullptr};
  ASSERT_TRUE(logo.start(argv)) << "xlogo (x11-apps) is needed";
  ASSERT_TRUE(waitFor("xlogo's window to be shown",
                      [&] { return !run("xdotool search --onlyvisible --class xlogo").empty(); }));
  ASSERT_TRUE(x11test::pointerTo(in.x + 80, in.y));
  EXPECT_TRUE(waitFor("the pointer over xlogo to end tracking",
                      [&] { return !heardOf(top, WM_MOUSELEAVE).empty(); }));
}

TEST_F(X11WindowManager, UnderARealWindowManagerTheLayerFollowsItsFrames) {
  // A window shown before twm starts: twm takes it over once it manages
  // the screen (Manager waits for that).
  HWND top = show("Gerida", 60, 40, 320, 200);
  std::string xid = id(top);
  ASSERT_TRUE(manager.start("twm"))
      << "twm did not start (it needs the X core fonts of xfonts-base and xfonts-75dpi)";
  RECT there{};
  ASSERT_TRUE(waitFor("twm to frame the window", [&] {
    RECT f;
    return x11test::frameGeometry(xid, &f);
  }));
  // The manager frames what the layer showed: that becomes the client
  // area, and the window rectangle is the manager's whole frame.
  RECT frame{};
  ASSERT_TRUE(waitFor("the layer to follow twm's frame", [&] {
    RECT r, c;
    POINT o{0, 0};
    if (!xGeometry(xid, &there) || !x11test::frameGeometry(xid, &frame) ||
        !GetWindowRect(top, &r) || !GetClientRect(top, &c) || !ClientToScreen(top, &o))
      return false;
    OffsetRect(&c, o.x, o.y);
    return EqualRect(&c, &there) && EqualRect(&r, &frame);
  }));
  EXPECT_GT(there.top, frame.top); // the manager's title bar is above the window now
  EXPECT_EQ(there.right - there.left, 320);
  EXPECT_EQ(there.bottom - there.top, 200);
  heard.clear();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  bvTestPump();
  EXPECT_TRUE(heardOf(top, WM_MOVE).empty()); // no tug of war

  // A move through the manager: it moves its frame and tells the client.
  run("xdotool windowmove " + xid + " 300 200");
  RECT moved{};
  ASSERT_TRUE(waitFor("twm to move the window as xdotool asked", [&] {
    RECT c;
    POINT o{0, 0};
    if (!xGeometry(xid, &moved) || moved.left == there.left || !GetClientRect(top, &c) ||
        !ClientToScreen(top, &o))
      return false;
    OffsetRect(&c, o.x, o.y);
    return EqualRect(&c, &moved) != FALSE;
  }));
  EXPECT_FALSE(heardOf(top, WM_MOVE).empty());
  bvTestPump();
  EXPECT_EQ(x11test::differingPixels(top, bvX11WindowOf(top), dir, true), 0u);
}

} // namespace
