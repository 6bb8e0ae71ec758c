// The clip polygon row by row: for one canvas row, the runs of pixels that
// the even-odd test puts inside or that lie on an edge, from the sorted
// crossings of that row. The edges are listed once per block of rows, so a
// row costs the edges near it, not every edge, and a span or a line under
// the clip costs its rows and crossings rather than pixels times edges.
// Rows outside the canvas are answered by the exact tests. A row's runs,
// once worked out, are kept with the table (up to a bound on their total), so
// drawing under the same clip again costs a lookup per row, as a device
// region does.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "graphics/rz_driver.h"
#include "graphics/simulation/simulation.h"

struct RzClipRows {
  const int* clipX; // the polygon the table was built for
  int clipCount;
  int height;
  int block;                   // rows per block
  std::vector<int> first;      // per block: where its edges start in edges
  std::vector<int> edges;      // edge indices, block after block
  int row = -1;                // the row held in runs
  std::vector<long long> runs; // inclusive pairs, sorted, disjoint
  std::vector<long long> events;
  std::vector<std::pair<long long, long long>> pieces;
  // Kept rows: where each row's runs lie and how many values (-1: not
  // kept); the runs live in chunks that never move.
  std::vector<const long long*> keptAt;
  std::vector<int> keptCount;
  std::vector<std::unique_ptr<long long[]>> chunks;
  long long* next = nullptr; // the last chunk's first free value
  size_t chunkFree = 0;      // values left in the last chunk
  long long kept = 0;        // values kept in all
};

