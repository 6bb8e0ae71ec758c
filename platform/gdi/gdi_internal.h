// The records behind GDI handles, shared by the files of the gdi component.
// Invariants: every object lives in the handle table under its kind until
// DeleteObject; an object still selected into a DC outlives its handle and
// is freed when the last DC lets it go; pixels are 0x00RRGGBB words.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi.h"
#include "platform/handles.h"
#include "platform/surface.h"

namespace bvgdi {

using Pixel = std::uint32_t;
constexpr Pixel kWhite = 0xFFFFFF;

inline Pixel pixelOf(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF colorOf(Pixel p) {
  return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}
// A colour drawn on a monochrome bitmap becomes the nearer of black and white.
inline Pixel monoOf(Pixel p) {
  unsigned sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
  return sum >= 384 ? kWhite : 0;
}

// Device coordinates are limited to 27 bits, as on Windows; a caller's
// larger values are brought to the limit so no sum of two overflows.
constexpr int kCoordLimit = 1 << 27;
inline int clampCoord(long long v) {
  return v < -kCoordLimit ? -kCoordLimit : v > kCoordLimit ? kCoordLimit : static_cast<int>(v);
}

// One lock for the whole component: objects and DCs may be used from any
// thread, and drawing on a shared surface must not interleave.
std::recursive_mutex& gdiLock();
#define BV_GDI_LOCK std::lock_guard<std::recursive_mutex> bv_gdi_guard_(bvgdi::gdiLock())

struct Object {
  BvHandleKind kind = BvHandleKind::Other;
  void* handle = nullptr;
  bool stock = false;
  int selected = 0;     // DCs holding it
  bool deleted = false; // handle gone; freed when no DC holds it
  virtual ~Object() = default;
};

// Gives the object a new handle and records it for bvGdiReset.
void* adopt(Object* obj, BvHandleKind kind);
// DeleteObject's work: forget the handle, free now or when deselected.
bool retire(Object* obj);
void holdObject(Object* obj);
void letGoObject(Object* obj);

template <class T> T* lookup(const void* handle, BvHandleKind kind) {
  return handle ? static_cast<T*>(bvHandleGet(handle, kind)) : nullptr;
}

// ---- Regions: bands of equal rows, each a sorted list of [x0, x1) pairs.
struct Band {
  int y0 = 0, y1 = 0;
  std::vector<int> xs;
};

struct RegionData {
  std::vector<Band> bands;

  bool empty() const { return bands.empty(); }
  RECT box() const;
  bool contains(int x, int y) const;
  int complexity() const; // NULLREGION, SIMPLEREGION or COMPLEXREGION
  void offset(int dx, int dy);
  static RegionData rect(int left, int top, int right, int bottom);
  // Becomes the rectangle (empty when it is), reusing its storage.
  void assignRect(int left, int top, int right, int bottom);
};
RegionData combine(const RegionData& a, const RegionData& b, int mode);
// out = a AND b; two rectangles make theirs without building a region anew.
void intersectInto(RegionData& out, const RegionData& a, const RegionData& b);
struct SpanSet;
RegionData fromSpans(const SpanSet& s);

struct Region : Object {
  RegionData data;
};

// ---- Bitmaps, pens, brushes, palettes.
struct Bitmap : Object {
  int width = 0, height = 0;
  bool mono = false;
  std::vector<Pixel> px; // mono bitmaps hold 0 or kWhite
};

struct Pen : Object {
  int style = PS_SOLID;
  bool geometric = false;
  int width = 1;
  COLORREF color = 0;
  std::vector<int> dashes; // user style: on, off, on, ... in pixels
};

struct Brush : Object {
  int style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  int pw = 0, ph = 0; // pattern brushes keep their own copy of the bitmap
  bool pmono = false;
  std::vector<Pixel> pattern;
};

struct Palette : Object {
  std::vector<PALETTEENTRY> entries;
};

// ---- Fonts (fonts.cpp).
struct FaceFile;
// A run of set pixels of one row of a glyph image: x in [x0, x1) of row y.
struct GlyphRun {
  int y, x0, x1;
};
struct Glyph {
  bool ready = false;
  int left = 0, top = 0, w = 0, h = 0;
  std::vector<GlyphRun> runs; // rows top-down, runs left to right
};
// The glyph images of one face file at one em size and escapement, shared
// by every font that asks for them (glyph_cache.h).
struct GlyphSet;

struct Font : Object {
  LOGFONTA lf{};
  FaceFile* face = nullptr;
  int em = 0;
  TEXTMETRICA tm{};
  int advance[256] = {};
  int underlinePos = 0, underlineSize = 1; // rows below the baseline
  int strikePos = 0, strikeSize = 1;       // rows above the baseline
  std::shared_ptr<GlyphSet> glyphs;
};
Font* newFont(const LOGFONTA& lf); // not yet adopted; null when no face loads
const Glyph& glyphOf(Font* font, unsigned char c);
void resetFonts();

// ---- Device contexts.
enum class DcKind { Memory, Window, Screen };

struct Dc {
  DcKind kind = DcKind::Memory;
  void* handle = nullptr;
  HWND hwnd = nullptr;
  bool client = true;
  Bitmap* bitmap = nullptr; // memory DCs: the selected bitmap
  Pen* pen = nullptr;
  Brush* brush = nullptr;
  Font* font = nullptr;
  Palette* palette = nullptr;
  COLORREF text = 0;
  COLORREF bk = 0xFFFFFF;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretch = BLACKONWHITE;
  UINT align = TA_LEFT | TA_TOP;
  POINT cur{0, 0};
  int stylePos = 0; // position in the pen's dash pattern, kept across LineTo
  bool hasClip = false;
  RegionData clip; // in DC coordinates
  // A memory DC's drawing clip (bitmap area and clip region), kept while
  // neither changes: most calls then build no region at all.
  unsigned clipSerial = 0;
  RegionData cache;
  const Bitmap* cacheBitmap = nullptr;
  int cacheW = -1, cacheH = -1;
  unsigned cacheSerial = ~0u;
  // A window DC's target (surface, origin, visible region), kept while no
  // window changes (bvWindowLayoutSerial): a redraw of many texts and boxes
  // then walks the windows once rather than at every call. The drawing clip
  // above is then the visible region and the clip region, kept likewise.
  std::uint64_t targetLayout = 0;
  Pixel* targetPx = nullptr;
  int targetW = 0, targetH = 0, targetStride = 0, targetX = 0, targetY = 0;
  RegionData targetVisible;
  std::uint64_t cacheLayout = 0;
};
Dc* dcOf(HDC hdc);
void resetDcs();
Object* stockObject(int index);
void resetStock();
// After the handle table was emptied elsewhere: frees what lost its handle.
void forgetDeadDcs();
void forgetDeadObjects();

// Plain RGB of a colour as this DC resolves it (palette index, palette RGB).
COLORREF resolveColor(const Dc* dc, COLORREF c);

// ---- Drawing target of one operation.
struct Canvas {
  Dc* dc = nullptr;
  Pixel* px = nullptr;
  int w = 0, h = 0, stride = 0;
  bool mono = false;
  int ox = 0, oy = 0; // pixel (x + ox, y + oy) is DC point (x, y)
  RegionData own;     // the clip when it is not the DC's cached one
  const RegionData* clipRef = &own;
  RECT dirty{0, 0, 0, 0};
  bool touched = false;
  mutable std::size_t band = 0; // last band used, rows come in order

  Canvas() = default;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  // In DC coordinates, inside the pixels.
  const RegionData& clip() const { return *clipRef; }
  Pixel* row(int y) const { return px + static_cast<std::ptrdiff_t>(y + oy) * stride + ox; }
  void mark(int y, int x0, int x1);
};
// False when the DC cannot draw (dead, window without surface, no bitmap).
bool openCanvas(Dc* dc, Canvas* out);
// Tells the screen about changed window pixels.
void closeCanvas(Canvas& c);
// Pixels of a DC for reading (blits): the whole bitmap or surface area.
struct Source {
  const Pixel* px = nullptr;
  int w = 0, h = 0, stride = 0;
  int ox = 0, oy = 0; // DC point (x, y) is pixel (x + ox, y + oy)
  bool mono = false;
  RECT area{0, 0, 0, 0}; // readable DC points
};
bool openSource(Dc* dc, Source* out);

// ---- Inks: what a span paints, as D = (D & and) ^ xor per pixel.
struct Ink {
  bool none = true;
  bool patterned = false;
  std::uint32_t andMask = 0, xorMask = 0;
  int pw = 0, ph = 0; // pattern cells from the DC origin
  std::vector<std::uint32_t> pand, pxor;
  std::vector<std::uint8_t> pskip;
};
std::uint32_t rop2Apply(int rop2, std::uint32_t p, std::uint32_t d);
Ink solidInk(const Canvas& c, COLORREF color, int rop2);
Ink brushInk(const Canvas& c, const Brush* brush, int rop2);
// An ink whose pixels do not depend on what they cover: painting a pixel
// twice with it, or with it and then another such ink, leaves what the last
// one paints.
inline bool overwrites(const Ink& ink) {
  return ink.none || (!ink.patterned && ink.andMask == 0);
}
void paintSpan(Canvas& c, int y, int x0, int x1, const Ink& ink);
// [l, r) x [t, b) band by band: the fast path of fills.
void paintRect(Canvas& c, int l, int t, int r, int b, const Ink& ink);

// ---- Sets of pixels, painted once each: spans [x0, x1) of rows y, one flat
// list. Spans added row by row, left to right, stay in order as they come;
// normalize() sorts the rest and merges what overlaps or touches, after
// which the list is ordered by row and x, disjoint and not touching.
struct Span {
  int y, x0, x1;
};
struct SpanSet {
  std::vector<Span> spans;
  bool ordered = true; // spans already normalized
  int yMin = 0, yMax = 0;

  bool empty() const { return spans.empty(); }
  void add(int y, int x0, int x1) {
    if (x0 >= x1) return;
    if (spans.empty()) {
      yMin = yMax = y;
    } else {
      Span& b = spans.back();
      if (y == b.y && x0 >= b.x0 && x0 <= b.x1) {
        if (x1 > b.x1) b.x1 = x1;
        return;
      }
      if (y < b.y || (y == b.y && x0 < b.x0)) ordered = false;
      if (y < yMin) yMin = y;
      if (y > yMax) yMax = y;
    }
    spans.push_back(Span{y, x0, x1});
  }
  void normalize();
  // Both normalized; the result stays normalized.
  void subtract(const SpanSet& other);
  void paint(Canvas& c, const Ink& ink) const;
  // The spans of row y of a normalized set (first == second when none).
  std::pair<const Span*, const Span*> row(int y) const;
};

struct PointD {
  double x, y;
};
// Pixels whose centres lie inside the polygon (even-odd or winding), with
// the top-left rule; only rows in [yLo, yHi) are produced.
void fillPolygon(const std::vector<PointD>& pts, bool winding, int yLo, int yHi, SpanSet& out);
// The even-odd fill of fillPolygon() painted straight into the pixels with
// a plain ink, each pixel once, when the clip is one rectangle and every
// vertex is small enough to step exactly; false, painting nothing, when
// those do not hold.
bool fillPolygonDirect(Canvas& c, const POINT* pts, int count, const Ink& ink);
// Pixels whose centres lie inside the ellipse inscribed in [l, r) x [t, b).
void fillEllipse(int l, int t, int r, int b, int yLo, int yHi, SpanSet& out);
// Pixels whose centres lie inside the disc (half-open at the bottom and right).
void fillDisc(double cx, double cy, double r, int yLo, int yHi, SpanSet& out);

// ---- Pens (lines.cpp).
struct PenInk {
  bool none = true;
  bool wide = false;
  int width = 1;
  Ink on, gap;              // gap: painted in OPAQUE mode for styled lines
  std::vector<int> pattern; // run lengths on, off, ...; empty = solid
  int period = 0;
};
PenInk penInk(const Canvas& c);
// A 1-pixel line; the last point is left out unless `last`.
void cosmeticLine(Canvas& c, const PenInk& pen, int x0, int y0, int x1, int y1, bool last,
                  int& stylePos, SpanSet* onSet = nullptr, SpanSet* gapSet = nullptr);
// The outline of a wide pen along a path in pixel-edge coordinates (closed
// joins the ends); rows outside [yLo, yHi) are left out. Its pieces
// overlap: normalize() before painting with an ink that does not overwrite.
void widePath(const PenInk& pen, const std::vector<PointD>& path, bool closed, int yLo, int yHi,
              SpanSet& out);
// Path vertex of pixel point (x, y) for a pen of this width.
PointD penPoint(int width, double x, double y);

// ROP3 on one pixel: bits of P, S, D.
inline std::uint32_t rop3Apply(std::uint8_t code, std::uint32_t p, std::uint32_t s,
                               std::uint32_t d) {
  std::uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(code & (1u << i))) continue;
    std::uint32_t t = (i & 4) ? p : ~p;
    t &= (i & 2) ? s : ~s;
    t &= (i & 1) ? d : ~d;
    r |= t;
  }
  return r & 0xFFFFFF;
}

inline bool ropUsesSource(std::uint8_t code) {
  return (((code >> 2) ^ code) & 0x33) != 0;
}
inline bool ropUsesPattern(std::uint8_t code) {
  return (((code >> 4) ^ code) & 0x0F) != 0;
}

// The brush of a DC as pattern pixels for raster operations (blit.cpp).
struct PatPixels {
  bool none = true;
  int pw = 1, ph = 1;
  std::vector<Pixel> cells;
  Pixel at(int x, int y) const {
    int cx = x % pw, cy = y % ph;
    if (cx < 0) cx += pw;
    if (cy < 0) cy += ph;
    return cells[static_cast<std::size_t>(cy) * pw + cx];
  }
};
PatPixels brushPixels(const Canvas& c, const Brush* brush);

Bitmap* newBitmap(int width, int height, bool mono); // not yet adopted

} // namespace bvgdi
