// Median cut: a histogram of 32 x 64 x 32 cells (red >> 3, green >> 2,
// blue >> 3) is split into boxes, first by population and then by volume,
// and each box's colour is the mean of its cells. The same cells are then
// reused as the inverse colour table of the dithered conversion.
#include <cstdint>
#include <cstdlib>

#include "graphics/core/median_cut.h"
#include "graphics/core/palette.h"
#include "graphics/rz_driver.h"

namespace rzpal {

// Reduces an RGB image to at most n colours and writes dithered indices. rzMedianCut counts the
// pixels per cell, splits one box covering the whole histogram until there are n boxes or none can
// be split, and averages each box into a colour. The histogram is then cleared and serves
// rzDitherImage as its inverse table. A new box has volume and population 0, so rzUpdateBox must
// run before the box searches can pick it. n must not exceed 256, the fixed size of the box and
// colour arrays.
Box::Box()
    : c0min(0), c0max(31), c1min(0), c1max(63), c2min(0), c2max(31), volume(0), population(0) {}

void rzHistogramPrescan(Histogram hist, int width, int height, const unsigned char* red,
                        const unsigned char* green, const unsigned char* blue) {
  const size_t pixels = (size_t)width * (size_t)height;
  for (size_t p = 0; p < pixels; p++) {
    uint16_t& cell = hist[cellIndex(red[p] >> 3, green[p] >> 2, blue[p] >> 3)];
    // The count stops at 65535; wrapping to 0 would make a heavily used cell look empty.
    if (cell < 65535) cell++;
  }
}

namespace {
// The chosen axis is pinned to one value while the other two run over the box's inclusive ranges.
bool planeEmpty(Histogram hist, const Box& b, int axis, int value) {
  for (int i = (axis == 0 ? value : b.c0min); i <= (axis == 0 ? value : b.c0max); i++)
    for (int j = (axis == 1 ? value : b.c1min); j <= (axis == 1 ? value : b.c1max); j++)
      for (int k = (axis == 2 ? value : b.c2min); k <= (axis == 2 ? value : b.c2max); k++)
        if (hist[cellIndex(i, j, k)]) return false;
  return true;
}
} // namespace

void rzUpdateBox(Histogram hist, Box* b) {
  // Each loop stops when the two bounds meet, so a box without occupied cells shrinks to a single
  // cell of volume 0 instead of turning inside out.
  while (b->c0min < b->c0max && planeEmpty(hist, *b, 0, b->c0min))
    b->c0min++;
  while (b->c0max > b->c0min && planeEmpty(hist, *b, 0, b->c0max))
    b->c0max--;
  while (b->c1min < b->c1max && planeEmpty(hist, *b, 1, b->c1min))
    b->c1min++;
  while (b->c1max > b->c1min && planeEmpty(hist, *b, 1, b->c1max))
    b->c1max--;
  while (b->c2min < b->c2max && planeEmpty(hist, *b, 2, b->c2min))
    b->c2min++;
  while (b->c2max > b->c2min && planeEmpty(hist, *b, 2, b->c2max))
    b->c2max--;
  // The factors are the cell widths 8, 4, 8 times the axis weights 2, 3, 1 that the dithering also
  // uses. The full box gives 496² + 756² + 248² = 879056, which fits an int.
  const long long d0 = 16LL * (b->c0max - b->c0min), d1 = 12LL * (b->c1max - b->c1min),
                  d2 = 8LL * (b->c2max - b->c2min);
  b->volume = (int)(d0 * d0 + d1 * d1 + d2 * d2);
  // Counts occupied cells, not pixels: a cell hit a thousand times adds 1.
  long population = 0;
  for (int i = b->c0min; i <= b->c0max; i++)
    for (int j = b->c1min; j <= b->c1max; j++)
      for (int k = b->c2min; k <= b->c2max; k++)
        if (hist[cellIndex(i, j, k)]) population++;
  b->population = (int)population;
}

Box* rzFindBiggestPopulation(Box* boxes, int count) {
  Box* best = nullptr;
  // A box of volume 0 is a single cell and cannot be split, so it is never returned; on a tie the
  // earlier box wins.
  for (int i = 0; i < count; i++)
    if (boxes[i].volume > 0 && (!best || boxes[i].population > best->population)) best = &boxes[i];
  return best;
}

Box* rzFindBiggestVolume(Box* boxes, int count) {
  Box* best = nullptr;
  for (int i = 0; i < count; i++)
    if (boxes[i].volume > 0 && (!best || boxes[i].volume > best->volume)) best = &boxes[i];
  return best;
}

int rzMedianCutSplit(Histogram hist, Box* boxes, int count, int n) {
  while (count < n) {
    // With n = 16, boxes are chosen by population while there are 1 to 8 of them, and by volume
    // from 9 on.
    Box* b =
        2 * count <= n ? rzFindBiggestPopulation(boxes, count) : rzFindBiggestVolume(boxes, count);
    if (!b) break;
    Box& fresh = boxes[count];
    fresh = *b;
    const int l0 = 16 * (b->c0max - b->c0min), l1 = 12 * (b->c1max - b->c1min),
              l2 = 8 * (b->c2max - b->c2min);
    // Splits the longest weighted axis; green wins a tie with red, and blue must be strictly
    // longest. A green range 10..21 gives 10..15 and 16..21. The volume is above 0, so the chosen
    // range has at least two values, and as rzUpdateBox left occupied cells at both ends, neither
    // half is empty.
    if (l2 > l0 && l2 > l1) {
      const int m = (b->c2min + b->c2max) / 2;
      b->c2max = m;
      fresh.c2min = m + 1;
    } else if (l1 >= l0) {
      const int m = (b->c1min + b->c1max) / 2;
      b->c1max = m;
      fresh.c1min = m + 1;
    } else {
      const int m = (b->c0min + b->c0max) / 2;
      b->c0max = m;
      fresh.c0min = m + 1;
    }
    rzUpdateBox(hist, b);
    rzUpdateBox(hist, &fresh);
    count++;
  }
  return count;
}

long rzComputeBoxColor(Histogram hist, const Box& b) {
  long long total = 0, s0 = 0, s1 = 0, s2 = 0;
  for (int i = b.c0min; i <= b.c0max; i++)
    for (int j = b.c1min; j <= b.c1max; j++)
      for (int k = b.c2min; k <= b.c2max; k++) {
        const long long c = hist[cellIndex(i, j, k)];
        if (!c) continue;
        total += c;
        // A cell counts with its centre: red cell 25 stands for 200..207 and adds 204 per pixel.
        // Adding total / 2 below rounds the mean to nearest.
        s0 += c * (8 * i + 4);
        s1 += c * (4 * j + 2);
        s2 += c * (8 * k + 4);
      }
  // Guards the divisions when the box holds no counted pixel.
  if (total == 0) return 0;
  return rzEncodeColor((int)((s0 + total / 2) / total), (int)((s1 + total / 2) / total),
                       (int)((s2 + total / 2) / total));
}

int rzSelectColors(Histogram hist, int n, long* colours) {
  Box boxes[256];
  rzUpdateBox(hist, &boxes[0]);
  const int count = rzMedianCutSplit(hist, boxes, 1, n);
  for (int i = 0; i < count; i++)
    colours[i] = rzComputeBoxColor(hist, boxes[i]);
  return count;
}

} // namespace rzpal

