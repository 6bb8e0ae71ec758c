// The real program on an Xvfb of its own with two virtual cameras, driven
// only through the X server (xdotool): both cameras connected from the
// toolbar and the device list, the stages switched, a stream recorded and
// judged by ffprobe, the counter shown and advancing, and the program ended
// through its menu with a clean exit and no sanitizer report.
//
// Where to click comes from the same window built here on the headless
// screen: the layout is computed by the same code with the same fonts, so
// every element lies at the same place relative to the window's corner.
#include "app/app_state.h"
#include "app/camera_side.h"
#include "app/icons.h"
#include "app/main_dialog.h"
#include "app/window_hooks.h"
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

// Where a user clicks, relative to the window's outer corner.
struct Layout {
  std::map<std::string, POINT> at;
  POINT menuFile{};
  int menuHeight = 0;
  SIZE window{};
};

POINT centreOf(HWND dialog, VokElement* e) {
  RECT outer, r;
  GetWindowRect(dialog, &outer);
  GetWindowRect(vokwinWindowOf(e), &r);
  return POINT{(r.left + r.right) / 2 - outer.left, (r.top + r.bottom) / 2 - outer.top};
}

using app_test::byAction;

class ProgramX11Test : public app_test::AppTest {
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
    RECT outer;
    GetWindowRect(w, &outer);
    layout.window = SIZE{outer.right - outer.left, outer.bottom - outer.top};
    for (const char* action :
         {"itfConnectLeft_cb", "itfConnectRight_cb", "itfSaveFileLeft_cb", "itfButton1_cb",
          "itfButton2_cb", "itfButtonA_cb", "itfButtonB_cb", "itfShowCounter_cb"}) {
      VokElement* e = byAction(dialog, action);
      ASSERT_NE(nullptr, e) << action;
      layout.at[action] = centreOf(w, e);
    }
    POINT client{0, 0};
    ClientToScreen(w, &client);
    layout.menuHeight = GetSystemMetrics(SM_CYMENU);
    layout.menuFile =
        POINT{client.x - outer.left + 14, client.y - outer.top - GetSystemMetrics(SM_CYMENU) / 2};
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
    ASSERT_FALSE(run("command -v ffprobe").empty()) << "ffprobe (package ffmpeg) is missing";
    dir = fs::temp_directory_path() / ("bivista_program_" + std::to_string(getpid()));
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
  // The X window of the named top-level window, waited for.
  std::string waitWindow(const std::string& name, int ms = 60000) {
    for (int waited = 0; waited < ms; waited += 100) {
      std::string id = x("xdotool search --onlyvisible --name '^" + name + "$'");
      if (!id.empty() && isdigit(static_cast<unsigned char>(id[0])))
        return id.substr(0, id.find('\n'));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
  }
  bool windowGone(const std::string& name, int ms = 10000) {
    for (int waited = 0; waited < ms; waited += 100) {
      if (x("xdotool search --onlyvisible --name '^" + name + "$'").empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // Like a user: the pointer rests on the target a moment before it clicks.
  void click(POINT relative) {
    x("xdotool mousemove " + std::to_string(origin.left + relative.x) + " " +
      std::to_string(origin.top + relative.y));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    x("xdotool click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  void key(const std::string& keys) {
    x("xdotool key " + keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  // The main window's pixels as 0x00RRGGBB.
  std::vector<std::uint32_t> shot(const std::string& id, int* w, int* h) {
    fs::path xwd = dir / "shot.xwd", ppm = dir / "shot.ppm";
    fs::remove(xwd);
    x("xwd -silent -id " + id + " -out " + xwd.string());
    run("convert xwd:" + xwd.string() + " -depth 8 ppm:" + ppm.string());
    std::vector<std::uint32_t> px;
    if (!x11test::readPpm(ppm, &px, w, h)) px.clear();
    return px;
  }
  // Dark and light pixels of a region of a screenshot (the pattern is dark
  // lines on light paper).
  static void tones(const std::vector<std::uint32_t>& px, int w, RECT r, int* dark, int* light) {
    *dark = *light = 0;
    for (int yy = r.top; yy < r.bottom; ++yy)
      for (int xx = r.left; xx < r.right; ++xx) {
        std::uint32_t c = px[static_cast<std::size_t>(yy) * w + xx];
        int grey = (((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255)) / 3;
        *dark += grey < 80;
        *light += grey > 160;
      }
  }
  RECT viewAround(POINT p, int dy) const {
    // A box inside the view above (dy < 0) or below a toolbar point.
    return RECT{p.x - 100, p.y + dy - 60, p.x + 100, p.y + dy + 60};
  }

  void startProgram() {
    std::string stderrPath = (dir / "stderr.txt").string();
    std::string command = "cd '" + std::string(BIVISTA_SOURCE_DIR) +
                          "' && DISPLAY=" + xvfb.display +
                          " BIVISTA_DISPLAY=x11 BIVISTA_VIRTUAL_CAMERAS=2 exec '" + binary() +
                          "' 2>'" + stderrPath + "' >/dev/null";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    program = std::make_unique<x11test::Child>();
    ASSERT_TRUE(program->start(argv));
  }
  static std::string binary() {
    return (fs::canonical("/proc/self/exe").parent_path() / "bivista").string();
  }
  std::string programErrors() {
    std::ifstream in(dir / "stderr.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Ends like a user: File, then its first item, just below the bar.
  int quitThroughTheMenu() {
    click(layout.menuFile);
    pause(500);
    click(POINT{layout.menuFile.x + 20, layout.menuFile.y + layout.menuHeight / 2 + 10});
    for (int waited = 0; waited < 30000; waited += 100) {
      int status = 0;
      pid_t done = waitpid(program->pid, &status, WNOHANG);
      if (done == program->pid) {
        program->pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      pause(100);
    }
    return -1;
  }

  Layout layout;
  x11test::Xvfb xvfb;
  std::unique_ptr<x11test::Child> program;
  fs::path dir;
  RECT origin{};
};

TEST_F(ProgramX11Test, AUserConnectsBothCamerasRecordsShowsTheCounterAndQuits) {
  ASSERT_TRUE(fs::exists(binary())) << binary();
  startProgram();
  std::string main = waitWindow("Bivista");
  ASSERT_FALSE(main.empty()) << "the main window did not appear\n" << programErrors();
  ASSERT_TRUE(x11test::xGeometry(main, &origin));
  EXPECT_EQ(layout.window.cx, origin.right - origin.left);
  EXPECT_EQ(layout.window.cy, origin.bottom - origin.top);

  // Both cameras, through the toolbar and the device list.
  click(layout.at["itfConnectLeft_cb"]);
  ASSERT_FALSE(waitWindow("Capture Device Selection").empty()) << programErrors();
  key("Return");
  ASSERT_TRUE(windowGone("Capture Device Selection"));
  click(layout.at["itfConnectRight_cb"]);
  ASSERT_FALSE(waitWindow("Capture Device Selection").empty()) << programErrors();
  key("Down");
  key("Return");
  ASSERT_TRUE(windowGone("Capture Device Selection"));
  pause(2000);

  // Both live views show the pattern: dark lines on light paper.
  int w = 0, h = 0;
  std::vector<std::uint32_t> px = shot(main, &w, &h);
  ASSERT_EQ(w, origin.right - origin.left);
  for (const char* side : {"itfConnectLeft_cb", "itfConnectRight_cb"}) {
    POINT p = layout.at[side];
    RECT view{p.x - 40, p.y + 60, p.x + 200, p.y + 200};
    if (std::string(side) == "itfConnectRight_cb")
      view = RECT{p.x - 200, p.y + 60, p.x + 40, p.y + 200};
    int dark = 0, light = 0;
    tones(px, w, view, &dark, &light);
    EXPECT_GT(light, 10000) << side << ": the live view shows no paper";
    EXPECT_GT(dark, 300) << side << ": the live view shows no pattern";
  }

  // Stage 1 with view B: the lower-left view shows the edges, light on black.
  click(layout.at["itfButton1_cb"]);
  click(layout.at["itfButtonB_cb"]);
  pause(1500);
  px = shot(main, &w, &h);
  {
    POINT p = layout.at["itfButton1_cb"];
    int dark = 0, light = 0;
    tones(px, w, RECT{p.x, p.y + 40, p.x + 220, p.y + 200}, &dark, &light);
    EXPECT_GT(dark, 20000) << "the edge view is not mostly black";
    EXPECT_GT(light, 200) << "the edge view shows no edges";
  }

  // Record the left camera's live stream as Motion JPEG.
  struct Recording {
    const char* toggle;
    bool mjpeg;
    std::string path;
    std::chrono::steady_clock::time_point started;
  };
  std::vector<Recording> recordings = {{"itfSaveFileLeft_cb", true, "", {}}};
  for (Recording& r : recordings) {
    r.path = (dir / (std::string(r.toggle) + ".avi")).string();
    click(layout.at[r.toggle]);
    ASSERT_FALSE(waitWindow("File Save").empty()) << r.toggle << "\n" << programErrors();
    key("ctrl+a");
    x("xdotool type --delay 10 '" + r.path + "'");
    key("Return");
    // The layer asks before it creates a new file.
    pause(500);
    if (!x("xdotool search --onlyvisible --name '^File Save$'").empty()) key("Return");
    ASSERT_FALSE(waitWindow("Choose Compression").empty()) << r.toggle << "\n" << programErrors();
    if (r.mjpeg) key("Down");
    key("Return");
    ASSERT_TRUE(windowGone("Choose Compression")) << r.toggle;
    r.started = std::chrono::steady_clock::now();
  }
  pause(3000);
  for (Recording& r : recordings) {
    click(layout.at[r.toggle]);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - r.started).count();
    ASSERT_TRUE(fs::exists(r.path)) << r.path;
    std::string probe =
        run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
            "stream=codec_name,width,height,nb_read_frames -of default=noprint_wrappers=1 '" +
            r.path + "'");
    EXPECT_NE(std::string::npos, probe.find(r.mjpeg ? "codec_name=mjpeg" : "codec_name=rawvideo"))
        << r.toggle << " " << probe;
    EXPECT_NE(std::string::npos, probe.find("width=320")) << probe;
    EXPECT_NE(std::string::npos, probe.find("height=240")) << probe;
    std::size_t at = probe.find("nb_read_frames=");
    ASSERT_NE(std::string::npos, at) << probe;
    int frames = std::atoi(probe.c_str() + at + 15);
    // One frame per idle step while recording; the steps follow the
    // cameras' 30 a second, fewer on a loaded machine with sanitizers.
    EXPECT_GT(frames, int(seconds * 3)) << r.toggle << " " << probe;
    EXPECT_LE(frames, int(seconds * 30 * 1.1) + 1) << r.toggle << " " << probe;
  }

  // The counter: shown by its button, and advancing.
  click(layout.at["itfShowCounter_cb"]);
  std::string counter = waitWindow("Counter");
  ASSERT_FALSE(counter.empty()) << programErrors();
  pause(500);
  int cw = 0, ch = 0;
  std::vector<std::uint32_t> first = shot(counter, &cw, &ch);
  pause(1200);
  std::vector<std::uint32_t> second = shot(counter, &cw, &ch);
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(first.size(), second.size());
  EXPECT_NE(first, second) << "the counter did not advance";

  // Closed by its close box, it goes; the main window comes to the front.
  RECT cr;
  ASSERT_TRUE(x11test::xGeometry(counter, &cr));
  x("xdotool mousemove " + std::to_string(cr.right - 12) + " " + std::to_string(cr.top + 10) +
    " click 1");
  EXPECT_TRUE(windowGone("Counter", 20000)) << "the counter's close box did not close it";
  x("xdotool windowraise " + main);
  pause(300);
  EXPECT_EQ(0, quitThroughTheMenu()) << programErrors();
  std::string errors = programErrors();
  EXPECT_EQ(std::string::npos, errors.find("Sanitizer")) << errors;
  EXPECT_EQ(std::string::npos, errors.find("runtime error")) << errors;
}

TEST_F(ProgramX11Test, WithoutADisplayTheProgramSaysHowToGetOne) {
  std::string out =
      run("(env -u DISPLAY -u BIVISTA_DISPLAY '" + binary() + "') 2>&1; echo \"rc=$?\"");
  EXPECT_NE(std::string::npos, out.find("xvfb-run -a scripts/run")) << out;
  EXPECT_NE(std::string::npos, out.find("rc=1")) << out;
}

} // namespace
