// V4L2 controls for the settings frames. Everything the driver answers is
// bounded and checked: the number of controls, ids that must keep growing,
// ranges that must make sense and fit the 32-bit value a control is set
// with, menus of a bounded size. A device that has gone (ENODEV, ENXIO)
// says so instead of looking like one without controls.
#include "platform/cameras/settings_v4l2.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <linux/videodev2.h>

namespace {

constexpr int kMaxControls = 256;
constexpr int64_t kMaxMenuItems = 256;
constexpr unsigned kMaxFormats = 64;
constexpr unsigned kMaxRates = 32;

bool goneErrno() {
  return errno == ENODEV || errno == ENXIO;
}

// What the extended and the older query have in common.
struct Query {
  uint32_t id, type, flags;
  std::string name;
  int64_t min, max, def;
  uint64_t step;
};

// 1 with the control after `after` (0: the first), 0 at the end of the
// list, BV_SETTING_GONE when the device has gone. `ext` falls back to the
// older query once the driver shows it lacks the extended one.
int queryNext(const BvV4l2Kernel& k, int fd, uint32_t after, bool* ext, Query* q) {
  if (*ext) {
    v4l2_query_ext_ctrl c{};
    c.id = after | V4L2_CTRL_FLAG_NEXT_CTRL;
    if (k.ioctl(fd, VIDIOC_QUERY_EXT_CTRL, &c) == 0) {
      *q = Query{c.id,      c.type,    c.flags,         bvV4l2Latin1(c.name, sizeof c.name),
                 c.minimum, c.maximum, c.default_value, c.step};
      return 1;
    }
    if (goneErrno()) return BV_SETTING_GONE;
    if (errno != ENOTTY && after != 0) return 0;
    *ext = false; // never answered: try the older query from the same place
  }
  v4l2_queryctrl c{};
  c.id = after | V4L2_CTRL_FLAG_NEXT_CTRL;
  if (k.ioctl(fd, VIDIOC_QUERYCTRL, &c) != 0) return goneErrno() ? BV_SETTING_GONE : 0;
  *q = Query{c.id,
             c.type,
             c.flags,
             bvV4l2Latin1(reinterpret_cast<char*>(c.name), sizeof c.name),
             c.minimum,
             c.maximum,
             c.default_value,
             static_cast<uint64_t>(c.step)};
  return 1;
}

int32_t fit(int64_t v) {
  return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
}

int readMenu(const BvV4l2Kernel& k, int fd, const Query& q, BvSetting* s) {
  if (q.min < 0 || q.max < q.min) return BV_SETTING_REFUSED;
  const int64_t last = q.max - q.min >= kMaxMenuItems ? q.min + kMaxMenuItems - 1 : q.max;
  for (int64_t i = q.min; i <= last; ++i) {
    v4l2_querymenu m{};
    m.id = q.id;
    m.index = static_cast<uint32_t>(i);
    if (k.ioctl(fd, VIDIOC_QUERYMENU, &m) != 0) {
      if (goneErrno()) return BV_SETTING_GONE;
      continue; // menus may have gaps
    }
    std::string label;
    if (q.type == V4L2_CTRL_TYPE_INTEGER_MENU) {
      label = std::to_string(static_cast<long long>(m.value));
    } else {
      char name[sizeof m.name];
      std::memcpy(name, m.name, sizeof name);
      label = bvV4l2Latin1(name, sizeof name);
    }
    s->choices.push_back(BvSettingChoice{static_cast<int32_t>(i), label});
  }
  return s->choices.empty() ? BV_SETTING_REFUSED : BV_SETTING_DONE;
}

// Turns a query into a setting; BV_SETTING_REFUSED for kinds the frames do
// not show.
int toSetting(const BvV4l2Kernel& k, int fd, const Query& q, BvSetting* s) {
  if (q.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_HAS_PAYLOAD)) return BV_SETTING_REFUSED;
  s->id = q.id;
  s->name = q.name.empty() ? "Control" : q.name;
  s->flags = 0;
  if (q.flags & V4L2_CTRL_FLAG_INACTIVE) s->flags |= BV_SETTING_INACTIVE;
  if (q.flags & V4L2_CTRL_FLAG_READ_ONLY) s->flags |= BV_SETTING_READ_ONLY;
  if (q.flags & V4L2_CTRL_FLAG_GRABBED) s->flags |= BV_SETTING_GRABBED;
  if (q.flags & V4L2_CTRL_FLAG_VOLATILE) s->flags |= BV_SETTING_VOLATILE;
  if (q.flags & V4L2_CTRL_FLAG_WRITE_ONLY) s->flags |= BV_SETTING_WRITE_ONLY;
  switch (q.type) {
  case V4L2_CTRL_TYPE_CTRL_CLASS: s->type = BV_SETTING_HEADING; return BV_SETTING_DONE;
  case V4L2_CTRL_TYPE_BUTTON: s->type = BV_SETTING_BUTTON; return BV_SETTING_DONE;
  case V4L2_CTRL_TYPE_BOOLEAN:
    s->type = BV_SETTING_BOOLEAN;
    s->min = 0;
    s->max = 1;
    s->step = 1;
    s->def = q.def ? 1 : 0;
    return BV_SETTING_DONE;
  case V4L2_CTRL_TYPE_INTEGER:
    if (q.max < q.min) return BV_SETTING_REFUSED;
    s->type = BV_SETTING_INTEGER;
    s->min = fit(q.min);
    s->max = fit(q.max);
    s->step = q.step == 0 ? 1 : (q.step > INT32_MAX ? INT32_MAX : static_cast<int32_t>(q.step));
    s->def = bvSettingClamp(*s, q.def);
    return BV_SETTING_DONE;
  case V4L2_CTRL_TYPE_MENU:
  case V4L2_CTRL_TYPE_INTEGER_MENU: {
    s->type = BV_SETTING_MENU;
    s->min = fit(q.min);
    s->max = fit(q.max);
    s->def = fit(q.def);
    return readMenu(k, fd, q, s);
  }
  default: return BV_SETTING_REFUSED; // 64-bit, strings, bit masks, compound
  }
}