int rzMedianCut(int width, int height, const unsigned char* red, const unsigned char* green,
                const unsigned char* blue, unsigned char* index, int n, long* colours, int* k) {
  using namespace rzpal;
  // Holds errors -255 to 255. rzInitErrorLimit takes the start of the array, rzDitherImage the
  // entry for error 0 at index 255.
  int limitBase[511];
  rzInitErrorLimit(limitBase);
  Histogram hist = (Histogram)calloc(kCells, sizeof(uint16_t));
  // Three components per column, with a spare column at each end so that the neighbours of the
  // edge pixels stay inside the buffer.
  int16_t* errors = (int16_t*)calloc(((size_t)width + 2) * 3, sizeof(int16_t));
  if (!hist || !errors) {
    free(hist);
    free(errors);
    return 1;
  }
  rzHistogramPrescan(hist, width, height, red, green, blue);
  long chosen[256];
  const int count = rzSelectColors(hist, n, chosen);
  // The colours must be chosen before this, and the dithering must come after it: it takes 0 as
  // "not filled" and would read a leftover count as a palette index plus one.
  rzZeroBytes(hist, kCells * sizeof(uint16_t));
  rzDitherImage(hist, errors, limitBase + 255, chosen, count, width, height, red, green, blue,
                index);
  for (int i = 0; i < count; i++)
    colours[i] = chosen[i];
  *k = count;
  free(hist);
  free(errors);
  return 0;
}
