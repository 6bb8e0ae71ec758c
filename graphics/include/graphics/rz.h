// Public interface of the 2D graphics library core: canvases on driver
// contexts, the active canvas, attributes, primitives, images and bitmaps.
// All drawing functions act on the one active canvas and need one. A C
// interface: every call has C linkage; safe to include from C11 and C++.
//
// Threads. The active canvas and every canvas's state are process-wide and
// unlocked: one active canvas per process, and all calls on canvases,
// contexts, images, bitmaps and states come from one thread at a time (the
// program's drawing thread). Safe from any thread, as they touch no shared
// state: the version calls, rzCheckBox, rzEncodeColor, rzDecodeColor,
// rzEncodeAlpha, rzDecodeAlpha, rzHypot, rzClampImageRect,
// rzZoomIndexTable, rzRGB2Map, and rzFailReason, whose record is the
// calling thread's own.
//
// Ownership. A canvas, server image, bitmap or saved state the library
// returns is the caller's until the call that frees it (rzKillCanvas,
// rzKillImage, rzKillBitmap, rzRestoreState). Arrays the caller passes in
// (planes, patterns, stipples, palettes) are copied or only read during the
// call, except the planes a bitmap or a memory RGB canvas is made over,
// which stay the caller's and must outlive it. Texts and buffers the
// library returns are its own, valid until the call's next use, and not to
// be freed.
#ifndef GRAPHICS_RZ_H
#define GRAPHICS_RZ_H

#include "bivista/export.h"
#include "graphics/rz_types.h"

#if defined(__GNUC__) || defined(__clang__)
#define RZ_PRINTF(fmt, first) __attribute__((format(printf, fmt, first)))
#else
#define RZ_PRINTF(fmt, first)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Why the last call that failed on this thread failed, since that call
// began: an unknown or refused context, creation data a driver could not
// use (with the system's words for a file that cannot be created), a
// refused activation, a box too large to play, memory... Null when the call
// succeeded or said nothing. A static text or the thread's own buffer,
// valid until the next failing call on the thread; never freed by the
// caller. The calls that set it: rzCreateCanvas, rzCreateCanvasf,
// rzKillCanvas (a driver that could not finish its device), rzActivate,
// rzPlay, rzRegisterCallback, rzSaveState, rzGetAttribute, rzCreateImage,
// rzCreateBitmap, rzInitBitmap, wdGetClipArea and wdGetClipPoly; each of
// them forgets the previous reason when it starts. Nothing is printed.
BIVISTA_API const char* rzFailReason(void);

// Version.
// The library's version text, "4.3.3".
BIVISTA_API const char* rzVersion(void);
// The date of that version, "2004/08/25".
BIVISTA_API const char* rzVersionDate(void);
// The version as a number, 403003.
BIVISTA_API int rzVersionNumber(void);

