// Recordings of the real program on an Xvfb of its own, as a user makes
// them with the left camera (virtual), judged by ffprobe: ended by each of
// the signals that end a program (the file is complete and the exit status
// that of a clean close), played as long as they were filmed, and filling a
// small disk of the test's own (the recording ends complete with the frames
// written, its toggle goes off and a box "Error!" says why).
#include "support/small_disk.h"
#include "tests/app/x11_program_fixture.h"

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using x11test::run;
using Clock = std::chrono::steady_clock;

class RecordingX11 : public app_test::X11ProgramTest {
protected:
  std::vector<const char*> actions() const override {
    return {"itfConnectLeft_cb", "itfSaveFileLeft_cb"};
  }
  const char* folderPrefix() const override { return "bivista_recording_"; }
  void SetUp() override {
    X11ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(run("command -v ffprobe").empty()) << "ffprobe (package ffmpeg) is missing";
  }
  void TearDown() override {
    program.reset();
    if (!disk.empty()) small_disk::unmount(disk.string());
    X11ProgramTest::TearDown();
  }
  // The program up with the left camera connected and showing frames.
  void startWithCamera() {
    startProgram();
    ASSERT_NO_FATAL_FAILURE(findMainWindow());
    ASSERT_NO_FATAL_FAILURE(connect("itfConnectLeft_cb", 0));
    ASSERT_TRUE(viewChanges("itfConnectLeft_cb"));
  }
  // The left live stream recorded into path as full frames; the moment the
  // compressor's dialog had gone.
  Clock::time_point record(const fs::path& path) {
    moveTo(at["itfSaveFileLeft_cb"]);
    x("xdotool click 1");
    chooseNewFile(path.string());
    chooseCompressor(false);
    const Clock::time_point started = Clock::now();
    EXPECT_TRUE(windowGone("File Save"));
    return started;
  }
  fs::path disk;
};

struct Ending {
  const char* name;
  int signal;
};

class RecordingSignals : public RecordingX11, public ::testing::WithParamInterface<Ending> {};

TEST_P(RecordingSignals, EndTheProgramAsExitDoesWithTheRecordingComplete) {
  ASSERT_NO_FATAL_FAILURE(startWithCamera());
  const fs::path avi = dir / "signalled.avi";
  record(avi);
  ASSERT_FALSE(HasFatalFailure());
  // Frames on the disk: the program is well into its recording.
  const long long header = fileSize(avi);
  ASSERT_TRUE(
      waitUntil("frames in the recording", [&] { return fileSize(avi) > header + 4 * 230400; }));
  ASSERT_FALSE(aviClosed(avi));
  ASSERT_EQ(0, kill(program->pid, GetParam().signal));
  EXPECT_EQ(0, waitExit()) << GetParam().name << "\n" << programErrors();
  EXPECT_TRUE(aviClosed(avi)) << "the recording was not completed on " << GetParam().name;
  const long frames = probeFullFrames(avi);
  EXPECT_GT(frames, 3);
  EXPECT_GT(std::atof(probeEntry(avi, "stream=duration").c_str()), 0.0);
  expectNoSanitizerReport();
}

INSTANTIATE_TEST_SUITE_P(Signals, RecordingSignals,
                         ::testing::Values(Ending{"SIGINT", SIGINT}, Ending{"SIGTERM", SIGTERM},
                                           Ending{"SIGHUP", SIGHUP}),
                         [](const ::testing::TestParamInfo<Ending>& i) { return i.param.name; });

TEST_F(RecordingX11, ARecordingPlaysAsLongAsItWasFilmed) {
  ASSERT_NO_FATAL_FAILURE(startWithCamera());
  const fs::path avi = dir / "timed.avi";
  // Filming starts with the first frame on the disk and ends when the file
  // is closed.
  Clock::time_point started;
  ASSERT_NO_FATAL_FAILURE(recordLeftFullFrames(avi, &started));
  ASSERT_FALSE(HasFailure());
  // Ten seconds of filming, whatever the program's own rate on this machine.
  while (Clock::now() - started < std::chrono::seconds(10))
    pause(100);
  const Clock::time_point stopped = stopLeftRecording(avi);
  const double filmed = std::chrono::duration<double>(stopped - started).count();
  const double plays = std::atof(probeEntry(avi, "stream=duration").c_str());
  std::printf("filmed for %.2f s, plays for %.2f s\n", filmed, plays);
  EXPECT_NEAR(plays, filmed, filmed * 0.05);
  // The camera's rate, and frames for that rate over the time filmed.
  EXPECT_EQ("30/1", probeEntry(avi, "stream=r_frame_rate"));
  const long frames = probeFullFrames(avi);
  EXPECT_NEAR(double(frames), filmed * 30.0, filmed * 30.0 * 0.05);
  EXPECT_EQ(0, quitThroughTheMenu()) << programErrors();
  expectNoSanitizerReport();
}

TEST_F(RecordingX11, AFullDiskEndsTheRecordingCompleteAndSaysWhy) {
  // Room for the headers and about a dozen full frames.
  disk = dir / "disk";
  const std::string why = small_disk::mount(disk.string(), 4u << 20);
  ASSERT_EQ("", why) << "a small disk is needed to fill: " << why;
  ASSERT_NO_FATAL_FAILURE(startWithCamera());
  // The toggle as it looks off, the pointer away from it.
  const POINT toggle = at["itfSaveFileLeft_cb"];
  const RECT box{toggle.x - 10, toggle.y - 10, toggle.x + 10, toggle.y + 10};
  moveTo(POINT{toggle.x, toggle.y + 200});
  const std::vector<std::uint32_t> off = region(box);
  const fs::path avi = disk / "full.avi";
  record(avi);
  ASSERT_FALSE(HasFatalFailure());
  const std::string error = waitWindow("Error!");
  ASSERT_FALSE(error.empty()) << "no box \"Error!\" came when the disk was full\n"
                              << file("stdout.txt");
  const std::string said = "The recording to " + avi.string() +
                           " has stopped: a frame cannot be written (No space left on device). "
                           "The file keeps the ";
  const std::string out = file("stdout.txt");
  const std::size_t at = out.find(said);
  ASSERT_NE(std::string::npos, at) << out;
  const long kept = std::atol(out.c_str() + at + said.size());
  EXPECT_EQ(1u, printed("has stopped")) << out;
  // Closed, readable, and holding what the message says.
  EXPECT_TRUE(aviClosed(avi));
  const long frames = probeFullFrames(avi);
  EXPECT_GT(frames, 0);
  EXPECT_EQ(kept, frames);
  ASSERT_TRUE(focusOn(error));
  key("Return");
  ASSERT_TRUE(windowGone("Error!"));
  moveTo(POINT{toggle.x, toggle.y + 200});
  EXPECT_TRUE(waitUntil("the save toggle to show off again", [&] { return region(box) == off; }));
  EXPECT_EQ(0, quitThroughTheMenu()) << programErrors();
  expectNoSanitizerReport();
}

} // namespace
