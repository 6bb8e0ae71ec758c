// The capture object against the virtual cameras: listing, connecting,
// formats, live on and off, frames with the pattern, one-shot grabs, stalled
// and oversized deliveries, and the configuration dialog paths. The
// streaming threads are real, so this also runs under ThreadSanitizer.
#include "imaging/capture/zq_capture.h"
#include "platform/cameras_testing.h"
#include "support/waiting.h"
#include "synth/pattern.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPacked = 0x200;
using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point t) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// No camera of the machine takes part: every device node is absent.
int noDevice(const char*, int) {
  return -1;
}
int noClose(int) {
  return -1;
}
int noIoctl(int, unsigned long, void*) {
  return -1;
}
void* noMmap(size_t, int, long) {
  return nullptr;
}
int noMunmap(void*, size_t) {
  return -1;
}
int noWait(int, int) {
  return -1;
}
// The entries follow the member order of BvV4l2Kernel. With every call failing, the device search
// finds no real camera, so the device counts and indices in these tests depend on the virtual
// cameras alone.
const BvV4l2Kernel kNoDevices = {noDevice, noClose, noIoctl, noMmap, noMunmap, noWait};

// Gives each test two virtual cameras and an empty device list, and destroys the capture objects
// the test made. The list and the camera settings are global, so both ends of a test reset them.
class Capture : public ::testing::Test {
protected:
  void SetUp() override {
    bvCaptureTestReset();
    bvV4l2SetKernel(&kNoDevices);
    // Drops the list an earlier test may have filled. The list is filled once and then kept, so
    // without this the camera count set below could go unnoticed.
    zqCaptureCloseAll();
    bvVirtualCameraSetCount(2);
    // One-shot grabs then need no settling time; the test that depends on it sets its own.
    bvCaptureSetSettleMs(0);
  }
  void TearDown() override {
    // A test may end with a stream still running, so the objects go before the device list and the
    // cameras are reset.
    for (ZqCapture* c : made_)
      zqCaptureDestroy(c);
    zqCaptureCloseAll();
    bvCaptureTestReset();
  }
  ZqCapture* make() {
    // Creation gives null when there is no device, so callers check the result. TearDown destroys
    // what is recorded here, and a test must not destroy such an object itself.
    ZqCapture* c = zqCaptureCreate();
    if (c) made_.push_back(c);
    return c;
  }
  // A connected object on virtual camera v at 320 x 240 RGB (the last such format).
  ZqCapture* connected(int v = 0) {
    ZqCapture* c = make();
    EXPECT_NE(nullptr, c);
    if (!c) return nullptr;
    EXPECT_EQ(1, zqCaptureConnect(c, v));
    // The loop runs to the end on purpose, because 320 x 240 RGB24 is listed twice, at 1 and 4,
    // and the tests expect 4. If nothing matched, -1 would only ask for the current format, and
    // the check for 1 below would fail on its index 0.
    int chosen = -1;
    for (int i = 0; i < zqCaptureFormatCount(c); ++i) {
      int w = 0, h = 0;
      if (zqCaptureGetFormat(c, i, &w, &h, nullptr) && w == 320 && h == 240) chosen = i;
    }
    EXPECT_EQ(1, zqCaptureSetFormat(c, chosen));
    return c;
  }
  // Takes a frame, waiting for up to tries frame events.
  static int take(ZqCapture* c, std::vector<uint8_t>& buf, int mode = kPacked, int tries = 20) {
    // The first try may return at once on the event's initial signal without a frame, hence the
    // retries. The defaults give up after at most 20 * 500 ms = 10 s.
    for (int i = 0; i < tries; ++i)
      if (zqCaptureFrame(c, buf.data(), buf.size(), mode, 500) == 1) return 1;
    return 0;
  }

  // Objects from make() that TearDown destroys.
  std::vector<ZqCapture*> made_;
};

// The pattern frame k of camera v, packed R, G, B bottom row first.
std::vector<uint8_t> patternFrame(int v, long k, int w, int h) {
  // Pose and look depend on the camera and the frame number alone, so rendering them again gives
  // the very picture the virtual camera made for that frame, to be compared byte by byte.
  SynthModel model;
  synthBuiltinModel(&model);
  SynthCamera cam;
  bvVirtualCameraPose(v, k, w, h, &cam);
  SynthRenderOptions opt;
  bvVirtualCameraLook(v, k, &opt);
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  EXPECT_EQ(1, synthRender(&model, &cam, &opt, w, h, rgb.data(), rgb.size()));
  return rgb;
}

// The pattern frame among the first `frames` that is closest to got (by the
// largest difference of one byte); that difference.
// The frames the camera has handed over: the one a take just got is counted
// only after the grabber has it, so it may not be in the count yet.
long deliveredSoFar(int v) {
  // Frame numbers start at 0. With a count of 3, frames 0 to 2 are counted and frame 3 may already
  // be in the grabber, so a search below 4 covers it.
  return bvVirtualCameraDelivered(v) + 1;
}

