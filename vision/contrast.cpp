// Relative edges (see contrast.h). Everything is read from the last edge
// pass's Laplacian and smoothed picture; the work is one pass over the
// Laplacian, a ridge test for the pixels above the noise floor and a pass
// over the cells.
#include "vision/contrast.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "vision/edges.h"
#include "vision/model.h"

namespace {

struct Prepared {
  bool made = false;
  bool listed = false;    // the ridges are listed (not only the cells' maxima)
  bool edgesMade = false; // the byte picture is made on demand: tracking reads none
  unsigned generation = 0;
  int threshold = 0;
  int W = 0, H = 0, cw = 1, ch = 1, cols = 0, rows = 0;
  float noise = 0;
  std::vector<uint8_t> edges;
  std::vector<int> ridges;                        // pixels that passed the ridge test
  std::vector<int16_t> ridgeLap;                  // and their Laplacian
  std::vector<float> cellThreshold;               // per cell of cellWidth x cellHeight
  std::vector<float> cellMax, across, local, lit; // kept to spare a frame's allocations
  std::vector<int> cellMaxL;
};
Prepared P;

// Noise of the Laplacian: the median of |L| over every other pixel of
// every other row, as a standard deviation (most of a frame is paper). The
// rows are counted in contrastRefreshParts histograms by turns, so that a
// frame may count only one part of them and keep the others.
enum { NOISE_BINS = 2048 };
unsigned noiseHist[contrastRefreshParts][NOISE_BINS];
unsigned noiseCount[contrastRefreshParts];

// Counts the rows of `part` (all with -1) and gives the noise of all.
float noiseOf(const int16_t* L, int W, int H, int part) {
  for (int k = 0; k < contrastRefreshParts; ++k) {
    if (part >= 0 && k != part) continue;
    std::memset(noiseHist[k], 0, sizeof noiseHist[k]);
    noiseCount[k] = 0;
  }
  for (int y = 1, j = 0; y < H - 1; y += 2, ++j) {
    const int k = j % contrastRefreshParts;
    if (part >= 0 && k != part) continue;
    unsigned* hist = noiseHist[k];
    const int16_t* row = L + size_t(y) * W;
    for (int x = 1; x < W - 1; x += 2) {
      int v = row[x] < 0 ? -row[x] : row[x];
      ++hist[v < NOISE_BINS ? v : NOISE_BINS - 1];
      ++noiseCount[k];
    }
  }
  unsigned n = 0;
  for (const unsigned c : noiseCount)
    n += c;
  unsigned seen = 0;
  for (int b = 0; b < NOISE_BINS; ++b) {
    for (int k = 0; k < contrastRefreshParts; ++k)
      seen += noiseHist[k][b];
    if (2 * seen >= n) return float(b) / 0.6745f;
  }
  return 0;
}

// The side balance for whole differences of the smoothed picture (at most
// 4080 either way): the least lower side, for each higher one, that passes
// lo >= contrastSideBalance x hi in float arithmetic, looked up.
struct SideTable {
  int16_t least[4081];
  SideTable() {
    for (int hi = 0; hi <= 4080; ++hi) {
      int lo = int(contrastSideBalance * float(hi)) - 1;
      if (lo < 1) lo = 1;
      while (lo < hi && !(float(lo) >= contrastSideBalance * float(hi)))
        ++lo;
      least[hi] = int16_t(lo);
    }
  }
};

// The ridge test on the smoothed picture at whole pixels: across one of
// the four directions both sides are lower, evenly enough.
bool ridgeAt(const int16_t* S, int W, int x, int y) {
  static const SideTable sides;
  const int d = contrastSideDistance;
  const int16_t* p = S + size_t(y) * W + x;
  const ptrdiff_t offsets[4] = {d, ptrdiff_t(d) * W, ptrdiff_t(d) * W + d, d - ptrdiff_t(d) * W};
  for (const ptrdiff_t o : offsets) {
    const int a = p[0] - p[o], b = p[0] - p[-o];
    const int lo = a < b ? a : b, hi = a < b ? b : a;
    if (lo > 0 && lo >= sides.least[hi]) return true;
  }
  return false;
}

// The smoothed picture read bilinearly at a place with 0 <= x, y and x, y
// <= the size less 1.001.
[[gnu::always_inline]] inline double inside(const int16_t* S, int W, double x, double y) {
  const int x0 = int(x), y0 = int(y);
  const double fx = x - x0, fy = y - y0;
  const int16_t* p = S + size_t(y0) * W + x0;
  return (1 - fy) * ((1 - fx) * p[0] + fx * p[1]) + fy * ((1 - fx) * p[W] + fx * p[W + 1]);
}

// The same anywhere, the place clamped into the picture.
inline double smoothedAt(const int16_t* S, int W, int H, double x, double y) {
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (x > W - 1.001) x = W - 1.001;
  if (y > H - 1.001) y = H - 1.001;
  return inside(S, W, x, y);
}

// With `list`, every ridge is listed for the edge picture; without, the
// ridge test runs only where a pixel would raise its cell's maximum, which
// is all the thresholds need. With a `part` of 0 or more (never with
// `list`), only the cell rows and noise rows of that part are made anew
// and the others kept from the thresholds before, which must be those of
// the pass just before this one, at the same size and threshold (else all
// is made).
void prepare(int threshold, bool list, int part = -1) {
  const int16_t* L = laplacianImage();
  const int16_t* S = smoothedImage16();
  if (!L || !S || tracker.cellWidth <= 0 || tracker.cellHeight <= 0) {
    P.made = false;
    return;
  }
  if (P.made && P.generation == laplacianGeneration() && P.threshold == threshold &&
      (P.listed || !list))
    return;
  const int W = tracker.frameWidth, H = tracker.frameHeight;
  const int cw = tracker.cellWidth, ch = tracker.cellHeight;
  const int cols = (W + cw - 1) / cw, rows = (H + ch - 1) / ch;
  const bool keep = !list && part >= 0 && part < contrastRefreshParts && P.made &&
                    P.generation + 1 == laplacianGeneration() && P.threshold == threshold &&
                    P.W == W && P.H == H && P.cw == cw && P.ch == ch &&
                    P.cellMaxL.size() == size_t(cols) * size_t(rows);
  if (!keep) part = -1;
  P.W = W, P.H = H, P.cw = cw, P.ch = ch, P.cols = cols, P.rows = rows;
  P.threshold = threshold;
  P.generation = laplacianGeneration();
  P.made = true;
  P.listed = list;
  P.edgesMade = false;
  P.cellThreshold.assign(size_t(cols) * size_t(rows), 0.0f);
  const float slider = 16.0f * float(threshold < 1 ? 1 : threshold);
  P.noise = noiseOf(L, W, H, part);
  float floorL = contrastNoiseFactor * P.noise;
  if (floorL < contrastMinimumFloor) floorL = contrastMinimumFloor;
  // Pixels that may be edges at all, and the strongest ridge of each cell.
  // A vectorised pass marks the pixels at the candidate level, so the ridge
  // test runs only where a word of marks is not all clear; the ridges are
  // listed for the last pass.
  const float candidate = floorL < slider ? floorL : slider;
  const int16_t level = int16_t(std::ceil(candidate > 32767 ? 32767 : candidate));
  std::vector<float>& cellMax = P.cellMax;
  cellMax.assign(size_t(cols) * size_t(rows), 0.0f);
  const int m = contrastSideDistance;
  P.ridges.clear();
  P.ridgeLap.clear();
  static uint8_t mark[4096 + 8];
  // The cell column of every x, and the cells' maxima as integers while
  // they are gathered: Laplacian values, which the floats hold exactly.
  static uint16_t cellOf[4096];
  std::vector<int>& cellMaxL = P.cellMaxL;
  if (part < 0) cellMaxL.assign(size_t(cols) * size_t(rows), 0);
  for (int r = 0; part >= 0 && r < rows; ++r)
    if (r % contrastRefreshParts == part)
      std::fill_n(cellMaxL.begin() + ptrdiff_t(r) * cols, cols, 0);
  if (W > 4096) return;
  for (int x = 0; x < W; ++x)
    cellOf[x] = uint16_t(x / cw);
  for (int y = m; y < H - m; ++y) {
    if (part >= 0 && y / ch % contrastRefreshParts != part) continue;
    const int16_t* row = L + size_t(y) * W;
    for (int x = 0; x < W; ++x)
      mark[x] = row[x] >= level;
    for (int x = W; x < W + 8; ++x)
      mark[x] = 0;
    int* cm = cellMaxL.data() + size_t(y / ch) * cols;
    for (int x0 = 0; x0 < W; x0 += 8) {
      uint64_t word;
      std::memcpy(&word, mark + x0, 8);
      if (!word) continue;
      // The marked bytes of the word in order of x: by their bits where
      // the first byte is the lowest, else one by one.
      for (int b = 0; b < 8; ++b) {
        if constexpr (std::endian::native == std::endian::little) {
          if (!word) break;
          b = std::countr_zero(word) >> 3;
          word &= ~(uint64_t(0xff) << (8 * b));
        }
        const int x = x0 + b;
        if (x >= W - m) break;
        if (!mark[x] || x < m) continue;
        int& c = cm[cellOf[x]];
        if (!list && !(row[x] > c)) continue;
        if (!ridgeAt(S, W, x, y)) continue;
        if (list) {
          P.ridges.push_back(int(size_t(y) * W + x));
          P.ridgeLap.push_back(row[x]);
        }
        if (row[x] > c) c = row[x];
      }
    }
  }
  for (size_t c = 0; c < cellMax.size(); ++c)
    cellMax[c] = float(cellMaxL[c]);
  // The strongest ridge of each cell and its eight neighbours: the local
  // contrast of the lines there.
  // Taken as the maximum of three across and then of three down (the
  // same maximum: never NaN, Laplacian values).
  std::vector<float>& local = P.local;
  std::vector<float>& across = P.across;
  std::vector<float>& lit = P.lit;
  local.assign(size_t(cols) * size_t(rows), 0.0f);
  across.assign(size_t(cols) * size_t(rows), 0.0f);
  lit.clear();
  for (int r = 0; r < rows; ++r) {
    const float* in = cellMax.data() + size_t(r) * cols;
    float* out = across.data() + size_t(r) * cols;
    for (int c = 0; c < cols; ++c) {
      float v = in[c] > 0 ? in[c] : 0;
      if (c > 0 && in[c - 1] > v) v = in[c - 1];
      if (c + 1 < cols && in[c + 1] > v) v = in[c + 1];
      out[c] = v;
    }
  }
  for (int r = 0; r < rows; ++r) {
    const float* mid = across.data() + size_t(r) * cols;
    const float* up = r > 0 ? mid - cols : mid;
    const float* dn = r + 1 < rows ? mid + cols : mid;
    for (int c = 0; c < cols; ++c) {
      float v = mid[c];
      if (up[c] > v) v = up[c];
      if (dn[c] > v) v = dn[c];
      local[size_t(r) * cols + size_t(c)] = v;
      if (v >= floorL) lit.push_back(v);
    }
  }
  // The lines in the best light: the local contrast that a few cells in
  // the frame reach (contrastLitShare of those with lines). There the
  // slider's threshold holds as tuned; elsewhere it falls with the local
  // contrast, down to the floor.
  float reference = 0;
  if (!lit.empty()) {
    const size_t k = size_t(float(lit.size() - 1) * (1 - contrastLitShare));
    std::nth_element(lit.begin(), lit.begin() + ptrdiff_t(k), lit.end());
    reference = lit[k];
  }
  // A faint print (a printer low on toner) whose lines barely reach, or
  // do not reach, the slider tuned on a normal one: the threshold is never
  // above a share of the best lines' contrast, so that its lines are read
  // at the same sliders. A normal print keeps the slider as tuned up to
  // that share.
  float top = slider;
  if (reference > 0 && contrastFaintShare * reference < top) top = contrastFaintShare * reference;
  if (top < floorL) top = floorL;
  for (size_t c = 0; c < local.size(); ++c) {
    float t = reference > 0 ? top * local[c] / reference : slider;
    if (t < floorL) t = floorL;
    if (t > top) t = top;
    P.cellThreshold[c] = t;
  }
}

} // namespace