// Automatic modes and the controls they govern while they are on; drivers
// that do not mark those inactive themselves still get them disabled.
struct Governs {
  uint32_t autoId;
  uint32_t governed[3];
  bool (*on)(int32_t value);
};

bool nonZero(int32_t v) {
  return v != 0;
}
bool exposureAuto(int32_t v) {
  return v == V4L2_EXPOSURE_AUTO || v == V4L2_EXPOSURE_APERTURE_PRIORITY;
}
bool irisAuto(int32_t v) {
  return v == V4L2_EXPOSURE_AUTO || v == V4L2_EXPOSURE_SHUTTER_PRIORITY;
}

const Governs kGoverns[] = {
    {V4L2_CID_AUTO_WHITE_BALANCE,
     {V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CID_RED_BALANCE, V4L2_CID_BLUE_BALANCE},
     nonZero},
    {V4L2_CID_AUTOGAIN, {V4L2_CID_GAIN, 0, 0}, nonZero},
    {V4L2_CID_HUE_AUTO, {V4L2_CID_HUE, 0, 0}, nonZero},
    {V4L2_CID_AUTOBRIGHTNESS, {V4L2_CID_BRIGHTNESS, 0, 0}, nonZero},
    {V4L2_CID_FOCUS_AUTO, {V4L2_CID_FOCUS_ABSOLUTE, V4L2_CID_FOCUS_RELATIVE, 0}, nonZero},
    {V4L2_CID_EXPOSURE_AUTO, {V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CID_EXPOSURE, 0}, exposureAuto},
    {V4L2_CID_EXPOSURE_AUTO, {V4L2_CID_IRIS_ABSOLUTE, V4L2_CID_IRIS_RELATIVE, 0}, irisAuto},
};

void markGoverned(std::vector<BvSetting>* list) {
  for (const Governs& g : kGoverns) {
    const BvSetting* a = nullptr;
    for (const BvSetting& s : *list)
      if (s.id == g.autoId && s.type != BV_SETTING_HEADING) a = &s;
    if (!a || !g.on(a->value)) continue;
    for (BvSetting& s : *list)
      for (uint32_t id : g.governed)
        if (id && s.id == id) s.flags |= BV_SETTING_INACTIVE;
  }
}

} // namespace