int closestPatternFrame(int v, long frames, int w, int h, const std::vector<uint8_t>& got,
                        long* which) {
  // One more than the largest difference two bytes can have, so the first frame compared always
  // wins. With no frames to compare, 256 is returned and *which keeps the caller's value.
  int best = 256;
  for (long k = 0; k < frames && best > 0; ++k) {
    const std::vector<uint8_t> want = patternFrame(v, k, w, h);
    int worst = 0;
    // Stops as soon as this frame can no longer beat the best one. The outer loop likewise stops
    // at an exact match, which saves rendering the remaining frames.
    for (size_t i = 0; i < want.size() && worst < best; ++i)
      worst = std::max(worst, std::abs(want[i] - got[i]));
    if (worst < best) {
      best = worst;
      *which = k;
    }
  }
  return best;
}

TEST_F(Capture, ListsDevicesByIndexAndName) {
  EXPECT_EQ(0, zqCaptureDeviceCount()); // nothing listed yet, and counting does not list
  ASSERT_NE(nullptr, zqCaptureDeviceName(0));
  // The index in front counts from 0, the number in the camera's own name from 1. Asking for a
  // name is what fills the list.
  EXPECT_STREQ("0 - Virtual Camera 1", zqCaptureDeviceName(0));
  EXPECT_STREQ("1 - Virtual Camera 2", zqCaptureDeviceName(1));
  EXPECT_EQ(2, zqCaptureDeviceCount());
  EXPECT_EQ(nullptr, zqCaptureDeviceName(2));
  EXPECT_EQ(nullptr, zqCaptureDeviceName(-1));
}

TEST_F(Capture, ListKeepsTheFirstThirtyAndIsFilledOnce) {
  // One more camera than the list holds: indices 0 to 29 are kept and the 31st camera is left out.
  bvVirtualCameraSetCount(31);
  EXPECT_STREQ("29 - Virtual Camera 30", zqCaptureDeviceName(29));
  EXPECT_EQ(nullptr, zqCaptureDeviceName(30));
  EXPECT_EQ(30, zqCaptureDeviceCount());
  bvVirtualCameraSetCount(1);
  EXPECT_EQ(30, zqCaptureDeviceCount()); // never refreshed
  zqCaptureCloseAll();
  // Index 1 does not exist any more, but asking for it still fills the emptied list, which then
  // counts the one camera left.
  EXPECT_EQ(nullptr, zqCaptureDeviceName(1));
  EXPECT_EQ(1, zqCaptureDeviceCount());
}

TEST_F(Capture, EnvironmentChoosesTheNumberOfVirtualCameras) {
  // A count of -1 leaves the choice to the environment variable.
  bvVirtualCameraSetCount(-1);
  // The whole text has to be a number, so "2x" gives 0 and not 2. A huge value is capped at 64
  // cameras, of which the list then keeps 30.
  const struct {
    const char* value;
    int count;
  } cases[] = {{"3", 3}, {"0", 0}, {"", 0}, {"two", 0}, {"-1", 0}, {"2x", 0}, {"999999999999", 64}};
  for (const auto& c : cases) {
    setenv("BIVISTA_VIRTUAL_CAMERAS", c.value, 1);
    // Each pass has to empty the list, or the count of the first value would stay. The name is
    // then asked for only because that fills the list again.
    zqCaptureCloseAll();
    zqCaptureDeviceName(0);
    EXPECT_EQ(c.count < 30 ? c.count : 30, zqCaptureDeviceCount()) << c.value;
  }
  unsetenv("BIVISTA_VIRTUAL_CAMERAS");
}

TEST_F(Capture, NoDeviceNoObject) {
  bvVirtualCameraSetCount(0);
  EXPECT_EQ(nullptr, zqCaptureCreate());
}

TEST_F(Capture, ConnectQueriesSwitchesAndRefuses) {
  ZqCapture* c = make();
  ASSERT_NE(nullptr, c);
  // Index -1 asks which device is connected and answers its index, or -1 for none. Other indices
  // answer 1 for success and 0 for refusal.
  EXPECT_EQ(-1, zqCaptureConnect(c, -1));
  int w = 1, h = 1;
  zqCaptureGetImageSize(c, &w, &h);
  EXPECT_EQ(0, w);
  EXPECT_EQ(0, h);
  EXPECT_EQ(1, zqCaptureConnect(c, 0));
  // This 0 is the index of the connected device and not a failure.
  EXPECT_EQ(0, zqCaptureConnect(c, -1));
  EXPECT_EQ(1, zqCaptureConnect(c, 0)); // same device: nothing changes
  EXPECT_EQ(1, zqCaptureConnect(c, 1));
  EXPECT_EQ(1, zqCaptureConnect(c, -1));
  EXPECT_EQ(0, zqCaptureConnect(c, -2));
  EXPECT_EQ(1, zqCaptureConnect(c, -1)); // a refused index leaves the connection alone
  // Unlike -2, which is refused before anything happens, an index past the list first gives up the
  // present connection.
  EXPECT_EQ(0, zqCaptureConnect(c, 7));  // no such device: the old one is gone too
  EXPECT_EQ(-1, zqCaptureConnect(c, -1));
  zqCaptureDisconnect(c); // nothing to disconnect
  EXPECT_EQ(-1, zqCaptureConnect(c, -1));
}