void contrastPrepare(int threshold) {
  prepare(threshold, true);
}

void contrastPrepareThresholds(int threshold) {
  prepare(threshold, false);
}

void contrastRefreshThresholds(int threshold, int part) {
  prepare(threshold, false, part);
}

bool contrastPrepared() {
  return P.made;
}

const uint8_t* contrastEdges() {
  if (!P.made) return nullptr;
  if (!P.listed) {
    if (P.generation != laplacianGeneration()) return nullptr;
    prepare(P.threshold, true);
  }
  if (!P.edgesMade) {
    const int W = P.W, cw = P.cw, ch = P.ch;
    P.edges.assign(size_t(W) * size_t(P.H), 0);
    for (size_t i = 0; i < P.ridges.size(); ++i) {
      const int p = P.ridges[i], x = p % W, y = p / W;
      const int16_t l = P.ridgeLap[i];
      const float t = P.cellThreshold[size_t(y / ch) * P.cols + size_t(x / cw)];
      if (float(l) < t) continue;
      int k = l >> 4;
      k = k < 1 ? 1 : (k > 255 ? 255 : k);
      P.edges[size_t(p)] = uint8_t(16 * int(std::sqrt(float(k))));
    }
    P.edgesMade = true;
  }
  return P.edges.data();
}

