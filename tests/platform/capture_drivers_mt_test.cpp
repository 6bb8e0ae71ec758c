// The V4L2 backend against devices answering as their drivers do: a webcam
// a browser holds, a node of the group video, a loopback nobody feeds, a
// webcam left in H264 or at 10 frames a second by another program, a
// Raspberry Pi camera starting in YU12, an IR node in GREY and a capture
// stick without a 320 x 240 mode. Each failure says why in words.
#include "tests/platform/capture_driver_fake.h"

#include "platform/cameras_convert.h"

#include <gtest/gtest.h>

#include <condition_variable>

#include "support/waiting.h"
#include "tests/platform/sample_sink.h"

namespace {

using namespace capture_fake;

using Sink = capture_test::SampleSink;

std::string reason() {
  const char* r = bvCaptureFailReason();
  return r ? r : "";
}

class Drivers : public ::testing::Test {
protected:
  void SetUp() override {
    bvCaptureTestReset();
    bvVirtualCameraSetCount(0);
  }
  void TearDown() override {
    if (graph) bvCaptureGraphDestroy(graph);
    if (dev) bvCaptureReleaseDevice(dev);
    uninstall();
    bvCaptureTestReset();
  }
  // Binds device 0 and puts it into a graph; the connect's result.
  int connect() {
    dev = bvCaptureBindDevice(0);
    if (!dev) return -1;
    graph = bvCaptureGraphCreate();
    if (!bvCaptureGraphAddSource(graph, dev)) return -1;
    const int ok = bvCaptureGraphConnect(graph);
    if (ok) bvCaptureGraphSetCallback(graph, &sink);
    return ok;
  }
  int capabilityOf(uint32_t fourcc, int w, int h) {
    for (int i = 0, n = bvCaptureCapabilityCount(dev); i < n; ++i) {
      BvCaptureMediaType mt{};
      bvCaptureGetStreamCaps(dev, i, &mt);
      GUID want = bvFourccSubtype(fourcc);
      if (fourcc == V4L2_PIX_FMT_YUYV) want = bvFourccSubtype(BV_FOURCC('Y', 'U', 'Y', '2'));
      if (bvGuidEqual(mt.subtype, want) && mt.width == w && mt.height == h) return i;
    }
    return -1;
  }
  BvCaptureDevice* dev = nullptr;
  BvCaptureGraph* graph = nullptr;
  Sink sink;
};

TEST_F(Drivers, AWebcamABrowserHoldsSaysItIsInUse) {
  Node n = fullHdWebcam();
  n.heldByOther = true; // uvcvideo: open and query work, buffers do not
  install({n});
  ASSERT_EQ(1, connect());
  EXPECT_EQ(0, bvCaptureGraphRun(graph));
  EXPECT_EQ("the camera is in use by another program", reason());
}

TEST_F(Drivers, ANodeOfTheGroupVideoIsListedAndSaysWhatToDo) {
  Node n = fullHdWebcam();
  n.openErrno = EACCES;
  install({n});
  BvCaptureDeviceName names[4];
  ASSERT_EQ(1, bvCaptureEnumDevices(names, 4));
  EXPECT_STREQ("HD Pro Webcam C920", names[0].friendlyName);
  EXPECT_EQ(nullptr, bvCaptureBindDevice(0));
  EXPECT_NE(std::string::npos, reason().find("no permission to open /dev/video0")) << reason();
  EXPECT_NE(std::string::npos, reason().find("group video")) << reason();
}

TEST_F(Drivers, NodesThatCannotBeOpenedAndAreNoCamerasFirstNodeAreLeftOut) {
  Node meta = fullHdWebcam("/dev/video1");
  meta.openErrno = EACCES;
  meta.sysfsFirstNode = false; // the camera's metadata node
  install({meta});
  BvCaptureDeviceName names[4];
  EXPECT_EQ(0, bvCaptureEnumDevices(names, 4));
}

TEST_F(Drivers, ALoopbackNobodyFeedsGivesNoPictures) {
  install({idleLoopback()});
  EXPECT_EQ(0, connect());
  EXPECT_NE(std::string::npos, reason().find("gives no pictures")) << reason();
}

TEST_F(Drivers, ACameraWithOnlyFormatsWeCannotReadNamesThem) {
  Node n = fullHdWebcam();
  n.formats.erase(n.formats.begin()); // no YUYV
  n.formats.pop_back();               // no MJPG
  n.fourcc = V4L2_PIX_FMT_H264;
  n.width = 1920;
  n.height = 1080;
  install({n});
  EXPECT_EQ(0, connect());
  EXPECT_EQ("the camera offers no format this program can read; it offers: H264", reason());
}

TEST_F(Drivers, AnUnpluggedCameraSaysSo) {
  install({fullHdWebcam()});
  BvCaptureDeviceName names[4];
  ASSERT_EQ(1, bvCaptureEnumDevices(names, 4));
  with(0, [](Node& n) { return n.path = "/dev/gone"; });
  EXPECT_EQ(nullptr, bvCaptureBindDevice(0));
  EXPECT_EQ("the camera was unplugged", reason());
}

TEST_F(Drivers, AWebcamLeftInH264ConnectsInAFormatWeReadAtItsRate) {
  Node n = fullHdWebcam();
  n.fourcc = V4L2_PIX_FMT_H264; // a streaming program's last state
  n.width = 1920;
  n.height = 1080;
  n.fps = 10;
  install({n});
  ASSERT_EQ(1, connect()) << reason();
  int w = 0, h = 0;
  bvCaptureGraphConnectedSize(graph, &w, &h);
  EXPECT_EQ(320, w);
  EXPECT_EQ(240, h);
  with(0, [](Node& d) {
    EXPECT_EQ(V4L2_PIX_FMT_YUYV, d.fourcc);
    EXPECT_EQ(30u, d.fps);
    return 0;
  });
  EXPECT_DOUBLE_EQ(30.0, bvCaptureGraphFrameRate(graph));
  ASSERT_EQ(1, bvCaptureGraphRun(graph));
  ASSERT_TRUE(sink.waitFor(2));
}

TEST_F(Drivers, FormatAndRateStayWithTheDeviceAcrossOpens) {
  // A 720p session left the webcam at YUYV 1280 x 720 and 10 a second; we
  // open it, find it so, and choosing 320 x 240 sets 30 again.
  Node n = fullHdWebcam();
  n.width = 1280;
  n.height = 720;
  n.fps = 10;
  install({n});
  dev = bvCaptureBindDevice(0);
  ASSERT_NE(nullptr, dev);
  BvCaptureMediaType mt{};
  ASSERT_EQ(1, bvCaptureGetFormat(dev, &mt));
  EXPECT_EQ(1280, mt.width);
  const int small = capabilityOf(V4L2_PIX_FMT_YUYV, 320, 240);
  ASSERT_GE(small, 0);
  ASSERT_EQ(1, bvCaptureSetFormat(dev, small));
  EXPECT_EQ((std::vector<std::string>{"S_FMT YUYV 320x240", "S_PARM 1/30"}),
            with(0, [](Node& d) { return d.log; }));
  bvCaptureReleaseDevice(dev);
  dev = nullptr;
  // The next program (or our next connect) finds what we left.
  BvCaptureDevice* again = bvCaptureBindDevice(0);
  ASSERT_NE(nullptr, again);
  ASSERT_EQ(1, bvCaptureGetFormat(again, &mt));
  EXPECT_EQ(320, mt.width);
  EXPECT_EQ(240, mt.height);
  EXPECT_EQ(30u, with(0, [](Node& d) { return d.fps; }));
  EXPECT_GE(with(0, [](Node& d) { return d.opens; }), 2);
  bvCaptureReleaseDevice(again);
}

TEST_F(Drivers, AModeWithoutThirtyTakesItsFastestBelow) {
  install({fullHdWebcam()});
  dev = bvCaptureBindDevice(0);
  ASSERT_NE(nullptr, dev);
  const int hd = capabilityOf(V4L2_PIX_FMT_YUYV, 1280, 720);
  ASSERT_GE(hd, 0);
  ASSERT_EQ(1, bvCaptureSetFormat(dev, hd));
  EXPECT_EQ(10u, with(0, [](Node& d) { return d.fps; }));
}

TEST_F(Drivers, APiCameraStartingInYu12StreamsAsItIs) {
  Node n = piCamera();
  n.width = 320;
  n.height = 240;
  install({n});
  ASSERT_EQ(1, connect()) << reason();
  EXPECT_TRUE(with(0, [](Node& d) { return d.log.empty(); })); // nothing to switch
  ASSERT_EQ(1, bvCaptureGraphRun(graph));
  ASSERT_TRUE(sink.waitFor(1));
  std::lock_guard<std::mutex> lk(sink.m);
  const std::vector<uint8_t>& last = sink.samples.back();
  ASSERT_EQ(size_t(320 * 240 * 3), last.size());
  EXPECT_EQ(130, last[0]); // studio-range grey 128
  EXPECT_EQ(130, last[last.size() - 1]);
}

TEST_F(Drivers, AnIrNodeInGreyAndAStickWithout320By240GivePicturesOf320By240) {
  const struct {
    Node node;
    uint8_t grey;
  } cases[] = {{irNode("/dev/video0"), 128}, {hdmiStick(), 130}};
  for (const auto& c : cases) {
    Node n = c.node;
    if (n.fourcc == V4L2_PIX_FMT_MJPEG) n.fourcc = V4L2_PIX_FMT_NV12; // grey frames of NV12
    install({n});
    dev = bvCaptureBindDevice(0);
    ASSERT_NE(nullptr, dev) << n.card;
    graph = bvCaptureGraphCreate();
    ASSERT_EQ(1, bvCaptureGraphAddSource(graph, dev));
    bvCaptureGraphSetFrameSize(graph, 320, 240);
    ASSERT_EQ(1, bvCaptureGraphConnect(graph)) << reason();
    int w = 0, h = 0;
    bvCaptureGraphConnectedSize(graph, &w, &h);
    EXPECT_EQ(320, w) << n.card;
    EXPECT_EQ(240, h) << n.card;
    Sink s;
    bvCaptureGraphSetCallback(graph, &s);
    ASSERT_EQ(1, bvCaptureGraphRun(graph)) << reason();
    ASSERT_TRUE(s.waitFor(1)) << n.card;
    bvCaptureGraphDestroy(graph);
    graph = nullptr;
    bvCaptureReleaseDevice(dev);
    dev = nullptr;
    std::lock_guard<std::mutex> lk(s.m);
    const std::vector<uint8_t>& last = s.samples.back();
    ASSERT_EQ(size_t(320 * 240 * 3), last.size()) << n.card;
    EXPECT_EQ(std::vector<uint8_t>(last.size(), c.grey), last) << n.card;
    uninstall();
  }
}

TEST_F(Drivers, APiCamerasRangesForEveryFormatFitTheFiftyKept) {
  // Fourteen formats, eleven of them convertible, each a range of sizes:
  // every convertible format's 320 x 240 is among the first 50.
  install({piCamera()});
  dev = bvCaptureBindDevice(0);
  ASSERT_NE(nullptr, dev);
  const int n = bvCaptureCapabilityCount(dev);
  EXPECT_LE(n, 50);
  const GUID wanted[] = {bvFourccSubtype(BV_FOURCC('I', '4', '2', '0')),
                         bvFourccSubtype(BV_FOURCC('Y', 'U', 'Y', '2')),
                         MEDIASUBTYPE_RGB24,
                         bvFourccSubtype(BV_FOURCC('M', 'J', 'P', 'G')),
                         bvFourccSubtype(BV_FOURCC('U', 'Y', 'V', 'Y')),
                         bvFourccSubtype(BV_FOURCC('N', 'V', '1', '2')),
                         bvFourccSubtype(BV_FOURCC('Y', 'V', '1', '2')),
                         bvFourccSubtype(BV_FOURCC('N', 'V', '2', '1')),
                         MEDIASUBTYPE_RGB32};
  for (const GUID& g : wanted) {
    int at320 = 0, sizes = 0;
    for (int i = 0; i < n; ++i) {
      BvCaptureMediaType mt{};
      ASSERT_EQ(1, bvCaptureGetStreamCaps(dev, i, &mt));
      if (!bvGuidEqual(g, mt.subtype)) continue;
      ++sizes;
      at320 += mt.width == 320 && mt.height == 240;
    }
    EXPECT_GE(at320, 1) << std::hex << g.Data1;
    EXPECT_GE(sizes, 3) << std::hex << g.Data1; // the range's smallest, 320 x 240, 640 x 480 ...
  }
  // The list keeps the formats' turns: no format has two sizes in a row
  // while another waits.
  BvCaptureMediaType a{}, b{};
  ASSERT_EQ(1, bvCaptureGetStreamCaps(dev, 0, &a));
  ASSERT_EQ(1, bvCaptureGetStreamCaps(dev, 1, &b));
  EXPECT_FALSE(bvGuidEqual(a.subtype, b.subtype));
}

} // namespace