TEST_F(Capture, LiveNeedsADeviceAndSameStateIsAtOnceOne) {
  ZqCapture* c = make();
  ASSERT_NE(nullptr, c);
  // 1 switches on, 0 switches off and -1 asks for the state. Without a device switching on fails,
  // while switching off gives 1 because the object is off already.
  EXPECT_EQ(0, zqCaptureLive(c, 1));
  EXPECT_EQ(0, zqCaptureLive(c, -1));
  EXPECT_EQ(1, zqCaptureLive(c, 0));
  ASSERT_EQ(1, zqCaptureConnect(c, 0));
  EXPECT_EQ(0, zqCaptureLive(c, -1));
  EXPECT_EQ(1, zqCaptureLive(c, 1));
  EXPECT_EQ(1, zqCaptureLive(c, 1));
  EXPECT_EQ(1, zqCaptureLive(c, -1));
  EXPECT_EQ(1, zqCaptureLive(c, 0));
  EXPECT_EQ(0, zqCaptureLive(c, -1));
}

TEST_F(Capture, ListsVideoInfoFormatsWithTheirNames) {
  ZqCapture* c = make();
  ASSERT_NE(nullptr, c);
  ASSERT_EQ(1, zqCaptureConnect(c, 0));
  // The order matters to other tests, which select formats by index: 2 is the YUY2 one, 3 is 160 x
  // 120, and 4 repeats the size and type of 1.
  const struct {
    int w, h;
    const char* name;
  } want[] = {{640, 480, "RGB24"},
              {320, 240, "RGB24"},
              {320, 240, "YUY2"},
              {160, 120, "RGB24"},
              {320, 240, "RGB24"}};
  ASSERT_EQ(5, zqCaptureFormatCount(c)); // the MJPG capability is not VideoInfo
  for (int i = 0; i < 5; ++i) {
    int w = 0, h = 0;
    // The preset text shows that the call really writes the name.
    char name[ZQ_CAPTURE_DESCRIPTION_SIZE] = "x";
    ASSERT_EQ(1, zqCaptureGetFormat(c, i, &w, &h, name)) << i;
    EXPECT_EQ(want[i].w, w) << i;
    EXPECT_EQ(want[i].h, h) << i;
    EXPECT_STREQ(want[i].name, name) << i;
  }
  // Each output may be null; the result then just tells whether the index exists.
  EXPECT_EQ(1, zqCaptureGetFormat(c, 2, nullptr, nullptr, nullptr));
  EXPECT_EQ(0, zqCaptureGetFormat(c, 5, nullptr, nullptr, nullptr));
  EXPECT_EQ(0, zqCaptureGetFormat(c, -1, nullptr, nullptr, nullptr));
  EXPECT_EQ(0, zqCaptureSetFormat(c, -1)); // the device starts at 640 x 480
  int w = 0, h = 0;
  zqCaptureGetImageSize(c, &w, &h);
  EXPECT_EQ(640, w);
  EXPECT_EQ(480, h);
}

TEST_F(Capture, ChoosingTheLast320x240FormatSwitchesTheFrameSize) {
  ZqCapture* c = connected();
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(4, zqCaptureSetFormat(c, -1));
  int w = 0, h = 0;
  zqCaptureGetImageSize(c, &w, &h);
  EXPECT_EQ(320, w);
  EXPECT_EQ(240, h);
  // 5 is one past the last format. The query after the two refusals shows that format 4 is still
  // chosen.
  EXPECT_EQ(0, zqCaptureSetFormat(c, 5));
  EXPECT_EQ(0, zqCaptureSetFormat(c, -2));
  EXPECT_EQ(4, zqCaptureSetFormat(c, -1));
  ASSERT_EQ(1, zqCaptureSetFormat(c, 3));
  zqCaptureGetImageSize(c, &w, &h);
  EXPECT_EQ(160, w);
  EXPECT_EQ(120, h);
}

