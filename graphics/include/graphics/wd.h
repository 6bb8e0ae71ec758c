// World coordinates: a window in world units (millimetres by default) mapped
// onto a viewport in canvas pixels. Each world primitive either goes to the
// driver's world slot or is transformed and drawn by the integer primitive.
// The layer works on the active canvas's record. A C interface: every call
// has C linkage; safe to include from C11 and C++.
//
// Threads: as rz.h says, there is one active canvas per process and its
// state is unlocked, so every call here comes from the thread that draws,
// one call at a time. Ownership: the arrays passed in are read or copied
// during the call; wdGetClipPoly's array is the library's. Failures:
// wdGetClipArea's -1 and wdGetClipPoly's null say why through rzFailReason
// (rz.h).
#ifndef GRAPHICS_WD_H
#define GRAPHICS_WD_H

#include "bivista/export.h"
#include "graphics/rz_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Every call acts on the active canvas and does nothing (or returns -1 or
// null where it returns a value) when there is none.

// The transform.
// Tells the driver that world (1) or integer (0) drawing follows; only a
// change reaches it. The world primitives call it themselves.
BIVISTA_API void wdNotifyMode(int mode);
// The world window mapped onto the viewport (by default the canvas's size in
// millimetres); passed on to a driver that draws in world units.
BIVISTA_API void wdWindow(double xmin, double xmax, double ymin, double ymax);
// The viewport in canvas pixels (by default the whole canvas).
BIVISTA_API void wdViewport(int xmin, int xmax, int ymin, int ymax);
// The window; any pointer may be null.
BIVISTA_API void wdGetWindow(double* xmin, double* xmax, double* ymin, double* ymax);
// The viewport; any pointer may be null.
BIVISTA_API void wdGetViewport(int* xmin, int* xmax, int* ymin, int* ymax);
// A world point in canvas pixels, rounded; either pointer may be null.
BIVISTA_API void wdWorld2Canvas(double x, double y, int* cx, int* cy);
// A canvas pixel in world units; either pointer may be null.
BIVISTA_API void wdCanvas2World(int cx, int cy, double* x, double* y);
// rzActivate: makes the canvas the active one.
BIVISTA_API void wdActivate(RzCanvas* canvas);

// Clipping in world units.
// The clipping rectangle (turned on with rzClip as for rzClipArea).
BIVISTA_API void wdClipArea(double xmin, double xmax, double ymin, double ymax);
// The clipping rectangle in world units (any pointer may be null) and the
// clip mode rzGetClipArea returns; -1 with no active canvas.
BIVISTA_API int wdGetClipArea(double* xmin, double* xmax, double* ymin, double* ymax);
// The clipping polygon in world units, x and y of each point in turn, with
// its point count in *n (n may be null): a copy the library owns, valid
// until the next call; null when there is none or it has more than 100
// points.
BIVISTA_API double* wdGetClipPoly(int* n);

// Primitives: the integer ones of rz.h, with positions and sizes in world
// units.
// One pixel of that colour (0xRRGGBB).
BIVISTA_API void wdPixel(double x, double y, long colour);
// A mark of the current type and size.
BIVISTA_API void wdMark(double x, double y);
// A line in the current line style.
BIVISTA_API void wdLine(double x1, double y1, double x2, double y2);
// A rectangle's outline.
BIVISTA_API void wdRect(double xmin, double xmax, double ymin, double ymax);
// A filled rectangle in the interior style (its outline when hollow).
BIVISTA_API void wdBox(double xmin, double xmax, double ymin, double ymax);
// An elliptic arc of centre (xc, yc), width w and height h, from angle1 to
// angle2 degrees.
BIVISTA_API void wdArc(double xc, double yc, double w, double h, double angle1, double angle2);
// The filled sector of that arc (the arc when the style is hollow).
BIVISTA_API void wdSector(double xc, double yc, double w, double h, double angle1, double angle2);
// A text at the point, aligned by the current alignment.
BIVISTA_API void wdText(double x, double y, const char* text);
// A vertex of the polygon between rzBegin and rzEnd.
BIVISTA_API void wdVertex(double x, double y);

// Images: the position is transformed, sizes scaled as lengths, the
// sub-rectangle (image pixels) kept.
// A server image (of rzCreateImage) at the point.
BIVISTA_API void wdPutImageRect(RzImage* image, double x, double y, int xmin, int xmax, int ymin,
                                int ymax);
// An iw x ih image of three planes, drawn w x h at (x, y).
BIVISTA_API void wdPutImageRectRGB(int iw, int ih, const unsigned char* r, const unsigned char* g,
                                   const unsigned char* b, double x, double y, double w, double h,
                                   int xmin, int xmax, int ymin, int ymax);
// The same with an alpha plane blended over the canvas.
BIVISTA_API void wdPutImageRectRGBA(int iw, int ih, const unsigned char* r, const unsigned char* g,
                                    const unsigned char* b, const unsigned char* a, double x,
                                    double y, double w, double h, int xmin, int xmax, int ymin,
                                    int ymax);
// An iw x ih image of colour indices into colours (0xRRGGBB), drawn w x h.
BIVISTA_API void wdPutImageRectMap(int iw, int ih, const unsigned char* index, const long* colours,
                                   double x, double y, double w, double h, int xmin, int xmax,
                                   int ymin, int ymax);
// A bitmap (of rzCreateBitmap) drawn w x h at (x, y).
BIVISTA_API void wdPutBitmap(RzBitmap* bitmap, double x, double y, double w, double h);

// Sizes between millimetres and pixels, text metrics in world units.
// Sets the line width in millimetres (at least one pixel); returns the
// previous width in millimetres, or only reads it when mm is -1.
BIVISTA_API double wdLineWidth(double mm);
// The mark size in millimetres, as wdLineWidth.
BIVISTA_API double wdMarkSize(double mm);
// rzFont with the size in millimetres.
BIVISTA_API void wdFont(int typeface, int style, double size);
// The current font, its size in millimetres; any pointer may be null.
BIVISTA_API void wdGetFont(int* typeface, int* style, double* size);
// The current font's widest character, line height, ascent and descent in
// world units; any pointer may be null.
BIVISTA_API void wdFontDim(double* maxWidth, double* height, double* ascent, double* descent);
// The size of the text in the current font, in world units; null text is
// empty; either pointer may be null.
BIVISTA_API void wdTextSize(const char* text, double* width, double* height);
// The box the text would take drawn at the point, in world units.
BIVISTA_API void wdTextBox(double x, double y, const char* text, double* xmin, double* xmax,
                           double* ymin, double* ymax);
// rzPattern with each of the w x h cells (0xRRGGBB) repeated to cover
// wmm x hmm millimetres; nothing for an empty or null pattern.
BIVISTA_API void wdPattern(int w, int h, const long* colours, double wmm, double hmm);
// rzStipple likewise, of 0/1 bytes.
BIVISTA_API void wdStipple(int w, int h, const unsigned char* bytes, double wmm, double hmm);

#ifdef __cplusplus
}
#endif

#endif
