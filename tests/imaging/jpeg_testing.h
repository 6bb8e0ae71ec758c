// Small helpers of the JPEG tests: reading a whole image through the
// library, writing one, and walking the markers of a JPEG file.
#pragma once

#include "imaging/zq.h"
#include "imaging/zq_attrib.h"

#include <cstring>
#include <string>
#include <vector>

namespace jpeg_test {

struct Image {
  int error = -1;
  int width = 0, height = 0, mode = 0, type = 0;
  std::vector<unsigned char> pixels;
};

// Opens, describes and reads image 0 in the file's own layout (or as the
// given mode when asked); attributes are handed to the inspector.
template <typename Inspect> Image readImage(const std::string& name, int as_mode, Inspect inspect) {
  Image im;
  ZqFile* f = zqFileOpen(name.c_str(), &im.error);
  if (!f) return im;
  im.error = zqFileReadImageInfo(f, 0, &im.width, &im.height, &im.mode, &im.type);
  if (im.error == 0) {
    inspect(f);
    int mode = as_mode >= 0 ? as_mode : im.mode;
    im.pixels.resize(std::size_t(zqImageDataSize(im.width, im.height, mode, ZQ_BYTE)));
    im.error = as_mode >= 0 ? zqFileReadImageDataAs(f, im.pixels.data(), as_mode, ZQ_BYTE)
                            : zqFileReadImageData(f, im.pixels.data(), 0, -1);
  }
  zqFileClose(f);
  return im;
}

inline Image readImage(const std::string& name, int as_mode = -1) {
  return readImage(name, as_mode, [](ZqFile*) {});
}

struct Marker {
  int code;
  std::size_t offset; // of the 0xFF
  std::size_t length; // the segment's length field (0 for SOI/EOI)
};

// Markers up to the first start of scan.
inline std::vector<Marker> markers(const std::vector<unsigned char>& b) {
  std::vector<Marker> out;
  std::size_t i = 2;
  while (i + 4 <= b.size() && b[i] == 0xFF) {
    int code = b[i + 1];
    std::size_t len = std::size_t(b[i + 2]) << 8 | b[i + 3];
    out.push_back({code, i, len});
    if (code == 0xDA) break;
    i += 2 + len;
  }
  return out;
}

inline std::size_t findMarker(const std::vector<unsigned char>& b, int code) {
  for (const Marker& m : markers(b))
    if (m.code == code) return m.offset;
  return std::string::npos;
}

inline std::vector<unsigned char> testPattern(int width, int height, int depth) {
  std::vector<unsigned char> p(std::size_t(width) * height * depth);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < depth; ++c)
        p[(std::size_t(y) * width + x) * depth + c] =
            (unsigned char)((x * 255 / (width - 1) * (c + 1) + y * 3 * (2 - c % 2)) & 0xFF);
  return p;
}

} // namespace jpeg_test
