// Test helpers for the x11 screen: an Xvfb of the test's own, a window
// manager on it, the X tools run as commands, pointer and keys given
// through the server as a user gives them, the layer's queue pumped until
// something holds, and a screenshot of an X window compared with a
// window's surface.
//
// Waiting: the suite runs beside other builds, so every wait on an outside
// program waits for the event it needs, up to a limit a loaded machine
// stays well inside, and names what it waited for when it gives up.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
// After gtest, whose internals use names Xlib defines as macros (None).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/screen/x11_display.h"
#include "platform/testing.h"
#include "platform/windows.h"

extern char** environ;

namespace x11test {

// How long a wait on the X server, a window manager or an X tool may take
// before the test gives up: far beyond what it takes on a busy machine.
inline constexpr std::chrono::seconds kLimit{60};

// The window managers desktop tests run under; "none" is a bare server.
inline const char* const kManagers[] = {"none", "twm", "openbox"};

// -displayfd makes the server pick a free display number and say it once
// it accepts clients. -noreset: by default the server resets each time its
// last client leaves, and a program connecting just then (while the X tools
// of a test come and go) has its connection reset. `extra` are more server
// options.
struct Xvfb {
  pid_t pid = -1;
  std::string display;

  bool start(const std::vector<std::string>& extra = {}) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                     "-screen",   "0",          "1024x768x24",
                                     "-nolisten", "tcp",        "-noreset"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      pid = -1;
      return false;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
      number += c;
    close(fds[0]);
    if (number.empty()) return false;
    display = ":" + number;
    return true;
  }

  void stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status;
    waitpid(pid, &status, 0);
    pid = -1;
  }
};

// Runs a shell command; its exit status (-1 when it could not run), with
// what it printed (stdout and stderr) in `out`.
inline int runStatus(const std::string& command, std::string* out) {
  out->clear();
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[512];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    out->append(buf, n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string run(const std::string& command) {
  std::string out;
  runStatus(command, &out);
  return out;
}

// A program the test starts, stopped when the test ends however it ends.
struct Child {
  pid_t pid = -1;
  bool start(const char* const* argv) {
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) == 0;
  }
  // False once the process has ended (reaped here, so the destructor leaves it).
  bool running() {
    if (pid <= 0) return false;
    int status;
    if (waitpid(pid, &status, WNOHANG) == 0) return true;
    pid = -1;
    return false;
  }
  ~Child() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status;
    waitpid(pid, &status, 0);
  }
};

// Whether some client of the display selects SubstructureRedirect on the
// root, which only the screen's manager can (X refuses it to a second
// client). The events all clients asked for are read, not tried: trying
// would hold the redirect for a moment, and a manager starting just then
// would be refused it and quit.
inline bool rootRedirected(Display* d) {
  XWindowAttributes a;
  return XGetWindowAttributes(d, DefaultRootWindow(d), &a) &&
         (a.all_event_masks & SubstructureRedirectMask) != 0;
}

// A window manager on the current DISPLAY, "none" for none. start() returns
// once the manager manages the screen: it holds the root's redirect (and,
// openbox, WM_S0) and has framed a window mapped after that, so windows
// shown afterwards get framed. The
// manager runs with a home and XDG folders of its own, empty, so no user's
// configuration is read: it takes the configuration its package installs.
struct Manager {
  std::string name = "none";
  pid_t pid = -1;
  std::filesystem::path home;

