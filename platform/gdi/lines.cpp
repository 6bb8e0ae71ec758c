// Pens: 1-pixel lines with the dash styles (gaps painted in the background
// colour in OPAQUE mode), and wide geometric pens as the union of the
// segments' bodies and round ends and joins, so every pixel is hit once.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "platform/gdi/gdi_internal.h"

namespace bvgdi {

namespace {

// Dash patterns of 1-pixel pens, in pixels: on, off, on, ...
const std::vector<int>& cosmeticPattern(int style) {
  static const std::vector<int> solid, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6},
      dashDotDot{9, 3, 3, 3, 3, 3};
  switch (style) {
  case PS_DASH: return dash;
  case PS_DOT: return dot;
  case PS_DASHDOT: return dashDot;
  case PS_DASHDOTDOT: return dashDotDot;
  default: return solid;
  }
}

// Wide pens scale the standard dashes by their width.
std::vector<int> geometricPattern(int style, int w) {
  switch (style) {
  case PS_DASH: return {3 * w, w};
  case PS_DOT: return {w, w};
  case PS_DASHDOT: return {3 * w, w, w, w};
  case PS_DASHDOTDOT: return {3 * w, w, w, w, w, w};
  default: return {};
  }
}

// Where a pixel count falls in a dash pattern, advanced one pixel at a time.
struct StyleCursor {
  const std::vector<int>* runs = nullptr;
  std::size_t idx = 0;
  int left = 0;

  void start(const std::vector<int>& r, int period, int pos) {
    runs = &r;
    if (r.empty()) return;
    pos %= period;
    idx = 0;
    while (pos >= r[idx]) {
      pos -= r[idx];
      idx = (idx + 1) % r.size();
    }
    left = r[idx] - pos;
    skipEmpty();
  }
  void skipEmpty() {
    while (left <= 0) {
      idx = (idx + 1) % runs->size();
      left = (*runs)[idx];
    }
  }
  bool on() const { return runs->empty() || idx % 2 == 0; }
  void step() {
    if (runs->empty()) return;
    --left;
    skipEmpty();
  }
};

// Collects horizontal runs of one ink so a line paints a run per call.
struct RunWriter {
  Canvas* c;
  const PenInk* pen;
  SpanSet* onSet;
  SpanSet* gapSet;
  int y = 0, x0 = 0, x1 = 0;
  int kind = -1; // -1 none, 0 gap, 1 on

  void flush() {
    if (kind < 0) return;
    if (kind == 1) {
      if (onSet)
        onSet->add(y, x0, x1);
      else
        paintSpan(*c, y, x0, x1, pen->on);
    } else {
      if (gapSet)
        gapSet->add(y, x0, x1);
      else
        paintSpan(*c, y, x0, x1, pen->gap);
    }
    kind = -1;
  }
  void put(int x, int py, int k) {
    if (k == kind && py == y && x == x1) {
      ++x1;
      return;
    }
    if (k == kind && py == y && x == x0 - 1) {
      x0 = x;
      return;
    }
    flush();
    kind = k;
    y = py;
    x0 = x;
    x1 = x + 1;
  }
};

} // namespace

PenInk penInk(const Canvas& c) {
  PenInk ink;
  const Pen* pen = c.dc->pen;
  if (!pen || pen->style == PS_NULL) return ink;
  ink.none = false;
  ink.width = pen->width;
  ink.wide = pen->geometric && pen->width > 1;
  ink.on = solidInk(c, pen->color, c.dc->rop2);
  if (pen->style == PS_USERSTYLE)
    ink.pattern = pen->dashes;
  else if (ink.wide)
    ink.pattern = geometricPattern(pen->style, pen->width);
  else
    ink.pattern = cosmeticPattern(pen->style);
  for (int r : ink.pattern)
    ink.period += r;
  if (ink.period <= 0) ink.pattern.clear();
  if (!ink.pattern.empty() && !ink.wide && c.dc->bkMode == OPAQUE)
    ink.gap = solidInk(c, c.dc->bk, c.dc->rop2);
  return ink;
}

PointD penPoint(int width, double x, double y) {
  // Odd widths centre on the pixel; even widths on its top-left corner, so
  // a width of w covers exactly w rows or columns.
  if (width > 1 && width % 2 == 0) return PointD{x, y};
  return PointD{x + 0.5, y + 0.5};
}

