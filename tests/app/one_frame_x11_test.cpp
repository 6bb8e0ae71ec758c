// The real program on an Xvfb of its own in one-frame mode, where every idle
// step waits most of a second for its two one-shot grabs and clicks queue up
// meanwhile. Every click on the capture-type toggle switches the mode, and a
// press on it that slides off before its release (a click taken back) leaves
// the mouse free: the next click, on a stage toggle, reaches that toggle and
// not the type toggle. Driven only through the X server (xdotool), at screen
// positions taken from the program's X client window.
#include "tests/app/x11_program_fixture.h"

namespace {

namespace fs = std::filesystem;
using x11test::run;

class OneFrameX11 : public app_test::X11ProgramTest {
protected:
  // How long a click may take to show: the step it waited behind, the
  // mode switch (which settles both devices) and the repaint, many times
  // over on a loaded machine.
  static constexpr int kRegistered = 15000;
  std::vector<const char*> actions() const override {
    return {"itfConnectLeft_cb", "itfConnectRight_cb", "itfTypeOfCapture_cb",
            "itfButton1_cb",     "itfButton2_cb",      "itfRepaintUpperLeft_cb"};
  }
  const char* folderPrefix() const override { return "bivista_one_frame_"; }

  // The pixels of a box of the main window (positions relative to its
  // outer corner, as `at` holds them); empty when the shot failed.
  std::vector<std::uint32_t> box(POINT centre, int half) {
    fs::path xwd = dir / "shot.xwd", ppm = dir / "shot.ppm";
    fs::remove(xwd);
    fs::remove(ppm);
    x("xwd -silent -id " + mainWindow + " -out " + xwd.string());
    run("/usr/bin/convert xwd:" + xwd.string() + " -depth 8 ppm:" + ppm.string());
    std::vector<std::uint32_t> px, out;
    int w = 0, h = 0;
    if (!x11test::readPpm(ppm, &px, &w, &h)) return out;
    // The shot is of the X client window, which starts `frame` into the
    // outer rectangle.
    const int cx = centre.x - frame.x, cy = centre.y - frame.y;
    for (int yy = cy - half; yy < cy + half; ++yy)
      for (int xx = cx - half; xx < cx + half; ++xx)
        out.push_back(xx >= 0 && yy >= 0 && xx < w && yy < h
                          ? px[static_cast<std::size_t>(yy) * w + xx]
                          : 0xFF000000u);
    return out;
  }
  // The type toggle shows one frame outline ("icon_lib_capture_one_frame")
  // or three ("icon_lib_capture_n_frames"): their strokes, in 074 074 074,
  // cover about 100 and about 180 of its pixels.
  int strokePixels() {
    int n = 0;
    for (std::uint32_t c : box(at["itfTypeOfCapture_cb"], 15))
      n += c == 0x4A4A4Au;
    return n;
  }
  bool oneFrameShown() {
    int n = strokePixels();
    return n > 50 && n < 140;
  }
  bool continuousShown() { return strokePixels() >= 140; }
  // Whether a tip (its info background, 255 255 225) covers the screen just
  // below the type toggle's centre, on its lower half; the tip is a window
  // of its own, so this looks at the whole screen.
  bool tipOverTheToggle() {
    fs::path xwd = dir / "root.xwd", ppm = dir / "root.ppm";
    fs::remove(xwd);
    fs::remove(ppm);
    x("xwd -silent -root -out " + xwd.string());
    run("/usr/bin/convert xwd:" + xwd.string() + " -depth 8 ppm:" + ppm.string());
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    if (!x11test::readPpm(ppm, &px, &w, &h)) return false;
    const POINT t = at["itfTypeOfCapture_cb"];
    const int x0 = origin.left + t.x, y0 = origin.top + t.y;
    int n = 0;
    for (int yy = y0 + 9; yy < y0 + 13; ++yy)
      for (int xx = x0 + 4; xx < x0 + 12; ++xx)
        n += xx >= 0 && yy >= 0 && xx < w && yy < h &&
             px[static_cast<std::size_t>(yy) * w + xx] == 0xFFFFE1u;
    return n > 16;
  }
  // Until `shown` holds, at most ms; the toggle is only repainted after the
  // step that was waiting for its frames has ended.
  template <class Shown> bool waitFor(Shown shown, int ms = 30000) {
    for (int waited = 0; waited < ms; waited += 100) {
      if (shown()) return true;
      if (!program->running()) return false;
      pause(100);
    }
    return false;
  }
  // Until the box around `where` differs from `before`, at most ms.
  bool changes(POINT where, const std::vector<std::uint32_t>& before, int ms = 30000) {
    return waitFor(
        [&] {
          std::vector<std::uint32_t> now = box(where, 12);
          return !now.empty() && now != before;
        },
        ms);
  }
  // The screen position of a control's centre, moved by dx, dy.
  std::string screenAt(const char* action, int dx = 0, int dy = 0) {
    POINT p = at[action];
    return std::to_string(origin.left + p.x + dx) + " " + std::to_string(origin.top + p.y + dy);
  }
  // Each gesture is a click of its own: a press within the double-click
  // time (500 ms) of the last one and at its place is a double click, which
  // a button takes as a click however the press ends. A toggle that shows
  // its new state at once could otherwise be pressed again that soon.
  void apartFromTheLastPress() {
    const auto apart = lastPress + std::chrono::milliseconds(GetDoubleClickTime() + 100);
    std::this_thread::sleep_until(apart);
  }
  std::chrono::steady_clock::time_point lastPress{};
  // A user's click: the pointer rests on the control, presses, releases
  // and moves on at once onto the upper-left view.
  void clickAndMoveOn(const char* action, int dx = 0, int dy = 0) {
    apartFromTheLastPress();
    x("xdotool mousemove " + screenAt(action, dx, dy) +
      " sleep 0.3 mousedown 1 sleep 0.06 mouseup 1 sleep 0.02 mousemove " +
      screenAt("itfRepaintUpperLeft_cb"));
    lastPress = std::chrono::steady_clock::now();
  }
  // A press on the control that slides off onto the upper-left view and is
  // released there: the click is taken back.
  void pressAndSlideOff(const char* action) {
    apartFromTheLastPress();
    x("xdotool mousemove " + screenAt(action) + " sleep 0.3 mousedown 1 sleep 0.05 mousemove " +
      screenAt("itfRepaintUpperLeft_cb") + " sleep 0.05 mouseup 1");
    lastPress = std::chrono::steady_clock::now();
  }
  void clickApart(POINT p) {
    apartFromTheLastPress();
    click(p);
    lastPress = std::chrono::steady_clock::now();
  }
};

TEST_F(OneFrameX11, NoClickIsLostWhileTheStepWaitsForItsFrames) {
  ASSERT_TRUE(fs::exists(binary())) << binary();
  startProgram();
  ASSERT_NO_FATAL_FAILURE(findMainWindow());
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectLeft_cb", 0));
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectRight_cb", 1));
  ASSERT_TRUE(waitFor([&] { return continuousShown(); }))
      << "the type toggle never showed continuous capture (xwd, convert)\n"
      << programErrors();
  clickApart(at["itfTypeOfCapture_cb"]);
  ASSERT_TRUE(waitFor([&] { return oneFrameShown(); }))
      << "the type toggle did not switch to one frame\n"
      << programErrors();

  // Clicks on the type toggle from one-frame mode, at different places on
  // it; each one is waited for and the next click goes back to one frame.
  int lost = 0;
  const int kClicks = 8;
  for (int i = 0; i < kClicks; ++i) {
    clickAndMoveOn("itfTypeOfCapture_cb", (i % 3 - 1) * 6, (i % 2) * 8 - 4);
    if (!waitFor([&] { return continuousShown(); }, kRegistered)) {
      ++lost;
      continue;
    }
    clickAndMoveOn("itfTypeOfCapture_cb");
    ASSERT_TRUE(waitFor([&] { return oneFrameShown(); }))
        << "a click in continuous mode did not switch to one frame\n"
        << programErrors();
  }
  EXPECT_EQ(0, lost) << lost << " of " << kClicks << " clicks in one-frame mode had no effect";

  // The pointer rests on the upper part of the type toggle until its tip
  // shows, below the pointer and so over the toggle's lower part; a click
  // there goes through the tip to the toggle.
  x("xdotool mousemove " + screenAt("itfTypeOfCapture_cb", -7, -12));
  ASSERT_TRUE(waitFor([&] { return tipOverTheToggle(); }))
      << "the type toggle's tip never showed over its lower part\n"
      << programErrors();
  clickAndMoveOn("itfTypeOfCapture_cb", 8, 11);
  EXPECT_TRUE(waitFor([&] { return continuousShown(); }, kRegistered))
      << "the click on the tip over the type toggle had no effect";
  if (continuousShown()) {
    clickAndMoveOn("itfTypeOfCapture_cb");
    ASSERT_TRUE(waitFor([&] { return oneFrameShown(); })) << programErrors();
  }

  // A click taken back on the type toggle, then a click on a stage toggle.
  int misdirected = 0;
  std::string rounds;
  const int kRounds = 4;
  for (int i = 0; i < kRounds; ++i) {
    ASSERT_TRUE(oneFrameShown());
    pressAndSlideOff("itfTypeOfCapture_cb");
    const char* stage = i % 2 == 0 ? "itfButton2_cb" : "itfButton1_cb";
    std::vector<std::uint32_t> before = box(at[stage], 12);
    ASSERT_FALSE(before.empty()) << "no shot of the main window (xwd, convert)";
    clickAndMoveOn(stage);
    const bool reached = changes(at[stage], before, kRegistered);
    if (!reached || !oneFrameShown()) {
      ++misdirected;
      rounds += "\nround " + std::to_string(i) + ": the stage toggle " +
                (reached ? "changed" : "did not change") + ", the type toggle shows " +
                std::to_string(strokePixels()) + " stroke pixels";
      // Back to one frame for the next round, whatever took the click.
      if (continuousShown()) {
        clickApart(at["itfTypeOfCapture_cb"]);
        ASSERT_TRUE(waitFor([&] { return oneFrameShown(); })) << programErrors();
      }
    }
  }
  EXPECT_EQ(0, misdirected) << misdirected << " of " << kRounds
                            << " stage clicks after a click taken back on the type toggle did "
                               "not reach the stage toggle"
                            << rounds;

  EXPECT_EQ(0, quitThroughTheMenu()) << programErrors();
  expectNoSanitizerReport();
}

} // namespace
