// Grey conversion in float arithmetic (the weights sum to exactly 1, so white
// stays 255), and edges from a 1 2 1 smoothing with mirrored borders. The
// smoothing is done in two separable integer passes, which gives exactly the
// 3 x 3 binomial sums.
#include "vision/edges.h"

#include <cmath>
#include <cstring>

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

// 16 trunc(sqrt(L / 16)) for every L an 8-bit picture can give (0..4080).
struct RootTable {
  uint8_t v[4081];
  RootTable() {
    for (int L = 0; L <= 4080; ++L)
      v[L] = uint8_t(16 * int(std::sqrt(L / 16.0f)));
  }
};
const RootTable rootTable;

inline int mirror(int i, int n) {
  return i < 0 ? 1 : (i >= n ? n - 2 : i);
}

} // namespace

void laplacianEdges(const uint8_t* grey, int threshold, uint8_t* edges) {
  const int W = tracker.frameWidth, H = tracker.frameHeight;
  int32_t* S = tracker.smoothedImage;
  if (!S || W < 3 || H < 3) return;
  // Vertical pass into S, then the horizontal pass row by row in place.
  int32_t row[4096];
  if (W > 4096) return;
  for (int y = 0; y < H; ++y) {
    const uint8_t* up = grey + size_t(mirror(y - 1, H)) * W;
    const uint8_t* mid = grey + size_t(y) * W;
    const uint8_t* dn = grey + size_t(mirror(y + 1, H)) * W;
    for (int x = 0; x < W; ++x)
      row[x] = up[x] + 2 * mid[x] + dn[x];
    int32_t* s = S + size_t(y) * W;
    s[0] = 2 * row[0] + 2 * row[1];
    for (int x = 1; x < W - 1; ++x)
      s[x] = row[x - 1] + 2 * row[x] + row[x + 1];
    s[W - 1] = 2 * row[W - 1] + 2 * row[W - 2];
  }
  std::memset(edges, 0, size_t(W) * size_t(H));
  const long limit = 16L * threshold;
  for (int y = 1; y < H - 1; ++y) {
    const int32_t* s = S + size_t(y) * W;
    uint8_t* e = edges + size_t(y) * W;
    for (int x = 1; x < W - 1; ++x) {
      long L = 4L * s[x] - s[x - 1] - s[x + 1] - s[x - W] - s[x + W];
      if (L < limit || L < 0) continue;
      e[x] = rootTable.v[L > 4080 ? 4080 : L];
    }
  }
}
