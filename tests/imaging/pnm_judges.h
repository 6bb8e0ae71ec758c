// Shared pieces of the simple raster format tests: reading and writing
// through the file interface, netpbm images in memory, and the outside
// programs that make and judge files.
#pragma once

#include "core_testing.h"
#include "hostile_testing.h"

#include "imaging/zq.h"

#include <cstdint>
#include <cstring>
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
inline Picture readPicture(const std::string& path, int color_mode = -1, int data_type = ZQ_BYTE,
                           int index = 0) {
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

struct WriteSettings {
  const char* format;
  const char* compression;
  int color_mode;
  int data_type;
};

// Writes one image; 0 or the first error.
inline int writePicture(const std::string& path, const WriteSettings& settings, int width,
                        int height, const void* data,
                        const std::vector<unsigned int>& palette = {}) {
  int err = 0;
  ZqFile* f = zqFileNew(path.c_str(), settings.format, &err);
  if (!f) return 100 + err;
  if (settings.compression) zqFileSetCompression(f, settings.compression);
  if (!palette.empty()) err = zqFileSetPalette(f, palette.data(), int(palette.size()));
  if (!err) err = zqFileWriteImageInfo(f, width, height, settings.color_mode, settings.data_type);
  if (!err) err = zqFileWriteImageData(f, data);
  zqFileClose(f);
  return err;
}

inline std::vector<unsigned char> randomBytes(std::size_t n, unsigned seed, int levels = 256) {
  std::mt19937 rng(seed);
  std::vector<unsigned char> v(n);
  // Runs as well as noise, so that run-length coders see both.
  for (std::size_t i = 0; i < n;) {
    unsigned char value = (unsigned char)(rng() % unsigned(levels));
    std::size_t run = rng() % 3 == 0 ? 1 + rng() % 9 : 1;
    for (std::size_t k = 0; k < run && i < n; ++k)
      v[i++] = value;
  }
  return v;
}

// A netpbm image held in memory: P5 (gray) or P6 (RGB), maximum 255 or 65535.
struct Netpbm {
  int width = 0, height = 0, channels = 0, max_value = 0;
  std::vector<unsigned char> bytes; // as stored (16-bit most significant byte first)
};

inline bool parseNetpbm(const std::string& text, Netpbm* out) {
  std::istringstream in(text);
  std::string magic;
  in >> magic;
  if (magic != "P5" && magic != "P6") return false;
  out->channels = magic == "P5" ? 1 : 3;
  in >> out->width >> out->height >> out->max_value;
  in.get();
  std::size_t n =
      std::size_t(out->width) * out->height * out->channels * (out->max_value > 255 ? 2 : 1);
  out->bytes.resize(n);
  in.read(reinterpret_cast<char*>(out->bytes.data()), std::streamsize(n));
  return std::size_t(in.gcount()) == n;
}

inline std::string netpbmText(int width, int height, int channels, int max_value,
                              const std::vector<unsigned char>& bytes) {
  std::string s = (channels == 1 ? "P5\n" : "P6\n") + std::to_string(width) + " " +
                  std::to_string(height) + "\n" + std::to_string(max_value) + "\n";
  s.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return s;
}

// Runs a judge over a file and parses the netpbm image it prints.
inline ::testing::AssertionResult judgeNetpbm(const std::string& command, Netpbm* out) {
  RunResult r = run(command);
  if (r.status != 0) return ::testing::AssertionFailure() << command << " exited with " << r.status;
  if (!parseNetpbm(r.output, out))
    return ::testing::AssertionFailure() << command << " printed no P5/P6 image";
  return ::testing::AssertionSuccess();
}

// Pillow's decoding of a file as 8-bit RGB.
inline ::testing::AssertionResult pillowRgb(const std::string& path,
                                            std::vector<unsigned char>* out, int* width = nullptr,
                                            int* height = nullptr) {
  if (!judgePresent(kPython)) return judgePresent(kPython);
  RunResult r =
      run(std::string(kPython) +
          " -c \"import sys; from PIL import Image; im=Image.open(sys.argv[1]); im.load(); "
          "sys.stdout.write('%d %d\\n' % im.size); sys.stdout.flush(); "
          "sys.stdout.buffer.write(im.convert('RGB').tobytes())\" '" +
          path + "'");
  if (r.status != 0) return ::testing::AssertionFailure() << "Pillow could not read " << path;
  std::size_t eol = r.output.find('\n');
  int w = 0, h = 0;
  std::sscanf(r.output.c_str(), "%d %d", &w, &h);
  if (width) *width = w;
  if (height) *height = h;
  out->assign(r.output.begin() + std::ptrdiff_t(eol + 1), r.output.end());
  if (out->size() != std::size_t(w) * h * 3)
    return ::testing::AssertionFailure() << "short Pillow output";
  return ::testing::AssertionSuccess();
}

// Expands gray or palette pixels to RGB for comparing with an RGB judge.
inline std::vector<unsigned char> grayToRgb(const std::vector<unsigned char>& g) {
  std::vector<unsigned char> v;
  v.reserve(g.size() * 3);
  for (unsigned char c : g)
    v.insert(v.end(), {c, c, c});
  return v;
}

inline std::vector<unsigned char> paletteToRgb(const std::vector<unsigned char>& idx,
                                               const std::vector<unsigned int>& pal) {
  std::vector<unsigned char> v;
  for (unsigned char i : idx) {
    unsigned char r, g, b;
    zqColorDecode(&r, &g, &b, pal[i]);
    v.insert(v.end(), {r, g, b});
  }
  return v;
}

// An outside pipeline's decoding of a file as 8-bit RGB (any netpbm
// output is promoted to a P6 of maximum 255).
inline ::testing::AssertionResult netpbmRgb(const std::string& file, const std::string& pipeline,
                                            Netpbm* out) {
  return judgeNetpbm("cat '" + file + "' | " + pipeline + " | ppmtoppm | pamdepth 255", out);
}

// A pipeline stage: Pillow's decoding of its input, printed as a P6.
constexpr const char* kPillowToPpm =
    "/usr/bin/python3 -c 'import io, sys; from PIL import Image; "
    "im = Image.open(io.BytesIO(sys.stdin.buffer.read())).convert(\"RGB\"); "
    "sys.stdout.buffer.write(b\"P6 %d %d 255\\n\" % im.size + im.tobytes())'";

// Our reading of a file as packed, top-down RGB bytes.
inline Picture readRgb(const std::string& path) {
  return readPicture(path, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE);
}

// Files made from a random source image by an outside pipeline
// ("cat src | make > file"), read by us as RGB and by the judge pipeline.
struct MadeCase {
  const char* name;
  int channels; // 1 gray, 3 RGB
  int levels;   // distinct values per sample in the source
  const char* make;
  const char* judge;
  int expect_space; // colour space we report for the file
};

inline void checkMadeFiles(const MadeCase* cases, std::size_t count, const char* ext,
                           int width = 13, int height = 7) {
  TempDir dir;
  for (std::size_t i = 0; i < count; ++i) {
    const MadeCase& c = cases[i];
    SCOPED_TRACE(c.name);
    auto src = randomBytes(std::size_t(width) * height * c.channels, unsigned(17 + i), c.levels);
    if (c.levels < 256)
      for (auto& v : src)
        v = (unsigned char)(v * 255 / (c.levels - 1));
    auto t = netpbmText(width, height, c.channels, 255, src);
    writeAll(dir.file("src.pnm"), std::vector<unsigned char>(t.begin(), t.end()));
    std::string file = dir.file(std::string("made.") + ext);
    ASSERT_EQ(run("cat " + dir.file("src.pnm") + " | " + c.make + " > " + file).status, 0);
    Netpbm judged;
    ASSERT_TRUE(netpbmRgb(file, c.judge, &judged));
    int w, h, mode, type;
    {
      int err;
      ZqFile* f = zqFileOpen(file.c_str(), &err);
      ASSERT_NE(f, nullptr) << "open error " << err;
      ASSERT_EQ(zqFileReadImageInfo(f, 0, &w, &h, &mode, &type), 0);
      zqFileClose(f);
    }
    EXPECT_EQ(mode & 0xFF, c.expect_space);
    Picture p = readRgb(file);
    ASSERT_EQ(p.error, 0);
    EXPECT_EQ(p.width, judged.width);
    EXPECT_EQ(p.height, judged.height);
    EXPECT_EQ(p.bytes, judged.bytes);
  }
}

// Our files of each colour space read back by a judge pipeline.
struct OurCase {
  const char* compression;
  int color_mode;
};

inline void checkOurFiles(const char* format, const char* ext, const std::string& judge,
                          const OurCase* cases, std::size_t count, int width = 13, int height = 7) {
  TempDir dir;
  for (std::size_t i = 0; i < count; ++i) {
    const OurCase& c = cases[i];
    SCOPED_TRACE(std::string(c.compression ? c.compression : "(none)") + " mode " +
                 std::to_string(c.color_mode));
    int space = c.color_mode & 0xFF;
    std::size_t pixels = std::size_t(width) * height;
    std::vector<unsigned char> data, rgb;
    std::vector<unsigned int> palette;
    if (space == ZQ_RGB) {
      std::size_t depth = (c.color_mode & ZQ_ALPHA) ? 4 : 3;
      data = randomBytes(pixels * depth, unsigned(5 + i));
      // Packed pixels, or one plane after the other.
      bool packed = c.color_mode & ZQ_PACKED;
      for (std::size_t p = 0; p < pixels; ++p)
        for (std::size_t k = 0; k < 3; ++k)
          rgb.push_back(data[packed ? p * depth + k : k * pixels + p]);
    } else if (space == ZQ_MAP) {
      data = randomBytes(pixels, unsigned(5 + i), 16);
      std::mt19937 rng{unsigned(i)};
      for (int k = 0; k < 16; ++k)
        palette.push_back(zqColorEncode(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
      rgb = paletteToRgb(data, palette);
    } else if (space == ZQ_GRAY) {
      data = randomBytes(pixels, unsigned(5 + i));
      rgb = grayToRgb(data);
    } else {
      data = randomBytes(pixels, unsigned(5 + i), 2);
      std::vector<unsigned char> g(data);
      for (auto& v : g)
        v = v ? 255 : 0;
      rgb = grayToRgb(g);
    }
    // The caller's buffer is bottom-up unless it says otherwise; the
    // expected picture is top-down.
    if (!(c.color_mode & ZQ_TOPDOWN)) {
      std::vector<unsigned char> flipped(rgb.size());
      std::size_t line = std::size_t(width) * 3;
      for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[std::size_t(y) * line], &rgb[std::size_t(height - 1 - y) * line],
                    line);
      rgb = flipped;
    }
    std::string file = dir.file(std::string("ours.") + ext);
    ASSERT_EQ(writePicture(file, {format, c.compression, c.color_mode, ZQ_BYTE}, width, height,
                           data.data(), palette),
              0);
    Netpbm judged;
    ASSERT_TRUE(netpbmRgb(file, judge, &judged));
    EXPECT_EQ(judged.width, width);
    EXPECT_EQ(judged.height, height);
    EXPECT_EQ(judged.bytes, rgb);
    // And we read our own file back to the same picture.
    Picture back = readRgb(file);
    ASSERT_EQ(back.error, 0);
    EXPECT_EQ(back.bytes, rgb);
  }
}

// Little helpers to lay out headers.
inline void put16le(std::vector<unsigned char>& v, unsigned x) {
  v.insert(v.end(), {(unsigned char)(x & 0xFF), (unsigned char)(x >> 8)});
}
inline void put16be(std::vector<unsigned char>& v, unsigned x) {
  v.insert(v.end(), {(unsigned char)(x >> 8), (unsigned char)(x & 0xFF)});
}
inline void put32be(std::vector<unsigned char>& v, std::uint32_t x) {
  v.insert(v.end(), {(unsigned char)(x >> 24), (unsigned char)(x >> 16), (unsigned char)(x >> 8),
                     (unsigned char)x});
}

} // namespace imaging_test
