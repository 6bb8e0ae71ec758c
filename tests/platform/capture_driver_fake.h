// A fake of the kernel under the V4L2 backend that answers as named drivers
// do (no camera exists on a test machine): a device node's format and frame
// interval belong to the device, not to an open file, so they stay from
// one open to the next and from one program to the next; sizes are
// discrete lists or stepwise ranges; intervals are listed per mode; a node
// another program streams from answers EBUSY at REQBUFS (as uvcvideo does),
// a node of the group video answers EACCES at open; a loopback node without
// a producer lists no format. Frames are the current format's bytes of a
// flat mid-grey picture, paced by the poll.
#pragma once

#include "platform/cameras.h"
#include "platform/cameras_testing.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <linux/videodev2.h>

namespace capture_fake {

struct Mode {
  uint32_t w, h;
  std::vector<uint32_t> fps; // offered rates, the driver's order (1 / fps intervals)
};

struct Format {
  uint32_t fourcc;
  const char* description;
  std::vector<Mode> modes; // discrete sizes, or
  bool stepwise = false;   // one range, with the rates of modes[0]
  v4l2_frmsize_stepwise range{};
};

struct Node {
  std::string path;
  std::string card;
  std::vector<Format> formats;
  // The device's state, kept across opens.
  uint32_t fourcc = 0, width = 0, height = 0;
  uint32_t fps = 30;
  bool timePerFrame = true;
  // How the node answers.
  int openErrno = 0;        // EACCES: the group video only
  bool heldByOther = false; // another program streams: REQBUFS EBUSY
  bool captureNode = true;  // metadata nodes capture nothing
  bool sysfsFirstNode = true;
  // Streaming.
  bool streaming = false;
  std::vector<std::vector<uint8_t>> bufs;
  std::deque<unsigned> queued;
  int opens = 0, sfmt = 0, sparm = 0;
  std::vector<std::string> log; // S_FMT and S_PARM as asked
};

inline std::mutex& lock() {
  static std::mutex m;
  return m;
}
inline std::vector<Node>& nodes() {
  static std::vector<Node> n;
  return n;
}

inline int fail(int e) {
  errno = e;
  return -1;
}

inline Node* byFd(int fd) {
  const int i = fd - 200;
  return i >= 0 && i < static_cast<int>(nodes().size()) ? &nodes()[static_cast<size_t>(i)]
                                                        : nullptr;
}

inline const Format* formatOf(const Node& n, uint32_t fourcc) {
  for (const Format& f : n.formats)
    if (f.fourcc == fourcc) return &f;
  return nullptr;
}

inline size_t frameBytes(uint32_t fourcc, uint32_t w, uint32_t h) {
  switch (fourcc) {
  case V4L2_PIX_FMT_YUYV:
  case V4L2_PIX_FMT_UYVY: return size_t(w) * h * 2;
  case V4L2_PIX_FMT_GREY: return size_t(w) * h;
  case V4L2_PIX_FMT_NV12:
  case V4L2_PIX_FMT_NV21:
  case V4L2_PIX_FMT_YUV420:
  case V4L2_PIX_FMT_YVU420: return size_t(w) * h * 3 / 2;
  case V4L2_PIX_FMT_RGB24:
  case V4L2_PIX_FMT_BGR24: return size_t(w) * h * 3;
  default: return size_t(w) * h * 2; // compressed: the driver's upper bound
  }
}

inline uint32_t bytesPerLine(uint32_t fourcc, uint32_t w) {
  switch (fourcc) {
  case V4L2_PIX_FMT_YUYV:
  case V4L2_PIX_FMT_UYVY: return w * 2;
  case V4L2_PIX_FMT_RGB24:
  case V4L2_PIX_FMT_BGR24: return w * 3;
  case V4L2_PIX_FMT_MJPEG:
  case V4L2_PIX_FMT_JPEG:
  case V4L2_PIX_FMT_H264: return 0;
  default: return w; // luma of the planar formats, GREY
  }
}

inline void pix(const Node& n, v4l2_pix_format* p) {
  *p = v4l2_pix_format{};
  p->width = n.width;
  p->height = n.height;
  p->pixelformat = n.fourcc;
  p->field = V4L2_FIELD_NONE;
  p->bytesperline = bytesPerLine(n.fourcc, n.width);
  p->sizeimage = static_cast<uint32_t>(frameBytes(n.fourcc, n.width, n.height));
}

// What a driver makes of a size: the nearest it has (uvcvideo, and the
// range's step for stepwise drivers).
inline void nearest(const Format& f, uint32_t* w, uint32_t* h) {
  if (f.stepwise) {
    const v4l2_frmsize_stepwise& r = f.range;
    *w = std::clamp(*w, r.min_width, r.max_width);
    *h = std::clamp(*h, r.min_height, r.max_height);
    *w -= (*w - r.min_width) % std::max(1u, r.step_width);
    *h -= (*h - r.min_height) % std::max(1u, r.step_height);
    return;
  }
  const Mode* best = &f.modes[0];
  long bestD = -1;
  for (const Mode& m : f.modes) {
    const long d = std::labs(long(m.w) - long(*w)) + std::labs(long(m.h) - long(*h));
    if (bestD < 0 || d < bestD) best = &m, bestD = d;
  }
  *w = best->w;
  *h = best->h;
}

inline const std::vector<uint32_t>* ratesOf(const Node& n, uint32_t fourcc, uint32_t w,
                                            uint32_t h) {
  const Format* f = formatOf(n, fourcc);
  if (!f) return nullptr;
  if (f->stepwise) return &f->modes[0].fps;
  for (const Mode& m : f->modes)
    if (m.w == w && m.h == h) return &m.fps;
  return nullptr;
}

inline int fakeOpen(const char* path, int) {
  std::lock_guard<std::mutex> lk(lock());
  for (size_t i = 0; i < nodes().size(); ++i) {
    Node& n = nodes()[i];
    if (n.path != path) continue;
    if (n.openErrno) return fail(n.openErrno);
    ++n.opens;
    return 200 + static_cast<int>(i);
  }
  return fail(ENOENT);
}

inline int fakeClose(int) {
  return 0;
}

inline int fakeIoctl(int fd, unsigned long req, void* arg) {
  std::lock_guard<std::mutex> lk(lock());
  Node* n = byFd(fd);
  if (!n) return fail(EBADF);
  switch (req) {
  case VIDIOC_QUERYCAP: {
    auto* c = static_cast<v4l2_capability*>(arg);
    *c = v4l2_capability{};
    std::memcpy(c->card, n->card.data(), std::min(n->card.size(), sizeof c->card - 1));
    c->device_caps = n->captureNode ? V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING
                                    : V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
    c->capabilities = c->device_caps | V4L2_CAP_DEVICE_CAPS;
    return 0;
  }
  case VIDIOC_ENUM_FMT: {
    auto* d = static_cast<v4l2_fmtdesc*>(arg);
    if (d->index >= n->formats.size()) return fail(EINVAL);
    const Format& f = n->formats[d->index];
    d->pixelformat = f.fourcc;
    std::snprintf(reinterpret_cast<char*>(d->description), sizeof d->description, "%s",
                  f.description);
    return 0;
  }
  case VIDIOC_ENUM_FRAMESIZES: {
    auto* s = static_cast<v4l2_frmsizeenum*>(arg);
    const Format* f = formatOf(*n, s->pixel_format);
    if (!f) return fail(EINVAL);
    if (f->stepwise) {
      if (s->index > 0) return fail(EINVAL);
      s->type = V4L2_FRMSIZE_TYPE_STEPWISE;
      s->stepwise = f->range;
      return 0;
    }
    if (s->index >= f->modes.size()) return fail(EINVAL);
    s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
    s->discrete.width = f->modes[s->index].w;
    s->discrete.height = f->modes[s->index].h;
    return 0;
  }
  case VIDIOC_ENUM_FRAMEINTERVALS: {
    auto* iv = static_cast<v4l2_frmivalenum*>(arg);
    const std::vector<uint32_t>* r = ratesOf(*n, iv->pixel_format, iv->width, iv->height);
    if (!r || iv->index >= r->size()) return fail(EINVAL);
    iv->type = V4L2_FRMIVAL_TYPE_DISCRETE;
    iv->discrete.numerator = 1;
    iv->discrete.denominator = (*r)[iv->index];
    return 0;
  }
  case VIDIOC_G_FMT: {
    auto* f = static_cast<v4l2_format*>(arg);
    if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return fail(EINVAL);
    pix(*n, &f->fmt.pix);
    return 0;
  }
  case VIDIOC_S_FMT: {
    auto* f = static_cast<v4l2_format*>(arg);
    if (n->streaming || n->heldByOther) return fail(EBUSY);
    ++n->sfmt;
    // Drivers answer an unknown pixel format with the one they hold.
    const Format* fm = formatOf(*n, f->fmt.pix.pixelformat);
    if (!fm) fm = formatOf(*n, n->fourcc);
    if (!fm) return fail(EINVAL);
    uint32_t w = f->fmt.pix.width, h = f->fmt.pix.height;
    nearest(*fm, &w, &h);
    n->fourcc = fm->fourcc;
    n->width = w;
    n->height = h;
    char line[64];
    std::snprintf(line, sizeof line, "S_FMT %.4s %ux%u", reinterpret_cast<const char*>(&n->fourcc),
                  w, h);
    n->log.push_back(line);
    // uvcvideo keeps the rate when the mode has it, else takes the mode's first.
    const std::vector<uint32_t>* r = ratesOf(*n, n->fourcc, w, h);
    if (r && !r->empty() && std::find(r->begin(), r->end(), n->fps) == r->end()) n->fps = (*r)[0];
    pix(*n, &f->fmt.pix);
    return 0;
  }
  case VIDIOC_G_PARM:
  case VIDIOC_S_PARM: {
    auto* p = static_cast<v4l2_streamparm*>(arg);
    if (p->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return fail(EINVAL);
    if (!n->timePerFrame) {
      if (req == VIDIOC_S_PARM) return fail(ENOTTY);
      p->parm.capture = v4l2_captureparm{};
      return 0;
    }
    if (req == VIDIOC_S_PARM) {
      if (n->streaming) return fail(EBUSY);
      const v4l2_fract t = p->parm.capture.timeperframe;
      const std::vector<uint32_t>* r = ratesOf(*n, n->fourcc, n->width, n->height);
      if (t.numerator && r && !r->empty()) {
        const double want = double(t.denominator) / t.numerator;
        uint32_t best = (*r)[0];
        for (uint32_t f : *r)
          if (std::abs(f - want) < std::abs(best - want)) best = f;
        n->fps = best;
      }
      ++n->sparm;
      n->log.push_back("S_PARM 1/" + std::to_string(n->fps));
    }
    p->parm.capture = v4l2_captureparm{};
    p->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
    p->parm.capture.timeperframe = v4l2_fract{1, n->fps};
    return 0;
  }
  case VIDIOC_REQBUFS: {
    auto* r = static_cast<v4l2_requestbuffers*>(arg);
    if (n->heldByOther) return fail(EBUSY);
    if (r->count == 0) {
      n->bufs.clear();
      n->queued.clear();
      return 0;
    }
    r->count = std::min<uint32_t>(r->count, 8);
    n->bufs.assign(r->count, std::vector<uint8_t>(frameBytes(n->fourcc, n->width, n->height)));
    return 0;
  }
  case VIDIOC_QUERYBUF: {
    auto* b = static_cast<v4l2_buffer*>(arg);
    if (b->index >= n->bufs.size()) return fail(EINVAL);
    b->length = static_cast<uint32_t>(n->bufs[b->index].size());
    b->m.offset = b->index * 0x100000u;
    return 0;
  }
  case VIDIOC_QBUF: {
    auto* b = static_cast<v4l2_buffer*>(arg);
    if (b->index >= n->bufs.size()) return fail(EINVAL);
    n->queued.push_back(b->index);
    return 0;
  }
  case VIDIOC_DQBUF: {
    auto* b = static_cast<v4l2_buffer*>(arg);
    if (!n->streaming || n->queued.empty()) return fail(EAGAIN);
    const unsigned i = n->queued.front();
    n->queued.pop_front();
    std::vector<uint8_t>& buf = n->bufs[i];
    // Mid grey in every layout: luma 128 (GREY too), chroma 128.
    std::fill(buf.begin(), buf.end(), uint8_t(128));
    b->index = i;
    b->bytesused = static_cast<uint32_t>(buf.size());
    b->flags = 0;
    return 0;
  }
  case VIDIOC_STREAMON:
    if (n->heldByOther) return fail(EBUSY);
    n->streaming = true;
    return 0;
  case VIDIOC_STREAMOFF:
    n->streaming = false;
    n->queued.clear();
    return 0;
  default: return fail(ENOTTY);
  }
}

inline void* fakeMmap(size_t length, int fd, long offset) {
  std::lock_guard<std::mutex> lk(lock());
  Node* n = byFd(fd);
  if (!n) return nullptr;
  const size_t i = static_cast<size_t>(offset) / 0x100000u;
  if (i >= n->bufs.size() || length > n->bufs[i].size()) return nullptr;
  return n->bufs[i].data();
}

inline int fakeMunmap(void*, size_t) {
  return 0;
}

inline int fakeWait(int fd, int timeoutMs) {
  std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 5)));
  std::lock_guard<std::mutex> lk(lock());
  Node* n = byFd(fd);
  if (!n) return -1;
  return n->streaming && !n->queued.empty() ? 1 : 0;
}