// Lifecycle and contexts.
// A new canvas on the context (data is the context's creation argument), or null; the active canvas
// stays active. The caller owns it until rzKillCanvas.
BIVISTA_API RzCanvas* rzCreateCanvas(RzContext** context, void* data);
// rzCreateCanvas with a creation text formatted printf-style (at most 1,023 characters).
BIVISTA_API RzCanvas* rzCreateCanvasf(RzContext** context, const char* format, ...) RZ_PRINTF(2, 3);
// Destroys a canvas and what it owns; a killed active canvas leaves none active.
BIVISTA_API void rzKillCanvas(RzCanvas* canvas);
// Makes the canvas the one all drawing goes to: 0, or -1 when its driver refuses (then none is
// active).
BIVISTA_API int rzActivate(RzCanvas* canvas);
// The active canvas, or null.
BIVISTA_API RzCanvas* rzActiveCanvas(void);
// The context of canvases over memory RGB planes.
BIVISTA_API RzContext** rzContextImageRGB(void);
// The window-system contexts: drawing into a server image (creation data: the
// RzImage), into a back image of a target canvas copied onto it by rzFlush
// (creation data: the target canvas), and into the native window of a toolkit
// canvas element (creation data: the element, once it has a window).
BIVISTA_API RzContext** rzContextImage(void);
BIVISTA_API RzContext** rzContextDBuffer(void);
BIVISTA_API RzContext** rzContextVokCanvas(void);
// The context the canvas was created on.
BIVISTA_API RzContext** rzGetContext(RzCanvas* canvas);
// The context's capability bits; 0 for a null context.
BIVISTA_API unsigned int rzContextCaps(RzContext** context);
// Plays a context's recording (a metafile) into the box on the active canvas: its result, or -1
// when it cannot play or the box is invalid.
BIVISTA_API int rzPlay(RzContext** context, int xmin, int xmax, int ymin, int ymax, void* data);
// Registers a context's callback of that kind: its result, or -1 when the context takes none.
BIVISTA_API int rzRegisterCallback(RzContext** context, int kind, void (*function)(void));
// 1 when the box, in either order, spans less than 0x7FFFFFFF both ways; else 0.
BIVISTA_API int rzCheckBox(int xmin, int xmax, int ymin, int ymax);
// Routes the RZ_SIM_* primitives through the library's own drawing; returns the previous flags (-1
// only reads).
BIVISTA_API int rzSimulate(int flags);
// A copy of the active canvas's attributes; the caller passes it to rzRestoreState, which frees it.
BIVISTA_API RzState* rzSaveState(void);
// Applies a saved state to the active canvas and frees it.
BIVISTA_API void rzRestoreState(RzState* state);
// Sends what the active canvas holds back to its device (a double buffer copies onto its target).
BIVISTA_API void rzFlush(void);
// Fills the active canvas with its background colour.
BIVISTA_API void rzClear(void);
// The active canvas's size in pixels and millimetres; any pointer may be null.
BIVISTA_API void rzGetCanvasSize(int* width, int* height, double* widthMM, double* heightMM);
// Millimetres to pixels at the canvas's resolution, truncated; either pointer may be null.
BIVISTA_API void rzMM2Pixel(double mmX, double mmY, int* px, int* py);
// Pixels to millimetres at the canvas's resolution; either pointer may be null.
BIVISTA_API void rzPixel2MM(int px, int py, double* mmX, double* mmY);
// Moves the origin that every later coordinate is taken from.
BIVISTA_API void rzOrigin(int x, int y);
// Turns a y between API space (upwards) and the device's (downwards) on canvases whose device
// counts down; its own inverse.
BIVISTA_API void rzUpdateYAxis(int* y);
// rzUpdateYAxis; the canvas argument is not used.
BIVISTA_API void rzCanvasUpdateYAxis(RzCanvas* canvas, int* y);

// Named driver attributes.
// Sets a driver attribute of the active canvas by name; an unknown name does nothing.
BIVISTA_API void rzSetAttribute(const char* name, const char* value);
// rzSetAttribute with the value formatted printf-style.
BIVISTA_API void rzSetAttributef(const char* name, const char* format, ...) RZ_PRINTF(2, 3);
// A driver attribute's value, owned by the driver, or null for an unknown name.
BIVISTA_API char* rzGetAttribute(const char* name);

// Attributes (setters return the previous value; -1 only reads).
// Sets RZ_OPAQUE or RZ_TRANSPARENT backgrounds; returns the previous one.
BIVISTA_API int rzBackOpacity(int opacity);
// Sets RZ_WRITE_REPLACE, RZ_WRITE_XOR or RZ_WRITE_NOT_XOR; returns the previous mode.
BIVISTA_API int rzWriteMode(int mode);
// Sets an RZ_LINE_* style (other values: the driver's user style); returns the previous one.
BIVISTA_API int rzLineStyle(int style);
// Sets the line width in pixels; returns the previous width.
BIVISTA_API int rzLineWidth(int width);
// Sets the mark drawn by rzMark, 0..8; returns the previous type.
BIVISTA_API int rzMarkType(int type);
// Sets the mark size in pixels; returns the previous size.
BIVISTA_API int rzMarkSize(int size);
// Sets which point of the text box (an RZ_ALIGN_*) rzText's position names; returns the previous
// one.
BIVISTA_API int rzTextAlignment(int alignment);
// Sets the background colour (-1 reads); returns the previous one.
BIVISTA_API long rzBackground(long colour);
// Sets the drawing colour (-1 reads); returns the previous one.
BIVISTA_API long rzForeground(long colour);
// Sets the angle in degrees text is drawn at; returns the previous angle.
BIVISTA_API double rzTextOrientation(double degrees);
// Sets how filled shapes are filled (an RZ_INTERIOR_*); a stipple or pattern style needs one set
// first; returns the previous style.
BIVISTA_API int rzInteriorStyle(int style);
// Sets an RZ_HATCH_* style and the hatched interior; returns the previous hatch style.
BIVISTA_API int rzHatch(int style);
// Sets a w x h stipple of 0/1 bytes (copied) and the stipple interior.
BIVISTA_API void rzStipple(int w, int h, const unsigned char* bytes);
// Sets a w x h pattern of colours (copied) and the pattern interior.
BIVISTA_API void rzPattern(int w, int h, const long* colours);
// The canvas's stipple and its size, owned by the canvas; null when none was set.
BIVISTA_API unsigned char* rzGetStipple(int* w, int* h);
// The canvas's pattern and its size, owned by the canvas; null when none was set.
BIVISTA_API long* rzGetPattern(int* w, int* h);
// Sets the font: an RZ_TYPEFACE_*, an RZ_FONT_* style and a size.
BIVISTA_API void rzFont(int typeface, int style, int size);
// The current font; any pointer may be null.
BIVISTA_API void rzGetFont(int* typeface, int* style, int* size);
// Sets a font by the driver's own description; returns the previous description (a static buffer);
// null or "" only reads.
BIVISTA_API char* rzNativeFont(const char* text);
// The current font's metrics in pixels; any pointer may be null.
BIVISTA_API void rzFontDim(int* maxWidth, int* height, int* ascent, int* descent);
// The size in pixels of a text in the current font; either pointer may be null.
BIVISTA_API void rzTextSize(const char* text, int* width, int* height);
// The box a text at (x, y) covers at the current alignment and orientation.
BIVISTA_API void rzTextBox(int x, int y, const char* text, int* xmin, int* xmax, int* ymin,
                           int* ymax);
