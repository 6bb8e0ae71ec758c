// The capture graph: the source, a converter to 24-bit RGB, the sample
// grabber and the null renderer, plus the identifiers callers compare with.
// The streaming thread enters only the two deliver functions, under the
// graph's delivery lock; everything else runs on the caller's thread.
#include "platform/cameras/capture_internal.h"

#include "bivista/reason.h"
#include "platform/cameras/settings_model.h"
#include "platform/cameras_testing.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <new>
#include <thread>

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_ISampleGrabberCB = {
    0x0579154A, 0x2B53, 0x4994, {0xB0, 0xD0, 0xE7, 0x73, 0x14, 0x8E, 0xFF, 0x85}};
// Our own interface: an identifier of our own making.
const IID IID_IBvNativeSampleCB = {
    0x6b1f0c2e, 0x4a8d, 0x4e57, {0x9c, 0x31, 0x5d, 0x0a, 0x7e, 0x22, 0xb4, 0x63}};

// The identifiers built here differ only in their first field, where n is added: BV_RGB_SUBTYPE(5)
// starts with 0xe436eb7d.
#define BV_RGB_SUBTYPE(n)                                                                          \
  {                                                                                                \
    0xe436eb78 + (n), 0x524f, 0x11ce, {                                                            \
      0x9f, 0x53, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70                                               \
    }                                                                                              \
  }
const GUID MEDIASUBTYPE_RGB1 = BV_RGB_SUBTYPE(0);
const GUID MEDIASUBTYPE_RGB4 = BV_RGB_SUBTYPE(1);
const GUID MEDIASUBTYPE_RGB8 = BV_RGB_SUBTYPE(2);
const GUID MEDIASUBTYPE_RGB565 = BV_RGB_SUBTYPE(3);
const GUID MEDIASUBTYPE_RGB555 = BV_RGB_SUBTYPE(4);
const GUID MEDIASUBTYPE_RGB24 = BV_RGB_SUBTYPE(5);
const GUID MEDIASUBTYPE_RGB32 = BV_RGB_SUBTYPE(6);

