// A virtual camera unplugged on request: after the samples it was given it
// delivers nothing more, its graph says the device is lost, it cannot run
// again, and a new bind of it (plugged back in) streams. The same from the
// environment, whose malformed entries unplug nothing.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "platform/capture.h"
#include "platform/capture_testing.h"

namespace {

class Counter final : public ISampleGrabberCB {
public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT SampleCB(double, IMediaSample*) override {
    ++calls;
    return S_OK;
  }
  HRESULT BufferCB(double, BYTE*, long) override { return E_NOTIMPL; }
  std::atomic<int> calls{0};
};

template <typename F> bool waitFor(F done, int ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

// One bound virtual camera in a running graph.
struct Running {
  explicit Running(int index, Counter* cb) {
    dev = bvCaptureBindDevice(index);
    if (!dev) return;
    graph = bvCaptureGraphCreate();
    ok = bvCaptureGraphAddSource(graph, dev) && bvCaptureGraphConnect(graph);
    bvCaptureGraphSetCallback(graph, cb);
    ok = ok && bvCaptureGraphRun(graph);
  }
  ~Running() {
    if (graph) bvCaptureGraphDestroy(graph);
    if (dev) bvCaptureReleaseDevice(dev);
  }
  BvCaptureDevice* dev = nullptr;
  BvCaptureGraph* graph = nullptr;
  bool ok = false;
};

class Unplug : public ::testing::Test {
protected:
  void SetUp() override {
    unsetenv("BIVISTA_VIRTUAL_UNPLUG");
    bvCaptureTestReset();
    bvCaptureSetSettleMs(0);
    bvVirtualCameraSetCount(2);
    bvVirtualCameraSetSource(0, BV_VCAM_PATTERN);
  }
  void TearDown() override {
    unsetenv("BIVISTA_VIRTUAL_UNPLUG");
    bvCaptureTestReset();
  }
};

TEST_F(Unplug, AfterItsSamplesTheCameraIsLostAndDeliversNoMore) {
  bvVirtualCameraUnplugAfter(0, 4);
  Counter cb;
  Running r(0, &cb);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(0, bvCaptureGraphDeviceLost(r.graph));
  ASSERT_TRUE(waitFor([&] { return bvCaptureGraphDeviceLost(r.graph) == 1; }));
  EXPECT_EQ(4, cb.calls.load());
  EXPECT_EQ(4, bvVirtualCameraDelivered(0));
  std::this_thread::sleep_for(std::chrono::milliseconds(150)); // 4 frame periods
  EXPECT_EQ(4, cb.calls.load());
  // A lost device does not start again.
  bvCaptureGraphStop(r.graph);
  EXPECT_EQ(0, bvCaptureGraphRun(r.graph));
  EXPECT_EQ(1, bvCaptureGraphDeviceLost(r.graph));
}

TEST_F(Unplug, TheOtherCameraGoesOn) {
  bvVirtualCameraUnplugAfter(0, 0);
  Counter first, second;
  Running a(0, &first), b(1, &second);
  ASSERT_TRUE(a.ok && b.ok);
  ASSERT_TRUE(waitFor([&] { return bvCaptureGraphDeviceLost(a.graph) == 1; }));
  EXPECT_EQ(0, first.calls.load());
  EXPECT_TRUE(waitFor([&] { return second.calls.load() >= 5; }));
  EXPECT_EQ(0, bvCaptureGraphDeviceLost(b.graph));
}

TEST_F(Unplug, BoundAgainItStreams) {
  bvVirtualCameraUnplugAfter(0, 2);
  {
    Counter cb;
    Running r(0, &cb);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(waitFor([&] { return bvCaptureGraphDeviceLost(r.graph) == 1; }));
  }
  Counter cb;
  Running r(0, &cb);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(waitFor([&] { return cb.calls.load() >= 5; }));
  EXPECT_EQ(0, bvCaptureGraphDeviceLost(r.graph));
}

TEST_F(Unplug, StoppedBeforeItsTimeItIsNotLost) {
  bvVirtualCameraUnplugAfter(0, 1000);
  Counter cb;
  Running r(0, &cb);
  ASSERT_TRUE(r.ok);
  ASSERT_TRUE(waitFor([&] { return cb.calls.load() >= 2; }));
  bvCaptureGraphStop(r.graph);
  EXPECT_EQ(0, bvCaptureGraphDeviceLost(r.graph));
  EXPECT_EQ(1, bvCaptureGraphRun(r.graph));
}

TEST_F(Unplug, AGraphWithoutADeviceIsNotLost) {
  EXPECT_EQ(0, bvCaptureGraphDeviceLost(nullptr));
  BvCaptureGraph* g = bvCaptureGraphCreate();
  EXPECT_EQ(0, bvCaptureGraphDeviceLost(g));
  bvCaptureGraphDestroy(g);
}

TEST_F(Unplug, FromTheEnvironment) {
  const struct {
    const char* value;
    int unpluggedAfter[2]; // samples of camera 1 and 2, -1: not unplugged
  } cases[] = {
      {"2:3", {-1, 3}},  {"1:2,2:0", {2, 0}}, {"1:0", {0, -1}},      {"3:0", {-1, -1}},
      {"x:0", {-1, -1}}, {"2:", {-1, -1}},    {"2:0x,1:1", {1, -1}}, {":0", {-1, -1}},
      {"", {-1, -1}},    {"2-0", {-1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    setenv("BIVISTA_VIRTUAL_UNPLUG", c.value, 1);
    bvCaptureTestReset();
    bvCaptureSetSettleMs(0);
    bvVirtualCameraSetCount(2);
    Counter cb[2];
    Running a(0, &cb[0]), b(1, &cb[1]);
    ASSERT_TRUE(a.ok && b.ok);
    BvCaptureGraph* graphs[2] = {a.graph, b.graph};
    for (int v = 0; v < 2; ++v) {
      if (c.unpluggedAfter[v] >= 0) {
        EXPECT_TRUE(waitFor([&] { return bvCaptureGraphDeviceLost(graphs[v]) == 1; })) << v;
        EXPECT_EQ(c.unpluggedAfter[v], cb[v].calls.load()) << v;
      } else {
        EXPECT_TRUE(waitFor([&] { return cb[v].calls.load() >= 4; })) << v;
        EXPECT_EQ(0, bvCaptureGraphDeviceLost(graphs[v])) << v;
      }
    }
  }
}

} // namespace