TEST_F(Capture, LiveFramesCarryThePattern) {
  ZqCapture* c = connected();
  ASSERT_NE(nullptr, c);
  ASSERT_EQ(1, zqCaptureLive(c, 1));
  std::vector<uint8_t> buf(320 * 240 * 3);
  ASSERT_EQ(1, take(c, buf));
  ASSERT_EQ(1, take(c, buf)); // a second, later frame
  // Stopped before the count is read, so the search below covers a fixed range of frames.
  ASSERT_EQ(1, zqCaptureLive(c, 0));
  long k = -1;
  EXPECT_EQ(0, closestPatternFrame(0, deliveredSoFar(0), 320, 240, buf, &k));
  // Each frame is handed out once, so the second take cannot have got frame 0.
  EXPECT_GE(k, 1);
}

TEST_F(Capture, GreyAndPlanarDeliveryOfThePattern) {
  ZqCapture* c = connected();
  ASSERT_NE(nullptr, c);
  // The camera now delivers just what is pushed, so both takes see the same known picture.
  bvVirtualCameraSetSource(0, BV_VCAM_PUSHED);
  const std::vector<uint8_t> rgb = patternFrame(0, 5, 320, 240);
  std::vector<uint8_t> bgr(rgb.size());
  for (size_t i = 0; i < rgb.size(); i += 3) {
    // Pushed frames are laid out B, G, R, so red and blue change places.
    bgr[i] = rgb[i + 2];
    bgr[i + 1] = rgb[i + 1];
    bgr[i + 2] = rgb[i];
  }
  // One frame for each take, the second pushed only after the first is
  // taken: both pushed at once may both arrive before the first take, which
  // then gets the later one and leaves the second take nothing new.
  bvVirtualCameraPushFrame(0, bgr.data(), bgr.size());
  ASSERT_EQ(1, zqCaptureLive(c, 1));
  std::vector<uint8_t> grey(320 * 240), planar(320 * 240 * 3);
  ASSERT_EQ(1, take(c, grey, 2));
  bvVirtualCameraPushFrame(0, bgr.data(), bgr.size());
  ASSERT_EQ(1, take(c, planar, 0));
  for (size_t p = 0; p < grey.size(); ++p) {
    // There are 76800 pixels, so the planes start at 0, 76800 and 153600. Equal R, G and B keep
    // their value as grey because the luma weights add up to 1.
    ASSERT_EQ(rgb[3 * p], grey[p]) << p; // the pattern is grey: luma is the level itself
    ASSERT_EQ(rgb[3 * p], planar[p]);
    ASSERT_EQ(rgb[3 * p + 1], planar[grey.size() + p]);
    ASSERT_EQ(rgb[3 * p + 2], planar[2 * grey.size() + p]);
  }
}

TEST_F(Capture, Yuy2FormatGoesThroughTheConverter) {
  ZqCapture* c = connected();
  ASSERT_NE(nullptr, c);
  char name[ZQ_CAPTURE_DESCRIPTION_SIZE];
  ASSERT_EQ(1, zqCaptureGetFormat(c, 2, nullptr, nullptr, name));
  // Makes sure index 2 still is the YUY2 format; an RGB24 one would pass the rest of this test
  // without any conversion.
  ASSERT_STREQ("YUY2", name);
  ASSERT_EQ(1, zqCaptureSetFormat(c, 2));
  ASSERT_EQ(1, zqCaptureLive(c, 1));
  std::vector<uint8_t> buf(320 * 240 * 3);
  ASSERT_EQ(1, take(c, buf));
  ASSERT_EQ(1, zqCaptureLive(c, 0));
  long k = -1;
  // Studio-range luma keeps grey levels within a step or two.
  EXPECT_LE(closestPatternFrame(0, bvVirtualCameraDelivered(0), 320, 240, buf, &k), 2);
}

TEST_F(Capture, StoppedCaptureDeliversNothingMore) {
  ZqCapture* c = connected();
  ASSERT_NE(nullptr, c);
  ASSERT_EQ(1, zqCaptureLive(c, 1));
  std::vector<uint8_t> buf(320 * 240 * 3);
  ASSERT_EQ(1, take(c, buf));
  ASSERT_EQ(1, zqCaptureLive(c, 0));
  // Either result is right here; the call just clears the grabber, so that the next one can
  // succeed only with a frame made after the stop.
  zqCaptureFrame(c, buf.data(), buf.size(), kPacked, 0); // one may have come before the stop
  const long delivered = bvVirtualCameraDelivered(0);
  EXPECT_EQ(0, zqCaptureFrame(c, buf.data(), buf.size(), kPacked, 200));
  EXPECT_EQ(delivered, bvVirtualCameraDelivered(0));
}

