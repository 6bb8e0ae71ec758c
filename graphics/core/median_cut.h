// Working steps of the median cut and of the dithered conversion.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rzpal {

// Defines the flat array of 16-bit cells that the median cut and the dithering share, and declares
// the steps that work on it.
constexpr size_t kCells = 32 * 64 * 32;
using Histogram = uint16_t*;

// Packs 5, 6 and 5 bits without checking ranges. RGB 200, 100, 50 falls in cell 25, 25, 6, which
// is index 51200 + 800 + 6 = 52006.
inline size_t cellIndex(int c0, int c1, int c2) {
  return ((size_t)c0 << 11) | ((size_t)c1 << 5) | (size_t)c2;
}

struct Box {
  Box();
  // Both ends of each range are inclusive.
  int c0min, c0max, c1min, c1max, c2min, c2max;
  int volume;
  int population;
};

void rzHistogramPrescan(Histogram hist, int width, int height, const unsigned char* red,
                        const unsigned char* green, const unsigned char* blue);
void rzUpdateBox(Histogram hist, Box* box);
Box* rzFindBiggestPopulation(Box* boxes, int count);
Box* rzFindBiggestVolume(Box* boxes, int count);
int rzMedianCutSplit(Histogram hist, Box* boxes, int count, int n);
long rzComputeBoxColor(Histogram hist, const Box& box);
int rzSelectColors(Histogram hist, int n, long* colours);

// Error limit for errors -255..255; table points at the entry for 0.
void rzInitErrorLimit(int* table511);
// errors needs 3 * (width + 2) zeroed entries, and inverse must start out all zero.
void rzDitherImage(Histogram inverse, int16_t* errors, const int* limit, const long* colours,
                   int count, int width, int height, const unsigned char* red,
                   const unsigned char* green, const unsigned char* blue, unsigned char* index);
void rzFillInverseMap(Histogram inverse, const long* colours, int count, int c0, int c1, int c2);

} // namespace rzpal
