// PNG and TIFF (LZW) decode of 1024x768 and 4096x4096 RGB pictures and
// encode of 1024x768 and 2048x2048 ones (zlib's level 6 takes seconds a
// 4096x4096 picture, which kept the program past its time): through the
// imaging library, through a plain libpng or libtiff loop with the same
// settings (libtiff reading through the file, "rm", as ours does), and
// through Pillow (timed inside Python, reported as manual time). Pillow's
// decode ends with its loaded image, as ours ends with our buffer: no copy
// out of it is timed. Both formats are lossless here, so before timing every
// side's decoded pixels, and every side's written file decoded by the plain
// loop, must equal the picture exactly (tolerance 0); file sizes are the
// counter bytes.
#include "pngtiff_peers.h"

#include "imaging/zq.h"

#include <benchmark/benchmark.h>

#include "bench/bench_agree.h"
#include "bench/bench_pillow.h"
#include "bench/bench_scratch.h"

#include <cstdio>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
const int kSizes[][2] = {{1024, 768}, {4096, 4096}, {2048, 2048}};
const char* const kFormats[] = {"PNG", "TIFF"};
const char* const kSuffixes[] = {".png", ".tif"};

std::string benchDir() {
  return bvbench::scratchDir("pngtiff");
}

// Smooth gradients with a little noise: compresses like a photograph would.
std::vector<unsigned char> picture(int w, int h) {
  std::vector<unsigned char> p(std::size_t(w) * h * 3);
  unsigned seed = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      unsigned char noise = (unsigned char)((seed >> 16) & 7);
      unsigned char* px = &p[(std::size_t(y) * w + x) * 3];
      px[0] = (unsigned char)((x * 255 / w) + noise);
      px[1] = (unsigned char)((y * 255 / h) + noise);
      px[2] = (unsigned char)(((x + y) / 4) & 0xFF);
    }
  return p;
}

std::string sourceFile(int format, int w, int h) {
  std::string name =
      benchDir() + "/src_" + std::to_string(w) + "x" + std::to_string(h) + kSuffixes[format];
  if (access(name.c_str(), R_OK) != 0) {
    if (format == 0)
      rawPngEncode(name, picture(w, h), w, h);
    else
      rawTiffEncode(name, picture(w, h), w, h);
  }
  return name;
}

bool samePicture(benchmark::State& state, const char* what, const std::vector<unsigned char>& got,
                 int w, int h) {
  const auto expected = picture(w, h);
  return bvbench::agree(state, what, got.data(), got.size(), expected.data(), expected.size(), 0);
}

// A side's written file, decoded by the plain loop, against the picture.
bool writtenAgrees(benchmark::State& state, int format, const std::string& file, int w, int h) {
  std::vector<unsigned char> got;
  if (access(file.c_str(), R_OK) != 0) {
    state.SkipWithError("no written file to compare");
    return false;
  }
  if (format == 0)
    rawPngDecode(file, got);
  else
    rawTiffDecode(file, got);
  state.counters["bytes"] = double(bvbench::readFile(file).size());
  return samePicture(state, "written picture", got, w, h);
}

int zqDecode(const std::string& name, std::vector<unsigned char>& rgb) {
  int error = 0, w = 0, h = 0, mode = 0;
  ZqFile* f = zqFileOpen(name.c_str(), &error);
  if (!f) return error;
  error = zqFileReadImageInfo(f, 0, &w, &h, &mode, nullptr);
  rgb.resize(std::size_t(zqImageDataSize(w, h, mode, ZQ_BYTE)));
  if (!error) error = zqFileReadImageData(f, rgb.data(), 0, -1);
  zqFileClose(f);
  return error;
}

int zqEncode(int format, const std::string& name, const std::vector<unsigned char>& rgb, int w,
             int h) {
  int error = 0;
  ZqFile* f = zqFileNew(name.c_str(), kFormats[format], &error);
  if (!f) return error;
  if (format == 1) zqFileSetCompression(f, "LZW");
  error = zqFileWriteImageInfo(f, w, h, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE);
  if (!error) error = zqFileWriteImageData(f, rgb.data());
  zqFileClose(f);
  return error;
}

