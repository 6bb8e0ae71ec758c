// Settings frames of the capture devices under test: a fake V4L2 camera
// with controls of every kind (behind the kernel interface), steps run one
// per idle point of the open frame, and helpers that find a control's row
// by its name and act on it with injected input.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <linux/videodev2.h>

#include "platform/cameras.h"
#include "platform/cameras_testing.h"
#include "platform/menus.h"
#include "platform/standard_controls.h"
#include "platform/testing_dialogs.h"
#include "tests/platform/user_recorder.h"

namespace capset {

// standardCamera fills this by position, so a field added or moved here shifts the values of its
// whole table. The last field may be left out there, and then the control accepts being set.
struct Control {
  uint32_t id;
  uint32_t type;
  std::string name;
  int64_t min, max, step, def;
  uint32_t flags;
  int32_t value;
  std::map<uint32_t, std::string> menu; // index -> name, gaps allowed
  bool refuses = false;                 // S_CTRL fails with EIO
};

// One camera at /dev/video0: YUYV 320 x 240 and 640 x 480, MJPEG 640 x 480.
struct Camera {
  // The order does not matter, since next() searches for the lowest fitting id. find() returns
  // pointers into this vector, so adding or removing controls makes them invalid.
  std::vector<Control> controls;
  // When false, the extended query fails with ENOTTY, as on a kernel that does not know it, and
  // only the older VIDIOC_QUERYCTRL describes the controls.
  bool ext = true;                    // answers the extended query
  bool gone = false;                  // unplugged: every call fails with ENODEV
  bool refuseFormat = false;          // S_FMT keeps the old format
  int32_t measuredTemperature = 4600; // what automatic white balance found
  // Each S_CTRL on a known id, in order. It is noted before any check, so refused, busy and
  // out-of-range attempts are in here too.
  std::vector<std::pair<uint32_t, int32_t>> sets;
  // Counts requests, including those that refuseFormat turns down.
  int formatSets = 0;
  v4l2_pix_format cur{};
  // Frame sizes and intervals in place of the standard ones when set; the
  // intervals are not enumerable (ENOTTY) without.
  std::function<int(v4l2_frmsizeenum*)> sizes;
  // The result is handed back as the ioctl's own, so a function set here has to report its end or
  // an error through fail().
  std::function<int(v4l2_frmivalenum*)> intervals;
  // The frame interval: settable with V4L2_CAP_TIMEPERFRAME; a format
  // switch puts it back to 1/30 as many drivers do; `adjust` is what the
  // driver makes of an asked interval.
  bool timePerFrame = false;
  // Seconds per frame as a fraction, so 1/30 is 30 frames a second.
  v4l2_fract interval{1, 30};
  std::function<void(v4l2_fract*)> adjust;
  std::vector<std::string> calls; // S_FMT and S_PARM, in order