std::string bvV4l2Latin1(const char* s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n && s[i];) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < n &&
               (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
      const unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      out += cp < 0x100 ? static_cast<char>(cp) : '?';
      i += 2;
    } else {
      out += '?';
      ++i;
      while (i < n && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        ++i;
    }
  }
  return out;
}

int bvV4l2ListControls(const BvV4l2Kernel& k, int fd, std::vector<BvSetting>* out) try {
  out->clear();
  bool ext = true;
  uint32_t after = 0;
  for (int n = 0; n < kMaxControls; ++n) {
    Query q{};
    const int r = queryNext(k, fd, after, &ext, &q);
    if (r == BV_SETTING_GONE) return BV_SETTING_GONE;
    if (r == 0) break;
    q.id &= ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
    if (q.id <= after) break; // a driver going round in circles
    after = q.id;
    BvSetting s;
    const int t = toSetting(k, fd, q, &s);
    if (t == BV_SETTING_GONE) return BV_SETTING_GONE;
    if (t != BV_SETTING_DONE) continue;
    if (s.type != BV_SETTING_HEADING && s.type != BV_SETTING_BUTTON) {
      v4l2_control c{};
      c.id = s.id;
      if (!(s.flags & BV_SETTING_WRITE_ONLY) && k.ioctl(fd, VIDIOC_G_CTRL, &c) == 0) {
        s.value = c.value;
      } else {
        if (!(s.flags & BV_SETTING_WRITE_ONLY) && goneErrno()) return BV_SETTING_GONE;
        s.value = s.def; // unreadable just now: show what it starts with
      }
      if (s.type == BV_SETTING_BOOLEAN) s.value = s.value ? 1 : 0;
    }
    out->push_back(std::move(s));
  }
  // A heading with nothing under it shows nothing.
  std::vector<BvSetting> kept;
  for (size_t i = 0; i < out->size(); ++i)
    if ((*out)[i].type != BV_SETTING_HEADING ||
        (i + 1 < out->size() && (*out)[i + 1].type != BV_SETTING_HEADING))
      kept.push_back(std::move((*out)[i]));
  out->swap(kept);
  markGoverned(out);
  return BV_SETTING_DONE;
} catch (...) { // out of memory: as if the device listed nothing
  out->clear();
  return BV_SETTING_REFUSED;
}

int bvV4l2SetControl(const BvV4l2Kernel& k, int fd, uint32_t id, int32_t value) {
  v4l2_control c{};
  c.id = id;
  c.value = value;
  if (k.ioctl(fd, VIDIOC_S_CTRL, &c) == 0) return BV_SETTING_DONE;
  return goneErrno() ? BV_SETTING_GONE : BV_SETTING_REFUSED;
}

std::map<uint32_t, std::string> bvV4l2FormatNames(const BvV4l2Kernel& k, int fd) {
  std::map<uint32_t, std::string> out;
  for (unsigned i = 0; i < kMaxFormats; ++i) {
    v4l2_fmtdesc d{};
    d.index = i;
    d.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (k.ioctl(fd, VIDIOC_ENUM_FMT, &d) != 0) break;
    std::string name =
        bvV4l2Latin1(reinterpret_cast<const char*>(d.description), sizeof d.description);
    if (name.empty()) {
      char code[5];
      for (int b = 0; b < 4; ++b) {
        const char ch = static_cast<char>((d.pixelformat >> (8 * b)) & 0xFF);
        code[b] = ch >= 0x20 && ch < 0x7F ? ch : '?';
      }
      code[4] = '\0';
      name = code;
    }
    out.emplace(d.pixelformat, name);
  }
  return out;
}

