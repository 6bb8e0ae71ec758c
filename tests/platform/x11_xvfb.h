// Test helpers for the x11 screen: an Xvfb of the test's own, the X tools
// run as commands, the layer's queue pumped until something holds, and a
// screenshot of an X window compared with a window's surface.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/screen/x11_display.h"
#include "platform/testing.h"
#include "platform/windows.h"

extern char** environ;

namespace x11test {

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

inline std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[512];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    out.append(buf, n);
  pclose(p);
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

// Where X has a window, from xwininfo: absolute position and size.
inline bool xGeometry(const std::string& xid, RECT* r) {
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

// Pumps the layer's queue until `done` or five seconds.
template <typename F> bool pumpUntil(F done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end) {
    bvTestPump();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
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

// A fresh Xvfb, the x11 screen open on it, the layer reset and a temporary
// folder; all undone at the end.
class Session : public ::testing::Test {
protected:
  void open(const std::vector<std::string>& serverOptions = {}) {
    ASSERT_TRUE(server.start(serverOptions)) << "Xvfb did not start";
    setenv("DISPLAY", server.display.c_str(), 1);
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
    server.stop();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }

  Xvfb server;
  std::filesystem::path dir;
  std::vector<HWND> windows; // destroyed at the end
};

} // namespace x11test
