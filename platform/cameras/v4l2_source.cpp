// The V4L2 backend: /dev/video* devices that can capture and stream. Their
// formats are the convertible pixel formats times their frame sizes; frames
// stream through memory-mapped buffers on a thread of the source's own, which
// converts each to the grabber's layout. Everything the driver reports (buffer
// counts, lengths, offsets, indices, byte counts, sizes) is checked before use.
// Its settings frames show the driver's controls (set while it streams) and
// its formats and frame sizes.
#include "platform/cameras/capture_internal.h"
#include "platform/cameras/settings_frame.h"
#include "platform/cameras/settings_v4l2.h"
#include "platform/cameras/v4l2_kernel.h"

#include "bivista/reason.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

#include <fcntl.h>
#include <linux/videodev2.h>

namespace {

constexpr int kMaxDevices = 64;
constexpr unsigned kMaxEnum = 64; // formats, and sizes per format
constexpr size_t kMaxCaps = 1024; // before fitCaps shortens the list
constexpr unsigned kWantBuffers = 4;
constexpr unsigned kMaxBuffers = 32;
constexpr size_t kMaxBufferBytes = size_t(64) << 20;
constexpr int kMaxSide = 16384;

// Frame sizes offered from a driver's range, smallest first: the usual
// 4:3, 16:9 and CIF sizes of webcams and capture cards.
const uint32_t kUsualSizes[][2] = {
    {160, 120},   {176, 144},   {320, 180},   {320, 240},   {352, 288},  {424, 240},
    {640, 360},   {640, 480},   {720, 480},   {720, 576},   {800, 448},  {800, 600},
    {848, 480},   {960, 540},   {1024, 576},  {1024, 768},  {1280, 720}, {1280, 960},
    {1280, 1024}, {1600, 1200}, {1920, 1080}, {2560, 1440}, {3840, 2160}};

struct PixelKind {
  uint32_t v4l2;
  int layout;
  const GUID* subtype; // null: fourcc
  DWORD fourcc;
};

const PixelKind kKinds[] = {
    {V4L2_PIX_FMT_YUYV, BV_PIX_YUYV, nullptr, BV_FOURCC('Y', 'U', 'Y', '2')},
    {V4L2_PIX_FMT_MJPEG, BV_PIX_MJPEG, nullptr, BV_FOURCC('M', 'J', 'P', 'G')},
    {V4L2_PIX_FMT_JPEG, BV_PIX_MJPEG, nullptr, BV_FOURCC('M', 'J', 'P', 'G')},
    {V4L2_PIX_FMT_BGR24, BV_PIX_BGR24_TOPDOWN, &MEDIASUBTYPE_RGB24, 0},
    {V4L2_PIX_FMT_RGB24, BV_PIX_RGB24_TOPDOWN, &MEDIASUBTYPE_RGB24, 0},
    {V4L2_PIX_FMT_XBGR32, BV_PIX_BGRX32_TOPDOWN, &MEDIASUBTYPE_RGB32, 0},
    {V4L2_PIX_FMT_BGR32, BV_PIX_BGRX32_TOPDOWN, &MEDIASUBTYPE_RGB32, 0},
    {V4L2_PIX_FMT_NV12, BV_PIX_NV12, nullptr, BV_FOURCC('N', 'V', '1', '2')},
    {V4L2_PIX_FMT_NV21, BV_PIX_NV21, nullptr, BV_FOURCC('N', 'V', '2', '1')},
    {V4L2_PIX_FMT_YUV420, BV_PIX_I420, nullptr, BV_FOURCC('I', '4', '2', '0')},
    {V4L2_PIX_FMT_YVU420, BV_PIX_YV12, nullptr, BV_FOURCC('Y', 'V', '1', '2')},
    {V4L2_PIX_FMT_UYVY, BV_PIX_UYVY, nullptr, BV_FOURCC('U', 'Y', 'V', 'Y')},
    {V4L2_PIX_FMT_GREY, BV_PIX_GREY, nullptr, BV_FOURCC('Y', '8', '0', '0')},
};

// The pipeline's frame rate: a mode is set to its fastest rate up to this.
constexpr double kWantFps = 30.0;

const PixelKind* kindOf(uint32_t pixfmt) {
  for (const PixelKind& k : kKinds)
    if (k.v4l2 == pixfmt) return &k;
  return nullptr;
}

bool usableSize(uint32_t w, uint32_t h) {
  return w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide;
}

struct Cap {
  uint32_t pixfmt;
  int width, height;
  bool ranged = false; // one of the sizes offered from a range
};

// The capture object keeps the first 50 capabilities; a list longer than
// that is shortened so that every format is in it (see fitCaps).
constexpr size_t kKeptCaps = 50;
// A range's sizes when the list must be shortened: its ends and the
// sizes a program most often asks for.
const uint32_t kShortSizes[][2] = {{320, 240}, {640, 480}, {1280, 720}, {1920, 1080}};

struct Mapped {
  void* addr = nullptr;
  size_t length = 0;
};

class V4l2Source final : public BvCaptureSource, public BvSettingsPort {
public:
  V4l2Source(const BvV4l2Kernel& k, int fd) : k_(k), fd_(fd) {
    listCaps();
    fitCaps();
    readCurrent();
  }
  ~V4l2Source() override {
    stop();
    k_.close(fd_);
  }

