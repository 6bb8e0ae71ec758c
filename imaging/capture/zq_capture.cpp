// The capture object: creation, connecting and disconnecting a device,
// taking the graph apart and building it again, live on and off, and the two
// ways of taking a frame.
#include "imaging/capture/zq_capture_internal.h"
#include "imaging/zq_reason.h"

#include "bivista/reason.h"

#include <new>

namespace {

constexpr DWORD kSettleMs = 200;

// Records the platform's words for a failed capture call (or `what` when it
// gave none) as the library's reason; returns 0.
int failCapture(const char* what) {
  const char* why = bvReason(BV_REASON_PLATFORM);
  return zqFailDetail(0, what, why && *why ? why : nullptr);
}

} // namespace

ZqCapture* zqCaptureCreate() {
  if (zqCaptureDeviceCount() == 0) zqCaptureEnumDevices();
  if (zqCaptureDeviceCount() == 0) return nullptr;
  ZqCapture* cap = new (std::nothrow) ZqCapture{};
  if (!cap) return nullptr;
  cap->graph = bvCaptureGraphCreate();
  cap->callback = new (std::nothrow) ZqSampleGrabberCB;
  if (!cap->graph || !cap->callback || !cap->callback->IsUsable()) {
    delete cap->callback;
    bvCaptureGraphDestroy(cap->graph);
    delete cap;
    return nullptr;
  }
  cap->device = -1;
  cap->currentFormat = -1;
  return cap;
}

void zqCaptureDestroy(ZqCapture* cap) {
  if (!cap) return;
  if (cap->device != -1) {
    zqCaptureStopWhenLive(cap);
    cap->live = 0;
    zqCaptureTakeGraphApart(cap);
    zqCaptureReleaseDevice(cap);
  }
  bvCaptureGraphSetCallback(cap->graph, nullptr);
  delete cap->callback;
  bvCaptureGraphDestroy(cap->graph);
  delete cap;
}

void zqCaptureStopWhenLive(ZqCapture* cap) {
  if (cap->live != 1) return;
  bvCaptureGraphStop(cap->graph);
  bvCaptureSettle(kSettleMs);
}

int zqCaptureRunWhenLive(ZqCapture* cap) {
  if (cap->live != 1) return 1;
  if (!bvCaptureGraphRun(cap->graph)) {
    cap->live = 0;
    return failCapture("the camera does not start");
  }
  bvCaptureSettle(kSettleMs);
  return 1;
}

int zqCaptureBuildGraph(ZqCapture* cap) {
  // No device of ours has a video-port pin, so no overlay branch is built.
  if (!bvCaptureGraphConnect(cap->graph)) {
    failCapture("the camera cannot be connected");
    zqCaptureReleaseDevice(cap);
    return 0;
  }
  zqCaptureListDialogs(cap);
  zqCaptureListFormats(cap);
  int w = 0, h = 0;
  bvCaptureGraphConnectedSize(cap->graph, &w, &h);
  cap->callback->SetImageSize(w, h);
  bvCaptureGraphSetCallback(cap->graph, cap->callback);
  return 1;
}

int zqCaptureTakeGraphApart(ZqCapture* cap) {
  bvCaptureGraphSetCallback(cap->graph, nullptr);
  bvCaptureGraphTakeApart(cap->graph);
  return 1;
}

void zqCaptureReleaseDevice(ZqCapture* cap) {
  if (cap->source) {
    bvCaptureGraphRemoveSource(cap->graph);
    bvCaptureReleaseDevice(cap->source);
    cap->source = nullptr;
  }
  cap->dialogCount = 0;
  cap->formatCount = 0; // nothing is listed without a device
  cap->currentFormat = -1;
  cap->live = 0;
  cap->device = -1;
}

