// A driver's answers to the control queries, read from the input: each
// query, menu query and value read takes its answer (or a failure) from the
// next bytes. Listing must end, keep every setting within what it says of
// itself, and map every value onto its slider and back inside the range.
#include "platform/cameras/settings_model.h"
#include "platform/cameras/settings_v4l2.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <linux/videodev2.h>

namespace {

const uint8_t* in = nullptr;
size_t left = 0;

bool take(void* out, size_t n) {
  if (left < n) return false;
  std::memcpy(out, in, n);
  in += n;
  left -= n;
  return true;
}

int answer(int fd, unsigned long req, void* arg) {
  (void)fd;
  uint8_t fails = 0;
  if (!take(&fails, 1)) {
    errno = EINVAL;
    return -1;
  }
  if (fails % 7 == 0) {
    static const int errs[] = {EINVAL, ENOTTY, EIO, EBUSY, ENODEV};
    errno = errs[(fails / 7) % 5];
    return -1;
  }
  switch (req) {
  case VIDIOC_QUERY_EXT_CTRL: {
    auto* q = static_cast<v4l2_query_ext_ctrl*>(arg);
    if (!take(q, sizeof *q)) break;
    return 0;
  }
  case VIDIOC_QUERYCTRL: {
    auto* q = static_cast<v4l2_queryctrl*>(arg);
    if (!take(q, sizeof *q)) break;
    return 0;
  }
  case VIDIOC_QUERYMENU: {
    auto* m = static_cast<v4l2_querymenu*>(arg);
    if (!take(m->name, sizeof m->name)) break;
    return 0;
  }
  case VIDIOC_G_CTRL: {
    auto* c = static_cast<v4l2_control*>(arg);
    if (!take(&c->value, sizeof c->value)) break;
    return 0;
  }
  default: break;
  }
  errno = EINVAL;
  return -1;
}

int none(const char*, int) {
  return -1;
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

const BvV4l2Kernel kFuzz = {none, closed, answer, noMap, noUnmap, noWait};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  in = data;
  left = size;
  std::vector<BvSetting> list;
  bvV4l2ListControls(kFuzz, 3, &list);
  if (list.size() > 256) std::abort();
  for (const BvSetting& s : list) {
    if (s.type == BV_SETTING_MENU && s.choices.empty()) std::abort();
    if (s.type != BV_SETTING_INTEGER) continue;
    if (s.max < s.min || s.step < 1) std::abort();
    const int n = bvSettingSliderPositions(s);
    if (n < 0 || n > 1000) std::abort();
    for (int p : {0, n / 2, n, -5, n + 5}) {
      const int32_t v = bvSettingFromPosition(s, p);
      if (v < s.min || v > s.max) std::abort();
      const int back = bvSettingToPosition(s, v);
      if (back < 0 || back > n) std::abort();
    }
    const int32_t c = bvSettingClamp(s, s.value);
    if (c < s.min || c > s.max) std::abort();
  }
  return 0;
}
