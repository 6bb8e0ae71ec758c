// GIF encode and decode of 1024 x 768 palette pictures and BMP write and read
// of 4096 x 4096 RGB pictures, through the library and through Pillow
// (timed inside Python, so its start-up is excluded; Pillow's decoding ends
// with its own loaded image, without a copy out of it). The GIF cases also
// report the file size each writer produces for the same picture and palette.
// Both formats are lossless here, so before timing each side's output must
// equal the picture exactly (tolerance 0): a written file as the other
// library reads it (ours read by Pillow, Pillow's by ours), a decoded
// picture as it is.
#include "imaging/zq.h"

#include <benchmark/benchmark.h>

#include "bench/bench_agree.h"
#include "bench/bench_pillow.h"
#include "bench/bench_scratch.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string benchDir() {
  return bvbench::scratchDir("gifbmp");
}

// The Python snippets below spell these sizes out as literals, so a change here has to be made
// there too.
constexpr int kGifW = 1024, kGifH = 768, kBmpSide = 4096;

// A picture with flat areas, gradients and some noise, as 8-bit indices.
std::vector<unsigned char> gifPicture() {
  std::vector<unsigned char> px(std::size_t(kGifW) * kGifH);
  // The fixed seed makes every call return the same picture, so the benches can call this again
  // for the expected pixels.
  unsigned seed = 12345;
  for (int y = 0; y < kGifH; ++y)
    for (int x = 0; x < kGifW; ++x) {
      seed = seed * 1103515245 + 12345;
      // Blocks of 16 x 16 pixels get a flat value, and the product adds a slow gradient. At x =
      // 1000, y = 700 that is (62 ^ 43) * 7 + 170 = 317, stored as 61 by the mask below.
      int v = ((x / 16) ^ (y / 16)) * 7 + (x * y) / 4096;
      // About one pixel in eight gets 0 to 4 added, which breaks up the runs the LZW coder would
      // otherwise find.
      if ((seed >> 16) % 8 == 0) v += int((seed >> 8) % 5);
      px[std::size_t(y) * kGifW + std::size_t(x)] = static_cast<unsigned char>(v & 255);
    }
  return px;
}

std::vector<unsigned int> gifPalette() {
  std::vector<unsigned int> p(256);
  // Red equals the index, so all 256 colours differ. Entry 100 is (100, 44, 155), as 300 & 255 is
  // 44.
  for (int i = 0; i < 256; ++i)
    p[std::size_t(i)] = zqColorEncode(i, (i * 3) & 255, 255 - i);
  return p;
}

std::vector<unsigned char> bmpPicture() {
  std::vector<unsigned char> px(std::size_t(kBmpSide) * kBmpSide * 3);
  // The shifted term changes every 8192 bytes, so the 256-byte cycle of i * 31 does not simply
  // repeat. Byte 8200 is 248 ^ 1 = 249.
  for (std::size_t i = 0; i < px.size(); ++i)
    px[i] = static_cast<unsigned char>((i * 31) ^ (i >> 13));
  return px;
}

