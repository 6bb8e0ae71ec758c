// The Motion JPEG converter, behind bvConvertFrame and bvConvertFrameRgb:
// rgb 1 writes R, G, B, else B, G, R; rows bottom first.
#pragma once

#include <cstddef>
#include <cstdint>

int bvConvertMjpeg(const uint8_t* src, size_t n, int width, int height, uint8_t* dst, bool rgb);
