// The dial, class "dial": a rotary input drawn as a vertical or horizontal
// cylinder or as a circular knob, turned by drag, arrow keys and wheel.
// Linear types report the turn since the start of each drag or key
// sequence; the circular type keeps an absolute angle. The phase of the
// ticks is reduced with fmod, so any value draws in bounded time, and a
// dial too small for a radius or a tick count draws no ticks.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "controls/internal.h"
#include "graphics/rz.h"
#include "toolkit/vok_class.h"

namespace {

struct VokDialData;
typedef void (*DialDrawFn)(VokDialData* d);

// The face: what a redraw draws before anything that depends on the value
// (the cleared background with the band and its frame, or the knob's disc
// and rims), kept in a server image of its own with the inputs it was drawn
// from. A redraw copies it and draws only the ticks, the pointer and the
// knobs over it, unless one of those inputs changed since.
struct DialFace {
  RzImage* image;
  RzCanvas* canvas;
  int valid;
  int width, height, type;
  long background, light, mid, dark;
  long ramp[11];
  int lo, hi; // the band's extent along the dial (cylinders)
};

struct VokDialData {
  VokctlSurface surface; // width, height, image, image canvas, window canvas
  long ramp[11];
  DialDrawFn draw;
  double value;
  int lastX, lastY;
  int keyHeld;
  int type;
  int focus;
  int active;
  int ticks;
  double unit;
  double radius;
  double density;
  long background, light, mid, dark;
  unsigned char fg[3];
  DialFace face;
};

const char* const kData = "DIAL_DATA";
constexpr double kStep = 0.31416;
constexpr double kSnap = 0.31104950495049505;
char valueBuffer[64];

VokDialData* dataOf(VokElement* e) {
  return e ? (VokDialData*)(void*)VokGetAttributeLocal(e, kData) : nullptr;
}

void buildRamp(VokDialData* d) {
  const int top = d->active ? 255 : 192;
  int inc[3];
  for (int c = 0; c < 3; c++)
    inc[c] = (top - d->fg[c]) / 10;
  for (int i = 0; i <= 10; i++)
    d->ramp[i] = rzEncodeColor(d->fg[0] + i * inc[0], d->fg[1] + i * inc[1], d->fg[2] + i * inc[2]);
}

long shade(const VokDialData* d, double g) {
  int i = 10 - (int)(10 * std::fabs(g - 1.5708) / 1.5708);
  return d->ramp[i < 0 ? 0 : i > 10 ? 10 : i];
}

// Phase of the first tick: the value reduced into (0, step], as repeated
// subtraction would give, but in one step.
double phase(double value, double step) {
  if (!std::isfinite(value)) return step;
  double p = std::fmod(value, step);
  if (value < 0 ? p < 0 : p <= 0) p += step;
  return p;
}

// Integer part of a coordinate, kept well inside int.
int ipart(double v) {
  if (!(v > -1e6)) return -1000000;
  if (v > 1e6) return 1000000;
  return (int)v;
}

// The cylinder's band: strips shaded from the edges to the middle and the
// raised frame round them, along y for the vertical type or along x. The
// band's extent goes to *lo and *hi.
void cylinderFace(VokDialData* d, bool vertical, int* lo, int* hi) {
  const int w = d->surface.width, h = d->surface.height;
  const int length = vertical ? h : w;
  d->radius = (length - 8) / 2.0;
  const double c = length / 2.0;
  *lo = *hi = length / 2;
  auto strip = [&](int a, int b) {
    if (vertical)
      rzBox(4, w - 6, a < b ? a : b, a < b ? b : a);
    else
      rzBox(a < b ? a : b, a < b ? b : a, 5, h - 5);
    if (a < *lo) *lo = a;
    if (b < *lo) *lo = b;
    if (a > *hi) *hi = a;
    if (b > *hi) *hi = b;
  };
  const double dg = 1.5708 / 10;
  int n = 0;
  for (double g = 0; g < 1.5708 && n < 12; g += dg, n++) {
    rzForeground(shade(d, g));
    strip(ipart(c - std::cos(g) * d->radius), ipart(c - std::cos(g + dg) * d->radius));
  }
  n = 0;
  for (double g = 1.5708; g < 3.1416 && n < 12; g += dg, n++) {
    rzForeground(shade(d, g));
    strip(ipart(c + std::fabs(std::cos(g)) * d->radius),
          ipart(c + std::fabs(std::cos(g + dg)) * d->radius));
  }
  if (vertical)
    vokdrawRaisedFrame(3, *lo, w - 4, *hi, d->light, d->mid, d->dark);
  else
    vokdrawRaisedFrame(*lo, 3, *hi, h - 4, d->light, d->mid, d->dark);
}

// The ticks rolling with the value over a band from lo to hi. Each tick is
// an etched line, dark beside light, and a line one pixel wide along an
// axis is drawn as the box of its pixels, which the driver fills row by row
// instead of stepping along it. The ticks are drawn all dark lines first,
// then all light ones, with two colour changes instead of two a tick,
// unless a later tick's dark line falls on an earlier tick's light line
// (ticks one pixel apart), where the order of drawing decides the pixel.
void cylinderTicks(VokDialData* d, bool vertical, int lo, int hi) {
  const int w = d->surface.width, h = d->surface.height;
  const int length = vertical ? h : w;
  d->radius = (length - 8) / 2.0;
  const double c = length / 2.0;
  const double step = d->ticks > 0 ? 6.2832 / d->ticks : 0;
  if (!(step > 0)) return;
  static std::vector<int> at;
  static std::vector<unsigned char> light;
  at.clear();
  for (double p = phase(d->value, step); p < 3.1416; p += step) {
    int t = p < 1.5708 ? ipart(c - std::cos(p) * d->radius)
                       : ipart(std::fabs(std::cos(p)) * d->radius + c);
    if (t - lo < 3 || hi - t < 3) continue;
    at.push_back(t);
  }
  if (at.empty()) return;
  // The dark line lies at t + 1 (vertical type) or t - 1 beside the light
  // one at t; every t kept lies inside lo + 3 .. hi - 3.
  const int darkOffset = vertical ? 1 : -1;
  bool grouped = true;
  light.assign((size_t)(hi - lo + 1), 0);
  for (int t : at) {
    if (light[(size_t)(t + darkOffset - lo)]) {
      grouped = false;
      break;
    }
    light[(size_t)(t - lo)] = 1;
  }
  // The line across the band at t: from x 4 to w - 6 (vertical type) or
  // from y 5 to h - 5.
  auto etch = [&](int t) {
    if (vertical)
      rzBox(w - 6 < 4 ? w - 6 : 4, w - 6 < 4 ? 4 : w - 6, t, t);
    else
      rzBox(t, t, h - 5 < 5 ? h - 5 : 5, h - 5 < 5 ? 5 : h - 5);
  };
  if (!grouped) {
    for (int t : at) {
      rzForeground(d->dark);
      etch(t + darkOffset);
      rzForeground(d->light);
      etch(t);
    }
    return;
  }
  for (int pass = 0; pass < 2; pass++) {
    rzForeground(pass == 0 ? d->dark : d->light);
    const int o = pass == 0 ? darkOffset : 0;
    for (int t : at)
      etch(t + o);
  }
}

void knob(const VokDialData* d, int x, int y) {
  rzForeground(d->background);
  rzBox(x, x + 4, y, y + 4);
  rzForeground(d->light);
  rzLine(x, y + 1, x, y + 3);
  rzLine(x + 1, y + 4, x + 3, y + 4);
  rzForeground(d->mid);
  rzLine(x + 1, y, x + 4, y);
  rzLine(x + 4, y, x + 4, y + 3);
  rzForeground(d->dark);
  rzLine(x + 2, y, x + 3, y);
  rzLine(x + 4, y + 1, x + 4, y + 2);
}

// The knob's disc: its shadowed rim and the face in the background colour.
void circularFace(VokDialData* d) {
  const int w = d->surface.width, h = d->surface.height;
  const int cx = w / 2, cy = h / 2;
  d->radius = (w < h ? w : h) / 2 - 6;
  const int D = (int)(2 * d->radius);
  rzLineWidth(2);
  rzForeground(d->mid);
  rzArc(cx, cy, D - 1, D - 1, -135, 45);
  rzLineWidth(1);
  rzForeground(d->background);
  rzSector(cx, cy, D - 2, D - 2, 0, 360);
  rzForeground(d->light);
  rzArc(cx, cy, D, D, 45, 225);
  rzForeground(d->dark);
  rzArc(cx, cy, D, D, -135, 45);
}

// The pointer and the marks round the disc, which turn with the value, and
// the centre knob over the pointer's root.
void circularMarks(VokDialData* d) {
  const int w = d->surface.width, h = d->surface.height;
  const int cx = w / 2, cy = h / 2;
  d->radius = (w < h ? w : h) / 2 - 6;
  const double step = d->ticks > 0 ? 6.2832 / d->ticks : 0;
  double b = std::isfinite(d->value) ? d->value : 0;
  for (int i = 0; i < d->ticks; i++, b += step) {
    const int px = ipart(std::cos(b) * (d->radius - 6) + cx);
    const int py = ipart(std::sin(b) * (d->radius - 6) + cy);
    if (i == 0) {
      rzForeground(0);
      rzLine(cx, cy, px, py);
    }
    knob(d, px - 2, py - 2);
  }
  knob(d, cx - 2, cy - 2);
}

// The face of the current type on the active canvas; the cylinders' band
// extent to *lo and *hi.
void drawFace(VokDialData* d, int* lo, int* hi) {
  *lo = *hi = 0;
  if (d->type == 3)
    circularFace(d);
  else
    cylinderFace(d, d->type == 1, lo, hi);
}

// What turns with the value, over a face drawn with that extent.
void drawMoving(VokDialData* d, int lo, int hi) {
  if (d->type == 3)
    circularMarks(d);
  else
    cylinderTicks(d, d->type == 1, lo, hi);
}

// The whole dial at once, face and moving parts, on the active canvas.
void drawWhole(VokDialData* d) {
  int lo, hi;
  drawFace(d, &lo, &hi);
  drawMoving(d, lo, hi);
}

void killFace(DialFace* f) {
  if (f->canvas) rzKillCanvas(f->canvas);
  if (f->image) rzKillImage(f->image);
  f->canvas = nullptr;
  f->image = nullptr;
  f->valid = 0;
}

bool faceCurrent(const VokDialData* d) {
  const DialFace& f = d->face;
  return f.valid && f.canvas && f.width == d->surface.width && f.height == d->surface.height &&
         f.type == d->type && f.background == d->background && f.light == d->light &&
         f.mid == d->mid && f.dark == d->dark && memcmp(f.ramp, d->ramp, sizeof f.ramp) == 0;
}

// Makes the face match the dial's size, type and colours, drawing it again
// when any of them changed. Leaves the image canvas active; false when the
// face cannot be had (the dial is then drawn whole).
bool readyFace(VokDialData* d) {
  if (!vokctlDrawCacheOn()) return false;
  if (faceCurrent(d)) return true;
  DialFace& f = d->face;
  const int w = d->surface.width, h = d->surface.height;
  if (!f.image || f.width != w || f.height != h) {
    killFace(&f);
    // Made on the window canvas, as the dial's own image, so that the two
    // copy into each other.
    rzActivate(d->surface.windowCanvas);
    f.image = rzCreateImage(w, h);
    if (f.image) f.canvas = rzCreateCanvas(rzContextImage(), f.image);
    if (!f.canvas) killFace(&f);
  }
  if (!f.canvas || rzActivate(f.canvas) != 0) {
    rzActivate(d->surface.imageCanvas);
    return false;
  }
  rzBackground(d->background);
  rzClear();
  drawFace(d, &f.lo, &f.hi);
  f.width = w;
  f.height = h;
  f.type = d->type;
  f.background = d->background;
  f.light = d->light;
  f.mid = d->mid;
  f.dark = d->dark;
  memcpy(f.ramp, d->ramp, sizeof f.ramp);
  f.valid = 1;
  rzActivate(d->surface.imageCanvas);
  return true;
}

void resizeWork(VokElement* e, VokDialData* d);

void redraw(VokElement* e, VokDialData* d) {
  if (!d->surface.windowCanvas || !d->surface.imageCanvas) resizeWork(e, d);
  if (!d->surface.windowCanvas) return;
  RzCanvas* previous = nullptr;
  if (!vokctlSurfaceBegin(&d->surface, &previous)) return;
  d->background = vokdrawRgbToColor(vokdrawBgColor(e));
  vokdrawShadowColors(d->background, &d->light, &d->mid, &d->dark);
  if (!d->active) d->light = d->mid;
  if (d->draw && readyFace(d)) {
    // The face covers the whole image, as the clear and the face would.
    rzPutImageRect(d->face.image, 0, 0, 0, 0, 0, 0);
    drawMoving(d, d->face.lo, d->face.hi);
  } else {
    rzBackground(d->background);
    rzClear();
    if (d->draw) d->draw(d);
  }
  vokctlSurfaceEnd(e, &d->surface, d->focus, previous);
}

void snap(VokDialData* d) {
  if (std::fabs(d->value) < kSnap) d->value = 0;
}

// ---- Handlers ----

void resizeWork(VokElement* e, VokDialData* d) {
  if (!d->surface.windowCanvas) {
    if (!vokctlSurfaceWindow(e, &d->surface)) return;
    buildRamp(d);
  }
  vokctlSurfaceResize(&d->surface);
  const int w = d->surface.width, h = d->surface.height;
  const int length = d->type == 1 ? h : d->type == 3 ? (w < h ? w : h) : w;
  const double t = d->density * (length - 8);
  // More ticks than pixels cannot show; the bound keeps a huge DENSITY
  // from making every redraw endless.
  const double most = 4.0 * (length > 0 ? length : 0);
  d->ticks = t > 0 ? (int)(t < most ? t : most) : 0;
}

int onResize(VokElement* e, int, int) {
  if (VokDialData* d = dataOf(e)) resizeWork(e, d);
  return VOK_DEFAULT;
}

int onRedraw(VokElement* e, double, double) {
  if (VokDialData* d = dataOf(e)) redraw(e, d);
  return VOK_DEFAULT;
}

int onButton(VokElement* e, int button, int pressed, int x, int y, char*) {
  VokDialData* d = dataOf(e);
  if (!d || !d->active || button != '1') return VOK_DEFAULT;
  if (pressed) {
    d->lastX = x;
    d->lastY = d->surface.height - y - 1;
    if (d->type == 1 || d->type == 2) d->value = 0;
    vokctlCallValue(e, "BUTTON_PRESS_CB", d->value * d->unit);
  } else {
    redraw(e, d);
    vokctlCallValue(e, "BUTTON_RELEASE_CB", d->value * d->unit);
  }
  return VOK_DEFAULT;
}

bool dragging(VokDialData* d, const char* status) {
  return d && d->active && status && strlen(status) >= 3 && status[2] == '1';
}

void moved(VokElement* e, VokDialData* d) {
  redraw(e, d);
  vokctlCallValue(e, "MOUSEMOVE_CB", d->value * d->unit);
}

int onMotionV(VokElement* e, int, int y, char* status) {
  VokDialData* d = dataOf(e);
  if (!dragging(d, status)) return VOK_DEFAULT;
  const int y2 = d->surface.height - y - 1;
  // A dial without a radius cannot turn.
  if (d->radius > 0) d->value += (y2 - d->lastY) / d->radius;
  d->lastY = y2;
  moved(e, d);
  return VOK_DEFAULT;
}

int onMotionH(VokElement* e, int x, int, char* status) {
  VokDialData* d = dataOf(e);
  if (!dragging(d, status)) return VOK_DEFAULT;
  if (d->radius > 0) d->value += (x - d->lastX) / d->radius;
  d->lastX = x;
  moved(e, d);
  return VOK_DEFAULT;
}

int onMotionC(VokElement* e, int x, int y, char* status) {
  VokDialData* d = dataOf(e);
  if (!dragging(d, status)) return VOK_DEFAULT;
  const int y2 = d->surface.height - y - 1;
  const int cx = d->surface.width / 2, cy = d->surface.height / 2;
  const double ax = d->lastX - cx, ay = d->lastY - cy, bx = x - cx, by = y2 - cy;
  const double la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
  if (la == 0 || lb == 0) return VOK_DEFAULT;
  const double cosine = (ax * bx + ay * by) / (la * lb);
  if (!(cosine >= -1 && cosine <= 1)) return VOK_DEFAULT;
  const double angle = std::acos(cosine);
  d->value += ax * by - bx * ay > 0 ? angle : -angle;
  redraw(e, d);
  d->lastX = x;
  d->lastY = y2;
  vokctlCallValue(e, "MOUSEMOVE_CB", d->value * d->unit);
  return VOK_DEFAULT;
}

int onKeypress(VokElement* e, int key, int pressed) {
  VokDialData* d = dataOf(e);
  if (!d || !d->active) return VOK_DEFAULT;
  if (key != K_UP && key != K_LEFT && key != K_RIGHT && key != K_DOWN) return VOK_DEFAULT;
  if (d->keyHeld) {
    d->value += key == K_UP || key == K_RIGHT ? kStep : -kStep;
    snap(d);
  }
  const char* callback;
  if (!pressed) {
    d->keyHeld = 0;
    callback = "BUTTON_RELEASE_CB";
  } else if (d->keyHeld) {
    callback = "MOUSEMOVE_CB";
  } else {
    d->keyHeld = 1;
    d->value = 0;
    callback = "BUTTON_PRESS_CB";
  }
  redraw(e, d);
  vokctlCallValue(e, callback, d->value * d->unit);
  return VOK_DEFAULT;
}

int onWheel(VokElement* e, float delta, int, int, char*) {
  VokDialData* d = dataOf(e);
  if (!d || !d->active) return VOK_DEFAULT;
  d->value += delta * kStep;
  snap(d);
  moved(e, d);
  return VOK_DEFAULT;
}

int onGetFocus(VokElement* e) {
  VokDialData* d = dataOf(e);
  if (!d) return VOK_DEFAULT;
  if (!d->active) return VOK_IGNORE;
  d->focus = 1;
  redraw(e, d);
  return VOK_DEFAULT;
}

// KILLFOCUS_CB gets a second argument, always 0.
int onKillFocus(VokElement* e, int) {
  VokDialData* d = dataOf(e);
  if (!d) return VOK_DEFAULT;
  d->focus = 0;
  redraw(e, d);
  return VOK_DEFAULT;
}

// ---- Class methods ----

void setAttr(VokElement* e, const char* name, const char* value) {
  VokDialData* d = dataOf(e);
  if (!d || !name) {
    vokDefaultSetAttr(e, name, value);
    return;
  }
  if (strcmp(name, "VALUE") == 0) {
    d->value = vokctlParseDouble(value, 0);
  } else if (strcmp(name, "DENSITY") == 0) {
    d->density = vokctlParseDouble(value, 0.2);
  } else if (strcmp(name, "ACTIVE") == 0) {
    d->active = !value || vokIsExactlyYes(value);
    buildRamp(d);
  } else if (strcmp(name, "FGCOLOR") == 0) {
    unsigned r, g, b;
    // A text that is no colour keeps the foreground.
    if (VokParseColor(value, &r, &g, &b)) {
      d->fg[0] = (unsigned char)r;
      d->fg[1] = (unsigned char)g;
      d->fg[2] = (unsigned char)b;
    }
    buildRamp(d);
  } else if (strcmp(name, "UNIT") == 0) {
    d->unit = vokctlIs(value, "DEGREES") ? 57.296 : 1;
  } else if (strcmp(name, "TYPE") == 0) {
    const char *motion, *size, *text;
    if (vokctlIs(value, "VERTICAL")) {
      d->type = 1, motion = "vokctldialmotionv", size = "16x80", text = "VERTICAL";
      d->draw = drawWhole;
    } else if (vokctlIs(value, "CIRCULAR")) {
      d->type = 3, motion = "vokctldialmotionc", size = "40x35", text = "CIRCULAR";
      d->draw = drawWhole;
    } else {
      d->type = 2, motion = "vokctldialmotionh", size = "80x16", text = "HORIZONTAL";
      d->draw = drawWhole;
    }
    VokSetAttributeRaw(e, "MOTION_CB", motion);
    VokSetAttributeRaw(e, "SIZE", size);
    VokSetAttributeRaw(e, "TYPE", text);
    value = text; // the caller's text may have been the entry just replaced
  }
  vokDefaultSetAttr(e, name, value);
  if (vokctlHasWindow(e) && d->surface.windowCanvas && d->surface.imageCanvas) redraw(e, d);
}

const char* getAttr(VokElement* e, const char* name) {
  VokDialData* d = dataOf(e);
  if (d && name && strcmp(name, "VALUE") == 0) {
    snprintf(valueBuffer, sizeof valueBuffer, "%f", d->value);
    return valueBuffer;
  }
  return vokDefaultGetAttr(e, name);
}

void destroy(VokElement* e) {
  VokDialData* d = dataOf(e);
  if (!d) return;
  killFace(&d->face);
  vokctlSurfaceFree(&d->surface);
  VokSetAttributeRaw(e, kData, nullptr);
  free(d);
}

VokElement* create(VokClass*, void** parameters) {
  VokElement* e = VokCreateCanvas(nullptr);
  if (!e) return nullptr;
  auto* d = (VokDialData*)calloc(1, sizeof(VokDialData));
  if (!d) {
    VokDestroy(e);
    return nullptr;
  }
  d->density = 0.2;
  d->fg[0] = d->fg[1] = d->fg[2] = 64;
  d->active = 1;
  d->unit = 1;
  VokSetAttributeRaw(e, kData, d);
  VokSetAttributeRaw(e, "EXPAND", "NO");
  VokSetAttributeRaw(e, "BORDER", "NO");
  VokSetAttributeRaw(e, "SCROLLBAR", "NO");
  VokSetAttributeRaw(e, "UNIT", "RADIANS");
  VokSetAttributeRaw(e, "FGCOLOR", "64 64 64");
  VokSetAttributeRaw(e, "DENSITY", "0.2");
  VokSetAttributeRaw(e, "RESIZE_CB", "vokctldialresize");
  VokSetAttributeRaw(e, "ACTION", "vokctldialredraw");
  VokSetAttributeRaw(e, "BUTTON_CB", "vokctldialbutton");
  VokSetAttributeRaw(e, "GETFOCUS_CB", "vokctldialgetfocus");
  VokSetAttributeRaw(e, "KILLFOCUS_CB", "vokctldialkillfocus");
  VokSetAttributeRaw(e, "WHEEL_CB", "vokctldialwheel");
  VokSetAttributeRaw(e, "KEYPRESS_CB", "vokctldialkeypress");
  vokctlRegister("vokctldialresize", onResize);
  vokctlRegister("vokctldialredraw", onRedraw);
  vokctlRegister("vokctldialbutton", onButton);
  vokctlRegister("vokctldialgetfocus", onGetFocus);
  vokctlRegister("vokctldialkillfocus", onKillFocus);
  vokctlRegister("vokctldialwheel", onWheel);
  vokctlRegister("vokctldialkeypress", onKeypress);
  vokctlRegister("vokctldialmotionv", onMotionV);
  vokctlRegister("vokctldialmotionh", onMotionH);
  vokctlRegister("vokctldialmotionc", onMotionC);
  buildRamp(d);
  if (parameters && parameters[0]) setAttr(e, "TYPE", (const char*)parameters[0]);
  return e;
}

} // namespace

void vokdialOpen(void) {
  VokClass* c = vokClassNew("dial", "s");
  if (!c) return;
  vokClassSetMethod(c, "CREATE", vokFn(create));
  vokClassSetMethod(c, "DESTROY", vokFn(destroy));
  vokClassSetMethod(c, "SETATTR", vokFn(setAttr));
  vokClassSetMethod(c, "GETATTR", vokFn(getAttr));
}

VokElement* VokCreateDial(const char* type) {
  return vokctlMade(VokCreateByClassArgs("dial", (void*)type, nullptr), "dial");
}