TEST_F(Capture, ReconnectAfterDisconnect) {
  ZqCapture* c = connected();
  ASSERT_NE(nullptr, c);
  ASSERT_EQ(1, zqCaptureLive(c, 1));
  zqCaptureDisconnect(c);
  // Disconnecting a running object has to stop it as well: the state, the formats and the image
  // size all read as if nothing had ever been connected.
  EXPECT_EQ(-1, zqCaptureConnect(c, -1));
  EXPECT_EQ(0, zqCaptureLive(c, -1));
  EXPECT_EQ(0, zqCaptureFormatCount(c));
  EXPECT_EQ(0, zqCaptureGetFormat(c, 0, nullptr, nullptr, nullptr));
  int w = 1, h = 1;
  zqCaptureGetImageSize(c, &w, &h);
  EXPECT_EQ(0, w);
  ASSERT_EQ(1, zqCaptureConnect(c, 0));
  // The object forgot everything, yet the format is 4 and not the device's starting format 0, so
  // the choice lives in the device. The buffer size below relies on it.
  EXPECT_EQ(4, zqCaptureSetFormat(c, -1)); // the device kept its format
  ASSERT_EQ(1, zqCaptureLive(c, 1));
  std::vector<uint8_t> buf(320 * 240 * 3);
  EXPECT_EQ(1, take(c, buf));
}

TEST_F(Capture, OneFrameTakesTheRunningStreamsNextFrameAndLeavesItRunning) {
  ZqCapture* c = connected();
  ASSERT_NE(nullptr, c);
  // With pushed frames the test decides when a frame exists, so the two fills, 10 and 200, tell
  // which one a grab returned.
  bvVirtualCameraSetSource(0, BV_VCAM_PUSHED);
  const size_t n = 320 * 240 * 3;
  std::vector<uint8_t> a(n, 10), b(n, 200), buf(n);
  bvVirtualCameraPushFrame(0, a.data(), n);
  ASSERT_EQ(1, zqCaptureLive(c, 1));
  // A frame is counted after the grabber has had it, so from here on frame a is pending and the
  // first grab need not wait.
  ASSERT_TRUE(bvtest::waitUntil([] { return bvVirtualCameraDelivered(0) >= 1; }))
      << "the virtual camera handed over no frame within 60 s";
  // Frame a is the newest not taken: it is the stream's next.
  ASSERT_EQ(1, zqCaptureOneFrame(c, buf.data(), buf.size(), kPacked));
  EXPECT_EQ(a, buf);
  EXPECT_EQ(1, zqCaptureLive(c, -1));
  // Nothing new now: the grab waits for the frame the camera makes next.
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    bvVirtualCameraPushFrame(0, b.data(), n);
  });
  ASSERT_EQ(1, zqCaptureOneFrame(c, buf.data(), buf.size(), kPacked));
  later.join();
  EXPECT_EQ(b, buf);
  EXPECT_EQ(1, zqCaptureLive(c, -1));
  // The grab used up frame b, so the running stream has nothing left to give.
  EXPECT_EQ(0, zqCaptureFrame(c, buf.data(), buf.size(), kPacked, 0));
}

TEST_F(Capture, OneFrameRunsAStoppedDeviceForOneFrameAndStopsItAgain) {
  ZqCapture* c = connected();
  ASSERT_NE(nullptr, c);
  std::vector<uint8_t> buf(320 * 240 * 3);
  ASSERT_EQ(0, zqCaptureLive(c, -1));
  ASSERT_EQ(1, zqCaptureOneFrame(c, buf.data(), buf.size(), kPacked));
  // The grab started the stream itself, so it also has to stop it; on a running device it leaves
  // the stream on.
  EXPECT_EQ(0, zqCaptureLive(c, -1));
  long k = -1;
  EXPECT_EQ(0, closestPatternFrame(0, deliveredSoFar(0), 320, 240, buf, &k));
}

TEST_F(Capture, OneFrameHandsOverOnlyOneSample) {
  ZqCapture* c = connected();
  ASSERT_NE(nullptr, c);
  // The camera makes several frames while the grab runs (at 30 a second,
  // about twelve in the settle time). A machine busy enough to let it make
  // fewer than two proves nothing either way, so grabs are repeated until
  // one has seen two.
  bvCaptureSetSettleMs(400);
  std::vector<uint8_t> buf(320 * 240 * 3);
  bool several = false;
  const auto end = Clock::now() + bvtest::kWaitLimit;
  while (!several && Clock::now() < end) {
    const long before = bvVirtualCameraDelivered(0);
    ASSERT_EQ(1, zqCaptureOneFrame(c, buf.data(), buf.size(), kPacked));
    // Two or more frames during one grab mean that at least one came besides the frame returned,
    // which is the case under test.
    several = bvVirtualCameraDelivered(0) >= before + 2;
    EXPECT_EQ(0, zqCaptureFrame(c, buf.data(), buf.size(), kPacked,
                                0)); // the later ones never reached it
  }
  EXPECT_TRUE(several) << "no grab within 60 s saw the camera make two frames";
}

TEST_F(Capture, OneFrameWithoutDeviceFails) {
  ZqCapture* c = make();
  ASSERT_NE(nullptr, c);
  std::vector<uint8_t> buf(320 * 240 * 3);
  EXPECT_EQ(0, zqCaptureOneFrame(c, buf.data(), buf.size(), kPacked));
  // The failed grab must not leave the object marked as live.
  EXPECT_EQ(0, zqCaptureLive(c, -1));
}