  bool start(const std::string& which, std::chrono::seconds limit = kLimit) {
    stop();
    name = which;
    if (which == "none") return true;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
      ADD_FAILURE() << which << " cannot start: DISPLAY is not set";
      return false;
    }
    std::string tmpl = (std::filesystem::temp_directory_path() / "bivista_wm_XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
      ADD_FAILURE() << "no temporary folder for " << which;
      return false;
    }
    home = tmpl;
    for (const char* sub : {"config", "data", "cache"})
      std::filesystem::create_directories(home / sub);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      std::string key = v.substr(0, v.find('='));
      if (key == "HOME" || key == "SESSION_MANAGER" || key.rfind("XDG_", 0) == 0) continue;
      env.push_back(v);
    }
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    env.push_back("XDG_DATA_HOME=" + (home / "data").string());
    env.push_back("XDG_CACHE_HOME=" + (home / "cache").string());
    env.push_back("XDG_CONFIG_DIRS=/etc/xdg");
    env.push_back("XDG_DATA_DIRS=/usr/share");
    std::vector<std::string> args = {which};
    if (which == "openbox") args.push_back("--sm-disable");
    std::vector<char*> argv, envp;
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
      envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string log = (home / "log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    int rc = posix_spawnp(&pid, which.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      pid = -1;
      ADD_FAILURE() << which << " could not be started (" << std::strerror(rc)
                    << "); its package is needed";
      return false;
    }

    Display* d = XOpenDisplay(nullptr);
    if (!d) {
      ADD_FAILURE() << "no X connection to " << display << " to watch " << which << " start";
      return false;
    }
    Atom wmS0 = XInternAtom(d, "WM_S0", False);
    bool redirected = false, owner = false, framed = false;
    Window probe = 0;
    auto end = std::chrono::steady_clock::now() + limit;
    auto mapAgain = std::chrono::steady_clock::now();
    auto wait = std::chrono::seconds(2); // doubled each time, for a slow manager
    while (!framed && running() && std::chrono::steady_clock::now() < end) {
      redirected = rootRedirected(d);
      owner = XGetSelectionOwner(d, wmS0) != 0;
      if (redirected && (which != "openbox" || owner)) {
        // Holding the redirect is not yet handling map requests (a request
        // made while the manager still starts may be dropped): a window of
        // ours is mapped, again now and then, until the manager frames it.
        auto now = std::chrono::steady_clock::now();
        if (!probe) {
          probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 40, 30, 0, 0, 0);
          XSizeHints hints{};
          hints.flags = USPosition | USSize;
          hints.width = 40;
          hints.height = 30;
          XSetWMNormalHints(d, probe, &hints); // placed, not asked of a user (twm)
          XStoreName(d, probe, "manager probe");
        }
        if (now >= mapAgain) {
          XUnmapWindow(d, probe);
          XMapWindow(d, probe);
          mapAgain = now + wait;
          wait *= 2;
        }
        XSync(d, False);
        Window root, parent, *children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(d, probe, &root, &parent, &children, &n)) {
          framed = parent != root;
          if (children) XFree(children);
        }
      }
      if (!framed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (probe) XDestroyWindow(d, probe);
    XCloseDisplay(d);
    if (framed) return true;
    if (!running())
      ADD_FAILURE() << which << " ended before it managed the screen; it printed:\n" << output();
    else
      ADD_FAILURE() << which << " did not manage the screen within " << limit.count() << " s: "
                    << (!redirected ? "no client took the root's SubstructureRedirect"
                        : which == "openbox" && !owner ? "the WM_S0 selection had no owner"
                                                       : "a window mapped was never framed")
                    << "; it printed:\n"
                    << output();
    return false;
  }

  // False once the process has ended (reaped here).
  bool running() {
    if (pid <= 0) return false;
    int status;
    if (waitpid(pid, &status, WNOHANG) == 0) return true;
    pid = -1;
    return false;
  }

  // What the manager printed so far.
  std::string output() const {
    std::ifstream in(home / "log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  void stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      int status;
      auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
          kill(pid, SIGKILL);
          waitpid(pid, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      pid = -1;
    }
    if (!home.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(home, ec);
      home.clear();
    }
  }

  ~Manager() { stop(); }
};

// The X window holding the keyboard focus, as xdotool names it (decimal),
// on `display` (empty: the one DISPLAY names).
inline std::string xFocus(const std::string& display = "") {
  std::string focus =
      run((display.empty() ? "" : "DISPLAY=" + display + " ") + "xdotool getwindowfocus -f");
  while (!focus.empty() && (focus.back() == '\n' || focus.back() == '\r'))
    focus.pop_back();
  return focus;
}

// An X window id xwininfo can be asked about: 0 (a window the layer has
// not made yet) would make it wait for a click on the screen.
inline bool knownXid(const std::string& xid) {
  return !xid.empty() && xid != "0";
}

// Where X has a window, from xwininfo: absolute position and size.
inline bool xGeometry(const std::string& xid, RECT* r) {
  if (!knownXid(xid)) return false;
  std::string info = run("xwininfo -id " + xid);
  int x, y, w, h;
  auto field = [&](const char* name, int* v) {
    std::size_t at = info.find(name);
    return at != std::string::npos &&
           std::sscanf(info.c_str() + at + std::strlen(name), "%d", v) == 1;
  };
  if (!field("Absolute upper-left X:", &x) || !field("Absolute upper-left Y:", &y) ||
      !field("Width:", &w) || !field("Height:", &h))
    return false;
  *r = RECT{x, y, x + w, y + h};
  return true;
}

