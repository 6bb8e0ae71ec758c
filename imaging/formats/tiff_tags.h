// The tags of a TIFF directory that travel as named attributes.
#pragma once

#include <cstdint>

// Kinds: 0 a 32-bit unsigned value; 1 text; 2 one 16-bit value; 3 two
// 16-bit values; 4 rational or float values; 5 double values. Count 0 is a
// single value, n a fixed array, -1 an array whose length travels with it.
struct ZqTiffTag {
  const char* name;
  std::uint32_t tag;
  int kind;
  int count;
};

constexpr int ZQ_TIFF_TAG_COUNT = 34;
extern const ZqTiffTag kZqTiffTags[ZQ_TIFF_TAG_COUNT];

// Registers the tags libtiff does not know itself (the GeoTIFF ones) on a
// handle about to be written.
void zqTiffRegisterTags(struct tiff* tiff);
