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
#include "support/x11_xvfb.h"
#include "tests/app/app_fixture.h"
#include "toolkit/gl/vokgl.h"
#include "toolkit/win/driver_core.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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
  // The window manager on the server: openbox, or none when
  // BIVISTA_TEST_MANAGER=none; a test may run under another ("twm").
  virtual std::string managerName() const {
    const char* m = std::getenv("BIVISTA_TEST_MANAGER");
    return m && std::string(m) == "none" ? "none" : "openbox";
  }
  bool underOpenbox() const { return managerName() == "openbox"; }
  bool underManager() const { return managerName() != "none"; }
  // More options for the X server (a larger screen).
  virtual std::vector<std::string> serverOptions() const { return {}; }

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

    ASSERT_TRUE(xvfb.start(serverOptions())) << "Xvfb (package xvfb) could not be started";
    setenv("DISPLAY", xvfb.display.c_str(), 1);
    if (underManager()) {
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

  // The manager on the server, waited for until it manages the screen.
  void startManager() {
    manager = std::make_unique<x11test::Manager>();
    ASSERT_TRUE(manager->start(managerName(), std::chrono::seconds(120)))
        << managerName()
        << " (its package; twm needs the X core fonts of xfonts-base and "
           "xfonts-75dpi)";
  }
  std::string x(const std::string& command) {
    return x11test::run("DISPLAY=" + xvfb.display + " " + command);
  }
  // Polls `done` until it holds or `limit` has passed; on giving up the
  // test fails naming what it waited for (and whether the program still
  // runs). Every result that depends on the program having done something
  // waits here, never on a fixed sleep.
  template <typename F>
  bool waitUntil(const std::string& what, F done,
                 std::chrono::milliseconds limit = x11test::kLimit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= end) break;
      pause(100);
    }
    ADD_FAILURE() << "gave up after " << limit.count() / 1000.0 << " s waiting for " << what
                  << " (the program bivista "
                  << (program && program->running() ? "is still running" : "has ended") << ")";
    return false;
  }
  // The visible X windows of a title, as xdotool finds them. A warning of
  // xdotool's (a window gone while it looked) may come among the ids: only
  // lines that are numbers count.
  std::vector<std::string> windowsNamed(const std::string& name) {
    std::vector<std::string> ids;
    std::istringstream lines(x("xdotool search --onlyvisible --name '^" + name + "$'"));
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
        ids.push_back(line);
    return ids;
  }
  // The X window of the named top-level window, waited for; "" when it did
  // not appear within `ms`.
  std::string waitWindow(const std::string& name, int ms = 60000) {
    for (int waited = 0; waited < ms; waited += 100) {
      std::vector<std::string> ids = windowsNamed(name);
      if (!ids.empty()) return ids.front();
      pause(100);
    }
    return "";
  }
  bool windowGone(const std::string& name, int ms = 60000) {
    for (int waited = 0; waited < ms; waited += 100) {
      if (windowsNamed(name).empty()) return true;
      pause(100);
    }
    return false;
  }
  // A window the user is about to type into: shown, and holding the
  // keyboard. openbox gives a new window the focus a moment after it is
  // mapped, and keys pressed before that would go to the window behind.
  std::string focusedWindow(const std::string& name) {
    std::string id = waitWindow(name);
    if (id.empty()) {
      ADD_FAILURE() << "the window \"" << name
                    << "\" of the program bivista did not appear in 60 s\n"
                    << programErrors();
      return "";
    }
    if (!focusOn(id)) return "";
    return id;
  }
  // Gives a window the keyboard, as a user clicking its caption would, and
  // waits until X says it has it.
  bool focusOn(const std::string& id) {
    x("xdotool windowactivate --sync " + id);
    return waitUntil("the keyboard focus on window " + id + " (openbox)", [&] {
      if (x11test::xFocus(xvfb.display) == id) return true;
      x("xdotool windowfocus " + id);
      return false;
    });
  }
  // The pointer moved by xdotool and seen by X where it was sent. It then
  // rests a moment as a user's does before pressing: that pacing decides
  // nothing, since X delivers the motion before the press in any case.
  void moveTo(POINT relative) {
    ASSERT_TRUE(x11test::pointerTo(origin.left + relative.x, origin.top + relative.y));
    pause(100);
  }
  void click(POINT relative) {
    moveTo(relative);
    x("xdotool click 1");
  }
  // A click on a toggle, waited for until the program has taken it: the
  // toggle is drawn anew (pressed or released). Whatever the program drew
  // before then is on the screen already, since X does one client's
  // requests in order.
  void clickTaken(POINT p) {
    const RECT box{p.x - 10, p.y - 10, p.x + 10, p.y + 10};
    moveTo(p);
    const std::vector<std::uint32_t> before = region(box);
    x("xdotool click 1");
    ASSERT_TRUE(waitUntil("the program bivista to draw the toggle it was clicked at",
                          [&] { return region(box) != before; }));
  }
  // Keys go to the window holding the focus, in the order given.
  void key(const std::string& keys) { x("xdotool key " + keys); }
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
    ASSERT_FALSE(focusedWindow("Capture Device Selection").empty());
    for (int i = 0; i < downs; ++i)
      key("Down");
    key("Return");
    ASSERT_TRUE(windowGone("Capture Device Selection"))
        << "the program bivista's device list did not close on Return";
  }
  // In the save dialog a recording toggle opened: the name typed and
  // confirmed; returns the dialog's window, "" when it did not appear.
  std::string typeFileName(const std::string& path) {
    std::string dialog = focusedWindow("File Save");
    if (dialog.empty()) return "";
    key("ctrl+a");
    x("xdotool type --delay 10 '" + path + "'");
    key("Return");
    return dialog;
  }
  // The prompt the save dialog asks before it creates a new file (a box
  // with the dialog's own title), waited for and given the keyboard.
  std::string createPrompt(const std::string& dialog) {
    std::string prompt;
    if (!waitUntil("the program bivista's prompt to create a new file", [&] {
          for (const std::string& id : windowsNamed("File Save"))
            if (id != dialog) prompt = id;
          return !prompt.empty();
        }))
      return "";
    return focusOn(prompt) ? prompt : "";
  }
  // A new file named in the save dialog and its creation confirmed.
  void chooseNewFile(const std::string& path) {
    std::string dialog = typeFileName(path);
    ASSERT_FALSE(dialog.empty());
    ASSERT_FALSE(createPrompt(dialog).empty());
    key("Return"); // Yes
  }
  // The compressor chosen in its dialog: the first (full frames) or the
  // next one (Motion JPEG).
  void chooseCompressor(bool mjpeg) {
    ASSERT_FALSE(focusedWindow("Choose Compression").empty());
    if (mjpeg) key("Down");
    key("Return");
    ASSERT_TRUE(windowGone("Choose Compression"))
        << "the program bivista's compressor choice did not close on Return";
  }
  // The innermost X window under the pointer (a manager's frame holds the
  // client, a menu is a window of its own on the root).
  std::string windowUnderPointer() {
    Display* d = XOpenDisplay(xvfb.display.c_str());
    if (!d) return "";
    Window w = DefaultRootWindow(d), root = 0, child = 0;
    int rx, ry, wx, wy;
    unsigned int mask;
    while (XQueryPointer(d, w, &root, &child, &rx, &ry, &wx, &wy, &mask) && child)
      w = child;
    XCloseDisplay(d);
    return std::to_string(w);
  }
  // Exit code of the program once it has ended, waited for up to 60 s; -1
  // when it still runs.
  int waitExit() {
    int code = -1;
    waitUntil("the program bivista to end", [&] {
      int status = 0;
      if (waitpid(program->pid, &status, WNOHANG) != program->pid) return false;
      program->pid = -1;
      code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return true;
    });
    return code;
  }
  // Ends like a user: File, then its first item, just below the bar, once
  // the menu is open over that place; the exit code, or -1.
  int quitThroughTheMenu() {
    // The bar is there to be clicked once no other window covers it.
    moveTo(menuFile);
    if (!waitUntil("the program bivista's menu bar in front",
                   [&] { return windowUnderPointer() == mainWindow; }))
      return -1;
    x("xdotool click 1");
    moveTo(POINT{menuFile.x + 20, menuFile.y + menuHeight / 2 + 10});
    if (!waitUntil("the program bivista's File menu to open", [&] {
          std::string under = windowUnderPointer();
          return !under.empty() && under != mainWindow;
        }))
      return -1;
    x("xdotool click 1");
    return waitExit();
  }
  // A window's pixels as 0x00RRGGBB (xwd, then ImageMagick); the main
  // window's placed in its outer rectangle, so that positions measured from
  // the outer corner hold. Empty when no picture could be had.
  std::vector<std::uint32_t> shot(const std::string& id, int* w, int* h) {
    std::filesystem::path xwd = dir / "shot.xwd", ppm = dir / "shot.ppm";
    std::filesystem::remove(xwd);
    std::filesystem::remove(ppm);
    x("xwd -silent -id " + id + " -out " + xwd.string());
    x11test::run("/usr/bin/convert xwd:" + xwd.string() + " -depth 8 ppm:" + ppm.string());
    std::vector<std::uint32_t> px;
    if (!x11test::readPpm(ppm, &px, w, h)) px.clear();
    if (id != mainWindow || px.empty()) return px;
    std::vector<std::uint32_t> outer(static_cast<std::size_t>(window.cx) * window.cy, 0);
    for (int yy = 0; yy < *h && yy + frame.y < window.cy; ++yy)
      for (int xx = 0; xx < *w && xx + frame.x < window.cx; ++xx)
        outer[static_cast<std::size_t>(yy + frame.y) * window.cx + xx + frame.x] =
            px[static_cast<std::size_t>(yy) * *w + xx];
    *w = window.cx;
    *h = window.cy;
    return outer;
  }
  // The pixels of a rectangle (relative to the outer corner) of the main
  // window.
  std::vector<std::uint32_t> region(RECT r) {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px = shot(mainWindow, &w, &h), out;
    for (int yy = r.top; yy < r.bottom; ++yy)
      for (int xx = r.left; xx < r.right; ++xx)
        if (xx >= 0 && yy >= 0 && xx < w && yy < h)
          out.push_back(px[static_cast<std::size_t>(yy) * w + xx]);
    return out;
  }
  // A box of a live view, below its side's connect button.
  RECT liveViewBox(const std::string& side) {
    POINT p = at[side];
    return side == "itfConnectLeft_cb" ? RECT{p.x - 40, p.y + 60, p.x + 200, p.y + 200}
                                       : RECT{p.x - 200, p.y + 60, p.x + 40, p.y + 200};
  }
  static int darkPixels(const std::vector<std::uint32_t>& px) {
    int n = 0;
    for (std::uint32_t c : px)
      n += (((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255)) / 3 < 80;
    return n;
  }
  // Waits until a live view shows something other than `before`: the
  // program has taken a step with a new frame of that side. False (and a
  // failure naming it) after 60 s.
  bool viewChanges(const std::string& side, std::vector<std::uint32_t> before = {}) {
    if (before.empty()) before = region(liveViewBox(side));
    return waitUntil("a new frame in the program bivista's live view of " + side, [&] {
      std::vector<std::uint32_t> now = region(liveViewBox(side));
      return !now.empty() && now.size() == before.size() && now != before;
    });
  }

  // The size of a file, -1 while it does not exist.
  static long long fileSize(const std::filesystem::path& path) {
    std::error_code ec;
    auto n = std::filesystem::file_size(path, ec);
    return ec ? -1 : static_cast<long long>(n);
  }
  // Whether an AVI file has been closed: its RIFF size, written last, covers
  // the whole file, and an index chunk follows the frames. Only the chunk
  // headers are read: a recording that runs on grows faster than a whole
  // read of it would end.
  static bool aviClosed(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[12];
    if (!in.read(reinterpret_cast<char*>(h), sizeof h) || std::memcmp(h, "RIFF", 4) != 0)
      return false;
    auto le32 = [](const unsigned char* p) {
      return std::uint64_t(p[0]) | (std::uint64_t(p[1]) << 8) | (std::uint64_t(p[2]) << 16) |
             (std::uint64_t(p[3]) << 24);
    };
    const std::uint64_t end = le32(h + 4) + 8;
    if (static_cast<long long>(end) != fileSize(path)) return false;
    for (std::uint64_t at = 12; at + 8 <= end;) {
      unsigned char chunk[8];
      in.seekg(static_cast<std::streamoff>(at));
      if (!in.read(reinterpret_cast<char*>(chunk), sizeof chunk)) return false;
      if (std::memcmp(chunk, "idx1", 4) == 0) return true;
      const std::uint64_t size = le32(chunk + 4);
      at += 8 + size + (size & 1);
    }
    return false;
  }
  // A recording judged by ffprobe as full frames of 320 x 240, read whole
  // without an error, with as many frames as its header says; their count,
  // -1 when ffprobe counted none.
  long probeFullFrames(const std::filesystem::path& avi) {
    const std::string probe =
        x11test::run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                     "stream=codec_name,width,height,nb_frames,nb_read_frames -of "
                     "default=noprint_wrappers=1 '" +
                     avi.string() + "' 2>&1");
    EXPECT_NE(std::string::npos, probe.find("codec_name=rawvideo")) << probe;
    EXPECT_NE(std::string::npos, probe.find("width=320")) << probe;
    EXPECT_NE(std::string::npos, probe.find("height=240")) << probe;
    EXPECT_EQ(std::string::npos, probe.find("rror")) << probe;
    const std::size_t said = probe.find("nb_frames="), read = probe.find("nb_read_frames=");
    if (said == std::string::npos || read == std::string::npos) {
      ADD_FAILURE() << "ffprobe counted no frames in " << avi << ":\n" << probe;
      return -1;
    }
    const long frames = std::atol(probe.c_str() + read + 15);
    EXPECT_EQ(std::atol(probe.c_str() + said + 10), frames) << probe;
    return frames;
  }
  // One entry of the first video stream as ffprobe gives it, without its
  // line end.
  static std::string probeEntry(const std::filesystem::path& avi, const std::string& entry) {
    std::string out =
        x11test::run("ffprobe -v error -select_streams v:0 -show_entries " + entry +
                     " -of default=noprint_wrappers=1:nokey=1 '" + avi.string() + "'");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
      out.pop_back();
    return out;
  }
  // Waits closely for `done` (every 5 ms, where waitUntil asks the X tools
  // less often), up to two minutes; the moment it held.
  template <typename Done>
  static std::chrono::steady_clock::time_point watch(const char* what, Done done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done() && std::chrono::steady_clock::now() < limit)
      pause(5);
    EXPECT_TRUE(done()) << "gave up waiting for " << what;
    return std::chrono::steady_clock::now();
  }
  // The left live stream recorded as full frames into avi by its save
  // toggle; *started is the moment its first frame was on the disk (the
  // file is empty until then), watched closely.
  void recordLeftFullFrames(const std::filesystem::path& avi,
                            std::chrono::steady_clock::time_point* started) {
    moveTo(at["itfSaveFileLeft_cb"]);
    x("xdotool click 1");
    ASSERT_NO_FATAL_FAILURE(chooseNewFile(avi.string()));
    ASSERT_FALSE(focusedWindow("Choose Compression").empty());
    key("Return"); // full frames
    *started = watch("the first frame", [&] { return fileSize(avi) > 0; });
  }
  // The left recording stopped by its save toggle; the moment its file was
  // closed, watched closely.
  std::chrono::steady_clock::time_point stopLeftRecording(const std::filesystem::path& avi) {
    moveTo(at["itfSaveFileLeft_cb"]);
    x("xdotool click 1");
    return watch("the recording to be closed", [&] { return aviClosed(avi); });
  }
  // How often a line occurs in what the program printed.
  std::size_t printed(const std::string& line) {
    const std::string out = file("stdout.txt");
    std::size_t n = 0;
    for (std::size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1))
      ++n;
    return n;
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
