// Byte order of binary image files: the processor's order and in-place
// swapping of arrays of 2-, 4- and 8-byte values.
#pragma once

#include <cstddef>

// 0 little endian, 1 big endian; determined once and kept.
int zqBinCPUByteOrder();

void zqBinSwapBytes2(void* data, std::size_t count);
void zqBinSwapBytes4(void* data, std::size_t count);
void zqBinSwapBytes8(void* data, std::size_t count);
// Dispatches on value_size (2, 4 or 8); any other size leaves data as it is.
void zqBinSwapBytes(void* data, std::size_t count, int value_size);
