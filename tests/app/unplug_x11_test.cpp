// The real program on an Xvfb of its own with two virtual cameras, the left
// one unplugged after five seconds of frames (BIVISTA_VIRTUAL_UNPLUG): the
// program keeps running, says so on its console, the left live view stops
// while the right one keeps moving, the left camera connects again, and the
// program ends through its menu with exit code 0 and no sanitizer report.
// Driven only through the X server (xdotool); where to click comes from the
// same window built here on the headless screen.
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

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using x11test::run;

POINT centreOf(HWND dialog, VokElement* e) {
  RECT outer, r;
  GetWindowRect(dialog, &outer);
  GetWindowRect(vokwinWindowOf(e), &r);
  return POINT{(r.left + r.right) / 2 - outer.left, (r.top + r.bottom) / 2 - outer.top};
}

class UnplugX11 : public app_test::AppTest {
protected:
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
    for (const char* action : {"itfConnectLeft_cb", "itfConnectRight_cb"}) {
      VokElement* e = app_test::byAction(dialog, action);
      ASSERT_NE(nullptr, e) << action;
      at[action] = centreOf(w, e);
    }
    RECT outer;
    GetWindowRect(w, &outer);
    POINT client{0, 0};
    ClientToScreen(w, &client);
    menuHeight = GetSystemMetrics(SM_CYMENU);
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
    ASSERT_FALSE(run("command -v xdotool").empty()) << "xdotool (package xdotool) is missing";
    ASSERT_FALSE(run("command -v xwd").empty()) << "xwd (package x11-apps) is missing";
    // ImageMagick's own, by its full path: another convert may come first.
    ASSERT_TRUE(fs::exists("/usr/bin/convert")) << "convert (package imagemagick) is missing";
    dir = fs::temp_directory_path() / ("bivista_unplug_" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    program.reset();
    xvfb.stop();
    unsetenv("DISPLAY");
    fs::remove_all(dir);
    AppTest::TearDown();
    unsetenv("BIVISTA_VIRTUAL_CAMERAS");
  }