  int capabilityCount() override { return static_cast<int>(caps_.size()); }

  int getCaps(int i, BvCaptureMediaType* out) override {
    if (i < 0 || i >= capabilityCount()) return 0;
    return describe(caps_[static_cast<size_t>(i)].pixfmt, caps_[static_cast<size_t>(i)].width,
                    caps_[static_cast<size_t>(i)].height, out);
  }

  int getFormat(BvCaptureMediaType* out) override {
    if (!readCurrent()) return 0;
    return describe(cur_.pixelformat, static_cast<int>(cur_.width), static_cast<int>(cur_.height),
                    out);
  }

  // A switch through the stream configuration (the program choosing a
  // mode) also sets the mode's rate; the format page sets its own.
  int setFormat(int i) override {
    if (!switchFormat(i)) return 0;
    setModeRate(caps_[static_cast<size_t>(i)]);
    return 1;
  }

  int switchFormat(int i) {
    if (i < 0 || i >= capabilityCount()) return bvFail(BV_REASON_PLATFORM, 0, "no such format");
    if (streaming_) return bvFail(BV_REASON_PLATFORM, 0, "the camera is streaming");
    const Cap& c = caps_[static_cast<size_t>(i)];
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    f.fmt.pix.width = static_cast<uint32_t>(c.width);
    f.fmt.pix.height = static_cast<uint32_t>(c.height);
    f.fmt.pix.pixelformat = c.pixfmt;
    f.fmt.pix.field = V4L2_FIELD_ANY;
    if (k_.ioctl(fd_, VIDIOC_S_FMT, &f) != 0) {
      const int e = errno;
      readCurrent();
      return bvFailErrno(BV_REASON_PLATFORM, 0,
                         e == EBUSY ? "the camera is in use by another program"
                                    : "the camera refused the format",
                         e == EBUSY ? 0 : e);
    }
    const int ok = f.fmt.pix.pixelformat == c.pixfmt &&
                   f.fmt.pix.width == static_cast<uint32_t>(c.width) &&
                   f.fmt.pix.height == static_cast<uint32_t>(c.height);
    readCurrent(); // what the driver holds now, whatever it made of the request
    if (!(ok && cur_.pixelformat == c.pixfmt && cur_.width == f.fmt.pix.width &&
          cur_.height == f.fmt.pix.height))
      return bvFailFormat(BV_REASON_PLATFORM, 0, "the camera does not take %s %d x %d",
                          fourccText(c.pixfmt).c_str(), c.width, c.height);
    return 1;
  }

