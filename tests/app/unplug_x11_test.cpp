// The real program on an Xvfb of its own with two virtual cameras, the left
// one unplugged after five seconds of frames (BIVISTA_VIRTUAL_UNPLUG): the
// program keeps running, says so on its console and in a box, the left live
// view stops while the right one keeps moving, the left camera connects
// again, and the program ends through its menu with exit code 0 and no
// sanitizer report.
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

  std::vector<std::uint32_t> liveView(const std::string& side) { return region(liveViewBox(side)); }
  // The right view changing `times` times: the program took at least that
  // many steps, each a moment at which the left view could have changed.
  void stepsPass(int times) {
    for (int i = 0; i < times; ++i)
      ASSERT_TRUE(viewChanges("itfConnectRight_cb"));
  }
};

TEST_F(UnplugX11, TheLeftCameraIsUnpluggedAndTheProgramGoesOn) {
  ASSERT_TRUE(fs::exists(binary())) << binary();
  // Virtual Camera 1 goes after 150 frames, five seconds at 30 a second.
  startProgram("BIVISTA_VIRTUAL_UNPLUG=1:150");
  ASSERT_NO_FATAL_FAILURE(findMainWindow());
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectLeft_cb", 0));
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectRight_cb", 1));
  EXPECT_TRUE(waitUntil("the pattern in both live views", [&] {
    return darkPixels(liveView("itfConnectLeft_cb")) > 300 &&
           darkPixels(liveView("itfConnectRight_cb")) > 300;
  }));
  // The left view moves while its camera delivers.
  ASSERT_TRUE(viewChanges("itfConnectLeft_cb"));

  // Until the program has seen the left camera go (its console says so).
  ASSERT_TRUE(waitUntil("the program bivista to print that the left camera was lost", [&] {
    return printed("Left capture device lost.\n") > 0;
  })) << file("stdout.txt");
  ASSERT_TRUE(program->running()) << file("stderr.txt");
  // The loss is said in the window too, in a box the user closes.
  const std::string box = focusedWindow("Error!");
  ASSERT_FALSE(box.empty()) << "no box said that the left camera was lost";
  key("Return");
  ASSERT_TRUE(windowGone("Error!")) << "the box of the lost camera did not close";
  // It keeps its last frame while the right view goes on, step after step
  // (the first step also redraws what the box covered).
  ASSERT_NO_FATAL_FAILURE(stepsPass(1));
  const std::vector<std::uint32_t> lastLeft = liveView("itfConnectLeft_cb");
  EXPECT_GT(darkPixels(lastLeft), 300);
  ASSERT_NO_FATAL_FAILURE(stepsPass(3));
  EXPECT_EQ(lastLeft, liveView("itfConnectLeft_cb")) << "the left view changed after the loss";

  // Plugged back (the request is taken once), the left camera connects again.
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectLeft_cb", 0));
  EXPECT_TRUE(viewChanges("itfConnectLeft_cb", lastLeft)) << "the left view did not come back";
  EXPECT_TRUE(viewChanges("itfConnectLeft_cb"));
  EXPECT_TRUE(viewChanges("itfConnectRight_cb"));

  EXPECT_EQ(0, quitThroughTheMenu()) << file("stderr.txt");
  EXPECT_EQ(1u, printed("Left capture device lost.\n")) << file("stdout.txt");
  EXPECT_EQ(0u, printed("Right capture device lost.")) << file("stdout.txt");
  expectNoSanitizerReport();
}

} // namespace
