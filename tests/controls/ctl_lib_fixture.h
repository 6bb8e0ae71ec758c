// Shared fixture of the drawn controls' tests: the toolkit and the controls
// opened on the headless screen, a dialog around one control, the control's
// internal handlers called by name with the driver's arguments, a log of
// application callbacks, and pixel probes in the canvas's own coordinates
// (y growing upwards).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "graphics/drivers/gdi.h"
#include "graphics/rz.h"
#include "platform/testing.h"
#include "toolkit/vok_driver.h"
#include "toolkit/win/driver.h"

namespace ctl_test {

inline std::vector<std::string>& log() {
  static std::vector<std::string> entries;
  return entries;
}

inline std::string fmt(double v) {
  char b[64];
  snprintf(b, sizeof b, "%.6f", v);
  return b;
}

// Value callbacks (element, double) that note their name and value.
template <const char* Name> int valueCb(VokElement*, double v) {
  log().push_back(std::string(Name) + " " + fmt(v));
  return VOK_DEFAULT;
}
inline constexpr char kPress[] = "press";
inline constexpr char kMove[] = "move";
inline constexpr char kRelease[] = "release";

struct ControlsTest : ::testing::Test {
  VokElement* dialog = nullptr;

  void SetUp() override {
    bvTestReset();
    vokDriverInstall(nullptr);
    ASSERT_EQ(VokOpen(), 0);
    ASSERT_EQ(VokControlsOpen(), 0);
    log().clear();
    VokRegisterFunction("t_press", vokFn(valueCb<kPress>));
    VokRegisterFunction("t_move", vokFn(valueCb<kMove>));
    VokRegisterFunction("t_release", vokFn(valueCb<kRelease>));
  }
  void TearDown() override {
    rzActivate(nullptr);
    if (dialog) VokDestroy(dialog);
    VokControlsClose();
    VokClose();
  }

  // Puts the control in a dialog of the colour and maps it.
  void show(VokElement* control, const char* bg = "192 192 192") {
    ASSERT_NE(control, nullptr);
    dialog = VokCreateDialog(control);
    VokSetAttribute(dialog, "BGCOLOR", bg);
    ASSERT_EQ(VokMap(dialog), 0);
    // Windows draw only on a shown top-level window's surface.
    ASSERT_EQ(VokShow(dialog), 0);
    bvTestPump();
    ASSERT_NE(window(control), nullptr);
  }
  // The three value callbacks, set on the dialog (found by inheritance).
  void record() {
    VokSetAttribute(dialog, "BUTTON_PRESS_CB", "t_press");
    VokSetAttribute(dialog, "MOUSEMOVE_CB", "t_move");
    VokSetAttribute(dialog, "BUTTON_RELEASE_CB", "t_release");
  }

  static HWND window(VokElement* e) { return (HWND)(const void*)VokGetAttribute(e, "WID"); }
  static void clientSize(VokElement* e, int* w, int* h) {
    RECT r{};
    GetClientRect(window(e), &r);
    *w = r.right;
    *h = r.bottom;
  }
  // Pixel of the control at canvas coordinates (y upwards).
  static std::uint32_t px(VokElement* e, int x, int y) {
    int w, h;
    clientSize(e, &w, &h);
    return bvTestWindowPixel(window(e), x, h - 1 - y);
  }
  // Rows of the control from top to bottom, '#' where the pixel is the colour.
  static std::string ascii(VokElement* e, std::uint32_t colour, int x0, int y0, int x1, int y1) {
    std::string s;
    for (int y = y1; y >= y0; y--) {
      for (int x = x0; x <= x1; x++)
        s += px(e, x, y) == colour ? '#' : '.';
      s += '\n';
    }
    return s;
  }

  // Internal handlers by their registered names, with the driver's arguments.
  static int button(const char* handler, VokElement* e, int b, int pressed, int x, int y,
                    const char* status) {
    std::string s = status;
    return vokFnAs<VokButtonCb>(VokFindFunction(handler))(e, b, pressed, x, y, s.data());
  }
  static int motion(const char* handler, VokElement* e, int x, int y, const char* status) {
    std::string s = status;
    return vokFnAs<VokMotionCb>(VokFindFunction(handler))(e, x, y, s.data());
  }
  static int wheel(const char* handler, VokElement* e, float delta) {
    std::string s = "     ";
    return vokFnAs<VokWheelCb>(VokFindFunction(handler))(e, delta, 0, 0, s.data());
  }
  static int key(const char* handler, VokElement* e, int code, int pressed) {
    return vokFnAs<VokKeypressCb>(VokFindFunction(handler))(e, code, pressed);
  }
  static int element(const char* handler, VokElement* e) {
    return vokFnAs<VokElementCb>(VokFindFunction(handler))(e);
  }
};

} // namespace ctl_test