void cosmeticLine(Canvas& c, const PenInk& pen, int x0, int y0, int x1, int y1, bool last,
                  int& stylePos, SpanSet* onSet, SpanSet* gapSet) {
  if (pen.none) return;
  std::int64_t dx = std::int64_t(x1) - x0, dy = std::int64_t(y1) - y0;
  std::int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  std::int64_t n = std::max(adx, ady);
  std::int64_t count = last ? n + 1 : n;
  if (count <= 0) return;
  bool xmajor = adx >= ady;
  std::int64_t major = xmajor ? adx : ady;
  std::int64_t minorDelta = xmajor ? dy : dx;
  int stepMajor = (xmajor ? dx : dy) < 0 ? -1 : 1;
  std::int64_t a0 = xmajor ? x0 : y0, m0 = xmajor ? y0 : x0;
  // Only the steps whose major coordinate can reach the canvas are walked,
  // so huge coordinates from a caller cost nothing.
  RECT box = c.clip().box();
  std::int64_t lo = xmajor ? box.left : box.top, hi = xmajor ? box.right : box.bottom;
  std::int64_t iStart = 0, iEnd = count;
  if (stepMajor > 0) {
    iStart = std::max<std::int64_t>(iStart, lo - a0);
    iEnd = std::min<std::int64_t>(iEnd, hi - a0);
  } else {
    iStart = std::max<std::int64_t>(iStart, a0 - hi + 1);
    iEnd = std::min<std::int64_t>(iEnd, a0 - lo + 1);
  }
  if (pen.period > 0)
    stylePos = static_cast<int>((stylePos + (iStart > 0 ? iStart : 0)) % pen.period);
  if (iStart >= iEnd) {
    if (pen.period > 0)
      stylePos = static_cast<int>((stylePos + (count - (iStart > 0 ? iStart : 0))) % pen.period);
    return;
  }
  StyleCursor style;
  style.start(pen.pattern, pen.period > 0 ? pen.period : 1, stylePos);
  // Painted straight away on a clip of one rectangle (the box): every
  // pixel kept is then inside it and is written where it is found.
  const std::vector<Band>& bands = c.clip().bands;
  const bool direct = !onSet && !gapSet && bands.size() == 1 && bands[0].xs.size() == 2;
  int dl = box.right, dr = box.left, dt = box.bottom, db = box.top - 1;
  RunWriter out{&c, &pen, onSet, gapSet};
  // Minor coordinate: the exact position rounded half down, m = ceil(v / q)
  // with v = 2*(m0*major + i*delta) - major and q = 2*major, tracked as
  // t = m*q - v in [0, q).
  const std::int64_t maj = major > 0 ? major : 1;
  const std::int64_t q = 2 * maj;
  std::int64_t m = 0, t = 0;
  constexpr std::int64_t kSmall = std::int64_t(1) << 29;
  if (std::max({std::llabs(x0), std::llabs(y0), std::llabs(x1), std::llabs(y1)}) < kSmall) {
    // Every term below 2^62: the sum in 64 bits, without the slow wide
    // division.
    const std::int64_t v = 2 * (m0 * maj + iStart * minorDelta) - maj;
    m = v >= 0 ? (v + q - 1) / q : -((-v) / q);
    t = m * q - v;
  } else {
    const __int128 v =
        2 * (static_cast<__int128>(m0) * maj + static_cast<__int128>(iStart) * minorDelta) - maj;
    const __int128 mq = v >= 0 ? (v + q - 1) / q : -((-v) / q);
    m = static_cast<std::int64_t>(mq);
    t = static_cast<std::int64_t>(mq * q - v);
  }
  std::int64_t a = a0 + iStart * stepMajor;
  if (direct && pen.period == 0) {
    // Solid: every pixel seen is painted with the pen. The major coordinate
    // stays inside the box over [iStart, iEnd); only the minor one is
    // tested. The pixels seen are one monotone run of the line, so their
    // box is that of the first and the last.
    const std::uint32_t andMask = pen.on.andMask, xorMask = pen.on.xorMask;
    const std::int64_t mLo = xmajor ? box.top : box.left, mHi = xmajor ? box.bottom : box.right;
    const std::int64_t steps = iEnd - iStart;
    std::int64_t firstA = 0, firstM = 0, lastA = 0, lastM = 0;
    bool any = false;
    // The minor coordinate only moves one way, so the pixels inside the box
    // are one stretch of the steps: those before it are walked without
    // painting, and the walk ends where it leaves.
    auto walk = [&](auto tag) {
      constexpr bool kX = decltype(tag)::value;
      std::int64_t i = 0;
      // |2 * minorDelta| <= q: at most one step of the minor coordinate,
      // taken without a branch (it follows the slope, not a pattern).
      auto advance = [&]() -> std::int64_t {
        a += stepMajor;
        t -= 2 * minorDelta;
        const std::int64_t move = (t < 0 ? 1 : 0) - (t >= q ? 1 : 0);
        m += move;
        t += move * q;
        return move;
      };
      for (; i < steps && !(m >= mLo && m < mHi); ++i)
        advance();
      if (i == steps) return;
      any = true;
      firstA = a;
      firstM = m;
      const std::ptrdiff_t majorStep = kX ? stepMajor : stepMajor * c.stride;
      const std::ptrdiff_t minorStep = kX ? c.stride : 1;
      // An offset from the pixels, not a pointer: after the last pixel it
      // may point off them.
      Pixel* const px = c.px;
      std::ptrdiff_t at = kX ? (m + c.oy) * c.stride + c.ox + a : (a + c.oy) * c.stride + c.ox + m;
      if (andMask == 0) {
        for (; i < steps && m >= mLo && m < mHi; ++i) {
          px[at] = xorMask;
          lastA = a;
          lastM = m;
          at += majorStep + advance() * minorStep;
        }
      } else {
        for (; i < steps && m >= mLo && m < mHi; ++i) {
          px[at] = (px[at] & andMask) ^ xorMask;
          lastA = a;
          lastM = m;
          at += majorStep + advance() * minorStep;
        }
      }
    };
    if (xmajor)
      walk(std::true_type{});
    else
      walk(std::false_type{});
    if (any) {
      const std::int64_t x0p = xmajor ? firstA : firstM, x1p = xmajor ? lastA : lastM;
      const std::int64_t y0p = xmajor ? firstM : firstA, y1p = xmajor ? lastM : lastA;
      dl = static_cast<int>(std::min(x0p, x1p));
      dr = static_cast<int>(std::max(x0p, x1p)) + 1;
      dt = static_cast<int>(std::min(y0p, y1p));
      db = static_cast<int>(std::max(y0p, y1p));
    }
    iStart = iEnd;
  }
  for (std::int64_t i = iStart; i < iEnd; ++i) {
    std::int64_t px = xmajor ? a : m, py = xmajor ? m : a;
    // Pixels off the canvas are counted for the dash pattern but never kept.
    bool seen = px >= box.left && px < box.right && py >= box.top && py < box.bottom;
    if (direct) {
      if (seen) {
        const Ink& ink = style.on() ? pen.on : pen.gap;
        if (!ink.none) {
          const int x = static_cast<int>(px), y = static_cast<int>(py);
          Pixel* p = c.row(y) + x;
          *p = (*p & ink.andMask) ^ ink.xorMask;
          dl = std::min(dl, x);
          dr = std::max(dr, x + 1);
          dt = std::min(dt, y);
          db = std::max(db, y);
        }
      }
    } else if (seen && style.on())
      out.put(static_cast<int>(px), static_cast<int>(py), 1);
    else if (seen && !pen.gap.none)
      out.put(static_cast<int>(px), static_cast<int>(py), 0);
    style.step();
    if (pen.period > 0 && ++stylePos == pen.period) stylePos = 0;
    a += stepMajor;
    t -= 2 * minorDelta;
    while (t < 0) {
      ++m;
      t += q;
    }
    while (t >= q) {
      --m;
      t -= q;
    }
  }
  out.flush();
  if (dl < dr) {
    c.mark(dt, dl, dr);
    c.mark(db, dl, dr);
  }
  if (pen.period > 0) stylePos = static_cast<int>((stylePos + (count - iEnd)) % pen.period);
}

