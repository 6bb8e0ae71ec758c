// Regions as bands of rows that share one list of x intervals, their boolean
// combinations, and the clip region of a DC (a copy of the region given).
#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi_internal.h"

namespace bvgdi {

namespace {

// Rows a region built from outside coordinates may span; keeps a hostile
// polygon from asking for billions of rows.
constexpr int kRegionLimit = 1 << 15;

bool sameXs(const std::vector<int>& a, const std::vector<int>& b) {
  return a == b;
}

// Bands must arrive from top to bottom, since only the last one is looked at for joining. Rows 0
// to 5 and 5 to 9 that both hold {2, 8} become one band 0 to 9, which lets complexity() see a
// rectangle built row by row as simple. Empty rows are dropped here, so a stored band has at least
// one interval, as box() needs for its front() and back() calls.
void appendBand(std::vector<Band>& out, int y0, int y1, std::vector<int>&& xs) {
  if (xs.empty() || y0 >= y1) return;
  if (!out.empty() && out.back().y1 == y0 && sameXs(out.back().xs, xs)) {
    out.back().y1 = y1;
    return;
  }
  out.push_back(Band{y0, y1, std::move(xs)});
}

// The cursor k only moves forward, so a caller must ask for x in ascending order and start k at 0
// for each row. Intervals are half-open: with {2, 5, 8, 10}, x = 5 moves k to 2 and is outside,
// while x = 8 is inside.
bool inside(const std::vector<int>& xs, std::size_t& k, int x) {
  while (k + 1 < xs.size() && xs[k + 1] <= x)
    k += 2;
  return k + 1 < xs.size() && xs[k] <= x;
}

// A null row counts as one without intervals. The row is cut at the ends of both lists; between
// two neighbouring cuts neither input changes, so testing the left end settles the whole piece.
// For {0, 10} RGN_DIFF {4, 6} the cuts are 0, 4, 6, 10 and the result is {0, 4, 6, 10}.
std::vector<int> combineRow(const std::vector<int>* a, const std::vector<int>* b, int mode) {
  static const std::vector<int> none;
  const std::vector<int>& A = a ? *a : none;
  const std::vector<int>& B = b ? *b : none;
  std::vector<int> pts(A);
  pts.insert(pts.end(), B.begin(), B.end());
  std::sort(pts.begin(), pts.end());
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  std::vector<int> out;
  std::size_t ka = 0, kb = 0;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    int x = pts[i];
    bool ia = inside(A, ka, x), ib = inside(B, kb, x);
    bool in = false;
    switch (mode) {
    case RGN_AND: in = ia && ib; break;
    case RGN_OR: in = ia || ib; break;
    case RGN_XOR: in = ia != ib; break;
    case RGN_DIFF: in = ia && !ib; break;
    default: in = ia; break;
    }
    if (!in) continue;
    // A piece that starts where the last one ended extends it, so {0, 5} OR {5, 9} gives {0, 9}.
    // Without this, rows covering the same pixels could have different lists and appendBand()
    // would not join them.
    if (!out.empty() && out.back() == x)
      out.back() = pts[i + 1];
    else {
      out.push_back(x);
      out.push_back(pts[i + 1]);
    }
  }
  return out;
}

// Like inside(), this needs ascending y for a given cursor. Null means y falls in a gap between
// bands or past the last one; otherwise the pointer refers into r and lasts only while its bands
// are left unchanged.
const std::vector<int>* rowAt(const RegionData& r, std::size_t& k, int y) {
  while (k < r.bands.size() && r.bands[k].y1 <= y)
    ++k;
  if (k < r.bands.size() && r.bands[k].y0 <= y) return &r.bands[k].xs;
  return nullptr;
}

} // namespace

RECT RegionData::box() const {
  if (bands.empty()) return RECT{0, 0, 0, 0};
  RECT r{bands.front().xs.front(), bands.front().y0, bands.front().xs.back(), bands.back().y1};
  for (const Band& b : bands) {
    // Bands are in row order, so the first and last give the height, but any band may reach
    // furthest left or right.
    r.left = std::min<LONG>(r.left, b.xs.front());
    r.right = std::max<LONG>(r.right, b.xs.back());
  }
  return r;
}

bool RegionData::contains(int x, int y) const {
  for (const Band& b : bands) {
    if (y < b.y0 || y >= b.y1) continue;
    for (std::size_t k = 0; k + 1 < b.xs.size(); k += 2)
      if (x >= b.xs[k] && x < b.xs[k + 1]) return true;
    // Bands do not overlap, so the one that holds y decides alone.
    return false;
  }
  return false;
}