inline int fakeNodeName(const char* path, char* out, size_t size) {
  std::lock_guard<std::mutex> lk(lock());
  for (const Node& n : nodes())
    if (n.path == path && n.sysfsFirstNode) {
      std::snprintf(out, size, "%s", n.card.c_str());
      return 1;
    }
  return 0;
}

// Installs the fake with these nodes (and no virtual cameras' help needed).
inline void install(std::vector<Node> list) {
  {
    std::lock_guard<std::mutex> lk(lock());
    nodes() = std::move(list);
  }
  static const BvV4l2Kernel k = {fakeOpen, fakeClose, fakeIoctl, fakeMmap, fakeMunmap, fakeWait};
  bvV4l2SetKernel(&k);
  bvV4l2SetNodeName(fakeNodeName);
}

inline void uninstall() {
  bvV4l2SetKernel(nullptr);
  bvV4l2SetNodeName(nullptr);
  std::lock_guard<std::mutex> lk(lock());
  nodes().clear();
}

template <class F> auto with(size_t i, F f) {
  std::lock_guard<std::mutex> lk(lock());
  return f(nodes()[i]);
}

// ---- The devices, as their drivers list them --------------------------------

// A full-HD USB webcam (uvcvideo): H264, MJPG and YUYV; YUYV at 30 only up to
// 640 x 480.
inline Node fullHdWebcam(const char* path = "/dev/video0") {
  Node n;
  n.path = path;
  n.card = "HD Pro Webcam C920";
  const std::vector<uint32_t> all = {30, 24, 20, 15, 10, 7, 5};
  n.formats = {
      {V4L2_PIX_FMT_YUYV,
       "YUYV 4:2:2",
       {{640, 480, all}, {160, 90, all}, {320, 240, all}, {1280, 720, {10, 7, 5}}}},
      {V4L2_PIX_FMT_H264, "H.264", {{1920, 1080, all}, {1280, 720, all}, {640, 480, all}}},
      {V4L2_PIX_FMT_MJPEG,
       "Motion-JPEG",
       {{640, 480, all}, {320, 240, all}, {1280, 720, all}, {1920, 1080, all}}},
  };
  n.fourcc = V4L2_PIX_FMT_YUYV;
  n.width = 640;
  n.height = 480;
  n.fps = 30;
  return n;
}

