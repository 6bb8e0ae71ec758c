// The valuator, class "val": a slider with a sunken groove, optional ticks
// and a raised handle, worked by mouse, wheel and eight keys. The value
// stays inside [min, max] after every change but K_HOME and K_END; every
// division by the range or by the groove's length is guarded, so an empty
// range or a tiny canvas gives the minimum instead of undefined numbers.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/internal.h"
#include "toolkit/vok_class.h"

namespace {

struct VokValuatorData;
typedef void (*ValDrawFn)(VokValuatorData* v);
// The result may lie outside the range, because a drag can leave the groove; onButton and onMotion
// clamp it right after the call.
typedef double (*ValPointerFn)(VokValuatorData* v, int x, int y);

// State of one valuator. create allocates it with calloc and destroy releases it with free, so no
// constructor or destructor runs and every field must make sense as zero bytes until it is set.
struct VokValuatorData {
  VokctlSurface surface; // width, height, image, image canvas, window canvas
  long background, light, mid, dark;
  // Set by a press of the mouse button or of a handled key. While it is set, onMotion follows the
  // pointer and a further key press is reported as movement.
  int dragging;
  int focus;
  int showticks;
  int active;
  double value;
  // A fraction of the range, as pagestep is, not an amount: 0.01 on a range of 0 to 200 moves the
  // value by 2.
  double step;
  double pagestep;
  double min, max;
  // Null until TYPE is set, which fills in pointer as well; until then redraw does nothing.
  ValDrawFn draw;
  ValPointerFn pointer;
};

const char* const kData = "VALUATOR_DATA";
char valueBuffer[64]; // shared by all valuators, as their getter promises

// Gives null for a null element and for one whose data destroy has detached, so callers test the
// result before using it.
VokValuatorData* dataOf(VokElement* e) {
  return e ? (VokValuatorData*)(void*)VokGetAttributeLocal(e, kData) : nullptr;
}

void clamp(VokValuatorData* v) {
  // NaN compares false everywhere: it becomes the minimum.
  if (!(v->value >= v->min)) v->value = v->min;
  // Tested last, so with min above max the value ends at max.
  if (v->value > v->max) v->value = v->max;
}

// Fraction of the range, always in [0, 1], so the handle stays on the groove.
double fraction(const VokValuatorData* v) {
  double range = v->max - v->min;
  // An empty, reversed, infinite or NaN range gives 0, which puts the handle at the minimum end.
  if (!(range > 0) || !std::isfinite(range)) return 0;
  double t = (v->value - v->min) / range;
  if (!(t >= 0)) return 0;
  return t > 1 ? 1 : t;
}

// Pulls a value less than one step away from the minimum onto it. With a range of 0 to 1 and a
// step of 0.01, 0.004 becomes 0 while 0.03 stays. Only the wheel and the keys use it; a pointer
// position is kept as it is.
void snap(VokValuatorData* v) {
  if (std::fabs(v->value - v->min) < v->step * (v->max - v->min)) v->value = v->min;
}

// Value of a pointer offset along a groove of 'span' pixels.
double along(const VokValuatorData* v, double offset, int span) {
  if (span <= 0) return offset > 0 ? v->max : v->min;
  return v->min + (v->max - v->min) * offset / span;
}

void drawVertical(VokValuatorData* v) {
  const int w = v->surface.width, h = v->surface.height;
  const int d = (w - 4) / 2;
  vokdrawSunkenFrame(d, 12, d + 3, h - 12, v->light, v->mid, v->dark);
  if (v->showticks > 2) {
    for (int i = 0; i <= v->showticks - 2; i++) {
      // With h 124 and 5 ticks the loop gives 13, 37, 62 and 86, and the two calls after it put
      // the last tick at 111. The product is widened to long long so that it cannot overflow an
      // int.
      int y = (int)((long long)i * (h - 26) / (v->showticks - 1)) + 13;
      vokdrawEtchedHLine(1, 4, y, v->light, v->dark);
      vokdrawEtchedHLine(w - 5, w - 2, y, v->light, v->dark);
    }
    vokdrawEtchedHLine(1, 4, h - 13, v->light, v->dark);
    vokdrawEtchedHLine(w - 5, w - 2, h - 13, v->light, v->dark);
  }
  // Centre of the handle, from 13 to h - 13. The frame reaches 12 to one side and 11 to the other,
  // so it stays within 1 to h - 2. For h 124 and a fraction of 0.5 this is 49 + 13 = 62.
  const int f = (int)((h - 26) * fraction(v)) + 13;
  const int e = (w - 16) / 2;
  vokdrawRaisedFrame(e, f - 12, e + 15, f + 11, v->light, v->mid, v->dark);
  rzForeground(v->background);
  rzBox(e + 1, e + 13, f - 10, f + 10);
  vokdrawEtchedHLine(e + 2, e + 12, f, v->light, v->dark);
}

// Mirrors drawVertical with the axes exchanged. The margins here, there and in the two pointer
// functions belong together: change one alone and the handle no longer sits under the pointer.
void drawHorizontal(VokValuatorData* v) {
  const int w = v->surface.width, h = v->surface.height;
  const int d = (h - 4) / 2;
  vokdrawSunkenFrame(12, d, w - 12, d + 3, v->light, v->mid, v->dark);
  if (v->showticks > 2) {
    for (int i = 0; i <= v->showticks - 2; i++) {
      int x = (int)((long long)i * (w - 26) / (v->showticks - 1)) + 13;
      vokdrawEtchedVLine(x, 1, 4, v->light, v->dark);
      vokdrawEtchedVLine(x, h - 5, h - 2, v->light, v->dark);
    }
    vokdrawEtchedVLine(w - 13, 1, 4, v->light, v->dark);
    vokdrawEtchedVLine(w - 13, h - 5, h - 2, v->light, v->dark);
  }
  const int e = (int)((w - 26) * fraction(v)) + 13;
  const int f = (h - 16) / 2;
  vokdrawRaisedFrame(e - 12, f, e + 11, f + 15, v->light, v->mid, v->dark);
  rzForeground(v->background);
  rzBox(e - 11, e + 9, f + 1, f + 13);
  vokdrawEtchedVLine(e, f + 3, f + 13, v->light, v->dark);
}

// Pointer rows count down from the top while the drawing counts up, hence h - y. With h 124, y 111
// is offset 0 of 100 and gives min, y 61 the middle and y 11 max.
double pointerVertical(VokValuatorData* v, int, int y) {
  const int h = v->surface.height;
  return along(v, h - y - 13, h - 24);
}

// With a width of 124, x 37 is offset 25 of 100, a quarter of the range; drawHorizontal then
// centres the handle at 24 + 13 = 37.
double pointerHorizontal(VokValuatorData* v, int x, int) {
  return along(v, x - 12, v->surface.width - 24);
}

void redraw(VokElement* e, VokValuatorData* v) {
  if (!v->draw) return;
  if (!v->surface.windowCanvas && !vokctlSurfaceWindow(e, &v->surface)) return;
  RzCanvas* previous = nullptr;
  // Begin and End must stay paired: Begin fills in previous and End takes it back, so nothing
  // between them may return early.
  if (!vokctlSurfaceBegin(&v->surface, &previous)) return;
  v->background = vokdrawRgbToColor(vokdrawBgColor(e));
  vokdrawShadowColors(v->background, &v->light, &v->mid, &v->dark);
  // An inactive valuator loses its highlight. The colours are worked out anew on each redraw, so
  // it returns once ACTIVE is set again.
  if (!v->active) v->light = v->mid;
  rzBackground(v->background);
  rzClear();
  v->draw(v);
  vokctlSurfaceEnd(e, &v->surface, v->focus, previous);
}

// ---- Handlers ----

int onResize(VokElement* e, int, int) {
  VokValuatorData* v = dataOf(e);
  if (!v) return VOK_DEFAULT;
  if (vokctlSurfaceWindow(e, &v->surface)) vokctlSurfaceResize(&v->surface);
  return VOK_DEFAULT;
}

int onRepaint(VokElement* e, double, double) {
  if (VokValuatorData* v = dataOf(e)) redraw(e, v);
  return VOK_DEFAULT;
}

// A press moves the value to the pointer at once, wherever the handle was. The release ignores its
// own position and reports the value already held.
int onButton(VokElement* e, int button, int pressed, int x, int y, char*) {
  VokValuatorData* v = dataOf(e);
  if (!v || !v->active || button != '1') return VOK_DEFAULT;
  if (pressed) {
    if (!v->pointer) return VOK_DEFAULT;
    v->value = v->pointer(v, x, y);
    clamp(v);
    redraw(e, v);
    v->dragging = 1;
    vokctlCallValue(e, "BUTTON_PRESS_CB", v->value);
  } else if (v->dragging) {
    redraw(e, v);
    v->dragging = 0;
    vokctlCallValue(e, "BUTTON_RELEASE_CB", v->value);
  }
  return VOK_DEFAULT;
}

int onMotion(VokElement* e, int x, int y, char* status) {
  VokValuatorData* v = dataOf(e);
  if (!v || !v->active || !v->dragging || !v->pointer) return VOK_DEFAULT;
  // The third status character must be '1'; the length test keeps that read inside the string.
  if (!status || strlen(status) < 3 || status[2] != '1') return VOK_DEFAULT;
  v->value = v->pointer(v, x, y);
  clamp(v);
  redraw(e, v);
  vokctlCallValue(e, "MOUSEMOVE_CB", v->value);
  return VOK_DEFAULT;
}

int onWheel(VokElement* e, float delta, int, int, char*) {
  VokValuatorData* v = dataOf(e);
  if (!v || !v->active) return VOK_DEFAULT;
  // delta counts steps: -2 with a step of 0.01 on a range of 0 to 1 takes 0.5 to 0.48.
  v->value += delta * v->step * (v->max - v->min);
  clamp(v);
  snap(v);
  redraw(e, v);
  // One wheel turn is reported as a whole press and release. The value is read again for the
  // second call, so a VALUE set by the first callback shows up there.
  vokctlCallValue(e, "BUTTON_PRESS_CB", v->value);
  vokctlCallValue(e, "BUTTON_RELEASE_CB", v->value);
  return VOK_DEFAULT;
}

// Only a press changes the value. The first one sends BUTTON_PRESS_CB, further presses before a
// release send MOUSEMOVE_CB, and the release reports the value without altering it.
int onKeypress(VokElement* e, int key, int pressed) {
  VokValuatorData* v = dataOf(e);
  if (!v || !v->active) return VOK_DEFAULT;
  const double range = v->max - v->min;
  double change = 0;
  int absolute = 0; // 1 max, -1 min
  switch (key) {
  case K_HOME: absolute = 1; break;
  case K_END: absolute = -1; break;
  case K_UP:
  case K_RIGHT: change = v->step * range; break;
  case K_DOWN:
  case K_LEFT: change = -v->step * range; break;
  case K_PGUP: change = v->pagestep * range; break;
  case K_PGDN: change = -v->pagestep * range; break;
  // Other keys leave here, before dragging, the drawing or a callback is touched.
  default: return VOK_DEFAULT;
  }
  const char* callback;
  if (pressed) {
    if (absolute)
      v->value = absolute > 0 ? v->max : v->min;
    else {
      v->value += change;
      clamp(v);
    }
    snap(v);
    if (v->dragging)
      callback = "MOUSEMOVE_CB";
    else {
      v->dragging = 1;
      callback = "BUTTON_PRESS_CB";
    }
  } else {
    v->dragging = 0;
    callback = "BUTTON_RELEASE_CB";
  }
  redraw(e, v);
  vokctlCallValue(e, callback, v->value);
  return VOK_DEFAULT;
}

int onGetFocus(VokElement* e) {
  VokValuatorData* v = dataOf(e);
  if (!v) return VOK_DEFAULT;
  if (!v->active) return VOK_IGNORE;
  v->focus = 1;
  redraw(e, v);
  return VOK_DEFAULT;
}

// KILLFOCUS_CB gets a second argument, always 0.
int onKillFocus(VokElement* e, int) {
  VokValuatorData* v = dataOf(e);
  if (!v) return VOK_DEFAULT;
  // Cleared without testing active, so a valuator switched off while focused still gives up its
  // focus state.
  v->focus = 0;
  redraw(e, v);
  return VOK_DEFAULT;
}

// ---- Class methods ----

void setAttr(VokElement* e, const char* name, const char* value) {
  VokValuatorData* v = dataOf(e);
  if (!v || !name) {
    vokDefaultSetAttr(e, name, value);
    return;
  }
  if (strcmp(name, "VALUE") == 0) {
    // Clamped to the range in force at this moment: with the default range, VALUE 5 set before MAX
    // 10 becomes 1.
    v->value = vokctlParseDouble(value, 0);
    clamp(v);
  } else if (strcmp(name, "SHOWTICKS") == 0) {
    v->showticks = vokctlParseInt(value, 0);
  } else if (strcmp(name, "ACTIVE") == 0) {
    // A null value counts as active.
    v->active = !value || vokIsExactlyYes(value);
  } else if (strcmp(name, "MIN") == 0) {
    v->min = vokctlParseDouble(value, 0);
    clamp(v);
  } else if (strcmp(name, "MAX") == 0) {
    v->max = vokctlParseDouble(value, 1);
    clamp(v);
  } else if (strcmp(name, "STEP") == 0) {
    v->step = vokctlParseDouble(value, 0.01);
  } else if (strcmp(name, "PAGESTEP") == 0) {
    v->pagestep = vokctlParseDouble(value, 0.1);
  } else if (strcmp(name, "TYPE") == 0) {
    const bool vertical = vokctlIs(value, "VERTICAL");
    VokSetAttributeRaw(e, "TYPE", vertical ? "VERTICAL" : "HORIZONTAL");
    // Written each time TYPE is set, so a size of the caller's own has to be given after TYPE.
    VokSetAttributeRaw(e, "RASTERSIZE", vertical ? "28x124" : "124x28");
    // draw and pointer change together, so that the pointer is measured along the axis that is
    // drawn.
    v->draw = vertical ? drawVertical : drawHorizontal;
    v->pointer = vertical ? pointerVertical : pointerHorizontal;
    // The caller's text may have been the entry just replaced: hand on the
    // stored one.
    value = VokGetAttributeLocal(e, "TYPE");
  }
  vokDefaultSetAttr(e, name, value);
  // Before both canvases exist nothing is drawn here; the new state appears with the first
  // repaint.
  if (vokctlHasWindow(e) && v->surface.windowCanvas && v->surface.imageCanvas) redraw(e, v);
}

const char* getAttr(VokElement* e, const char* name) {
  VokValuatorData* v = dataOf(e);
  if (v && name && strcmp(name, "VALUE") == 0) {
    // Six decimals: a third reads as "0.333333". The next VALUE read from any valuator overwrites
    // the text, so a caller who keeps it must copy it.
    snprintf(valueBuffer, sizeof valueBuffer, "%f", v->value);
    return valueBuffer;
  }
  return vokDefaultGetAttr(e, name);
}

// Takes range and value afresh from the attributes after the default mapping, with 0, 1 and 0 for
// those not found. This replaces whatever the fields held before.
VokElement* map(VokElement* e, VokElement* parent) {
  VokElement* result = vokDefaultMap(e, parent);
  if (VokValuatorData* v = dataOf(e)) {
    const char* t;
    v->min = (t = VokGetAttributeInherited(e, "MIN")) ? vokctlParseDouble(t, 0) : 0;
    v->max = (t = VokGetAttributeInherited(e, "MAX")) ? vokctlParseDouble(t, 1) : 1;
    v->value = (t = VokGetAttributeInherited(e, "VALUE")) ? vokctlParseDouble(t, 0) : 0;
  }
  return result;
}

void destroy(VokElement* e) {
  VokValuatorData* v = dataOf(e);
  if (!v) return;
  vokctlSurfaceFree(&v->surface);
  // Detached before the memory is freed, so that a later dataOf finds null and not a dangling
  // pointer.
  VokSetAttributeRaw(e, kData, nullptr);
  free(v);
}

struct Handler {
  const char* attribute;
  const char* name;
};
// Each name must match a string registered in create, since the attributes refer to the handlers
// by name.
const Handler kHandlers[] = {
    {"RESIZE_CB", "vokvaluator_resize"},     {"ACTION", "vokvaluator_repaint"},
    {"BUTTON_CB", "vokvaluator_button"},     {"MOTION_CB", "vokvaluator_motion"},
    {"GETFOCUS_CB", "vokvaluator_getfocus"}, {"KILLFOCUS_CB", "vokvaluator_killfocus"},
    {"WHEEL_CB", "vokvaluator_wheel"},       {"KEYPRESS_CB", "vokvaluator_keypress"},
};

VokElement* create(VokClass*, void** parameters) {
  auto* v = (VokValuatorData*)calloc(1, sizeof(VokValuatorData));
  if (!v) return nullptr;
  VokElement* e = VokCreateCanvas(nullptr);
  if (!e) {
    free(v);
    return nullptr;
  }
  // From here on the data belongs to the element and destroy frees it; before this point a failure
  // has to free it directly.
  VokSetAttributeRaw(e, kData, v);
  VokSetAttributeRaw(e, "EXPAND", "NO");
  VokSetAttributeRaw(e, "BORDER", "NO");
  VokSetAttributeRaw(e, "SCROLLBAR", "NO");
  for (const Handler& h : kHandlers)
    VokSetAttributeRaw(e, h.attribute, h.name);
  vokctlRegister("vokvaluator_resize", onResize);
  vokctlRegister("vokvaluator_repaint", onRepaint);
  vokctlRegister("vokvaluator_button", onButton);
  vokctlRegister("vokvaluator_motion", onMotion);
  vokctlRegister("vokvaluator_getfocus", onGetFocus);
  vokctlRegister("vokvaluator_killfocus", onKillFocus);
  vokctlRegister("vokvaluator_wheel", onWheel);
  vokctlRegister("vokvaluator_keypress", onKeypress);
  // Only the defaults that are not zero are set; calloc has already made min, value and showticks
  // 0.
  v->max = 1.0;
  v->active = 1;
  v->step = 0.01;
  v->pagestep = 0.1;
  const char* type = parameters ? (const char*)parameters[0] : nullptr;
  // The class is set on the element only after CREATE returns, so the
  // setter is called here directly.
  if (type) {
    setAttr(e, "TYPE", type);
  }
  return e;
}

} // namespace

void vokvalOpen(void) {
  // The "s" stands for the one string argument that create reads from parameters[0].
  VokClass* c = vokClassNew("val", "s");
  if (!c) return; // already registered
  vokClassSetMethod(c, "CREATE", vokFn(create));
  vokClassSetMethod(c, "DESTROY", vokFn(destroy));
  vokClassSetMethod(c, "SETATTR", vokFn(setAttr));
  vokClassSetMethod(c, "GETATTR", vokFn(getAttr));
  vokClassSetMethod(c, "MAP", vokFn(map));
}

VokElement* VokCreateValuator(const char* type) {
  return vokctlMade(VokCreateByClassArgs("val", (void*)type, nullptr), "val");
}