// The outer rectangle of the frame a window manager put an X window in
// (the root's child holding it, border included); false when unframed.
inline bool frameGeometry(const std::string& xid, RECT* r) {
  if (!knownXid(xid)) return false;
  std::string at = xid;
  for (int depth = 0; depth < 16; ++depth) {
    std::string tree = run("xwininfo -tree -id " + at);
    std::size_t p = tree.find("Parent window id: ");
    if (p == std::string::npos) return false;
    std::string line = tree.substr(p, tree.find('\n', p) - p);
    if (line.find("(the root window)") != std::string::npos) {
      if (at == xid) return false;
      std::string info = run("xwininfo -id " + at);
      int x, y, w, h, b;
      auto field = [&](const char* name, int* v) {
        std::size_t f = info.find(name);
        return f != std::string::npos &&
               std::sscanf(info.c_str() + f + std::strlen(name), "%d", v) == 1;
      };
      if (!field("Absolute upper-left X:", &x) || !field("Absolute upper-left Y:", &y) ||
          !field("Width:", &w) || !field("Height:", &h) || !field("Border width:", &b))
        return false;
      // xwininfo's corner is the outer one, border included.
      *r = RECT{x, y, x + w + 2 * b, y + h + 2 * b};
      return true;
    }
    at = line.substr(18, line.find(' ', 18) - 18);
  }
  return false;
}

// The absolute origin of an X window's client area, as X has it.
inline bool clientOrigin(unsigned long xid, POINT* screen) {
  RECT r;
  if (!xGeometry(std::to_string(xid), &r)) return false;
  *screen = POINT{r.left, r.top};
  return true;
}

// Whether some client owns the selection `name` on the current DISPLAY
// (a tray's _NET_SYSTEM_TRAY_S0, a manager's WM_S0).
inline bool selectionOwned(const char* name) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  const bool owned = XGetSelectionOwner(d, XInternAtom(d, name, False)) != 0;
  XCloseDisplay(d);
  return owned;
}

// Pumps the layer's queue until `done` or `limit`.
template <typename F> bool pumpUntil(F done, std::chrono::milliseconds limit = kLimit) {
  auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    bvTestPump();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// pumpUntil that fails the test naming what it waited for.
template <typename F>
bool waitFor(const std::string& what, F done, std::chrono::milliseconds limit = kLimit) {
  if (pumpUntil(done, limit)) return true;
  ADD_FAILURE() << "gave up after " << limit.count() / 1000.0 << " s waiting for " << what;
  return false;
}

// Pointer and keys go through the server's input path (XTest, by xdotool),
// as a user's do: the pointer moves to a screen position and the server
// decides which window is under it. Each returns once the server has done it.
inline bool pointerTo(int screenX, int screenY) {
  std::string out;
  if (runStatus("xdotool mousemove " + std::to_string(screenX) + " " + std::to_string(screenY),
                &out) != 0) {
    ADD_FAILURE() << "xdotool could not move the pointer: " << out;
    return false;
  }
  // xdotool has sent the motion; the server does it in its own time.
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    ADD_FAILURE() << "no X connection to read the pointer";
    return false;
  }
  bool there = false;
  int x = 0, y = 0;
  auto end = std::chrono::steady_clock::now() + kLimit;
  while (!there && std::chrono::steady_clock::now() < end) {
    Window root, child;
    int wx, wy;
    unsigned int mask;
    if (XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask))
      there = x == screenX && y == screenY;
    if (!there) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XCloseDisplay(d);
  if (!there)
    ADD_FAILURE() << "the pointer moved by xdotool to " << screenX << "," << screenY
                  << " stayed at " << x << "," << y;
  return there;
}

inline bool clickAt(int screenX, int screenY, int button = 1) {
  if (!pointerTo(screenX, screenY)) return false;
  std::string out;
  if (runStatus("xdotool click " + std::to_string(button), &out) != 0) {
    ADD_FAILURE() << "xdotool could not click: " << out;
    return false;
  }
  return true;
}

