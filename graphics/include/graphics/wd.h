// World coordinates: a window in world units (millimetres by default) mapped
// onto a viewport in canvas pixels. Each world primitive either goes to the
// driver's world slot or is transformed and drawn by the integer primitive.
// The layer works on the active canvas's record.
#pragma once

#include "graphics/rz_types.h"

// The world mode the driver last heard of, and the transform.
void wdNotifyMode(int mode);
void wdWindow(double xmin, double xmax, double ymin, double ymax);
void wdViewport(int xmin, int xmax, int ymin, int ymax);
void wdGetWindow(double* xmin, double* xmax, double* ymin, double* ymax);
void wdGetViewport(int* xmin, int* xmax, int* ymin, int* ymax);
void wdWorld2Canvas(double x, double y, int* cx, int* cy);
void wdCanvas2World(int cx, int cy, double* x, double* y);
void wdActivate(RzCanvas* canvas);

// Clipping in world units.
void wdClipArea(double xmin, double xmax, double ymin, double ymax);
int wdGetClipArea(double* xmin, double* xmax, double* ymin, double* ymax);
double* wdGetClipPoly(int* n);

// Primitives.
void wdPixel(double x, double y, long colour);
void wdMark(double x, double y);
void wdLine(double x1, double y1, double x2, double y2);
void wdRect(double xmin, double xmax, double ymin, double ymax);
void wdBox(double xmin, double xmax, double ymin, double ymax);
void wdArc(double xc, double yc, double w, double h, double angle1, double angle2);
void wdSector(double xc, double yc, double w, double h, double angle1, double angle2);
void wdText(double x, double y, const char* text);
void wdVertex(double x, double y);

// Images: the position is transformed, sizes scaled as lengths, the
// sub-rectangle (image pixels) kept.
void wdPutImageRect(RzImage* image, double x, double y, int xmin, int xmax, int ymin, int ymax);
void wdPutImageRectRGB(int iw, int ih, const unsigned char* r, const unsigned char* g,
                       const unsigned char* b, double x, double y, double w, double h, int xmin,
                       int xmax, int ymin, int ymax);
void wdPutImageRectRGBA(int iw, int ih, const unsigned char* r, const unsigned char* g,
                        const unsigned char* b, const unsigned char* a, double x, double y,
                        double w, double h, int xmin, int xmax, int ymin, int ymax);
void wdPutImageRectMap(int iw, int ih, const unsigned char* index, const long* colours, double x,
                       double y, double w, double h, int xmin, int xmax, int ymin, int ymax);
void wdPutBitmap(RzBitmap* bitmap, double x, double y, double w, double h);

// Sizes between millimetres and pixels, text metrics in world units.
double wdLineWidth(double mm);
double wdMarkSize(double mm);
void wdFont(int typeface, int style, double size);
void wdGetFont(int* typeface, int* style, double* size);
void wdFontDim(double* maxWidth, double* height, double* ascent, double* descent);
void wdTextSize(const char* text, double* width, double* height);
void wdTextBox(double x, double y, const char* text, double* xmin, double* xmax, double* ymin,
               double* ymax);
void wdPattern(int w, int h, const long* colours, double wmm, double hmm);
void wdStipple(int w, int h, const unsigned char* bytes, double wmm, double hmm);
