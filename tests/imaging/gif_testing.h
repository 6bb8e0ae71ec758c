// Helpers of the GIF, BMP and ICO tests: reading through the library into
// packed RGB, the outside judges' decodes, and a small GIF builder.
#pragma once

#include "core_testing.h"
#include "imaging/zq.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace imaging_test {

struct Decoded {
  int error = -1;
  int width = 0, height = 0, color_mode = 0, image_count = 0;
  std::vector<unsigned char> rgb;
};

// Image `index` of a file read through the library as top-down packed RGB.
inline Decoded readRgb(const std::string& path, int index = 0) {
  Decoded d;
  ZqFile* f = zqFileOpen(path.c_str(), &d.error);
  if (!f) return d;
  d.image_count = f->image_count;
  int dt;
  d.error = zqFileReadImageInfo(f, index, &d.width, &d.height, &d.color_mode, &dt);
  if (!d.error) {
    d.rgb.assign(std::size_t(d.width) * std::size_t(d.height) * 3, 0);
    d.error = zqFileReadImageDataAs(f, d.rgb.data(), ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE);
  }
  zqFileClose(f);
  return d;
}

// Runs a Python program under the system interpreter (the one with Pillow).
inline RunResult python(const TempDir& dir, const std::string& program) {
  std::string script = dir.file("judge.py");
  writeAll(script, std::vector<unsigned char>(program.begin(), program.end()));
  return run(std::string(kPython) + " " + script);
}

// Pillow's packed RGB of frame `index`.
inline std::string pillowRgb(const TempDir& dir, const std::string& path, int index = 0) {
  return python(dir, "import sys\nfrom PIL import Image\nim = Image.open('" + path +
                         "')\nim.seek(" + std::to_string(index) +
                         ")\nsys.stdout.buffer.write(im.convert('RGB').tobytes())\n")
      .output;
}

// ImageMagick's packed RGB of image `index` (its own frame, not coalesced).
inline std::string magickRgb(const std::string& path, int index = 0) {
  return run(std::string(kConvert) + " '" + path + "[" + std::to_string(index) +
             "]' -depth 8 rgb:-")
      .output;
}

inline std::string asString(const std::vector<unsigned char>& v) {
  return std::string(v.begin(), v.end());
}

// Little-endian byte writer for hand-made files.
struct Bytes {
  std::vector<unsigned char> b;
  Bytes& u8(unsigned v) {
    b.push_back(static_cast<unsigned char>(v));
    return *this;
  }
  Bytes& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  Bytes& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& text(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& raw(const std::vector<unsigned char>& v) {
    b.insert(b.end(), v.begin(), v.end());
    return *this;
  }
};

// Codes packed least significant bit first, then cut into sub-blocks of
// at most 255 bytes after the minimum code size byte, ending with the
// zero-length block.
struct GifCodes {
  std::vector<unsigned char> bytes;
  std::uint64_t acc = 0;
  int held = 0;
  void put(int code, int width) {
    acc |= std::uint64_t(code) << held;
    held += width;
    while (held >= 8) {
      bytes.push_back(static_cast<unsigned char>(acc & 0xFF));
      acc >>= 8;
      held -= 8;
    }
  }
  std::vector<unsigned char> blocks(int min_code_size) {
    if (held) bytes.push_back(static_cast<unsigned char>(acc));
    acc = 0, held = 0;
    std::vector<unsigned char> out{static_cast<unsigned char>(min_code_size)};
    for (std::size_t at = 0; at < bytes.size(); at += 255) {
      std::size_t n = bytes.size() - at < 255 ? bytes.size() - at : 255;
      out.push_back(static_cast<unsigned char>(n));
      out.insert(out.end(), bytes.begin() + long(at), bytes.begin() + long(at + n));
    }
    out.push_back(0);
    return out;
  }
};

// A whole LZW encoder of the tests' own, for any minimum code size: strings
// grow in a table, the code width grows as the table does (up to 12 bits),
// and a full table is cleared. Pixels may reach up to the clear code, so
// that data no 8-bit index holds can be made too.
inline std::vector<unsigned char> gifLzw(const std::vector<int>& pixels, int min_code_size) {
  const int clear = 1 << min_code_size, end = clear + 1;
  int width = min_code_size + 1, next = end + 1;
  GifCodes codes;
  // A code the reader takes defines the next entry; past 2^width entries
  // the reader reads wider codes.
  auto grow = [&] {
    if (next < 4096 && ++next > (1 << width) && width < 12) width++;
  };
  std::unordered_map<int, int> table; // (string code << 12 | pixel) -> code
  codes.put(clear, width);
  int current = -1;
  for (int p : pixels) {
    if (current < 0) {
      current = p;
      continue;
    }
    auto found = table.find(current << 12 | p);
    if (found != table.end()) {
      current = found->second;
      continue;
    }
    codes.put(current, width);
    if (next < 4096) {
      table[current << 12 | p] = next;
      grow();
    } else {
      codes.put(clear, width);
      table.clear();
      width = min_code_size + 1;
      next = end + 1;
    }
    current = p;
  }
  if (current >= 0) {
    codes.put(current, width);
    grow();
  }
  codes.put(end, width);
  return codes.blocks(min_code_size);
}

// LZW data (minimum code size 8) that clears before every pixel, so every
// code is 9 bits: simple, valid data for hand-made images.
inline std::vector<unsigned char> gifPlainLzw(const std::vector<unsigned char>& pixels) {
  GifCodes codes;
  for (unsigned char p : pixels) {
    codes.put(256, 9);
    codes.put(p, 9);
  }
  codes.put(257, 9);
  return codes.blocks(8);
}

// Header, screen of w x h and a global table of `colors` entries (a power of
// two from 2 to 256, or 0 for none) holding (i*10, i*20, i*30).
inline Bytes gifHeader(int w, int h, int colors) {
  Bytes g;
  g.text("GIF89a").u16(unsigned(w)).u16(unsigned(h));
  int bits = 0;
  while ((2 << bits) < colors)
    bits++;
  g.u8(colors ? unsigned(0x80 | bits) : 0u).u8(0).u8(0);
  for (int i = 0; i < colors; ++i)
    g.u8(unsigned(i * 10)).u8(unsigned(i * 20)).u8(unsigned(i * 30));
  return g;
}

inline Bytes& gifImage(Bytes& g, int w, int h, const std::vector<unsigned char>& pixels,
                       unsigned flags = 0) {
  g.u8(',').u16(0).u16(0).u16(unsigned(w)).u16(unsigned(h)).u8(flags);
  return g.raw(gifPlainLzw(pixels));
}

} // namespace imaging_test
