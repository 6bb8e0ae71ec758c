// Inside the capture services: the source object each backend provides for a
// bound device, and the graph that carries its frames to the grabber.
// Invariant: a source streams only between start() and stop(), and calls
// bvCaptureGraphDeliver only in that time; stop() returns after its last call.
#pragma once

#include "platform/cameras.h"
#include "platform/cameras_convert.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct BvCaptureGraph;

// How a source's frames are laid out at its current format.
struct BvNativeFormat {
  int layout; // BvPixelLayout
  int width;
  int height;
  size_t stride; // bytes per row, 0 for the layout's minimum
};

class BvCaptureSource {
public:
  virtual ~BvCaptureSource() = default;
  virtual int capabilityCount() = 0;
  virtual int getCaps(int i, BvCaptureMediaType* out) = 0;
  virtual int getFormat(BvCaptureMediaType* out) = 0;
  virtual int setFormat(int i) = 0;
  virtual int nativeFormat(BvNativeFormat* out) = 0;
  // Begins streaming into g from a thread of the source's own.
  virtual int start(BvCaptureGraph* g) = 0;
  virtual void stop() = 0;
  // 1 once the device has gone (unplugged): it delivers nothing more, and a
  // start fails; only a new bind of it (plugged in again) streams.
  virtual int lost() { return 0; }
  virtual int hasStreamConfig() { return 1; }
  virtual int hasPin(int category) { return category == BV_PIN_CAPTURE; }
  virtual int hasVfw() { return 0; }
  virtual int vfwHas(int) { return 0; }
  virtual int vfwShow(int, HWND) { return 0; }
  virtual int hasPages(int) { return 0; }
  // formatLocked: the device is in a connected graph, so its format stays.
  virtual int showPages(int, HWND, int, int, const char*, bool) { return 0; }
};

struct BvCaptureDevice {
  BvCaptureSource* source;
  BvCaptureGraph* graph; // the graph it is in, or null
};

struct BvCaptureGraph {
  BvCaptureDevice* dev = nullptr;
  int connected = 0;
  int running = 0;
  BvNativeFormat native{};
  // The frame size the grabber asks for (0: the device's own); another size
  // is reached by cropping to its aspect and averaging (bvConvertFrameScaled).
  int wantWidth = 0, wantHeight = 0;
  int outWidth = 0, outHeight = 0; // what it delivers while connected
  // Guards what the streaming thread reads: the callback, the one-shot state
  // and the conversion buffer (see platform/LOCKS.md). It is let go while
  // the callback runs; `delivering` says one does, and whoever changes the
  // callback or the buffer waits for it to end first (unless it is that
  // callback itself asking).
  std::mutex deliverLock;
  std::condition_variable delivered;
  bool delivering = false;
  std::thread::id deliverer;
  ISampleGrabberCB* callback = nullptr;
  IBvNativeSampleCB* native_cb = nullptr; // the callback's unconverted side, when it has one
  int oneShot = 0;
  int oneShotDone = 0;
  std::vector<uint8_t> converted;
};

// Streaming thread: converts a frame in the source's native layout and hands
// it to the callback. Frames that do not convert are dropped.
void bvCaptureGraphDeliver(BvCaptureGraph* g, const uint8_t* data, size_t n, double sampleTime);
// Streaming thread: hands bytes to the callback as they are (frames a test
// pushes, already in the grabber's layout).
void bvCaptureGraphDeliverRaw(BvCaptureGraph* g, const uint8_t* data, size_t n, double sampleTime);

// Backends.
struct BvV4l2Entry {
  std::string path;
  std::string card;
};
std::vector<BvV4l2Entry> bvV4l2Enumerate();
BvCaptureSource* bvV4l2Open(const std::string& path);

int bvVirtualCameraCount();
std::string bvVirtualCameraName(int v);
BvCaptureSource* bvVirtualCameraOpen(int v);

// Test resets of each part.
void bvV4l2TestReset();
void bvVirtualTestReset();
void bvCaptureSettleTestReset();
