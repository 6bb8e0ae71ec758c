// Top-level windows under a real window manager, twm (no _NET_FRAME_EXTENTS;
// its frame is read from the frame window) and openbox (which sets it): the
// manager draws the one caption and frame, the X window is the client area,
// and the window rectangle and frame metrics the layer reports are the
// manager's frame, so a dialog laid out for a client size gets that size.
// The manager's close, maximise, iconify and restore reach the window as
// WM_CLOSE and the WM_SIZE codes.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/x11_xvfb.h"

namespace {

using x11test::pumpUntil;
using x11test::run;
using x11test::waitFor;
using x11test::xGeometry;

struct Heard {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};
std::vector<Heard> heard;

LRESULT CALLBACK recordingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE || msg == WM_CLOSE) heard.push_back(Heard{msg, wp, lp});
  if (msg == WM_CLOSE) return 0; // heard, kept open
  return DefWindowProcA(h, msg, wp, lp);
}

bool heardSize(WPARAM code) {
  for (const Heard& h : heard)
    if (h.msg == WM_SIZE && h.wp == code) return true;
  return false;
}

class X11ManagerFrames : public x11test::Session,
                         public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    open({}, GetParam());
    if (HasFatalFailure()) return;
    heard.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = recordingProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "X11Framed";
    ASSERT_TRUE(RegisterClassA(&wc));
    // The manager frames what is shown from now on (Session waited for it).
  }

  HWND make(const char* title, DWORD style, int x, int y, int w, int h) {
    HWND top = CreateWindowExA(0, "X11Framed", title, style, x, y, w, h, nullptr, nullptr, nullptr,
                               nullptr);
    EXPECT_NE(top, nullptr);
    if (!top) return nullptr;
    windows.push_back(top);
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    bvTestPump();
    bvX11Sync();
    return top;
  }

  std::string id(HWND h) { return std::to_string(bvX11WindowOf(h)); }

  // Pumps until the layer's client area is where X has the window and its
  // window rectangle is the manager's frame.
  bool settled(HWND h, RECT* client, RECT* frame) {
    RECT x{}, f{}, r{}, c{};
    bool done = pumpUntil([&] {
      POINT o{0, 0};
      if (!xGeometry(id(h), &x) || !x11test::frameGeometry(id(h), &f) || !GetWindowRect(h, &r) ||
          !GetClientRect(h, &c) || !ClientToScreen(h, &o))
        return false;
      OffsetRect(&c, o.x, o.y);
      *client = c;
      *frame = r;
      return EqualRect(&c, &x) && EqualRect(&r, &f);
    });
    auto text = [](const RECT& q) {
      return std::to_string(q.left) + "," + std::to_string(q.top) + "-" + std::to_string(q.right) +
             "," + std::to_string(q.bottom);
    };
    if (!done)
      ADD_FAILURE() << "gave up waiting for " << GetParam()
                    << " to frame the window where the layer has it: client " << text(c) << " X "
                    << text(x) << " window " << text(r) << " frame " << text(f);
    return done;
  }
};

constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU;

