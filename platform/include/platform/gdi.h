// Drawing services of the platform layer in the shape of the Windows GDI
// calls (and the few USER drawing helpers): device contexts of windows and
// memory, pens, brushes, regions, palettes, bitmaps and DIBs, primitives with
// the mix modes, block transfers with the ternary raster operations, fonts
// and text. Every object is a handle of the handle table; a dead handle or
// one of the wrong kind makes the call fail (0, FALSE, NULL).
#pragma once

#include "platform/wintypes.h"

// ---- Records -----------------------------------------------------------

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth; // only x is used
  COLORREF lopnColor;
};

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch; // hatch style, or the bitmap of a pattern brush
};

#define LF_FACESIZE 32

struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTA LOGFONT;

struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
typedef TEXTMETRICA TEXTMETRIC;

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

// The 40-byte header of a device-independent bitmap, laid out as in files.
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight; // positive: rows bottom-up; negative: top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1]; // the colour table follows the header
};

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};

struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1]; // palNumEntries entries follow
};

static_assert(sizeof(BITMAPINFOHEADER) == 40, "the DIB header is 40 bytes");

// ---- Constants -----------------------------------------------------------

#define CLR_INVALID 0xFFFFFFFF
#define GDI_ERROR 0xFFFFFFFFL
#define HGDI_ERROR ((HGDIOBJ)(LONG_PTR)-1)
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEFAULT_PALETTE 15
#define DEFAULT_GUI_FONT 17

// Pens.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_STYLE_MASK 0x0000000F
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

// Brushes.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// Mix modes.
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Ternary raster operations.
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062
#define MAKEROP4(fore, back) ((DWORD)((((back) << 8) & 0xFF000000) | (fore)))

// Text alignment.
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

// Stretch modes.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4

// Regions.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
#define ALTERNATE 1
#define WINDING 2

// Device-independent bitmaps.
#define BI_RGB 0
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// Palettes.
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

// Fonts.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define TMPF_FIXED_PITCH 0x01 // set for VARIABLE-pitch fonts, as on Windows
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

// Device capabilities.
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// ---- Device contexts -----------------------------------------------------

// A memory DC like hdc (NULL: like the screen) holding the 1 x 1 bitmap
// until one is selected; NULL for a dead hdc. The caller deletes it with
// DeleteDC.
HDC CreateCompatibleDC(HDC hdc);
// Frees a memory DC (its selected objects stay alive); FALSE for a handle
// that is no DC.
BOOL DeleteDC(HDC hdc);
// BITSPIXEL (24), PLANES (1) or LOGPIXELSX/Y (96) of the one screen every
// DC is compatible with; 0 for another index or a dead DC.
int GetDeviceCaps(HDC hdc, int index);

// Selects a pen, brush, font or bitmap (memory DCs; one DC at a time) into
// the DC and returns the one it replaces (the caller restores it before
// deleting obj); a region is copied as the clip and its kind
// (SIMPLEREGION ...) returned. NULL on failure.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
// Frees a GDI object the caller made. Stock objects are never freed
// (TRUE, nothing done); an object still selected into a DC loses its
// handle at once and is freed when the DC lets it go. FALSE for a dead
// handle or another kind.
BOOL DeleteObject(HGDIOBJ obj);
// One of the process's stock objects (WHITE_BRUSH ...), owned by the layer;
// NULL for an unknown index.
HGDIOBJ GetStockObject(int index);
// Copies a bitmap's BITMAP record into out (size bytes at least) and
// returns the bytes written (out NULL: the bytes it needs); 0 for another
// kind or a short buffer.
int GetObjectA(HGDIOBJ obj, int size, LPVOID out);
#define GetObject GetObjectA

// The DC's drawing state: each Set call returns the previous value
// (CLR_INVALID or 0 on a dead DC), each Get call the current one.
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF SetBkColor(HDC hdc, COLORREF color);
int SetBkMode(HDC hdc, int mode);
int SetROP2(HDC hdc, int mode);
UINT SetTextAlign(HDC hdc, UINT align);
int SetStretchBltMode(HDC hdc, int mode);
COLORREF GetTextColor(HDC hdc);
COLORREF GetBkColor(HDC hdc);
int GetBkMode(HDC hdc);
int GetROP2(HDC hdc);
UINT GetTextAlign(HDC hdc);
int GetStretchBltMode(HDC hdc);

// ---- Pens and brushes ----------------------------------------------------

// Each Create call returns a new object the caller deletes with
// DeleteObject, or NULL when the arguments are refused or memory runs out.
// A pen of a style PS_*, width in device pixels (0 and 1: one pixel).
HPEN CreatePen(int style, int width, COLORREF color);
// The pen a LOGPEN describes (only its width's x counts).
HPEN CreatePenIndirect(const LOGPEN* pen);
// A cosmetic or geometric pen with end caps, joins and, for
// PS_USERSTYLE, count dash lengths (copied).
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD count,
                  const DWORD* dashes);
// A brush of one colour.
HBRUSH CreateSolidBrush(COLORREF color);
// A brush of a hatch HS_* in colour over the DC's background.
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// The brush a LOGBRUSH describes (solid, null, hatched or pattern).
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// A brush tiling a copy of the bitmap (the caller keeps the bitmap).
HBRUSH CreatePatternBrush(HBITMAP bitmap);

// ---- Regions -------------------------------------------------------------