// A capture stick at 1920 x 1080 only (MS2109): MJPG and YUYV, no 320 x 240.
inline Node hdmiStick(const char* path = "/dev/video0") {
  Node n;
  n.path = path;
  n.card = "USB Video: USB Video";
  n.formats = {
      {V4L2_PIX_FMT_MJPEG, "Motion-JPEG", {{1920, 1080, {30}}, {1280, 720, {60, 30}}}},
      {V4L2_PIX_FMT_NV12, "Y/UV 4:2:0", {{1920, 1080, {30}}, {1280, 720, {30}}}},
  };
  n.fourcc = V4L2_PIX_FMT_MJPEG;
  n.width = 1920;
  n.height = 1080;
  return n;
}

// A laptop camera's IR node: GREY 640 x 360 only.
inline Node irNode(const char* path = "/dev/video2") {
  Node n;
  n.path = path;
  n.card = "Integrated Camera: Integrated I";
  n.formats = {{V4L2_PIX_FMT_GREY, "8-bit Greyscale", {{640, 360, {30, 15}}}}};
  n.fourcc = V4L2_PIX_FMT_GREY;
  n.width = 640;
  n.height = 360;
  return n;
}

// A Raspberry Pi camera (bcm2835-v4l2): stepwise sizes for each format, the
// driver starting in YU12.
inline Node piCamera(const char* path = "/dev/video0") {
  Node n;
  n.path = path;
  n.card = "mmal service 16.1";
  const v4l2_frmsize_stepwise r{32, 2592, 2, 16, 1944, 2};
  const std::vector<uint32_t> fps = {90, 60, 30, 15};
  n.formats = {
      {V4L2_PIX_FMT_YUV420, "Planar YUV 4:2:0", {{0, 0, fps}}, true, r},
      {V4L2_PIX_FMT_YUYV, "YUYV 4:2:2", {{0, 0, fps}}, true, r},
      {V4L2_PIX_FMT_RGB24, "24-bit RGB 8-8-8", {{0, 0, fps}}, true, r},
      {V4L2_PIX_FMT_JPEG, "JFIF JPEG", {{0, 0, fps}}, true, r},
      {V4L2_PIX_FMT_H264, "H.264", {{0, 0, fps}}, true, r},
      {V4L2_PIX_FMT_MJPEG, "Motion-JPEG", {{0, 0, fps}}, true, r},
      {V4L2_PIX_FMT_YVYU, "YVYU 4:2:2", {{0, 0, fps}}, true, r},
      {V4L2_PIX_FMT_VYUY, "VYUY 4:2:2", {{0, 0, fps}}, true, r},
      {V4L2_PIX_FMT_UYVY, "UYVY 4:2:2", {{0, 0, fps}}, true, r},
      {V4L2_PIX_FMT_NV12, "Y/CbCr 4:2:0", {{0, 0, fps}}, true, r},
      {V4L2_PIX_FMT_BGR24, "24-bit BGR 8-8-8", {{0, 0, fps}}, true, r},
      {V4L2_PIX_FMT_YVU420, "Planar YVU 4:2:0", {{0, 0, fps}}, true, r},
      {V4L2_PIX_FMT_NV21, "Y/CrCb 4:2:0", {{0, 0, fps}}, true, r},
      {V4L2_PIX_FMT_BGR32, "32-bit XBGR 8-8-8-8", {{0, 0, fps}}, true, r},
  };
  n.fourcc = V4L2_PIX_FMT_YUV420;
  n.width = 1024;
  n.height = 768;
  n.fps = 90;
  return n;
}

// A loopback camera (v4l2loopback) that no program feeds: no format.
inline Node idleLoopback(const char* path = "/dev/video0") {
  Node n;
  n.path = path;
  n.card = "Dummy video device (0x0000)";
  n.fourcc = 0;
  return n;
}

} // namespace capture_fake
