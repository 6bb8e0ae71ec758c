// Top-level windows as a desktop sees them, with no window manager, under
// twm and under openbox: each carries WM_CLASS, WM_HINTS (it takes the
// keyboard, it starts shown) and _NET_WM_PID, as read by xprop; a window
// without a minimise or maximise box says so to the manager (openbox then
// offers neither); and the frame around a window is dragged at its caption
// and at its corner with the pointer: the layer's own frame with no
// manager, openbox's under openbox, and the layer follows either. (twm
// holds the whole server while it moves a frame, so another client's
// pointer, xdotool's, cannot drag it.)
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/x11_desktop.h" // after gtest: Xlib defines None

namespace {

using x11desk::waitUntil;
using x11desk::xidOf;
using x11test::run;

class X11DesktopFrames : public x11desk::Desktop {
protected:
  void SetUp() override {
    Desktop::SetUp();
    if (HasFatalFailure()) return;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "X11Framed";
    ASSERT_TRUE(RegisterClassA(&wc));
  }

  HWND window(DWORD style, int x = 120, int y = 100, int w = 320, int h = 220) {
    HWND top = CreateWindowExA(0, "X11Framed", "Moldura", style, x, y, w, h, nullptr, nullptr,
                               nullptr, nullptr);
    EXPECT_NE(top, nullptr);
    showAndSettle(top);
    return top;
  }

  static std::string prop(HWND top, const std::string& names) {
    return run("xprop -id " + xidOf(top) + " " + names);
  }

