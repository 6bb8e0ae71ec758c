// The colour browser under random input on the screen: each pair of bytes
// is one event (a press or release of a button, a pointer motion, an arrow
// or other key, an RGB text of the following bytes, or a repaint) at a
// position anywhere around the canvas, the ring's centre included. After
// every event RGB must still read three components of 0 to 255. A few
// bytes also go through the HLS conversions as raw floats.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/colour/colour.h"
#include "controls/controls.h"
#include "platform/testing.h"
#include "toolkit/vok_driver.h"
#include "toolkit/win/driver.h"

namespace {

int noteColour(VokElement*, unsigned char, unsigned char, unsigned char) {
  return VOK_DEFAULT;
}

void checkRgb(VokElement* browser) {
  const char* rgb = VokGetAttribute(browser, "RGB");
  int r = -1, g = -1, b = -1;
  if (!rgb || sscanf(rgb, "%d %d %d", &r, &g, &b) != 3 || r < 0 || r > 255 || g < 0 || g > 255 ||
      b < 0 || b > 255)
    abort();
}

void conversions(const uint8_t* data, size_t size) {
  if (size < 12) return;
  float v[3];
  memcpy(v, data, sizeof v);
  float r, g, b, h, l, s;
  vokcolorHlsToRgb(v[0], v[1], v[2], &r, &g, &b);
  vokcolorRgbToHls(v[0], v[1], v[2], &h, &l, &s);
  // A finite colour of the unit cube has a hue below 360.
  bool unit = true;
  for (float c : v)
    unit = unit && c >= 0 && c <= 1;
  if (unit && !(h >= 0 && h < 360)) abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  conversions(data, size);
  bvTestReset();
  vokDriverInstall(nullptr);
  if (VokOpen() != 0) return 0;
  VokControlsOpen();
  VokRegisterFunction("f_colour", vokFn(noteColour));
  VokElement* browser = VokCreateColorBrowser();
  VokSetAttribute(browser, "DRAG_CB", "f_colour");
  VokSetAttribute(browser, "CHANGE_CB", "f_colour");
  VokElement* dialog = VokCreateDialog(browser);
  VokMap(dialog);
  VokShow(dialog);
  bvTestPump();
  auto button = vokFnAs<VokButtonCb>(VokFindFunction("vok_hls_button_cb"));
  auto motion = vokFnAs<VokMotionCb>(VokFindFunction("vok_hls_motion_cb"));
  auto key = vokFnAs<VokIntCb>(VokFindFunction("vok_hls_k_any"));
  auto repaint = vokFnAs<VokCanvasActionCb>(VokFindFunction("vok_hls_repaint_cb"));
  const int keys[] = {K_UP, K_DOWN, K_LEFT, K_RIGHT, 'a', K_CR};
  char status[] = "  1  ";
  for (size_t i = 0; i + 1 < size; i += 2) {
    const uint8_t op = data[i], arg = data[i + 1];
    // Positions from -20 to 200 on both axes, with the centre reachable.
    const int x = (arg & 0x0F) * 14 - 20 + (op >> 4), y = (arg >> 4) * 14 - 20 + (op >> 4);
    switch (op & 7) {
    case 0: button(browser, '1', 1, x, y, status); break;
    case 1: button(browser, '1', 0, x, y, status); break;
    case 2: motion(browser, x, y, status); break;
    case 3: motion(browser, 90, 90, status); break;
    case 4: key(browser, keys[arg % 6]); break;
    case 5: {
      const size_t n = (size_t)(arg % 24);
      std::string text(reinterpret_cast<const char*>(data + i + 2),
                       i + 2 + n <= size ? n : size - i - 2);
      VokSetAttribute(browser, "RGB", text.c_str());
      i += text.size();
      break;
    }
    case 6: repaint(browser, 0, 0); break;
    default: button(browser, '0' + (arg % 4), arg & 1, x, y, status); break;
    }
    checkRgb(browser);
  }
  VokDestroy(dialog);
  VokControlsClose();
  VokClose();
  return 0;
}
