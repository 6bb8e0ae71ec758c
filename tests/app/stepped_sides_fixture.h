// Idle steps over both virtual cameras and the vision pipeline, with views
// that have no context: the repaints only say, in order, which view they
// reached (by its element's title).
#pragma once

#include "tests/app/capture_fixture.h"

#include "app/idle_step.h"
#include "app/recording.h"
#include "app/window_hooks.h"
#include "platform/testing.h"
#include "platform/vfw.h"
#include "tests/imaging/avi_testing.h"
#include "vision/vision.h"

#include <string>
#include <vector>

namespace app_test {

inline std::vector<std::string> g_repaints;

class SteppedSidesTest : public CaptureTest {
protected:
  void SetUp() override {
    CaptureTest::SetUp();
    visionInit(320, 240, (std::string(BIVISTA_SOURCE_DIR) + "/input/modelo13.mdl").c_str());
    appFpsLabel = element("fps:  ");
    appStatusLabel = element("");
    appLeft.upperView = element("left live");
    appLeft.lowerView = element("left processed");
    appRight.upperView = element("right live");
    appRight.lowerView = element("right processed");
    AppWindowHooks hooks = appWindowHooks();
    hooks.makeCurrent = [](VokElement* view) {
      g_repaints.push_back(VokGetAttribute(view, "TITLE"));
      return 0;
    };
    appSetWindowHooks(&hooks);
    g_repaints.clear();
  }
  void TearDown() override {
    visionFree();
    CaptureTest::TearDown();
  }
  // One idle step, a frame of the cameras' rate (30 a second) after the
  // one before: the recordings then hold one frame per step.
  static void step() {
    bvTestAdvanceClock(34);
    appIdleStep();
  }
  void connectBoth() {
    dialogs.listAnswers = {0, 1};
    ASSERT_EQ(1, appConnectSide(&appLeft));
    ASSERT_EQ(1, appConnectSide(&appRight));
  }
  // The right camera's live stream and the left pipeline's pictures
  // recorded as full frames (no compressor asked for) into the two files.
  void recordRightLiveAndLeftProcessed(const std::string& right, const std::string& processed) {
    ASSERT_TRUE(avi_test::ffmpegPresent()) << "ffmpeg (package ffmpeg) is missing";
    avi_test::registerAvi();
    VfwSetChooseHook(nullptr, nullptr);
    dialogs.fileAnswers = {right, processed};
    appToggleRecording(&appRight, 0);
    appToggleRecording(&appLeft, 1);
    ASSERT_EQ(1, appRight.recordingRaw);
    ASSERT_EQ(1, appLeft.recordingProcessed);
  }
  // How many repaints reached the view so far.
  static int repaintsOf(const char* view) {
    int n = 0;
    for (const std::string& r : g_repaints)
      n += r == view;
    return n;
  }
};

} // namespace app_test
