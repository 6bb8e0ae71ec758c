// The real program on an Xvfb of its own with two virtual cameras, the
// first held by another program (BIVISTA_VIRTUAL_BUSY): connecting it keeps
// the console line and shows a box the user closes; the other camera then
// connects and streams, and the program ends through its menu with exit
// code 0. Driven only through the X server (xdotool).
#include "tests/app/x11_program_fixture.h"

namespace {

namespace fs = std::filesystem;

class CameraBusyX11 : public app_test::X11ProgramTest {
protected:
  std::vector<const char*> actions() const override {
    return {"itfConnectLeft_cb", "itfConnectRight_cb"};
  }
  const char* folderPrefix() const override { return "bivista_busy_"; }
};

TEST_F(CameraBusyX11, ACameraInUseSaysSoInABoxAndAnotherStillConnects) {
  ASSERT_TRUE(fs::exists(binary())) << binary();
  startProgram("BIVISTA_VIRTUAL_BUSY=1");
  ASSERT_NO_FATAL_FAILURE(findMainWindow());
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectLeft_cb", 0)); // Virtual Camera 1, held
  ASSERT_TRUE(waitUntil("the program bivista to print that capture could not start", [&] {
    return printed("Can not activate capturing.\n") > 0;
  })) << file("stdout.txt");
  const std::string box = focusedWindow("Error!");
  ASSERT_FALSE(box.empty()) << "no box said why the camera could not be used";
  key("Return");
  ASSERT_TRUE(windowGone("Error!")) << "the box did not close";
  ASSERT_TRUE(program->running()) << file("stderr.txt");
  // The free camera connects on the right and shows the pattern.
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectRight_cb", 1));
  EXPECT_TRUE(waitUntil("the pattern in the right live view", [&] {
    return darkPixels(region(liveViewBox("itfConnectRight_cb"))) > 300;
  }));
  EXPECT_EQ(0, quitThroughTheMenu()) << file("stderr.txt");
}

} // namespace
