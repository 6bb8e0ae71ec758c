// The rasteriser under every primitive: inks (a colour or a brush combined
// with the destination by a mix mode), spans clipped by the DC's region,
// pixel sets that paint each pixel once, and the fill rules (pixel centres,
// top-left rule) of polygons, ellipses and discs.
#include <algorithm>
#include <cmath>
#include <cwchar>

#include "platform/gdi/gdi_internal.h"

namespace bvgdi {

std::uint32_t rop2Apply(int rop2, std::uint32_t p, std::uint32_t d) {
  // Bit i of (mode - 1) gives the result for pen bit P and destination bit
  // D with i = 2P + D.
  unsigned t = static_cast<unsigned>(rop2 - 1) & 15;
  std::uint32_t r = 0;
  if (t & 1) r |= ~p & ~d;
  if (t & 2) r |= ~p & d;
  if (t & 4) r |= p & ~d;
  if (t & 8) r |= p & d;
  return r & 0xFFFFFF;
}

namespace {

void inkOf(std::uint32_t p, int rop2, std::uint32_t* andMask, std::uint32_t* xorMask) {
  std::uint32_t f0 = rop2Apply(rop2, p, 0);
  std::uint32_t f1 = rop2Apply(rop2, p, 0xFFFFFF);
  *andMask = f0 ^ f1;
  *xorMask = f0;
}

Pixel inkPixel(const Canvas& c, COLORREF color) {
  Pixel p = pixelOf(resolveColor(c.dc, color));
  return c.mono ? monoOf(p) : p;
}

// Hatch rows, most significant bit leftmost, lines on the 8 x 8 grid from
// the DC origin.
const std::uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}, // horizontal
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10}, // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // down from the left
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // up from the left
    {0x10, 0x10, 0x10, 0xFF, 0x10, 0x10, 0x10, 0x10}, // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // diagonal cross
};

// Solid runs go through the C library's 32-bit fill, which picks the
// widest stores the processor has.
static_assert(sizeof(wchar_t) == sizeof(Pixel), "wide characters are 32 bits here");
inline void fillRun(Pixel* p, std::size_t n, Pixel v) {
  std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(v), n);
}

inline int wrap(int v, int n) {
  int m = v % n;
  return m < 0 ? m + n : m;
}

} // namespace

Ink solidInk(const Canvas& c, COLORREF color, int rop2) {
  Ink ink;
  ink.none = false;
  inkOf(inkPixel(c, color), rop2, &ink.andMask, &ink.xorMask);
  return ink;
}

Ink brushInk(const Canvas& c, const Brush* brush, int rop2) {
  Ink ink;
  if (!brush || brush->style == BS_NULL) return ink;
  if (brush->style == BS_SOLID) return solidInk(c, brush->color, rop2);
  ink.none = false;
  ink.patterned = true;
  const Dc* dc = c.dc;
  if (brush->style == BS_HATCHED) {
    ink.pw = ink.ph = 8;
    Pixel fg = inkPixel(c, brush->color), bg = inkPixel(c, dc->bk);
    bool transparent = dc->bkMode == TRANSPARENT;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        bool on = kHatch[brush->hatch][y] & (0x80 >> x);
        std::uint32_t a = 0, o = 0;
        inkOf(on ? fg : bg, rop2, &a, &o);
        ink.pand.push_back(a);
        ink.pxor.push_back(o);
        ink.pskip.push_back(!on && transparent);
      }
    return ink;
  }
  // Pattern brush: a monochrome pattern takes the DC's text colour for its
  // 0 bits and the background colour for its 1 bits at the time of drawing.
  ink.pw = brush->pw;
  ink.ph = brush->ph;
  Pixel fg = inkPixel(c, dc->text), bg = inkPixel(c, dc->bk);
  for (Pixel p : brush->pattern) {
    Pixel v = brush->pmono ? (p ? bg : fg) : (c.mono ? monoOf(p) : p);
    std::uint32_t a = 0, o = 0;
    inkOf(v, rop2, &a, &o);
    ink.pand.push_back(a);
    ink.pxor.push_back(o);
    ink.pskip.push_back(0);
  }
  return ink;
}