// New regions, owned by the caller (DeleteObject); NULL when memory runs
// out. A rectangle, right and bottom excluded.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
// The same from a RECT.
HRGN CreateRectRgnIndirect(const RECT* rect);
// The region becomes that rectangle; FALSE for a dead region.
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
// The inside of a polygon by ALTERNATE or WINDING filling.
HRGN CreatePolygonRgn(const POINT* points, int count, int mode);
// The ellipse inscribed in the box.
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
// The same from a RECT.
HRGN CreateEllipticRgnIndirect(const RECT* rect);
// dst becomes a RGN_AND/OR/XOR/DIFF b, or a copy of a; returns the kind
// of the result (NULLREGION ...) or ERROR.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
// The region's bounding box and its kind, or ERROR.
int GetRgnBox(HRGN rgn, LPRECT box);
// Whether the pixel (x, y) is inside; FALSE for a dead region.
BOOL PtInRegion(HRGN rgn, int x, int y);
// The DC clips to a copy of rgn (NULL: no clip); returns the clip's kind
// or ERROR. The caller keeps rgn.
int SelectClipRgn(HDC hdc, HRGN rgn);
// The box the DC can draw in (clip and surface) and its kind, or ERROR.
int GetClipBox(HDC hdc, LPRECT box);

// ---- Palettes ------------------------------------------------------------

// A logical palette of the entries given (copied), owned by the caller;
// NULL on failure.
HPALETTE CreatePalette(const LOGPALETTE* palette);
// Selects the palette into the DC; returns the previous one, or NULL.
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL background);
// The surfaces are true colour: maps nothing and returns 0 (GDI_ERROR on
// a dead DC).
UINT RealizePalette(HDC hdc);
// Copies up to count entries from start into out; returns how many (0 on
// failure).
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* out);
// The devices have no palette: always 0 entries.
UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* out);

// ---- Bitmaps and DIBs ----------------------------------------------------

// A device-dependent bitmap of 1 or 32 bits a pixel (one plane), copied
// from bits when given (1 bit: rows padded to 16 bits); a 0 size gives the
// 1 x 1 bitmap. Owned by the caller; NULL for other depths, a negative
// size or memory running out.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// A bitmap of the DC's depth, black; owned by the caller; NULL on failure.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// Copies lines rows of the bitmap from start into bits in the DIB format
// info asks (bits NULL: fills in info's header only); returns the rows
// copied, 0 on failure.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info,
              UINT usage);
// Sets rows of the bitmap from a DIB; returns the rows set, 0 on failure.
int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage);
// Draws a part of a DIB scaled into the destination box with a ternary
// raster operation; returns the rows drawn, 0 on failure or an empty box.
// A negative size mirrors.
int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);

// ---- Primitives ----------------------------------------------------------

// Primitives draw with the DC's pen (outlines) and brush (insides) in its
// mix mode, clipped; FALSE (SetPixel: CLR_INVALID) for a dead DC.
// SetPixel returns the colour set.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
// The same, without the colour.
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
// Moves the current position, the old one into previous when given.
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous);
// A line from the current position to (x, y), the end pixel excluded.
BOOL LineTo(HDC hdc, int x, int y);
// Connected lines through count points (2 at least).
BOOL Polyline(HDC hdc, const POINT* points, int count);
// A closed polygon, filled by the DC's fill mode and outlined.
BOOL Polygon(HDC hdc, const POINT* points, int count);
// A rectangle, right and bottom excluded from the filled inside.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
// The arc of the ellipse in the box, counter-clockwise from the ray
// towards the start point to the ray towards the end point.
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd);
// The same arc closed by two radii and filled.
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd);
// Fills the rectangle with the brush (not the selected one); 0 on failure.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
// The dotted focus frame, drawn by XOR so that a second call removes it.
BOOL DrawFocusRect(HDC hdc, const RECT* rect);
// Moves the pixels of scroll (clipped to clip) by (dx, dy); the part
// uncovered goes into update and updateRect when given.
BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
              LPRECT updateRect);

// ---- Block transfers -----------------------------------------------------

// Block transfers combine source, brush and destination by a ternary
// raster operation (SRCCOPY ...); FALSE for a dead DC or an operation that
// needs a source without one. BitBlt: the box from src at (xSrc, ySrc).
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
// The box with the DC's brush and the destination only.
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
// BitBlt with the foreground operation where the monochrome mask is 1 and
// the background one where it is 0 (MAKEROP4).
BOOL MaskBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
             HBITMAP mask, int xMask, int yMask, DWORD rop4);
// The source box mapped onto the parallelogram of three points (upper
// left, upper right, lower left), masked when a mask is given.
BOOL PlgBlt(HDC dst, const POINT* points, HDC src, int xSrc, int ySrc, int width, int height,
            HBITMAP mask, int xMask, int yMask);

// ---- Fonts and text ------------------------------------------------------

// A font of the face name (mapped to a DejaVu or Liberation face), height
// in pixels (negative: the character height without leading), owned by
// the caller (DeleteObject); NULL on failure.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);
// The same from a LOGFONT.
HFONT CreateFontIndirectA(const LOGFONTA* font);
// The metrics of the DC's font, from its font units; FALSE on a dead DC.
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* out);
// The width and height length Latin-1 bytes of text take in the DC's font.
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, LPSIZE size);
// The same (the older name).
BOOL GetTextExtentPointA(HDC hdc, LPCSTR text, int length, LPSIZE size);
// Draws length Latin-1 bytes at (x, y) by the DC's text alignment, colour
// and background mode.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length);
#define CreateFont CreateFontA
#define CreateFontIndirect CreateFontIndirectA
#define GetTextMetrics GetTextMetricsA
#define GetTextExtentPoint32 GetTextExtentPoint32A
#define GetTextExtentPoint GetTextExtentPointA
#define TextOut TextOutA

// ---- Layer services (not Windows calls) ----------------------------------

// Frees every GDI object and cache of the process (test reset; handles of
// GDI kinds are forgotten too).
void bvGdiReset();