// Keys in xdotool's words ("Return", "ctrl+s", "alt+F4 Escape").
inline bool keyPress(const std::string& xdotoolKeys) {
  std::string out;
  if (runStatus("xdotool key " + xdotoolKeys, &out) != 0) {
    ADD_FAILURE() << "xdotool could not press " << xdotoolKeys << ": " << out;
    return false;
  }
  return true;
}

// The next number of a PPM header, past blanks and # comments.
inline bool ppmNumber(std::istream& in, int* value) {
  for (;;) {
    int c = in.peek();
    if (c == '#') {
      std::string comment;
      std::getline(in, comment);
    } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      in.get();
    } else {
      return static_cast<bool>(in >> *value);
    }
  }
}

// Reads a binary PPM (P6, maxval 255) as 0x00RRGGBB words.
inline bool readPpm(const std::filesystem::path& path, std::vector<std::uint32_t>* px, int* w,
                    int* h) {
  std::ifstream in(path, std::ios::binary);
  char magic[2];
  int maxval;
  if (!in.read(magic, 2) || magic[0] != 'P' || magic[1] != '6') return false;
  if (!ppmNumber(in, w) || !ppmNumber(in, h) || !ppmNumber(in, &maxval) || maxval != 255)
    return false;
  if (*w <= 0 || *h <= 0 || *w > 4096 || *h > 4096) return false;
  in.get();
  std::vector<unsigned char> rgb(static_cast<std::size_t>(*w) * *h * 3);
  if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size())))
    return false;
  px->resize(static_cast<std::size_t>(*w) * *h);
  for (std::size_t i = 0; i < px->size(); ++i)
    (*px)[i] = (rgb[3 * i] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i + 2];
  return true;
}

// Pixels of the X window that differ from the window's surface (xwd, then
// ImageMagick to PPM); fails the test when the screenshot cannot be had or
// has another size.
// With `client`, the X window shows only the window's client area (under
// a window manager).
inline std::size_t differingPixels(HWND top, unsigned long xid, const std::filesystem::path& dir,
                                   bool client = false) {
  bvX11Sync();
  std::filesystem::path xwd = dir / "shot.xwd", ppm = dir / "shot.ppm";
  std::filesystem::remove(xwd);
  std::string out = run("xwd -silent -id " + std::to_string(xid) + " -out " + xwd.string());
  EXPECT_TRUE(std::filesystem::exists(xwd)) << out;
  out = run("convert xwd:" + xwd.string() + " -depth 8 ppm:" + ppm.string());
  std::vector<std::uint32_t> shot, surface;
  int sw = 0, sh = 0, w = 0, h = 0;
  EXPECT_TRUE(readPpm(ppm, &shot, &sw, &sh)) << out;
  EXPECT_TRUE(bvTestWindowPixels(top, client, &surface, &w, &h));
  EXPECT_EQ(sw, w);
  EXPECT_EQ(sh, h);
  if (sw != w || sh != h || shot.empty()) return static_cast<std::size_t>(-1);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < shot.size(); ++i)
    differing += shot[i] != surface[i];
  return differing;
}

// A fresh Xvfb, a window manager on it ("none" for none), the x11 screen
// open on it, the layer reset and a temporary folder; all undone at the end.
class Session : public ::testing::Test {
protected:
  void open(const std::vector<std::string>& serverOptions = {}, const char* which = "none") {
    ASSERT_TRUE(server.start(serverOptions)) << "Xvfb did not start (package xvfb)";
    setenv("DISPLAY", server.display.c_str(), 1);
    // The desktop is ready before the program starts, as a user's is.
    ASSERT_TRUE(manager.start(which)) << which << " did not start";
    setenv("BIVISTA_DISPLAY", "x11", 1);
    ASSERT_NE(bvX11Open(), nullptr);
    ASSERT_STREQ(bvScreen().name, "x11");
    bvTestReset();
    dir = std::filesystem::temp_directory_path() / ("bivista_x11_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }

  void TearDown() override {
    for (HWND h : windows)
      if (IsWindow(h)) DestroyWindow(h);
    bvTestPump();
    bvX11Close();
    manager.stop();
    server.stop();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }

  Xvfb server;
  Manager manager; // the window manager, stopped at the end
  std::filesystem::path dir;
  std::vector<HWND> windows; // destroyed at the end
};

} // namespace x11test