void paintSpan(Canvas& c, int y, int x0, int x1, const Ink& ink) {
  if (ink.none || x0 >= x1) return;
  const std::vector<Band>& bands = c.clip().bands;
  if (bands.empty()) return;
  std::size_t i = c.band < bands.size() ? c.band : 0;
  if (y < bands[i].y0 || y >= bands[i].y1) {
    auto it = std::upper_bound(bands.begin(), bands.end(), y,
                               [](int v, const Band& b) { return v < b.y1; });
    if (it == bands.end() || it->y0 > y) return;
    i = static_cast<std::size_t>(it - bands.begin());
    c.band = i;
  }
  const std::vector<int>& xs = bands[i].xs;
  Pixel* row = c.row(y);
  for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
    if (xs[k] >= x1) break;
    int a = std::max(x0, xs[k]), e = std::min(x1, xs[k + 1]);
    if (a >= e) continue;
    c.mark(y, a, e);
    if (!ink.patterned) {
      if (ink.andMask == 0) {
        fillRun(row + a, static_cast<std::size_t>(e - a), ink.xorMask);
      } else {
        for (int x = a; x < e; ++x)
          row[x] = (row[x] & ink.andMask) ^ ink.xorMask;
      }
      continue;
    }
    int base = wrap(y, ink.ph) * ink.pw;
    int px = wrap(a, ink.pw);
    for (int x = a; x < e; ++x) {
      int idx = base + px;
      if (!ink.pskip[idx]) row[x] = (row[x] & ink.pand[idx]) ^ ink.pxor[idx];
      if (++px == ink.pw) px = 0;
    }
  }
}

void paintRect(Canvas& c, int l, int t, int r, int b, const Ink& ink) {
  if (ink.none || l >= r || t >= b) return;
  if (ink.patterned || ink.andMask != 0) {
    for (const Band& band : c.clip().bands) {
      if (band.y1 <= t) continue;
      if (band.y0 >= b) break;
      for (int y = std::max(band.y0, t); y < std::min(band.y1, b); ++y)
        paintSpan(c, y, l, r, ink);
    }
    return;
  }
  for (const Band& band : c.clip().bands) {
    if (band.y1 <= t) continue;
    if (band.y0 >= b) break;
    int y0 = std::max(band.y0, t), y1 = std::min(band.y1, b);
    for (std::size_t k = 0; k + 1 < band.xs.size(); k += 2) {
      if (band.xs[k] >= r) break;
      int a = std::max(l, band.xs[k]), e = std::min(r, band.xs[k + 1]);
      if (a >= e) continue;
      c.mark(y0, a, e);
      c.mark(y1 - 1, a, e);
      if (a == -c.ox && e - a == c.stride) {
        // Whole rows of the pixels: one run over the block.
        fillRun(c.row(y0) + a, static_cast<std::size_t>(y1 - y0) * c.stride, ink.xorMask);
        continue;
      }
      for (int y = y0; y < y1; ++y) {
        fillRun(c.row(y) + a, static_cast<std::size_t>(e - a), ink.xorMask);
      }
    }
  }
}

// ---- Pixel sets ------------------------------------------------------------

void SpanSet::add(int y, int x0, int x1) {
  if (x0 >= x1) return;
  if (rows.empty()) {
    y0 = y;
    rows.emplace_back();
  }
  while (y < y0) {
    rows.emplace_front();
    --y0;
  }
  while (static_cast<long long>(y) - y0 >= static_cast<long long>(rows.size()))
    rows.emplace_back();
  std::vector<int>& r = rows[static_cast<std::size_t>(y - y0)];
  r.push_back(x0);
  r.push_back(x1);
}

namespace {

void normalizeRow(std::vector<int>& r) {
  if (r.size() <= 2) return;
  std::vector<std::pair<int, int>> s;
  for (std::size_t k = 0; k + 1 < r.size(); k += 2)
    s.emplace_back(r[k], r[k + 1]);
  std::sort(s.begin(), s.end());
  r.clear();
  for (const auto& p : s) {
    if (!r.empty() && p.first <= r.back()) {
      r.back() = std::max(r.back(), p.second);
    } else {
      r.push_back(p.first);
      r.push_back(p.second);
    }
  }
}

} // namespace

void SpanSet::normalize() {
  for (std::vector<int>& r : rows)
    normalizeRow(r);
}

void SpanSet::subtract(const SpanSet& other) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::vector<int>& r = rows[i];
    const std::vector<int>* o = other.row(y0 + static_cast<int>(i));
    if (r.empty() || !o) continue;
    std::vector<int> out;
    const std::vector<int>& b = *o;
    for (std::size_t k = 0; k + 1 < r.size(); k += 2) {
      int a = r[k], e = r[k + 1];
      for (std::size_t j = 0; j + 1 < b.size() && a < e; j += 2) {
        if (b[j + 1] <= a || b[j] >= e) continue;
        if (b[j] > a) {
          out.push_back(a);
          out.push_back(b[j]);
        }
        a = std::max(a, b[j + 1]);
      }
      if (a < e) {
        out.push_back(a);
        out.push_back(e);
      }
    }
    r.swap(out);
  }
}