TEST_F(Capture, StalledDeviceTimesOut) {
  ZqCapture* c = connected();
  ASSERT_NE(nullptr, c);
  bvVirtualCameraSetStalled(0, 1);
  ASSERT_EQ(1, zqCaptureLive(c, 1));
  std::vector<uint8_t> buf(320 * 240 * 3);
  // Uses up that first signal, so that the next call really waits; its own result does not matter.
  zqCaptureFrame(c, buf.data(), buf.size(), kPacked, -1); // the event starts signalled
  auto t = Clock::now();
  // -1 asks for a wait without limit, but the grabber bounds it, so a camera that sends nothing
  // cannot hang the caller.
  EXPECT_EQ(0, zqCaptureFrame(c, buf.data(), buf.size(), kPacked, -1));
  EXPECT_LT(msSince(t), 5000);
  t = Clock::now();
  // The grab has to give up in bounded time too, although the stream is on and no frame ever
  // comes.
  EXPECT_EQ(0, zqCaptureOneFrame(c, buf.data(), buf.size(), kPacked));
  EXPECT_LT(msSince(t), 5000);
  EXPECT_EQ(1, zqCaptureLive(c, -1)); // a grab on a running device leaves it running
  bvVirtualCameraSetStalled(0, 0);    // it recovers
  ASSERT_EQ(1, zqCaptureLive(c, 1));
  EXPECT_EQ(1, take(c, buf));
}

TEST_F(Capture, OversizedFramesAreDropped) {
  ZqCapture* c = connected();
  ASSERT_NE(nullptr, c);
  // Each frame now has 230404 bytes where the format holds 230400, so the grabber has to drop it
  // whole and not cut it.
  bvVirtualCameraSetExtraBytes(0, 4); // rows padded, say
  ASSERT_EQ(1, zqCaptureLive(c, 1));
  std::vector<uint8_t> buf(320 * 240 * 3);
  zqCaptureFrame(c, buf.data(), buf.size(), kPacked, 1); // takes the initial signal
  EXPECT_EQ(0, zqCaptureFrame(c, buf.data(), buf.size(), kPacked, 300));
  // A frame is counted once the grabber has had it: then it was dropped.
  ASSERT_TRUE(bvtest::waitUntil([] { return bvVirtualCameraDelivered(0) > 0; }))
      << "the virtual camera handed over no frame within 60 s";
  // At least one frame has certainly reached the grabber by now, so finding nothing means it was
  // dropped and not merely late.
  EXPECT_EQ(0, zqCaptureFrame(c, buf.data(), buf.size(), kPacked, 0));
  bvVirtualCameraSetExtraBytes(0, 0);
  EXPECT_EQ(1, take(c, buf));
}

TEST_F(Capture, PushedFrameLargerThanTheFormatIsDroppedExactOneArrives) {
  ZqCapture* c = connected();
  ASSERT_NE(nullptr, c);
  bvVirtualCameraSetSource(0, BV_VCAM_PUSHED);
  const size_t n = 320 * 240 * 3;
  // One byte too many is enough to be dropped. The fills 1 and 2 tell the frames apart, and both
  // are queued before the start so that the large one comes first.
  std::vector<uint8_t> big(n + 1, 1), exact(n, 2), buf(n);
  bvVirtualCameraPushFrame(0, big.data(), big.size());
  bvVirtualCameraPushFrame(0, exact.data(), exact.size());
  ASSERT_EQ(1, zqCaptureLive(c, 1));
  ASSERT_EQ(1, take(c, buf));
  EXPECT_EQ(exact, buf);
}

TEST_F(Capture, BufferSmallerThanTheFrameGetsNothing) {
  ZqCapture* c = connected();
  ASSERT_NE(nullptr, c);
  ASSERT_EQ(1, zqCaptureLive(c, 1));
  std::vector<uint8_t> small(320 * 240 * 3 - 1, 0xAB);
  // Five waits of 200 ms give the camera time to deliver, so the refusals come from the size and
  // not from a missing frame.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(0, zqCaptureFrame(c, small.data(), small.size(), kPacked, 200));
  for (uint8_t b : small)
    ASSERT_EQ(0xAB, b);
  // Grey needs 320 * 240 = 76800 bytes, so this is one short as well.
  std::vector<uint8_t> greySmall(320 * 240 - 1);
  EXPECT_EQ(0, zqCaptureFrame(c, greySmall.data(), greySmall.size(), 2, 200));
  std::vector<uint8_t> buf(320 * 240 * 3);
  EXPECT_EQ(1, take(c, buf));
}

