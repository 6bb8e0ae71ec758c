// The spin: two arrow buttons in a vertical box whose presses become one
// SPIN_CB call with a signed step (1, 2 with Shift, 10 with Control, 100
// with both), and the spin box that puts a control beside a spin. Not an
// element class: plain toolkit elements and two shared arrow images.
#include <cstring>

#include "bivista/reason.h"
#include "controls/internal.h"

namespace {

typedef int (*VokSpinCb)(VokElement*, int);

// 11 x 7 arrow, first row at the top; 0 black, 1 the background.
void arrowRows(unsigned char* pixels, bool up) {
  memset(pixels, 1, 11 * 7);
  for (int r = 1; r <= 5; r++) {
    const int half = up ? r - 1 : 5 - r; // row 1 of the up arrow is one pixel
    for (int c = 5 - half; c <= 5 + half; c++)
      pixels[r * 11 + c] = 0;
  }
}

VokElement* makeImage(const char* name, bool up) {
  unsigned char pixels[11 * 7];
  arrowRows(pixels, up);
  VokElement* image = VokCreateImage(11, 7, pixels);
  if (!image) return nullptr;
  VokSetAttribute(image, "0", "0 0 0");
  VokSetAttribute(image, "1", "BGCOLOR");
  VokSetName(name, image);
  return image;
}

int press(VokElement* button, int code, int pressed, char* status, int sign) {
  if (!pressed || code != '1') return VOK_DEFAULT;
  VokFunction f = vokctlCallback(button, "SPIN_CB");
  if (!f) return VOK_DEFAULT;
  auto* box = (VokElement*)(void*)VokGetAttributeInherited(button, "_SPIN_BOX");
  const bool shift = status && status[0] == 'S';
  const bool control = status && status[0] && status[1] == 'C';
  const int step = shift && control ? 100 : control ? 10 : shift ? 2 : 1;
  return vokFnAs<VokSpinCb>(f)(box, sign * step);
}

int upCb(VokElement* e, int button, int pressed, int, int, char* status) {
  return press(e, button, pressed, status, 1);
}
int downCb(VokElement* e, int button, int pressed, int, int, char* status) {
  return press(e, button, pressed, status, -1);
}

VokElement* arrowButton(const char* image, const char* callback) {
  VokElement* b = VokCreateButton("", "_do_not_");
  if (!b) return nullptr;
  VokSetAttribute(b, "EXPAND", "NO");
  VokSetAttribute(b, "IMAGE", image);
  VokSetAttribute(b, "BUTTON_CB", callback);
  VokSetAttribute(b, "IMMARGIN", "0");
  return b;
}

} // namespace

void vokspinOpen(void) {
  vokctlRegister("vokspin_up_cb", upCb);
  vokctlRegister("vokspin_down_cb", downCb);
  if (!VokFindByName("vokspin_up_img")) makeImage("vokspin_up_img", true);
  if (!VokFindByName("vokspin_down_img")) makeImage("vokspin_down_img", false);
}

void vokspinClose(void) {
  if (VokElement* e = VokFindByName("vokspin_up_img")) VokDestroy(e);
  if (VokElement* e = VokFindByName("vokspin_down_img")) VokDestroy(e);
}

VokElement* VokCreateSpin(void) {
  bvReasonClear(BV_REASON_CONTROLS);
  VokElement* up = arrowButton("vokspin_up_img", "vokspin_up_cb");
  VokElement* down = arrowButton("vokspin_down_img", "vokspin_down_cb");
  VokElement* box = up && down ? VokCreateVbox(up, down, nullptr) : nullptr;
  if (!box) {
    if (up) VokDestroy(up);
    if (down) VokDestroy(down);
    bvFail(BV_REASON_CONTROLS, 0, "the spin cannot be made (no memory)");
    return nullptr;
  }
  VokSetAttribute(box, "GAP", "0");
  VokSetAttribute(box, "MARGIN", "0x0");
  VokSetAttributeRaw(box, "_SPIN_BOX", box);
  return box;
}

VokElement* VokCreateSpinbox(VokElement* control) {
  VokElement* spin = VokCreateSpin();
  if (!spin) return nullptr;
  // Without a control the box holds the spin alone.
  VokElement* box = control ? VokCreateHbox(control, spin, nullptr) : VokCreateHbox(spin, nullptr);
  if (!box) {
    VokDestroy(spin);
    bvFail(BV_REASON_CONTROLS, 0, "the spin box cannot be made (no memory)");
    return nullptr;
  }
  VokSetAttribute(box, "GAP", "0");
  VokSetAttribute(box, "MARGIN", "0x0");
  VokSetAttribute(box, "ALIGNMENT", "ACENTER");
  VokSetAttributeRaw(spin, "_SPIN_BOX", box);
  return box;
}