void SpanSet::paint(Canvas& c, const Ink& ink) const {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::vector<int>& r = rows[i];
    for (std::size_t k = 0; k + 1 < r.size(); k += 2)
      paintSpan(c, y0 + static_cast<int>(i), r[k], r[k + 1], ink);
  }
}

bool SpanSet::has(int x, int y) const {
  const std::vector<int>* r = row(y);
  if (!r) return false;
  for (std::size_t k = 0; k + 1 < r->size(); k += 2)
    if (x >= (*r)[k] && x < (*r)[k + 1]) return true;
  return false;
}

// ---- Fill rules --------------------------------------------------------------

namespace {

// First pixel whose centre is at or right of x.
inline int firstAt(double x) {
  double v = std::ceil(x - 0.5);
  if (v < -1e9) return -1000000000;
  if (v > 1e9) return 1000000000;
  return static_cast<int>(v);
}

struct Edge {
  double x0, y0, x1, y1;
  int dir;
};

} // namespace

void fillPolygon(const std::vector<PointD>& pts, bool winding, int yLo, int yHi, SpanSet& out) {
  if (pts.size() < 3) return;
  std::vector<Edge> edges;
  double ymin = pts[0].y, ymax = pts[0].y;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const PointD& a = pts[i];
    const PointD& b = pts[(i + 1) % pts.size()];
    ymin = std::min(ymin, a.y);
    ymax = std::max(ymax, a.y);
    if (a.y == b.y) continue;
    if (a.y < b.y)
      edges.push_back(Edge{a.x, a.y, b.x, b.y, 1});
    else
      edges.push_back(Edge{b.x, b.y, a.x, a.y, -1});
  }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  int top = std::max(yLo, firstAt(ymin));
  int bottom = std::min(yHi, firstAt(ymax));
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> xs;
  std::size_t next = 0;
  for (int y = top; y < bottom; ++y) {
    double yc = y + 0.5;
    while (next < edges.size() && edges[next].y0 <= yc)
      active.push_back(&edges[next++]);
    xs.clear();
    for (std::size_t k = 0; k < active.size();) {
      const Edge* e = active[k];
      if (e->y1 <= yc) {
        active[k] = active.back();
        active.pop_back();
        continue;
      }
      if (e->y0 <= yc)
        xs.emplace_back(e->x0 + (yc - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->dir);
      ++k;
    }
    std::sort(xs.begin(), xs.end());
    if (!winding) {
      for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
        out.add(y, firstAt(xs[k].first), firstAt(xs[k + 1].first));
    } else {
      int count = 0;
      double start = 0;
      for (const auto& [x, dir] : xs) {
        int before = count;
        count += dir;
        if (before == 0 && count != 0) start = x;
        if (before != 0 && count == 0) out.add(y, firstAt(start), firstAt(x));
      }
    }
  }
}

void fillEllipse(int l, int t, int r, int b, int yLo, int yHi, SpanSet& out) {
  if (r <= l || b <= t) return;
  double cx = (static_cast<double>(l) + r) / 2, cy = (static_cast<double>(t) + b) / 2;
  double a = (static_cast<double>(r) - l) / 2, bb = (static_cast<double>(b) - t) / 2;
  std::int64_t sum = std::int64_t(t) + b;                // row y mirrors to sum - 1 - y
  std::int64_t half = t + (std::int64_t(b) - t + 1) / 2; // first row of the lower half
  int top = std::max(t, yLo), bottom = std::min(b, yHi);
  for (int y = top; y < bottom; ++y) {
    // Spans come from the upper half, so the shape is symmetric whatever
    // the rounding.
    double yu = y < half ? y : static_cast<double>(sum - 1 - y);
    double dy = (yu + 0.5 - cy) / bb;
    double q = 1 - dy * dy;
    if (q <= 0) continue;
    double h = a * std::sqrt(q);
    int x0 = firstAt(cx - h);
    std::int64_t x1 = std::int64_t(l) + r - x0; // mirror of x0 around the centre
    if (x1 > 1000000000) x1 = 1000000000;
    if (x0 < x1) out.add(y, x0, static_cast<int>(x1));
  }
}

void fillDisc(double cx, double cy, double r, int yLo, int yHi, SpanSet& out) {
  if (r <= 0) return;
  int top = std::max(yLo, firstAt(cy - r)), bottom = std::min(yHi, firstAt(cy + r));
  for (int y = top; y < bottom; ++y) {
    double dy = y + 0.5 - cy;
    double q = r * r - dy * dy;
    if (q < 0) continue;
    double h = std::sqrt(q);
    out.add(y, firstAt(cx - h), firstAt(cx + h));
  }
}

} // namespace bvgdi
