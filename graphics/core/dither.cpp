// Floyd-Steinberg conversion to the chosen palette with serpentine rows,
// and the inverse colour table filled lazily, one block of 4 x 8 x 4
// histogram cells at a time, from the palette colours that can win there.
#include <climits>
#include <cstdint>

#include "graphics/core/median_cut.h"

namespace rzpal {

namespace {
struct Rgb {
  int c[3];
};
Rgb split(long colour) {
  return {{(int)((colour >> 16) & 255), (int)((colour >> 8) & 255), (int)(colour & 255)}};
}
const int kWeight[3] = {2, 3, 1};

long long weighted(int axis, int difference) {
  const long long d = (long long)kWeight[axis] * difference;
  return d * d;
}
} // namespace

void rzInitErrorLimit(int* table) {
  int* zero = table + 255;
  for (int e = 0; e <= 255; e++) {
    int v;
    if (e < 16)
      v = e;
    else if (e < 48)
      v = 16 + (e - 16) / 2;
    else
      v = 32;
    zero[e] = v;
    zero[-e] = -v;
  }
}

void rzFillInverseMap(Histogram inverse, const long* colours, int count, int c0, int c1, int c2) {
  c0 &= ~3;
  c1 &= ~7;
  c2 &= ~3;
  const int lo[3] = {((c0 >> 2) << 5) + 4, ((c1 >> 3) << 5) + 2, ((c2 >> 2) << 5) + 4};
  const int hi[3] = {lo[0] + 24, lo[1] + 28, lo[2] + 24};
  // Nearby colours: those whose nearest distance to the block does not
  // exceed the smallest farthest distance of any colour.
  long long minDist[256], bound = LLONG_MAX;
  for (int i = 0; i < count; i++) {
    const Rgb p = split(colours[i]);
    long long near = 0, far = 0;
    for (int a = 0; a < 3; a++) {
      const int v = p.c[a];
      if (v < lo[a])
        near += weighted(a, lo[a] - v);
      else if (v > hi[a])
        near += weighted(a, v - hi[a]);
      const int d = v - lo[a] > hi[a] - v ? v - lo[a] : hi[a] - v;
      far += weighted(a, d < 0 ? -d : d);
    }
    minDist[i] = near;
    if (far < bound) bound = far;
  }
  int candidates[256], nc = 0;
  Rgb cand[256];
  for (int i = 0; i < count; i++)
    if (minDist[i] <= bound) {
      candidates[nc] = i;
      cand[nc++] = split(colours[i]);
    }
  // Best colour of each of the 128 cells; ties go to the lower index.
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 8; j++)
      for (int k = 0; k < 4; k++) {
        const int v0 = lo[0] + 8 * i, v1 = lo[1] + 4 * j, v2 = lo[2] + 8 * k;
        long long best = LLONG_MAX;
        int bestIndex = 0;
        for (int m = 0; m < nc; m++) {
          const long long d = weighted(0, v0 - cand[m].c[0]) + weighted(1, v1 - cand[m].c[1]) +
                              weighted(2, v2 - cand[m].c[2]);
          if (d < best) {
            best = d;
            bestIndex = candidates[m];
          }
        }
        inverse[cellIndex(c0 + i, c1 + j, c2 + k)] = (uint16_t)(bestIndex + 1);
      }
}

void rzDitherImage(Histogram inverse, int16_t* errors, const int* limit, const long* colours,
                   int count, int width, int height, const unsigned char* red,
                   const unsigned char* green, const unsigned char* blue, unsigned char* index) {
  Rgb palette[256];
  for (int i = 0; i < count; i++)
    palette[i] = split(colours[i]);
  const unsigned char* planes[3] = {red, green, blue};
  const int shifts[3] = {3, 2, 3};
  bool leftToRight = true;
  for (int row = 0; row < height; row++) {
    const size_t base = (size_t)row * (size_t)width;
    const int dir = leftToRight ? 1 : -1;
    int col = leftToRight ? 0 : width - 1;
    // errors[e] is column e - 1; the pointer trails the pixel by one column.
    int16_t* err = errors + 3 * (size_t)(leftToRight ? 0 : width + 1);
    int cur[3] = {0, 0, 0}, below[3] = {0, 0, 0}, belowPrev[3] = {0, 0, 0};
    for (int n = 0; n < width; n++, col += dir, err += 3 * dir) {
      int value[3];
      for (int a = 0; a < 3; a++) {
        int v = limit[(cur[a] + err[3 * dir + a] + 8) >> 4] + planes[a][base + col];
        value[a] = v < 0 ? 0 : (v > 255 ? 255 : v);
      }
      uint16_t& cell =
          inverse[cellIndex(value[0] >> shifts[0], value[1] >> shifts[1], value[2] >> shifts[2])];
      if (cell == 0)
        rzFillInverseMap(inverse, colours, count, value[0] >> 3, value[1] >> 2, value[2] >> 3);
      const int chosen = cell - 1;
      index[base + col] = (unsigned char)chosen;
      for (int a = 0; a < 3; a++) {
        const int e = value[a] - palette[chosen].c[a];
        err[a] = (int16_t)(belowPrev[a] + 3 * e);
        belowPrev[a] = below[a] + 5 * e;
        below[a] = e;
        cur[a] = 7 * e;
      }
    }
    for (int a = 0; a < 3; a++)
      err[a] = (int16_t)belowPrev[a];
    leftToRight = !leftToRight;
  }
}

} // namespace rzpal