int RegionData::complexity() const {
  if (bands.empty()) return NULLREGION;
  return bands.size() == 1 && bands[0].xs.size() == 2 ? SIMPLEREGION : COMPLEXREGION;
}

void RegionData::offset(int dx, int dy) {
  for (Band& b : bands) {
    b.y0 += dy;
    b.y1 += dy;
    for (int& x : b.xs)
      x += dx;
  }
}

RegionData RegionData::rect(int left, int top, int right, int bottom) {
  RegionData r;
  r.assignRect(left, top, right, bottom);
  return r;
}

// Corners may come in either order: left 5 and right 2 become 2 to 5. Zero width or height leaves
// no bands, which is the one form of an empty region.
void RegionData::assignRect(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (left >= right || top >= bottom) {
    bands.clear();
    return;
  }
  // A region that is one rectangle already takes the new one in place.
  if (bands.size() == 1 && bands[0].xs.size() == 2) {
    bands[0].y0 = top;
    bands[0].y1 = bottom;
    bands[0].xs[0] = left;
    bands[0].xs[1] = right;
    return;
  }
  bands.assign(1, Band{top, bottom, {left, right}});
}

// The bounds are worked out before out is written, and combine() returns a fresh region, so out
// may be the same object as a or b.
void intersectInto(RegionData& out, const RegionData& a, const RegionData& b) {
  if (a.complexity() == SIMPLEREGION && b.complexity() == SIMPLEREGION) {
    const Band &p = a.bands[0], &q = b.bands[0];
    const int left = std::max(p.xs[0], q.xs[0]), right = std::min(p.xs[1], q.xs[1]);
    const int top = std::max(p.y0, q.y0), bottom = std::min(p.y1, q.y1);
    if (left < right && top < bottom)
      out.assignRect(left, top, right, bottom);
    else
      out.bands.clear();
    return;
  }
  out = combine(a, b, RGN_AND);
}

namespace {

// a AND one rectangle, without the general sweep: every drawing call clips
// the DC's region to its target this way.
RegionData clipToRect(const RegionData& a, const Band& r) {
  RegionData out;
  int left = r.xs[0], right = r.xs[1];
  for (const Band& b : a.bands) {
    // Bands above the rectangle are skipped, and the first one starting at or below its bottom
    // ends the loop, which relies on their row order.
    if (b.y1 <= r.y0) continue;
    if (b.y0 >= r.y1) break;
    std::vector<int> xs;
    for (std::size_t k = 0; k + 1 < b.xs.size(); k += 2) {
      int x0 = std::max(b.xs[k], left), x1 = std::min(b.xs[k + 1], right);
      if (x0 >= x1) continue;
      xs.push_back(x0);
      xs.push_back(x1);
    }
    // Bands that differed only outside the rectangle join again here: {0, 10} above {0, 20}, cut
    // to x 0 to 10, become one band.
    appendBand(out.bands, std::max(b.y0, r.y0), std::min(b.y1, r.y1), std::move(xs));
  }
  return out;
}

} // namespace

RegionData combine(const RegionData& a, const RegionData& b, int mode) {
  if (mode == RGN_COPY) return a;
  if (mode == RGN_AND) {
    if (a.empty() || b.empty()) return RegionData();
    if (b.complexity() == SIMPLEREGION) return clipToRect(a, b.bands[0]);
    if (a.complexity() == SIMPLEREGION) return clipToRect(b, a.bands[0]);
  }
  // Every top and bottom edge of either region becomes a cut, so between two cuts each input has
  // one fixed row. Bands 0 to 10 and 4 to 6 give the slabs 0 to 4, 4 to 6 and 6 to 10.
  std::vector<int> ys;
  for (const Band& x : a.bands) {
    ys.push_back(x.y0);
    ys.push_back(x.y1);
  }
  for (const Band& x : b.bands) {
    ys.push_back(x.y0);
    ys.push_back(x.y1);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  RegionData out;
  std::size_t ka = 0, kb = 0;
  for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
    const std::vector<int>* ra = rowAt(a, ka, ys[i]);
    const std::vector<int>* rb = rowAt(b, kb, ys[i]);
    if (!ra && !rb) continue;
    appendBand(out.bands, ys[i], ys[i + 1], combineRow(ra, rb, mode));
  }
  return out;
}