int zqCaptureConnect(ZqCapture* cap, int device) {
  if (!cap) return device == -1 ? -1 : 0;
  if (device == -1) return cap->device;
  zqFailClear();
  if (device < 0) return zqFail(0, "no such camera");
  if (device == cap->device) return 1;
  if (cap->device != -1) zqCaptureDisconnect(cap);
  BvCaptureDevice* dev = bvCaptureBindDevice(device);
  if (!dev) return failCapture("the camera cannot be opened");
  if (!bvCaptureGraphAddSource(cap->graph, dev)) {
    bvCaptureReleaseDevice(dev);
    return zqFail(0, "the capture graph has a camera already");
  }
  cap->source = dev;
  cap->device = device;
  return zqCaptureBuildGraph(cap);
}

void zqCaptureDisconnect(ZqCapture* cap) {
  if (!cap || cap->device == -1) return;
  zqCaptureStopWhenLive(cap);
  cap->live = 0;
  zqCaptureTakeGraphApart(cap);
  zqCaptureReleaseDevice(cap);
}

int zqCaptureLive(ZqCapture* cap, int on) {
  if (!cap) return 0;
  if (on == -1) return cap->live;
  on = on ? 1 : 0;
  if (on == cap->live) return 1;
  zqFailClear();
  if (on) {
    if (cap->device == -1) return zqFail(0, "no camera is connected");
    cap->live = 1;
    return zqCaptureRunWhenLive(cap);
  }
  zqCaptureStopWhenLive(cap);
  cap->live = 0;
  return 1;
}

int zqCaptureFrame(ZqCapture* cap, uint8_t* data, size_t size, int colorMode, int timeoutMs) {
  if (!cap) return 0;
  return cap->callback->GetFrame(data, size, colorMode, timeoutMs);
}

int zqCaptureOneFrame(ZqCapture* cap, uint8_t* data, size_t size, int colorMode) {
  if (!cap) return 0;
  // A running device goes on running: the grab is the stream's next frame.
  // Stopping and starting it for every grab costs two settling pauses and
  // the device's own start-up, and the grabs could never keep up with it.
  if (cap->live == 1 && cap->device != -1 && bvCaptureGraphIsRunning(cap->graph))
    return cap->callback->GetFrame(data, size, colorMode, -1);
  cap->live = 0;
  bvCaptureGraphSetOneShot(cap->graph, 1);
  // A frame left from before, and the event it set, are not this grab's.
  cap->callback->DiscardPending();
  cap->live = 1;
  if (!zqCaptureRunWhenLive(cap)) {
    bvCaptureGraphSetOneShot(cap->graph, 0);
    return 0;
  }
  const int got = cap->callback->GetFrame(data, size, colorMode, -1);
  zqCaptureStopWhenLive(cap);
  bvCaptureGraphSetOneShot(cap->graph, 0);
  cap->live = 0;
  return got;
}

int zqCaptureDeviceLost(ZqCapture* cap) {
  return cap && cap->device != -1 && bvCaptureGraphDeviceLost(cap->graph) ? 1 : 0;
}

void zqCaptureGetImageSize(ZqCapture* cap, int* width, int* height) {
  int w = 0, h = 0;
  if (cap) bvCaptureGraphConnectedSize(cap->graph, &w, &h);
  if (width) *width = w;
  if (height) *height = h;
}

int zqCaptureSetFrameSize(ZqCapture* cap, int width, int height) {
  if (!cap) return 0;
  zqFailClear();
  if ((width > 0) != (height > 0)) return zqFail(0, "the frame size is not usable");
  bvCaptureGraphSetFrameSize(cap->graph, width, height);
  if (cap->device == -1) return 1;
  zqCaptureStopWhenLive(cap);
  zqCaptureTakeGraphApart(cap);
  if (!zqCaptureBuildGraph(cap)) return 0; // the device is released then
  if (!zqCaptureRunWhenLive(cap)) return 0;
  int w = 0, h = 0;
  bvCaptureGraphConnectedSize(cap->graph, &w, &h);
  if (width > 0 && (w != width || h != height))
    return zqFailDetail(0, "the camera's frames are smaller than the size asked for", nullptr);
  return 1;
}

double zqCaptureFrameRate(ZqCapture* cap) {
  return cap ? bvCaptureGraphFrameRate(cap->graph) : 0.0;
}