namespace {

void segmentBody(const PointD& a, const PointD& b, double r, int yLo, int yHi, SpanSet& out) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len = std::sqrt(dx * dx + dy * dy);
  if (len < 1e-9) return;
  double nx = -dy / len * r, ny = dx / len * r;
  std::vector<PointD> quad{
      {a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
  fillPolygon(quad, false, yLo, yHi, out);
}

void strokePiece(const std::vector<PointD>& pts, double r, int yLo, int yHi, SpanSet& out) {
  for (std::size_t i = 0; i + 1 < pts.size(); ++i)
    segmentBody(pts[i], pts[i + 1], r, yLo, yHi, out);
  for (const PointD& p : pts)
    fillDisc(p.x, p.y, r, yLo, yHi, out);
}

} // namespace

void widePath(const PenInk& pen, const std::vector<PointD>& path, bool closed, int yLo, int yHi,
              SpanSet& out) {
  if (pen.none || path.empty()) return;
  std::vector<PointD> pts = path;
  if (closed && pts.size() > 1) pts.push_back(pts.front());
  double r = pen.width / 2.0;
  if (pen.pattern.empty()) {
    strokePiece(pts, r, yLo, yHi, out);
    return;
  }
  // Dashes: walk the path, cutting it where the pattern turns on and off.
  std::size_t idx = 0;
  double left = pen.pattern[0];
  std::vector<PointD> piece{pts[0]};
  auto on = [&] { return idx % 2 == 0; };
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    PointD a = pts[i], b = pts[i + 1];
    double seg = std::hypot(b.x - a.x, b.y - a.y), done = 0;
    while (seg - done > left) {
      done += left;
      PointD cut{a.x + (b.x - a.x) * done / seg, a.y + (b.y - a.y) * done / seg};
      if (on()) {
        piece.push_back(cut);
        strokePiece(piece, r, yLo, yHi, out);
      }
      piece.assign(1, cut);
      idx = (idx + 1) % pen.pattern.size();
      left = pen.pattern[idx];
    }
    left -= seg - done;
    piece.push_back(b);
  }
  if (on() && piece.size() > 1) strokePiece(piece, r, yLo, yHi, out);
}

} // namespace bvgdi
