// The real program on an Xvfb of its own with two virtual cameras, the left
// one unplugged after five seconds of frames (BIVISTA_VIRTUAL_UNPLUG): the
// program keeps running, says so on its console, the left live view stops
// while the right one keeps moving, the left camera connects again, and the
// program ends through its menu with exit code 0 and no sanitizer report.
// Driven only through the X server (xdotool); where to click comes from the
// same window built here on the headless screen.
#include "tests/app/x11_program_fixture.h"

namespace {

namespace fs = std::filesystem;
using x11test::run;

class UnplugX11 : public app_test::X11ProgramTest {
protected:
  std::vector<const char*> actions() const override {
    return {"itfConnectLeft_cb", "itfConnectRight_cb"};
  }
  const char* folderPrefix() const override { return "bivista_unplug_"; }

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
};

TEST_F(UnplugX11, TheLeftCameraIsUnpluggedAndTheProgramGoesOn) {
  ASSERT_TRUE(fs::exists(binary())) << binary();
  // Virtual Camera 1 goes after 150 frames, five seconds at 30 a second.
  startProgram("BIVISTA_VIRTUAL_UNPLUG=1:150");
  ASSERT_NO_FATAL_FAILURE(findMainWindow());
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectLeft_cb", 0));
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectRight_cb", 1));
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
  // The loss is said in the window too, in a box the user closes.
  const std::string box = waitWindow("Error!");
  ASSERT_FALSE(box.empty()) << "no box said that the left camera was lost\n" << programErrors();
  x("xdotool windowactivate --sync " + box);
  key("Return");
  ASSERT_TRUE(windowGone("Error!", 30000)) << "the box of the lost camera did not close";
  // It keeps its last frame; the right view goes on.
  EXPECT_GT(darkPixels(liveView("itfConnectLeft_cb")), 300);
  EXPECT_FALSE(moves("itfConnectLeft_cb", 1500)) << "the left view changed after the loss";
  EXPECT_TRUE(moves("itfConnectRight_cb", 1500)) << "the right view stopped with the left camera";

  // Plugged back (the request is taken once), the left camera connects again.
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectLeft_cb", 0));
  pause(1000);
  EXPECT_TRUE(moves("itfConnectLeft_cb", 1500)) << "the left view did not come back";
  EXPECT_TRUE(moves("itfConnectRight_cb", 1500));

  EXPECT_EQ(0, quitThroughTheMenu()) << file("stderr.txt");
  EXPECT_NE(std::string::npos, file("stdout.txt").find("Left capture device lost.\n"))
      << file("stdout.txt");
  EXPECT_EQ(std::string::npos, file("stdout.txt").find("Right capture device lost."));
  expectNoSanitizerReport();
}

} // namespace
