// The real program on an Xvfb of its own, under openbox, recording the left
// camera (virtual) while the file dialog of a second recording stays open
// for seconds, as a user leaves it while choosing a name: the live view
// goes on changing and the recording keeps taking frames meanwhile, and the
// video, judged by ffprobe, plays as long as it was filmed, the time of the
// dialog included.
#include "tests/app/x11_program_fixture.h"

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
using Clock = std::chrono::steady_clock;

class DialogX11 : public app_test::X11ProgramTest {
protected:
  std::vector<const char*> actions() const override {
    return {"itfConnectLeft_cb", "itfSaveFileLeft_cb", "itfSaveFileLeftProcessed_cb"};
  }
  const char* folderPrefix() const override { return "bivista_dialog_"; }
  void SetUp() override {
    X11ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(run("command -v ffprobe").empty()) << "ffprobe (package ffmpeg) is missing";
  }
  // A corner of the left live view that a dialog centred over the window
  // leaves uncovered.
  RECT liveCorner() {
    const POINT p = at["itfConnectLeft_cb"];
    return RECT{p.x - 10, p.y + 60, p.x + 60, p.y + 130};
  }
};

TEST_F(DialogX11, AFileDialogLeftOpenStopsNeitherTheViewsNorTheRecording) {
  startProgram();
  ASSERT_NO_FATAL_FAILURE(findMainWindow());
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectLeft_cb", 0));
  ASSERT_TRUE(viewChanges("itfConnectLeft_cb"));
  const fs::path avi = dir / "filmed.avi";
  Clock::time_point started;
  ASSERT_NO_FATAL_FAILURE(recordLeftFullFrames(avi, &started));
  ASSERT_FALSE(HasFailure());
  while (Clock::now() - started < std::chrono::seconds(2))
    pause(100);

  // The processed stream's save toggle opens a second file dialog, which
  // is left open for five seconds.
  moveTo(at["itfSaveFileLeftProcessed_cb"]);
  x("xdotool click 1");
  const std::string dialog = focusedWindow("File Save");
  ASSERT_FALSE(dialog.empty());
  const Clock::time_point opened = Clock::now();
  const long long sizeOpened = fileSize(avi);
  const std::vector<std::uint32_t> view = region(liveCorner());
  int changes = 0;
  std::vector<std::uint32_t> last = view;
  while (Clock::now() - opened < std::chrono::seconds(5)) {
    pause(500);
    const std::vector<std::uint32_t> now = region(liveCorner());
    changes += !now.empty() && now != last;
    last = now;
  }
  const long long grown = fileSize(avi) - sizeOpened;
  EXPECT_FALSE(windowsNamed("File Save").empty()) << "the dialog went by itself";
  // Frames of 230400 bytes at the camera's 30 a second: about 150 in the
  // five seconds; a recording held up by the dialog would have none.
  EXPECT_GT(grown, 100LL * 230400) << "the recording stopped taking frames with the dialog up";
  EXPECT_GE(changes, 5) << "the live view stood still with the dialog up";
  ASSERT_TRUE(focusOn(dialog));
  key("Escape");
  ASSERT_TRUE(windowGone("File Save"));

  while (Clock::now() - started < std::chrono::seconds(10))
    pause(100);
  const Clock::time_point stopped = stopLeftRecording(avi);
  const double filmed = std::chrono::duration<double>(stopped - started).count();
  const double plays = std::atof(probeEntry(avi, "stream=duration").c_str());
  std::printf("filmed for %.2f s with a dialog up for 5 s, plays for %.2f s\n", filmed, plays);
  EXPECT_NEAR(plays, filmed, filmed * 0.05);
  const long frames = probeFullFrames(avi);
  EXPECT_NEAR(double(frames), filmed * 30.0, filmed * 30.0 * 0.05);
  EXPECT_EQ(0, quitThroughTheMenu()) << programErrors();
  expectNoSanitizerReport();
}

} // namespace