namespace {
// Edge lists of at most this many entries: a polygon with edges spanning many
// rows gets larger blocks instead of more memory.
constexpr long long kMaxEntries = 1 << 22;
// Values of kept runs at most (16 MiB); rows beyond are worked out each time.
constexpr long long kMaxKept = 1 << 21;
constexpr size_t kChunk = 4096;

RzClipRows* build(const RzSimulation* s, int height) {
  RzClipRows* t = new (std::nothrow) RzClipRows{};
  if (!t) return nullptr;
  t->clipX = s->clipX;
  t->clipCount = s->clipCount;
  t->height = height;
  const int m = s->clipCount - 1;
  auto span = [&](int i, long long* lo, long long* hi) {
    const long long a = s->clipY[i], b = s->clipY[i + 1];
    *lo = std::max<long long>(std::min(a, b), 0);
    *hi = std::min<long long>(std::max(a, b), height - 1);
    return *lo <= *hi;
  };
  int block = 1;
  for (;;) {
    long long entries = 0;
    for (int i = 0; i < m; i++) {
      long long lo, hi;
      if (span(i, &lo, &hi)) entries += hi / block - lo / block + 1;
    }
    if (entries <= kMaxEntries || block >= height) break;
    block *= 2;
  }
  t->block = block;
  t->keptAt.assign((size_t)height, nullptr);
  t->keptCount.assign((size_t)height, -1);
  const int blocks = (height + block - 1) / block;
  t->first.assign((size_t)blocks + 1, 0);
  for (int i = 0; i < m; i++) {
    long long lo, hi;
    if (!span(i, &lo, &hi)) continue;
    for (long long b = lo / block; b <= hi / block; b++)
      t->first[(size_t)b + 1]++;
  }
  for (int b = 0; b < blocks; b++)
    t->first[(size_t)b + 1] += t->first[(size_t)b];
  t->edges.assign((size_t)t->first[(size_t)blocks], 0);
  std::vector<int> fill(t->first.begin(), t->first.end() - 1);
  for (int i = 0; i < m; i++) {
    long long lo, hi;
    if (!span(i, &lo, &hi)) continue;
    for (long long b = lo / block; b <= hi / block; b++)
      t->edges[(size_t)fill[(size_t)b]++] = i;
  }
  return t;
}

// The runs of row y, by the same rules as the point test and the boundary
// test: crossings strictly left of a pixel count, vertices and edges on the
// row count by the sides of their neighbours.
void computeRow(const RzSimulation* s, RzClipRows* t, int y) {
  const int m = s->clipCount - 1;
  auto px = [&](int i) { return (long long)s->clipX[((i % m) + m) % m]; };
  auto py = [&](int i) { return (long long)s->clipY[((i % m) + m) % m]; };
  auto sign = [](long long v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
  auto above = [&](long long yy) { return yy >= y; };
  std::vector<long long>& ev = t->events;
  std::vector<std::pair<long long, long long>>& pieces = t->pieces;
  ev.clear();
  pieces.clear();
  const int b = y / t->block;
  for (int k = t->first[(size_t)b]; k < t->first[(size_t)b + 1]; k++) {
    const int i = t->edges[(size_t)k];
    const long long xi = px(i), yi = py(i), xj = px(i + 1), yj = py(i + 1);
    if (y < std::min(yi, yj) || y > std::max(yi, yj)) continue;
    // Even-odd events: a pixel x is inside when an odd number lie below x.
    const int a = sign(y - yi), c = sign(y - yj);
    if (a != 0 && c != 0) {
      if (a != c) {
        const double cx = xi + (double)(xj - xi) * (double)(y - yi) / (double)(yj - yi);
        ev.push_back((long long)floor(cx + 0.5));
      }
    } else if (a == 0 && c != 0) {
      if (py(i - 1) != y && above(py(i - 1)) != above(yj)) ev.push_back(xi);
    } else if (a == 0 && c == 0) {
      const bool differ = above(py(i - 1)) != above(py(i + 2));
      const long long lo = std::min(xi, xj), hi = std::max(xi, xj);
      if (differ) {
        ev.push_back(hi);
      } else if (lo < hi) {
        ev.push_back(lo); // inside strictly between the ends
        ev.push_back(hi - 1);
      }
    }
    // The edge's own pixels on this row.
    if (yi == yj) {
      pieces.push_back({std::min(xi, xj), std::max(xi, xj)});
    } else {
      // Differences of ints: their product needs 128 bits only beyond 2^31.
      const long long ex = xj - xi, ey = y - yi, den = yj - yi;
      auto pixelOn = [&](auto num) {
        if (num % den == 0) {
          const long long x = xi + (long long)(num / den);
          pieces.push_back({x, x});
        }
      };
      if (ex < INT32_MAX && ex > -INT32_MAX && ey < INT32_MAX && ey > -INT32_MAX)
        pixelOn(ex * ey);
      else
        pixelOn((__int128)ex * ey);
    }
  }
  std::sort(ev.begin(), ev.end());
  for (size_t j = 0; j < ev.size(); j += 2) {
    const long long from = ev[j] + 1;
    const long long to = j + 1 < ev.size() ? ev[j + 1] : (long long)INT32_MAX;
    if (from <= to) pieces.push_back({from, to});
  }
  std::sort(pieces.begin(), pieces.end());
  t->runs.clear();
  for (const auto& p : pieces) {
    if (!t->runs.empty() && p.first <= t->runs.back() + 1) {
      t->runs.back() = std::max(t->runs.back(), p.second);
    } else {
      t->runs.push_back(p.first);
      t->runs.push_back(p.second);
    }
  }
  t->row = y;
}

// Keeps the runs just worked out for row y, when the bound allows.
void keep(RzClipRows* t, int y) {
  const size_t n = t->runs.size();
  if (t->kept + (long long)n > kMaxKept) return;
  if (n > t->chunkFree) {
    const size_t size = std::max(kChunk, n);
    // Without memory for it the row is worked out again when asked.
    std::unique_ptr<long long[]> chunk(new (std::nothrow) long long[size]);
    if (!chunk) return;
    t->chunks.push_back(std::move(chunk));
    t->next = t->chunks.back().get();
    t->chunkFree = size;
  }
  std::copy(t->runs.begin(), t->runs.end(), t->next);
  t->keptAt[(size_t)y] = t->next;
  t->keptCount[(size_t)y] = (int)n;
  t->next += n;
  t->chunkFree -= n;
  t->kept += (long long)n;
}

// The table of the current simulation's clip polygon for the canvas's
// rows, built or rebuilt as needed; null when rows must be tested one by one.
RzClipRows* table(RzSimulation* s) {
  if (!s || !s->canvas || s->clipCount < 4 || !s->clipX || !s->clipY) return nullptr;
  const int height = s->canvas->height;
  if (height <= 0) return nullptr;
  RzClipRows* t = s->clipRows;
  if (t && (t->clipX != s->clipX || t->clipCount != s->clipCount || t->height != height)) {
    rzsimDropClipRows(s);
    t = nullptr;
  }
  if (!t) {
    try {
      t = build(s, height);
    } catch (...) { // no memory for the lists: the exact tests serve
      t = nullptr;
    }
    s->clipRows = t;
  }
  return t;
}
} // namespace

void rzsimDropClipRows(RzSimulation* sim) {
  if (!sim) return;
  delete sim->clipRows;
  sim->clipRows = nullptr;
}

RzClipRows* rzsimClipRowsTable() {
  return table(rzsimCurrent());
}

namespace {
// A row not kept: worked out unless it is the one held.
[[gnu::noinline]] int unkeptRow(RzClipRows* t, int y, const long long** runs, int* count) {
  if (t->row != y) {
    try {
      computeRow(rzsimCurrent(), t, y);
      keep(t, y);
    } catch (...) {
      t->row = -1;
      return 0;
    }
  }
  *runs = t->runs.data();
  *count = (int)(t->runs.size() / 2);
  return 1;
}
} // namespace

// Kept rows, the common case under a clip drawn on again, are answered here
// without the frame the work of a new row needs.
int rzsimClipRowRunsOf(RzClipRows* t, int y, const long long** runs, int* count) {
  *runs = nullptr;
  *count = 0;
  if (!t || y < 0 || y >= t->height) return 0;
  const int kept = t->keptCount[(size_t)y];
  if (kept >= 0) {
    *runs = t->keptAt[(size_t)y];
    *count = kept / 2;
    return 1;
  }
  return unkeptRow(t, y, runs, count);
}

void rzsimClipRowsKept(RzClipRows* t, const long long* const** at, const int** count) {
  *at = t ? t->keptAt.data() : nullptr;
  *count = t ? t->keptCount.data() : nullptr;
}

int rzsimClipRowRuns(int y, const long long** runs, int* count) {
  return rzsimClipRowRunsOf(rzsimClipRowsTable(), y, runs, count);
}

int rzsimClipAllows(int x, int y) {
  RzSimulation* s = rzsimCurrent();
  if (!s || s->clipCount < 4) return 0;
  const long long* runs = nullptr;
  int n = 0;
  if (!rzsimClipRowRuns(y, &runs, &n))
    return rzsimPointInClipPoly(x, y) || rzsimOnClipBoundary(x, y) ? 1 : 0;
  const int at = rzsimClipRunAt(runs, n, x);
  return at >= 0 && x <= runs[2 * at + 1] ? 1 : 0;
}

int rzsimClipRunAt(const long long* runs, int n, long long x) {
  int lo = 0, hi = n - 1, at = -1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    if (runs[2 * mid] <= x) {
      at = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return at;
}