TEST_P(X11ManagerFrames, ADialogGetsTheClientSizeItWasLaidOutFor) {
  // The way a layout does it: the client size plus the frame metrics.
  const int w = 300 + 2 * GetSystemMetrics(SM_CXDLGFRAME);
  const int h = 200 + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
  HWND first = make("Primeiro", kDialog, 80, 60, w, h);
  ASSERT_NE(first, nullptr);
  RECT client, frame;
  ASSERT_TRUE(settled(first, &client, &frame));
  EXPECT_EQ(client.right - client.left, 300);
  EXPECT_EQ(client.bottom - client.top, 200);

  // Now that the manager's frame is known, the metrics and the adjustment
  // are its frame, and a second dialog fits at once.
  RECT want{0, 0, 300, 200};
  ASSERT_TRUE(AdjustWindowRectEx(&want, kDialog, FALSE, 0));
  EXPECT_EQ(want.right - want.left, frame.right - frame.left);
  EXPECT_EQ(want.bottom - want.top, frame.bottom - frame.top);
  EXPECT_EQ(300 + 2 * GetSystemMetrics(SM_CXDLGFRAME), frame.right - frame.left);
  EXPECT_EQ(200 + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME),
            frame.bottom - frame.top);
  HWND second = make("Segundo", kDialog, 400, 300, want.right - want.left, want.bottom - want.top);
  ASSERT_NE(second, nullptr);
  RECT c{};
  ASSERT_TRUE(GetClientRect(second, &c));
  EXPECT_EQ(c.right, 300);
  EXPECT_EQ(c.bottom, 200);
  ASSERT_TRUE(settled(second, &client, &frame));
  EXPECT_EQ(client.right - client.left, 300);
  EXPECT_EQ(client.bottom - client.top, 200);
  // Placed by its frame's corner, as asked.
  EXPECT_EQ(frame.left, 400);
  EXPECT_EQ(frame.top, 300);

  if (std::string(GetParam()) == "openbox") {
    // The extents the manager publishes are the ones the layer uses.
    std::string p = run("xprop -id " + id(second) + " _NET_FRAME_EXTENTS");
    long l, r, t, b;
    ASSERT_EQ(
        std::sscanf(p.c_str(), "_NET_FRAME_EXTENTS(CARDINAL) = %ld, %ld, %ld, %ld", &l, &r, &t, &b),
        4)
        << p;
    EXPECT_EQ(client.left - frame.left, l);
    EXPECT_EQ(frame.right - client.right, r);
    EXPECT_EQ(client.top - frame.top, t);
    EXPECT_EQ(frame.bottom - client.bottom, b);
  }
  // A fixed dialog's size is fixed for the manager too.
  std::string hints = run("xprop -id " + id(second) + " WM_NORMAL_HINTS");
  EXPECT_NE(hints.find("program specified minimum size: 300 by 200"), std::string::npos) << hints;
  EXPECT_NE(hints.find("program specified maximum size: 300 by 200"), std::string::npos) << hints;
}

TEST_P(X11ManagerFrames, OnlyTheManagersCaptionIsShown) {
  HWND top = make("Uma legenda", kDialog, 100, 100, 320, 240);
  ASSERT_NE(top, nullptr);
  RECT client, frame;
  ASSERT_TRUE(settled(top, &client, &frame));
  SetForegroundWindow(top);
  bvTestPump();
  // The X window shows exactly the client area.
  EXPECT_EQ(x11test::differingPixels(top, bvX11WindowOf(top), dir, true), 0u);
  // The whole screen has none of the layer's caption colours: its caption
  // is not drawn anywhere, the manager's is the only one.
  std::filesystem::path xwd = dir / "root.xwd", ppm = dir / "root.ppm";
  run("xwd -silent -root -out " + xwd.string());
  run("convert xwd:" + xwd.string() + " -depth 8 ppm:" + ppm.string());
  std::vector<std::uint32_t> px;
  int sw = 0, sh = 0;
  ASSERT_TRUE(x11test::readPpm(ppm, &px, &sw, &sh));
  auto rgb = [](COLORREF c) {
    return static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
  };
  const std::uint32_t active = rgb(GetSysColor(COLOR_ACTIVECAPTION));
  std::size_t captionPixels = 0, frameDrawn = 0;
  for (int y = frame.top; y < client.top; ++y)
    for (int x = frame.left; x < frame.right; ++x)
      frameDrawn += px[static_cast<std::size_t>(y) * sw + x] != px[0];
  for (std::uint32_t p : px)
    captionPixels += p == active;
  EXPECT_EQ(captionPixels, 0u);
  EXPECT_GT(frameDrawn, 0u); // the manager drew its title bar above the client
}