  // A press at `from`, a drag by (dx, dy) in steps, the release. A manager
  // may still be taking the press (openbox raises and focuses on it) when
  // the first motion comes: the drag starts a moment after the press. The
  // layer's own frame follows each motion in a loop of its own until the
  // release, so there the release comes with the motions. A manager that
  // runs behind the pointer (a loaded machine) can lose a drag: a grab it
  // asks for once the button is up is refused, and now and then openbox
  // does not start the move at all (a plain xlogo's frame does the same).
  // So under a manager the button is held, as a user holds it, until the
  // frame has `arrived`, and a drag that left the window exactly where it
  // was is tried again, as a user would try it again.
  template <typename F> void drag(HWND top, POINT from, int dx, int dy, F arrived) {
    std::string cmd = "xdotool mousemove --sync " + std::to_string(from.x) + " " +
                      std::to_string(from.y) + " mousedown 1 sleep 0.15";
    for (int step = 1; step <= 4; ++step)
      cmd += " mousemove --sync " + std::to_string(from.x + dx * step / 4) + " " +
             std::to_string(from.y + dy * step / 4);
    if (!managed()) {
      run(cmd + " mouseup 1");
      return;
    }
    RECT start{};
    GetWindowRect(top, &start);
    for (int attempt = 0; attempt < 3; ++attempt) {
      run(cmd);
      const bool there = waitUntil(arrived, 15);
      run("xdotool mouseup 1");
      RECT now{};
      if (there || !GetWindowRect(top, &now) || !EqualRect(&now, &start)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  }
};

TEST_P(X11DesktopFrames, EveryWindowSaysWhoItIsAndThatItTakesTheKeyboard) {
  HWND top = window(WS_OVERLAPPEDWINDOW);
  const std::string p = prop(top, "WM_CLASS WM_HINTS _NET_WM_PID WM_CLIENT_MACHINE");
  // The program's own name (this test's file name) and its capitalised
  // class, not one name for every program that links the layer.
  ASSERT_STREQ("platform_x11_desktop_frames_test", program_invocation_short_name);
  EXPECT_NE(p.find("WM_CLASS(STRING) = \"platform_x11_desktop_frames_test\", "
                   "\"Platform_x11_desktop_frames_test\""),
            std::string::npos)
      << p;
  EXPECT_NE(p.find("Client accepts input or input focus: True"), std::string::npos) << p;
  EXPECT_NE(p.find("Initial state is Normal State"), std::string::npos) << p;
  EXPECT_NE(p.find("_NET_WM_PID(CARDINAL) = " + std::to_string(getpid())), std::string::npos) << p;
  EXPECT_NE(p.find("WM_CLIENT_MACHINE(STRING) = \""), std::string::npos) << p;
}

TEST_P(X11DesktopFrames, NoMinimiseOrMaximiseBoxReachesTheManager) {
  HWND fixed = window(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 60, 60, 260, 160);
  HWND full = window(WS_OVERLAPPEDWINDOW, 420, 60, 260, 160);
  // flags (functions, decorations), functions all but maximise, decorations
  // all but the maximise button.
  EXPECT_NE(prop(fixed, "_MOTIF_WM_HINTS").find("= 0x3, 0x11, 0x41, 0x0, 0x0"), std::string::npos)
      << prop(fixed, "_MOTIF_WM_HINTS");
  EXPECT_NE(prop(full, "_MOTIF_WM_HINTS").find("not found"), std::string::npos)
      << "a window with every box has nothing to take away";
  if (std::string(GetParam()) != "openbox") return; // twm reads no such hints
  auto allowed = [&](HWND h) { return prop(h, "_NET_WM_ALLOWED_ACTIONS"); };
  ASSERT_TRUE(waitUntil([&] {
    return allowed(fixed).find("_NET_WM_ACTION_CLOSE") != std::string::npos &&
           allowed(full).find("_NET_WM_ACTION_CLOSE") != std::string::npos;
  })) << "openbox did not say what it allows";
  EXPECT_EQ(allowed(fixed).find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << allowed(fixed);
  EXPECT_NE(allowed(fixed).find("_NET_WM_ACTION_MINIMIZE"), std::string::npos) << allowed(fixed);
  EXPECT_NE(allowed(full).find("_NET_WM_ACTION_MAXIMIZE_HORZ"), std::string::npos) << allowed(full);
  EXPECT_NE(allowed(full).find("_NET_WM_ACTION_MINIMIZE"), std::string::npos) << allowed(full);
}

TEST_P(X11DesktopFrames, TheFrameIsDraggedAtItsCaptionAndSizedAtItsCorner) {
  if (std::string(GetParam()) == "twm") GTEST_SKIP() << "twm grabs the server to move a frame";
  HWND top = window(WS_OVERLAPPEDWINDOW);
  RECT before{}, x{};
  GetWindowRect(top, &before);
  ASSERT_TRUE(x11test::xGeometry(xidOf(top), &x));
  POINT caption, corner;
  if (managed()) {
    // The manager's frame: its title above the X window, its corner below.
    RECT frame{};
    ASSERT_TRUE(x11test::frameGeometry(xidOf(top), &frame));
    caption = POINT{(x.left + x.right) / 2, (frame.top + x.top) / 2};
    corner = POINT{frame.right - 2, frame.bottom - 2};
  } else {
    // The layer's own: the X window is the whole window.
    POINT o{0, 0};
    ClientToScreen(top, &o);
    caption = POINT{x.left + 60, x.top + (o.y - before.top) / 2};
    corner = POINT{x.right - 2, x.bottom - 2};
    ASSERT_EQ(SendMessageA(top, WM_NCHITTEST, 0,
                           MAKELPARAM(before.left + 60, before.top + (o.y - before.top) / 2)),
              HTCAPTION);
    ASSERT_EQ(SendMessageA(top, WM_NCHITTEST, 0, MAKELPARAM(before.right - 2, before.bottom - 2)),
              HTBOTTOMRIGHT);
  }
  // The layer's own frame goes exactly with the pointer; a manager's may
  // keep a drag threshold or snap, so there the layer follows where X put it.
  auto followsX = [&](RECT* out) {
    RECT r{}, xr{};
    if (!GetWindowRect(top, &r)) return false;
    const bool got =
        managed() ? x11test::frameGeometry(xidOf(top), &xr) : x11test::xGeometry(xidOf(top), &xr);
    *out = r;
    return got && EqualRect(&r, &xr);
  };
  // xdotool returns once the server has the pointer's moves; a manager may
  // still be working through them. Each result is read when the window has
  // held still for a while, not at the first step that meets the mark (a
  // corner read mid-move is pressed where the frame no longer is).
  auto heldStill = [&](RECT* out, auto reached) {
    RECT last{};
    auto since = std::chrono::steady_clock::now();
    return waitUntil([&] {
      const auto now = std::chrono::steady_clock::now();
      if (!followsX(out) || !reached(*out)) {
        since = now;
        return false;
      }
      if (!EqualRect(out, &last)) {
        last = *out;
        since = now;
        return false;
      }
      return now - since >= std::chrono::milliseconds(400);
    });
  };
  RECT moved{};
  auto wentWithThePointer = [&](const RECT& r) {
    return managed() ? r.left >= before.left + 45 && r.top >= before.top + 30
                     : r.left == before.left + 90 && r.top == before.top + 60;
  };
  drag(top, caption, 90, 60,
       [&] { return !managed() || (followsX(&moved) && wentWithThePointer(moved)); });
  ASSERT_TRUE(heldStill(&moved, wentWithThePointer))
      << "the drag of the caption did not move the window under " << GetParam() << ": at "
      << moved.left << "," << moved.top << " from " << before.left << "," << before.top;
  EXPECT_EQ(moved.right - moved.left, before.right - before.left);
  EXPECT_EQ(moved.bottom - moved.top, before.bottom - before.top);

  if (managed()) {
    RECT frame{};
    ASSERT_TRUE(x11test::frameGeometry(xidOf(top), &frame));
    corner = POINT{frame.right - 2, frame.bottom - 2};
  } else {
    corner.x += 90;
    corner.y += 60;
  }
  RECT sized{};
  auto grewWithThePointer = [&](const RECT& r) {
    return managed() ? r.right - r.left >= moved.right - moved.left + 20 &&
                           r.bottom - r.top >= moved.bottom - moved.top + 15
                     : r.right - r.left == moved.right - moved.left + 40 &&
                           r.bottom - r.top == moved.bottom - moved.top + 30;
  };
  drag(top, corner, 40, 30,
       [&] { return !managed() || (followsX(&sized) && grewWithThePointer(sized)); });
  ASSERT_TRUE(heldStill(&sized, grewWithThePointer))
      << "the drag of the corner did not size the window under " << GetParam() << ": "
      << sized.right - sized.left << "x" << sized.bottom - sized.top;
  EXPECT_EQ(sized.left, moved.left);
  EXPECT_EQ(sized.top, moved.top);
}

INSTANTIATE_TEST_SUITE_P(Managers, X11DesktopFrames, ::testing::ValuesIn(x11desk::kManagerNames));

} // namespace
