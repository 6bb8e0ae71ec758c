// Public interface of the 2D graphics library core: canvases on driver
// contexts, the active canvas, attributes, primitives, images and bitmaps.
// All drawing functions act on the one active canvas and need one.
#pragma once

#include "graphics/rz_types.h"

// Version.
// The library's version text, "4.3.3".
const char* rzVersion();
// The date of that version, "2004/08/25".
const char* rzVersionDate();
// The version as a number, 403003.
int rzVersionNumber();

// Lifecycle and contexts.
// A new canvas on the context (data is the context's creation argument), or null; the active canvas
// stays active. The caller owns it until rzKillCanvas.
RzCanvas* rzCreateCanvas(RzContext** context, void* data);
// rzCreateCanvas with a creation text formatted printf-style (at most 1,023 characters).
RzCanvas* rzCreateCanvasf(RzContext** context, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Destroys a canvas and what it owns; a killed active canvas leaves none active.
void rzKillCanvas(RzCanvas* canvas);
// Makes the canvas the one all drawing goes to: 0, or -1 when its driver refuses (then none is
// active).
int rzActivate(RzCanvas* canvas);
// The active canvas, or null.
RzCanvas* rzActiveCanvas();
// The context of canvases over memory RGB planes.
RzContext** rzContextImageRGB();
// The window-system contexts: drawing into a server image (creation data: the
// RzImage), into a back image of a target canvas copied onto it by rzFlush
// (creation data: the target canvas), and into the native window of a toolkit
// canvas element (creation data: the element, once it has a window).
RzContext** rzContextImage();
RzContext** rzContextDBuffer();
RzContext** rzContextVokCanvas();
// The context the canvas was created on.
RzContext** rzGetContext(RzCanvas* canvas);
// The context's capability bits; 0 for a null context.
unsigned int rzContextCaps(RzContext** context);
// Plays a context's recording (a metafile) into the box on the active canvas: its result, or -1
// when it cannot play or the box is invalid.
int rzPlay(RzContext** context, int xmin, int xmax, int ymin, int ymax, void* data);
// Registers a context's callback of that kind: its result, or -1 when the context takes none.
int rzRegisterCallback(RzContext** context, int kind, void (*function)());
// 1 when the box, in either order, spans less than 0x7FFFFFFF both ways; else 0.
int rzCheckBox(int xmin, int xmax, int ymin, int ymax);
// Routes the RZ_SIM_* primitives through the library's own drawing; returns the previous flags (-1
// only reads).
int rzSimulate(int flags);
// A copy of the active canvas's attributes; the caller passes it to rzRestoreState, which frees it.
RzState* rzSaveState();
// Applies a saved state to the active canvas and frees it.
void rzRestoreState(RzState* state);
// Sends what the active canvas holds back to its device (a double buffer copies onto its target).
void rzFlush();
// Fills the active canvas with its background colour.
void rzClear();
// The active canvas's size in pixels and millimetres; any pointer may be null.
void rzGetCanvasSize(int* width, int* height, double* widthMM, double* heightMM);
// Millimetres to pixels at the canvas's resolution, truncated; either pointer may be null.
void rzMM2Pixel(double mmX, double mmY, int* px, int* py);
// Pixels to millimetres at the canvas's resolution; either pointer may be null.
void rzPixel2MM(int px, int py, double* mmX, double* mmY);
// Moves the origin that every later coordinate is taken from.
void rzOrigin(int x, int y);
// Turns a y between API space (upwards) and the device's (downwards) on canvases whose device
// counts down; its own inverse.
void rzUpdateYAxis(int* y);
// rzUpdateYAxis; the canvas argument is not used.
void rzCanvasUpdateYAxis(RzCanvas* canvas, int* y);

// Named driver attributes.
// Sets a driver attribute of the active canvas by name; an unknown name does nothing.
void rzSetAttribute(const char* name, const char* value);
// rzSetAttribute with the value formatted printf-style.
void rzSetAttributef(const char* name, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// A driver attribute's value, owned by the driver, or null for an unknown name.
char* rzGetAttribute(const char* name);

// Attributes (setters return the previous value; -1 only reads).
// Sets RZ_OPAQUE or RZ_TRANSPARENT backgrounds; returns the previous one.
int rzBackOpacity(int opacity);
// Sets RZ_WRITE_REPLACE, RZ_WRITE_XOR or RZ_WRITE_NOT_XOR; returns the previous mode.
int rzWriteMode(int mode);
// Sets an RZ_LINE_* style (other values: the driver's user style); returns the previous one.
int rzLineStyle(int style);
// Sets the line width in pixels; returns the previous width.
int rzLineWidth(int width);
// Sets the mark drawn by rzMark, 0..8; returns the previous type.
int rzMarkType(int type);
// Sets the mark size in pixels; returns the previous size.
int rzMarkSize(int size);
// Sets which point of the text box (an RZ_ALIGN_*) rzText's position names; returns the previous
// one.
int rzTextAlignment(int alignment);
// Sets the background colour (-1 reads); returns the previous one.
long rzBackground(long colour);
// Sets the drawing colour (-1 reads); returns the previous one.
long rzForeground(long colour);
// Sets the angle in degrees text is drawn at; returns the previous angle.
double rzTextOrientation(double degrees);
// Sets how filled shapes are filled (an RZ_INTERIOR_*); a stipple or pattern style needs one set
// first; returns the previous style.
int rzInteriorStyle(int style);
// Sets an RZ_HATCH_* style and the hatched interior; returns the previous hatch style.
int rzHatch(int style);
// Sets a w x h stipple of 0/1 bytes (copied) and the stipple interior.
void rzStipple(int w, int h, const unsigned char* bytes);
// Sets a w x h pattern of colours (copied) and the pattern interior.
void rzPattern(int w, int h, const long* colours);
// The canvas's stipple and its size, owned by the canvas; null when none was set.
unsigned char* rzGetStipple(int* w, int* h);
// The canvas's pattern and its size, owned by the canvas; null when none was set.
long* rzGetPattern(int* w, int* h);
// Sets the font: an RZ_TYPEFACE_*, an RZ_FONT_* style and a size.
void rzFont(int typeface, int style, int size);
// The current font; any pointer may be null.
void rzGetFont(int* typeface, int* style, int* size);
// Sets a font by the driver's own description; returns the previous description (a static buffer);
// null or "" only reads.
char* rzNativeFont(const char* text);
// The current font's metrics in pixels; any pointer may be null.
void rzFontDim(int* maxWidth, int* height, int* ascent, int* descent);
// The size in pixels of a text in the current font; either pointer may be null.
void rzTextSize(const char* text, int* width, int* height);
// The box a text at (x, y) covers at the current alignment and orientation.
void rzTextBox(int x, int y, const char* text, int* xmin, int* xmax, int* ymin, int* ymax);
// An opaque canvas colour 0x00RRGGBB from 0..255 components.
long rzEncodeColor(int r, int g, int b);
// A canvas colour's three components.
void rzDecodeColor(long colour, unsigned char* r, unsigned char* g, unsigned char* b);
// A canvas colour's alpha, 255 for opaque (the top byte holds 255 minus it).
unsigned char rzDecodeAlpha(long colour);
// The colour with that alpha.
long rzEncodeAlpha(long colour, unsigned char alpha);
// The active canvas's bits per pixel.
int rzGetColorPlanes();
// Sets the device palette of a canvas of 8 bits or fewer; otherwise does nothing.
void rzPalette(int n, const long* colours, int mode);

// Clipping and primitives (API space: origin bottom-left, y upwards).
// Sets RZ_CLIP_OFF, RZ_CLIP_AREA or RZ_CLIP_POLYGON; returns the previous mode.
int rzClip(int mode);
// Sets the clip rectangle (inclusive) used in RZ_CLIP_AREA.
void rzClipArea(int xmin, int xmax, int ymin, int ymax);
// The clip rectangle; returns the clip mode. Any pointer may be null.
int rzGetClipArea(int* xmin, int* xmax, int* ymin, int* ymax);
// The clip polygon as n (x, y) pairs in a static buffer, or null.
int* rzGetClipPoly(int* n);
// Starts a polygon of mode RZ_POLY_*; rzVertex adds its points, rzEnd draws it (or makes it the
// clip polygon).
void rzBegin(int mode);
// Adds a point to the polygon begun by rzBegin.
void rzVertex(int x, int y);
// Draws the polygon begun by rzBegin, or sets it as the clip polygon.
void rzEnd();
// Sets one pixel to a colour.
void rzPixel(int x, int y, long colour);
// Draws the current mark centred on the point.
void rzMark(int x, int y);
// Draws a line with the current line attributes.
void rzLine(int x1, int y1, int x2, int y2);
// Draws a rectangle's outline.
void rzRect(int xmin, int xmax, int ymin, int ymax);
// Fills a rectangle with the current interior.
void rzBox(int xmin, int xmax, int ymin, int ymax);
// Draws the arc of the w x h ellipse centred at (xc, yc) from angle1 to angle2 degrees.
void rzArc(int xc, int yc, int w, int h, double angle1, double angle2);
// Fills the sector of that ellipse between the two angles.
void rzSector(int xc, int yc, int w, int h, double angle1, double angle2);
// Draws a text at the current alignment, orientation and font.
void rzText(int x, int y, const char* text);
// Moves the pixels of an area by (dx, dy).
void rzScrollArea(int xmin, int xmax, int ymin, int ymax, int dx, int dy);
// rzScrollArea under its other name.
void rzScrollAreaAlias(int xmin, int xmax, int ymin, int ymax, int dx, int dy);

// Client images.
// Reads the w x h area whose bottom-left pixel is (x, y) into three caller planes.
void rzGetImageRGB(unsigned char* r, unsigned char* g, unsigned char* b, int x, int y, int w,
                   int h);
// Draws the sub-rectangle of an iw x ih RGB image stretched to w x h at (x, y) (0 in w, h, xmax,
// ymax: the whole).
void rzPutImageRectRGB(int iw, int ih, const unsigned char* r, const unsigned char* g,
                       const unsigned char* b, int x, int y, int w, int h, int xmin, int xmax,
                       int ymin, int ymax);
// The same for an image with alpha, blended over the canvas.
void rzPutImageRectRGBA(int iw, int ih, const unsigned char* r, const unsigned char* g,
                        const unsigned char* b, const unsigned char* a, int x, int y, int w, int h,
                        int xmin, int xmax, int ymin, int ymax);
// The same for an indexed image and its colour table.
void rzPutImageRectMap(int iw, int ih, const unsigned char* index, const long* colours, int x,
                       int y, int w, int h, int xmin, int xmax, int ymin, int ymax);
// Draws a whole RGB image stretched to w x h at (x, y).
void rzPutImageRGB(int iw, int ih, const unsigned char* r, const unsigned char* g,
                   const unsigned char* b, int x, int y, int w, int h);
// Draws a whole image with alpha stretched to w x h at (x, y).
void rzPutImageRGBA(int iw, int ih, const unsigned char* r, const unsigned char* g,
                    const unsigned char* b, const unsigned char* a, int x, int y, int w, int h);
// Draws a whole indexed image stretched to w x h at (x, y).
void rzPutImageMap(int iw, int ih, const unsigned char* index, const long* colours, int x, int y,
                   int w, int h);
// Clamps a sub-rectangle to an iw x ih image.
void rzClampImageRect(int iw, int ih, int* xmin, int* xmax, int* ymin, int* ymax);
// A static table of 256 greys, entry i = (i, i, i).
const long* rzDefaultGrayPalette();
// Fills targets entries with source indices spread evenly (the nearest-pixel zoom table).
void rzZoomIndexTable(int targets, int sources, int* table);

// Server images.
// A server image made by the active canvas's driver, or null; the caller kills it with rzKillImage.
RzImage* rzCreateImage(int w, int h);
// Frees a server image.
void rzKillImage(RzImage* image);
// Copies the canvas area of the image's size whose bottom-left pixel is (x, y) into the image.
void rzGetImage(RzImage* image, int x, int y);
// Draws a server image's sub-rectangle unstretched at (x, y).
void rzPutImageRect(RzImage* image, int x, int y, int xmin, int xmax, int ymin, int ymax);
// Draws a whole server image at (x, y).
void rzPutImage(RzImage* image, int x, int y);

// Bitmaps.
// A bitmap of an RZ_BITMAP_* type with planes it owns, or null.
RzBitmap* rzCreateBitmap(int w, int h, int type);
// A bitmap over the caller's planes (or server image), which stay the caller's, or null.
RzBitmap* rzInitBitmap(int w, int h, int type, ...);
// Frees a bitmap and the planes it owns.
void rzKillBitmap(RzBitmap* bitmap);
// Reads the canvas area at (x, y) into an RGB, RGBA or server-image bitmap; an indexed one is left
// alone.
void rzGetBitmap(RzBitmap* bitmap, int x, int y);
// Reduces an RGB bitmap into an indexed one of the same size (its index plane and colours).
void rzBitmapRGB2Map(RzBitmap* rgb, RzBitmap* map);
// A bitmap's plane: 0 red, 1 green, 2 blue, 3 alpha, 4 index, 5 colours, 6 the server image; null
// otherwise.
void* rzBitmapGetData(RzBitmap* bitmap, int plane);
// Sets the sub-rectangle rzPutBitmap draws.
void rzBitmapSetRect(RzBitmap* bitmap, int xmin, int xmax, int ymin, int ymax);
// Draws a bitmap's sub-rectangle at (x, y), stretched to w x h but for server images.
void rzPutBitmap(RzBitmap* bitmap, int x, int y, int w, int h);

// The square root of a * a + b * b (also used by the metafile player).
double rzHypot(double a, double b);

// RGB to palette reduction.
// Reduces an RGB image to at most n colours: writes the index plane and the n colours.
void rzRGB2Map(int width, int height, const unsigned char* red, const unsigned char* green,
               const unsigned char* blue, unsigned char* index, int n, long* colours);
