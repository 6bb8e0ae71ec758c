// The real program on an Xvfb of its own with two virtual cameras, driven
// only through the X server (xdotool): both cameras connected from the
// toolbar and the device list, all four streams recorded at once and judged
// by ffprobe, the stages 1 to 5 switched, each judged in the upper-left
// view against the frame and the pose of the left camera (the mesh where
// the camera's true pose puts it), the counter shown and advancing, and the
// program ended through its menu with a clean exit and no sanitizer report.
//
// With BIVISTA_TEST_SHOTS naming a folder, the upper-left views taken and
// the camera frames they were matched to are left there as PPM files.
#include "tests/app/program_x11_scene.h"
#include "tests/app/x11_program_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using x11test::run;

class ProgramX11Test : public app_test::X11ProgramTest {
protected:
  std::vector<const char*> actions() const override {
    std::vector<const char*> names;
    for (const char* action :
         {"itfConnectLeft_cb", "itfConnectRight_cb", "itfSaveFileLeft_cb", "itfSaveFileRight_cb",
          "itfSaveFileLeftProcessed_cb", "itfSaveFileRightProcessed_cb", "itfButton1_cb",
          "itfButton2_cb", "itfButton3_cb", "itfButton4_cb", "itfButton5_cb", "itfButtonA_cb",
          "itfButtonB_cb", "itfShowCounter_cb"})
      names.push_back(action);
    return names;
  }
  const char* folderPrefix() const override { return "bivista_program_"; }
  void SetUp() override {
    X11ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(run("command -v ffprobe").empty()) << "ffprobe (package ffmpeg) is missing";
  }
  // The upper-left view.
  void measure(HWND, const RECT& outer) override {
    RECT r;
    GetWindowRect(vokwinWindowOf(appLeft.upperView), &r);
    upperLeftView =
        RECT{r.left - outer.left, r.top - outer.top, r.right - outer.left, r.bottom - outer.top};
  }

