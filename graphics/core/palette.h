// RGB to palette reduction: exact palette when the image has few colours,
// else median cut over a reduced histogram with Floyd-Steinberg dithering.
#pragma once

#include <cstddef>

// rzRGB2Map with a result: 0 when index and colours were written, non-zero
// when the median cut could not get its memory (outputs untouched).
int rzRGB2MapStatus(int width, int height, const unsigned char* red, const unsigned char* green,
                    const unsigned char* blue, unsigned char* index, int n, long* colours);

// Exact sorted palette; 0 when the image has more than n colours, else the
// number of colours k (at least 1 for a non-empty image).
int rzRGB2MapExact(int width, int height, const unsigned char* red, const unsigned char* green,
                   const unsigned char* blue, unsigned char* index, int n, long* colours);

// Median cut; writes k colours and the dithered indices. Returns non-zero
// when memory runs out; *k receives the number of colours chosen.
int rzMedianCut(int width, int height, const unsigned char* red, const unsigned char* green,
                const unsigned char* blue, unsigned char* index, int n, long* colours, int* k);

// Overlapping byte move and clearing.
void rzMemMove(void* target, const void* source, size_t n);
void rzZeroBytes(void* target, size_t n);
