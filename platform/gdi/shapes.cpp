// Primitives with GDI's pixel rules: LineTo and Polyline leave out the last
// point; Rectangle excludes its right and bottom edges, and without a pen
// its fill shrinks by one more pixel on those sides (so do Pie's); Arc and
// Pie run counter-clockwise from the start ray to the end ray; SetPixel and
// FillRect ignore the mix mode. Outline and fill never share a pixel.
#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi_internal.h"

using namespace bvgdi;

namespace {

constexpr double kTwoPi = 6.283185307179586;

// One drawing operation on a DC: the canvas is opened for it and the screen
// told about the changed pixels at the end.
struct Draw {
  Dc* dc = nullptr;
  Canvas c;
  bool ok = false;
  int yLo = 0, yHi = 0;

  explicit Draw(HDC hdc) : dc(dcOf(hdc)) {
    ok = dc && openCanvas(dc, &c);
    if (ok) {
      RECT b = c.clip().box();
      yLo = b.top;
      yHi = b.bottom;
    }
  }
  ~Draw() {
    if (ok) closeCanvas(c);
  }
};

void fillRows(Canvas& c, int l, int t, int r, int b, const Ink& ink) {
  paintRect(c, l, t, r, b, ink);
}

void rectSet(int l, int t, int r, int b, int yLo, int yHi, SpanSet& out) {
  for (int y = std::max(t, yLo); y < std::min(b, yHi); ++y)
    out.add(y, l, r);
}

// Paints fill, gaps and outline of a closed shape, each pixel once. With
// inks that overwrite, painting fill, gaps and outline in that order gives
// the same pixels without taking the sets apart.
void paintShape(Canvas& c, SpanSet& fill, SpanSet& on, SpanSet& gap, const Ink& fillInk,
                const PenInk& pen) {
  // Gap pixels an arc collects while the gaps are not painted still keep
  // the fill out.
  const bool gapsHoles = pen.gap.none && !gap.empty() && !fillInk.none;
  if (!gapsHoles && overwrites(fillInk) && overwrites(pen.gap) && overwrites(pen.on)) {
    if (!fillInk.none) fill.paint(c, fillInk);
    if (!pen.gap.none) gap.paint(c, pen.gap);
    on.paint(c, pen.on);
    return;
  }
  on.normalize();
  gap.normalize();
  gap.subtract(on);
  if (!fillInk.none) {
    fill.normalize();
    fill.subtract(on);
    fill.subtract(gap);
    fill.paint(c, fillInk);
  }
  if (!pen.gap.none) gap.paint(c, pen.gap);
  on.paint(c, pen.on);
}

void outlinePolygon(Draw& d, const PenInk& pen, const std::vector<POINT>& pts, bool closed,
                    SpanSet& on, SpanSet& gap) {
  if (pen.none || pts.empty()) return;
  if (pen.wide) {
    std::vector<PointD> path;
    for (const POINT& p : pts)
      path.push_back(penPoint(pen.width, p.x, p.y));
    widePath(pen, path, closed, d.yLo, d.yHi, on);
    return;
  }
  std::size_t n = pts.size();
  std::size_t segs = closed ? n : n - 1;
  for (std::size_t i = 0; i < segs; ++i) {
    const POINT& a = pts[i];
    const POINT& b = pts[(i + 1) % n];
    cosmeticLine(d.c, pen, a.x, a.y, b.x, b.y, false, d.dc->stylePos, &on, &gap);
  }
}

double angleOf(double x, double y, double cx, double cy) {
  double a = std::atan2(-(y - cy), x - cx);
  return a < 0 ? a + kTwoPi : a;
}

// The counter-clockwise sweep from the start ray to the end ray.
struct Sweep {
  double start = 0, span = kTwoPi;
  void set(double cx, double cy, int xs, int ys, int xe, int ye) {
    start = angleOf(xs + 0.5, ys + 0.5, cx, cy);
    double end = angleOf(xe + 0.5, ye + 0.5, cx, cy);
    span = std::fmod(end - start + 2 * kTwoPi, kTwoPi);
    if (span < 1e-12) span = kTwoPi; // equal rays: the whole ellipse
  }
  // Distance along the sweep, or -1 outside it.
  double along(double a) const {
    double d = std::fmod(a - start + 2 * kTwoPi, kTwoPi);
    if (d <= span + 1e-9) return d;
    if (d >= kTwoPi - 1e-9) return 0;
    return -1;
  }
};

// The outline pixels of the ellipse in [l, r) x [t, b) within the sweep,
// in sweep order so a dash pattern runs along the arc.
void arcOutline(Draw& d, const PenInk& pen, int l, int t, int r, int b, const Sweep& sw,
                SpanSet& on, SpanSet& gap) {
  SpanSet f;
  fillEllipse(l, t, r, b, d.yLo - 1, d.yHi + 1, f); // one span a row, rows in order
  double cx = (double(l) + r) / 2, cy = (double(t) + b) / 2;
  // A solid pen needs no order and the whole ellipse no angles: its pixels
  // go straight into the set as runs.
  const bool whole = sw.span >= kTwoPi;
  const bool styled = !pen.pattern.empty();
  static thread_local std::vector<std::pair<double, POINT>> pix;
  pix.clear();
  RECT box = d.c.clip().box();
  auto take = [&](int y, int x0, int x1) {
    if (x0 >= x1) return;
    if (whole && !styled) {
      on.add(y, x0, x1);
      return;
    }
    for (int x = x0; x < x1; ++x) {
      double a = sw.along(angleOf(x + 0.5, y + 0.5, cx, cy));
      if (a < 0) continue;
      if (styled)
        pix.push_back({a, POINT{x, y}});
      else
        on.add(y, x, x + 1);
    }
  };
  const std::vector<Span>& rows = f.spans;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int y = rows[i].y;
    if (y < d.yLo || y >= d.yHi) continue;
    const int x0 = rows[i].x0, x1 = rows[i].x1;
    // Interior: every 4-neighbour inside.
    int i0 = 0, i1 = 0;
    if (i > 0 && rows[i - 1].y == y - 1 && i + 1 < rows.size() && rows[i + 1].y == y + 1) {
      i0 = std::max({x0 + 1, rows[i - 1].x0, rows[i + 1].x0});
      i1 = std::min({x1 - 1, rows[i - 1].x1, rows[i + 1].x1});
    }
    // Only pixels the clip can let through are looked at.
    const int lo = std::max<int>(x0, box.left), hi = std::min<int>(x1, box.right);
    if (i0 < i1) {
      take(y, lo, std::min(hi, i0));
      take(y, std::max(lo, i1), hi);
    } else {
      take(y, lo, hi);
    }
  }
  if (!styled) return;
  std::sort(pix.begin(), pix.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
  for (const auto& p : pix) {
    // One pixel of the pattern per outline pixel.
    int pos = d.dc->stylePos, k = 0;
    bool isOn = true;
    for (int run : pen.pattern) {
      if (pos < run) break;
      pos -= run;
      ++k;
    }
    isOn = k % 2 == 0;
    if (isOn)
      on.add(p.second.y, p.second.x, p.second.x + 1);
    else
      gap.add(p.second.y, p.second.x, p.second.x + 1);
    d.dc->stylePos = (d.dc->stylePos + 1) % pen.period;
  }
}

// Where the ray at angle a meets the outline ellipse of [l, r) x [t, b).
PointD rayPoint(int l, int t, int r, int b, double a) {
  double cx = (double(l) + r) / 2, cy = (double(t) + b) / 2;
  double A = std::max(0.0, (double(r) - l) / 2 - 0.5), B = std::max(0.0, (double(b) - t) / 2 - 0.5);
  double ux = std::cos(a), uy = -std::sin(a);
  if (A <= 0 || B <= 0) return PointD{cx + ux * A, cy + uy * B};
  double s = 1 / std::sqrt((ux / A) * (ux / A) + (uy / B) * (uy / B));
  return PointD{cx + ux * s, cy + uy * s};
}

// Centre line of a wide arc, sampled finely along the sweep.
std::vector<PointD> arcPath(int width, int l, int t, int r, int b, const Sweep& sw) {
  double cx = (double(l) + r) / 2, cy = (double(t) + b) / 2;
  double A = std::max(0.0, (double(r) - l) / 2 - 0.5), B = std::max(0.0, (double(b) - t) / 2 - 0.5);
  double shift = (width % 2 == 0) ? -0.5 : 0;
  int n = std::max(16, static_cast<int>((A + B) * sw.span));
  if (n > 4096) n = 4096;
  std::vector<PointD> path;
  for (int i = 0; i <= n; ++i) {
    double a = sw.start + sw.span * i / n;
    double ux = std::cos(a), uy = -std::sin(a);
    double s = (A > 0 && B > 0) ? 1 / std::sqrt((ux / A) * (ux / A) + (uy / B) * (uy / B)) : 0;
    path.push_back(PointD{cx + ux * s + shift, cy + uy * s + shift});
  }
  return path;
}

void normalizeBox(int& l, int& t, int& r, int& b) {
  l = clampCoord(l);
  t = clampCoord(t);
  r = clampCoord(r);
  b = clampCoord(b);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
}

BOOL arcOrPie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, bool pie) {
  BV_GDI_LOCK;
  Draw d(hdc);
  if (!d.ok) return d.dc ? TRUE : FALSE;
  normalizeBox(l, t, r, b);
  if (r - l < 1 || b - t < 1) return TRUE;
  xs = clampCoord(xs);
  ys = clampCoord(ys);
  xe = clampCoord(xe);
  ye = clampCoord(ye);
  d.dc->stylePos = 0;
  PenInk pen = penInk(d.c);
  Sweep sw;
  sw.set((double(l) + r) / 2, (double(t) + b) / 2, xs, ys, xe, ye);
  SpanSet on, gap, fill;
  PointD ps = rayPoint(l, t, r, b, sw.start), pe = rayPoint(l, t, r, b, sw.start + sw.span);
  int cxp = static_cast<int>(std::floor((double(l) + r) / 2)),
      cyp = static_cast<int>(std::floor((double(t) + b) / 2));
  if (pen.wide) {
    std::vector<PointD> path = arcPath(pen.width, l, t, r, b, sw);
    if (pie) {
      PointD centre = penPoint(pen.width, cxp, cyp);
      path.insert(path.begin(), centre);
    }
    widePath(pen, path, pie, d.yLo, d.yHi, on);
  } else if (!pen.none) {
    arcOutline(d, pen, l, t, r, b, sw, on, gap);
    if (pie) {
      int sx = static_cast<int>(std::floor(ps.x)), sy = static_cast<int>(std::floor(ps.y));
      int ex = static_cast<int>(std::floor(pe.x)), ey = static_cast<int>(std::floor(pe.y));
      cosmeticLine(d.c, pen, cxp, cyp, sx, sy, true, d.dc->stylePos, &on, &gap);
      cosmeticLine(d.c, pen, cxp, cyp, ex, ey, true, d.dc->stylePos, &on, &gap);
    }
  }
  Ink fillInk;
  if (pie) {
    fillInk = brushInk(d.c, d.dc->brush, d.dc->rop2);
    int fr = pen.none ? r - 1 : r, fb = pen.none ? b - 1 : b;
    SpanSet e;
    fillEllipse(l, t, fr, fb, d.yLo, d.yHi, e);
    // The radials start at the centre of the ellipse that is filled.
    double cx = (double(l) + fr) / 2, cy = (double(t) + fb) / 2;
    Sweep fs;
    fs.set(cx, cy, xs, ys, xe, ye);
    RECT box = d.c.clip().box();
    for (const Span& sp : e.spans) {
      const int y = sp.y;
      const int lo = std::max<int>(sp.x0, box.left), hi = std::min<int>(sp.x1, box.right);
      if (fs.span >= kTwoPi) {
        fill.add(y, lo, hi);
        continue;
      }
      for (int x = lo; x < hi; ++x) {
        bool centre = std::fabs(x + 0.5 - cx) < 1e-9 && std::fabs(y + 0.5 - cy) < 1e-9;
        if (centre || fs.along(angleOf(x + 0.5, y + 0.5, cx, cy)) >= 0) fill.add(y, x, x + 1);
      }
    }
  }
  paintShape(d.c, fill, on, gap, fillInk, pen);
  return TRUE;
}

} // namespace

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  BV_GDI_LOCK;
  Draw d(hdc);
  if (!d.ok || !d.c.clip().contains(x, y)) return CLR_INVALID;
  Ink ink = solidInk(d.c, color, R2_COPYPEN);
  paintSpan(d.c, y, x, x + 1, ink);
  return colorOf(d.c.row(y)[x]);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) {
  return SetPixel(hdc, x, y, color) != CLR_INVALID ? TRUE : FALSE;
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
  BV_GDI_LOCK;
  Dc* dc = dcOf(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->cur;
  dc->cur = POINT{x, y};
  dc->stylePos = 0;
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  BV_GDI_LOCK;
  Draw d(hdc);
  if (!d.dc) return FALSE;
  POINT from = d.dc->cur;
  d.dc->cur = POINT{x, y};
  if (!d.ok) return TRUE;
  PenInk pen = penInk(d.c);
  if (pen.wide) {
    SpanSet s;
    widePath(pen, {penPoint(pen.width, from.x, from.y), penPoint(pen.width, x, y)}, false, d.yLo,
             d.yHi, s);
    if (!overwrites(pen.on)) s.normalize();
    s.paint(d.c, pen.on);
  } else {
    cosmeticLine(d.c, pen, from.x, from.y, x, y, false, d.dc->stylePos);
  }
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
  BV_GDI_LOCK;
  if (!points || count < 2) return FALSE;
  Draw d(hdc);
  if (!d.dc) return FALSE;
  if (!d.ok) return TRUE;
  d.dc->stylePos = 0;
  PenInk pen = penInk(d.c);
  if (pen.wide) {
    SpanSet s, g;
    outlinePolygon(d, pen, std::vector<POINT>(points, points + count), false, s, g);
    if (!overwrites(pen.on)) s.normalize();
    s.paint(d.c, pen.on);
    return TRUE;
  }
  for (int i = 0; i + 1 < count; ++i)
    cosmeticLine(d.c, pen, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, false,
                 d.dc->stylePos);
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
  BV_GDI_LOCK;
  if (!points || count < 2) return FALSE;
  Draw d(hdc);
  if (!d.dc) return FALSE;
  if (!d.ok) return TRUE;
  d.dc->stylePos = 0;
  PenInk pen = penInk(d.c);
  Ink fillInk = brushInk(d.c, d.dc->brush, d.dc->rop2);
  // Kept between calls: most polygons are small and many.
  static thread_local std::vector<PointD> poly;
  static thread_local SpanSet fill;
  fill.spans.clear();
  fill.ordered = true;
  // Under a 1-pixel outline the fill takes the pixels whose own point, not
  // their centre, lies inside: the outline steps through those points, so
  // every row and column of the fill meets its edge with no pixel between.
  const bool edged = !pen.none && !pen.wide;
  auto fillSet = [&] {
    if (fillInk.none) return;
    const double shift = edged ? 0.5 : 0.0;
    poly.clear();
    for (int i = 0; i < count; ++i)
      poly.push_back(PointD{points[i].x + shift, points[i].y + shift});
    fillPolygon(poly, false, d.yLo, d.yHi, fill);
  };
  if (pen.none) {
    // The fill alone paints each pixel once, whatever its ink.
    if (!fillInk.none && !fillPolygonDirect(d.c, points, count, fillInk)) {
      fillSet();
      fill.paint(d.c, fillInk);
    }
    return TRUE;
  }
  if (!pen.wide && pen.gap.none && overwrites(fillInk) && overwrites(pen.on)) {
    // The outline over the fill, each line painted as it is walked.
    if (!fillInk.none) {
      fillSet();
      fill.paint(d.c, fillInk);
    }
    for (int i = 0; i < count; ++i) {
      const POINT& a = points[i];
      const POINT& b = points[(i + 1) % count];
      cosmeticLine(d.c, pen, a.x, a.y, b.x, b.y, false, d.dc->stylePos);
    }
    return TRUE;
  }
  fillSet();
  std::vector<POINT> pts(points, points + count);
  SpanSet on, gap;
  outlinePolygon(d, pen, pts, true, on, gap);
  paintShape(d.c, fill, on, gap, fillInk, pen);
  return TRUE;
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  BV_GDI_LOCK;
  Draw d(hdc);
  if (!d.dc) return FALSE;
  if (!d.ok) return TRUE;
  normalizeBox(l, t, r, b);
  d.dc->stylePos = 0;
  PenInk pen = penInk(d.c);
  Ink fillInk = brushInk(d.c, d.dc->brush, d.dc->rop2);
  if (pen.none) {
    if (!fillInk.none) fillRows(d.c, l, t, r - 1, b - 1, fillInk);
    return TRUE;
  }
  if (r - l < 1 || b - t < 1) return TRUE;
  SpanSet fill, on, gap;
  if (!pen.wide && (r - l == 1 || b - t == 1)) {
    cosmeticLine(d.c, pen, l, t, r - 1, b - 1, true, d.dc->stylePos, &on, &gap);
  } else {
    std::vector<POINT> corners{{l, t}, {r - 1, t}, {r - 1, b - 1}, {l, b - 1}};
    outlinePolygon(d, pen, corners, true, on, gap);
  }
  if (!fillInk.none) rectSet(l + 1, t + 1, r - 1, b - 1, d.yLo, d.yHi, fill);
  paintShape(d.c, fill, on, gap, fillInk, pen);
  return TRUE;
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return arcOrPie(hdc, l, t, r, b, xs, ys, xe, ye, false);
}

BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return arcOrPie(hdc, l, t, r, b, xs, ys, xe, ye, true);
}