  // A window's pixels as 0x00RRGGBB; the main window's placed in its
  // outer rectangle, so that positions measured from the outer corner hold.
  std::vector<std::uint32_t> shot(const std::string& id, int* w, int* h) {
    fs::path xwd = dir / "shot.xwd", ppm = dir / "shot.ppm";
    fs::remove(xwd);
    x("xwd -silent -id " + id + " -out " + xwd.string());
    run("/usr/bin/convert xwd:" + xwd.string() + " -depth 8 ppm:" + ppm.string());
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
  // Dark and light pixels of a region of a screenshot (the pattern is dark
  // lines on light paper).
  static void tones(const std::vector<std::uint32_t>& px, int w, RECT r, int* dark, int* light) {
    *dark = *light = 0;
    for (int yy = r.top; yy < r.bottom; ++yy)
      for (int xx = r.left; xx < r.right; ++xx) {
        std::uint32_t c = px[static_cast<std::size_t>(yy) * w + xx];
        int grey = (((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255)) / 3;
        *dark += grey < 120;
        *light += grey > 160;
      }
  }
  RECT viewAround(POINT p, int dy) const {
    // A box inside the view above (dy < 0) or below a toolbar point.
    return RECT{p.x - 100, p.y + dy - 60, p.x + 100, p.y + dy + 60};
  }

  RECT upperLeftView{}; // the upper-left view
};

TEST_F(ProgramX11Test, AUserConnectsBothCamerasRecordsShowsTheCounterAndQuits) {
  ASSERT_TRUE(fs::exists(binary())) << binary();
  startProgram();
  ASSERT_NO_FATAL_FAILURE(findMainWindow());
  const std::string main = mainWindow;
  EXPECT_EQ(managed.cx, xwindow.cx);
  EXPECT_EQ(managed.cy, xwindow.cy);

  // Both cameras, through the toolbar and the device list.
  click(at["itfConnectLeft_cb"]);
  ASSERT_FALSE(waitWindow("Capture Device Selection").empty()) << programErrors();
  key("Return");
  const auto connected = std::chrono::steady_clock::now();
  ASSERT_TRUE(windowGone("Capture Device Selection"));
  click(at["itfConnectRight_cb"]);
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
    POINT p = at[side];
    RECT view{p.x - 40, p.y + 60, p.x + 200, p.y + 200};
    if (std::string(side) == "itfConnectRight_cb")
      view = RECT{p.x - 200, p.y + 60, p.x + 40, p.y + 200};
    int dark = 0, light = 0;
    tones(px, w, view, &dark, &light);
    EXPECT_GT(light, 10000) << side << ": the live view shows no paper";
    EXPECT_GT(dark, 300) << side << ": the live view shows no pattern";
  }

  // Stage 1 with view B: the lower-left view shows the edges, light on black.
  click(at["itfButton1_cb"]);
  click(at["itfButtonB_cb"]);
  pause(1500);
  px = shot(main, &w, &h);
  {
    POINT p = at["itfButton1_cb"];
    int dark = 0, light = 0;
    tones(px, w, RECT{p.x, p.y + 40, p.x + 220, p.y + 200}, &dark, &light);
    EXPECT_GT(dark, 20000) << "the edge view is not mostly black";
    EXPECT_GT(light, 200) << "the edge view shows no edges";
  }

  // The camera's frames only ever go forward, and at most 30 a second.
  long lastFrame = 0;
  auto lastShot = connected;
  auto upperLeft = [&](scene_test::Match* m) {
    int sw = 0, shh = 0;
    auto now = std::chrono::steady_clock::now();
    std::vector<std::uint32_t> s = shot(main, &sw, &shh);
    long ahead = long(std::chrono::duration<double>(now - lastShot).count() * 30) + 60;
    scene_test::Picture view =
        scene_test::viewPicture(s, sw, shh, upperLeftView.left, upperLeftView.bottom - 1);
    *m = scene_test::matchFrame(view, 0, lastFrame, lastFrame + ahead);
    lastFrame = std::max(0L, m->frame);
    lastShot = now;
    static int shotNo = 0;
    if (const char* keep = std::getenv("BIVISTA_TEST_SHOTS")) {
      scene_test::writePpm(std::string(keep) + "/view" + std::to_string(shotNo) + ".ppm", view);
      scene_test::writePpm(std::string(keep) + "/frame" + std::to_string(shotNo) + ".ppm",
                           m->picture);
      std::printf("shot %d: frame %ld, agreement %.4f misses %zu\n", shotNo, m->frame, m->agreement,
                  m->misses);
    }
    ++shotNo;
    return view;
  };

  // The view is the frame, with nothing drawn over it: its lines where the
  // frame has them, and no colour.
  auto unchanged = [](const scene_test::Picture& view, const scene_test::Match& m) {
    std::size_t coloured = 0;
    for (std::uint32_t c : view) {
      int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
      coloured += std::abs(r - g) > 8 || std::abs(g - b) > 8;
    }
    return m.misses < 50 && m.agreement > 0.95 && coloured < 20;
  };
  // At the first stage the view is the camera's frame itself; its frame
  // numbers give the rate at which the camera really delivers.
  scene_test::Match before;
  scene_test::Picture beforeView = upperLeft(&before);
  const auto beforeAt = lastShot;
  EXPECT_TRUE(unchanged(beforeView, before))
      << "the view is not the camera's frame " << before.frame;

  // All four streams at once, two as Motion JPEG and two as full frames.
  struct Recording {
    const char* toggle;
    bool mjpeg;
    std::string path;
    std::chrono::steady_clock::time_point asked, started, stopped;
  };
  std::vector<Recording> recordings = {{"itfSaveFileLeft_cb", true, "", {}, {}, {}},
                                       {"itfSaveFileRight_cb", false, "", {}, {}, {}},
                                       {"itfSaveFileLeftProcessed_cb", false, "", {}, {}, {}},
                                       {"itfSaveFileRightProcessed_cb", true, "", {}, {}, {}}};
  for (Recording& r : recordings) {
    r.path = (dir / (std::string(r.toggle) + ".avi")).string();
    moveTo(at[r.toggle]);
    r.asked = std::chrono::steady_clock::now();
    x("xdotool click 1");
    ASSERT_FALSE(waitWindow("File Save").empty()) << r.toggle << "\n" << programErrors();
    key("ctrl+a");
    x("xdotool type --delay 10 '" + r.path + "'");
    key("Return");
    // The layer asks before it creates a new file.
    pause(500);
    if (!x("xdotool search --onlyvisible --name '^File Save$'").empty()) key("Return");
    const std::string choice = waitWindow("Choose Compression");
    ASSERT_FALSE(choice.empty()) << r.toggle << "\n" << programErrors();
    // Its keys go to it once it has the focus (a user looks and then types).
    x("xdotool windowactivate --sync " + choice);
    if (r.mjpeg) key("Down");
    x("xdotool key Return");
    ASSERT_TRUE(windowGone("Choose Compression", 10000)) << r.toggle;
    r.started = std::chrono::steady_clock::now();
    ASSERT_TRUE(windowGone("File Save", 5000)) << r.toggle;
  }
  pause(4000);
  for (Recording& r : recordings) {
    moveTo(at[r.toggle]);
    r.stopped = std::chrono::steady_clock::now();
    x("xdotool click 1");
    pause(300);
  }
  pause(500);
  scene_test::Match after;
  upperLeft(&after);
  const double rate =
      (after.frame - before.frame) / std::chrono::duration<double>(lastShot - beforeAt).count();
  std::printf("the camera delivered %.1f frames a second\n", rate);
  EXPECT_GT(rate, 5.0) << "frames " << before.frame << " to " << after.frame;
  // Each file judged by ffprobe, and its frames counted; a recording's
  // steps stop while a modal dialog is up, so the later recordings' dialogs
  // do not count towards its time.
  std::vector<int> frames(recordings.size(), 0);
  std::vector<double> seconds(recordings.size(), 0);
  for (std::size_t k = 0; k < recordings.size(); ++k) {
    Recording& r = recordings[k];
    seconds[k] = std::chrono::duration<double>(r.stopped - r.started).count();
    for (std::size_t q = k + 1; q < recordings.size(); ++q)
      seconds[k] -=
          std::chrono::duration<double>(recordings[q].started - recordings[q].asked).count();
    ASSERT_TRUE(fs::exists(r.path)) << r.path;
    std::string probe =
        run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
            "stream=codec_name,width,height,nb_read_frames -of default=noprint_wrappers=1 '" +
            r.path + "' 2>&1");
    EXPECT_NE(std::string::npos, probe.find(r.mjpeg ? "codec_name=mjpeg" : "codec_name=rawvideo"))
        << r.toggle << " " << probe;
    EXPECT_NE(std::string::npos, probe.find("width=320")) << r.toggle << " " << probe;
    EXPECT_NE(std::string::npos, probe.find("height=240")) << r.toggle << " " << probe;
    std::size_t at = probe.find("nb_read_frames=");
    ASSERT_NE(std::string::npos, at) << r.toggle << " " << probe;
    frames[k] = std::atoi(probe.c_str() + at + 15);
  }
  // No recording holds more frames than the camera delivered in its time:
  // one frame per step, and a step follows a camera frame. The program's own
  // rate comes from the last recording, which no dialog interrupted; on a
  // loaded machine with sanitizers it falls short of the camera's.
  const double steps = frames.back() / seconds.back();
  std::printf("the program took %.1f steps a second beside the camera's %.1f frames\n", steps,
              rate);
  EXPECT_GT(steps, rate * 0.3) << "the program keeps up with the camera far too little";
  for (std::size_t k = 0; k < recordings.size(); ++k) {
    double whole =
        std::chrono::duration<double>(recordings[k].stopped - recordings[k].started).count();
    EXPECT_GT(frames[k], 0) << recordings[k].toggle;
    EXPECT_LE(frames[k], whole * rate * 1.1 + 2)
        << recordings[k].toggle << ": " << frames[k] << " frames over " << whole << " s at " << rate
        << " camera frames a second";
    std::printf("%s: %d frames over %.2f s without dialogs (%.1f a second)\n", recordings[k].toggle,
                frames[k], seconds[k], frames[k] / seconds[k]);
  }