// range(0): format (0 PNG, 1 TIFF); range(1): size.
void BM_Decode_Ours(benchmark::State& state) {
  int format = int(state.range(0)), w = kSizes[state.range(1)][0], h = kSizes[state.range(1)][1];
  std::string name = sourceFile(format, w, h);
  std::vector<unsigned char> rgb;
  if (zqDecode(name, rgb)) {
    state.SkipWithError("decode failed");
    return;
  }
  if (!samePicture(state, "decoded picture", rgb, w, h)) return;
  for (auto _ : state)
    if (zqDecode(name, rgb)) state.SkipWithError("decode failed");
  state.SetLabel(kFormats[format]);
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_Decode_Libraries(benchmark::State& state) {
  int format = int(state.range(0)), w = kSizes[state.range(1)][0], h = kSizes[state.range(1)][1];
  std::string name = sourceFile(format, w, h);
  std::vector<unsigned char> rgb;
  auto decode = [&] {
    if (format == 0)
      rawPngDecode(name, rgb);
    else
      rawTiffDecode(name, rgb);
  };
  decode();
  if (!samePicture(state, "decoded picture", rgb, w, h)) return;
  for (auto _ : state)
    decode();
  state.SetLabel(format == 0 ? "libpng" : "libtiff");
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_Decode_Pillow(benchmark::State& state) {
  int format = int(state.range(0)), w = kSizes[state.range(1)][0], h = kSizes[state.range(1)][1];
  std::string name = sourceFile(format, w, h), raw = benchDir() + "/pil_decoded.raw";
  state.SetLabel(std::string("Pillow ") + kFormats[format]);
  if (!bvbench::pillowRun(benchDir(), "open('" + raw + "', 'wb').write(Image.open('" + name +
                                          "').tobytes())")) {
    state.SkipWithError("Pillow (python3-pil) is needed as the peer");
    return;
  }
  if (!samePicture(state, "decoded picture", bvbench::readFile(raw), w, h)) return;
  int n = w * h > 4000000 ? 1 : 20;
  bvbench::reportPillow(
      state, bvbench::pillowTime(benchDir(), "", "im = Image.open('" + name + "'); im.load()", n));
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_Encode_Ours(benchmark::State& state) {
  int format = int(state.range(0)), w = kSizes[state.range(1)][0], h = kSizes[state.range(1)][1];
  auto rgb = picture(w, h);
  std::string name = benchDir() + "/zq_out" + kSuffixes[format];
  if (zqEncode(format, name, rgb, w, h)) {
    state.SkipWithError("encode failed");
    return;
  }
  if (!writtenAgrees(state, format, name, w, h)) return;
  for (auto _ : state)
    if (zqEncode(format, name, rgb, w, h)) state.SkipWithError("encode failed");
  state.SetLabel(kFormats[format]);
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_Encode_Libraries(benchmark::State& state) {
  int format = int(state.range(0)), w = kSizes[state.range(1)][0], h = kSizes[state.range(1)][1];
  auto rgb = picture(w, h);
  std::string name = benchDir() + "/raw_out" + kSuffixes[format];
  auto encode = [&] {
    if (format == 0)
      rawPngEncode(name, rgb, w, h);
    else
      rawTiffEncode(name, rgb, w, h);
  };
  encode();
  if (!writtenAgrees(state, format, name, w, h)) return;
  for (auto _ : state)
    encode();
  state.SetLabel(format == 0 ? "libpng" : "libtiff");
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_Encode_Pillow(benchmark::State& state) {
  int format = int(state.range(0)), w = kSizes[state.range(1)][0], h = kSizes[state.range(1)][1];
  std::string src = sourceFile(format, w, h), out = benchDir() + "/pil_out" + kSuffixes[format];
  state.SetLabel(std::string("Pillow ") + kFormats[format]);
  const std::string setup = "im = Image.open('" + src + "'); im.load()";
  std::string save = format == 0 ? "im.save('" + out + "', compress_level=6)"
                                 : "im.save('" + out + "', compression='tiff_lzw')";
  std::remove(out.c_str());
  if (!bvbench::pillowRun(benchDir(), setup + "\n" + save)) {
    state.SkipWithError("Pillow (python3-pil) is needed as the peer");
    return;
  }
  if (!writtenAgrees(state, format, out, w, h)) return;
  int n = w * h > 4000000 ? 1 : 20;
  bvbench::reportPillow(state, bvbench::pillowTime(benchDir(), setup, save, n));
  state.SetItemsProcessed(state.iterations() * w * h);
}

double fastest(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}
} // namespace

// Arguments: the format, and the size (decoded at 0 and 1, encoded at 0 and 2).
#define ZQ_BENCH(fn, size)                                                                         \
  BENCHMARK(fn)->ArgsProduct({{0, 1}, {0, size}})->ComputeStatistics("min", fastest)

ZQ_BENCH(BM_Decode_Ours, 1)->Unit(benchmark::kMillisecond);
ZQ_BENCH(BM_Decode_Libraries, 1)->Unit(benchmark::kMillisecond);
ZQ_BENCH(BM_Decode_Pillow, 1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
ZQ_BENCH(BM_Encode_Ours, 2)->Unit(benchmark::kMillisecond);
ZQ_BENCH(BM_Encode_Libraries, 2)->Unit(benchmark::kMillisecond);
ZQ_BENCH(BM_Encode_Pillow, 2)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