  Control* find(uint32_t id) {
    for (Control& c : controls)
      if (c.id == id) return &c;
    return nullptr;
  }
};

// Guards camera(). The mutex is not recursive and ioctlOf takes it, so code that holds it must not
// call anything that ends up in the fake kernel. Being a static of an inline function, it is one
// mutex for all test sources that include this header.
inline std::mutex& lock() {
  static std::mutex m;
  return m;
}
// One camera for the whole program, because the kernel's function pointers have no room for a
// context. Hold lock() while using the reference.
inline Camera& camera() {
  static Camera c;
  return c;
}

inline int fail(int e) {
  errno = e;
  return -1;
}

// YUYV takes 2 bytes a pixel, so 320 x 240 gives lines of 640 bytes and images of 153600. A
// compressed format has no line length, hence 0, and its image size is only room for a frame.
inline void setFormat(Camera& c, uint32_t pixfmt, uint32_t w, uint32_t h) {
  c.cur = v4l2_pix_format{};
  c.cur.pixelformat = pixfmt;
  c.cur.width = w;
  c.cur.height = h;
  c.cur.bytesperline = pixfmt == V4L2_PIX_FMT_YUYV ? 2 * w : 0;
  c.cur.sizeimage = pixfmt == V4L2_PIX_FMT_YUYV ? 2 * w * h : w * h;
}

// What automatic white balance does to the temperature's flags.
inline uint32_t flagsOf(Camera& cam, const Control& c) {
  // Worked out at each query and not stored, so the inactive flag follows the automatic switch at
  // once, in both directions.
  uint32_t f = c.flags;
  if (c.id == V4L2_CID_WHITE_BALANCE_TEMPERATURE) {
    const Control* a = cam.find(V4L2_CID_AUTO_WHITE_BALANCE);
    if (a && a->value) f |= V4L2_CTRL_FLAG_INACTIVE;
  }
  return f;
}

// With the "next" flag this finds the lowest id above the given one, without it the exact id.
// Asking for 0 with the flag gives the first control, and null means there is none.
inline const Control* next(Camera& cam, uint32_t id) {
  const bool after = (id & V4L2_CTRL_FLAG_NEXT_CTRL) != 0;
  // The flags sit in the high bits of the id and would put it above every control if they stayed
  // in the comparison.
  id &= ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
  const Control* best = nullptr;
  for (const Control& c : cam.controls) {
    if (after ? c.id <= id : c.id != id) continue;
    if (!best || c.id < best->id) best = &c;
  }
  return best;
}

// The whole request runs under the lock, so a test that changes the camera through withCamera
// never does so in the middle of an answer.
inline int ioctlOf(int fd, unsigned long req, void* arg) {
  std::lock_guard<std::mutex> lk(lock());
  Camera& cam = camera();
  // 100 is the one descriptor openOf gives out.
  if (fd != 100) return fail(EBADF);
  if (cam.gone) return fail(ENODEV);
  switch (req) {
  case VIDIOC_QUERYCAP: {
    auto* c = static_cast<v4l2_capability*>(arg);
    *c = v4l2_capability{};
    std::memcpy(c->card, "Fake Camera", 11);
    c->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    return 0;
  }
  case VIDIOC_ENUM_FMT: {
    auto* f = static_cast<v4l2_fmtdesc*>(arg);
    static const uint32_t fmts[] = {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG};
    static const char* names[] = {"YUYV 4:2:2", "Motion-JPEG"};
    if (f->index >= 2) return fail(EINVAL);
    f->pixelformat = fmts[f->index];
    std::memset(f->description, 0, sizeof f->description);
    std::memcpy(f->description, names[f->index], std::strlen(names[f->index]));
    return 0;
  }
  case VIDIOC_ENUM_FRAMESIZES: {
    auto* s = static_cast<v4l2_frmsizeenum*>(arg);
    if (cam.sizes) return cam.sizes(s);
    // Any format other than YUYV is treated like MJPEG and has the single size 640 x 480.
    const bool yuyv = s->pixel_format == V4L2_PIX_FMT_YUYV;
    if (s->index >= (yuyv ? 2u : 1u)) return fail(EINVAL);
    s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
    s->discrete.width = yuyv && s->index == 0 ? 320 : 640;
    s->discrete.height = yuyv && s->index == 0 ? 240 : 480;
    return 0;
  }
  case VIDIOC_G_FMT: static_cast<v4l2_format*>(arg)->fmt.pix = cam.cur; return 0;
  case VIDIOC_S_FMT: {
    auto* f = static_cast<v4l2_format*>(arg);
    ++cam.formatSets;
    cam.calls.push_back("S_FMT");
    // A refusal still returns 0, as V4L2 drivers adjust a format instead of failing. The caller
    // can tell only by comparing the format written back below with the one it asked for.
    if (!cam.refuseFormat) {
      setFormat(cam, f->fmt.pix.pixelformat, f->fmt.pix.width, f->fmt.pix.height);
      cam.interval = v4l2_fract{1, 30};
    }
    f->fmt.pix = cam.cur;
    return 0;
  }
  case VIDIOC_ENUM_FRAMEINTERVALS:
    if (!cam.intervals) return fail(ENOTTY);
    return cam.intervals(static_cast<v4l2_frmivalenum*>(arg));
  case VIDIOC_G_PARM: {
    auto* p = static_cast<v4l2_streamparm*>(arg);
    if (p->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return fail(EINVAL);
    p->parm.capture = v4l2_captureparm{};
    // Without the capability the interval can still be read, but S_PARM will fail.
    p->parm.capture.capability = cam.timePerFrame ? V4L2_CAP_TIMEPERFRAME : 0;
    p->parm.capture.timeperframe = cam.interval;
    return 0;
  }
  case VIDIOC_S_PARM: {
    auto* p = static_cast<v4l2_streamparm*>(arg);
    // Noted before the checks, so a refused request appears in the log as well.
    cam.calls.push_back("S_PARM " + std::to_string(p->parm.capture.timeperframe.numerator) + "/" +
                        std::to_string(p->parm.capture.timeperframe.denominator));
    if (p->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || !cam.timePerFrame) return fail(EINVAL);
    // The driver's adjustment works on a copy. The caller learns the interval really used from the
    // write-back below: if adjust turns 1/30 into 1/25, it reads 1/25.
    v4l2_fract asked = p->parm.capture.timeperframe;
    if (cam.adjust) cam.adjust(&asked);
    cam.interval = asked;
    p->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
    p->parm.capture.timeperframe = cam.interval;
    return 0;
  }
  case VIDIOC_QUERY_EXT_CTRL: {
    if (!cam.ext) return fail(ENOTTY);
    auto* q = static_cast<v4l2_query_ext_ctrl*>(arg);
    const Control* c = next(cam, q->id);
    if (!c) return fail(EINVAL);
    *q = v4l2_query_ext_ctrl{};
    q->id = c->id;
    q->type = c->type;
    // The zeroed struct supplies the terminator for names shorter than the field; one that fills
    // it gets none, which V4L2 code has to cope with.
    std::memcpy(q->name, c->name.data(), std::min(c->name.size(), sizeof q->name));
    q->minimum = c->min;
    q->maximum = c->max;
    q->step = static_cast<uint64_t>(c->step);
    q->default_value = c->def;
    q->flags = flagsOf(cam, *c);
    return 0;
  }
  case VIDIOC_QUERYCTRL: {
    auto* q = static_cast<v4l2_queryctrl*>(arg);
    const Control* c = next(cam, q->id);
    // The limits of this older struct have 32 bits, so a 64-bit control cannot be described by it.
    if (!c || c->type == V4L2_CTRL_TYPE_INTEGER64) return fail(EINVAL);
    *q = v4l2_queryctrl{};
    q->id = c->id;
    q->type = c->type;
    std::memcpy(q->name, c->name.data(), std::min(c->name.size(), sizeof q->name));
    q->minimum = static_cast<int32_t>(c->min);
    q->maximum = static_cast<int32_t>(c->max);
    q->step = static_cast<int32_t>(c->step);
    q->default_value = static_cast<int32_t>(c->def);
    q->flags = flagsOf(cam, *c);
    return 0;
  }
  case VIDIOC_QUERYMENU: {
    auto* m = static_cast<v4l2_querymenu*>(arg);
    const Control* c = cam.find(m->id);
    if (!c) return fail(EINVAL);
    auto it = c->menu.find(m->index);
    // A gap in a menu answers EINVAL like an index past the end. Auto Exposure has the range 0 to
    // 3 but only items 1 and 3, so a reader must go on after the failures at 0 and 2.
    if (it == c->menu.end()) return fail(EINVAL);
    std::memset(m->name, 0, sizeof m->name);
    std::memcpy(m->name, it->second.data(), std::min(it->second.size(), sizeof m->name));
    return 0;
  }
  case VIDIOC_G_CTRL: {
    auto* v = static_cast<v4l2_control*>(arg);
    const Control* c = cam.find(v->id);
    if (!c) return fail(EINVAL);
    v->value = c->value;
    return 0;
  }
  // The order of the checks decides which error is seen: a refusing control gives EIO even for a
  // value out of range, and an inactive one gives EBUSY before its range is looked at.
  case VIDIOC_S_CTRL: {
    auto* v = static_cast<v4l2_control*>(arg);
    Control* c = cam.find(v->id);
    if (!c) return fail(EINVAL);
    cam.sets.push_back({v->id, v->value});
    if (c->refuses) return fail(EIO);
    // The temperature can be set only after automatic white balance has been switched off.
    if (flagsOf(cam, *c) & V4L2_CTRL_FLAG_INACTIVE) return fail(EBUSY);
    // A button has no value to store. It has to leave before the range check, as its range of 0 to
    // 0 would turn down a press sent as 1.
    if (c->type == V4L2_CTRL_TYPE_BUTTON) return 0;
    // Only the range is checked, not the step: 52 sent to Contrast, whose step is 5, would be
    // stored as it is.
    if (v->value < c->min || v->value > c->max) return fail(ERANGE);
    c->value = v->value;
    // Switching automatic white balance off leaves what it had found.
    if (c->id == V4L2_CID_AUTO_WHITE_BALANCE && !c->value)
      if (Control* t = cam.find(V4L2_CID_WHITE_BALANCE_TEMPERATURE))
        t->value = cam.measuredTemperature;
    return 0;
  }
  default: return fail(ENOTTY);
  }
}

inline int openOf(const char* path, int) {
  // Any other path fails with ENOENT, so a search over device nodes finds this one camera.
  return std::strcmp(path, "/dev/video0") == 0 ? 100 : fail(ENOENT);
}
inline int closeOf(int) {
  return 0;
}
inline void* mmapOf(size_t, int, long) {
  return nullptr;
}
inline int munmapOf(void*, size_t) {
  return 0;
}
inline int waitOf(int, int) {
  return 0;
}

// Filled by position, so the order has to match the fields of BvV4l2Kernel.
inline const BvV4l2Kernel kFake = {openOf, closeOf, ioctlOf, mmapOf, munmapOf, waitOf};

// The camera every settings test starts from.
inline void standardCamera(Camera& c) {
  // Also clears the logs, counters, switches and functions that an earlier test left behind.
  c = Camera{};
  // Set directly and not through the ioctl, so formatSets and calls start empty.
  setFormat(c, V4L2_PIX_FMT_YUYV, 320, 240);
  // Beside the ordinary controls there are awkward ones: Saturation refuses to be set, Hue is
  // disabled and Gamma is 64-bit. Automatic white balance starts on, so the temperature starts
  // inactive.
  c.controls = {
      {V4L2_CID_USER_CLASS, V4L2_CTRL_TYPE_CTRL_CLASS, "User Controls", 0, 0, 0, 0, 0, 0, {}},
      {V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", 0, 255, 1, 128, 0, 128, {}},
      {V4L2_CID_CONTRAST, V4L2_CTRL_TYPE_INTEGER, "Contrast", 0, 100, 5, 50, 0, 50, {}},
      {V4L2_CID_SATURATION, V4L2_CTRL_TYPE_INTEGER, "Saturation", 0, 100, 1, 60, 0, 60, {}, true},
      {V4L2_CID_HUE,
       V4L2_CTRL_TYPE_INTEGER,
       "Hue",
       -180,
       180,
       1,
       0,
       V4L2_CTRL_FLAG_DISABLED,
       0,
       {}},
      {V4L2_CID_AUTO_WHITE_BALANCE,
       V4L2_CTRL_TYPE_BOOLEAN,
       "White Balance, Automatic",
       0,
       1,
       1,
       1,
       0,
       1,
       {}},
      {V4L2_CID_GAMMA, V4L2_CTRL_TYPE_INTEGER64, "Gamma", 0, 1000, 1, 100, 0, 100, {}},
      {V4L2_CID_POWER_LINE_FREQUENCY,
       V4L2_CTRL_TYPE_MENU,
       "Power Line Frequency",
       0,
       2,
       1,
       1,
       0,
       1,
       {{0, "Disabled"}, {1, "50 Hz"}, {2, "60 Hz"}}},
      {V4L2_CID_WHITE_BALANCE_TEMPERATURE,
       V4L2_CTRL_TYPE_INTEGER,
       "White Balance Temperature",
       2800,
       6500,
       10,
       5000,
       0,
       5000,
       {}},
      {V4L2_CID_CAMERA_CLASS, V4L2_CTRL_TYPE_CTRL_CLASS, "Camera Controls", 0, 0, 0, 0, 0, 0, {}},
      // Manual and aperture priority only, and the exposure is not marked
      // inactive by the driver.
      {V4L2_CID_EXPOSURE_AUTO,
       V4L2_CTRL_TYPE_MENU,
       "Auto Exposure",
       0,
       3,
       1,
       3,
       0,
       3,
       {{1, "Manual Mode"}, {3, "Aperture Priority Mode"}}},
      {V4L2_CID_EXPOSURE_ABSOLUTE,
       V4L2_CTRL_TYPE_INTEGER,
       "Exposure Time, Absolute",
       3,
       2047,
       1,
       250,
       0,
       250,
       {}},
      {V4L2_CID_PAN_RESET, V4L2_CTRL_TYPE_BUTTON, "Pan, Reset", 0, 0, 0, 0, 0, 0, {}},
  };
}

class SettingsTest : public WindowTest {
protected:
  using Step = std::function<void(HWND frame)>;
  // Fill this before the frame opens. A step must not add to it, since growing the vector would
  // move the function that is just running.
  std::vector<Step> steps;
  std::size_t next = 0;
  HWND owner = nullptr;

  // Runs the next step on a property frame and reports true. For other dialogs, or when no steps
  // are left, it does nothing and reports false.
  static bool hook(HWND dialog, BvDialogKind kind, int, void* user) {
    auto* t = static_cast<SettingsTest*>(user);
    if (kind != BvDialogKind::PropertyFrame || t->next >= t->steps.size()) return false;
    // The index moves on before the step's body runs, so if the step itself causes another idle
    // point, that one gets the following step and not the same one again.
    t->steps[t->next++](dialog);
    return true;
  }

  void SetUp() override {
    WindowTest::SetUp();
    bvCaptureTestReset();
    bvCaptureSetSettleMs(0);
    bvVirtualCameraSetCount(0);
    {
      // The block ends the lock before the fake is installed: a call into ioctlOf on this thread
      // with the lock still held would hang.
      std::lock_guard<std::mutex> lk(lock());
      standardCamera(camera());
    }
    bvV4l2SetKernel(&kFake);
    bvTestSetDialogIdleHook(hook, this);
    owner = top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 500, 400);
    bvTestPump();
  }
  void TearDown() override {
    // First of all, as the hook holds a pointer to this test object and its steps.
    bvTestSetDialogIdleHook(nullptr, nullptr);
    bvCaptureTestReset();
    WindowTest::TearDown();
  }

  // Runs fn under the lock and returns its result by value. Return copies and not pointers into
  // the camera, which would be used unlocked, and do not call sets() or valueOf() from inside fn,
  // since they take the same lock.
  template <class Fn> static auto withCamera(Fn fn) {
    std::lock_guard<std::mutex> lk(lock());
    return fn(camera());
  }
  static std::vector<std::pair<uint32_t, int32_t>> sets() {
    return withCamera([](Camera& c) { return c.sets; });
  }
  static int32_t valueOf(uint32_t id) {
    // -9999 stands for an unknown id; it lies outside the range of every control in
    // standardCamera.
    return withCamera([id](Camera& c) { return c.find(id) ? c.find(id)->value : -9999; });
  }

  // The window of a frame whose text is `text`.
  static HWND byText(HWND frame, const char* text) {
    // EnumChildWindows takes a plain function pointer, so the lambda cannot capture; what it looks
    // for and what it finds travel through this struct.
    struct Find {
      const char* text;
      HWND found;
    } f{text, nullptr};
    EnumChildWindows(
        frame,
        [](HWND h, LPARAM lp) -> BOOL {
          auto* f = reinterpret_cast<Find*>(lp);
          char buf[256] = {};
          GetWindowTextA(h, buf, sizeof buf);
          // The enumeration also visits children of children. Comparing the parent with the root
          // window keeps those out, so only direct children of the frame match.
          if (std::strcmp(buf, f->text) == 0 && GetParent(h) == GetAncestor(h, GA_ROOT)) {
            f->found = h;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.found;
  }
  // The row of the control named `name`: its label (or its check box or
  // button) and the part `part` of it (0 label, 1 control, 2 value).
  static HWND part(HWND frame, const char* name, int part) {
    HWND h = byText(frame, name);
    if (!h) return nullptr;
    const int id = GetDlgCtrlID(h);
    // Each row owns four ids in sequence, counted from BV_SETTINGS_TEST_ROW. An id 9 above that
    // start has remainder 1, so its row begins at 8. This works whichever part of the row carries
    // the name.
    const int base = id - (id - BV_SETTINGS_TEST_ROW) % 4;
    return GetDlgItem(frame, base + part);
  }
  static std::string text(HWND h) {
    char buf[256] = {};
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
  }
  static std::string status(HWND frame) { return text(GetDlgItem(frame, BV_SETTINGS_TEST_STATUS)); }
  static void click(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    bvTestMouseClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // The slider's right (or left) arrow.
  static void clickArrow(HWND slider, bool right) {
    RECT r;
    GetWindowRect(slider, &r);
    const int cx = GetSystemMetrics(SM_CXHSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
    // Aims at the middle of the arrow. The height is measured from the bottom edge, so the click
    // still hits when the window is taller than the bar, and the extra 1 is there because right
    // and bottom lie just outside the window.
    bvTestMouseClick(right ? r.right - cx / 2 - 1 : r.left + cx / 2, r.bottom - cy / 2 - 1);
  }
  static void key(HWND h, int vk) {
    // Key input goes to the window with the focus, so this has to come before the key press.
    SetFocus(h);
    bvTestKeyPress(vk);
  }
  // Types into a value field and presses Return.
  static void type(HWND edit, const char* s) {
    SetFocus(edit);
    // Selects the whole text, so the first character typed replaces the old value and is not added
    // to it.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    // Virtual key codes of digits and letters equal their upper-case ASCII codes. The minus sign
    // needs its own key, as its ASCII code is that of the Insert key. Other punctuation is not
    // handled.
    for (const char* p = s; *p; ++p) // letters by their key: lower case, no shift
      bvTestKeyPress(*p == '-' ? VK_OEM_MINUS : std::toupper(static_cast<unsigned char>(*p)));
    bvTestKeyPress(VK_RETURN);
  }
  static int sliderPos(HWND slider) { return GetScrollPos(slider, SB_HORZ); }

  // An ASSERT cannot be used in a function that returns a value, so after a failure the test goes
  // on with null and the caller has to allow for it.
  BvCaptureDevice* bind() {
    BvCaptureDevice* d = bvCaptureBindDevice(0);
    EXPECT_NE(nullptr, d);
    return d;
  }
};

} // namespace capset
