// Connecting a camera side to devices that answer as their drivers do: each
// failure keeps its console line and is shown in a box with its cause in
// words; a camera without a 320 x 240 mode is taken at its nearest mode and
// its frames come out at 320 x 240.
#include "tests/app/capture_fixture.h"
#include "tests/platform/capture_driver_fake.h"

#include "app/idle_step.h"

#include <chrono>
#include <cstring>

namespace {

using namespace app_test;
using namespace capture_fake;

class CameraDrivers : public CaptureTest {
protected:
  void SetUp() override {
    CaptureTest::SetUp();
    bvVirtualCameraSetCount(0);
  }
  void TearDown() override {
    CaptureTest::TearDown();
    uninstall();
  }
};

TEST_F(CameraDrivers, EachFailureKeepsItsLineAndShowsItsCause) {
  const struct {
    const char* what;
    Node node;
    const char* line;
    const char* cause;
  } cases[] = {
      {"held by a browser",
       [] {
         Node n = fullHdWebcam();
         n.heldByOther = true;
         return n;
       }(),
       "Can not activate capturing.", "the camera is in use by another program"},
      {"group video only",
       [] {
         Node n = fullHdWebcam();
         n.openErrno = EACCES;
         return n;
       }(),
       "Can not connect to capture device.", "join it, e.g. sudo usermod -aG video $USER"},
      {"a loopback nobody feeds", idleLoopback(), "Can not connect to capture device.",
       "the camera gives no pictures"},
      {"only H264",
       [] {
         Node n = fullHdWebcam();
         n.formats = {n.formats[1]};
         n.fourcc = V4L2_PIX_FMT_H264;
         return n;
       }(),
       "Can not connect to capture device.", "it offers: H264"},
  };
  for (const auto& c : cases) {
    install({c.node});
    zqCaptureCloseAll();
    dialogs.shown.clear();
    console(); // what earlier cases wrote
    EXPECT_EQ(0, appConnectSide(&appLeft)) << c.what;
    EXPECT_EQ(nullptr, appLeft.capture) << c.what;
    EXPECT_EQ(std::string(c.line) + "\n", console()) << c.what;
    const std::vector<std::string> boxes = dialogs.messages();
    ASSERT_EQ(1u, boxes.size()) << c.what;
    EXPECT_EQ(0u, boxes[0].find(std::string("Error!/") + c.line + "\n")) << boxes[0];
    EXPECT_NE(std::string::npos, boxes[0].find(c.cause)) << boxes[0];
    EXPECT_EQ("NO NO NO NO NO ", leftControls()) << c.what;
    uninstall();
  }
}

TEST_F(CameraDrivers, ACaptureStickWithout320By240GivesFramesOf320By240) {
  Node n = hdmiStick();
  n.formats.erase(n.formats.begin()); // NV12 only, 1920 x 1080 and 1280 x 720
  n.fourcc = V4L2_PIX_FMT_NV12;
  install({n});
  ASSERT_EQ(1, appConnectSide(&appLeft)) << console();
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ("", console());
  // The smaller of the two modes of the same aspect.
  with(0, [](Node& d) {
    EXPECT_EQ(1280u, d.width);
    EXPECT_EQ(720u, d.height);
    return 0;
  });
  EXPECT_EQ(320, appLeft.width);
  EXPECT_EQ(240, appLeft.height);
  std::memset(appLeft.raw, 0, APP_FRAME_BYTES);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (appLeft.raw[0] == 0 && std::chrono::steady_clock::now() < limit)
    appTakeFrame(&appLeft);
  EXPECT_EQ(std::vector<uint8_t>(APP_FRAME_BYTES, 130),
            std::vector<uint8_t>(appLeft.raw, appLeft.raw + APP_FRAME_BYTES));
}

TEST_F(CameraDrivers, TheNearestAspectWinsOverTheSmallestMode) {
  // A 360 camera: 640 x 360 is smallest, 1280 x 960 is 4:3.
  Node n = irNode("/dev/video0");
  n.formats[0].modes = {{640, 360, {30}}, {1280, 960, {30}}, {2560, 1280, {30}}};
  install({n});
  ASSERT_EQ(1, appConnectSide(&appLeft)) << console();
  EXPECT_EQ(1280u, with(0, [](Node& d) { return d.width; }));
  EXPECT_EQ(1, appCaptureFormat);
}

TEST_F(CameraDrivers, ACameraWithOnlySmallerModesIsRefusedWithItsReason) {
  Node n = irNode("/dev/video0");
  n.formats[0].modes = {{160, 120, {30}}};
  n.width = 160;
  n.height = 120;
  install({n});
  EXPECT_EQ(0, appConnectSide(&appLeft));
  EXPECT_EQ("Can not capture 320 x 240 frames.\n", console());
  ASSERT_EQ(1u, dialogs.messages().size());
  EXPECT_NE(std::string::npos, dialogs.messages()[0].find("no mode of at least 320 x 240"))
      << dialogs.messages()[0];
}

} // namespace