  int nativeFormat(BvNativeFormat* out) override {
    if (!readCurrent()) return failGone("the camera's format cannot be read");
    const PixelKind* k = kindOf(cur_.pixelformat);
    if (!k) {
      // Another program may have left it in a format we do not convert (a
      // stream in H264, a driver starting in a planar format we lacked):
      // take one we convert, the pipeline's size where there is one.
      if (caps_.empty()) return failNoFormat();
      int pick = 0;
      for (size_t i = 0; i < caps_.size(); ++i)
        if (caps_[i].width == 320 && caps_[i].height == 240) {
          pick = static_cast<int>(i);
          break;
        }
      if (streaming_ || !setFormat(pick)) return 0;
      k = kindOf(cur_.pixelformat);
      if (!k) return failNoFormat();
    }
    if (!usableSize(cur_.width, cur_.height))
      return bvFailFormat(BV_REASON_PLATFORM, 0, "the driver reports a frame size of %u x %u",
                          cur_.width, cur_.height);
    const int w = static_cast<int>(cur_.width), h = static_cast<int>(cur_.height);
    size_t stride = 0;
    if (k->layout != BV_PIX_MJPEG) {
      const size_t minStride = bvMinimumStride(k->layout, w);
      stride = cur_.bytesperline ? cur_.bytesperline : minStride;
      if (stride < minStride)
        return bvFailFormat(BV_REASON_PLATFORM, 0,
                            "the driver's row length (%u bytes) is shorter than a row",
                            cur_.bytesperline);
    }
    *out = BvNativeFormat{k->layout, w, h, stride};
    native_ = *out;
    return 1;
  }

