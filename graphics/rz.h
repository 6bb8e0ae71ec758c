// Public interface of the 2D graphics library core: canvases on driver
// contexts, the active canvas, attributes, primitives, images and bitmaps.
// All drawing functions act on the one active canvas and need one.
#pragma once

#include "graphics/rz_types.h"

// Version.
const char* rzVersion();
const char* rzVersionDate();
int rzVersionNumber();

// Lifecycle and contexts.
RzCanvas* rzCreateCanvas(RzContext** context, void* data);
RzCanvas* rzCreateCanvasf(RzContext** context, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void rzKillCanvas(RzCanvas* canvas);
int rzActivate(RzCanvas* canvas);
RzCanvas* rzActiveCanvas();
RzContext** rzContextImageRGB();
// The window-system contexts: drawing into a server image, into a back
// image of a target canvas copied onto it by rzFlush, and into the native
// window of a toolkit canvas element (creation data: the element, once it
// has a window).
RzContext** rzContextImage();
RzContext** rzContextDBuffer();
RzContext** rzContextVokCanvas();
RzContext** rzGetContext(RzCanvas* canvas);
unsigned int rzContextCaps(RzContext** context);
int rzPlay(RzContext** context, int xmin, int xmax, int ymin, int ymax, void* data);
int rzRegisterCallback(RzContext** context, int kind, void (*function)());
int rzCheckBox(int xmin, int xmax, int ymin, int ymax);
int rzSimulate(int flags);
RzState* rzSaveState();
void rzRestoreState(RzState* state);
void rzFlush();
void rzClear();
void rzGetCanvasSize(int* width, int* height, double* widthMM, double* heightMM);
void rzMM2Pixel(double mmX, double mmY, int* px, int* py);
void rzPixel2MM(int px, int py, double* mmX, double* mmY);
void rzOrigin(int x, int y);
void rzUpdateYAxis(int* y);
void rzCanvasUpdateYAxis(RzCanvas* canvas, int* y);

// Named driver attributes.
void rzSetAttribute(const char* name, const char* value);
void rzSetAttributef(const char* name, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
char* rzGetAttribute(const char* name);

// Attributes (setters return the previous value; -1 only reads).
int rzBackOpacity(int opacity);
int rzWriteMode(int mode);
int rzLineStyle(int style);
int rzLineWidth(int width);
int rzMarkType(int type);
int rzMarkSize(int size);
int rzTextAlignment(int alignment);
long rzBackground(long colour);
long rzForeground(long colour);
double rzTextOrientation(double degrees);
int rzInteriorStyle(int style);
int rzHatch(int style);
void rzStipple(int w, int h, const unsigned char* bytes);
void rzPattern(int w, int h, const long* colours);
unsigned char* rzGetStipple(int* w, int* h);
long* rzGetPattern(int* w, int* h);
void rzFont(int typeface, int style, int size);
void rzGetFont(int* typeface, int* style, int* size);
char* rzNativeFont(const char* text);
void rzFontDim(int* maxWidth, int* height, int* ascent, int* descent);
void rzTextSize(const char* text, int* width, int* height);
void rzTextBox(int x, int y, const char* text, int* xmin, int* xmax, int* ymin, int* ymax);
long rzEncodeColor(int r, int g, int b);
void rzDecodeColor(long colour, unsigned char* r, unsigned char* g, unsigned char* b);
unsigned char rzDecodeAlpha(long colour);
long rzEncodeAlpha(long colour, unsigned char alpha);
int rzGetColorPlanes();
void rzPalette(int n, const long* colours, int mode);

// Clipping and primitives (API space: origin bottom-left, y upwards).
int rzClip(int mode);
void rzClipArea(int xmin, int xmax, int ymin, int ymax);
int rzGetClipArea(int* xmin, int* xmax, int* ymin, int* ymax);
int* rzGetClipPoly(int* n);
void rzBegin(int mode);
void rzVertex(int x, int y);
void rzEnd();
void rzPixel(int x, int y, long colour);
void rzMark(int x, int y);
void rzLine(int x1, int y1, int x2, int y2);
void rzRect(int xmin, int xmax, int ymin, int ymax);
void rzBox(int xmin, int xmax, int ymin, int ymax);
void rzArc(int xc, int yc, int w, int h, double angle1, double angle2);
void rzSector(int xc, int yc, int w, int h, double angle1, double angle2);
void rzText(int x, int y, const char* text);
void rzScrollArea(int xmin, int xmax, int ymin, int ymax, int dx, int dy);
void rzScrollAreaAlias(int xmin, int xmax, int ymin, int ymax, int dx, int dy);

// Client images.
void rzGetImageRGB(unsigned char* r, unsigned char* g, unsigned char* b, int x, int y, int w,
                   int h);
void rzPutImageRectRGB(int iw, int ih, const unsigned char* r, const unsigned char* g,
                       const unsigned char* b, int x, int y, int w, int h, int xmin, int xmax,
                       int ymin, int ymax);
void rzPutImageRectRGBA(int iw, int ih, const unsigned char* r, const unsigned char* g,
                        const unsigned char* b, const unsigned char* a, int x, int y, int w, int h,
                        int xmin, int xmax, int ymin, int ymax);
void rzPutImageRectMap(int iw, int ih, const unsigned char* index, const long* colours, int x,
                       int y, int w, int h, int xmin, int xmax, int ymin, int ymax);
void rzPutImageRGB(int iw, int ih, const unsigned char* r, const unsigned char* g,
                   const unsigned char* b, int x, int y, int w, int h);
void rzPutImageRGBA(int iw, int ih, const unsigned char* r, const unsigned char* g,
                    const unsigned char* b, const unsigned char* a, int x, int y, int w, int h);
void rzPutImageMap(int iw, int ih, const unsigned char* index, const long* colours, int x, int y,
                   int w, int h);
void rzClampImageRect(int iw, int ih, int* xmin, int* xmax, int* ymin, int* ymax);
const long* rzDefaultGrayPalette();
void rzZoomIndexTable(int targets, int sources, int* table);

// Server images.
RzImage* rzCreateImage(int w, int h);
void rzKillImage(RzImage* image);
void rzGetImage(RzImage* image, int x, int y);
void rzPutImageRect(RzImage* image, int x, int y, int xmin, int xmax, int ymin, int ymax);
void rzPutImage(RzImage* image, int x, int y);

// Bitmaps.
RzBitmap* rzCreateBitmap(int w, int h, int type);
RzBitmap* rzInitBitmap(int w, int h, int type, ...);
void rzKillBitmap(RzBitmap* bitmap);
void rzGetBitmap(RzBitmap* bitmap, int x, int y);
void rzBitmapRGB2Map(RzBitmap* rgb, RzBitmap* map);
void* rzBitmapGetData(RzBitmap* bitmap, int plane);
void rzBitmapSetRect(RzBitmap* bitmap, int xmin, int xmax, int ymin, int ymax);
void rzPutBitmap(RzBitmap* bitmap, int x, int y, int w, int h);

// Square root of a * a + b * b (also used by the metafile player).
double rzHypot(double a, double b);

// RGB to palette reduction.
void rzRGB2Map(int width, int height, const unsigned char* red, const unsigned char* green,
               const unsigned char* blue, unsigned char* index, int n, long* colours);
