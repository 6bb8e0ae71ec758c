// Where top-level windows are first shown on a real display. On a small
// screen a window's title bar stays inside the work area (that the desktop
// publishes as _NET_WORKAREA, else the screen), even when the window is
// larger than the screen, with no manager, under twm and under openbox. On
// two monitors side by side (Xephyr's Xinerama heads, on an Xvfb of its
// own), a window centred on the whole desktop is centred on the monitor
// holding the pointer, and an owned one on its owner's monitor. The layer
// takes the place X gives.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/x11_desktop.h" // after gtest: Xlib defines None

#include <X11/Xatom.h>

namespace {

using x11desk::waitUntil;
using x11desk::xidOf;

void registerClass() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "X11PlacedTop";
  RegisterClassA(&wc);
}

// Where X has the window's frame (the manager's) or the window itself.
bool outerOnScreen(HWND top, bool managed, RECT* r) {
  if (managed && x11test::frameGeometry(xidOf(top), r)) return true;
  return x11test::xGeometry(xidOf(top), r);
}

class X11SmallScreen : public x11desk::Desktop {
protected:
  void SetUp() override {
    // Desktop::SetUp opens its own server: this one is 800 x 600.
    ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "xdotool is missing";
    open({"-screen", "0", "800x600x24"}, GetParam());
    if (HasFatalFailure()) return;
    if (managed()) waitForFraming();
    registerClass();
  }
};

struct Shown {
  const char* what;
  int x, y, width, height;
};

TEST_P(X11SmallScreen, ATitleBarStaysInsideTheWorkArea) {
  // Without a manager the test publishes a work area, as a panel's desktop
  // would: 40 px at the top are the panel's.
  const bool published = !managed();
  if (published) {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const long area[4] = {0, 40, 800, 560};
    XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_WORKAREA", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(area), 4);
    XCloseDisplay(d);
  }
  const int top = published ? 40 : 0;
  constexpr int kBorder = 2;
  const Shown rows[] = {
      {"above the screen", 100, -9, 400, 300},
      {"larger than the screen", -20, -30, 900, 700},
      {"off the bottom right", 700, 550, 300, 200},
      {"inside already", 120, 100, 300, 200},
  };
  for (const Shown& row : rows) {
    HWND w = CreateWindowExA(0, "X11PlacedTop", row.what, WS_OVERLAPPEDWINDOW, row.x, row.y,
                             row.width, row.height, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    windows.push_back(w);
    ShowWindow(w, SW_SHOW);
    RECT onScreen{}, layer{};
    const bool settled = waitUntil([&] {
      bvX11Sync();
      if (!outerOnScreen(w, managed(), &onScreen)) return false;
      GetWindowRect(w, &layer);
      // A manager may put its frame's own border just past the edge (twm
      // does, 2 px), never the title bar.
      return onScreen.top >= top - kBorder && onScreen.left >= -kBorder &&
             layer.top == onScreen.top && layer.left == onScreen.left;
    });
    EXPECT_TRUE(settled) << row.what << ": X has it at " << onScreen.left << "," << onScreen.top
                         << ", the layer at " << layer.left << "," << layer.top;
    if (row.x >= 0 && row.y >= top && row.x + row.width <= 800 && row.y + row.height <= 600) {
      EXPECT_EQ(layer.left, row.x) << row.what;
      EXPECT_EQ(layer.top, row.y) << row.what;
    }
    // A window that fits is wholly inside.
    if (row.width <= 800 && row.height <= 600 - top) {
      EXPECT_LE(onScreen.right, 800 + kBorder) << row.what;
      EXPECT_LE(onScreen.bottom, 600 + kBorder) << row.what;
    }
    DestroyWindow(w);
    bvTestPump();
  }
}

INSTANTIATE_TEST_SUITE_P(Managers, X11SmallScreen, ::testing::ValuesIn(x11desk::kManagerNames));

// An X server started with -displayfd; its display name, "" when it did not
// start.
struct Server {
  pid_t pid = -1;
  std::string start(const std::string& program, const std::vector<std::string>& options,
                    const std::string& host = "") {
    int fds[2];
    if (pipe(fds) != 0) return "";
    std::vector<std::string> args = {program, "-displayfd", std::to_string(fds[1]), "-nolisten",
                                     "tcp"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
    if (!host.empty()) env.push_back("DISPLAY=" + host);
    std::vector<char*> envp;
    for (std::string& e : env)
      envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      pid = -1;
      return "";
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
      number += c;
    close(fds[0]);
    return number.empty() ? "" : ":" + number;
  }
  ~Server() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status;
    waitpid(pid, &status, 0);
  }
};

class X11TwoMonitors : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string hostDisplay = host.start("Xvfb", {"-screen", "0", "2100x800x24"});
    ASSERT_FALSE(hostDisplay.empty()) << "Xvfb (package xvfb) did not start";
    display = nested.start("Xephyr", {"+xinerama", "-screen", "1024x768", "-screen", "1024x768"},
                           hostDisplay);
    ASSERT_FALSE(display.empty()) << "Xephyr (package xserver-xephyr) did not start";
    setenv("DISPLAY", display.c_str(), 1);
    setenv("BIVISTA_DISPLAY", "x11", 1);
    ASSERT_NE(bvX11Open(), nullptr);
    bvTestReset();
    registerClass();
  }
  void TearDown() override {
    for (HWND h : windows)
      if (IsWindow(h)) DestroyWindow(h);
    bvTestPump();
    bvX11Close();
  }
  // A window centred on the whole 2048 x 768 desktop, as a program that
  // centres on the screen it is told of places it; where X shows it.
  RECT showCentred(HWND owner, int width, int height) {
    HWND w = CreateWindowExA(0, "X11PlacedTop", "Centrada", WS_OVERLAPPEDWINDOW, (2048 - width) / 2,
                             (768 - height) / 2, width, height, owner, nullptr, nullptr, nullptr);
    EXPECT_NE(w, nullptr);
    windows.push_back(w);
    ShowWindow(w, SW_SHOW);
    RECT r{}, layer{};
    EXPECT_TRUE(waitUntil([&] {
      bvX11Sync();
      GetWindowRect(w, &layer);
      return x11test::xGeometry(xidOf(w), &r) && EqualRect(&r, &layer);
    })) << "X and the layer disagree on where it is";
    return r;
  }

  Server host, nested;
  std::string display;
  std::vector<HWND> windows;
};

TEST_F(X11TwoMonitors, ACentredWindowIsCentredOnThePointersMonitorAndAnOwnedOneOnItsOwners) {
  ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "xdotool is missing";
  // The desktop is the two heads side by side.
  ASSERT_EQ(bvScreenWidth(), 2048);
  x11test::run("xdotool mousemove 1500 300");
  const RECT right = showCentred(nullptr, 400, 300);
  EXPECT_EQ(right.left, 1024 + (1024 - 400) / 2);
  EXPECT_EQ(right.top, (768 - 300) / 2);
  // An owner on the left monitor keeps its dialog there, wherever the
  // pointer is.
  HWND owner = CreateWindowExA(0, "X11PlacedTop", "Dona", WS_OVERLAPPEDWINDOW, 100, 100, 500, 400,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  windows.push_back(owner);
  ShowWindow(owner, SW_SHOW);
  ASSERT_TRUE(waitUntil([&] {
    bvX11Sync();
    return bvX11WindowOf(owner) != 0;
  }));
  const RECT dialog = showCentred(owner, 300, 200);
  EXPECT_EQ(dialog.left, (1024 - 300) / 2);
  EXPECT_EQ(dialog.top, (768 - 200) / 2);
}

} // namespace