  int start(BvCaptureGraph* g) override {
    if (streaming_) return 1;
    if (lost_) return bvFail(BV_REASON_PLATFORM, 0, "the camera was unplugged");
    BvNativeFormat f{};
    if (!nativeFormat(&f)) return 0;
    if (!mapBuffers()) {
      unmapBuffers();
      return 0;
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (k_.ioctl(fd_, VIDIOC_STREAMON, &type) != 0) {
      const int e = errno;
      unmapBuffers();
      return failStream("the camera does not start streaming", e);
    }
    graph_ = g;
    stop_ = false;
    try {
      thread_ = std::thread([this] { run(); });
    } catch (...) { // no thread to be had
      k_.ioctl(fd_, VIDIOC_STREAMOFF, &type);
      unmapBuffers();
      graph_ = nullptr;
      return bvFail(BV_REASON_PLATFORM, 0, "no thread could be started for the camera");
    }
    streaming_ = true;
    return 1;
  }

  void stop() override {
    if (!streaming_) return;
    stop_ = true;
    thread_.join();
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    k_.ioctl(fd_, VIDIOC_STREAMOFF, &type);
    unmapBuffers();
    streaming_ = false;
    graph_ = nullptr;
  }

  int hasPages(int object) override {
    if (object == BV_PAGES_STREAM_CONFIG) return capabilityCount() > 0 ? 1 : 0;
    if (object == BV_PAGES_SOURCE) return bvSettingsHasControls(this) ? 1 : 0;
    return 0;
  }

  int showPages(int object, HWND parent, int x, int y, const char* caption,
                bool formatLocked) override {
    if (object == BV_PAGES_STREAM_CONFIG)
      return bvSettingsShowFormats(this, parent, x, y, caption, formatLocked || streaming_);
    if (object == BV_PAGES_SOURCE) return bvSettingsShowControls(this, parent, x, y, caption);
    return 0;
  }

  int listSettings(std::vector<BvSetting>* out) override {
    return bvV4l2ListControls(k_, fd_, out);
  }
  int setSetting(uint32_t id, int32_t value) override {
    return bvV4l2SetControl(k_, fd_, id, value);
  }

  int listFormats(std::vector<BvFormatChoice>* out, int* current) override {
    out->clear();
    *current = -1;
    if (!readCurrent()) return errno == ENODEV || errno == ENXIO ? BV_SETTING_GONE : 0;
    const std::map<uint32_t, std::string> names = bvV4l2FormatNames(k_, fd_);
    // Intervals are offered only by a driver that takes one.
    BvFrameRate rate;
    const int settable = bvV4l2CurrentRate(k_, fd_, &rate);
    if (settable == BV_SETTING_GONE) return BV_SETTING_GONE;
    for (size_t i = 0; i < caps_.size(); ++i) {
      const Cap& c = caps_[i];
      auto it = names.find(c.pixfmt);
      std::string group = it != names.end() ? it->second : fourccText(c.pixfmt);
      out->push_back(BvFormatChoice{group, c.width, c.height, static_cast<int>(i), {}});
      if (settable == 1)
        out->back().rates = bvV4l2FrameRates(k_, fd_, c.pixfmt, static_cast<uint32_t>(c.width),
                                             static_cast<uint32_t>(c.height));
      if (c.pixfmt == cur_.pixelformat && c.width == static_cast<int>(cur_.width) &&
          c.height == static_cast<int>(cur_.height))
        *current = static_cast<int>(i);
    }
    return BV_SETTING_DONE;
  }

  int selectFormat(int capability) override {
    if (switchFormat(capability)) return BV_SETTING_DONE;
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (k_.ioctl(fd_, VIDIOC_G_FMT, &f) != 0 && (errno == ENODEV || errno == ENXIO))
      return BV_SETTING_GONE;
    return BV_SETTING_REFUSED;
  }

  int currentRate(BvFrameRate* out) override { return bvV4l2CurrentRate(k_, fd_, out) == 1; }
  int selectRate(const BvFrameRate& r) override {
    if (streaming_) return BV_SETTING_REFUSED;
    return bvV4l2SetRate(k_, fd_, r);
  }

private:
  static std::string fourccText(uint32_t pixfmt) {
    std::string out;
    for (int b = 0; b < 4; ++b) {
      const char ch = static_cast<char>((pixfmt >> (8 * b)) & 0xFF);
      out += ch >= 0x20 && ch < 0x7F ? ch : '?';
    }
    return out;
  }

  // The reason for a call that failed with errno `e` on the way to frames.
  static int failStream(const char* what, int e) {
    if (e == EBUSY) return bvFail(BV_REASON_PLATFORM, 0, "the camera is in use by another program");
    if (e == ENODEV || e == ENXIO || e == ENOENT)
      return bvFail(BV_REASON_PLATFORM, 0, "the camera was unplugged");
    if (e == EACCES || e == EPERM)
      return bvFail(BV_REASON_PLATFORM, 0,
                    "no permission to use the camera (join the group video, then log in again)");
    return bvFailErrno(BV_REASON_PLATFORM, 0, what, e);
  }

  int failGone(const char* what) { return failStream(what, errno); }

  // No format of the camera has a converter: name what it offers, or say
  // that it offers nothing (a virtual camera that no program feeds).
  int failNoFormat() {
    if (offered_.empty())
      return bvFail(BV_REASON_PLATFORM, 0,
                    "the camera gives no pictures: it offers no format (is a program feeding it?)");
    std::string names;
    for (uint32_t f : offered_)
      names += (names.empty() ? "" : ", ") + fourccText(f);
    return bvFailDetail(BV_REASON_PLATFORM, 0,
                        "the camera offers no format this program can read; it offers",
                        names.c_str());
  }

  // The rate the pipeline wants at a mode: its fastest up to 30 a second,
  // else its slowest; drivers that do not take rates are left as they are.
  void setModeRate(const Cap& c) {
    BvFrameRate now;
    if (bvV4l2CurrentRate(k_, fd_, &now) != 1) return;
    const std::vector<BvFrameRate> rates = bvV4l2FrameRates(
        k_, fd_, c.pixfmt, static_cast<uint32_t>(c.width), static_cast<uint32_t>(c.height));
    const BvFrameRate* best = nullptr;
    double bestFps = 0;
    const BvFrameRate* slowest = nullptr;
    double slowFps = 0;
    for (const BvFrameRate& r : rates) {
      if (!r.num || !r.den) continue;
      const double fps = double(r.den) / double(r.num);
      if (fps <= kWantFps + 0.01 && fps > bestFps) best = &r, bestFps = fps;
      if (!slowest || fps < slowFps) slowest = &r, slowFps = fps;
    }
    if (!best) best = slowest;
    if (best) bvV4l2SetRate(k_, fd_, *best);
  }

  static int describe(uint32_t pixfmt, int w, int h, BvCaptureMediaType* out) {
    const PixelKind* k = kindOf(pixfmt);
    out->subtype = k && k->subtype ? *k->subtype : bvFourccSubtype(k ? k->fourcc : pixfmt);
    out->formatType = BV_FORMAT_VIDEOINFO;
    out->width = w;
    out->height = h;
    return 1;
  }

  void addCap(uint32_t pixfmt, uint32_t w, uint32_t h, bool ranged = false) {
    if (caps_.size() >= kMaxCaps || !usableSize(w, h)) return;
    for (const Cap& c : caps_)
      if (c.pixfmt == pixfmt && c.width == static_cast<int>(w) && c.height == static_cast<int>(h))
        return;
    caps_.push_back(Cap{pixfmt, static_cast<int>(w), static_cast<int>(h), ranged});
  }

  // More capabilities than the capture object keeps (a Raspberry Pi
  // camera's range of sizes for each of a dozen formats): each range is
  // offered as fewer sizes (its ends and the usual four), and when that is
  // still too many the formats take turns, each format's sizes in its own
  // order, so that the 50 kept hold every format's smallest sizes rather
  // than every size of the first two formats.
  void fitCaps() {
    if (caps_.size() <= kKeptCaps) return;
    std::vector<Cap> shortList;
    for (size_t i = 0; i < caps_.size(); ++i) {
      const Cap& c = caps_[i];
      bool keep = !c.ranged;
      for (const auto& wh : kShortSizes)
        keep = keep || (c.width == int(wh[0]) && c.height == int(wh[1]));
      // A range's ends: its first and its last size in the list.
      const bool first = i == 0 || caps_[i - 1].pixfmt != c.pixfmt;
      const bool last = i + 1 == caps_.size() || caps_[i + 1].pixfmt != c.pixfmt;
      if (keep || first || last) shortList.push_back(c);
    }
    if (shortList.size() > kKeptCaps) {
      std::vector<std::vector<Cap>> byFormat;
      for (const Cap& c : shortList) {
        if (byFormat.empty() || byFormat.back().front().pixfmt != c.pixfmt) byFormat.emplace_back();
        byFormat.back().push_back(c);
      }
      std::vector<Cap> turns;
      for (size_t k = 0; turns.size() < kKeptCaps; ++k) {
        bool any = false;
        for (const std::vector<Cap>& f : byFormat)
          if (k < f.size() && turns.size() < kKeptCaps) {
            turns.push_back(f[k]);
            any = true;
          }
        if (!any) break;
      }
      shortList = std::move(turns);
    }
    caps_ = std::move(shortList);
  }

  void listCaps() {
    for (unsigned i = 0; i < kMaxEnum; ++i) {
      v4l2_fmtdesc d{};
      d.index = i;
      d.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      if (k_.ioctl(fd_, VIDIOC_ENUM_FMT, &d) != 0) break;
      if (offered_.size() < kMaxEnum) offered_.push_back(d.pixelformat);
      if (!kindOf(d.pixelformat)) continue; // no converter for it
      bool any = false;
      for (unsigned j = 0; j < kMaxEnum; ++j) {
        v4l2_frmsizeenum s{};
        s.index = j;
        s.pixel_format = d.pixelformat;
        if (k_.ioctl(fd_, VIDIOC_ENUM_FRAMESIZES, &s) != 0) break;
        any = true;
        if (s.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
          addCap(d.pixelformat, s.discrete.width, s.discrete.height);
          continue;
        }
        // Stepwise or continuous: the smallest size, the usual sizes the
        // range allows, and the largest.
        const v4l2_frmsize_stepwise& r = s.stepwise;
        const bool stepped = s.type == V4L2_FRMSIZE_TYPE_STEPWISE;
        const uint32_t stepW = stepped && r.step_width ? r.step_width : 1,
                       stepH = stepped && r.step_height ? r.step_height : 1;
        auto fits = [&](uint32_t w, uint32_t h) {
          return w >= r.min_width && w <= r.max_width && h >= r.min_height && h <= r.max_height &&
                 (w - r.min_width) % stepW == 0 && (h - r.min_height) % stepH == 0;
        };
        const bool range = r.max_width >= r.min_width && r.max_height >= r.min_height;
        if (range) addCap(d.pixelformat, r.min_width, r.min_height, true);
        for (const auto& wh : kUsualSizes)
          if (fits(wh[0], wh[1])) addCap(d.pixelformat, wh[0], wh[1], true);
        if (range) // the largest size on the step
          addCap(d.pixelformat, r.max_width - (r.max_width - r.min_width) % stepW,
                 r.max_height - (r.max_height - r.min_height) % stepH, true);
        break;
      }
      if (!any && readCurrent() && cur_.pixelformat == d.pixelformat)
        addCap(d.pixelformat, cur_.width, cur_.height); // the driver lists no sizes
    }
  }

  bool readCurrent() {
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (k_.ioctl(fd_, VIDIOC_G_FMT, &f) != 0) return false;
    cur_ = f.fmt.pix;
    return true;
  }

  bool mapBuffers() {
    v4l2_requestbuffers rb{};
    rb.count = kWantBuffers;
    rb.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    rb.memory = V4L2_MEMORY_MMAP;
    if (k_.ioctl(fd_, VIDIOC_REQBUFS, &rb) != 0)
      return failStream("the camera gives no buffers", errno) != 0;
    requested_ = true;
    if (rb.count < 1 || rb.count > kMaxBuffers)
      return bvFailFormat(BV_REASON_PLATFORM, 0, "the driver granted %u buffers", rb.count) != 0;
    const size_t need =
        native_.layout == BV_PIX_MJPEG
            ? 1
            : bvFrameBytes(native_.layout, native_.width, native_.height, native_.stride);
    for (unsigned i = 0; i < rb.count; ++i) {
      v4l2_buffer b{};
      b.index = i;
      b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      b.memory = V4L2_MEMORY_MMAP;
      if (k_.ioctl(fd_, VIDIOC_QUERYBUF, &b) != 0)
        return failStream("the driver does not describe its buffers", errno) != 0;
      if (b.length < need || b.length > kMaxBufferBytes || b.m.offset > 0x7fffffffu)
        return bvFailFormat(BV_REASON_PLATFORM, 0,
                            "the driver's buffer of %u bytes cannot hold a frame", b.length) != 0;
      void* p = k_.mmap(b.length, fd_, static_cast<long>(b.m.offset));
      if (!p) return failStream("the camera's buffers cannot be mapped", errno) != 0;
      maps_.push_back(Mapped{p, b.length});
    }
    for (unsigned i = 0; i < rb.count; ++i)
      if (!queue(i)) return failStream("the camera takes no buffers", errno) != 0;
    return true;
  }

  void unmapBuffers() {
    for (const Mapped& m : maps_)
      k_.munmap(m.addr, m.length);
    maps_.clear();
    if (requested_) {
      v4l2_requestbuffers rb{};
      rb.count = 0;
      rb.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      rb.memory = V4L2_MEMORY_MMAP;
      k_.ioctl(fd_, VIDIOC_REQBUFS, &rb);
      requested_ = false;
    }
  }

  bool queue(unsigned i) {
    v4l2_buffer b{};
    b.index = i;
    b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    b.memory = V4L2_MEMORY_MMAP;
    return k_.ioctl(fd_, VIDIOC_QBUF, &b) == 0;
  }

  int lost() override { return lost_ ? 1 : 0; }

  // Streaming thread: wait, dequeue, check, convert and hand over, queue
  // again. When the device goes away (removed: the wait or a dequeue fails
  // for good) the thread ends and the device counts as lost; stop() still
  // cleans up.
  void run() {
    while (!stop_) {
      const int r = k_.waitReadable(fd_, 100);
      if (r < 0) return gone();
      if (r == 0) continue;
      v4l2_buffer b{};
      b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      b.memory = V4L2_MEMORY_MMAP;
      if (k_.ioctl(fd_, VIDIOC_DQBUF, &b) != 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        return gone();
      }
      if (b.index >= maps_.size()) return gone(); // not a buffer of ours: stop trusting the driver
      const Mapped& m = maps_[b.index];
      const bool error = (b.flags & V4L2_BUF_FLAG_ERROR) != 0;
      if (!error && b.bytesused > 0 && b.bytesused <= m.length) {
        const double t = static_cast<double>(b.timestamp.tv_sec) + b.timestamp.tv_usec * 1e-6;
        bvCaptureGraphDeliver(graph_, static_cast<const uint8_t*>(m.addr), b.bytesused, t);
      }
      if (!queue(b.index)) return gone();
    }
  }

  void gone() {
    if (!stop_) lost_ = true;
  }

  const BvV4l2Kernel k_; // a copy: a test swapping the kernel leaves open devices alone
  const int fd_;
  std::vector<Cap> caps_;
  std::vector<uint32_t> offered_; // every pixel format the driver lists
  v4l2_pix_format cur_{};
  BvNativeFormat native_{};
  std::vector<Mapped> maps_;
  bool requested_ = false;
  bool streaming_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<bool> lost_{false};
  BvCaptureGraph* graph_ = nullptr;
  std::thread thread_;
};

bool canStream(const BvV4l2Kernel& k, int fd, std::string* card) {
  v4l2_capability c{};
  if (k.ioctl(fd, VIDIOC_QUERYCAP, &c) != 0) return false;
  const uint32_t caps = (c.capabilities & V4L2_CAP_DEVICE_CAPS) ? c.device_caps : c.capabilities;
  if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) return false;
  if (card) *card = bvV4l2Latin1(reinterpret_cast<const char*>(c.card), sizeof c.card);
  return true;
}

} // namespace

