// The sample callback runs without the graph's lock: it may call back into
// the graph from inside, and changing the callback waits for a running one
// to end, so an old callback never runs after it was replaced.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/cameras.h"
#include "platform/cameras_testing.h"

namespace {

class Callback final : public ISampleGrabberCB {
public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT SampleCB(double, IMediaSample*) override {
    inside.store(true);
    if (reenter) {
      // Both take the graph's lock: they would never return if it were held.
      bvCaptureGraphSetOneShot(graph, 0);
      bvCaptureGraphSetCallback(graph, this);
    }
    if (slowMs) std::this_thread::sleep_for(std::chrono::milliseconds(slowMs));
    ++calls;
    inside.store(false);
    return S_OK;
  }
  HRESULT BufferCB(double, BYTE*, long) override { return E_NOTIMPL; }
  BvCaptureGraph* graph = nullptr;
  bool reenter = false;
  int slowMs = 0;
  std::atomic<bool> inside{false};
  std::atomic<int> calls{0};
};

class CaptureGraph : public ::testing::Test {
protected:
  void SetUp() override {
    bvCaptureTestReset();
    bvCaptureSetSettleMs(0);
    bvVirtualCameraSetCount(1);
    dev = bvCaptureBindDevice(0);
    ASSERT_NE(dev, nullptr);
    graph = bvCaptureGraphCreate();
    ASSERT_TRUE(bvCaptureGraphAddSource(graph, dev));
    ASSERT_TRUE(bvCaptureGraphConnect(graph));
    cb.graph = graph;
  }
  void TearDown() override {
    if (graph) {
      bvCaptureGraphStop(graph);
      bvCaptureGraphDestroy(graph);
    }
    if (dev) bvCaptureReleaseDevice(dev);
    bvCaptureTestReset();
  }
  // Up to a limit a loaded machine stays well inside.
  template <typename F> static bool waitFor(F done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  BvCaptureDevice* dev = nullptr;
  BvCaptureGraph* graph = nullptr;
  Callback cb;
};

TEST_F(CaptureGraph, TheCallbackMayCallTheGraphFromInside) {
  cb.reenter = true;
  bvCaptureGraphSetCallback(graph, &cb);
  ASSERT_TRUE(bvCaptureGraphRun(graph));
  EXPECT_TRUE(waitFor([&] { return cb.calls.load() >= 3; }));
}

TEST_F(CaptureGraph, ReplacingTheCallbackWaitsForTheRunningOne) {
  cb.slowMs = 60;
  bvCaptureGraphSetCallback(graph, &cb);
  ASSERT_TRUE(bvCaptureGraphRun(graph));
  ASSERT_TRUE(waitFor([&] { return cb.inside.load(); }));
  bvCaptureGraphSetCallback(graph, nullptr);
  EXPECT_FALSE(cb.inside.load()); // it had ended before the call returned
  const int calls = cb.calls.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(cb.calls.load(), calls); // and it is never called again
}

} // namespace
