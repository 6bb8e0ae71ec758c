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
  int clipIsRect; // clipRegion was made for a rectangle clip and may be set to another
  int userStyleCount;
  int userStyle[RZ_GDI_USER_STYLE_MAX];
  HPALETTE palette, oldPalette;
  int kind; // 0 window, 1 memory image
  DWORD rop;
  void* dibBuffer; // reused by the client-image puts
  int dibBufferSize;
  RzImage* backImage; // double buffer only
  RzCanvas* target;
  HBITMAP imageMask;
  POINT imagePoints[3];
  int imagePointsOn;
  char simPenFillPoly[2], simPattern8x8[2], simXorText[2];
  // Off-screen tile copies of the pattern and the stipple, kept only where
  // fills tile them by hand (the older platform family).
  HDC patternDC, stippleDC;
  HBITMAP patternOldBitmap, patternBitmap, stippleOldBitmap, stippleBitmap;
  int patternTileW, patternTileH, stippleTileW, stippleTileH;
  // The native font description in use ("" while the font comes from a
  // typeface): given back when the font dialog is cancelled.
  char nativeText[RZ_NATIVE_FONT_SIZE];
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

// The contexts on the GDI base (rzContextImage, rzContextDBuffer,
// rzContextVokCanvas) are declared in graphics/rz.h.
int rzwinUseAltContexts(int flag);
void rzwinSetAltContexts(RzContext** contexts[8]);
RzContext** rzwinGetAltContext(int index);

// The platform identifier of GetVersionEx, read once: 2 the NT family, 1
// the older family (pattern fills tiled by hand, polylines in pieces).
int rzwinPlatformId();
// Replaces the cached identifier; for tests of the older family's paths.
void rzwinSetPlatformId(int id);

// Device-independent bitmaps in memory: header, colour table, rows bottom-up.
struct RzDib {
  void* block; // owned memory, or none
  BITMAPINFO* info;
  BITMAPINFOHEADER* header;
  RGBQUAD* colourTable;
  unsigned char* bits;
  int width, height;
  int indexed; // 8 bits with 256 table entries, else 24 bits
};

int rzwinDibLineSize(int width, int bitsPerPixel);
int rzwinDibCreate(RzDib* dib);
int rzwinDibReuse(RzDib* dib, void** buffer, int* bufferSize);
void rzwinDibWrap(RzDib* dib, BITMAPINFOHEADER* header, void* bits);
HGLOBAL rzwinDibCreatePacked(const BITMAPINFOHEADER* header, const void* bits);
void rzwinDibFree(RzDib* dib);
void rzwinDibEncodeRGB(RzDib* dib, const unsigned char* r, const unsigned char* g,
                       const unsigned char* b);
void rzwinDibEncodeRGBRect(RzDib* dib, const unsigned char* r, const unsigned char* g,
                           const unsigned char* b, int sx, int sy, int iw);
void rzwinDibEncodeMap(RzDib* dib, const unsigned char* index, const long* colours);
void rzwinDibEncodeMapRect(RzDib* dib, const unsigned char* index, const long* colours, int sx,
                           int sy, int iw);
void rzwinDibEncodeRGBA(RzDib* dib, const unsigned char* r, const unsigned char* g,
                        const unsigned char* b, const unsigned char* a, int iw, int ih);
void rzwinDibEncodeRGBARect(RzDib* dib, const unsigned char* r, const unsigned char* g,
                            const unsigned char* b, const unsigned char* a, int iw, int ih, int sx,
                            int sy, int sw, int sh);
void rzwinDibDecodeRGB(const RzDib* dib, unsigned char* r, unsigned char* g, unsigned char* b);
int rzwinDibDecodeMap(const RzDib* dib, unsigned char* index, long* colours);
HPALETTE rzwinDibCreatePalette(const RzDib* dib);
DWORD rzwinDibPaletteEntry(long colour);
int rzwinRound(double x);

// The zoom clip of the image puts: the part of a target run of n pixels at
// pos (from a source run of m at srcPos) inside 0..size-1. False when none.
bool rzZoomClip(int size, int pos, int n, int srcPos, int m, bool forward, int* P, int* N, int* S,
                int* M);

// Internal to the driver's files.
namespace rzwin {
// What the GDI drivers leave to the library: the y axis grows downwards,
// marks, vector text and world primitives are drawn by the library, and
// nothing is played. Only the double buffer flushes.
constexpr unsigned int kNotByGdi =
    RZ_CAP_PLAY | RZ_CAP_Y_UP | RZ_CAP_MARK | RZ_CAP_VECTOR_TEXT | RZ_CAP_WORLD_PRIMITIVES;
constexpr unsigned int kWindowCaps = RZ_CAP_ALL & ~(kNotByGdi | RZ_CAP_FLUSH);
constexpr unsigned int kDoubleBufferCaps = RZ_CAP_ALL & ~kNotByGdi;
static_assert(kWindowCaps == 0xFFF7FEB2u && kDoubleBufferCaps == 0xFFF7FEB3u);

void updatePen(RzGdiCanvas* g);
void freshenPen(RzGdiCanvas* g);
void freshenBrush(RzGdiCanvas* g);
void initDrawSlots(RzCanvasRecord* record);
void filterPoints(const POINT* in, int n, POINT* out, int* count);
void initImageSlots(RzCanvasRecord* record);
void textXor(RzGdiCanvas* g, int x, int y, const char* text);
bool needsPatternBlit(const RzGdiCanvas* g, int style);
void fillRectPattern(RzGdiCanvas* g, int left, int top, int right, int bottom);
void fillSectorPattern(RzGdiCanvas* g, int left, int top, int right, int bottom, double a1,
                       double a2);
void fillPolyPattern(RzGdiCanvas* g, const POINT* points, int n);
HBITMAP maskBitmap(int w, int h, const unsigned char* bytes, bool invert);
} // namespace rzwin
