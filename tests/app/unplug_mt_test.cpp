// A camera unplugged while the program runs: the idle step lets that side
// go (console line, recordings closed complete, controls inactive, views
// keeping the last frame) and goes on with the other side; with both gone
// it ends; the side can be connected again; a step never waits long on a
// device that delivers nothing.
#include "tests/app/stepped_sides_fixture.h"

#include "app/camera_side.h"
#include "app/idle_step.h"
#include "app/recording.h"
#include "platform/vfw.h"
#include "tests/imaging/avi_testing.h"
#include "vision/vision.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace app_test;

int idleStepFn() {
  return appIdleStep();
}

class Unplug : public SteppedSidesTest {
protected:
  // Steps until the side has no capture object (at most `steps` steps).
  static bool stepUntilGone(CameraSide* side, int steps = 200) {
    for (int i = 0; i < steps && side->capture; ++i)
      step();
    return side->capture == nullptr;
  }
  // Steps close enough together for the loop not to count as held up, over
  // more than the second after which the labels change.
  static void stepForASecond() {
    for (int i = 0; i < 4; ++i) {
      bvTestAdvanceClock(300);
      step();
    }
  }
};

TEST_F(Unplug, TheLostSideIsLetGoAndTheOtherGoesOn) {
  connectBoth();
  VokRegisterFunction("vok-idle", vokFn(&idleStepFn));
  console();
  bvVirtualCameraUnplugAfter(0, 3);
  ASSERT_TRUE(stepUntilGone(&appLeft));
  EXPECT_EQ("Left capture device lost.\n", console());
  EXPECT_EQ("NO NO NO NO NO ", leftControls());
  EXPECT_EQ("YES", active(appCaptureToggle));
  EXPECT_NE(nullptr, VokFindFunction("vok-idle"));
  // Its views keep their last frame to show.
  EXPECT_NE(nullptr, appLeft.raw);
  EXPECT_NE(nullptr, appLeft.processed);

  // The right camera is still taken, processed and repainted, new frames
  // and all.
  g_repaints.clear();
  std::vector<uint8_t> before(appRight.raw, appRight.raw + APP_FRAME_BYTES);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(-2, appIdleStep());
  EXPECT_EQ(10, repaintsOf("right live"));
  EXPECT_EQ(10, repaintsOf("right processed"));
  EXPECT_EQ(0, repaintsOf("left live"));
  EXPECT_NE(0, std::memcmp(before.data(), appRight.raw, APP_FRAME_BYTES));
  EXPECT_EQ(1, zqCaptureLive(appRight.capture, -1));
  EXPECT_EQ("", console()); // said once
  // And in the window, once.
  EXPECT_EQ((std::vector<std::string>{"Error!/Left capture device lost."}), dialogs.messages());
}

TEST_F(Unplug, WithBothGoneTheStepEnds) {
  connectBoth();
  VokRegisterFunction("vok-idle", vokFn(&idleStepFn));
  console();
  bvVirtualCameraUnplugAfter(1, 0);
  ASSERT_TRUE(stepUntilGone(&appRight));
  EXPECT_NE(nullptr, VokFindFunction("vok-idle"));
  bvVirtualCameraUnplugAfter(0, 0);
  ASSERT_TRUE(stepUntilGone(&appLeft));
  EXPECT_EQ("Right capture device lost.\nLeft capture device lost.\n", console());
  EXPECT_EQ((std::vector<std::string>{"Error!/Right capture device lost.",
                                      "Error!/Left capture device lost."}),
            dialogs.messages());
  EXPECT_EQ(nullptr, VokFindFunction("vok-idle"));
  EXPECT_EQ("NO", active(appCaptureToggle));
}

TEST_F(Unplug, TheSideConnectsAgainOnceTheCameraIsBack) {
  connectBoth();
  bvVirtualCameraUnplugAfter(0, 2);
  ASSERT_TRUE(stepUntilGone(&appLeft));
  dialogs.listAnswers = {0};
  ASSERT_EQ(1, appConnectSide(&appLeft));
  EXPECT_EQ("YES YES YES YES YES ", leftControls());
  g_repaints.clear();
  const long delivered = bvVirtualCameraDelivered(0);
  for (int i = 0; i < 5; ++i)
    step();
  EXPECT_EQ(5, repaintsOf("left live"));
  EXPECT_GT(bvVirtualCameraDelivered(0), delivered);
  EXPECT_EQ(0, zqCaptureDeviceLost(appLeft.capture));
}

