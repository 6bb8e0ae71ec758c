// A builder of hand-made BMP files for the BMP tests.
#pragma once

#include "gif_testing.h"

#include <cstdint>
#include <vector>

namespace imaging_test {

struct BmpLayout {
  int width = 4, height = 2; // height negative for top-down
  int bits = 8;
  std::uint32_t compression = 0;
  std::uint32_t colors_used = 0;
  int palette_entries = 256; // entries actually stored
  std::uint32_t ppm_x = 0, ppm_y = 0;
  std::vector<std::uint32_t> masks = {}; // stored after the header (bit fields)
  bool core = false;
  int colour_table = 0; // entries stored after a header of more than 8 bits
};

// Palette entry i is (red 3i, green 255 - i, blue i).
inline std::vector<unsigned char> bmpFile(const BmpLayout& s,
                                          const std::vector<unsigned char>& pixels) {
  Bytes head;
  int entry = s.core ? 3 : 4;
  std::uint32_t header = s.core ? 12 : 40;
  std::uint32_t offset =
      14 + header + std::uint32_t(s.masks.size() * 4) + std::uint32_t(s.palette_entries * entry);
  int entries = s.bits > 8 ? s.colour_table : s.palette_entries;
  if (s.bits > 8) offset = 14 + header + std::uint32_t(s.masks.size() * 4 + s.colour_table * 4);
  head.u16(0x4D42).u32(offset + std::uint32_t(pixels.size())).u32(0).u32(offset).u32(header);
  if (s.core) {
    head.u16(unsigned(s.width)).u16(unsigned(s.height)).u16(1).u16(unsigned(s.bits));
  } else {
    head.u32(std::uint32_t(s.width)).u32(std::uint32_t(s.height)).u16(1).u16(unsigned(s.bits));
    head.u32(s.compression)
        .u32(std::uint32_t(pixels.size()))
        .u32(s.ppm_x)
        .u32(s.ppm_y)
        .u32(s.colors_used)
        .u32(0);
  }
  for (std::uint32_t m : s.masks)
    head.u32(m);
  for (int i = 0; i < entries; ++i) {
    head.u8(unsigned(i)).u8(unsigned(255 - i)).u8(unsigned(3 * i) & 255);
    if (!s.core) head.u8(0);
  }
  return head.raw(pixels).b;
}

} // namespace imaging_test