// An opaque canvas colour 0x00RRGGBB from 0..255 components.
BIVISTA_API long rzEncodeColor(int r, int g, int b);
// A canvas colour's three components.
BIVISTA_API void rzDecodeColor(long colour, unsigned char* r, unsigned char* g, unsigned char* b);
// A canvas colour's alpha, 255 for opaque (the top byte holds 255 minus it).
BIVISTA_API unsigned char rzDecodeAlpha(long colour);
// The colour with that alpha.
BIVISTA_API long rzEncodeAlpha(long colour, unsigned char alpha);
// The active canvas's bits per pixel.
BIVISTA_API int rzGetColorPlanes(void);
// Sets the device palette of a canvas of 8 bits or fewer; otherwise does nothing.
BIVISTA_API void rzPalette(int n, const long* colours, int mode);

// Clipping and primitives (API space: origin bottom-left, y upwards).
// Sets RZ_CLIP_OFF, RZ_CLIP_AREA or RZ_CLIP_POLYGON; returns the previous mode.
BIVISTA_API int rzClip(int mode);
// Sets the clip rectangle (inclusive) used in RZ_CLIP_AREA.
BIVISTA_API void rzClipArea(int xmin, int xmax, int ymin, int ymax);
// The clip rectangle; returns the clip mode. Any pointer may be null.
BIVISTA_API int rzGetClipArea(int* xmin, int* xmax, int* ymin, int* ymax);
// The clip polygon as n (x, y) pairs in a static buffer, or null.
BIVISTA_API int* rzGetClipPoly(int* n);
// Starts a polygon of mode RZ_POLY_*; rzVertex adds its points, rzEnd draws it (or makes it the
// clip polygon).
BIVISTA_API void rzBegin(int mode);
// Adds a point to the polygon begun by rzBegin.
BIVISTA_API void rzVertex(int x, int y);
// Draws the polygon begun by rzBegin, or sets it as the clip polygon.
BIVISTA_API void rzEnd(void);
// Sets one pixel to a colour.
BIVISTA_API void rzPixel(int x, int y, long colour);
// Draws the current mark centred on the point.
BIVISTA_API void rzMark(int x, int y);
// Draws a line with the current line attributes.
BIVISTA_API void rzLine(int x1, int y1, int x2, int y2);
// Draws a rectangle's outline.
BIVISTA_API void rzRect(int xmin, int xmax, int ymin, int ymax);
// Fills a rectangle with the current interior.
BIVISTA_API void rzBox(int xmin, int xmax, int ymin, int ymax);
// Draws the arc of the w x h ellipse centred at (xc, yc) from angle1 to angle2 degrees.
BIVISTA_API void rzArc(int xc, int yc, int w, int h, double angle1, double angle2);
// Fills the sector of that ellipse between the two angles.
BIVISTA_API void rzSector(int xc, int yc, int w, int h, double angle1, double angle2);
// Draws a text at the current alignment, orientation and font.
BIVISTA_API void rzText(int x, int y, const char* text);
// Moves the pixels of an area by (dx, dy).
BIVISTA_API void rzScrollArea(int xmin, int xmax, int ymin, int ymax, int dx, int dy);
// rzScrollArea under its other name.
BIVISTA_API void rzScrollAreaAlias(int xmin, int xmax, int ymin, int ymax, int dx, int dy);

// Client images.
// Reads the w x h area whose bottom-left pixel is (x, y) into three caller planes.
BIVISTA_API void rzGetImageRGB(unsigned char* r, unsigned char* g, unsigned char* b, int x, int y,
                               int w, int h);
