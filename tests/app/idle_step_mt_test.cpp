// The idle step over the virtual cameras and the vision pipeline: both
// cameras processed and repainted, a side without a device left alone,
// one-frame mode with the counter, the frame-rate labels, recordings
// extended by each step, and shut-down.
#include "tests/app/stepped_sides_fixture.h"

#include "app/counter.h"
#include "app/idle_step.h"
#include "app/recording.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "platform/vfw.h"
#include "tests/imaging/avi_testing.h"
#include "vision/state.h"
#include "vision/vision.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using namespace app_test;

using IdleStep = SteppedSidesTest;

TEST_F(IdleStep, EachStepProcessesAndRepaintsBothCameras) {
  connectBoth();
  std::memset(appLeft.processed, 77, APP_FRAME_BYTES);
  std::memset(appRight.processed, 77, APP_FRAME_BYTES);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(-2, appIdleStep());
  EXPECT_STREQ("FI: ----- , FA: Inv of Gray Img   - Values:  50.00   50.00", appStatusText);
  std::vector<std::string> order;
  for (int i = 0; i < 3; ++i)
    for (const char* r : {"left live", "left processed", "right live", "right processed"})
      order.push_back(r);
  EXPECT_EQ(order, g_repaints);
  size_t changed = 0, grey = 0;
  for (int i = 0; i < APP_FRAME_BYTES; i += 3) {
    changed += appLeft.processed[i] != 77;
    const uint8_t* p = appRight.processed + i;
    grey += p[0] == p[1] && p[1] == p[2];
  }
  EXPECT_GT(changed, size_t(APP_FRAME_BYTES / 6));
  EXPECT_EQ(size_t(APP_FRAME_BYTES / 3), grey);
  EXPECT_EQ(0, appCounter); // the timer counts in continuous mode
}

TEST_F(IdleStep, ASideWithoutADeviceIsLeftAlone) {
  bvVirtualCameraSetCount(1);
  appLeft.capture = zqCaptureCreate(); // unconnected, as after start-up
  ASSERT_NE(nullptr, appLeft.capture);
  ASSERT_EQ(1, appConnectSide(&appRight));
  for (int oneFrame : {0, 1}) {
    appOneFrame = oneFrame;
    g_repaints.clear();
    step();
    EXPECT_EQ((std::vector<std::string>{"right live", "right processed"}), g_repaints);
  }
  EXPECT_STREQ("", appStatusText);
}

TEST_F(IdleStep, OneFrameModeAdvancesTheCounterOncePerStep) {
  bvVirtualCameraSetCount(1);
  ASSERT_EQ(1, appConnectSide(&appLeft));
  itfTypeOfCapture_cb(appTypeToggle, 1);
  for (int i = 0; i < 3; ++i)
    step();
  EXPECT_EQ(3, appCounter);
  // The grabs took the running stream's frames: the device still runs.
  EXPECT_EQ(1, zqCaptureLive(appLeft.capture, -1));
  EXPECT_EQ(6u, g_repaints.size());
}

TEST_F(IdleStep, TheLabelsChangeOnceASecond) {
  struct Step {
    unsigned now;
    const char* fps; // null: unchanged
  };
  const Step steps[] = {{5000, "fps: 0.20"}, {5500, nullptr}, {6000, nullptr},
                        {6001, "fps: 3.00"}, {6900, nullptr}, {7002, "fps: 2.00"}};
  std::snprintf(appStatusText, sizeof appStatusText, "status");
  for (const Step& s : steps) {
    VokSetAttribute(appFpsLabel, "TITLE", "before");
    appFrameRateStep(s.now);
    EXPECT_EQ(s.fps ? s.fps : "before", attr(appFpsLabel, "TITLE")) << s.now;
  }
  EXPECT_EQ("status", attr(appStatusLabel, "TITLE"));
  // Eight seconds in which no step ran (a dialog was up) are not counted:
  // two steps in the 1.1 s around them.
  appFrameRateHeldUp(8000);
  appFrameRateStep(15500);
  VokSetAttribute(appFpsLabel, "TITLE", "before");
  appFrameRateStep(15100 + 1000);
  EXPECT_EQ("fps: 1.82", attr(appFpsLabel, "TITLE"));
  // The stage texts as written: a label's "&" doubled so that it shows.
  std::snprintf(appStatusText, sizeof appStatusText, "FIV: Homog & Tsai Points");
  appFrameRateStep(20000);
  EXPECT_EQ("FIV: Homog && Tsai Points", attr(appStatusLabel, "TITLE"));
  // Without any capture object the step returns before the labels.
  VokSetAttribute(appFpsLabel, "TITLE", "before");
  step();
  EXPECT_EQ("before", attr(appFpsLabel, "TITLE"));
}

