// The gauge, class "gauge": a progress bar in a sunken frame, solid with a
// centred percentage (or the application's text) split in two colours where
// the bar ends, or a row of twenty dashes. It takes no input. An empty range
// draws no bar and reads 0%, and a bar area of no length draws no dashes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/internal.h"
#include "toolkit/vok_class.h"

namespace {

struct VokGaugeData {
  VokctlSurface surface; // width, height, image, image canvas, window canvas
  long background;
  long bar;
  long light, mid, dark;
  double value, minimum, maximum;
  char* text;
  char* font;
  int showText;
  int dashed;
  int margin;
};

const char* const kData = "GAUGE_DATA";
char valueBuffer[64];
char marginBuffer[16];
char percentBuffer[64];

VokGaugeData* dataOf(VokElement* e) {
  return e ? (VokGaugeData*)(void*)VokGetAttributeLocal(e, kData) : nullptr;
}

void clamp(VokGaugeData* g) {
  if (!(g->value >= g->minimum)) g->value = g->minimum;
  if (g->value > g->maximum) g->value = g->maximum;
}

// scale x (value - minimum) / (maximum - minimum), in [0, scale]; 0 for an
// empty or unbounded range, whose division has no meaning.
double part(const VokGaugeData* g, double scale) {
  double range = g->maximum - g->minimum;
  if (!(range > 0) || !std::isfinite(range)) return 0;
  double t = scale * (g->value - g->minimum) / range;
  if (!(t >= 0)) return 0;
  return t > scale ? scale : t;
}

void replace(char** field, const char* text) {
  char* copy = text ? strdup(text) : nullptr;
  free(*field);
  *field = copy;
}

void drawText(VokGaugeData* g, int end) {
  const int w = g->surface.width, h = g->surface.height;
  const char* text = g->text;
  if (!text) {
    snprintf(percentBuffer, sizeof percentBuffer, "%.1f%%", part(g, 100));
    text = percentBuffer;
  }
  if (g->font) rzNativeFont(g->font);
  rzTextAlignment(RZ_ALIGN_CENTRE);
  rzBackOpacity(RZ_TRANSPARENT);
  const int x = (int)(w * 0.5), y = (int)(h * 0.5);
  int xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  rzTextBox(x, y, text, &xmin, &xmax, &ymin, &ymax);
  if (end < xmin) {
    rzForeground(g->bar);
    rzText(x, y, text);
  } else if (end > xmax) {
    rzForeground(g->background);
    rzText(x, y, text);
  } else {
    rzClipArea(xmin, end, ymin, ymax);
    rzClip(RZ_CLIP_AREA);
    rzForeground(g->background);
    rzText(x, y, text);
    rzClipArea(end, xmax, ymin, ymax);
    rzForeground(g->bar);
    rzText(x, y, text);
    rzClip(RZ_CLIP_OFF);
  }
}

void draw(VokGaugeData* g) {
  const int w = g->surface.width, h = g->surface.height;
  vokdrawSunkenFrame(0, 0, w - 1, h - 1, g->light, g->mid, g->dark);
  rzForeground(g->bar);
  const int d = g->margin + 2;
  const int length = (w - 1 - d) - d + 1;
  if (g->dashed) {
    if (g->value == g->minimum || length <= 0) return;
    const float step = (float)length / 20, dash = step - 3;
    const int limit = (int)(100 * (float)part(g, length));
    // Twenty dashes at most fit in the length, which also bounds the loop
    // (a bar of no length would otherwise never advance).
    float p = 0;
    for (int n = 0; n < 20 && (int)(100 * (p + dash) + 0.5) <= limit; n++) {
      const int x1 = d + (int)(p + 0.5), x2 = d + (int)(p + dash + 0.5) - 1;
      if (x2 >= x1) rzBox(x1, x2, d, h - 1 - d);
      p = p + step;
    }
    return;
  }
  const int end = d + (int)(part(g, length) + 0.5);
  if (g->value != g->minimum) rzBox(d, end, d, h - 1 - d);
  if (g->showText) drawText(g, end);
}

void resize(VokGaugeData* g) {
  vokctlSurfaceResize(&g->surface);
}

void redraw(VokElement* e, VokGaugeData* g) {
  // MAP_CB may come before the window can be drawn on: try again here.
  if (!g->surface.windowCanvas && !vokctlSurfaceWindow(e, &g->surface)) return;
  RzCanvas* previous = nullptr;
  if (!vokctlSurfaceBegin(&g->surface, &previous)) return;
  g->background = vokdrawRgbToColor(vokdrawBgColor(e));
  vokdrawShadowColors(g->background, &g->light, &g->mid, &g->dark);
  g->bar = vokdrawRgbToColor(VokGetAttribute(e, "FGCOLOR"));
  rzBackground(g->background);
  rzClear();
  draw(g);
  vokctlSurfaceEnd(e, &g->surface, 0, previous);
}

int onRedraw(VokElement* e, double, double) {
  if (VokGaugeData* g = dataOf(e)) redraw(e, g);
  return VOK_DEFAULT;
}

int onResize(VokElement* e, int, int) {
  if (VokGaugeData* g = dataOf(e)) resize(g);
  return VOK_DEFAULT;
}

int onMap(VokElement* e) {
  VokGaugeData* g = dataOf(e);
  if (!g || g->surface.windowCanvas) return VOK_DEFAULT;
  if (vokctlSurfaceWindow(e, &g->surface)) resize(g);
  return VOK_DEFAULT;
}

int yesNo(const char* value, int current) {
  if (vokIsExactlyYes(value)) return 1;
  if (vokctlIs(value, "NO")) return 0;
  return current;
}

void setAttr(VokElement* e, const char* name, const char* value) {
  VokGaugeData* g = dataOf(e);
  if (!g || !name) {
    vokDefaultSetAttr(e, name, value);
    return;
  }
  if (strcmp(name, "VALUE") == 0) {
    g->value = vokctlParseDouble(value, 0);
    clamp(g);
  } else if (strcmp(name, "MIN") == 0) {
    g->minimum = vokctlParseDouble(value, 0);
    clamp(g);
  } else if (strcmp(name, "MAX") == 0) {
    g->maximum = vokctlParseDouble(value, 1);
    clamp(g);
  } else if (strcmp(name, "SHOW_TEXT") == 0) {
    g->showText = yesNo(value, g->showText);
  } else if (strcmp(name, "MARGIN") == 0) {
    // Held to what a canvas can be, so the drawing sums never wrap.
    g->margin = std::clamp(vokctlParseInt(value, 1), -(1 << 24), 1 << 24);
  } else if (strcmp(name, "DASHED") == 0) {
    g->dashed = yesNo(value, g->dashed);
  } else if (strcmp(name, "TEXT") == 0) {
    replace(&g->text, value);
  } else if (strcmp(name, "FONT") == 0) {
    const char* native = value ? vokwinFontNameToNative(value) : nullptr;
    // An unknown name (and NULL) leaves the font and the picture as they are.
    if (!native) {
      vokDefaultSetAttr(e, name, value);
      return;
    }
    replace(&g->font, native);
  } else if (strcmp(name, "WIN_FONT") == 0) {
    replace(&g->font, value);
  } else {
    vokDefaultSetAttr(e, name, value);
    return;
  }
  if (g->surface.windowCanvas) redraw(e, g);
}

const char* getAttr(VokElement* e, const char* name) {
  VokGaugeData* g = dataOf(e);
  if (!g || !name) return vokDefaultGetAttr(e, name);
  if (strcmp(name, "VALUE") == 0) {
    snprintf(valueBuffer, sizeof valueBuffer, "%g", g->value);
    return valueBuffer;
  }
  if (strcmp(name, "TEXT") == 0) return g->text;
  if (strcmp(name, "SHOW_TEXT") == 0) return g->showText ? "YES" : "NO";
  if (strcmp(name, "DASHED") == 0) return g->dashed ? "YES" : "NO";
  if (strcmp(name, "MARGIN") == 0) {
    snprintf(marginBuffer, sizeof marginBuffer, "%d", g->margin);
    return marginBuffer;
  }
  return vokDefaultGetAttr(e, name);
}

void destroy(VokElement* e) {
  VokGaugeData* g = dataOf(e);
  if (!g) return;
  vokctlSurfaceFree(&g->surface);
  free(g->text);
  free(g->font);
  VokSetAttributeRaw(e, kData, nullptr);
  free(g);
}

VokElement* create(VokClass*, void**) {
  VokElement* e = VokCreateCanvas(nullptr);
  if (!e) return nullptr;
  auto* g = (VokGaugeData*)calloc(1, sizeof(VokGaugeData));
  if (!g) {
    VokDestroy(e);
    return nullptr;
  }
  VokSetAttributeRaw(e, kData, g);
  VokSetAttributeRaw(e, "RESIZE_CB", "vokgaugeresize");
  VokSetAttributeRaw(e, "MAP_CB", "vokgaugemap");
  VokSetAttributeRaw(e, "ACTION", "vokgaugeredraw");
  VokSetAttributeRaw(e, "EXPAND", "NO");
  VokSetAttributeRaw(e, "BORDER", "NO");
  VokSetAttributeRaw(e, "SCROLLBAR", "NO");
  VokSetAttributeRaw(e, "FGCOLOR", "64 96 192");
  VokSetAttributeRaw(e, "SIZE", "180x20");
  vokctlRegister("vokgaugeresize", onResize);
  vokctlRegister("vokgaugemap", onMap);
  vokctlRegister("vokgaugeredraw", onRedraw);
  g->bar = vokdrawRgbToColor("64 96 192");
  g->maximum = 1;
  g->background = 0xC0C0C0;
  g->light = 0xFFFFFF;
  g->mid = 0xC0C0C0;
  g->dark = 0x808080;
  g->showText = 1;
  g->dashed = 0;
  g->margin = 1;
  return e;
}

} // namespace

void vokgaugeOpen(void) {
  VokClass* c = vokClassNew("gauge", nullptr);
  if (!c) return;
  vokClassSetMethod(c, "CREATE", vokFn(create));
  vokClassSetMethod(c, "DESTROY", vokFn(destroy));
  vokClassSetMethod(c, "SETATTR", vokFn(setAttr));
  vokClassSetMethod(c, "GETATTR", vokFn(getAttr));
}

VokElement* VokCreateGauge(void) {
  return vokctlMade(VokCreateByClass("gauge"), "gauge");
}