float contrastThresholdAt(double x, double y) {
  if (!P.made) return 16.0f * float(P.threshold < 1 ? 1 : P.threshold);
  int c = int(x) / tracker.cellWidth, r = int(y) / tracker.cellHeight;
  c = c < 0 ? 0 : (c >= P.cols ? P.cols - 1 : c);
  r = r < 0 ? 0 : (r >= P.rows ? P.rows - 1 : r);
  return P.cellThreshold[size_t(r) * P.cols + size_t(c)];
}

bool contrastRidgeAcross(double x, double y, double nx, double ny) {
  const int16_t* S = smoothedImage16();
  if (!S) return false;
  const int W = tracker.frameWidth, H = tracker.frameHeight;
  const double d = contrastSideDistance;
  double c, a, b;
  // Well inside the picture (as nearly every place is) no read is clamped.
  const double reach = d + 1;
  if (x >= reach && y >= reach && x <= W - 1.001 - reach && y <= H - 1.001 - reach &&
      std::fabs(nx) <= 1 && std::fabs(ny) <= 1) {
    c = inside(S, W, x, y);
    a = c - inside(S, W, x + d * nx, y + d * ny);
    b = c - inside(S, W, x - d * nx, y - d * ny);
  } else {
    c = smoothedAt(S, W, H, x, y);
    a = c - smoothedAt(S, W, H, x + d * nx, y + d * ny);
    b = c - smoothedAt(S, W, H, x - d * nx, y - d * ny);
  }
  const double lo = a < b ? a : b, hi = a < b ? b : a;
  return lo > 0 && lo >= contrastSideBalance * hi;
}