  // Stages 1 to 5 with view A, each judged in the upper-left view against
  // the frame the left camera drew, the sliders where the program starts
  // them: a first run finds the pattern as it is.
  click(at["itfButtonA_cb"]);
  auto pure = [](const scene_test::Picture& p, std::uint32_t colour) {
    int n = 0;
    for (std::uint32_t c : p)
      n += scene_test::near(c, colour, 8);
    return n;
  };
  {
    click(at["itfButton1_cb"]);
    pause(800);
    scene_test::Match m;
    scene_test::Picture view = upperLeft(&m);
    // Nothing drawn over the frame at the first stage.
    EXPECT_TRUE(unchanged(view, m)) << "stage 1: the view is not the camera's frame " << m.frame;
  }
  {
    click(at["itfButton2_cb"]);
    pause(800);
    scene_test::Match m;
    scene_test::Picture view = upperLeft(&m);
    EXPECT_GT(m.agreement, 0.7) << "stage 2: frame " << m.frame;
    EXPECT_GT(pure(view, 0xFF0000), 200) << "stage 2: no red edge segments";
  }
  {
    click(at["itfButton3_cb"]);
    pause(800);
    scene_test::Match m;
    scene_test::Picture view = upperLeft(&m);
    int colours = 0;
    for (std::uint32_t c : {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u, 0xFF00FFu, 0x00FFFFu})
      colours += pure(view, c) > 20;
    EXPECT_GE(colours, 4) << "stage 3: the labelled lines are missing";
  }
  {
    click(at["itfButton4_cb"]);
    pause(800);
    scene_test::Match m;
    scene_test::Picture view = upperLeft(&m);
    EXPECT_GT(pure(view, 0x00FF00), 20) << "stage 4: no projected points";
    EXPECT_GT(pure(view, 0x0000FF), 20) << "stage 4: no grid points";
  }
  {
    scene_test::Match chosenAt;
    upperLeft(&chosenAt);
    click(at["itfButton5_cb"]);
    const auto chosen = std::chrono::steady_clock::now();
    // The mesh stands where the camera's true pose puts it: what the
    // overlay changed away from the pattern's lines lies on the projected
    // mesh (within 3 pixels), and the projected mesh is covered; within
    // 10 s of choosing the stage.
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() - chosen < std::chrono::seconds(10)) {
      scene_test::Match m;
      scene_test::Picture view = upperLeft(&m);
      scene_test::Mask changed(view.size(), 0);
      scene_test::Mask band = scene_test::lineBand(m.pose, 5.0);
      for (std::size_t i = 0; i < view.size(); ++i)
        changed[i] = !band[i] && !scene_test::near(view[i], m.picture[i], 24);
      std::size_t drawn = scene_test::count(changed);
      if (drawn < 100) continue; // this frame was not calibrated
      seen = true;
      std::printf("the model is drawn %.1f s after choosing the stage, at most %ld camera frames "
                  "after the one shown before\n",
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - chosen).count(),
                  m.frame - chosenAt.frame);
      scene_test::Mask mesh = scene_test::meshMask(m.pose);
      scene_test::Mask grown = scene_test::morph(mesh, 3), core = scene_test::morph(mesh, -3);
      if (const char* keep = std::getenv("BIVISTA_TEST_SHOTS")) {
        scene_test::Picture tinted = view;
        for (std::size_t i = 0; i < view.size(); ++i)
          if (mesh[i]) tinted[i] = (tinted[i] & 0xFEFEFE) / 2 + 0x7F0000;
        scene_test::writePpm(std::string(keep) + "/mesh.ppm", tinted);
      }
      std::size_t onMesh = 0, coreSeen = 0, coreCount = 0;
      for (std::size_t i = 0; i < view.size(); ++i) {
        onMesh += changed[i] && grown[i];
        if (core[i] && !band[i]) {
          ++coreCount;
          coreSeen += changed[i];
        }
      }
      ASSERT_GT(coreCount, 200u) << "the mesh is hardly in view at frame " << m.frame;
      EXPECT_GT(double(onMesh) / drawn, 0.95)
          << "frame " << m.frame << ": " << drawn - onMesh << " of " << drawn
          << " drawn pixels lie off the projected mesh";
      EXPECT_GT(double(coreSeen) / coreCount, 0.85)
          << "frame " << m.frame << ": only " << coreSeen << " of " << coreCount
          << " pixels of the projected mesh are drawn";
    }
    EXPECT_TRUE(seen) << "stage 5 showed no mesh within 10 s at the first slider values";
  }

  // The counter: shown by its button, and advancing.
  click(at["itfShowCounter_cb"]);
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

  // Closed through the manager, it goes; the main window comes to the front.
  ASSERT_FALSE(run("command -v wmctrl").empty()) << "wmctrl (package wmctrl) is missing";
  x("wmctrl -c Counter");
  EXPECT_TRUE(windowGone("Counter", 20000)) << "openbox's close did not close the counter";
  x("xdotool windowraise " + main);
  pause(300);
  EXPECT_EQ(0, quitThroughTheMenu()) << programErrors();
  expectNoSanitizerReport();
}

TEST_F(ProgramX11Test, WithoutADisplayTheProgramSaysHowToGetOne) {
  std::string out =
      run("(env -u DISPLAY -u BIVISTA_DISPLAY '" + binary() + "') 2>&1; echo \"rc=$?\"");
  EXPECT_NE(std::string::npos, out.find("xvfb-run -a scripts/run")) << out;
  EXPECT_NE(std::string::npos, out.find("rc=1")) << out;
}

} // namespace