TEST_F(Capture, FormatSwitchWhileLiveKeepsCapturing) {
  ZqCapture* c = connected();
  ASSERT_NE(nullptr, c);
  ASSERT_EQ(1, zqCaptureLive(c, 1));
  // Format 3 is 160 x 120. The change has to leave the stream running and resize the grabber's
  // frame, or the 57600-byte buffer below would be refused.
  ASSERT_EQ(1, zqCaptureSetFormat(c, 3));
  EXPECT_EQ(1, zqCaptureLive(c, -1));
  std::vector<uint8_t> buf(160 * 120 * 3);
  ASSERT_EQ(1, take(c, buf));
  long k = -1;
  // The stream is still running, but the count can only grow, so the frame taken stays within the
  // range searched.
  EXPECT_EQ(0, closestPatternFrame(0, deliveredSoFar(0), 160, 120, buf, &k));
}

TEST_F(Capture, TwoCamerasAtOnce) {
  ZqCapture* left = connected(0);
  ZqCapture* right = connected(1);
  ASSERT_NE(nullptr, left);
  ASSERT_NE(nullptr, right);
  ASSERT_EQ(1, zqCaptureLive(left, 1));
  ASSERT_EQ(1, zqCaptureLive(right, 1));
  std::vector<uint8_t> a(320 * 240 * 3), b(320 * 240 * 3);
  ASSERT_EQ(1, take(left, a));
  ASSERT_EQ(1, take(right, b));
  zqCaptureLive(left, 0);
  zqCaptureLive(right, 0);
  long k = -1;
  // Each camera has its own frame count and its own pose, so each picture is searched for among
  // the frames of its own camera.
  EXPECT_EQ(0, closestPatternFrame(0, bvVirtualCameraDelivered(0), 320, 240, a, &k));
  EXPECT_EQ(0, closestPatternFrame(1, bvVirtualCameraDelivered(1), 320, 240, b, &k));
  EXPECT_NE(a, b); // the second camera stands elsewhere
}

TEST_F(Capture, DestroyWhileLive) {
  // Created directly and not through make(), since TearDown would destroy the object a second
  // time.
  ZqCapture* c = zqCaptureCreate();
  ASSERT_NE(nullptr, c);
  ASSERT_EQ(1, zqCaptureConnect(c, 0));
  ASSERT_EQ(1, zqCaptureLive(c, 1));
  // Makes sure the streaming thread is at work, so that destroying the object has to stop it in
  // the middle of delivery.
  ASSERT_TRUE(bvtest::waitUntil([] { return bvVirtualCameraDelivered(0) >= 1; }))
      << "the virtual camera handed over no frame within 60 s";
  zqCaptureDestroy(c);
  zqCaptureDestroy(nullptr);
}

TEST_F(Capture, VirtualCameraListsItsOwnSettingsPages) {
  ZqCapture* c = connected();
  ASSERT_NE(nullptr, c);
  ASSERT_EQ(2, zqCaptureDialogCount(c));
  EXPECT_STREQ("Format...", zqCaptureDialogName(c, 0));
  EXPECT_STREQ("Source...", zqCaptureDialogName(c, 1));
}

TEST_F(Capture, ACameraWithoutDialogsListsNone) {
  // No driver dialogs and no property pages are offered, so index 0 is already out of range.
  bvVirtualCameraSetDialogs(0, 0, 0, 0, 0, -1);
  ZqCapture* c = connected();
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(0, zqCaptureDialogCount(c));
  EXPECT_EQ(nullptr, zqCaptureDialogName(c, 0));
  EXPECT_EQ(0, zqCaptureShowDialog(c, 0, nullptr));
  EXPECT_EQ(nullptr, zqCaptureDialogName(c, -1));
  EXPECT_EQ(0, zqCaptureShowDialog(c, -1, nullptr));
  // The refused calls never reached the camera.
  EXPECT_EQ(0, bvVirtualCameraDialogsShown(0));
}

TEST_F(Capture, DriverDialogsAreListedAloneAndKeepCaptureLive) {
  // All six property pages are offered as well, yet the driver's own dialogs take precedence and
  // are the only ones listed.
  bvVirtualCameraSetDialogs(0, 1, BV_VFW_DIALOG_FORMAT | BV_VFW_DIALOG_DISPLAY, 0x3F, 1, -1);
  ZqCapture* c = connected();
  ASSERT_NE(nullptr, c);
  ASSERT_EQ(2, zqCaptureDialogCount(c)); // no Source dialog, and no property pages
  EXPECT_STREQ("Format... (VFW)", zqCaptureDialogName(c, 0));
  // List indices have no gaps: without a Source dialog, Display moves up to index 1.
  EXPECT_STREQ("Display... (VFW)", zqCaptureDialogName(c, 1));
  ASSERT_EQ(1, zqCaptureLive(c, 1));
  EXPECT_EQ(1, zqCaptureShowDialog(c, 1, nullptr));
  EXPECT_EQ(1, bvVirtualCameraDialogsShown(0));
  EXPECT_EQ(1, zqCaptureLive(c, -1));
  std::vector<uint8_t> buf(320 * 240 * 3);
  EXPECT_EQ(1, take(c, buf));
  EXPECT_EQ(nullptr, zqCaptureDialogName(c, 2));
  EXPECT_EQ(0, zqCaptureShowDialog(c, 2, nullptr));
}