float contrastNoise() {
  return P.made ? P.noise : 0;
}

bool contrastWideCrest(double x, double y, double nx, double ny, double band, double* offset) {
  const int16_t* S = smoothedImage16();
  if (!S || !P.made || !(band > 0) || band > 16) return false;
  const int W = tracker.frameWidth, H = tracker.frameHeight;
  const double s = contrastWideSide, step = 0.5;
  const double reach = band + s + 1;
  if (x - reach < 1 || y - reach < 1 || x + reach > W - 2 || y + reach > H - 2) return false;
  enum { MAXP = 2 * 48 + 1 };
  const int half = int((band + s) / step), np = 2 * half + 1;
  if (np > MAXP) return false;
  double v[MAXP];
  for (int i = 0; i < np; ++i) {
    const double o = (i - half) * step;
    v[i] = smoothedAt(S, W, H, x + o * nx, y + o * ny);
  }
  const int side = int(s / step), inner = int(band / step);
  double r[MAXP];
  int best = -1;
  for (int i = half - inner; i <= half + inner; ++i) {
    const double a = v[i] - v[i - side], b = v[i] - v[i + side];
    const double lo = a < b ? a : b, hi = a < b ? b : a;
    r[i] = lo > 0 && lo >= contrastSideBalance * hi ? 0.5 * (a + b) : 0;
    if (r[i] > 0 && (best < 0 || r[i] > r[best])) best = i;
  }
  if (best < 0 || best == half - inner || best == half + inner) return false;
  if (!(r[best] >= contrastWideFactor * P.noise)) return false;
  const double a = r[best - 1], b = r[best], c = r[best + 1], den = a - 2 * b + c;
  double off = den < 0 ? 0.5 * (a - c) / den : 0;
  off = off < -0.5 ? -0.5 : (off > 0.5 ? 0.5 : off);
  *offset = (best - half + off) * step;
  return true;
}
