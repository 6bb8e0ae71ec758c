// The virtual camera: a source that draws the calibration pattern through a
// camera drifting slowly and smoothly around it, 30 frames a second, or plays
// the frames a test pushes. Its streaming thread keeps the frame period from
// a steady clock and never bursts to catch up. Its settings (brightness,
// contrast, noise, motion, frame rate) change the frames it draws; its
// settings frames show them and its formats. It can be unplugged on request
// (bvVirtualCameraUnplugAfter, BIVISTA_VIRTUAL_UNPLUG): its streaming thread
// then ends as a removed V4L2 device's does, and the source counts as lost.
#include "platform/cameras/capture_internal.h"
#include "platform/cameras/settings_frame.h"
#include "platform/cameras/virtual_settings.h"
#include "platform/cameras_testing.h"
#include "synth/pattern.h"

#include "bivista/reason.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <thread>

namespace {

struct VirtualCap {
  const GUID* subtype; // null: the fourcc below
  DWORD fourcc;
  int formatType;
  int width, height;
  int layout; // how the camera produces it
};

// Several sizes and subtypes, two of them 320 x 240 RGB so that "the last
// one" matters, one YUY2, and one that is not VideoInfo.
const VirtualCap kCaps[] = {
    {&MEDIASUBTYPE_RGB24, 0, BV_FORMAT_VIDEOINFO, 640, 480, BV_PIX_BGR24_BOTTOMUP},
    {&MEDIASUBTYPE_RGB24, 0, BV_FORMAT_VIDEOINFO, 320, 240, BV_PIX_BGR24_BOTTOMUP},
    {nullptr, BV_FOURCC('Y', 'U', 'Y', '2'), BV_FORMAT_VIDEOINFO, 320, 240, BV_PIX_YUYV},
    {&MEDIASUBTYPE_RGB24, 0, BV_FORMAT_VIDEOINFO, 160, 120, BV_PIX_BGR24_BOTTOMUP},
    {nullptr, BV_FOURCC('M', 'J', 'P', 'G'), BV_FORMAT_VIDEOINFO2, 640, 480, BV_PIX_NONE},
    {&MEDIASUBTYPE_RGB24, 0, BV_FORMAT_VIDEOINFO, 320, 240, BV_PIX_BGR24_BOTTOMUP},
};
constexpr int kCapCount = static_cast<int>(sizeof kCaps / sizeof kCaps[0]);
constexpr double kFramePeriod = 1.0 / 30.0; // of the pose: the motion keeps its pace at any rate

inline uint8_t clip(int v) {
  return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Packed R, G, B (bottom row first) to YUYV (top row first), BT.601 studio range.
void rgbToYuyv(const uint8_t* rgb, int w, int h, uint8_t* out) {
  for (int r = 0; r < h; ++r) {
    const uint8_t* s = rgb + static_cast<size_t>(h - 1 - r) * static_cast<size_t>(w) * 3u;
    uint8_t* d = out + static_cast<size_t>(r) * static_cast<size_t>((w + 1) / 2) * 4u;
    for (int x = 0; x < w; x += 2, d += 4) {
      const uint8_t* p0 = s + 3 * x;
      const uint8_t* p1 = x + 1 < w ? p0 + 3 : p0;
      const int R = (p0[0] + p1[0] + 1) / 2, G = (p0[1] + p1[1] + 1) / 2,
                B = (p0[2] + p1[2] + 1) / 2;
      d[0] = clip(((66 * p0[0] + 129 * p0[1] + 25 * p0[2] + 128) >> 8) + 16);
      d[2] = clip(((66 * p1[0] + 129 * p1[1] + 25 * p1[2] + 128) >> 8) + 16);
      d[1] = clip(((-38 * R - 74 * G + 112 * B + 128) >> 8) + 128);
      d[3] = clip(((112 * R - 94 * G - 18 * B + 128) >> 8) + 128);
    }
  }
}

const char* subtypeName(const VirtualCap& c) {
  if (!c.subtype) return c.fourcc == BV_FOURCC('Y', 'U', 'Y', '2') ? "YUY2" : "MJPG";
  return "RGB24";
}

class VirtualSource final : public BvCaptureSource, public BvSettingsPort {
public:
  explicit VirtualSource(int v) : v_(v) {
    bvVirtualWithSettings(v_, [&](BvVirtualSettings& s) { current_ = s.current; });
    synthBuiltinModel(&model_);
  }
  ~VirtualSource() override { stop(); }

  int capabilityCount() override { return kCapCount; }

  int getCaps(int i, BvCaptureMediaType* out) override {
    if (i < 0 || i >= kCapCount) return 0;
    const VirtualCap& c = kCaps[i];
    out->subtype = c.subtype ? *c.subtype : bvFourccSubtype(c.fourcc);
    out->formatType = c.formatType;
    out->width = c.width;
    out->height = c.height;
    return 1;
  }

  int getFormat(BvCaptureMediaType* out) override { return getCaps(current_, out); }

  int setFormat(int i) override {
    if (i < 0 || i >= kCapCount || kCaps[i].layout == BV_PIX_NONE || running_) return 0;
    current_ = i;
    bvVirtualWithSettings(v_, [&](BvVirtualSettings& s) { s.current = i; });
    return 1;
  }

  int nativeFormat(BvNativeFormat* out) override {
    // The camera converts to the grabber's layout itself, so the graph's
    // converter passes its frames through.
    const VirtualCap& c = kCaps[current_];
    *out = BvNativeFormat{BV_PIX_BGR24_BOTTOMUP, c.width, c.height, 0};
    return 1;
  }

  int start(BvCaptureGraph* g) override {
    if (running_) return 1;
    if (lost_) return bvFail(BV_REASON_PLATFORM, 0, "the camera was unplugged");
    int busy = 0;
    bvVirtualWithSettings(v_, [&](BvVirtualSettings& s) { busy = s.busy; });
    if (busy) return bvFail(BV_REASON_PLATFORM, 0, "the camera is in use by another program");
    stopping_ = false;
    graph_ = g;
    try {
      thread_ = std::thread([this] { run(); });
    } catch (...) { // no thread to be had
      graph_ = nullptr;
      return 0;
    }
    running_ = true;
    return 1;
  }

  void stop() override {
    if (!running_) return;
    {
      std::lock_guard<std::mutex> lk(wakeLock_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    running_ = false;
    graph_ = nullptr;
  }

  int lost() override { return lost_ ? 1 : 0; }

  int hasVfw() override {
    return read([](BvVirtualSettings& s) { return s.scripted && s.hasVfw; });
  }
  int vfwHas(int kind) override {
    return read([&](BvVirtualSettings& s) { return (s.vfwKinds & kind) != 0 ? 1 : 0; });
  }
  int vfwShow(int, HWND) override { return show("", 0, 0); }
  // Unless a test scripts them, the camera's pages: its formats for the
  // stream configuration, its settings for the source.
  int hasPages(int object) override {
    return read([&](BvVirtualSettings& s) {
      if (s.scripted) return (s.pageMask >> object) & 1u ? 1 : 0;
      return object == BV_PAGES_STREAM_CONFIG || object == BV_PAGES_SOURCE ? 1 : 0;
    });
  }
  int showPages(int object, HWND parent, int x, int y, const char* caption,
                bool formatLocked) override {
    if (read([](BvVirtualSettings& s) { return s.scripted ? 1 : 0; })) return show(caption, x, y);
    if (object == BV_PAGES_STREAM_CONFIG)
      return bvSettingsShowFormats(this, parent, x, y, caption, formatLocked || running_);
    if (object == BV_PAGES_SOURCE) return bvSettingsShowControls(this, parent, x, y, caption);
    return 0;
  }

  int listSettings(std::vector<BvSetting>* out) override { return bvVirtualListControls(v_, out); }
  int setSetting(uint32_t id, int32_t value) override { return bvVirtualSetControl(v_, id, value); }
  int listFormats(std::vector<BvFormatChoice>* out, int* current) override {
    out->clear();
    for (int i = 0; i < kCapCount; ++i)
      out->push_back(BvFormatChoice{subtypeName(kCaps[i]), kCaps[i].width, kCaps[i].height, i,
                                    bvVirtualFrameRates()});
    *current = current_;
    return BV_SETTING_DONE;
  }
  int selectFormat(int capability) override {
    return setFormat(capability) ? BV_SETTING_DONE : BV_SETTING_REFUSED;
  }
  int currentRate(BvFrameRate* out) override {
    *out = bvVirtualCurrentRate(v_);
    return 1;
  }
  int selectRate(const BvFrameRate& r) override { return bvVirtualSelectRate(v_, r); }

private:
  template <class Fn> int read(Fn fn) {
    int r = 0;
    bvVirtualWithSettings(v_, [&](BvVirtualSettings& s) { r = fn(s); });
    return r;
  }

  int show(const char* caption, int x, int y) {
    int result = 0, switchTo = -1;
    bvVirtualWithSettings(v_, [&](BvVirtualSettings& s) {
      ++s.dialogsShown;
      s.lastCaption = caption;
      s.lastX = x;
      s.lastY = y;
      result = s.dialogResult;
      switchTo = s.dialogSwitchTo;
    });
    if (switchTo >= 0) setFormat(switchTo);
    return result;
  }

  // Waits until t or until stop; true when it is time to deliver.
  bool waitUntil(std::chrono::steady_clock::time_point t) {
    std::unique_lock<std::mutex> lk(wakeLock_);
    return !wake_.wait_until(lk, t, [this] { return stopping_; });
  }

  void run() {
    using clock = std::chrono::steady_clock;
    const VirtualCap cap = kCaps[current_];
    const auto t0 = clock::now();
    auto next = t0;
    for (;;) {
      const int rate = read([](BvVirtualSettings& s) { return s.rate > 0 ? s.rate : 30; });
      const auto period =
          std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / rate));
      next += period;
      const auto now = clock::now();
      if (next < now - period) next = now; // fell behind: start afresh rather than burst
      if (!waitUntil(next)) return;
      try {
        if (!deliverOne(cap, std::chrono::duration<double>(clock::now() - t0).count())) return;
      } catch (...) { // out of memory for this frame: skip it
      }
    }
  }

  // False when the camera has just been unplugged.
  bool deliverOne(const VirtualCap& cap, double t) {
    int stalled = 0, pushedMode = 0, delayMs = 0;
    bool unplug = false;
    int brightness = 0, contrast = 100, noise = 0;
    long seed = 0;
    size_t extra = 0;
    long frameNo = 0;
    std::vector<uint8_t> pushed;
    bool havePushed = false;
    bvVirtualWithSettings(v_, [&](BvVirtualSettings& s) {
      stalled = s.stalled;
      pushedMode = s.source == BV_VCAM_PUSHED;
      extra = s.extra;
      delayMs = s.delayMs;
      if (s.unplugAt >= 0 && s.delivered >= s.unplugAt) {
        s.unplugAt = -1;
        unplug = true;
        return;
      }
      if (stalled) return;
      if (pushedMode) {
        if (!s.pushed.empty()) {
          pushed.swap(s.pushed.front());
          s.pushed.pop_front();
          havePushed = true;
        }
      } else {
        // Without motion the camera stays at the pose it has reached.
        frameNo = s.motion ? s.frameNo++ : (s.frameNo > 0 ? s.frameNo - 1 : 0);
        brightness = s.brightness;
        contrast = s.contrast;
        noise = s.noise;
        seed = s.delivered; // fresh noise in every frame, still or not
      }
    });
    if (unplug) {
      lost_ = true;
      return false;
    }
    if (stalled || (pushedMode && !havePushed)) return true;

    const uint8_t* data;
    size_t n;
    if (pushedMode) {
      data = pushed.data();
      n = pushed.size();
    } else {
      if (!render(cap, frameNo, extra)) return true;
      bvVirtualAdjust(out_.data(), bvConvertedSize(cap.width, cap.height), brightness, contrast,
                      noise, seed);
      data = out_.data();
      n = out_.size();
    }
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    bvCaptureGraphDeliverRaw(graph_, data, n, t);
    bvVirtualWithSettings(v_, [&](BvVirtualSettings& s) { ++s.delivered; });
    return true;
  }

  // Draws pattern frame n into out_ in the grabber's layout, through the
  // camera's own layout (YUY2 frames go through the converter as a device's
  // would).
  bool render(const VirtualCap& cap, long n, size_t extra) {
    SynthCamera cam;
    bvVirtualCameraPose(v_, n, cap.width, cap.height, &cam);
    SynthRenderOptions opt;
    bvVirtualCameraLook(v_, n, &opt);
    const size_t frame = bvConvertedSize(cap.width, cap.height);
    rgb_.resize(frame);
    if (!synthRender(&model_, &cam, &opt, cap.width, cap.height, rgb_.data(), rgb_.size()))
      return false;
    out_.resize(frame + extra); // the frame is written whole below; only the extra bytes are zeroed
    std::fill(out_.begin() + static_cast<std::ptrdiff_t>(frame), out_.end(), 0);
    if (cap.layout == BV_PIX_YUYV) {
      yuyv_.resize(bvMinimumStride(BV_PIX_YUYV, cap.width) * static_cast<size_t>(cap.height));
      rgbToYuyv(rgb_.data(), cap.width, cap.height, yuyv_.data());
      return bvConvertFrame(BV_PIX_YUYV, yuyv_.data(), yuyv_.size(), cap.width, cap.height, 0,
                            out_.data(), frame) == 1;
    }
    for (size_t i = 0; i < frame; i += 3) { // R, G, B bottom-up to B, G, R bottom-up
      out_[i] = rgb_[i + 2];
      out_[i + 1] = rgb_[i + 1];
      out_[i + 2] = rgb_[i];
    }
    return true;
  }

  const int v_;
  int current_ = 0;
  SynthModel model_{};
  bool running_ = false;
  BvCaptureGraph* graph_ = nullptr;
  std::thread thread_;
  // Lock order: platform/LOCKS.md.
  std::mutex wakeLock_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::atomic<bool> lost_{false};
  std::vector<uint8_t> rgb_, yuyv_, out_;
};

} // namespace

// The pose: about 600 units from the pattern's centre, tilted 27 to 43
// degrees, panning and rolling a little, each on its own slow period; the
// second camera sits 60 units to the right of the first.
void bvVirtualCameraPose(int v, long frame, int width, int height, SynthCamera* out) {
  const double t = static_cast<double>(frame) * kFramePeriod;
  const double twoPi = 6.283185307179586;
  const double tilt = (35.0 + 8.0 * std::sin(twoPi * t / 24.0)) * twoPi / 360.0;
  const double pan = (10.0 * std::sin(twoPi * t / 17.0)) * twoPi / 360.0;
  const double roll = 3.0 * std::sin(twoPi * t / 29.0);
  const double dist = 600.0, tx = 170.0, ty = 125.0;
  const double eye[3] = {tx + dist * std::sin(pan) + 60.0 * v,
                         ty - dist * std::sin(tilt) * std::cos(pan),
                         -dist * std::cos(tilt) * std::cos(pan)};
  const double scale = width > 0 ? width / 320.0 : 1.0;
  synthLookAt(450.0 * scale, eye, tx, ty, roll, width / 2.0, height / 2.0, out);
}

// A printed pattern filmed from a desk's distance under office light: lines
// of a pixel and a half, the optics a little soft, the light falling off
// across the sheet and into the corners, and the sensor's faint noise. A
// camera that drew hard 3-pixel lines on flat paper would give edges that
// the pipeline's first settings do not take for lines.
void bvVirtualCameraLook(int v, long frame, SynthRenderOptions* out) {
  synthDefaultOptions(out);
  out->lineWidth = 1.5;
  out->blurSigma = 0.5;
  out->background = 210;
  out->ink = 40;
  out->lightSlope = 0.15;
  out->lightAngleDeg = 30;
  out->vignette = 0.1;
  out->noiseSigma = 1.5;
  out->noiseTable = 1; // a live camera's frame rate
  out->seed = static_cast<uint32_t>(2 * frame + v + 1);
}

BvCaptureSource* bvVirtualCameraOpen(int v) {
  if (v < 0 || v >= bvVirtualCameraCount()) return nullptr;
  return new VirtualSource(v);
}
