// Shared pieces of the simple raster format tests: reading and writing
// through the file interface, netpbm images in memory, and the outside
// programs that make and judge files.
#pragma once

#include "core_testing.h"

#include "imaging/zq.h"

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace imaging_test {

struct Picture {
  int width = 0, height = 0, color_mode = 0, data_type = 0;
  std::vector<unsigned char> bytes;
  int error = -1;
};

// Opens a file and reads image `index` in the given layout (-1: the file's).
inline Picture readPicture(const std::string& path, int color_mode = -1, int data_type = ZQ_BYTE, int index = 0)
{
  Picture p;
  int err = 0;
  ZqFile* f = zqFileOpen(path.c_str(), &err);
  if (!f) {
    p.error = 100 + err;
    return p;
  }
  for (int i = 0; i <= index && !err; ++i) {
    err = zqFileReadImageInfo(f, i, &p.width, &p.height, &p.color_mode, &p.data_type);
    if (err) break;
    int mode = color_mode == -1 ? p.color_mode : color_mode;
    int type = color_mode == -1 ? p.data_type : data_type;
    p.bytes.assign(std::size_t(zqImageDataSize(p.width, p.height, mode, type)), 0xEE);
    err = zqFileReadImageDataAs(f, p.bytes.data(), mode, type);
  }
  p.error = err;
  zqFileClose(f);
  return p;
}

struct WriteSpec {
  const char* format;
  const char* compression;
  int color_mode;
  int data_type;
};

// Writes one image; 0 or the first error.
inline int writePicture(const std::string& path, const WriteSpec& spec, int width, int height, const void* data,
                        const std::vector<unsigned int>& palette = {})
{
  int err = 0;
  ZqFile* f = zqFileNew(path.c_str(), spec.format, &err);
  if (!f) return 100 + err;
  if (spec.compression) zqFileSetCompression(f, spec.compression);
  if (!palette.empty()) err = zqFileSetPalette(f, palette.data(), int(palette.size()));
  if (!err) err = zqFileWriteImageInfo(f, width, height, spec.color_mode, spec.data_type);
  if (!err) err = zqFileWriteImageData(f, data);
  zqFileClose(f);
  return err;
}

inline std::vector<unsigned char> randomBytes(std::size_t n, unsigned seed, int levels = 256)
{
  std::mt19937 rng(seed);
  std::vector<unsigned char> v(n);
  // Runs as well as noise, so that run-length coders see both.
  for (std::size_t i = 0; i < n;) {
    unsigned char value = (unsigned char)(rng() % unsigned(levels));
    std::size_t run = rng() % 3 == 0 ? 1 + rng() % 9 : 1;
    for (std::size_t k = 0; k < run && i < n; ++k) v[i++] = value;
  }
  return v;
}

// A netpbm image held in memory: P5 (gray) or P6 (RGB), maximum 255 or 65535.
struct Netpbm {
  int width = 0, height = 0, channels = 0, max_value = 0;
  std::vector<unsigned char> bytes;  // as stored (16-bit most significant byte first)
};

inline bool parseNetpbm(const std::string& text, Netpbm* out)
{
  std::istringstream in(text);
  std::string magic;
  in >> magic;
  if (magic != "P5" && magic != "P6") return false;
  out->channels = magic == "P5" ? 1 : 3;
  in >> out->width >> out->height >> out->max_value;
  in.get();
  std::size_t n = std::size_t(out->width) * out->height * out->channels * (out->max_value > 255 ? 2 : 1);
  out->bytes.resize(n);
  in.read(reinterpret_cast<char*>(out->bytes.data()), std::streamsize(n));
  return std::size_t(in.gcount()) == n;
}

inline std::string netpbmText(int width, int height, int channels, int max_value, const std::vector<unsigned char>& bytes)
{
  std::string s = (channels == 1 ? "P5\n" : "P6\n") + std::to_string(width) + " " + std::to_string(height) + "\n" +
                  std::to_string(max_value) + "\n";
  s.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return s;
}

// Runs a judge over a file and parses the netpbm image it prints.
inline ::testing::AssertionResult judgeNetpbm(const std::string& command, Netpbm* out)
{
  RunResult r = run(command);
  if (r.status != 0) return ::testing::AssertionFailure() << command << " exited with " << r.status;
  if (!parseNetpbm(r.output, out)) return ::testing::AssertionFailure() << command << " printed no P5/P6 image";
  return ::testing::AssertionSuccess();
}

// Pillow's decoding of a file as 8-bit RGB.
inline ::testing::AssertionResult pillowRgb(const std::string& path, std::vector<unsigned char>* out, int* width = nullptr, int* height = nullptr)
{
  if (!judgePresent(kPython)) return judgePresent(kPython);
  RunResult r = run(std::string(kPython) +
                    " -c \"import sys; from PIL import Image; im=Image.open(sys.argv[1]); im.load(); "
                    "sys.stdout.write('%d %d\\n' % im.size); sys.stdout.flush(); "
                    "sys.stdout.buffer.write(im.convert('RGB').tobytes())\" '" + path + "'");
  if (r.status != 0) return ::testing::AssertionFailure() << "Pillow could not read " << path;
  std::size_t eol = r.output.find('\n');
  int w = 0, h = 0;
  std::sscanf(r.output.c_str(), "%d %d", &w, &h);
  if (width) *width = w;
  if (height) *height = h;
  out->assign(r.output.begin() + std::ptrdiff_t(eol + 1), r.output.end());
  if (out->size() != std::size_t(w) * h * 3) return ::testing::AssertionFailure() << "short Pillow output";
  return ::testing::AssertionSuccess();
}

// Expands gray or palette pixels to RGB for comparing with an RGB judge.
inline std::vector<unsigned char> grayToRgb(const std::vector<unsigned char>& g)
{
  std::vector<unsigned char> v;
  v.reserve(g.size() * 3);
  for (unsigned char c : g) v.insert(v.end(), {c, c, c});
  return v;
}

inline std::vector<unsigned char> paletteToRgb(const std::vector<unsigned char>& idx, const std::vector<unsigned int>& pal)
{
  std::vector<unsigned char> v;
  for (unsigned char i : idx) {
    unsigned char r, g, b;
    zqColorDecode(&r, &g, &b, pal[i]);
    v.insert(v.end(), {r, g, b});
  }
  return v;
}

}  // namespace imaging_test
