// The rasteriser under every primitive: inks (a colour or a brush combined
// with the destination by a mix mode), spans clipped by the DC's region,
// pixel sets that paint each pixel once, and the fill rules (pixel centres,
// top-left rule) of polygons, ellipses and discs.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <utility>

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
        if (e - a <= 8) {
          // Short runs (steep lines, outlines) cost less than a call.
          for (int x = a; x < e; ++x)
            row[x] = ink.xorMask;
        } else {
          fillRun(row + a, static_cast<std::size_t>(e - a), ink.xorMask);
        }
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

namespace {

// Scratch of normalize(), kept between calls so drawing allocates nothing
// once it has warmed up.
struct SortScratch {
  std::vector<Span> spans;
  std::vector<int> counts;
};
SortScratch& sortScratch() {
  static thread_local SortScratch s;
  return s;
}

} // namespace

void SpanSet::normalize() {
  if (ordered) return;
  ordered = true;
  SortScratch& k = sortScratch();
  const std::size_t n = spans.size();
  const long long range = static_cast<long long>(yMax) - yMin + 1;
  if (range <= static_cast<long long>(4 * n + 4096)) {
    // Rows by counting, stable, so spans of a row keep the order they came in.
    k.counts.assign(static_cast<std::size_t>(range) + 1, 0);
    for (const Span& s : spans)
      ++k.counts[static_cast<std::size_t>(s.y - yMin) + 1];
    for (std::size_t i = 1; i < k.counts.size(); ++i)
      k.counts[i] += k.counts[i - 1];
    k.spans.resize(n);
    for (const Span& s : spans)
      k.spans[static_cast<std::size_t>(k.counts[static_cast<std::size_t>(s.y - yMin)]++)] = s;
  } else {
    k.spans = spans;
    std::stable_sort(k.spans.begin(), k.spans.end(),
                     [](const Span& a, const Span& b) { return a.y < b.y; });
  }
  // Within each row: order by x (rows hold few spans) and merge.
  spans.clear();
  for (std::size_t i = 0; i < n;) {
    std::size_t e = i + 1;
    while (e < n && k.spans[e].y == k.spans[i].y)
      ++e;
    Span* first = k.spans.data() + i;
    Span* last = k.spans.data() + e;
    if (e - i > 1) {
      if (e - i <= 16) {
        for (Span* p = first + 1; p < last; ++p) {
          Span v = *p;
          Span* q = p;
          while (q > first && (q - 1)->x0 > v.x0) {
            *q = *(q - 1);
            --q;
          }
          *q = v;
        }
      } else {
        std::sort(first, last, [](const Span& a, const Span& b) { return a.x0 < b.x0; });
      }
    }
    const std::size_t start = spans.size();
    for (Span* p = first; p < last; ++p) {
      if (spans.size() > start && p->x0 <= spans.back().x1)
        spans.back().x1 = std::max(spans.back().x1, p->x1);
      else
        spans.push_back(*p);
    }
    i = e;
  }
}

void SpanSet::subtract(const SpanSet& other) {
  if (spans.empty() || other.spans.empty()) return;
  SortScratch& k = sortScratch();
  k.spans.clear();
  const Span* o = other.spans.data();
  const Span* oe = o + other.spans.size();
  for (const Span& s : spans) {
    while (o < oe && (o->y < s.y || (o->y == s.y && o->x1 <= s.x0)))
      ++o;
    int a = s.x0;
    for (const Span* p = o; p < oe && p->y == s.y && p->x0 < s.x1 && a < s.x1; ++p) {
      if (p->x0 > a) k.spans.push_back(Span{s.y, a, p->x0});
      a = std::max(a, p->x1);
    }
    if (a < s.x1) k.spans.push_back(Span{s.y, a, s.x1});
  }
  spans.swap(k.spans);
}

