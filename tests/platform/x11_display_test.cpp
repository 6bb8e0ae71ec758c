// The x11 screen under a private Xvfb: X windows as the X tools see them,
// clicks and typing from xdotool reaching the layer's windows, and a
// screenshot of the X window equal to the window's surface.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

namespace {

// An Xvfb of this test alone: -displayfd makes the server pick a free
// display number and say it once it accepts clients.
struct Xvfb {
  pid_t pid = -1;
  std::string display;

  bool start()
  {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      pid = -1;
      return false;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return false;
    display = ":" + number;
    return true;
  }

  void stop()
  {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status;
    waitpid(pid, &status, 0);
    pid = -1;
  }
};

std::string run(const std::string& command)
{
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[512];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// What the two children heard: a press-and-release button and a field
// that keeps the characters typed while it has the focus.
struct Seen {
  int clicks = 0;
  POINT clickAt{};
  std::string typed;
};
Seen seen;

LRESULT CALLBACK buttonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
  if (msg == WM_LBUTTONDOWN) {
    SetCapture(h);
  } else if (msg == WM_LBUTTONUP && GetCapture() == h) {
    ReleaseCapture();
    ++seen.clicks;
    seen.clickAt = POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  }
  return DefWindowProcA(h, msg, wp, lp);
}

LRESULT CALLBACK fieldProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
  if (msg == WM_LBUTTONDOWN) SetFocus(h);
  if (msg == WM_CHAR) seen.typed += static_cast<char>(wp);
  return DefWindowProcA(h, msg, wp, lp);
}