TEST_F(Unplug, ItsRecordingsAreClosedComplete) {
  ASSERT_TRUE(avi_test::ffmpegPresent()) << "ffprobe (package ffmpeg) is missing";
  avi_test::registerAvi();
  VfwSetChooseHook(nullptr, nullptr); // full frames, without asking
  connectBoth();
  TempDir tmp;
  const std::string live = tmp.file("live.avi"), processed = tmp.file("processed.avi"),
                    other = tmp.file("other.avi");
  VokSetAttribute(appLeft.rawSaveToggle, "VALUE", "ON");
  VokSetAttribute(appLeft.processedSaveToggle, "VALUE", "ON");
  dialogs.fileAnswers = {live, processed, other};
  appToggleRecording(&appLeft, 0);
  appToggleRecording(&appLeft, 1);
  appToggleRecording(&appRight, 0);
  ASSERT_EQ(1, appLeft.recordingRaw);
  ASSERT_EQ(1, appLeft.recordingProcessed);
  for (int i = 0; i < 4; ++i)
    step();
  bvVirtualCameraUnplugAfter(0, 0);
  int steps = 4;
  for (; steps < 200 && appLeft.capture; ++steps)
    step();
  ASSERT_EQ(nullptr, appLeft.capture);
  EXPECT_EQ(0, appLeft.recordingRaw);
  EXPECT_EQ(0, appLeft.recordingProcessed);
  EXPECT_EQ(nullptr, appLeft.rawFile);
  EXPECT_EQ(nullptr, appLeft.processedFile);
  EXPECT_EQ("OFF", attr(appLeft.rawSaveToggle, "VALUE"));
  EXPECT_EQ("OFF", attr(appLeft.processedSaveToggle, "VALUE"));
  // Closed files, whole: every step's frame up to the loss.
  for (const std::string& f : {live, processed}) {
    avi_test::Probe p = avi_test::probe(f);
    EXPECT_EQ(std::to_string(steps - 1), p.fields["nb_read_frames"]) << f;
    EXPECT_EQ("", p.errors) << f;
  }
  // The right camera's recording goes on.
  EXPECT_EQ(1, appRight.recordingRaw);
  for (int i = 0; i < 3; ++i)
    step();
  appStopRecording(&appRight, 0);
  avi_test::Probe p = avi_test::probe(other);
  EXPECT_EQ(std::to_string(steps + 3), p.fields["nb_read_frames"]);
}

TEST_F(Unplug, OneFrameModeLetsTheLostSideGoToo) {
  connectBoth();
  itfTypeOfCapture_cb(appTypeToggle, 1);
  console();
  bvVirtualCameraUnplugAfter(0, 0);
  // One-shot grabs start and stop the device; it is gone at the latest at
  // its next start.
  ASSERT_TRUE(stepUntilGone(&appLeft, 20));
  EXPECT_EQ("Left capture device lost.\n", console());
  g_repaints.clear();
  step();
  EXPECT_EQ((std::vector<std::string>{"right live", "right processed"}), g_repaints);
}

TEST_F(Unplug, AStepNeverWaitsLongOnASilentDevice) {
  connectBoth();
  // A stalled camera (still there, nothing coming) costs a step at most its
  // bounded wait; the other side's frames are still shown every step.
  bvVirtualCameraSetStalled(0, 1);
  g_repaints.clear();
  for (int i = 0; i < 5; ++i) {
    auto start = std::chrono::steady_clock::now();
    step();
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(ms, 2000.0) << "step " << i;
  }
  EXPECT_EQ(5, repaintsOf("right live"));
  EXPECT_NE(nullptr, appLeft.capture); // stalled is not lost
}

TEST_F(Unplug, ACameraThatStopsGivingPicturesIsSaidOnceAndUntilItGivesThemAgain) {
  connectBoth();
  step();
  console();
  // A loopback camera whose producer stopped: connected, live, nothing comes.
  bvVirtualCameraSetStalled(0, 1);
  // A frame on its way when the camera stalled may still come (on a slow
  // machine a few steps later): the silence starts after the last one.
  for (int i = 0; i < 50; ++i) {
    const unsigned int before = appLeft.lastPicture;
    step();
    if (appLeft.lastPicture == before) break;
  }
  bvTestAdvanceClock(APP_NO_PICTURES_MS - 200);
  step();
  EXPECT_EQ("", console()); // not yet
  EXPECT_EQ(0, appLeft.noPictures);
  bvTestAdvanceClock(200);
  step();
  step();
  EXPECT_EQ("Left capture device gives no pictures.\n", console()); // said once
  stepForASecond();
  EXPECT_EQ(0u, attr(appStatusLabel, "TITLE").find("Left capture device gives no pictures."))
      << attr(appStatusLabel, "TITLE");
  EXPECT_EQ(0, appRight.noPictures); // the other side's pictures still come
  // Pictures again: the status line is the pipeline's once more.
  bvVirtualCameraSetStalled(0, 0);
  for (int i = 0; i < 50 && appLeft.noPictures; ++i)
    step(); // the first frame may take more than a step's wait to come
  EXPECT_EQ(0, appLeft.noPictures);
  stepForASecond();
  EXPECT_EQ(std::string::npos, attr(appStatusLabel, "TITLE").find("no pictures"));
  EXPECT_NE(nullptr, appLeft.capture);
}