std::vector<BvV4l2Entry> bvV4l2Enumerate() try {
  const BvV4l2Kernel k = bvV4l2Kernel();
  std::vector<BvV4l2Entry> out;
  for (int i = 0; i < kMaxDevices; ++i) {
    char path[32];
    std::snprintf(path, sizeof path, "/dev/video%d", i);
    const int fd = k.open(path, O_RDWR | O_NONBLOCK);
    if (fd < 0) {
      // A camera we may not open (no permission, held open exclusively) is
      // listed all the same, by the name the system gives its first node,
      // so that connecting says why it cannot be used.
      const int e = errno;
      std::string name;
      if ((e == EACCES || e == EPERM || e == EBUSY) && bvV4l2NodeName(path, &name))
        out.push_back(BvV4l2Entry{path, name});
      continue;
    }
    std::string card;
    if (canStream(k, fd, &card))
      out.push_back(BvV4l2Entry{path, card.empty() ? std::string(path) : card});
    k.close(fd);
  }
  return out;
} catch (...) {
  return {};
}

BvCaptureSource* bvV4l2Open(const std::string& path) try {
  const BvV4l2Kernel k = bvV4l2Kernel();
  const int fd = k.open(path.c_str(), O_RDWR | O_NONBLOCK);
  if (fd < 0) {
    const int e = errno;
    if (e == EACCES || e == EPERM)
      return bvFailFormat(BV_REASON_PLATFORM, 0,
                          "no permission to open %s: it is for the group video (join it, e.g. "
                          "sudo usermod -aG video $USER, then log in again)",
                          path.c_str()),
             nullptr;
    if (e == EBUSY)
      return bvFail(BV_REASON_PLATFORM, 0, "the camera is in use by another program"), nullptr;
    if (e == ENOENT || e == ENODEV || e == ENXIO)
      return bvFail(BV_REASON_PLATFORM, 0, "the camera was unplugged"), nullptr;
    return bvFailErrno(BV_REASON_PLATFORM, 0, "the camera cannot be opened", e), nullptr;
  }
  if (!canStream(k, fd, nullptr)) {
    k.close(fd);
    return bvFail(BV_REASON_PLATFORM, 0, "the device no longer captures video (unplugged?)"),
           nullptr;
  }
  return new V4l2Source(k, fd);
} catch (...) {
  return bvFail(BV_REASON_PLATFORM, 0, "no memory for the camera"), nullptr;
}