// Pumps the layer's queue until `done` or five seconds.
template <typename F>
bool pumpUntil(F done)
{
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end) {
    bvTestPump();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class X11Test : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_TRUE(server.start()) << "Xvfb did not start";
    setenv("DISPLAY", server.display.c_str(), 1);
    setenv("BIVISTA_DISPLAY", "x11", 1);
    ASSERT_NE(bvX11Open(), nullptr);
    ASSERT_STREQ(bvScreen().name, "x11");
    bvTestReset();
    seen = Seen{};
    dir = std::filesystem::temp_directory_path() / ("bivista_x11_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }

  void TearDown() override
  {
    if (top) DestroyWindow(top);
    bvTestPump();
    bvX11Close();
    server.stop();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // A framed window at (60, 40), 320 x 200, with a button and a field.
  void showWindow(const char* title)
  {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "X11TestWindow";
    ASSERT_TRUE(RegisterClassA(&wc));
    top = CreateWindowExA(0, "X11TestWindow", title, WS_OVERLAPPEDWINDOW, 60, 40, 320, 200, nullptr, nullptr,
                          nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    wc.lpfnWndProc = buttonProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1);
    wc.lpszClassName = "X11TestButton";
    ASSERT_TRUE(RegisterClassA(&wc));
    wc.lpfnWndProc = fieldProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "X11TestField";
    ASSERT_TRUE(RegisterClassA(&wc));
    button = CreateWindowExA(0, "X11TestButton", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 80, 24, top,
                             reinterpret_cast<HMENU>(7), nullptr, nullptr);
    edit = CreateWindowExA(WS_EX_CLIENTEDGE, "X11TestField", "", WS_CHILD | WS_VISIBLE, 10, 50, 200, 24, top,
                           reinterpret_cast<HMENU>(8), nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(edit, nullptr);
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    bvTestPump();
    bvX11Sync();
    xid = bvX11WindowOf(top);
    ASSERT_NE(xid, 0u);
  }

  // Screen position of a point of a child's client area.
  POINT screenOf(HWND child, int x, int y)
  {
    POINT p{x, y};
    ClientToScreen(child, &p);
    return p;
  }

  Xvfb server;
  std::filesystem::path dir;
  HWND top = nullptr, button = nullptr, edit = nullptr;
  unsigned long xid = 0;
};

TEST_F(X11Test, WindowHasItsTitleSizeAndPlace)
{
  showWindow("C\xE2mera a\xE7\xE3o");  // Latin-1
  std::string info = run("xwininfo -id " + std::to_string(xid));
  EXPECT_NE(info.find("\"C\xC3\xA2mera a\xC3\xA7\xC3\xA3o\""), std::string::npos) << info;  // UTF-8
  EXPECT_NE(info.find("Width: 320\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Height: 200\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Absolute upper-left X:  60\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Absolute upper-left Y:  40\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Map State: IsViewable"), std::string::npos) << info;

  // Resized and retitled by the layer; hidden.
  SetWindowTextA(top, "Outra");
  SetWindowPos(top, nullptr, 100, 90, 400, 260, SWP_NOZORDER | SWP_NOACTIVATE);
  bvTestPump();
  bvX11Sync();
  info = run("xwininfo -id " + std::to_string(xid));
  EXPECT_NE(info.find("\"Outra\""), std::string::npos) << info;
  EXPECT_NE(info.find("Width: 400\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Height: 260\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Absolute upper-left X:  100\n"), std::string::npos) << info;
  ShowWindow(top, SW_HIDE);
  bvTestPump();
  bvX11Sync();
  info = run("xwininfo -id " + std::to_string(xid));
  EXPECT_NE(info.find("Map State: IsUnMapped"), std::string::npos) << info;
}

TEST_F(X11Test, ClicksAndTypingFromXReachTheWindows)
{
  showWindow("Entrada");
  POINT b = screenOf(button, 40, 12);
  run("xdotool mousemove --sync " + std::to_string(b.x) + " " + std::to_string(b.y) + " click 1");
  EXPECT_TRUE(pumpUntil([] { return seen.clicks == 1; })) << "clicks: " << seen.clicks;
  EXPECT_EQ(seen.clickAt.x, 40);
  EXPECT_EQ(seen.clickAt.y, 12);

  POINT e = screenOf(edit, 20, 10);
  run("xdotool mousemove --sync " + std::to_string(e.x) + " " + std::to_string(e.y) + " click 1");
  EXPECT_TRUE(pumpUntil([&] { return GetFocus() == edit; }));
  // Shift and the layout's translation give the capital and the symbol.
  run("xdotool type --delay 20 'ab1 Z!'");
  EXPECT_TRUE(pumpUntil([] { return seen.typed == "ab1 Z!"; })) << "typed \"" << seen.typed << "\"";
  EXPECT_EQ(seen.clicks, 1);  // the click in the field is not the button's
}

// The next number of a PPM header, past blanks and # comments.
bool ppmNumber(std::istream& in, int* value)
{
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
bool readPpm(const std::filesystem::path& path, std::vector<std::uint32_t>* px, int* w, int* h)
{
  std::ifstream in(path, std::ios::binary);
  char magic[2];
  int maxval;
  if (!in.read(magic, 2) || magic[0] != 'P' || magic[1] != '6') return false;
  if (!ppmNumber(in, w) || !ppmNumber(in, h) || !ppmNumber(in, &maxval) || maxval != 255) return false;
  if (*w <= 0 || *h <= 0 || *w > 4096 || *h > 4096) return false;
  in.get();
  std::vector<unsigned char> rgb(static_cast<std::size_t>(*w) * *h * 3);
  if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()))) return false;
  px->resize(static_cast<std::size_t>(*w) * *h);
  for (std::size_t i = 0; i < px->size(); ++i)
    (*px)[i] = (rgb[3 * i] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i + 2];
  return true;
}

TEST_F(X11Test, ScreenshotEqualsTheSurface)
{
  showWindow("Imagem");
  bvX11Sync();
  std::filesystem::path xwd = dir / "shot.xwd", ppm = dir / "shot.ppm";
  std::string out = run("xwd -silent -id " + std::to_string(xid) + " -out " + xwd.string());
  ASSERT_TRUE(std::filesystem::exists(xwd)) << out;
  out = run("convert xwd:" + xwd.string() + " -depth 8 ppm:" + ppm.string());
  std::vector<std::uint32_t> shot, surface;
  int sw = 0, sh = 0, w = 0, h = 0;
  ASSERT_TRUE(readPpm(ppm, &shot, &sw, &sh)) << out;
  ASSERT_TRUE(bvTestWindowPixels(top, false, &surface, &w, &h));
  ASSERT_EQ(sw, w);
  ASSERT_EQ(sh, h);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < shot.size(); ++i) differing += shot[i] != surface[i];
  EXPECT_EQ(differing, 0u);
  // The window is not one plain colour (the check would be empty otherwise).
  EXPECT_NE(std::count(surface.begin(), surface.end(), surface[0]), static_cast<long>(surface.size()));
}

}  // namespace