// Whatever makes a side stop capturing for good, its recordings end then,
// their files closed complete with the frames of the steps before; later
// steps add nothing, and the other side's recording goes on.
TEST_F(Unplug, ASideThatStopsCapturingForGoodEndsItsRecordings) {
  ASSERT_TRUE(avi_test::ffmpegPresent()) << "ffprobe (package ffmpeg) is missing";
  avi_test::registerAvi();
  VfwSetChooseHook(nullptr, nullptr); // full frames, without asking
  struct Way {
    const char* name;
    void (*stop)(Dialogs*);
    int dialogResult, switchTo; // the left camera's one configuration dialog
  } ways[] = {
      {"connect again and cancel the device list",
       [](Dialogs* d) {
         d->listAnswers = {-1};
         appConnectSide(&appLeft);
       },
       0, -1},
      {"a configuration dialog that fails", [](Dialogs*) { appConfigureSide(&appLeft); }, 0, -1},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    bvVirtualCameraSetDialogs(0, 1, BV_VFW_DIALOG_SOURCE, 0, way.dialogResult, way.switchTo);
    connectBoth();
    TempDir tmp;
    const std::string live = tmp.file("live.avi"), processed = tmp.file("processed.avi"),
                      other = tmp.file("other.avi");
    dialogs.fileAnswers = {live, processed, other};
    appToggleRecording(&appLeft, 0);
    appToggleRecording(&appLeft, 1);
    appToggleRecording(&appRight, 0);
    ASSERT_EQ(1, appLeft.recordingRaw);
    ASSERT_EQ(1, appLeft.recordingProcessed);
    ASSERT_EQ(1, appRight.recordingRaw);
    for (int i = 0; i < 3; ++i)
      step();
    way.stop(&dialogs);
    EXPECT_EQ(0, appLeft.recordingRaw);
    EXPECT_EQ(0, appLeft.recordingProcessed);
    EXPECT_EQ(nullptr, appLeft.rawFile);
    EXPECT_EQ("OFF", attr(appLeft.rawSaveToggle, "VALUE"));
    EXPECT_EQ("OFF", attr(appLeft.processedSaveToggle, "VALUE"));
    EXPECT_EQ(1, appRight.recordingRaw);
    for (int i = 0; i < 4; ++i)
      step();
    for (const std::string& f : {live, processed}) {
      avi_test::Probe p = avi_test::probe(f);
      EXPECT_EQ("3", p.fields["nb_read_frames"]) << f;
      EXPECT_EQ("", p.errors) << f;
    }
    appStopRecording(&appRight, 0);
    EXPECT_EQ("7", avi_test::probe(other).fields["nb_read_frames"]);
    appReleaseSide(&appLeft);
    appReleaseSide(&appRight);
    dialogs.shown.clear();
  }
}