// Draws the sub-rectangle of an iw x ih RGB image stretched to w x h at (x, y) (0 in w, h, xmax,
// ymax: the whole).
BIVISTA_API void rzPutImageRectRGB(int iw, int ih, const unsigned char* r, const unsigned char* g,
                                   const unsigned char* b, int x, int y, int w, int h, int xmin,
                                   int xmax, int ymin, int ymax);
// The same for an image with alpha, blended over the canvas.
BIVISTA_API void rzPutImageRectRGBA(int iw, int ih, const unsigned char* r, const unsigned char* g,
                                    const unsigned char* b, const unsigned char* a, int x, int y,
                                    int w, int h, int xmin, int xmax, int ymin, int ymax);
// The same for an indexed image and its colour table.
BIVISTA_API void rzPutImageRectMap(int iw, int ih, const unsigned char* index, const long* colours,
                                   int x, int y, int w, int h, int xmin, int xmax, int ymin,
                                   int ymax);
// Draws a whole RGB image stretched to w x h at (x, y).
BIVISTA_API void rzPutImageRGB(int iw, int ih, const unsigned char* r, const unsigned char* g,
                               const unsigned char* b, int x, int y, int w, int h);
// Draws a whole image with alpha stretched to w x h at (x, y).
BIVISTA_API void rzPutImageRGBA(int iw, int ih, const unsigned char* r, const unsigned char* g,
                                const unsigned char* b, const unsigned char* a, int x, int y, int w,
                                int h);
// Draws a whole indexed image stretched to w x h at (x, y).
BIVISTA_API void rzPutImageMap(int iw, int ih, const unsigned char* index, const long* colours,
                               int x, int y, int w, int h);
// Clamps a sub-rectangle to an iw x ih image.
BIVISTA_API void rzClampImageRect(int iw, int ih, int* xmin, int* xmax, int* ymin, int* ymax);
// A static table of 256 greys, entry i = (i, i, i).
BIVISTA_API const long* rzDefaultGrayPalette(void);
// Fills targets entries with source indices spread evenly (the nearest-pixel zoom table).
BIVISTA_API void rzZoomIndexTable(int targets, int sources, int* table);

// Server images.
// A server image made by the active canvas's driver, or null; the caller kills it with rzKillImage.
BIVISTA_API RzImage* rzCreateImage(int w, int h);
// Frees a server image.
BIVISTA_API void rzKillImage(RzImage* image);
// Copies the canvas area of the image's size whose bottom-left pixel is (x, y) into the image.
BIVISTA_API void rzGetImage(RzImage* image, int x, int y);
// Draws a server image's sub-rectangle unstretched at (x, y).
BIVISTA_API void rzPutImageRect(RzImage* image, int x, int y, int xmin, int xmax, int ymin,
                                int ymax);
// Draws a whole server image at (x, y).
BIVISTA_API void rzPutImage(RzImage* image, int x, int y);

// Bitmaps.
// A bitmap of an RZ_BITMAP_* type with planes it owns, or null.
BIVISTA_API RzBitmap* rzCreateBitmap(int w, int h, int type);
// A bitmap over the caller's planes (or server image), which stay the caller's, or null.
BIVISTA_API RzBitmap* rzInitBitmap(int w, int h, int type, ...);
// Frees a bitmap and the planes it owns.
BIVISTA_API void rzKillBitmap(RzBitmap* bitmap);
// Reads the canvas area at (x, y) into an RGB, RGBA or server-image bitmap; an indexed one is left
// alone.
BIVISTA_API void rzGetBitmap(RzBitmap* bitmap, int x, int y);
// Reduces an RGB bitmap into an indexed one of the same size (its index plane and colours).
BIVISTA_API void rzBitmapRGB2Map(RzBitmap* rgb, RzBitmap* map);
// A bitmap's plane: 0 red, 1 green, 2 blue, 3 alpha, 4 index, 5 colours, 6 the server image; null
// otherwise.
BIVISTA_API void* rzBitmapGetData(RzBitmap* bitmap, int plane);
// Sets the sub-rectangle rzPutBitmap draws.
BIVISTA_API void rzBitmapSetRect(RzBitmap* bitmap, int xmin, int xmax, int ymin, int ymax);
// Draws a bitmap's sub-rectangle at (x, y), stretched to w x h but for server images.
BIVISTA_API void rzPutBitmap(RzBitmap* bitmap, int x, int y, int w, int h);

// The square root of a * a + b * b (also used by the metafile player).
BIVISTA_API double rzHypot(double a, double b);

// RGB to palette reduction.
// Reduces an RGB image to at most n colours: writes the index plane and the n colours.
BIVISTA_API void rzRGB2Map(int width, int height, const unsigned char* red,
                           const unsigned char* green, const unsigned char* blue,
                           unsigned char* index, int n, long* colours);

#ifdef __cplusplus
}
#endif

#endif
