// Grey conversion in float arithmetic (the weights sum to exactly 1, so white
// stays 255), and edges from a 1 2 1 smoothing with mirrored borders. The
// smoothing is done in two separable integer passes, which gives exactly the
// 3 x 3 binomial sums.
#include "vision/edges.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "vision/model.h"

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

// The Laplacian of the last smoothing (|L| <= 16320 fits 16 bits), for
// tracking's sub-pixel reads; kept with the picture it was made from.
std::vector<int16_t> lap;
const int32_t* lapSource = nullptr;
int lapW = 0, lapH = 0;
unsigned generation = 0;

inline int mirror(int i, int n) {
  return i < 0 ? 1 : (i >= n ? n - 2 : i);
}

// One row of the smoothing: the vertical 1 2 1 of three grey rows, then
// the horizontal 1 2 1 with the ends mirrored.
void smoothRow(const uint8_t* up, const uint8_t* mid, const uint8_t* dn, int W, int32_t* v,
               int32_t* s) {
  for (int x = 0; x < W; ++x)
    v[x] = up[x] + 2 * mid[x] + dn[x];
  s[0] = 2 * v[0] + 2 * v[1];
  for (int x = 1; x < W - 1; ++x)
    s[x] = v[x - 1] + 2 * v[x] + v[x + 1];
  s[W - 1] = 2 * v[W - 1] + 2 * v[W - 2];
}

} // namespace

// L >= 16 t keeps a pixel and its byte is 16 trunc(sqrt(L / 16)). Both
// depend on L only through k = floor(L / 16), since sqrt(L / 16) and
// sqrt(k) have the same integer part, and 8-bit grey gives k <= 255: one
// table of 256 bytes per threshold does both, after a branch-free pass that
// the compiler turns into vector code.
void laplacianEdges(const uint8_t* grey, int threshold, uint8_t* edges) {
  const int W = tracker.frameWidth, H = tracker.frameHeight;
  int32_t* S = tracker.smoothedImage;
  if (!S || W < 3 || H < 3 || W > 4096) return;
  uint8_t table[256];
  for (int k = 0; k < 256; ++k)
    table[k] = uint8_t(k >= threshold ? 16 * int(std::sqrt(float(k))) : 0);
  int32_t v[4096];
  uint8_t k8[4096];
  lap.resize(size_t(W) * size_t(H));
  lapSource = S, lapW = W, lapH = H;
  ++generation;
  std::memset(lap.data(), 0, sizeof(int16_t) * size_t(W));
  std::memset(lap.data() + size_t(H - 1) * W, 0, sizeof(int16_t) * size_t(W));
  // Row y + 1 of S is made just before row y's Laplacian needs it.
  smoothRow(grey + size_t(mirror(-1, H)) * W, grey, grey + size_t(W), W, v, S);
  smoothRow(grey, grey + size_t(W), grey + size_t(mirror(2, H)) * W, W, v, S + W);
  std::memset(edges, 0, size_t(W));
  for (int y = 1; y < H - 1; ++y) {
    int32_t* next = S + size_t(y + 1) * W;
    smoothRow(grey + size_t(y) * W, grey + size_t(y + 1) * W, grey + size_t(mirror(y + 2, H)) * W,
              W, v, next);
    const int32_t* s = S + size_t(y) * W;
    const int32_t* up = s - W;
    int16_t* l = lap.data() + size_t(y) * W;
    l[0] = l[W - 1] = 0;
    for (int x = 1; x < W - 1; ++x) {
      const int L = 4 * s[x] - s[x - 1] - s[x + 1] - up[x] - next[x];
      l[x] = int16_t(L);
      int k = L >> 4;
      k = k < 0 ? 0 : (k > 255 ? 255 : k);
      k8[x] = uint8_t(k);
    }
    uint8_t* e = edges + size_t(y) * W;
    e[0] = e[W - 1] = 0;
    for (int x = 1; x < W - 1; ++x)
      e[x] = table[k8[x]];
  }
  std::memset(edges + size_t(H - 1) * W, 0, size_t(W));
}

const int16_t* laplacianImage() {
  const bool current = lapSource && lapSource == tracker.smoothedImage &&
                       lapW == tracker.frameWidth && lapH == tracker.frameHeight;
  return current ? lap.data() : nullptr;
}

unsigned laplacianGeneration() {
  return generation;
}