// A configuration that leaves frames of another size is refused: the
// camera goes back to 320 x 240 and its recordings go on, one frame a step.
TEST_F(Unplug, AConfigurationToALargerSizeIsScaledAndKeepsTheRecordings) {
  // The dialog switches to 640 x 480: its frames are averaged to 320 x 240,
  // so nothing is refused and the recordings go on.
  ASSERT_TRUE(avi_test::ffmpegPresent()) << "ffprobe (package ffmpeg) is missing";
  avi_test::registerAvi();
  VfwSetChooseHook(nullptr, nullptr); // full frames, without asking
  bvVirtualCameraSetDialogs(0, 1, BV_VFW_DIALOG_SOURCE, 0, 1, 0);
  connectBoth();
  TempDir tmp;
  const std::string live = tmp.file("live.avi"), processed = tmp.file("processed.avi");
  dialogs.fileAnswers = {live, processed};
  appToggleRecording(&appLeft, 0);
  appToggleRecording(&appLeft, 1);
  ASSERT_EQ(1, appLeft.recordingRaw);
  ASSERT_EQ(1, appLeft.recordingProcessed);
  for (int i = 0; i < 3; ++i)
    step();
  appConfigureSide(&appLeft);
  EXPECT_TRUE(dialogs.messages().empty());
  int w = 0, h = 0;
  zqCaptureGetImageSize(appLeft.capture, &w, &h);
  EXPECT_EQ(320, w);
  EXPECT_EQ(240, h);
  EXPECT_EQ(0, zqCaptureSetFormat(appLeft.capture, -1)); // the 640 x 480 format
  EXPECT_EQ(1, appLeft.recordingRaw);
  EXPECT_EQ(1, appLeft.recordingProcessed);
  EXPECT_EQ(1, appSideLive(&appLeft));
  for (int i = 0; i < 4; ++i)
    step();
  appStopRecording(&appLeft, 0);
  appStopRecording(&appLeft, 1);
  for (const std::string& f : {live, processed}) {
    avi_test::Probe p = avi_test::probe(f);
    EXPECT_EQ("7", p.fields["nb_read_frames"]) << f;
    EXPECT_EQ("", p.errors) << f;
  }
}

// Stop and Play, by the capture toggle or the menu's "Start/Stop" (the same
// action), keep the recordings: their files stay open and their toggles on
// while capture is stopped, no step runs then, and once capture plays again
// the steps append to them; each file holds the frames of both spans, in
// order, as the steps appended them.
TEST_F(Unplug, RecordingsGoOnAcrossStopAndPlay) {
  connectBoth();
  TempDir tmp;
  const std::string right = tmp.file("right.avi"), processed = tmp.file("processed.avi");
  ASSERT_NO_FATAL_FAILURE(recordRightLiveAndLeftProcessed(right, processed));
  // What each step appended: the right camera's frame, the left pipeline's
  // picture.
  std::vector<std::vector<uint8_t>> rights, pictures;
  auto stepAndKeep = [&] {
    step();
    rights.emplace_back(appRight.raw, appRight.raw + APP_FRAME_BYTES);
    pictures.emplace_back(appLeft.processed, appLeft.processed + APP_FRAME_BYTES);
  };
  for (int i = 0; i < 3; ++i)
    stepAndKeep();
  itfCapture_cb(appCaptureToggle, 0);
  EXPECT_EQ(0, appSideLive(&appRight));
  EXPECT_NE(VokFindFunction("vok-idle"), vokFn(&appIdleStep));
  for (CameraSide* side : {&appRight, &appLeft}) {
    const int processedStream = side == &appLeft;
    EXPECT_EQ(1, processedStream ? side->recordingProcessed : side->recordingRaw);
    EXPECT_NE(nullptr, processedStream ? side->processedFile : side->rawFile);
    EXPECT_EQ("ON",
              attr(processedStream ? side->processedSaveToggle : side->rawSaveToggle, "VALUE"));
    EXPECT_EQ("YES", active(processedStream ? side->processedSaveToggle : side->rawSaveToggle));
  }
  itfCapture_cb(appCaptureToggle, 1);
  EXPECT_EQ(1, appSideLive(&appRight));
  ASSERT_EQ(VokFindFunction("vok-idle"), vokFn(&appIdleStep));
  for (int i = 0; i < 4; ++i)
    stepAndKeep();
  appStopRecording(&appRight, 0);
  appStopRecording(&appLeft, 1);
  EXPECT_NE(rights[2], rights[6]) << "the camera did not move between the spans";
  for (auto [file, appended] : {std::pair{right, &rights}, std::pair{processed, &pictures}}) {
    SCOPED_TRACE(file);
    avi_test::Probe p = avi_test::probe(file);
    EXPECT_EQ("7", p.fields["nb_read_frames"]);
    EXPECT_EQ("", p.errors);
    std::string errors;
    const std::vector<unsigned char> frames = avi_test::ffmpegFrames(file, &errors);
    EXPECT_EQ("", errors);
    ASSERT_EQ(size_t(7) * APP_FRAME_BYTES, frames.size());
    for (size_t k = 0; k < 7; ++k) {
      const std::vector<unsigned char> frame(frames.begin() + long(k * APP_FRAME_BYTES),
                                             frames.begin() + long((k + 1) * APP_FRAME_BYTES));
      EXPECT_TRUE(avi_test::flipRows(frame, 320, 240, 3) == (*appended)[k]) << "frame " << k;
    }
  }
}

} // namespace