TEST_F(Capture, PropertyPageDialogsInOrderWithTheirCaptions) {
  bvVirtualCameraSetDialogs(0, 0, 0, 0x3F, 1, -1);
  ZqCapture* c = connected();
  ASSERT_NE(nullptr, c);
  const char* names[] = {"Format...",   "Source...",          "DV Decoder...",
                         "Crossbar...", "Second Crossbar...", "TV Tuner..."};
  // Captions are compared exactly. The last one is "TV Turner" while its list name says "TV
  // Tuner...", so captions cannot be derived from the names.
  const char* captions[] = {"Format",   "Source",          "DV Decoder",
                            "Crossbar", "Second Crossbar", "TV Turner"};
  ASSERT_EQ(6, zqCaptureDialogCount(c));
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(names[i], zqCaptureDialogName(c, i)) << i;
    EXPECT_EQ(1, zqCaptureShowDialog(c, i, nullptr)) << i;
    EXPECT_STREQ(captions[i], bvVirtualCameraLastCaption(0)) << i;
    int x = 0, y = 0;
    bvVirtualCameraLastPosition(0, &x, &y);
    // Each page dialog opens at the same fixed position, 30, 30.
    EXPECT_EQ(30, x);
    EXPECT_EQ(30, y);
  }
  EXPECT_EQ(6, bvVirtualCameraDialogsShown(0));
}

TEST_F(Capture, SecondCrossbarNeedsTheFirstAndFailedPagesGiveZero) {
  // The second crossbar's page is offered without the first, so it is left out and Source is the
  // one entry. The 0 after the page mask makes showing a page fail.
  bvVirtualCameraSetDialogs(0, 0, 0, (1u << BV_PAGES_SECOND_CROSSBAR) | (1u << BV_PAGES_SOURCE), 0,
                            -1);
  ZqCapture* c = connected();
  ASSERT_NE(nullptr, c);
  ASSERT_EQ(1, zqCaptureDialogCount(c));
  EXPECT_STREQ("Source...", zqCaptureDialogName(c, 0));
  // A dialog can be listed and still fail to open; the result then is 0, as for an index that does
  // not exist.
  EXPECT_EQ(0, zqCaptureShowDialog(c, 0, nullptr));
}

TEST_F(Capture, FormatDialogThatChangesTheFormatRebuildsTheGraph) {
  // The last argument is the format that the dialog switches the device to, here 3, which is 160 x
  // 120; the other tests pass -1 for no change.
  bvVirtualCameraSetDialogs(0, 0, 0, 1u << BV_PAGES_STREAM_CONFIG, 1, 3);
  ZqCapture* c = connected();
  ASSERT_NE(nullptr, c);
  ASSERT_EQ(1, zqCaptureLive(c, 1));
  ASSERT_STREQ("Format...", zqCaptureDialogName(c, 0));
  EXPECT_EQ(1, zqCaptureShowDialog(c, 0, nullptr));
  int w = 0, h = 0;
  // No format was set through the object, so the new size shows that it noticed the change the
  // dialog made in the device and rebuilt itself, still live.
  zqCaptureGetImageSize(c, &w, &h);
  EXPECT_EQ(160, w);
  EXPECT_EQ(120, h);
  EXPECT_EQ(3, zqCaptureSetFormat(c, -1));
  EXPECT_EQ(1, zqCaptureLive(c, -1));
  std::vector<uint8_t> buf(160 * 120 * 3);
  EXPECT_EQ(1, take(c, buf));
}

TEST_F(Capture, NullObjectIsRefusedEverywhere) {
  uint8_t b[3];
  // Preset to a value other than 0, so that the check below proves the size is written even for a
  // null object.
  int w = 5, h = 5;
  EXPECT_EQ(0, zqCaptureLive(nullptr, 1));
  EXPECT_EQ(0, zqCaptureFrame(nullptr, b, 3, kPacked, 0));
  EXPECT_EQ(0, zqCaptureOneFrame(nullptr, b, 3, kPacked));
  EXPECT_EQ(0, zqCaptureFormatCount(nullptr));
  EXPECT_EQ(0, zqCaptureSetFormat(nullptr, 0));
  EXPECT_EQ(0, zqCaptureDialogCount(nullptr));
  EXPECT_EQ(nullptr, zqCaptureDialogName(nullptr, 0));
  zqCaptureGetImageSize(nullptr, &w, &h);
  EXPECT_EQ(0, w);
  zqCaptureDisconnect(nullptr);
}

} // namespace
