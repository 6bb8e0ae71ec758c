// Grey conversion in float arithmetic (the weights sum to exactly 1, so white
// stays 255), and edges from a 1 2 1 smoothing with mirrored borders. The
// smoothing is done in two separable integer passes, which gives exactly the
// 3 x 3 binomial sums.
#include "vision/edges.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "vision/model.h"
#include "vision/vector_clones.h"

namespace {

// The three weighted components as float products, looked up: the same
// float values as multiplying per pixel, so the same bytes.
struct WeightTables {
  float r[256], g[256], b[256];
  WeightTables() {
    for (int v = 0; v < 256; ++v)
      r[v] = 0.2126f * float(v), g[v] = 0.7152f * float(v), b[v] = 0.0722f * float(v);
  }
};
const WeightTables weights;

} // namespace

void rgbToInvertedGray(int rows, int columns, const uint8_t* rgb, uint8_t* grey) {
  if (rows <= 0 || columns <= 0) return;
  const long n = long(rows) * long(columns);
  for (long p = 0; p < n; ++p) {
    const float v = weights.r[rgb[3 * p]] + weights.g[rgb[3 * p + 1]] + weights.b[rgb[3 * p + 2]];
    grey[p] = uint8_t(255 - int(v));
  }
}

namespace {

// The pass's own pictures, kept with the tracker buffers they were made
// for: the smoothed picture in 16 bits (S <= 4080) and its Laplacian
// (|L| <= 16320), which the later passes read in place of the 32-bit
// smoothed picture: half the memory, the same values.
std::vector<int16_t> smooth16, lap;
const int32_t* lapSource = nullptr;
int lapW = 0, lapH = 0;
unsigned generation = 0;

inline int mirror(int i, int n) {
  return i < 0 ? 1 : (i >= n ? n - 2 : i);
}

// One row of the smoothing: the vertical 1 2 1 of three grey rows, then
// the horizontal 1 2 1 with the ends mirrored. 16-bit lanes throughout, so
// the compiler makes vector code of both loops; the row passes are built
// for AVX2 too, twice as wide.
VISION_VECTOR_CLONES("avx2")
void smoothRow(const uint8_t* __restrict up, const uint8_t* __restrict mid,
               const uint8_t* __restrict dn, int W, int16_t* __restrict v, int16_t* __restrict s) {
  for (int x = 0; x < W; ++x)
    v[x] = int16_t(up[x] + 2 * mid[x] + dn[x]);
  s[0] = int16_t(2 * v[0] + 2 * v[1]);
  for (int x = 1; x < W - 1; ++x)
    s[x] = int16_t(v[x - 1] + 2 * v[x] + v[x + 1]);
  s[W - 1] = int16_t(2 * v[W - 1] + 2 * v[W - 2]);
}

VISION_VECTOR_CLONES("avx2")
void laplacianRow(const int16_t* __restrict up, const int16_t* __restrict s,
                  const int16_t* __restrict dn, int W, int16_t* __restrict l) {
  l[0] = l[W - 1] = 0;
  for (int x = 1; x < W - 1; ++x)
    l[x] = int16_t(4 * s[x] - s[x - 1] - s[x + 1] - up[x] - dn[x]);
}

// The edge bytes of one Laplacian row. A byte is not 0 exactly where
// L >= 16 kmin (kmin the threshold, at least 1); such pixels are few, so a
// vector pass marks them and only words with a mark are looked up.
VISION_VECTOR_CLONES("avx2")
void edgeRow(const int16_t* __restrict l, int W, int16_t limit, const uint8_t* table,
             uint8_t* __restrict mark, uint8_t* __restrict e) {
  for (int x = 0; x < W; ++x)
    mark[x] = l[x] >= limit;
  int x0 = 0;
  for (; x0 + 8 <= W; x0 += 8) {
    uint64_t word;
    std::memcpy(&word, mark + x0, 8);
    if (!word) {
      std::memset(e + x0, 0, 8);
      continue;
    }
    for (int x = x0; x < x0 + 8; ++x)
      e[x] = mark[x] ? table[l[x] >> 4 > 255 ? 255 : l[x] >> 4] : 0;
  }
  for (int x = x0; x < W; ++x)
    e[x] = mark[x] ? table[l[x] >> 4 > 255 ? 255 : l[x] >> 4] : 0;
  e[0] = e[W - 1] = 0;
}

// The smoothing and the Laplacian, and with `edges` the edge picture and
// the tracker's 32-bit smoothed picture. Row y + 1 of S is made just
// before row y's Laplacian needs it.
void edgePass(const uint8_t* grey, int threshold, uint8_t* edges) {
  const int W = tracker.frameWidth, H = tracker.frameHeight;
  int32_t* S32 = tracker.smoothedImage;
  if (!S32 || W < 3 || H < 3 || W > 4096) return;
  const size_t n = size_t(W) * size_t(H);
  smooth16.resize(n);
  lap.resize(n);
  lapSource = S32, lapW = W, lapH = H;
  ++generation;
  int16_t* S = smooth16.data();
  int16_t v[4096];
  uint8_t mark[4096];
  // L >= 16 t keeps a pixel and its byte is 16 trunc(sqrt(L / 16)). Both
  // depend on L only through k = floor(L / 16), since sqrt(L / 16) and
  // sqrt(k) have the same integer part, and 8-bit grey gives k <= 255: one
  // table of 256 bytes per threshold does both.
  uint8_t table[256];
  const int kmin = threshold < 1 ? 1 : threshold;
  for (int k = 0; k < 256; ++k)
    table[k] = uint8_t(k >= kmin ? 16 * int(std::sqrt(float(k))) : 0);
  const int16_t limit = int16_t(kmin > 255 ? 32767 : 16 * kmin);
  auto widen = [&](int y) {
    if (!edges) return;
    const int16_t* s = S + size_t(y) * W;
    int32_t* d = S32 + size_t(y) * W;
    for (int x = 0; x < W; ++x)
      d[x] = s[x];
  };
  std::memset(lap.data(), 0, sizeof(int16_t) * size_t(W));
  std::memset(lap.data() + size_t(H - 1) * W, 0, sizeof(int16_t) * size_t(W));
  smoothRow(grey + size_t(mirror(-1, H)) * W, grey, grey + size_t(W), W, v, S);
  smoothRow(grey, grey + size_t(W), grey + size_t(mirror(2, H)) * W, W, v, S + W);
  widen(0);
  widen(1);
  if (edges) std::memset(edges, 0, size_t(W));
  for (int y = 1; y < H - 1; ++y) {
    int16_t* next = S + size_t(y + 1) * W;
    smoothRow(grey + size_t(y) * W, grey + size_t(y + 1) * W, grey + size_t(mirror(y + 2, H)) * W,
              W, v, next);
    widen(y + 1);
    int16_t* l = lap.data() + size_t(y) * W;
    laplacianRow(next - 2 * W, next - W, next, W, l);
    if (edges) edgeRow(l, W, limit, table, mark, edges + size_t(y) * W);
  }
  if (edges) std::memset(edges + size_t(H - 1) * W, 0, size_t(W));
}

bool current() {
  return lapSource && lapSource == tracker.smoothedImage && lapW == tracker.frameWidth &&
         lapH == tracker.frameHeight;
}

} // namespace

void laplacianEdges(const uint8_t* grey, int threshold, uint8_t* edges) {
  if (edges) edgePass(grey, threshold, edges);
}

void laplacianOnly(const uint8_t* grey) {
  edgePass(grey, 0, nullptr);
}

const int16_t* laplacianImage() {
  return current() ? lap.data() : nullptr;
}

const int16_t* smoothedImage16() {
  return current() ? smooth16.data() : nullptr;
}

unsigned laplacianGeneration() {
  return generation;
}
