// The real program on an Xvfb of its own with two virtual cameras, under
// openbox, driven only through the X server (xdotool) as a user drives it:
// the pointer is pressed at screen positions taken from the program's X
// client window, wherever the manager put it. Where to click
// comes from the same window built first on the headless screen: the layout
// is computed by the same code with the same fonts, so every element lies at
// the same place relative to the window's outer corner.
#pragma once

#include "app/app_state.h"
#include "app/camera_side.h"
#include "app/icons.h"
#include "app/main_dialog.h"
#include "controls/controls.h"
#include "platform/testing.h"
#include "tests/app/app_fixture.h"
#include "tests/platform/x11_xvfb.h"
#include "toolkit/gl/vokgl.h"
#include "toolkit/win/driver_core.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace app_test {

// The centre of an element relative to its dialog's outer corner.
inline POINT centreOf(HWND dialog, VokElement* e) {
  RECT outer, r;
  GetWindowRect(dialog, &outer);
  GetWindowRect(vokwinWindowOf(e), &r);
  return POINT{(r.left + r.right) / 2 - outer.left, (r.top + r.bottom) / 2 - outer.top};
}

class X11ProgramTest : public AppTest {
protected:
  // The actions of the elements whose centres `at` is to hold.
  virtual std::vector<const char*> actions() const = 0;
  // More of the headless window to measure before it goes; outer is the
  // main window's outer rectangle.
  virtual void measure(HWND, const RECT&) {}
  // The scratch folder's name starts with this.
  virtual const char* folderPrefix() const = 0;
  // Whether the run has openbox on the server. BIVISTA_TEST_MANAGER=none
  // runs without a manager.
  virtual bool underOpenbox() const {
    const char* m = std::getenv("BIVISTA_TEST_MANAGER");
    return !(m && std::string(m) == "none");
  }