void SpanSet::paint(Canvas& c, const Ink& ink) const {
  if (ink.none || spans.empty()) return;
  const std::vector<Band>& bands = c.clip().bands;
  if (ink.patterned || bands.size() != 1 || bands[0].xs.size() != 2) {
    for (const Span& s : spans)
      paintSpan(c, s.y, s.x0, s.x1, ink);
    return;
  }
  // A clip of one rectangle: spans are cut to it here and written without
  // a call each, the changed area marked once.
  const Band& clip = bands[0];
  const int left = clip.xs[0], right = clip.xs[1];
  int dl = right, dr = left, dt = clip.y1, db = clip.y0 - 1;
  for (const Span& s : spans) {
    if (s.y < clip.y0 || s.y >= clip.y1) continue;
    const int a = std::max(s.x0, left), e = std::min(s.x1, right);
    if (a >= e) continue;
    Pixel* row = c.row(s.y);
    if (ink.andMask != 0) {
      for (int x = a; x < e; ++x)
        row[x] = (row[x] & ink.andMask) ^ ink.xorMask;
    } else if (e - a <= 8) {
      for (int x = a; x < e; ++x)
        row[x] = ink.xorMask;
    } else {
      fillRun(row + a, static_cast<std::size_t>(e - a), ink.xorMask);
    }
    dl = std::min(dl, a);
    dr = std::max(dr, e);
    dt = std::min(dt, s.y);
    db = std::max(db, s.y);
  }
  if (dl < dr) {
    c.mark(dt, dl, dr);
    c.mark(db, dl, dr);
  }
}

std::pair<const Span*, const Span*> SpanSet::row(int y) const {
  const Span* b = spans.data();
  const Span* e = b + spans.size();
  const Span* lo = std::lower_bound(b, e, y, [](const Span& s, int v) { return s.y < v; });
  const Span* hi = lo;
  while (hi < e && hi->y == y)
    ++hi;
  return {lo, hi};
}

// ---- Fill rules --------------------------------------------------------------

namespace {

// First pixel whose centre is at or right of x.
inline int firstAt(double x) {
  const double w = x - 0.5;
  if (w >= -1e9 && w <= 1e9) {
    // ceil by truncation: the library's call is slow where the processor
    // has no rounding instruction.
    const long long t = static_cast<long long>(w);
    return static_cast<int>(t + (static_cast<double>(t) < w ? 1 : 0));
  }
  double v = std::ceil(w);
  if (v < -1e9) return -1000000000;
  if (v > 1e9) return 1000000000;
  return static_cast<int>(v);
}

struct Edge {
  double x0, y0, x1, y1;
  int dir;
  double slope = 0;  // dx / dy
  bool fast = false; // coordinates small enough for crossing()'s quick form
  // Integer ends: the crossing pixel stepped row by row, exactly. At the
  // current row it is ceil(n / den) for n = (2*x0 - 1)*dy + (2*(y - y0) + 1)*dx
  // and den = 2*dy, kept as pixel and rest = pixel*den - n in [0, den);
  // a row adds 2*dx = stepPixel*den + stepRest to n.
  long long pixel = 0, rest = 0, den = 0, stepPixel = 0, stepRest = 0;