TEST_F(IdleStep, RecordingsGrowByOneFramePerStepAndShutDownCompletesThem) {
  connectBoth();
  TempDir tmp;
  const std::string live = tmp.file("live.avi"), processed = tmp.file("processed.avi");
  ASSERT_NO_FATAL_FAILURE(recordRightLiveAndLeftProcessed(live, processed));
  for (int i = 0; i < 6; ++i)
    step();
  VokElement* timer = VokCreateToggle("timer", nullptr); // shut-down destroys it
  appTimer = timer;
  VokRegisterFunction("vok-idle", vokFn(&appIdleStep));
  EXPECT_EQ(-3, itfExit_cb(nullptr));
  EXPECT_EQ(nullptr, VokFindFunction("vok-idle"));
  EXPECT_EQ(nullptr, appTimer);
  for (CameraSide* side : {&appLeft, &appRight}) {
    EXPECT_EQ(nullptr, side->capture);
    EXPECT_EQ(nullptr, side->raw);
    EXPECT_EQ(nullptr, side->processed);
  }
  for (const std::string& f : {live, processed}) {
    avi_test::Probe p = avi_test::probe(f);
    EXPECT_EQ("6", p.fields["nb_read_frames"]) << f;
    EXPECT_EQ("", p.errors) << f;
  }
  // A step after shut-down finds nothing to use.
  EXPECT_EQ(-2, appIdleStep());
}

TEST_F(IdleStep, WithoutALineModelFramesAreRefusedNotCrashedOn) {
  visionFree();
  visionInit(320, 240, "no/such/model.mdl");
  console(); // the pipeline's line about the model
  bvVirtualCameraSetCount(1);
  ASSERT_EQ(1, appConnectSide(&appLeft));
  std::memset(appLeft.processed, 77, APP_FRAME_BYTES);
  step();
  EXPECT_EQ("vision: no line model loaded; left frame not processed\n", console());
  EXPECT_EQ(77, appLeft.processed[APP_FRAME_BYTES / 2]);
  EXPECT_EQ(2u, g_repaints.size()); // the views still show the live frame
}

// A model that is missing or damaged is said in a box with the reason; the
// pipeline then says once per camera that it has nothing to work with, not
// at every step, and the views still show the cameras.
TEST_F(IdleStep, AnUnusableLineModelIsSaidInABoxAndOnTheConsoleOnce) {
  TempDir tmp;
  struct Row {
    std::string path, contents, box;
  } rows[] = {
      {tmp.file("missing.mdl"), "",
       "Error!/The line model " + tmp.file("missing.mdl") +
           " cannot be read: frames will not be processed."},
      {tmp.file("damaged.mdl"), "no count here\n",
       "Error!/The line model " + tmp.file("damaged.mdl") +
           " is damaged (line count missing or not between 7 and 16): frames will not be "
           "processed."},
      {tmp.file("short.mdl"), "13\n0 0 10 0\n",
       "Error!/The line model " + tmp.file("short.mdl") +
           " is damaged (ends before its last number): frames will not be processed."},
  };
  connectBoth();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    if (!row.contents.empty()) std::ofstream(row.path) << row.contents;
    visionFree();
    visionInit(320, 240, row.path.c_str());
    console();
    char text[512];
    EXPECT_EQ(0, appCheckModel(row.path.c_str(), text, sizeof text));
    EXPECT_EQ(0, appModelLoaded);
    EXPECT_EQ(row.box, std::string("Error!/") + text);
    g_repaints.clear();
    for (int i = 0; i < 30; ++i)
      step();
    EXPECT_EQ("vision: no line model loaded; left frame not processed\n"
              "vision: no line model loaded; right frame not processed\n",
              console());
    EXPECT_EQ(30, repaintsOf("left live"));
    EXPECT_EQ(30, repaintsOf("right processed"));
  }
  // The program's own model is usable, and frames are processed again.
  const std::string good = std::string(BIVISTA_SOURCE_DIR) + "/input/modelo13.mdl";
  visionFree();
  visionInit(320, 240, good.c_str());
  char text[512];
  EXPECT_EQ(1, appCheckModel(good.c_str(), text, sizeof text));
  EXPECT_STREQ("", text);
  EXPECT_EQ(1, appModelLoaded);
  step();
  EXPECT_EQ(std::string::npos, console().find("no line model"));
}

// A first run: the sliders where the program starts them, the left camera
// connected, a few steps at the first stage, then stage FV chosen; the
// pattern the camera films is found and the model placed within a few
// steps, and stays placed.
TEST_F(IdleStep, AtTheFirstSliderValuesStageFivePlacesTheModelAtOnce) {
  bvVirtualCameraSetCount(1);
  ASSERT_EQ(1, appConnectSide(&appLeft));
  ASSERT_FLOAT_EQ(1.0f, appSliders[0]);
  ASSERT_FLOAT_EQ(1.0f, appSliders[1]);
  for (int i = 0; i < 5; ++i)
    step();
  const int stageFive[7] = {0, 0, 0, 0, 1, 1, 0};
  std::memcpy(appStageButtons, stageFive, sizeof stageFive);
  int steps = 0;
  while (steps < 30 && !(vision.tracking == 1 && vision.calibrated == 1)) {
    step();
    ++steps;
  }
  std::printf("the model is placed at the %d%s step after choosing stage FV\n", steps,
              steps == 1 ? "st" : "th");
  EXPECT_LE(steps, 3) << "the pattern was not placed at the first slider values";
  int placed = 0;
  for (int i = 0; i < 60; ++i) {
    step();
    placed += vision.tracking == 1 && vision.calibrated == 1;
  }
  EXPECT_GE(placed, 57) << "of 60 steps";
  console();
}

} // namespace