// The window side's colours, for FillRect's COLOR_xxx + 1 form; a weak
// reference, so drawing links without the window manager.
DWORD GetSysColor(int index) __attribute__((weak));

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  BV_GDI_LOCK;
  auto* br = lookup<Brush>(brush, BvHandleKind::Brush);
  // A small value instead of a handle names a system colour plus one.
  Brush sysColour;
  auto value = reinterpret_cast<std::uintptr_t>(brush);
  if (!br && value >= 1 && value <= 31 && GetSysColor) {
    sysColour.color = GetSysColor(static_cast<int>(value - 1));
    br = &sysColour;
  }
  if (!rect || !br) return 0;
  Draw d(hdc);
  if (!d.dc) return 0;
  if (!d.ok) return 1;
  Ink ink = brushInk(d.c, br, R2_COPYPEN);
  if (!ink.none)
    fillRows(d.c, clampCoord(rect->left), clampCoord(rect->top), clampCoord(rect->right),
             clampCoord(rect->bottom), ink);
  return 1;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  BV_GDI_LOCK;
  if (!rect) return FALSE;
  Draw d(hdc);
  if (!d.dc) return FALSE;
  if (!d.ok) return TRUE;
  int l = clampCoord(rect->left), t = clampCoord(rect->top), r = clampCoord(rect->right),
      b = clampCoord(rect->bottom);
  if (l >= r || t >= b) return TRUE;
  // Every other pixel of the frame inverted, on a checkerboard fixed to the
  // DC origin, so drawing it twice restores the pixels.
  SpanSet frame;
  RECT box = d.c.clip().box();
  l = std::max<int>(l, box.left - 1);
  r = std::min<int>(r, box.right + 1);
  if (t >= box.top && t < box.bottom) frame.add(t, l, r);
  if (b - 1 >= box.top && b - 1 < box.bottom) frame.add(b - 1, l, r);
  for (int y = std::max<int>(t + 1, box.top); y < std::min<int>(b - 1, box.bottom); ++y) {
    frame.add(y, l, l + 1);
    frame.add(y, r - 1, r);
  }
  frame.normalize();
  Ink ink;
  ink.none = false;
  ink.patterned = true;
  ink.pw = ink.ph = 2;
  ink.pand.assign(4, 0xFFFFFF);
  ink.pxor = {0xFFFFFF, 0, 0, 0xFFFFFF};
  ink.pskip = {0, 1, 1, 0};
  frame.paint(d.c, ink);
  return TRUE;
}
