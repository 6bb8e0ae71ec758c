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

  // Both cameras, through the toolbar and the device list. The left
  // camera's frames count from its start, which the connect brings.
  const auto connected = std::chrono::steady_clock::now();
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectLeft_cb", 0));
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectRight_cb", 1));

  // Both live views show the pattern: dark lines on light paper.
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;
  for (const char* side : {"itfConnectLeft_cb", "itfConnectRight_cb"}) {
    int dark = 0, light = 0;
    EXPECT_TRUE(waitUntil(std::string("the pattern in the live view of ") + side,
                          [&] {
                            px = shot(main, &w, &h);
                            if (px.empty()) return false;
                            tones(px, w, liveViewBox(side), &dark, &light);
                            return light > 10000 && dark > 300;
                          }))
        << side << ": " << light << " paper and " << dark << " ink pixels";
  }
  ASSERT_EQ(w, origin.right - origin.left);

  // Stage 1 with view B: the lower-left view shows the edges, light on black.
  click(at["itfButton1_cb"]);
  click(at["itfButtonB_cb"]);
  {
    POINT p = at["itfButton1_cb"];
    int dark = 0, light = 0;
    EXPECT_TRUE(waitUntil("the edge view, light edges on black",
                          [&] {
                            px = shot(main, &w, &h);
                            if (px.empty()) return false;
                            tones(px, w, RECT{p.x, p.y + 40, p.x + 220, p.y + 200}, &dark, &light);
                            return dark > 20000 && light > 200;
                          }))
        << dark << " black and " << light << " light pixels";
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
    std::chrono::steady_clock::time_point asked, started, stopped, closed;
    long long header; // the file's size as its recording began
  };
  std::vector<Recording> recordings = {
      {"itfSaveFileLeft_cb", true, "", {}, {}, {}, {}, 0},
      {"itfSaveFileRight_cb", false, "", {}, {}, {}, {}, 0},
      {"itfSaveFileLeftProcessed_cb", false, "", {}, {}, {}, {}, 0},
      {"itfSaveFileRightProcessed_cb", true, "", {}, {}, {}, {}, 0}};
  for (Recording& r : recordings) {
    r.path = (dir / (std::string(r.toggle) + ".avi")).string();
    moveTo(at[r.toggle]);
    r.asked = std::chrono::steady_clock::now();
    x("xdotool click 1");
    ASSERT_NO_FATAL_FAILURE(chooseNewFile(r.path)) << r.toggle;
    ASSERT_NO_FATAL_FAILURE(chooseCompressor(r.mjpeg)) << r.toggle;
    r.started = std::chrono::steady_clock::now();
    ASSERT_TRUE(windowGone("File Save")) << r.toggle;
    r.header = fileSize(r.path);
  }
  // A user records for a few seconds; whatever the machine's load, until
  // every file holds frames (64 KiB past what it held when its recording
  // began).
  const auto allStarted = std::chrono::steady_clock::now();
  for (Recording& r : recordings)
    EXPECT_TRUE(waitUntil(std::string("frames in the recording of ") + r.toggle,
                          [&] { return fileSize(r.path) > r.header + 65536; }));
  while (std::chrono::steady_clock::now() - allStarted < std::chrono::seconds(4))
    pause(100);
  for (Recording& r : recordings) {
    moveTo(at[r.toggle]);
    r.stopped = std::chrono::steady_clock::now();
    x("xdotool click 1");
    EXPECT_TRUE(waitUntil(std::string("the recording of ") + r.toggle + " to be closed",
                          [&] { return aviClosed(r.path); }));
    r.closed = std::chrono::steady_clock::now();
  }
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
  // Each recording declares the camera's 30 frames a second and holds
  // frames for the time it filmed, at most from the click that asked for it
  // to its file's close (the dialogs' time, in which no step may run, and
  // the clicks' own delays make it less); the dedicated recording test
  // judges the time itself.
  for (std::size_t k = 0; k < recordings.size(); ++k) {
    const double most =
        std::chrono::duration<double>(recordings[k].closed - recordings[k].asked).count();
    EXPECT_GT(frames[k], 0) << recordings[k].toggle;
    EXPECT_LE(frames[k], most * 30.0 + 2)
        << recordings[k].toggle << ": " << frames[k] << " frames within " << most << " s";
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
  // Each stage's look is waited for: the view shows it once the program
  // has taken the click and drawn a frame at that stage.
  {
    click(at["itfButton1_cb"]);
    scene_test::Match m;
    // Nothing drawn over the frame at the first stage.
    EXPECT_TRUE(waitUntil("stage 1: the upper-left view showing the camera's frame alone",
                          [&] { return unchanged(upperLeft(&m), m); }))
        << "frame " << m.frame << ", agreement " << m.agreement << ", misses " << m.misses;
  }
  {
    click(at["itfButton2_cb"]);
    scene_test::Match m;
    int red = 0;
    EXPECT_TRUE(waitUntil("stage 2: red edge segments over the frame",
                          [&] {
                            red = pure(upperLeft(&m), 0xFF0000);
                            return m.agreement > 0.7 && red > 200;
                          }))
        << "frame " << m.frame << ", agreement " << m.agreement << ", " << red << " red pixels";
  }
  {
    click(at["itfButton3_cb"]);
    scene_test::Match m;
    int colours = 0;
    EXPECT_TRUE(waitUntil(
        "stage 3: the labelled lines",
        [&] {
          scene_test::Picture view = upperLeft(&m);
          colours = 0;
          for (std::uint32_t c : {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u, 0xFF00FFu, 0x00FFFFu})
            colours += pure(view, c) > 20;
          return colours >= 4;
        }))
        << "frame " << m.frame << ": " << colours << " of the labels' colours";
  }
  {
    click(at["itfButton4_cb"]);
    scene_test::Match m;
    int green = 0, blue = 0;
    EXPECT_TRUE(waitUntil("stage 4: projected and grid points",
                          [&] {
                            scene_test::Picture view = upperLeft(&m);
                            green = pure(view, 0x00FF00);
                            blue = pure(view, 0x0000FF);
                            return green > 20 && blue > 20;
                          }))
        << "frame " << m.frame << ": " << green << " projected and " << blue << " grid points";
  }
  {
    scene_test::Match chosenAt;
    upperLeft(&chosenAt);
    ASSERT_NO_FATAL_FAILURE(clickTaken(at["itfButton5_cb"]));
    const auto chosen = std::chrono::steady_clock::now();
    // The view drawn at the step after the click.
    ASSERT_TRUE(
        waitUntil("the upper-left view drawn at stage 5",
                  [&, before = region(upperLeftView)] { return region(upperLeftView) != before; }));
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
  int cw = 0, ch = 0;
  std::vector<std::uint32_t> first;
  ASSERT_TRUE(waitUntil("the counter's digits", [&] {
    first = shot(counter, &cw, &ch);
    return !first.empty() && darkPixels(first) > int(first.size() / 2);
  }));
  EXPECT_TRUE(waitUntil("the counter to advance", [&] {
    std::vector<std::uint32_t> now = shot(counter, &cw, &ch);
    return now.size() == first.size() && now != first;
  }));

  // Closed through the manager, it goes; the main window comes to the front.
  ASSERT_FALSE(run("command -v wmctrl").empty()) << "wmctrl (package wmctrl) is missing";
  x("wmctrl -c Counter");
  EXPECT_TRUE(windowGone("Counter")) << "openbox's close did not close the counter";
  x("xdotool windowraise " + main);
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
