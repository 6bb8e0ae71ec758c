// The capture devices' "Source..." and "Format..." frames on the x11 screen
// under a private Xvfb: a virtual camera and a fake V4L2 camera, each frame
// driven by clicks and keys that xdotool sends through the X server, the X
// window's pixels (xwd) checked against what the frame drew, and every
// change checked where it lands, in the device.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cameras/settings_model.h"
#include "platform/cameras/virtual_settings.h"
#include "support/x11_xvfb.h"
#include "tests/platform/capture_settings_fixture.h"

namespace {

using capset::camera;
using capset::Camera;
using x11test::run;

// One action on the open frame, then what must hold before the next one.
struct Step {
  // Names the step in the hook's failure message when its effect doesn't show up in time.
  const char* what;
  // Runs once, from the frame's idle hook, so it must return to let the dialog loop go on. Waiting
  // for an effect belongs in done.
  std::function<void(HWND frame)> act;
  std::function<bool(HWND frame)> done; // null: the action closes the frame
};

// showFrame blocks inside the property frame's own message loop, so a test can't act on the frame
// in a straight line. It fills steps first, and the idle hook then works through them from within
// that loop: act sends the input, later idle calls poll done, and the last step clicks OK to let
// showFrame return.
class X11CaptureDialogs : public x11test::Session {
protected:
  // A failed ASSERT here skips the test body but not TearDown. The tools are looked up first, so a
  // missing one is reported by name and not as a step that times out.
  void SetUp() override {
    ASSERT_TRUE(std::system("command -v xdotool >/dev/null") == 0) << "xdotool is missing";
    ASSERT_TRUE(std::system("command -v xwd >/dev/null") == 0) << "xwd (x11-apps) is missing";
    ASSERT_TRUE(std::system("command -v convert >/dev/null") == 0)
        << "convert (imagemagick) is missing";
    open();
    bvCaptureTestReset();
    bvCaptureSetSettleMs(0);
    {
      // The block ends the lock once the fake camera is set up, before the calls below.
      std::lock_guard<std::mutex> lk(capset::lock());
      capset::standardCamera(camera());
    }
    bvV4l2SetKernel(&capset::kFake);
    bvVirtualCameraSetCount(1); // device 0 the fake camera, 1 the virtual one
    // The hook gets this fixture as a raw pointer, so it must not stay installed longer than the
    // fixture lives.
    bvTestSetDialogIdleHook(hook, this);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "CaptureOwner";
    ASSERT_TRUE(RegisterClassA(&wc));
    owner = CreateWindowExA(0, "CaptureOwner", "Capture", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30,
                            560, 420, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner);
    windows.push_back(owner);
    UpdateWindow(owner);
    bvTestPump();
    bvX11Sync();
  }

  // The hook goes first because it points at this object. The device is released before the
  // capture state is reset, and the base class finishes last.
  void TearDown() override {
    bvTestSetDialogIdleHook(nullptr, nullptr);
    // Null when SetUp or the binding failed, or when the test never reached showFrame.
    if (dev) bvCaptureReleaseDevice(dev);
    bvCaptureTestReset();
    x11test::Session::TearDown();
  }

  // Each idle point of the frame: start the step's action once, then keep
  // the loop going (X input arrives on its own time) until the step holds.
  static bool hook(HWND frame, BvDialogKind kind, int, void* user) {
    auto* t = static_cast<X11CaptureDialogs*>(user);
    // Other dialog kinds are left alone, and once the steps are used up the hook no longer keeps
    // the loop going.
    if (kind != BvDialogKind::PropertyFrame || t->next >= t->steps.size()) return false;
    Step& s = t->steps[t->next];
    // Taken before act runs, so the time spent in xdotool or xwd counts towards the step's limit.
    const auto now = std::chrono::steady_clock::now();
    if (!t->started) {
      // Both started and deadline are set before act, so a hook call nested in the action would
      // poll the step and not run it twice.
      t->started = true;
      t->deadline = now + x11test::kLimit;
      s.act(frame);
      // Such a step is counted as done at once, since the closed frame can't be polled. started
      // stays true here, so a step after it would never have its action run: a closing step must
      // be the last in the list.
      if (!s.done) ++t->next; // it ends the frame
      return true;
    }
    // Tested before the deadline, so an effect that is there by the time of a late poll still
    // passes. Even a done that just returns true is asked on a later idle call, which gives the
    // loop a turn between two steps.
    if (s.done && s.done(frame)) {
      ++t->next;
      t->started = false;
      return true;
    }
    if (now > t->deadline) {
      ADD_FAILURE() << "gave up after " << x11test::kLimit.count()
                    << " s waiting for the effect of: " << s.what;
      // Moving next to the end also keeps the step count in showFrame from reporting the same
      // timeout again.
      t->next = t->steps.size(); // the frame ends as if cancelled
      return false;
    }
    // Keeps the polling from spinning while the input is still on its way.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
  }