  void startAt(int y) {
    const long long ix0 = static_cast<long long>(x0), iy0 = static_cast<long long>(y0);
    const long long dx = static_cast<long long>(x1) - ix0, dy = static_cast<long long>(y1) - iy0;
    den = 2 * dy;
    const long long n = (2 * ix0 - 1) * dy + (2 * (y - iy0) + 1) * dx;
    pixel = n / den;
    if (pixel * den < n) ++pixel;
    rest = pixel * den - n;
    const long long step = 2 * dx;
    stepPixel = step / den;
    if (stepPixel * den > step) --stepPixel;
    stepRest = step - stepPixel * den;
  }
  void nextRow() {
    // Without branches: whether the rest carries follows the slope's
    // fraction, which the processor cannot guess.
    const long long r = stepRest - rest;
    const long long carry = r > 0 ? 1 : 0;
    pixel += stepPixel + carry;
    rest = carry ? den - r : -r;
  }
};

// Integer ends this small give, row by row, the pixels the division gives:
// the rounding of the floating-point form stays far below 1 / (2*dy).
constexpr double kExact = 1048576.0;
bool exactEnds(const std::vector<PointD>& pts) {
  for (const PointD& p : pts)
    if (!(std::fabs(p.x) < kExact && std::fabs(p.y) < kExact) || p.x != std::floor(p.x) ||
        p.y != std::floor(p.y))
      return false;
  return true;
}

// Coordinates below this keep the quick form of a crossing within 1e-7 of
// the exact one.
constexpr double kQuick = 16777216.0;

Edge edgeOf(double x0, double y0, double x1, double y1, int dir) {
  Edge e{x0, y0, x1, y1, dir};
  e.slope = (x1 - x0) / (y1 - y0);
  e.fast = std::fabs(x0) < kQuick && std::fabs(x1) < kQuick && std::fabs(y0) < kQuick &&
           std::fabs(y1) < kQuick;
  return e;
}

// firstAt() of where the edge crosses row centre yc. The exact form takes a
// division; the quick one, a multiplication by the slope, is taken only
// when it is far enough from a pixel centre that both give the same pixel.
inline int crossing(const Edge& e, double yc) {
  if (e.fast) {
    const double v = e.x0 + (yc - e.y0) * e.slope - 0.5;
    const long long t = static_cast<long long>(v);
    const long long c = t + (static_cast<double>(t) < v ? 1 : 0);
    const double d = static_cast<double>(c) - v;
    if (d > 1e-6 && d < 1 - 1e-6) return static_cast<int>(c);
  }
  return firstAt(e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0));
}

} // namespace