  std::string x(const std::string& command) {
    return run("DISPLAY=" + xvfb.display + " " + command);
  }
  std::string waitWindow(const std::string& name, int ms = 60000) {
    for (int waited = 0; waited < ms; waited += 100) {
      std::string id = x("xdotool search --onlyvisible --name '^" + name + "$'");
      if (!id.empty() && isdigit(static_cast<unsigned char>(id[0])))
        return id.substr(0, id.find('\n'));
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
  void click(POINT relative) {
    x("xdotool mousemove " + std::to_string(origin.left + relative.x) + " " +
      std::to_string(origin.top + relative.y));
    pause(400);
    x("xdotool click 1");
    pause(300);
  }
  void key(const std::string& keys) {
    x("xdotool key " + keys);
    pause(300);
  }
  static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  // The pixels of a live view, below the side's connect button.
  std::vector<std::uint32_t> liveView(const std::string& side) {
    fs::path xwd = dir / "shot.xwd", ppm = dir / "shot.ppm";
    fs::remove(xwd);
    fs::remove(ppm);
    x("xwd -silent -id " + mainWindow + " -out " + xwd.string());
    run("/usr/bin/convert xwd:" + xwd.string() + " -depth 8 ppm:" + ppm.string());
    std::vector<std::uint32_t> px, out;
    int w = 0, h = 0;
    if (!x11test::readPpm(ppm, &px, &w, &h)) return out;
    POINT p = at[side];
    RECT r = side == "itfConnectLeft_cb" ? RECT{p.x - 40, p.y + 60, p.x + 200, p.y + 200}
                                         : RECT{p.x - 200, p.y + 60, p.x + 40, p.y + 200};
    for (int yy = r.top; yy < r.bottom; ++yy)
      for (int xx = r.left; xx < r.right; ++xx)
        if (xx >= 0 && yy >= 0 && xx < w && yy < h)
          out.push_back(px[static_cast<std::size_t>(yy) * w + xx]);
    return out;
  }
  // Whether a view changes within ms (two shots that differ).
  bool moves(const std::string& side, int ms) {
    std::vector<std::uint32_t> a = liveView(side);
    pause(ms);
    std::vector<std::uint32_t> b = liveView(side);
    return !a.empty() && a.size() == b.size() && a != b;
  }
  static int darkPixels(const std::vector<std::uint32_t>& px) {
    int n = 0;
    for (std::uint32_t c : px)
      n += (((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255)) / 3 < 80;
    return n;
  }

  void startProgram(const std::string& unplug) {
    std::string command =
        "cd '" + std::string(BIVISTA_SOURCE_DIR) + "' && DISPLAY=" + xvfb.display +
        " BIVISTA_DISPLAY=x11 BIVISTA_VIRTUAL_CAMERAS=2 BIVISTA_VIRTUAL_UNPLUG=" + unplug +
        " exec '" + binary() + "' 2>'" + (dir / "stderr.txt").string() + "' >'" +
        (dir / "stdout.txt").string() + "'";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    program = std::make_unique<x11test::Child>();
    ASSERT_TRUE(program->start(argv));
  }
  static std::string binary() {
    return (fs::canonical("/proc/self/exe").parent_path() / "bivista").string();
  }
  std::string file(const char* name) {
    std::ifstream in(dir / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void connect(const char* side, int downs) {
    click(at[side]);
    ASSERT_FALSE(waitWindow("Capture Device Selection").empty()) << file("stderr.txt");
    for (int i = 0; i < downs; ++i)
      key("Down");
    key("Return");
    ASSERT_TRUE(windowGone("Capture Device Selection"));
  }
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

  std::map<std::string, POINT> at;
  POINT menuFile{};
  int menuHeight = 0;
  x11test::Xvfb xvfb;
  std::unique_ptr<x11test::Child> program;
  fs::path dir;
  RECT origin{};
  std::string mainWindow;
};

TEST_F(UnplugX11, TheLeftCameraIsUnpluggedAndTheProgramGoesOn) {
  ASSERT_TRUE(fs::exists(binary())) << binary();
  // Virtual Camera 1 goes after 150 frames, five seconds at 30 a second.
  startProgram("1:150");
  mainWindow = waitWindow("Bivista");
  ASSERT_FALSE(mainWindow.empty()) << "the main window did not appear\n" << file("stderr.txt");
  ASSERT_TRUE(x11test::xGeometry(mainWindow, &origin));
  connect("itfConnectLeft_cb", 0);
  connect("itfConnectRight_cb", 1);
  const auto connected = std::chrono::steady_clock::now();
  pause(1500);
  EXPECT_GT(darkPixels(liveView("itfConnectLeft_cb")), 300) << "the left view shows no pattern";
  EXPECT_GT(darkPixels(liveView("itfConnectRight_cb")), 300) << "the right view shows no pattern";

  // Until the left camera has gone (its view stops), at most 30 s.
  bool leftStopped = false;
  while (!leftStopped && std::chrono::steady_clock::now() - connected < std::chrono::seconds(30)) {
    ASSERT_TRUE(program->running()) << file("stderr.txt");
    leftStopped = !moves("itfConnectLeft_cb", 1500);
  }
  ASSERT_TRUE(leftStopped) << "the left view kept changing after its camera was unplugged";
  EXPECT_GT(std::chrono::steady_clock::now() - connected, std::chrono::seconds(4))
      << "the left view stopped before its camera was unplugged";
  ASSERT_TRUE(program->running()) << file("stderr.txt");
  // It keeps its last frame; the right view goes on.
  EXPECT_GT(darkPixels(liveView("itfConnectLeft_cb")), 300);
  EXPECT_FALSE(moves("itfConnectLeft_cb", 1500)) << "the left view changed after the loss";
  EXPECT_TRUE(moves("itfConnectRight_cb", 1500)) << "the right view stopped with the left camera";

  // Plugged back (the request is taken once), the left camera connects again.
  connect("itfConnectLeft_cb", 0);
  pause(1000);
  EXPECT_TRUE(moves("itfConnectLeft_cb", 1500)) << "the left view did not come back";
  EXPECT_TRUE(moves("itfConnectRight_cb", 1500));

  EXPECT_EQ(0, quitThroughTheMenu()) << file("stderr.txt");
  EXPECT_NE(std::string::npos, file("stdout.txt").find("Left capture device lost.\n"))
      << file("stdout.txt");
  EXPECT_EQ(std::string::npos, file("stdout.txt").find("Right capture device lost."));
  std::string errors = file("stderr.txt");
  EXPECT_EQ(std::string::npos, errors.find("Sanitizer")) << errors;
  EXPECT_EQ(std::string::npos, errors.find("runtime error")) << errors;
}

} // namespace
