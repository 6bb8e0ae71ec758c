// What the drawn controls share besides the public helpers: the off-screen
// surface (a window canvas on the element and a server image of its size),
// application callbacks found by name at the moment of each event, and
// small parsing helpers. Main thread only.
#pragma once

#include "controls/controls.h"
#include "graphics/rz.h"
#include "toolkit/vok_class.h"

// The first fields of every server-image control's record, in this order.
struct VokctlSurface {
  int width, height;
  RzImage* image;
  RzCanvas* imageCanvas;
  RzCanvas* windowCanvas;
};

// The window canvas on the element; 0 when it cannot be made (no window).
int vokctlSurfaceWindow(VokElement* element, VokctlSurface* s);
// Reads the window's size and replaces the server image and its canvas by
// ones of that size (none for an empty size). Reactivates the canvas that
// was active. 0 without a window canvas.
int vokctlSurfaceResize(VokctlSurface* s);
// Activates the image canvas for a redraw; returns 0 when there is nothing
// to draw on. *previous receives the canvas to reactivate afterwards.
int vokctlSurfaceBegin(VokctlSurface* s, RzCanvas** previous);
// Draws the focus rectangle into the image when asked, copies the image to
// the window and reactivates the previous canvas.
void vokctlSurfaceEnd(VokElement* element, VokctlSurface* s, int focus, RzCanvas* previous);
// Kills the canvases and the image.
void vokctlSurfaceFree(VokctlSurface* s);
// Whether the controls keep pictures of what does not change between
// redraws (the dial's face, the tabs' whole picture) and copy them instead
// of drawing again: 1 by default; 0 draws everything every time, the way
// the cached pictures are checked against.
int vokctlDrawCacheOn(void);
void vokctlSetDrawCache(int on);
// 1 when the element has a native window.
int vokctlHasWindow(VokElement* element);
// The element's native window (its "WID"), NULL before mapping.
void* vokctlWindowOf(VokElement* element);

// What a control's constructor returns: the element made of the class, or
// null with the reason in the controls' record (the class is not
// registered, or memory ran out).
VokElement* vokctlMade(VokElement* element, const char* cls);

// The tree's class and named images (tree.cpp).
void voktreeOpen(void);

// The application's callback of that attribute name (own or inherited),
// or null.
VokFunction vokctlCallback(VokElement* element, const char* name);
// Calls a value callback (element, double) when one is set.
void vokctlCallValue(VokElement* element, const char* name, double value);

// Reads a real number as strtod does; 'fallback' for NULL; 0 for a text
// that holds no number.
double vokctlParseDouble(const char* text, double fallback);
// Reads an integer, clamped to int; 'fallback' for NULL, 0 for no number.
int vokctlParseInt(const char* text, int fallback);
// The pointer in screen pixels from the global CURSORPOS ("%dx%d"), or
// from the platform when the driver publishes no live value; 0 and the
// outputs unchanged when neither knows it.
int vokctlPointer(int* x, int* y);
// Exact comparison that treats NULL as no match.
int vokctlIs(const char* text, const char* word);
// The scroll bars a SCROLLBAR value asks for: "YES" or "ON" (exact case)
// and no value both, "VERTICAL" or "HORIZONTAL" one, anything else none.
void vokctlScrollbars(const char* value, int* vertical, int* horizontal);
// The thickness a scroll bar takes from a control's area, either way.
int vokctlScrollbarThickness(void);

// The matrix class (controls/matrix/matrix.cpp).
void vokmatrixOpen(void);

// Registers a handler under a name (typed function turned untyped).
template <typename Fn> inline void vokctlRegister(const char* name, Fn* fn) {
  VokRegisterFunction(name, vokFn(fn));
}