  // Fill steps before calling this; it returns when the frame has closed, with the frame's result
  // (the tests expect 1 after OK) or -1 if the device can't be bound. Call it once per test,
  // because dev holds a single device and TearDown releases just that one.
  int showFrame(int index, int object, const char* caption) {
    dev = bvCaptureBindDevice(index);
    EXPECT_TRUE(dev);
    if (!dev) return -1;
    next = 0;
    started = false;
    const int r = bvCaptureShowPropertyFrame(dev, object, owner, 30, 30, caption);
    // Catches a frame that closed early, with steps still waiting.
    EXPECT_EQ(steps.size(), next) << "steps done";
    return r;
  }

  // xdotool at the centre of a window (or at an offset from its left edge).
  static void clickAt(int x, int y) { x11test::clickAt(x, y); }
  static void clickOn(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    clickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // Aims at the middle of the arrow button at the bar's right end. With right = 300 and an arrow
  // 16 wide, x is 300 - 8 - 1 = 291, inside the button's columns 284 to 299.
  static void clickRightArrow(HWND slider) {
    RECT r;
    GetWindowRect(slider, &r);
    const int cx = GetSystemMetrics(SM_CXHSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
    clickAt(r.right - cx / 2 - 1, r.bottom - cy / 2 - 1);
  }
  // Takes xdotool key names separated by spaces and presses them in that order, 20 ms apart.
  static void keys(const std::string& names) { run("xdotool key --delay 20 " + names); }
  // Input goes to the window that has the focus when X delivers it, so a
  // click that moves the focus must have landed before keys follow: typing
  // into a field is two steps, clicking into it and then typing.
  static Step focusOn(const char* what, std::function<HWND(HWND)> which) {
    // which is copied into both lambdas because the Step outlives this call. It looks the child up
    // afresh for each click and each check.
    return {what, [which](HWND f) { clickOn(which(f)); },
            [which](HWND f) { return GetFocus() == which(f); }};
  }
  // Clears the focused field and types text and Return.
  static void typeText(const std::string& text) {
    // Six BackSpaces from the end clear a text of up to six characters; a longer one would keep
    // its beginning in front of the new text.
    keys("End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
    // The -- stops xdotool from reading a value such as -60 as an option. The text sits in single
    // quotes, so it must not contain one.
    run("xdotool type --delay 20 -- '" + text + "'");
    keys("Return");
  }

  // The frame's X window as the server shows it, as 0x00RRGGBB.
  std::vector<uint32_t> shot(HWND frame, int* w, int* h) {
    // xwd is another process with its own connection to the server, so the drawing done here has
    // to arrive there before it looks.
    bvX11Sync();
    const unsigned long xid = bvX11WindowOf(frame);
    EXPECT_NE(0u, xid);
    const auto xwd = dir / "frame.xwd", ppm = dir / "frame.ppm";
    // Each shot reuses the same file name. Without this, a failed xwd would leave the previous
    // picture behind and the check below would accept it.
    std::filesystem::remove(xwd);
    std::string out = run("xwd -silent -id " + std::to_string(xid) + " -out " + xwd.string());
    EXPECT_TRUE(std::filesystem::exists(xwd)) << out;
    out = run("convert xwd:" + xwd.string() + " -depth 8 ppm:" + ppm.string());
    std::vector<uint32_t> px;
    EXPECT_TRUE(x11test::readPpm(ppm, &px, w, h)) << out;
    return px;
  }

  // The X window shows exactly the frame's surface, and the surface is a
  // drawn dialog: more than a few colours, and text in the child `labelled`.
  void expectDrawn(HWND frame, HWND labelled) {
    // The ASSERTs leave only this function, not the step that called it. The sizes are compared
    // first because the pixel loop uses one index for both pictures.
    int w = 0, h = 0, sw = 0, sh = 0;
    const std::vector<uint32_t> x = shot(frame, &w, &h);
    std::vector<uint32_t> surface;
    ASSERT_TRUE(bvTestWindowPixels(frame, false, &surface, &sw, &sh));
    ASSERT_EQ(sw, w);
    ASSERT_EQ(sh, h);
    ASSERT_EQ(surface.size(), x.size());
    size_t differing = 0;
    for (size_t i = 0; i < x.size(); ++i)
      differing += x[i] != surface[i];
    EXPECT_EQ(0u, differing) << "pixels of the X window unlike the frame's surface";
    EXPECT_GE(std::set<uint32_t>(x.begin(), x.end()).size(), 4u);
    // The text of the child: dark pixels inside its rectangle.
    RECT frameRect, r;
    // Both rectangles are in screen coordinates, and subtracting the frame's corner turns them
    // into picture positions: a child at x = 45 in a frame at x = 30 starts in column 15.
    GetWindowRect(frame, &frameRect);
    GetWindowRect(labelled, &r);
    size_t dark = 0;
    for (int yy = r.top; yy < r.bottom; ++yy)
      for (int xx = r.left; xx < r.right; ++xx) {
        const int fx = xx - frameRect.left, fy = yy - frameRect.top;
        // Parts of the child that lie outside the picture are skipped, so the index below stays in
        // range.
        if (fx < 0 || fy < 0 || fx >= w || fy >= h) continue;
        const uint32_t p = x[static_cast<size_t>(fy) * static_cast<size_t>(w) + fx];
        // All three channels must be below 80, so black text counts while a mid grey such as
        // 0x808080 does not.
        dark += ((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80;
      }
    EXPECT_GT(dark, 10u) << "no text seen in the X window";
  }

  // Pixels of one child as the X window shows it.
  std::vector<uint32_t> region(HWND frame, HWND child) {
    // Returns the child's pixels row by row, clipped to the picture. Comparing two results shows
    // whether the control was redrawn differently.
    int w = 0, h = 0;
    const std::vector<uint32_t> x = shot(frame, &w, &h);
    RECT f, r;
    GetWindowRect(frame, &f);
    GetWindowRect(child, &r);
    std::vector<uint32_t> out;
    for (int yy = r.top - f.top; yy < r.bottom - f.top; ++yy)
      for (int xx = r.left - f.left; xx < r.right - f.left; ++xx)
        if (xx >= 0 && yy >= 0 && xx < w && yy < h)
          out.push_back(x[static_cast<size_t>(yy) * static_cast<size_t>(w) + xx]);
    return out;
  }

  // The frame's child whose text is `text`, and parts of a control's row.
  static HWND byText(HWND frame, const char* text) {
    struct Find {
      const char* text;
      HWND found;
    } f{text, nullptr};
    // The callback can't capture, so the search travels through the LPARAM. It needs the whole
    // text to match, case included, and returning FALSE stops at the first hit; found stays null
    // if there is none.
    EnumChildWindows(
        frame,
        [](HWND h, LPARAM lp) -> BOOL {
          auto* f = reinterpret_cast<Find*>(lp);
          char buf[256] = {};
          GetWindowTextA(h, buf, sizeof buf);
          if (std::strcmp(buf, f->text) != 0) return TRUE;
          f->found = h;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.found;
  }
  static HWND part(HWND frame, const char* name, int n) {
    HWND h = byText(frame, name);
    if (!h) return nullptr;
    const int id = GetDlgCtrlID(h);
    // A row's controls have four consecutive ids counted from BV_SETTINGS_TEST_ROW. If the named
    // child is 9 past that base, 9 % 4 = 1 is taken off to reach the row's start at 8, and n = 2
    // gives 10. The tests use part 1 for the slider or drop-down list and part 2 for the value
    // field.
    return GetDlgItem(frame, id - (id - BV_SETTINGS_TEST_ROW) % 4 + n);
  }
  static std::string text(HWND h) {
    char buf[256] = {};
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
  }
  template <class Fn> static auto withCamera(Fn fn) {
    // The lock is held while fn runs and the mutex isn't recursive, so fn must not call withCamera
    // again. The plain auto return type hands back a copy, so no reference into the camera
    // outlives the lock.
    std::lock_guard<std::mutex> lk(capset::lock());
    return fn(camera());
  }
  static int32_t v4l2Value(uint32_t id) {
    // -9999 stands for a missing control. No test expects that value, so a step waiting on one
    // times out instead of passing.
    return withCamera([id](Camera& c) { return c.find(id) ? c.find(id)->value : -9999; });
  }
  static int32_t virtualValue(const char* name) {
    std::vector<BvSetting> list;
    // The 0 counts among the virtual cameras; the same camera is device 1 for showFrame, after the
    // fake one.
    if (bvVirtualListControls(0, &list) != BV_SETTING_DONE) return -9999;
    for (const BvSetting& s : list)
      if (s.name == name) return s.value;
    return -9999;
  }
  static std::string selectedSize(HWND frame) {
    HWND sizes = GetDlgItem(frame, BV_SETTINGS_TEST_SIZES);
    const LRESULT i = SendMessageA(sizes, LB_GETCURSEL, 0, 0);
    char buf[64] = {};
    // With no line selected the index is LB_ERR, which is negative, and the result is an empty
    // string. LB_GETTEXT takes no buffer length, so the lines must fit in 64 bytes with their
    // terminator.
    if (i >= 0)
      SendMessageA(sizes, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    return buf;
  }
  // The size list's line with that text, clicked.
  static void clickSize(HWND frame, const char* label) {
    HWND sizes = GetDlgItem(frame, BV_SETTINGS_TEST_SIZES);
    // Starting at -1 searches the list from its top, and the exact form doesn't accept a line that
    // merely begins with the label.
    const LRESULT i = SendMessageA(sizes, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(label));
    ASSERT_GE(i, 0) << label;
    RECT item;
    ASSERT_NE(LB_ERR, SendMessageA(sizes, LB_GETITEMRECT, static_cast<WPARAM>(i),
                                   reinterpret_cast<LPARAM>(&item)));
    // The item's rectangle is in the list's client coordinates while the click needs screen ones.
    // Nothing here scrolls, so the line has to be in view already.
    POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(sizes, &p);
    clickAt(p.x, p.y);
  }

  HWND owner = nullptr;
  // Stays bound after the frame closes, so a test can still ask the device for its format.
  BvCaptureDevice* dev = nullptr;
  // The lambdas may refer to the test's locals, which is fine as they run only during showFrame.
  std::vector<Step> steps;
  size_t next = 0;
  bool started = false;
  std::chrono::steady_clock::time_point deadline;
};

TEST_F(X11CaptureDialogs, VirtualCameraSourceFrameIsDrawnAndSetsTheCamera) {
  // Filled by the first step and compared in the third, to show that the typed value changed the
  // field's pixels and not just its text.
  std::vector<uint32_t> valueBefore;
  steps = {
      {"the frame drawn",
       [&](HWND f) {
         char title[32] = {};
         GetWindowTextA(f, title, sizeof title);
         EXPECT_STREQ("Source", title);
         EXPECT_NE(0u, bvX11WindowOf(f));
         expectDrawn(f, byText(f, "Brightness"));
         valueBefore = region(f, part(f, "Brightness", 2));
       },
       [](HWND) { return true; }},
      focusOn("brightness field", [](HWND f) { return part(f, "Brightness", 2); }),
      {"brightness typed", [](HWND) { typeText("-60"); },
       [](HWND) { return virtualValue("Brightness") == -60; }},
      {"the new value shown",
       [&](HWND f) {
         EXPECT_EQ("-60", text(part(f, "Brightness", 2)));
         EXPECT_NE(valueBefore, region(f, part(f, "Brightness", 2)));
         expectDrawn(f, byText(f, "Brightness"));
       },
       [](HWND) { return true; }},
      {"motion switched off", [&](HWND f) { clickOn(byText(f, "Motion")); },
       [](HWND) { return virtualValue("Motion") == 0; }},
      {"contrast one step up", [&](HWND f) { clickRightArrow(part(f, "Contrast", 1)); },
       [](HWND) { return virtualValue("Contrast") == 101; }},
      {"OK", [&](HWND f) { clickOn(GetDlgItem(f, IDOK)); }, nullptr},
  };
  // The steps before OK already wait for values in the camera, so this frame applies changes as
  // they are made; the checks below show that OK doesn't undo them.
  EXPECT_EQ(1, showFrame(1, BV_PAGES_SOURCE, "Source"));
  // OK keeps the values; the owner is usable again.
  EXPECT_EQ(-60, virtualValue("Brightness"));
  EXPECT_EQ(0, virtualValue("Motion"));
  EXPECT_EQ(101, virtualValue("Contrast"));
  EXPECT_TRUE(IsWindowEnabled(owner));
  const auto shown = bvTestShownDialogs();
  ASSERT_EQ(1u, shown.size());
  EXPECT_TRUE(shown[0].answered);
  EXPECT_EQ(IDOK, shown[0].result);
}

TEST_F(X11CaptureDialogs, VirtualCameraFormatFrameSwitchesTheSize) {
  steps = {
      {"the frame drawn",
       [&](HWND f) {
         EXPECT_EQ("640 x 480", selectedSize(f));
         expectDrawn(f, GetDlgItem(f, BV_SETTINGS_TEST_SIZES));
         clickSize(f, "160 x 120");
       },
       [](HWND f) { return selectedSize(f) == "160 x 120"; }},
      {"OK", [&](HWND f) { clickOn(GetDlgItem(f, IDOK)); }, nullptr},
  };
  EXPECT_EQ(1, showFrame(1, BV_PAGES_STREAM_CONFIG, "Format"));
  // Read from the device and not from the list, since a selected line alone wouldn't prove that OK
  // applied the size.
  BvCaptureMediaType mt{};
  ASSERT_EQ(1, bvCaptureGetFormat(dev, &mt));
  EXPECT_EQ(160, mt.width);
  EXPECT_EQ(120, mt.height);
}

TEST_F(X11CaptureDialogs, V4l2SourceFrameSetsTheDriversControls) {
  // The order matters: the temperature slider is disabled while automatic white balance is on, so
  // the first step switches that off and the second checks that the slider is free before clicking
  // it.
  steps = {
      {"the frame drawn",
       [&](HWND f) {
         expectDrawn(f, byText(f, "User Controls"));
         EXPECT_FALSE(IsWindowEnabled(part(f, "White Balance Temperature", 1)));
         clickOn(byText(f, "White Balance, Automatic"));
       },
       [](HWND) { return v4l2Value(V4L2_CID_AUTO_WHITE_BALANCE) == 0; }},
      {"the temperature freed and one step up",
       [&](HWND f) {
         EXPECT_TRUE(IsWindowEnabled(part(f, "White Balance Temperature", 1)));
         clickRightArrow(part(f, "White Balance Temperature", 1));
       },
       [](HWND) { return v4l2Value(V4L2_CID_WHITE_BALANCE_TEMPERATURE) == 4610; }},
      focusOn("brightness field", [](HWND f) { return part(f, "Brightness", 2); }),
      {"brightness typed", [](HWND) { typeText("200"); },
       [](HWND) { return v4l2Value(V4L2_CID_BRIGHTNESS) == 200; }},
      focusOn("power line frequency dropped down",
              [](HWND f) { return part(f, "Power Line Frequency", 1); }),
      {"power line frequency by keys", [](HWND) { keys("Down Return"); },
       [](HWND) { return v4l2Value(V4L2_CID_POWER_LINE_FREQUENCY) == 2; }},
      {"the page drawn after the changes",
       [&](HWND f) {
         EXPECT_EQ("200", text(part(f, "Brightness", 2)));
         expectDrawn(f, byText(f, "Camera Controls"));
       },
       [](HWND) { return true; }},
      {"OK", [&](HWND f) { clickOn(GetDlgItem(f, IDOK)); }, nullptr},
  };
  EXPECT_EQ(1, showFrame(0, BV_PAGES_SOURCE, "Source"));
  EXPECT_EQ(200, v4l2Value(V4L2_CID_BRIGHTNESS));
  EXPECT_EQ(2, v4l2Value(V4L2_CID_POWER_LINE_FREQUENCY));
}

TEST_F(X11CaptureDialogs, V4l2FormatFrameSwitchesFormatSizeAndRate) {
  withCamera([](Camera& c) {
    c.timePerFrame = true;
    // Offers two frame intervals, then fails with EINVAL, which is how a V4L2 enumeration ends.
    c.intervals = [](v4l2_frmivalenum* e) {
      if (e->index > 1) return capset::fail(EINVAL);
      e->type = V4L2_FRMIVAL_TYPE_DISCRETE;
      // The fractions are seconds per frame, so index 0 is 30 frames a second and index 1 is 15,
      // the entry picked below with one Down key.
      e->discrete = e->index == 0 ? v4l2_fract{1, 30} : v4l2_fract{1, 15};
      return 0;
    };
    return 0;
  });
  // Unlike the Source frame, choices made here stay in the frame until OK, so these steps poll the
  // lists' selections and not the camera.
  steps = {
      {"the frame drawn",
       [&](HWND f) {
         expectDrawn(f, GetDlgItem(f, BV_SETTINGS_TEST_SIZES));
         EXPECT_EQ("320 x 240", selectedSize(f));
         clickSize(f, "640 x 480");
       },
       [](HWND f) { return selectedSize(f) == "640 x 480"; }},
      focusOn("formats dropped down",
              [](HWND f) { return GetDlgItem(f, BV_SETTINGS_TEST_FORMATS); }),
      {"Motion-JPEG chosen by keys", [](HWND) { keys("Down Return"); },
       [](HWND f) {
         return SendMessageA(GetDlgItem(f, BV_SETTINGS_TEST_FORMATS), CB_GETCURSEL, 0, 0) == 1;
       }},
      {"its sizes listed",
       [&](HWND f) {
         HWND sizes = GetDlgItem(f, BV_SETTINGS_TEST_SIZES);
         EXPECT_EQ(1, SendMessageA(sizes, LB_GETCOUNT, 0, 0));
         EXPECT_EQ("640 x 480", selectedSize(f));
         EXPECT_EQ(0, withCamera([](Camera& c) { return c.formatSets; })); // not before OK
         expectDrawn(f, sizes);
       },
       [](HWND) { return true; }},
      focusOn("rates dropped down", [](HWND f) { return GetDlgItem(f, BV_SETTINGS_TEST_RATES); }),
      {"15 a second chosen by keys", [](HWND) { keys("Down Return"); },
       [](HWND f) {
         return SendMessageA(GetDlgItem(f, BV_SETTINGS_TEST_RATES), CB_GETCURSEL, 0, 0) == 1;
       }},
      {"OK", [&](HWND f) { clickOn(GetDlgItem(f, IDOK)); }, nullptr},
  };
  EXPECT_EQ(1, showFrame(0, BV_PAGES_STREAM_CONFIG, "Format"));
  // The whole call list is compared, so an extra or repeated setting fails too. The format comes
  // before the rate because in V4L2 a format change may alter the frame interval.
  EXPECT_EQ((std::vector<std::string>{"S_FMT", "S_PARM 1/15"}),
            withCamera([](Camera& c) { return c.calls; }));
  const v4l2_pix_format cur = withCamera([](Camera& c) { return c.cur; });
  EXPECT_EQ(static_cast<uint32_t>(V4L2_PIX_FMT_MJPEG), cur.pixelformat);
  EXPECT_EQ(640u, cur.width);
  EXPECT_EQ(480u, cur.height);
}

} // namespace