void fillPolygon(const std::vector<PointD>& pts, bool winding, int yLo, int yHi, SpanSet& out) {
  if (pts.size() < 3) return;
  struct Scratch {
    std::vector<Edge> edges;
    std::vector<Edge*> active;
    std::vector<std::pair<double, int>> xs;
    std::vector<int> cx;
  };
  static thread_local Scratch scratch;
  std::vector<Edge>& edges = scratch.edges;
  edges.clear();
  double ymin = pts[0].y, ymax = pts[0].y;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const PointD& a = pts[i];
    const PointD& b = pts[(i + 1) % pts.size()];
    ymin = std::min(ymin, a.y);
    ymax = std::max(ymax, a.y);
    if (a.y == b.y) continue;
    if (a.y < b.y)
      edges.push_back(edgeOf(a.x, a.y, b.x, b.y, 1));
    else
      edges.push_back(edgeOf(b.x, b.y, a.x, a.y, -1));
  }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  int top = std::max(yLo, firstAt(ymin));
  int bottom = std::min(yHi, firstAt(ymax));
  std::vector<Edge*>& active = scratch.active;
  std::vector<std::pair<double, int>>& xs = scratch.xs;
  active.clear();
  std::size_t next = 0;
  if (!winding) {
    // Even-odd needs only the pixels of the crossings, sorted.
    // Raw arrays: the scratch lives in thread-local storage, which the loop
    // would otherwise look up at every access.
    const bool exact = exactEnds(pts);
    if (bottom > top)
      out.spans.reserve(out.spans.size() +
                        static_cast<std::size_t>(std::min(bottom - top, 1 << 16)));
    scratch.cx.resize(edges.size());
    active.resize(edges.size());
    int* cx = scratch.cx.data();
    Edge** act = active.data();
    Edge* edge = edges.data();
    const std::size_t edgeCount = edges.size();
    std::size_t live = 0;
    for (int y = top; y < bottom; ++y) {
      const double yc = y + 0.5;
      while (next < edgeCount && edge[next].y0 <= yc) {
        if (exact) edge[next].startAt(y);
        act[live++] = &edge[next++];
      }
      std::size_t n = 0;
      for (std::size_t k = 0; k < live;) {
        Edge* e = act[k];
        if (e->y1 <= yc) {
          act[k] = act[--live];
          continue;
        }
        int v;
        if (exact) {
          v = static_cast<int>(e->pixel);
          e->nextRow();
        } else {
          v = crossing(*e, yc);
        }
        cx[n++] = v;
        ++k;
      }
      if (n == 2) {
        // Most rows: no order to find out by branching on it.
        out.add(y, std::min(cx[0], cx[1]), std::max(cx[0], cx[1]));
        continue;
      }
      if (n > 16) {
        // Many crossings: insertion would take the square of their number.
        std::sort(cx, cx + n);
      } else {
        for (std::size_t i = 1; i < n; ++i) {
          const int v = cx[i];
          std::size_t at = i;
          for (; at > 0 && cx[at - 1] > v; --at)
            cx[at] = cx[at - 1];
          cx[at] = v;
        }
      }
      for (std::size_t k = 0; k + 1 < n; k += 2)
        out.add(y, cx[k], cx[k + 1]);
    }
    return;
  }
  for (int y = top; y < bottom; ++y) {
    double yc = y + 0.5;
    while (next < edges.size() && edges[next].y0 <= yc)
      active.push_back(&edges[next++]);
    xs.clear();
    for (std::size_t k = 0; k < active.size();) {
      Edge* e = active[k];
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

namespace {

// An edge of integer ends for the direct fill: rows [y0, y1) and the
// crossing pixel stepped as Edge::nextRow() does, in 32 bits (ends below
// kExact keep every term far inside them).
struct RowEdge {
  int y0, y1;
  int pixel, rest, den, stepPixel, stepRest;
};

inline void exchange(int& a, int& b) {
  const int lo = std::min(a, b), hi = std::max(a, b);
  a = lo;
  b = hi;
}

// A run of one value: short runs in 16-byte stores, the last one
// overlapping the one before, long ones through the C library.
inline void plainRun(Pixel* p, int n, Pixel v) {
  if (n < 4) {
    for (int i = 0; i < n; ++i)
      p[i] = v;
    return;
  }
  if (n > 64) {
    fillRun(p, static_cast<std::size_t>(n), v);
    return;
  }
  const Pixel four[4] = {v, v, v, v};
  for (int i = 0; i + 4 < n; i += 4)
    std::memcpy(p + i, four, sizeof four);
  std::memcpy(p + n - 4, four, sizeof four);
}

constexpr int kDirectCrossings = 1 << 20;

struct DirectScratch {
  std::vector<RowEdge> edges;
  std::vector<int> at; // per row: first slot, then the next free one
  std::vector<int> xs; // the crossings of each row, rows one after another
};

} // namespace

bool fillPolygonDirect(Canvas& c, const POINT* pts, int count, const Ink& ink) {
  if (ink.none || ink.patterned) return false;
  const std::vector<Band>& bands = c.clip().bands;
  if (bands.size() != 1 || bands[0].xs.size() != 2) return false;
  if (count < 3) return true;
  const int lim = static_cast<int>(kExact);
  int ymin = pts[0].y, ymax = pts[0].y;
  for (int i = 0; i < count; ++i) {
    const int x = pts[i].x, y = pts[i].y;
    if (x <= -lim || x >= lim || y <= -lim || y >= lim) return false;
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  const Band& clip = bands[0];
  const int left = clip.xs[0], right = clip.xs[1];
  const int top = std::max(clip.y0, ymin), bottom = std::min(clip.y1, ymax);
  if (top >= bottom || left >= right) return true;
  static thread_local DirectScratch scratch;
  DirectScratch& k = scratch;
  const std::size_t rows = static_cast<std::size_t>(bottom - top);
  // Rows by counting: each edge adds one crossing to each row it spans.
  k.at.assign(rows + 1, 0);
  k.edges.clear();
  for (int i = 0; i < count; ++i) {
    POINT a = pts[i], b = pts[i + 1 < count ? i + 1 : 0];
    if (a.y == b.y) continue;
    if (a.y > b.y) std::swap(a, b);
    const int y0 = std::max<int>(a.y, top), y1 = std::min<int>(b.y, bottom);
    if (y0 >= y1) continue;
    // The pixel of the first row's crossing, ceil(n / den), as Edge::startAt.
    const long long dx = static_cast<long long>(b.x) - a.x, dy = static_cast<long long>(b.y) - a.y;
    const long long den = 2 * dy;
    const long long n = (2LL * a.x - 1) * dy + (2LL * (y0 - a.y) + 1) * dx;
    long long pixel = n / den;
    if (pixel * den < n) ++pixel;
    long long stepPixel = (2 * dx) / den;
    if (stepPixel * den > 2 * dx) --stepPixel;
    k.edges.push_back(RowEdge{y0, y1, static_cast<int>(pixel), static_cast<int>(pixel * den - n),
                              static_cast<int>(den), static_cast<int>(stepPixel),
                              static_cast<int>(2 * dx - stepPixel * den)});
    ++k.at[static_cast<std::size_t>(y0 - top)];
    --k.at[static_cast<std::size_t>(y1 - top)];
  }
  int* at = k.at.data();
  // A polygon of very many long edges keeps to the general fill, whose
  // memory does not grow with the rows times the edges.
  int total = 0, live = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    live += at[r];
    at[r] = total;
    if (live > kDirectCrossings - total) return false;
    total += live;
  }
  at[rows] = total;
  k.xs.resize(static_cast<std::size_t>(total));
  int* xs = k.xs.data();
  // Each edge walks its own rows; at[r] ends as the next row's first slot.
  for (RowEdge& e : k.edges) {
    int pixel = e.pixel, rest = e.rest;
    const int den = e.den, stepPixel = e.stepPixel, stepRest = e.stepRest;
    for (int y = e.y0; y < e.y1; ++y) {
      xs[at[y - top]++] = pixel;
      // Without branches (the sign bit gives the carry): whether the rest
      // carries follows the slope's fraction, which the processor cannot
      // guess. Both terms are below 2^23, so nothing overflows.
      const int r = rest - stepRest;
      const int carry = static_cast<int>(static_cast<unsigned>(r) >> 31);
      pixel += stepPixel + carry;
      rest = r + (den & -carry);
    }
  }
  const bool plain = ink.andMask == 0;
  const Pixel v = ink.xorMask;
  int dl = right, dr = left, dt = bottom, db = top - 1;
  for (std::size_t r = 0; r < rows; ++r) {
    Pixel* row = c.row(top + static_cast<int>(r));
    int* x = xs + (r == 0 ? 0 : at[r - 1]);
    const int n = static_cast<int>(xs + at[r] - x);
    // Few crossings: sorted by a fixed network of exchanges, with no
    // branches on the order, which the processor cannot guess.
    if (n == 2) {
      exchange(x[0], x[1]);
    } else if (n == 4) {
      exchange(x[0], x[1]);
      exchange(x[2], x[3]);
      exchange(x[0], x[2]);
      exchange(x[1], x[3]);
      exchange(x[1], x[2]);
    } else if (n == 6) {
      static const int kNet[12][2] = {{1, 2}, {4, 5}, {0, 2}, {3, 5}, {0, 1}, {3, 4},
                                      {2, 5}, {0, 3}, {1, 4}, {2, 4}, {1, 3}, {2, 3}};
      for (const auto& q : kNet)
        exchange(x[q[0]], x[q[1]]);
    } else if (n > 16) {
      std::sort(x, x + n);
    } else {
      for (int i = 1; i < n; ++i) {
        const int w = x[i];
        int j = i;
        for (; j > 0 && x[j - 1] > w; --j)
          x[j] = x[j - 1];
        x[j] = w;
      }
    }
    bool any = false;
    for (int i = 0; i + 1 < n; i += 2) {
      const int a = std::max(x[i], left), e = std::min(x[i + 1], right);
      if (a >= e) continue;
      if (!plain) {
        for (int p = a; p < e; ++p)
          row[p] = (row[p] & ink.andMask) ^ v;
      } else {
        plainRun(row + a, e - a, v);
      }
      any = true;
      dl = std::min(dl, a);
      dr = std::max(dr, e);
    }
    if (any) {
      const int y = top + static_cast<int>(r);
      dt = std::min(dt, y);
      db = y;
    }
  }
  if (dl < dr) {
    c.mark(dt, dl, dr);
    c.mark(db, dl, dr);
  }
  return true;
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