  void SetUp() override {
    bvTestReset();
    setenv("BIVISTA_VIRTUAL_CAMERAS", "2", 1);
    AppTest::SetUp();
    VokControlsOpen();
    VokGlCanvasOpen();
    appLoadIcons();
    appBuildMainDialog();
    VokElement* dialog = VokFindByName("app_dialog");
    ASSERT_NE(nullptr, dialog);
    HWND w = vokwinWindowOf(dialog);
    RECT outer;
    GetWindowRect(w, &outer);
    window = SIZE{outer.right - outer.left, outer.bottom - outer.top};
    for (const char* action : actions()) {
      VokElement* e = byAction(dialog, action);
      ASSERT_NE(nullptr, e) << action;
      at[action] = centreOf(w, e);
    }
    measure(w, outer);
    POINT client{0, 0};
    ClientToScreen(w, &client);
    menuHeight = GetSystemMetrics(SM_CYMENU);
    RECT clientRect;
    GetClientRect(w, &clientRect);
    // Under a manager the X window holds the menu bar and the client area;
    // the caption and borders are the manager's.
    managed = SIZE{clientRect.right, clientRect.bottom + menuHeight};
    menuFile = POINT{client.x - outer.left + 14, client.y - outer.top - menuHeight / 2};
    VokDestroy(dialog);
    if (VokElement* menu = VokFindByName("app_menu")) VokDestroy(menu);
    VokDestroy(appCounterDialog);
    appReleaseSide(&appLeft);
    const char* names[256];
    int n = VokListNames(names, 256);
    std::vector<std::string> copies(names, names + n);
    for (const std::string& name : copies)
      if (VokElement* e = VokFindByName(name.c_str())) VokDestroy(e);
    VokControlsClose();

    ASSERT_TRUE(xvfb.start()) << "Xvfb (package xvfb) could not be started";
    setenv("DISPLAY", xvfb.display.c_str(), 1);
    if (underOpenbox()) {
      ASSERT_NO_FATAL_FAILURE(startManager());
    }
    ASSERT_FALSE(x11test::run("command -v xdotool").empty())
        << "xdotool (package xdotool) is missing";
    ASSERT_FALSE(x11test::run("command -v xwd").empty()) << "xwd (package x11-apps) is missing";
    // ImageMagick's own, by its full path: another convert may come first.
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/convert"))
        << "convert (package imagemagick) is missing";
    dir = std::filesystem::temp_directory_path() /
          (std::string(folderPrefix()) + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    program.reset();
    manager.reset();
    xvfb.stop();
    unsetenv("DISPLAY");
    std::filesystem::remove_all(dir);
    AppTest::TearDown();
    unsetenv("BIVISTA_VIRTUAL_CAMERAS");
  }

  // openbox on the server, waited for until it manages the screen.
  void startManager() {
    manager = std::make_unique<x11test::Manager>();
    ASSERT_TRUE(manager->start("openbox", std::chrono::seconds(120)));
  }
  std::string x(const std::string& command) {
    return x11test::run("DISPLAY=" + xvfb.display + " " + command);
  }
  // The X window of the named top-level window, waited for.
  std::string waitWindow(const std::string& name, int ms = 60000) {
    for (int waited = 0; waited < ms; waited += 100) {
      // A warning of xdotool's (a window gone while it looked) may come
      // before the id: take the first line that is a number.
      std::istringstream lines(x("xdotool search --onlyvisible --name '^" + name + "$'"));
      for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) return line;
      pause(100);
    }
    return "";
  }
  bool windowGone(const std::string& name, int ms = 10000) {
    for (int waited = 0; waited < ms; waited += 100) {
      if (x("xdotool search --onlyvisible --name '^" + name + "$'").empty()) return true;
      pause(100);
    }
    return false;
  }
  void moveTo(POINT relative) {
    x("xdotool mousemove " + std::to_string(origin.left + relative.x) + " " +
      std::to_string(origin.top + relative.y));
    pause(400);
  }
  // Like a user: the pointer rests on the target a moment before it clicks.
  void click(POINT relative) {
    moveTo(relative);
    x("xdotool click 1");
    pause(300);
  }
  void key(const std::string& keys) {
    x("xdotool key " + keys);
    pause(300);
  }
  static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  // The program, started in `folder` (it reads input/ there; the source
  // folder unless said) with `environment` added; its console goes to
  // stdout.txt and stderr.txt.
  void startProgram(const std::string& environment = "",
                    const std::string& folder = BIVISTA_SOURCE_DIR) {
    std::string command = "cd '" + folder + "' && DISPLAY=" + xvfb.display +
                          " BIVISTA_DISPLAY=x11 BIVISTA_VIRTUAL_CAMERAS=2 " + environment +
                          " exec '" + binary() + "' 2>'" + (dir / "stderr.txt").string() + "' >'" +
                          (dir / "stdout.txt").string() + "'";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    program = std::make_unique<x11test::Child>();
    ASSERT_TRUE(program->start(argv));
  }
  static std::string binary() {
    return (std::filesystem::canonical("/proc/self/exe").parent_path() / "bivista").string();
  }
  std::string file(const char* name) {
    std::ifstream in(dir / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string programErrors() { return file("stderr.txt"); }
  // The main window's X id and its place on the screen, waited for.
  // A sanitizer build starting on a machine busy with the rest of the suite
  // can take minutes to show its first window (most of it creating the
  // views' OpenGL contexts), hence the long wait.
  void findMainWindow() {
    mainWindow = waitWindow("Bivista", 300000);
    ASSERT_FALSE(mainWindow.empty())
        << "the main window did not appear in 5 minutes; the program "
        << (program->running() ? "is still running" : "has ended") << "\n"
        << programErrors();
    ASSERT_TRUE(placed(mainWindow, &origin)) << "openbox never settled the main window";
    // The X window is the layer's window without its caption and borders:
    // where the outer corner would be, so that positions measured from it
    // hold.
    xwindow = SIZE{origin.right - origin.left, origin.bottom - origin.top};
    frame.x = (window.cx - xwindow.cx) / 2;
    frame.y = window.cy - frame.x - xwindow.cy;
    origin = RECT{origin.left - frame.x, origin.top - frame.y, origin.left - frame.x + window.cx,
                  origin.top - frame.y + window.cy};
  }
  // Where a window is once the manager has placed it: the same place
  // twice running.
  bool placed(const std::string& id, RECT* r) {
    RECT last{-1, -1, -1, -1};
    for (int waited = 0; waited < 60000; waited += 300) {
      if (x11test::xGeometry(id, r) && r->left == last.left && r->top == last.top &&
          r->right == last.right && r->bottom == last.bottom)
        return true;
      last = *r;
      pause(300);
    }
    return false;
  }
  // A side connected through its toolbar button and the device list.
  void connect(const char* side, int downs) {
    click(at[side]);
    ASSERT_FALSE(waitWindow("Capture Device Selection").empty()) << programErrors();
    for (int i = 0; i < downs; ++i)
      key("Down");
    key("Return");
    ASSERT_TRUE(windowGone("Capture Device Selection"));
  }
  // Ends like a user: File, then its first item, just below the bar; the
  // exit code, or -1 when the program is still running after 30 s.
  int quitThroughTheMenu() {
    click(menuFile);
    pause(500);
    click(POINT{menuFile.x + 20, menuFile.y + menuHeight / 2 + 10});
    for (int waited = 0; waited < 30000; waited += 100) {
      int status = 0;
      if (waitpid(program->pid, &status, WNOHANG) == program->pid) {
        program->pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      pause(100);
    }
    return -1;
  }
  // The sanitizers said nothing on the program's error output.
  void expectNoSanitizerReport() {
    std::string errors = programErrors();
    EXPECT_EQ(std::string::npos, errors.find("Sanitizer")) << errors;
    EXPECT_EQ(std::string::npos, errors.find("runtime error")) << errors;
  }

  // Where a user clicks, relative to the window's outer corner.
  std::map<std::string, POINT> at;
  POINT menuFile{};
  int menuHeight = 0;
  SIZE window{};
  SIZE managed{}; // the X window's size under a manager

  x11test::Xvfb xvfb;
  std::unique_ptr<x11test::Child> program;
  std::unique_ptr<x11test::Manager> manager;
  std::filesystem::path dir;
  RECT origin{};  // the main window's outer rectangle on the screen
  SIZE xwindow{}; // its X client window's size
  POINT frame{};  // the X client window's corner relative to the outer one
  std::string mainWindow;
};

} // namespace app_test
