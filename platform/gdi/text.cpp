// Text: metrics and extents of the DC's font, and TextOut with the text
// alignment, escapement, underline and strike-out. Text ignores the mix
// mode: glyphs are copied in the text colour, and in OPAQUE mode the cell
// box behind them is filled with the background colour first.
#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi_internal.h"

using namespace bvgdi;

namespace {

Font* fontOf(Dc* dc) {
  return dc ? dc->font : nullptr;
}

long extentOf(const Font* f, LPCSTR text, int length) {
  long cx = 0;
  for (int i = 0; i < length; ++i)
    cx += f->advance[static_cast<unsigned char>(text[i])];
  return cx;
}

// The runs of a glyph at (gx, gy) in one pixel value, cut to the clip's one
// band of one span, as paintSpan paints them with an overwriting ink; what
// they touch is marked once.
void copyRuns(Canvas& c, const Glyph& g, int gx, int gy, const Band& clip, Pixel value) {
  const int left = clip.xs[0], right = clip.xs[1];
  int top = 0, bottom = -1, x0 = 0, x1 = 0;
  for (const GlyphRun& run : g.runs) {
    const int y = gy + run.y;
    if (y < clip.y0 || y >= clip.y1) continue;
    const int a = std::max(gx + run.x0, left), e = std::min(gx + run.x1, right);
    if (a >= e) continue;
    Pixel* row = c.row(y);
    for (int x = a; x < e; ++x)
      row[x] = value;
    if (bottom < top) {
      top = bottom = y;
      x0 = a;
      x1 = e;
    } else {
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      x0 = std::min(x0, a);
      x1 = std::max(x1, e);
    }
  }
  if (bottom < top) return;
  c.mark(top, x0, x1);
  c.mark(bottom, x0, x1);
}

// Maps text space (s along the baseline, t downwards from it) to the DC.
struct TextFrame {
  double ox, oy, bx, by; // origin of the baseline and its direction
  PointD at(double s, double t) const { return PointD{ox + s * bx - t * by, oy + s * by + t * bx}; }
};

// Fills s in [s0, s1), t in [t0, t1) of text space.
void fillBox(Canvas& c, const TextFrame& fr, bool rotated, double s0, double s1, double t0,
             double t1, const Ink& ink) {
  if (!rotated) {
    int x0 = clampCoord(std::llround(fr.ox + s0)), x1 = clampCoord(std::llround(fr.ox + s1));
    int y0 = clampCoord(std::llround(fr.oy + t0)), y1 = clampCoord(std::llround(fr.oy + t1));
    paintRect(c, x0, y0, x1, y1, ink);
    return;
  }
  RECT box = c.clip().box();
  SpanSet s;
  fillPolygon({fr.at(s0, t0), fr.at(s1, t0), fr.at(s1, t1), fr.at(s0, t1)}, false, box.top,
              box.bottom, s);
  s.normalize();
  s.paint(c, ink);
}

} // namespace

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* out) {
  BV_GDI_LOCK;
  Font* f = fontOf(dcOf(hdc));
  if (!f || !out) return FALSE;
  *out = f->tm;
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, LPSIZE size) {
  BV_GDI_LOCK;
  Font* f = fontOf(dcOf(hdc));
  if (!f || !size || length < 0 || (length > 0 && !text)) return FALSE;
  size->cx = static_cast<LONG>(extentOf(f, text, length));
  size->cy = f->tm.tmHeight;
  return TRUE;
}

BOOL GetTextExtentPointA(HDC hdc, LPCSTR text, int length, LPSIZE size) {
  return GetTextExtentPoint32A(hdc, text, length, size);
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length) {
  BV_GDI_LOCK;
  Dc* dc = dcOf(hdc);
  Font* f = fontOf(dc);
  if (!f || length < 0 || (length > 0 && !text)) return FALSE;
  if (dc->align & TA_UPDATECP) {
    x = dc->cur.x;
    y = dc->cur.y;
  }
  x = clampCoord(x);
  y = clampCoord(y);
  long cx = extentOf(f, text, length);
  const TEXTMETRICA& tm = f->tm;
  double a = f->lf.lfEscapement * 3.14159265358979323846 / 1800.0;
  bool rotated = f->lf.lfEscapement % 3600 != 0;
  double bx = rotated ? std::cos(a) : 1, by = rotated ? -std::sin(a) : 0;
  // The reference point's place on the text: left, right or centre of the
  // extent; top, baseline or bottom of the cell.
  double s0 = 0, t0 = 0;
  UINT h = dc->align & TA_CENTER, v = dc->align & TA_BASELINE;
  if (h == TA_RIGHT) s0 = -static_cast<double>(cx);
  if (h == TA_CENTER) s0 = -static_cast<double>(cx / 2);
  if (v == TA_TOP) t0 = tm.tmAscent;
  if (v == TA_BOTTOM) t0 = -tm.tmDescent;
  TextFrame fr{x + s0 * bx - t0 * by, y + s0 * by + t0 * bx, bx, by};
  if (dc->align & TA_UPDATECP)
    dc->cur.x = static_cast<LONG>(x + (h == TA_RIGHT ? -cx : h == TA_CENTER ? 0 : cx));
  Canvas c;
  if (!openCanvas(dc, &c)) return TRUE;
  if (dc->bkMode == OPAQUE)
    fillBox(c, fr, rotated, 0, static_cast<double>(cx), -tm.tmAscent, tm.tmDescent,
            solidInk(c, dc->bk, R2_COPYPEN));
  Ink ink = solidInk(c, dc->text, R2_COPYPEN);
  // A clip of one rectangle and an ink that only overwrites (the usual
  // case): the runs are cut to the rectangle here, not looked up span by
  // span.
  const std::vector<Band>& bands = c.clip().bands;
  const Band* plainClip = bands.size() == 1 && bands[0].xs.size() == 2 ? &bands[0] : nullptr;
  const bool plain = plainClip && !ink.none && !ink.patterned && ink.andMask == 0;
  long pen = 0;
  for (int i = 0; i < length; ++i) {
    unsigned char ch = static_cast<unsigned char>(text[i]);
    const Glyph& g = glyphOf(f, ch);
    PointD o = fr.at(static_cast<double>(pen), 0);
    if (std::fabs(o.x) > kCoordLimit || std::fabs(o.y) > kCoordLimit) {
      pen += f->advance[ch]; // beyond any surface
      continue;
    }
    int gx = static_cast<int>(std::lround(o.x)) + g.left,
        gy = static_cast<int>(std::lround(o.y)) - g.top;
    if (plain)
      copyRuns(c, g, gx, gy, *plainClip, ink.xorMask);
    else
      for (const GlyphRun& run : g.runs)
        paintSpan(c, gy + run.y, gx + run.x0, gx + run.x1, ink);
    pen += f->advance[ch];
  }
  if (f->lf.lfUnderline)
    fillBox(c, fr, rotated, 0, static_cast<double>(cx), f->underlinePos,
            f->underlinePos + f->underlineSize, ink);
  if (f->lf.lfStrikeOut)
    fillBox(c, fr, rotated, 0, static_cast<double>(cx), -f->strikePos,
            -f->strikePos + f->strikeSize, ink);
  closeCanvas(c);
  return TRUE;
}
