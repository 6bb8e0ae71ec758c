// The GDI base driver: the canvas slots on a device context of the
// platform's GDI, and the per-canvas record the server-image and
// double-buffer drivers build on. Every slot works on the current record.
#pragma once

#include "graphics/rz_driver.h"
#include "platform/gdi.h"
#include "platform/windows.h"

constexpr int RZ_GDI_USER_STYLE_MAX = 30;

struct RzGdiCanvas {
  RzCanvasRecord* record;
  HWND window;
  HDC dc;
  COLORREF textColor;
  COLORREF backColor;
  LOGPEN logPen;
  HPEN pen, nullPen, oldPen;
  LOGBRUSH logBrush;
  HBRUSH brush, oldBrush;
  HBRUSH backBrush;
  HFONT font, oldFont;
  int escapement;
  int fontMaxWidth, fontLineHeight, fontAscent, fontDescent;
  POINT* clipPoints;
  int clipPointCount;
  HRGN clipRegion;
  int userStyleCount;
  int userStyle[RZ_GDI_USER_STYLE_MAX];
  HPALETTE palette, oldPalette;
  int kind; // 0 window, 1 memory image
  DWORD rop;
  RzImage* backImage; // double buffer only
  RzCanvas* target;
  char simPenFillPoly[2];
};

// The driver image of a server image made on a GDI canvas.
struct RzGdiImage {
  HDC dc;
  HBITMAP bitmap, oldBitmap;
  int width, height;
  double widthMM, heightMM, xRes, yRes;
  int bpp;
};

RzGdiCanvas* rzwinCreateCanvas(RzCanvasRecord* record, HWND window, HDC dc, int kind);
void rzwinInitTable(RzCanvasRecord* record);
void rzwinKillCanvas(void* gdi);
RzGdiCanvas* rzwinGetCurrent();
void rzwinSetCurrent(RzGdiCanvas* gdi);
COLORREF rzwinColorRef(const RzGdiCanvas* gdi, long colour);
// True when the record is a GDI canvas's (its table holds the GDI slots).
bool rzwinIsGdiRecord(const RzCanvasRecord* record);
// True when the server image was made by a GDI canvas.
bool rzwinIsGdiImage(const RzImage* image);

// The contexts on the GDI base: drawing into a server image made by a GDI
// canvas, and a double buffer of a GDI canvas copied onto it on rzFlush.
RzContext** rzContextImage();
// Draws into the native window of a toolkit canvas element (creation data:
// the element, once it has a window).
RzContext** rzContextVokCanvas();
RzContext** rzContextDBuffer();
int rzwinUseAltContexts(int flag);
void rzwinSetAltContexts(RzContext** contexts[8]);
RzContext** rzwinGetAltContext(int index);

// Internal to the driver's files.
namespace rzwin {
void updatePen(RzGdiCanvas* g);
void freshenPen(RzGdiCanvas* g);
void freshenBrush(RzGdiCanvas* g);
void initDrawSlots(RzCanvasRecord* record);
void filterPoints(const POINT* in, int n, POINT* out, int* count);
} // namespace rzwin
