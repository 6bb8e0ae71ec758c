// A driver's answers to the frame-size and frame-interval enumerations, read
// from the input: each answer (or a failure) takes the next bytes. The sizes
// a device offers must stay bounded and usable, and the rates bounded,
// usable and without repeats.
#include "platform/cameras.h"
#include "platform/cameras/settings_model.h"
#include "platform/cameras/settings_v4l2.h"
#include "platform/cameras_testing.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <linux/videodev2.h>

namespace {

const uint8_t* in = nullptr;
size_t left = 0;

// Takes all n bytes or none: a short input leaves the cursor where it was and the caller reports a
// failure.
bool take(void* out, size_t n) {
  if (left < n) return false;
  std::memcpy(out, in, n);
  in += n;
  left -= n;
  return true;
}

int fail(int e) {
  errno = e;
  return -1;
}

int answer(int fd, unsigned long req, void* arg) {
  // 3 is the descriptor openOne hands out for /dev/video0, and the one passed directly to
  // bvV4l2FrameRates.
  if (fd != 3) return fail(EBADF);
  switch (req) {
  case VIDIOC_QUERYCAP: {
    auto* c = static_cast<v4l2_capability*>(arg);
    *c = v4l2_capability{};
    c->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    return 0;
  }
  case VIDIOC_ENUM_FMT: {
    auto* f = static_cast<v4l2_fmtdesc*>(arg);
    // Two formats, then EINVAL, which is how a V4L2 enumeration ends.
    if (f->index > 1) return fail(EINVAL);
    f->pixelformat = f->index == 0 ? V4L2_PIX_FMT_YUYV : V4L2_PIX_FMT_MJPEG;
    return 0;
  }
  case VIDIOC_G_FMT: {
    auto* f = static_cast<v4l2_format*>(arg);
    f->fmt.pix = v4l2_pix_format{};
    f->fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
    f->fmt.pix.width = 320;
    f->fmt.pix.height = 240;
    return 0;
  }
  case VIDIOC_ENUM_FRAMESIZES:
  case VIDIOC_ENUM_FRAMEINTERVALS: {
    uint8_t fails = 0;
    // Used-up input fails too, so an enumeration that stops at an error cannot run on for ever. Of
    // the bytes read, multiples of 5 fail: 10 does, 7 goes on.
    if (!take(&fails, 1) || fails % 5 == 0) return fail(EINVAL);
    const bool sizes = req == VIDIOC_ENUM_FRAMESIZES;
    auto* s = static_cast<v4l2_frmsizeenum*>(arg);
    // Both pointers name the same argument; only the one that fits the request is used.
    auto* i = static_cast<v4l2_frmivalenum*>(arg);
    uint32_t type = 0;
    if (!take(&type, sizeof type)) return fail(EINVAL);
    // Mostly the kinds drivers give, now and then anything.
    if (fails % 3) type = 1 + type % 3;
    if (sizes) {
      s->type = type;
      // The stepwise member shares a union with the smaller discrete one, so filling it supplies
      // the data for either kind.
      if (!take(&s->stepwise, sizeof s->stepwise)) return fail(EINVAL);
    } else {
      i->type = type;
      if (!take(&i->stepwise, sizeof i->stepwise)) return fail(EINVAL);
    }
    return 0;
  }
  default: return fail(ENOTTY);
  }
}

int openOne(const char* path, int) {
  return std::strcmp(path, "/dev/video0") == 0 ? 3 : fail(ENOENT);
}
int closed(int) {
  return 0;
}
void* noMap(size_t, int, long) {
  return nullptr;
}
int noUnmap(void*, size_t) {
  return 0;
}
int noWait(int, int) {
  return -1;
}

// Mapping and waiting fail, so only the queries can succeed.
const BvV4l2Kernel kFuzz = {openOne, closed, answer, noMap, noUnmap, noWait};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  in = data;
  left = size;
  // Installed before the device is bound, so that binding already talks to the fake kernel.
  bvV4l2SetKernel(&kFuzz);
  bvVirtualCameraSetCount(0);
  BvCaptureDevice* d = bvCaptureBindDevice(0);
  // Null is an accepted outcome; the rates are then still checked.
  if (d) {
    const int n = bvCaptureCapabilityCount(d);
    if (n < 0 || n > 128) std::abort();
    for (int c = 0; c < n; ++c) {
      BvCaptureMediaType mt{};
      // Every index below the reported count must be readable.
      if (!bvCaptureGetStreamCaps(d, c, &mt)) std::abort();
      if (mt.width < 1 || mt.height < 1 || mt.width > 16384 || mt.height > 16384) std::abort();
    }
    bvCaptureReleaseDevice(d);
  }
  // Reads on from wherever the device queries left the input.
  const std::vector<BvFrameRate> rates = bvV4l2FrameRates(kFuzz, 3, V4L2_PIX_FMT_YUYV, 320, 240);
  if (rates.size() > 32) std::abort();
  for (size_t i = 0; i < rates.size(); ++i) {
    if (!bvFrameRateUsable(rates[i])) std::abort();
    if (bvFrameRateLabel(rates[i]).empty()) std::abort();
    // Comparing with earlier entries only covers each pair once.
    for (size_t j = 0; j < i; ++j)
      if (bvFrameRateEqual(rates[i], rates[j])) std::abort();
  }
  // Withdrawn only after the device has been released.
  bvV4l2SetKernel(nullptr);
  return 0;
}