void writeRaw(const std::string& name, const std::vector<unsigned char>& bytes) {
  // The stream is a temporary, flushed and closed at the end of this statement, so Python can open
  // the complete file as soon as the function returns.
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Gives -1 when the file cannot be examined.
long fileSize(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

// Writes one picture from opening to closing the file, so a timed call covers all of that. Returns
// 0 on success. The palette may be null, as for BMP, and is handed over before the image info.
int zqWrite(const std::string& name, const char* format, const std::vector<unsigned char>& px,
            int w, int h, int mode, const std::vector<unsigned int>* palette) {
  int err = 0;
  ZqFile* f = zqFileNew(name.c_str(), format, &err);
  if (!f) return err;
  if (palette) zqFileSetPalette(f, palette->data(), int(palette->size()));
  err = zqFileWriteImageInfo(f, w, h, mode, ZQ_BYTE);
  if (!err) err = zqFileWriteImageData(f, px.data());
  zqFileClose(f);
  return err;
}

// Opens the file, reads its first image converted to the given mode, and closes it. Returns 0 on
// success.
int zqRead(const std::string& name, std::vector<unsigned char>& out, int mode) {
  int err = 0;
  ZqFile* f = zqFileOpen(name.c_str(), &err);
  if (!f) return err;
  int w, h;
  err = zqFileReadImageInfo(f, 0, &w, &h, nullptr, nullptr);
  if (!err) {
    // The size follows the mode asked for, not the file's own, which is why the info call passes
    // null for it. When out already has this size, the resize neither allocates nor clears
    // anything.
    out.resize(std::size_t(zqImageDataSize(w, h, mode, ZQ_BYTE)));
    err = zqFileReadImageDataAs(f, out.data(), mode, ZQ_BYTE);
  }
  zqFileClose(f);
  return err;
}

// A file that cannot be opened gives an empty vector.
std::vector<unsigned char> readRaw(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
}

bool samePicture(benchmark::State& state, const char* what, const std::vector<unsigned char>& got,
                 const std::vector<unsigned char>& expected) {
  return bvbench::agree(state, what, got.data(), got.size(), expected.data(), expected.size(), 0);
}

// A file as Pillow reads it: palette indices for a GIF, R, G, B for a BMP.
bool pillowReads(benchmark::State& state, const std::string& name,
                 const std::vector<unsigned char>& expected) {
  // Each check overwrites this one raw file. The paths are pasted between single quotes in the
  // Python code, so they must not contain a quote themselves.
  const std::string raw = benchDir() + "/pillow_read.raw";
  if (!bvbench::pillowRun(benchDir(), "open('" + raw + "', 'wb').write(Image.open('" + name +
                                          "').tobytes())")) {
    state.SkipWithError("Pillow (python3-pil) is needed as the peer");
    return false;
  }
  return samePicture(state, "file as Pillow reads it", readRaw(raw), expected);
}

// A file as the library reads it, into got (which a read bench then reuses,
// so that first-touch page faults stay out of its timing).
bool oursReads(benchmark::State& state, const std::string& name, int mode,
               const std::vector<unsigned char>& expected, std::vector<unsigned char>& got) {
  if (zqRead(name, got, mode)) {
    state.SkipWithError("the library cannot read the file");
    return false;
  }
  return samePicture(state, "file as the library reads it", got, expected);
}

// For the write benches, which need the verdict but not the pixels.
bool oursReads(benchmark::State& state, const std::string& name, int mode,
               const std::vector<unsigned char>& expected) {
  std::vector<unsigned char> got;
  return oursReads(state, name, mode, expected, got);
}

// Writes the picture and palette as raw files and returns the Python lines that build the image
// from them. That code goes in as setup, apart from the timed statement. The 1024 x 768 in it must
// match kGifW and kGifH.
std::string pillowGifSetup() {
  std::string raw = benchDir() + "/gif.raw", pal = benchDir() + "/gif.pal";
  writeRaw(raw, gifPicture());
  std::vector<unsigned char> palette;
  // Pillow's putpalette takes plain R, G, B bytes, so the 256 encoded colours are unpacked into
  // 768 bytes.
  for (unsigned int c : gifPalette()) {
    unsigned char r, g, b;
    zqColorDecode(&r, &g, &b, c);
    palette.push_back(r), palette.push_back(g), palette.push_back(b);
  }
  writeRaw(pal, palette);
  return "im = Image.frombytes('P', (1024, 768), open('" + raw +
         "', 'rb').read())\nim.putpalette(open('" + pal + "', 'rb').read())";
}

void BM_GifEncode_Ours(benchmark::State& state) {
  auto px = gifPicture();
  auto pal = gifPalette();
  std::string name = benchDir() + "/zq.gif";
  // This first write is untimed: it supplies the file for the size counter and for Pillow's check,
  // and the loop then overwrites the same file.
  if (zqWrite(name, "GIF", px, kGifW, kGifH, ZQ_MAP | ZQ_TOPDOWN, &pal)) {
    state.SkipWithError("encode failed");
    return;
  }
  state.counters["bytes"] = double(fileSize(name));
  if (!pillowReads(state, name, px)) return;
  for (auto _ : state)
    if (zqWrite(name, "GIF", px, kGifW, kGifH, ZQ_MAP | ZQ_TOPDOWN, &pal))
      state.SkipWithError("encode failed");
}

void BM_GifEncode_Pillow(benchmark::State& state) {
  std::string name = benchDir() + "/pil.gif";
  const std::string setup = pillowGifSetup(), save = "im.save('" + name + "', optimize=False)";
  // Removing an earlier run's file makes sure the size and the check below belong to this save.
  std::remove(name.c_str());
  if (!bvbench::pillowRun(benchDir(), setup + "\n" + save)) {
    state.SkipWithError("Pillow (python3-pil) is needed as the peer");
    return;
  }
  state.counters["bytes"] = double(fileSize(name));
  if (!oursReads(state, name, ZQ_MAP | ZQ_TOPDOWN, gifPicture())) return;
  bvbench::reportPillow(state, bvbench::pillowTime(benchDir(), setup, save, 20));
}

void BM_GifDecode_Ours(benchmark::State& state) {
  std::string name = benchDir() + "/zq.gif";
  auto pal = gifPalette();
  // Each GIF decode bench reads a file from its own side's encoder, here the library's and in the
  // next bench Pillow's. The BMP read benches both use a file the library wrote.
  zqWrite(name, "GIF", gifPicture(), kGifW, kGifH, ZQ_MAP | ZQ_TOPDOWN, &pal);
  std::vector<unsigned char> out;
  if (!oursReads(state, name, ZQ_MAP | ZQ_TOPDOWN, gifPicture(), out)) return;
  for (auto _ : state)
    if (zqRead(name, out, ZQ_MAP | ZQ_TOPDOWN)) state.SkipWithError("decode failed");
}

void BM_GifDecode_Pillow(benchmark::State& state) {
  std::string name = benchDir() + "/pil_src.gif";
  if (!bvbench::pillowRun(benchDir(),
                          pillowGifSetup() + "\nim.save('" + name + "', optimize=False)")) {
    state.SkipWithError("Pillow (python3-pil) is needed as the peer");
    return;
  }
  if (!pillowReads(state, name, gifPicture())) return;
  // Image.open only reads the header, so load() is what makes Pillow decode the pixels. The setup
  // is empty because opening is part of the timed work, as it is in zqRead.
  bvbench::reportPillow(
      state, bvbench::pillowTime(benchDir(), "", "im = Image.open('" + name + "'); im.load()", 20));
}

void BM_BmpWrite_Ours(benchmark::State& state) {
  auto px = bmpPicture();
  std::string name = benchDir() + "/zq.bmp";
  // Packed and top-down is also the layout of Pillow's raw RGB bytes, so the same vector serves
  // both sides without reordering.
  if (zqWrite(name, "BMP", px, kBmpSide, kBmpSide, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, nullptr)) {
    state.SkipWithError("write failed");
    return;
  }
  if (!pillowReads(state, name, px)) return;
  for (auto _ : state)
    if (zqWrite(name, "BMP", px, kBmpSide, kBmpSide, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, nullptr))
      state.SkipWithError("write failed");
}

void BM_BmpWrite_Pillow(benchmark::State& state) {
  std::string raw = benchDir() + "/bmp.raw", name = benchDir() + "/pil.bmp";
  writeRaw(raw, bmpPicture());
  // The literals stand for kBmpSide; frombytes needs exactly 4096 * 4096 * 3 = 50331648 bytes.
  const std::string setup =
      "im = Image.frombytes('RGB', (4096, 4096), open('" + raw + "', 'rb').read())";
  const std::string save = "im.save('" + name + "')";
  std::remove(name.c_str());
  if (!bvbench::pillowRun(benchDir(), setup + "\n" + save)) {
    state.SkipWithError("Pillow (python3-pil) is needed as the peer");
    return;
  }
  if (!oursReads(state, name, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, bmpPicture())) return;
  bvbench::reportPillow(state, bvbench::pillowTime(benchDir(), setup, save, 3));
}

void BM_BmpRead_Ours(benchmark::State& state) {
  std::string name = benchDir() + "/zq_src.bmp";
  zqWrite(name, "BMP", bmpPicture(), kBmpSide, kBmpSide, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, nullptr);
  std::vector<unsigned char> out;
  if (!oursReads(state, name, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, bmpPicture(), out)) return;
  for (auto _ : state)
    if (zqRead(name, out, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN)) state.SkipWithError("read failed");
}

void BM_BmpRead_Pillow(benchmark::State& state) {
  std::string name = benchDir() + "/zq_src.bmp";
  // Written again here, so that this bench can run alone under a filter.
  zqWrite(name, "BMP", bmpPicture(), kBmpSide, kBmpSide, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, nullptr);
  if (!pillowReads(state, name, bmpPicture())) return;
  bvbench::reportPillow(
      state, bvbench::pillowTime(benchDir(), "", "im = Image.open('" + name + "'); im.load()", 3));
}

// The framework passes one value per repetition. The vector must not be empty, since the result of
// min_element is dereferenced.
double fastest(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}
} // namespace

// The expression yields the registered benchmark, so further options can be chained after the
// macro.
#define ZQ_BENCH(fn) BENCHMARK(fn)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond)

ZQ_BENCH(BM_GifEncode_Ours);
// The time comes from Python, so it is reported as manual time, and the fixed single iteration
// keeps the framework from rerunning the case to fill its minimum time.
ZQ_BENCH(BM_GifEncode_Pillow)->UseManualTime()->Iterations(1);
ZQ_BENCH(BM_GifDecode_Ours);
ZQ_BENCH(BM_GifDecode_Pillow)->UseManualTime()->Iterations(1);
ZQ_BENCH(BM_BmpWrite_Ours);
ZQ_BENCH(BM_BmpWrite_Pillow)->UseManualTime()->Iterations(1);
ZQ_BENCH(BM_BmpRead_Ours);
ZQ_BENCH(BM_BmpRead_Pillow)->UseManualTime()->Iterations(1);

BENCHMARK_MAIN();