TEST_P(X11ManagerFrames, IconifyAndRestoreGiveTheSizeCodes) {
  HWND top = make("Janela", WS_OVERLAPPEDWINDOW, 120, 90, 400, 300);
  ASSERT_NE(top, nullptr);
  RECT client, frame;
  ASSERT_TRUE(settled(top, &client, &frame));
  heard.clear();
  std::string out;
  ASSERT_EQ(x11test::runStatus("xdotool windowminimize " + id(top), &out), 0) << out;
  ASSERT_TRUE(waitFor(std::string(GetParam()) + " to iconify the window",
                      [&] { return IsIconic(top) != FALSE; }));
  EXPECT_TRUE(heardSize(SIZE_MINIMIZED));
  heard.clear();
  ASSERT_EQ(x11test::runStatus("xdotool windowmap " + id(top), &out), 0) << out;
  ASSERT_TRUE(
      waitFor(std::string(GetParam()) + " to restore the window", [&] { return !IsIconic(top); }));
  EXPECT_TRUE(heardSize(SIZE_RESTORED));
  RECT after, afterFrame;
  ASSERT_TRUE(settled(top, &after, &afterFrame));
  EXPECT_EQ(after.right - after.left, client.right - client.left);
  EXPECT_EQ(after.bottom - after.top, client.bottom - client.top);
}

INSTANTIATE_TEST_SUITE_P(Managers, X11ManagerFrames, ::testing::Values("twm", "openbox"));

// What only a manager with the desktop conventions does: close and maximise
// from its buttons (asked through wmctrl, as its buttons ask).
class X11OpenboxFrames : public X11ManagerFrames {};

TEST_P(X11OpenboxFrames, TheManagersCloseBoxSendsWmClose) {
  HWND top = make("Fechar", kDialog, 100, 100, 300, 200);
  ASSERT_NE(top, nullptr);
  RECT client, frame;
  ASSERT_TRUE(settled(top, &client, &frame));
  heard.clear();
  std::string out;
  ASSERT_EQ(x11test::runStatus("wmctrl -i -c " + id(top), &out), 0)
      << "wmctrl (package wmctrl) said: " << out;
  ASSERT_TRUE(waitFor("openbox to ask the window to close", [&] {
    for (const Heard& h : heard)
      if (h.msg == WM_CLOSE) return true;
    return false;
  }));
  EXPECT_TRUE(IsWindow(top)); // the procedure kept it
}

TEST_P(X11OpenboxFrames, MaximiseAndRestoreGiveTheSizeCodes) {
  HWND top = make("Maxima", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300);
  ASSERT_NE(top, nullptr);
  RECT client, frame;
  ASSERT_TRUE(settled(top, &client, &frame));
  heard.clear();
  std::string out;
  ASSERT_EQ(
      x11test::runStatus("wmctrl -i -r " + id(top) + " -b add,maximized_vert,maximized_horz", &out),
      0)
      << "wmctrl (package wmctrl) said: " << out;
  ASSERT_TRUE(waitFor("openbox to maximise the window", [&] { return IsZoomed(top) != FALSE; }));
  EXPECT_TRUE(heardSize(SIZE_MAXIMIZED));
  RECT big, bigFrame;
  ASSERT_TRUE(settled(top, &big, &bigFrame));
  EXPECT_GT(big.right - big.left, client.right - client.left);
  heard.clear();
  ASSERT_EQ(x11test::runStatus(
                "wmctrl -i -r " + id(top) + " -b remove,maximized_vert,maximized_horz", &out),
            0)
      << out;
  ASSERT_TRUE(waitFor("openbox to restore the window", [&] { return !IsZoomed(top); }));
  EXPECT_TRUE(heardSize(SIZE_RESTORED));
  RECT back, backFrame;
  ASSERT_TRUE(settled(top, &back, &backFrame));
  EXPECT_EQ(back.right - back.left, client.right - client.left);
  EXPECT_EQ(back.bottom - back.top, client.bottom - client.top);

  // The layer's own maximise reaches the manager as the window's state.
  ShowWindow(top, SW_SHOWMAXIMIZED);
  bvTestPump();
  EXPECT_TRUE(waitFor("openbox to set the maximised state", [&] {
    std::string s = run("xprop -id " + id(top) + " _NET_WM_STATE");
    return s.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
           s.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
  }));
  // openbox's answers to the restore and to this maximise reach the layer
  // after the property is set: the window ends maximised once they are read.
  EXPECT_TRUE(waitFor("the layer to read openbox's maximised state",
                      [&] { return IsZoomed(top) != FALSE; }));
}

INSTANTIATE_TEST_SUITE_P(Openbox, X11OpenboxFrames, ::testing::Values("openbox"));

} // namespace