bool bvGuidEqual(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

// The code goes into the first field and the rest is the same for every code, so two of these
// subtypes are equal exactly when their codes are.
GUID bvFourccSubtype(DWORD fourcc) {
  return GUID{fourcc, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

namespace {

// The sample handed to the callback: a view of the delivered bytes.
class Sample final : public IMediaSample {
public:
  // Neither copies nor owns the bytes. handOver keeps the object on its stack, so the sample and
  // its pointer are good only until SampleCB returns.
  Sample(const uint8_t* data, size_t n) : data_(data), n_(n) {}
  HRESULT GetPointer(BYTE** out) override {
    if (!out) return E_POINTER;
    *out = const_cast<BYTE*>(data_);
    return S_OK;
  }
  // The cast loses nothing, because handOver drops a buffer longer than LONG_MAX before it makes a
  // Sample.
  long GetActualDataLength() override { return static_cast<long>(n_); }

private:
  const uint8_t* data_;
  size_t n_;
};

// Waits, deliverLock held by `lk`, until no callback runs on another thread.
void waitIdle(BvCaptureGraph* g, std::unique_lock<std::mutex>& lk) {
  // The wait lets the lock go while it blocks and holds it again on return, so state read before
  // the call may have changed. The thread test lets a callback change the graph from inside
  // itself; without it, it would wait for its own end forever.
  g->delivered.wait(lk,
                    [g] { return !g->delivering || g->deliverer == std::this_thread::get_id(); });
}

// Called with deliverLock held by `lk`; the callback runs without it.
// With `frame`, the callback's unconverted side takes it.
void handOver(BvCaptureGraph* g, std::unique_lock<std::mutex>& lk, const uint8_t* data, size_t n,
              double t, const BvNativeFrame* frame = nullptr) {
  if (n > static_cast<size_t>(LONG_MAX)) return;
  // Both pointers are copied while the lock is held: the callback may replace itself through
  // bvCaptureGraphSetCallback, and this hand-over must stay with the object it began with.
  ISampleGrabberCB* cb = g->callback;
  IBvNativeSampleCB* native = g->native_cb;
  g->delivering = true;
  g->deliverer = std::this_thread::get_id();
  // The mutex is not recursive, so a callback that calls bvCaptureGraphSetCallback or
  // bvCaptureGraphSetOneShot would block itself if the lock were still held.
  lk.unlock();
  if (frame) {
    native->NativeSampleCB(t, *frame);
  } else {
    Sample s(data, n);
    cb->SampleCB(t, &s);
  }
  lk.lock();
  g->delivering = false;
  // Read after the callback, so a one-shot switched on from inside it counts the frame just handed
  // over as its one frame.
  if (g->oneShot) g->oneShotDone = 1;
  // Wakes all waiters, since a delivery, a change of callback and a connect can be waiting at the
  // same time.
  g->delivered.notify_all();
}

// -1 means no override; 0 or more replaces the time that callers of bvCaptureSettle ask for.
std::atomic<int> settleOverride{-1};

} // namespace

void bvCaptureGraphDeliver(BvCaptureGraph* g, const uint8_t* data, size_t n, double sampleTime) {
  std::unique_lock<std::mutex> lk(g->deliverLock);
  waitIdle(g, lk);
  // Tested after waitIdle, because the callback that just ended may have been replaced or may have
  // used up the one shot. Once that is used, frames are dropped until bvCaptureGraphRun starts the
  // stream again or bvCaptureGraphSetOneShot is called.
  if (!g->callback || (g->oneShot && g->oneShotDone)) return;
  const BvNativeFormat& f = g->native;
  // Uncompressed frames: one conversion, on the callback's side. A JPEG is
  // decoded here, so that one that fails is dropped before anyone sees it.
  // Output 0 x 0: the device's own size.
  const int ow = g->outWidth > 0 ? g->outWidth : f.width;
  const int oh = g->outHeight > 0 ? g->outHeight : f.height;
  const bool scaled = ow != f.width || oh != f.height;
  if (g->native_cb && f.layout != BV_PIX_MJPEG && !scaled) {
    // The frame points at the source's own bytes, with the stride as the source gave it (0 for the
    // layout's minimum).
    const BvNativeFrame frame{f.layout, f.width, f.height, f.stride, data, n};
    handOver(g, lk, data, n, sampleTime, &frame);
    return;
  }
  const size_t out = bvConvertedSize(ow, oh);
  // bvCaptureGraphConnect sized the buffer for this output, 921600 bytes for 640 x 480. Before the
  // first connect the sizes are 0 x 0, so `out` is 0 and the frame is dropped.
  if (out == 0 || g->converted.size() < out) return;
  if (!bvConvertFrameScaled(f.layout, data, n, f.width, f.height, f.stride, ow, oh,
                            g->converted.data(), out))
    return;
  // The callback reads the shared buffer with the lock let go. That holds because a connect or
  // another delivery goes through waitIdle before it writes there.
  handOver(g, lk, g->converted.data(), out, sampleTime);
}

// The bytes go to SampleCB even when the callback has an unconverted side, as they come without a
// layout to describe them.
void bvCaptureGraphDeliverRaw(BvCaptureGraph* g, const uint8_t* data, size_t n, double sampleTime) {
  std::unique_lock<std::mutex> lk(g->deliverLock);
  waitIdle(g, lk);
  if (!g->callback || (g->oneShot && g->oneShotDone)) return;
  handOver(g, lk, data, n, sampleTime);
}

// ---- enumeration and binding ---------------------------------------------------

int bvCaptureEnumDevices(BvCaptureDeviceName* names, int max) try {
  // V4L2 cameras come first, then the virtual ones, and bvCaptureBindDevice counts in the same
  // order. The result is the full number found, even above `max`, so a call with null names just
  // counts.
  std::vector<std::string> all;
  for (const BvV4l2Entry& e : bvV4l2Enumerate())
    all.push_back(e.card);
  const int nv = bvVirtualCameraCount();
  for (int v = 0; v < nv; ++v)
    all.push_back(bvVirtualCameraName(v));
  for (int i = 0; names && i < max && i < static_cast<int>(all.size()); ++i) {
    std::strncpy(names[i].friendlyName, all[static_cast<size_t>(i)].c_str(),
                 BV_CAPTURE_NAME_MAX - 1);
    // strncpy writes no terminator when the name fills the space it is given.
    names[i].friendlyName[BV_CAPTURE_NAME_MAX - 1] = '\0';
  }
  return static_cast<int>(all.size());
} catch (...) { // out of memory: nothing listed
  return 0;
}

BvCaptureDevice* bvCaptureBindDevice(int index) try {
  bvReasonClear(BV_REASON_PLATFORM);
  if (index < 0) return bvFail(BV_REASON_PLATFORM, 0, "no such camera"), nullptr;
  // The list is read anew, so the index applies to the cameras present now. With two V4L2 cameras,
  // index 3 is virtual camera 1.
  const std::vector<BvV4l2Entry> v4l2 = bvV4l2Enumerate();
  BvCaptureSource* src = nullptr;
  if (index < static_cast<int>(v4l2.size())) {
    src = bvV4l2Open(v4l2[static_cast<size_t>(index)].path);
  } else {
    const int v = index - static_cast<int>(v4l2.size());
    if (v < bvVirtualCameraCount()) src = bvVirtualCameraOpen(v);
  }
  if (!src) return bvFailOr(BV_REASON_PLATFORM, 0, "the camera was unplugged"), nullptr;
  return new BvCaptureDevice{src, nullptr};
} catch (...) {
  return bvFail(BV_REASON_PLATFORM, 0, "no memory for the camera"), nullptr;
}

// The device owns its source. The graph is detached first, which stops the stream before the
// source is deleted; the graph itself lives on without a camera.
void bvCaptureReleaseDevice(BvCaptureDevice* dev) {
  if (!dev) return;
  if (dev->graph) bvCaptureGraphRemoveSource(dev->graph);
  delete dev->source;
  delete dev;
}

// ---- the source's interfaces ---------------------------------------------------

int bvCaptureHasStreamConfig(BvCaptureDevice* dev) {
  return dev ? dev->source->hasStreamConfig() : 0;
}

int bvCaptureCapabilityCount(BvCaptureDevice* dev) {
  // -1 sets a device without stream configuration apart from one that lists no capabilities.
  if (!dev || !dev->source->hasStreamConfig()) return -1;
  return dev->source->capabilityCount();
}

int bvCaptureGetStreamCaps(BvCaptureDevice* dev, int i, BvCaptureMediaType* out) {
  if (!dev || !out || i < 0 || !dev->source->hasStreamConfig()) return 0;
  return dev->source->getCaps(i, out);
}

int bvCaptureGetFormat(BvCaptureDevice* dev, BvCaptureMediaType* out) {
  if (!dev || !out || !dev->source->hasStreamConfig()) return 0;
  return dev->source->getFormat(out);
}

int bvCaptureSetFormat(BvCaptureDevice* dev, int i) {
  if (!dev || i < 0 || !dev->source->hasStreamConfig()) return 0;
  // Connecting copied the native format and sized the buffer from it, so a change now would leave
  // both stale. Stopping is not enough: `connected` falls only in bvCaptureGraphTakeApart.
  if (dev->graph && dev->graph->connected) return 0; // the pin must be free
  return dev->source->setFormat(i);
}

int bvCaptureHasVfwDialogs(BvCaptureDevice* dev) {
  return dev ? dev->source->hasVfw() : 0;
}

int bvCaptureVfwHasDialog(BvCaptureDevice* dev, int kind) {
  return dev && dev->source->hasVfw() ? dev->source->vfwHas(kind) : 0;
}

int bvCaptureVfwShowDialog(BvCaptureDevice* dev, int kind, HWND parent) {
  if (!dev || !dev->source->hasVfw() || !dev->source->vfwHas(kind)) return 0;
  return dev->source->vfwShow(kind, parent);
}

int bvCaptureHasPropertyPages(BvCaptureDevice* dev, int object) {
  if (!dev || object < 0 || object >= BV_PAGES_OBJECT_COUNT) return 0;
  return dev->source->hasPages(object);
}

int bvCaptureShowPropertyFrame(BvCaptureDevice* dev, int object, HWND parent, int x, int y,
                               const char* caption) {
  if (!bvCaptureHasPropertyPages(dev, object)) return 0;
  const bool locked = dev->graph && dev->graph->connected;
  return dev->source->showPages(object, parent, x, y, caption ? caption : "", locked);
}

int bvCaptureHasPin(BvCaptureDevice* dev, int category) {
  return dev ? dev->source->hasPin(category) : 0;
}

// ---- the graph -----------------------------------------------------------------

BvCaptureGraph* bvCaptureGraphCreate() {
  return new (std::nothrow) BvCaptureGraph;
}

// The device is detached, not deleted; its holder still calls bvCaptureReleaseDevice. The two
// calls work in either order, since each clears the link on both sides.
void bvCaptureGraphDestroy(BvCaptureGraph* g) {
  if (!g) return;
  bvCaptureGraphRemoveSource(g);
  delete g;
}

int bvCaptureGraphAddSource(BvCaptureGraph* g, BvCaptureDevice* dev) {
  // Graph and device pair one to one, and the two pointers are set and cleared together. Adding
  // the same pair twice is refused as well.
  if (!g || !dev || g->dev || dev->graph) return 0;
  g->dev = dev;
  dev->graph = g;
  return 1;
}

void bvCaptureGraphRemoveSource(BvCaptureGraph* g) {
  if (!g || !g->dev) return;
  // Comes before the links are cleared, because stopping reaches the source through g->dev.
  bvCaptureGraphTakeApart(g);
  g->dev->graph = nullptr;
  g->dev = nullptr;
}

int bvCaptureGraphConnect(BvCaptureGraph* g) {
  if (!g || !g->dev) return bvFail(BV_REASON_PLATFORM, 0, "no camera in the graph");
  // An existing connection keeps its size; a new bvCaptureGraphSetFrameSize takes effect only
  // after the graph is taken apart and connected again.
  if (g->connected) return 1;
  bvReasonClear(BV_REASON_PLATFORM);
  BvNativeFormat f{};
  if (!g->dev->source->nativeFormat(&f) || f.layout == BV_PIX_NONE)
    return bvFailOr(BV_REASON_PLATFORM, 0, "the camera offers no format this program can read");
  int ow = f.width, oh = f.height;
  if (g->wantWidth > 0 && g->wantHeight > 0) {
    int cw = 0, ch = 0;
    // For a 640 x 480 device asked for 320 x 180 the crop is 640 x 360, so 320 x 180 is delivered.
    // Asked for 1280 x 720 the crop is again 640 x 360, too small, and the output stays 640 x 480.
    bvScaledCrop(f.width, f.height, g->wantWidth, g->wantHeight, nullptr, nullptr, &cw, &ch);
    // Never up: a smaller device delivers its own size, for the caller to judge.
    if (g->wantWidth <= cw && g->wantHeight <= ch) {
      ow = g->wantWidth;
      oh = g->wantHeight;
    }
  }
  const size_t out = bvConvertedSize(ow, oh);
  if (out == 0) return bvFail(BV_REASON_PLATFORM, 0, "the camera's frame size is not usable");
  try {
    std::unique_lock<std::mutex> lk(g->deliverLock);
    waitIdle(g, lk);
    g->native = f;
    g->outWidth = ow;
    g->outHeight = oh;
    // Sized even when the present callback takes unconverted frames, since one that does not may
    // be set while the graph is connected. If memory runs out, `connected` stays 0.
    g->converted.assign(out, 0);
  } catch (...) {
    return 0;
  }
  g->connected = 1;
  return 1;
}

void bvCaptureGraphTakeApart(BvCaptureGraph* g) {
  if (!g) return;
  bvCaptureGraphStop(g);
  g->connected = 0;
}

int bvCaptureGraphIsConnected(BvCaptureGraph* g) {
  return g && g->connected;
}

int bvCaptureGraphConnectedSize(BvCaptureGraph* g, int* width, int* height) {
  const int ok = g && g->connected;
  // Both sizes are written in either case, so a caller that ignores the result reads 0 x 0 when
  // nothing is connected.
  if (width) *width = ok ? g->outWidth : 0;
  if (height) *height = ok ? g->outHeight : 0;
  return ok;
}

void bvCaptureGraphSetFrameSize(BvCaptureGraph* g, int width, int height) {
  if (!g) return;
  // One unusable side discards both: 320 x 0 means the device's own size.
  const bool own = width <= 0 || height <= 0 || bvConvertedSize(width, height) == 0;
  g->wantWidth = own ? 0 : width;
  g->wantHeight = own ? 0 : height;
}

double bvCaptureGraphFrameRate(BvCaptureGraph* g) {
  if (!g || !g->connected) return 0.0;
  auto* port = dynamic_cast<BvSettingsPort*>(g->dev->source);
  BvFrameRate r;
  if (!port || port->currentRate(&r) != 1 || !bvFrameRateUsable(r)) return 0.0;
  // An interval of 1/30 second gives 30.0, and 1001/30000 gives about 29.97.
  return double(r.den) / double(r.num); // the interval is num / den seconds
}

void bvCaptureGraphSetCallback(BvCaptureGraph* g, ISampleGrabberCB* cb) {
  if (!g) return;
  // Asked before the lock is taken: no lock is held while a callback runs.
  // Callbacks are not counted (the grabber's owner keeps it), so neither is
  // the interface asked for.
  void* native = nullptr;
  if (!cb || cb->QueryInterface(IID_IBvNativeSampleCB, &native) != S_OK) native = nullptr;
  std::unique_lock<std::mutex> lk(g->deliverLock);
  waitIdle(g, lk); // the old callback is not running once this returns
  // Both pointers change under one hold of the lock, so no delivery pairs a new callback with the
  // old one's unconverted side. A null callback makes later frames drop.
  g->callback = cb;
  g->native_cb = static_cast<IBvNativeSampleCB*>(native);
}

// Does not wait for a running callback. Each call arms the shot again, even when the mode stays
// the same.
void bvCaptureGraphSetOneShot(BvCaptureGraph* g, int on) {
  if (!g) return;
  std::lock_guard<std::mutex> lk(g->deliverLock);
  g->oneShot = on ? 1 : 0;
  g->oneShotDone = 0;
}

int bvCaptureGraphRun(BvCaptureGraph* g) {
  if (!g || !g->connected) return 0;
  if (g->running) return 1;
  {
    // The lock is let go before the source starts, because its thread takes it to deliver the
    // first frame. A graph already running returned above and its one shot is not armed again.
    std::lock_guard<std::mutex> lk(g->deliverLock);
    g->oneShotDone = 0;
  }
  bvReasonClear(BV_REASON_PLATFORM);
  if (!g->dev->source->start(g))
    return bvFailOr(BV_REASON_PLATFORM, 0, "the camera does not start streaming");
  g->running = 1;
  return 1;
}

void bvCaptureGraphStop(BvCaptureGraph* g) {
  if (!g || !g->running) return;
  // Called without deliverLock: stop() returns only after the last delivery, and a delivery under
  // way needs that lock to finish.
  g->dev->source->stop();
  g->running = 0;
}

int bvCaptureGraphIsRunning(BvCaptureGraph* g) {
  return g && g->running;
}

int bvCaptureGraphDeviceLost(BvCaptureGraph* g) {
  return g && g->dev && g->dev->source->lost() ? 1 : 0;
}

// ---- settling ------------------------------------------------------------------

const char* bvCaptureFailReason() {
  return bvReason(BV_REASON_PLATFORM);
}

void bvCaptureSettle(DWORD ms) {
  const int o = settleOverride.load();
  // An override of 0 counts as set and skips the sleep whatever `ms` says.
  const long wait = o >= 0 ? o : static_cast<long>(ms);
  if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
}

void bvCaptureSetSettleMs(int ms) {
  // Any negative value is stored as -1, which gives callers their own times back.
  settleOverride.store(ms < 0 ? -1 : ms);
}

void bvCaptureSettleTestReset() {
  settleOverride.store(-1);
}

void bvCaptureTestReset() {
  bvCaptureSettleTestReset();
  bvV4l2TestReset();
  bvVirtualTestReset();
}
