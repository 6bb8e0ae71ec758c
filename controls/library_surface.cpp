// The off-screen surface of the server-image controls and the small
// services of the common pattern: callbacks looked up by name at the moment
// of an event, and number parsing that never reads undefined values.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/internal.h"
#include "graphics/rz.h"
#include "platform/user.h"

namespace {
int drawCache = 1;
} // namespace

int vokctlDrawCacheOn(void) {
  return drawCache;
}

void vokctlSetDrawCache(int on) {
  drawCache = on ? 1 : 0;
}

int vokctlHasWindow(VokElement* element) {
  return element && VokGetAttribute(element, "WID") != nullptr;
}

void* vokctlWindowOf(VokElement* element) {
  return element ? (void*)VokGetAttribute(element, "WID") : nullptr;
}

int vokctlSurfaceWindow(VokElement* element, VokctlSurface* s) {
  if (s->windowCanvas) return 1;
  if (!vokctlHasWindow(element)) return 0;
  s->windowCanvas = rzCreateCanvas(rzContextVokCanvas(), element);
  return s->windowCanvas != nullptr;
}

namespace {
void killImage(VokctlSurface* s) {
  if (s->imageCanvas) rzKillCanvas(s->imageCanvas);
  s->imageCanvas = nullptr;
  if (s->image) rzKillImage(s->image);
  s->image = nullptr;
}

// The canvas to reactivate, unless it is one about to go.
RzCanvas* survivor(RzCanvas* c, const VokctlSurface* s) {
  return c == s->imageCanvas || c == s->windowCanvas ? nullptr : c;
}
} // namespace

int vokctlSurfaceResize(VokctlSurface* s) {
  if (!s->windowCanvas) return 0;
  RzCanvas* previous = rzActiveCanvas();
  if (previous == s->imageCanvas) previous = nullptr;
  rzActivate(s->windowCanvas);
  int w = 0, h = 0;
  rzGetCanvasSize(&w, &h, nullptr, nullptr);
  s->width = w;
  s->height = h;
  killImage(s);
  // A window of no size has nothing to draw; the image waits for a size.
  if (w > 0 && h > 0) {
    s->image = rzCreateImage(w, h);
    if (s->image) {
      s->imageCanvas = rzCreateCanvas(rzContextImage(), s->image);
      if (!s->imageCanvas) {
        rzKillImage(s->image);
        s->image = nullptr;
      }
    }
  }
  if (previous) rzActivate(previous);
  return 1;
}

int vokctlSurfaceBegin(VokctlSurface* s, RzCanvas** previous) {
  *previous = rzActiveCanvas();
  if (!s->windowCanvas) return 0;
  if (!s->imageCanvas) vokctlSurfaceResize(s);
  if (!s->imageCanvas || rzActivate(s->imageCanvas) != 0) {
    if (*previous) rzActivate(*previous);
    return 0;
  }
  return 1;
}

void vokctlSurfaceEnd(VokElement* element, VokctlSurface* s, int focus, RzCanvas* previous) {
  // The focus frame goes into the image, which then reaches the window in
  // one copy: the same pixels as a frame drawn on the window after it (the
  // frame's dots follow the device origin, and the image lies at (0, 0)),
  // but the screen is told of one change instead of two.
  if (focus) vokdrawFocusRect(element, 0, 0, s->width - 1, s->height - 1);
  rzActivate(s->windowCanvas);
  rzPutImageRect(s->image, 0, 0, 0, 0, 0, 0);
  if (previous) rzActivate(previous);
}

void vokctlSurfaceFree(VokctlSurface* s) {
  RzCanvas* previous = survivor(rzActiveCanvas(), s);
  if (s->windowCanvas) rzActivate(s->windowCanvas);
  killImage(s);
  if (s->windowCanvas) rzKillCanvas(s->windowCanvas);
  s->windowCanvas = nullptr;
  if (previous) rzActivate(previous);
}

VokFunction vokctlCallback(VokElement* element, const char* name) {
  const char* fn = VokGetAttributeInherited(element, name);
  return fn ? VokFindFunction(fn) : nullptr;
}

void vokctlCallValue(VokElement* element, const char* name, double value) {
  if (VokFunction f = vokctlCallback(element, name)) vokFnAs<VokValueCb>(f)(element, value);
}

double vokctlParseDouble(const char* text, double fallback) {
  if (!text) return fallback;
  double v = strtod(text, nullptr);
  return v;
}

int vokctlParseInt(const char* text, int fallback) {
  if (!text) return fallback;
  errno = 0;
  long v = strtol(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return (int)v;
}

int vokctlIs(const char* text, const char* word) {
  return text && strcmp(text, word) == 0;
}

void vokctlScrollbars(const char* value, int* vertical, int* horizontal) {
  if (!value) value = "YES";
  const bool both = vokIsYesOrOnExactly(value);
  *vertical = both || strcmp(value, "VERTICAL") == 0;
  *horizontal = both || strcmp(value, "HORIZONTAL") == 0;
}

int vokctlScrollbarThickness(void) {
  const int v = GetSystemMetrics(SM_CXVSCROLL), h = GetSystemMetrics(SM_CYHSCROLL);
  return v > h ? v : h;
}

int vokctlPointer(int* x, int* y) {
  int px, py;
  if (const char* text = VokGetGlobal("CURSORPOS")) {
    if (sscanf(text, "%dx%d", &px, &py) == 2) {
      *x = px, *y = py;
      return 1;
    }
    return 0;
  }
  POINT pt;
  if (!GetCursorPos(&pt)) return 0;
  *x = pt.x, *y = pt.y;
  return 1;
}