namespace {

// a <= b as fractions (terms below 2^32, so the products fit).
bool notAfter(const BvFrameRate& a, const BvFrameRate& b) {
  return uint64_t(a.num) * b.den <= uint64_t(b.num) * a.den;
}

// Whether x lies a whole number of steps from min: (x - min) / step =
// (x.num min.den - min.num x.den) step.den / (x.den min.den step.num).
bool onStep(const BvFrameRate& x, const BvFrameRate& min, const BvFrameRate& step) {
  using u128 = unsigned __int128;
  const u128 top = (u128(x.num) * min.den - u128(min.num) * x.den) * step.den;
  const u128 bottom = u128(x.den) * min.den * step.num;
  return bottom != 0 && top % bottom == 0;
}

void addRate(std::vector<BvFrameRate>* out, const BvFrameRate& r) {
  if (!bvFrameRateUsable(r) || out->size() >= kMaxRates) return;
  for (const BvFrameRate& have : *out)
    if (bvFrameRateEqual(have, r)) return;
  out->push_back(r);
}

BvFrameRate rateOf(const v4l2_fract& f) {
  return BvFrameRate{f.numerator, f.denominator};
}

} // namespace

std::vector<BvFrameRate> bvV4l2FrameRates(const BvV4l2Kernel& k, int fd, uint32_t pixfmt,
                                          uint32_t width, uint32_t height) try {
  std::vector<BvFrameRate> out;
  for (unsigned i = 0; i < kMaxRates; ++i) {
    v4l2_frmivalenum e{};
    e.index = i;
    e.pixel_format = pixfmt;
    e.width = width;
    e.height = height;
    if (k.ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &e) != 0) break;
    if (e.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
      addRate(&out, rateOf(e.discrete));
      continue;
    }
    if (i != 0 || (e.type != V4L2_FRMIVAL_TYPE_STEPWISE && e.type != V4L2_FRMIVAL_TYPE_CONTINUOUS))
      break; // a range comes alone, as the first answer
    const BvFrameRate lo = rateOf(e.stepwise.min), hi = rateOf(e.stepwise.max);
    BvFrameRate step = rateOf(e.stepwise.step);
    if (!bvFrameRateUsable(lo) || !bvFrameRateUsable(hi) || !notAfter(lo, hi)) break;
    const bool stepped = e.type == V4L2_FRMIVAL_TYPE_STEPWISE && step.num != 0 && step.den != 0;
    static const BvFrameRate kUsual[] = {{1, 60}, {1, 50}, {1, 30}, {1, 25}, {1, 24},
                                         {1, 20}, {1, 15}, {1, 10}, {2, 15}, {1, 5}};
    addRate(&out, lo);
    for (const BvFrameRate& r : kUsual)
      if (notAfter(lo, r) && notAfter(r, hi) && (!stepped || onStep(r, lo, step))) addRate(&out, r);
    addRate(&out, hi);
    std::stable_sort(out.begin(), out.end(), [](const BvFrameRate& a, const BvFrameRate& b) {
      return !notAfter(b, a); // shorter interval first
    });
    break;
  }
  return out;
} catch (...) { // out of memory: as if it listed none
  return {};
}

int bvV4l2CurrentRate(const BvV4l2Kernel& k, int fd, BvFrameRate* out) {
  v4l2_streamparm p{};
  p.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (k.ioctl(fd, VIDIOC_G_PARM, &p) != 0) return goneErrno() ? BV_SETTING_GONE : 0;
  if (!(p.parm.capture.capability & V4L2_CAP_TIMEPERFRAME)) return 0;
  const BvFrameRate r = rateOf(p.parm.capture.timeperframe);
  if (!bvFrameRateUsable(r)) return 0;
  *out = r;
  return 1;
}

int bvV4l2SetRate(const BvV4l2Kernel& k, int fd, const BvFrameRate& r) {
  if (!bvFrameRateUsable(r)) return BV_SETTING_REFUSED;
  v4l2_streamparm p{};
  p.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  p.parm.capture.timeperframe.numerator = r.num;
  p.parm.capture.timeperframe.denominator = r.den;
  if (k.ioctl(fd, VIDIOC_S_PARM, &p) != 0)
    return goneErrno() ? BV_SETTING_GONE : BV_SETTING_REFUSED;
  // What the driver made of it; drivers round to what their clock allows.
  const BvFrameRate got = rateOf(p.parm.capture.timeperframe);
  if (!bvFrameRateUsable(got)) return BV_SETTING_REFUSED;
  const double want = double(r.num) / r.den, have = double(got.num) / got.den;
  return std::fabs(have - want) <= 0.01 * want ? BV_SETTING_DONE : BV_SETTING_REFUSED;
}