// The spans must be normalised first: ordered by row, then by x, without overlap. Each row becomes
// a band one row high, and appendBand() joins equal neighbours.
RegionData fromSpans(const SpanSet& s) {
  RegionData r;
  const std::vector<Span>& sp = s.spans;
  for (std::size_t i = 0; i < sp.size();) {
    std::vector<int> row;
    const int y = sp[i].y;
    for (; i < sp.size() && sp[i].y == y; ++i) {
      row.push_back(sp[i].x0);
      row.push_back(sp[i].x1);
    }
    appendBand(r.bands, y, y + 1, std::move(row));
  }
  return r;
}

} // namespace bvgdi

using namespace bvgdi;

namespace {

// Callers hold BV_GDI_LOCK while the region is adopted.
HRGN adoptRegion(RegionData&& data) {
  auto* r = new Region;
  r->data = std::move(data);
  return static_cast<HRGN>(adopt(r, BvHandleKind::Region));
}

} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  BV_GDI_LOCK;
  return adoptRegion(
      RegionData::rect(clampCoord(left), clampCoord(top), clampCoord(right), clampCoord(bottom)));
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  BV_GDI_LOCK;
  auto* r = lookup<Region>(rgn, BvHandleKind::Region);
  if (!r) return FALSE;
  r->data.assignRect(clampCoord(left), clampCoord(top), clampCoord(right), clampCoord(bottom));
  return TRUE;
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// Two points are accepted but enclose nothing, so the region is empty. The filling uses only local
// and per-thread data, so the lock is taken just for the adoption.
HRGN CreatePolygonRgn(const POINT* points, int count, int mode) {
  if (!points || count < 2 || (mode != ALTERNATE && mode != WINDING)) return nullptr;
  std::vector<PointD> pts;
  for (int i = 0; i < count; ++i)
    pts.push_back(PointD{double(points[i].x), double(points[i].y)});
  SpanSet s;
  fillPolygon(pts, mode == WINDING, -kRegionLimit, kRegionLimit, s);
  s.normalize();
  BV_GDI_LOCK;
  return adoptRegion(fromSpans(s));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  left = clampCoord(left);
  top = clampCoord(top);
  right = clampCoord(right);
  bottom = clampCoord(bottom);
  // fillEllipse() adds nothing when the right edge is not beyond the left, so swapped corners are
  // put in order first.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  SpanSet s;
  fillEllipse(left, top, right, bottom, -kRegionLimit, kRegionLimit, s);
  s.normalize();
  BV_GDI_LOCK;
  return adoptRegion(fromSpans(s));
}

HRGN CreateEllipticRgnIndirect(const RECT* rect) {
  if (!rect) return nullptr;
  return CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  BV_GDI_LOCK;
  auto* d = lookup<Region>(dst, BvHandleKind::Region);
  auto* ra = lookup<Region>(a, BvHandleKind::Region);
  auto* rb = lookup<Region>(b, BvHandleKind::Region);
  if (!d || !ra || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode != RGN_COPY && !rb) return ERROR;
  // The result is complete before it is assigned, so dst may also be one of the sources.
  d->data = mode == RGN_COPY ? ra->data : combine(ra->data, rb->data, mode);
  return d->data.complexity();
}

int GetRgnBox(HRGN rgn, LPRECT box) {
  BV_GDI_LOCK;
  auto* r = lookup<Region>(rgn, BvHandleKind::Region);
  if (!r || !box) return ERROR;
  *box = r->data.box();
  return r->data.complexity();
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  BV_GDI_LOCK;
  auto* r = lookup<Region>(rgn, BvHandleKind::Region);
  return r && r->data.contains(x, y) ? TRUE : FALSE;
}

// A null region removes the clip, while an empty one is kept with hasClip set and lets nothing
// through. An invalid handle leaves the old clip in place.
int SelectClipRgn(HDC hdc, HRGN rgn) {
  BV_GDI_LOCK;
  Dc* dc = dcOf(hdc);
  if (!dc) return ERROR;
  ++dc->clipSerial;
  if (!rgn) {
    dc->hasClip = false;
    dc->clip = RegionData();
  } else {
    auto* r = lookup<Region>(rgn, BvHandleKind::Region);
    if (!r) return ERROR;
    dc->hasClip = true;
    dc->clip = r->data;
  }
  Canvas c;
  // The result describes the canvas's clip, which can be narrower than the region selected; the
  // stored clip answers only when no canvas opens.
  if (!openCanvas(dc, &c)) return dc->hasClip ? dc->clip.complexity() : SIMPLEREGION;
  return c.clip().complexity();
}

int GetClipBox(HDC hdc, LPRECT box) {
  BV_GDI_LOCK;
  Dc* dc = dcOf(hdc);
  Canvas c;
  if (!box || !openCanvas(dc, &c)) return ERROR;
  *box = c.clip().box();
  return c.clip().complexity();
}
