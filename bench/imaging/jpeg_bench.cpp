// JPEG decode and encode of 320x240, 1024x768 and 4096x4096 pictures:
// through the imaging library, through a plain libjpeg-turbo loop with the
// same settings (ISLOW DCT, fancy upsampling, quality 75, 4:2:0), and
// through Pillow (timed inside Python, so start-up is excluded, and
// reported here as manual time). Pillow's decode ends with its loaded
// image, as ours ends with our buffer: no copy out of it is timed.
// Before timing, every side's decoded pixels are compared with the plain
// libjpeg loop's, and every side's file, decoded by that loop, with the
// loop's own file: all three use libjpeg-turbo with the same settings, so
// the pixels agree exactly (tolerance 0); file sizes are the counter bytes.
// Every side makes one untimed call first and keeps its buffers from call
// to call (Pillow its memory blocks), so first page faults stay out.
#include "imaging/zq.h"

#include <benchmark/benchmark.h>

#include "bench/bench_agree.h"
#include "bench/bench_pillow.h"
#include "bench/bench_scratch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <jpeglib.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
const int kSizes[][2] = {{320, 240}, {1024, 768}, {4096, 4096}};

std::string benchDir() {
  return bvbench::scratchDir("jpeg");
}

std::vector<unsigned char> picture(int w, int h) {
  std::vector<unsigned char> p(std::size_t(w) * h * 3);
  unsigned seed = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      unsigned char noise = (unsigned char)((seed >> 16) & 15);
      unsigned char* px = &p[(std::size_t(y) * w + x) * 3];
      px[0] = (unsigned char)((x * 255 / w) ^ noise);
      px[1] = (unsigned char)((y * 255 / h) + noise);
      px[2] = (unsigned char)(((x + y) * 3) & 0xFF);
    }
  return p;
}

void rawEncode(const std::string& name, const std::vector<unsigned char>& rgb, int w, int h) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  FILE* out = std::fopen(name.c_str(), "wb");
  jpeg_stdio_dest(&c, out);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 75, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(&rgb[std::size_t(c.next_scanline) * w * 3]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(out);
}

void rawDecode(const std::string& name, std::vector<unsigned char>& rgb) {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  FILE* in = std::fopen(name.c_str(), "rb");
  jpeg_stdio_src(&d, in);
  jpeg_read_header(&d, TRUE);
  jpeg_start_decompress(&d);
  rgb.resize(std::size_t(d.output_width) * d.output_height * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = &rgb[std::size_t(d.output_scanline) * d.output_width * 3];
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::fclose(in);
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

int zqEncode(const std::string& name, const std::vector<unsigned char>& rgb, int w, int h) {
  int error = 0;
  ZqFile* f = zqFileNew(name.c_str(), "JPEG", &error);
  if (!f) return error;
  int quality = 75;
  zqFileSetAttribute(f, "JPEGQuality", ZQ_INT, 1, &quality);
  error = zqFileWriteImageInfo(f, w, h, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE);
  if (!error) error = zqFileWriteImageData(f, rgb.data());
  zqFileClose(f);
  return error;
}

std::string sourceFile(int w, int h) {
  std::string name = benchDir() + "/src_" + std::to_string(w) + "x" + std::to_string(h) + ".jpg";
  if (access(name.c_str(), R_OK) != 0) rawEncode(name, picture(w, h), w, h);
  return name;
}

// The plain loop's decoding of the source: what every decode must give.
const std::vector<unsigned char>& expectedDecode(int w, int h) {
  static std::vector<unsigned char> cache[3];
  std::vector<unsigned char>& e = cache[w == 320 ? 0 : w == 1024 ? 1 : 2];
  if (e.empty()) rawDecode(sourceFile(w, h), e);
  return e;
}

// A side's encoded file against the plain loop's, both decoded by the loop.
bool encodedAgrees(benchmark::State& state, const std::string& file, int w, int h) {
  const auto rgb = picture(w, h);
  const std::string reference = benchDir() + "/reference_out.jpg";
  rawEncode(reference, rgb, w, h);
  std::vector<unsigned char> expected, got;
  rawDecode(reference, expected);
  if (access(file.c_str(), R_OK) != 0) {
    state.SkipWithError("no encoded file to compare");
    return false;
  }
  rawDecode(file, got);
  state.counters["bytes"] = double(bvbench::readFile(file).size());
  return bvbench::agree(state, "encoded picture", got.data(), got.size(), expected.data(),
                        expected.size(), 0);
}

void BM_Decode_Ours(benchmark::State& state) {
  int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
  std::string name = sourceFile(w, h);
  std::vector<unsigned char> rgb;
  const auto& expected = expectedDecode(w, h);
  if (zqDecode(name, rgb) || !bvbench::agree(state, "decoded picture", rgb.data(), rgb.size(),
                                             expected.data(), expected.size(), 0)) {
    if (!state.error_occurred()) state.SkipWithError("decode failed");
    return;
  }
  for (auto _ : state)
    if (zqDecode(name, rgb)) state.SkipWithError("decode failed");
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_Decode_Libjpeg(benchmark::State& state) {
  int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
  std::string name = sourceFile(w, h);
  std::vector<unsigned char> rgb;
  // One untimed call, as ours makes its check: the buffer kept from it
  // then serves every timed call on both sides.
  rawDecode(name, rgb);
  for (auto _ : state)
    rawDecode(name, rgb);
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_Decode_Pillow(benchmark::State& state) {
  int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
  std::string name = sourceFile(w, h), raw = benchDir() + "/pil_decoded.raw";
  if (!bvbench::pillowRun(benchDir(), "open('" + raw + "', 'wb').write(Image.open('" + name +
                                          "').tobytes())")) {
    state.SkipWithError("Pillow (python3-pil) is needed as the peer");
    return;
  }
  const auto got = bvbench::readFile(raw);
  const auto& expected = expectedDecode(w, h);
  if (!bvbench::agree(state, "decoded picture", got.data(), got.size(), expected.data(),
                      expected.size(), 0))
    return;
  int n = w * h > 4000000 ? 1 : 50;
  bvbench::reportPillow(
      state, bvbench::pillowTime(benchDir(), "", "im = Image.open('" + name + "'); im.load()", n));
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_Encode_Ours(benchmark::State& state) {
  int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
  auto rgb = picture(w, h);
  std::string name = benchDir() + "/zq_out.jpg";
  if (zqEncode(name, rgb, w, h)) {
    state.SkipWithError("encode failed");
    return;
  }
  if (!encodedAgrees(state, name, w, h)) return;
  for (auto _ : state)
    if (zqEncode(name, rgb, w, h)) state.SkipWithError("encode failed");
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_Encode_Libjpeg(benchmark::State& state) {
  int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
  auto rgb = picture(w, h);
  std::string name = benchDir() + "/raw_out.jpg";
  rawEncode(name, rgb, w, h);
  state.counters["bytes"] = double(bvbench::readFile(name).size());
  for (auto _ : state)
    rawEncode(name, rgb, w, h);
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_Encode_Pillow(benchmark::State& state) {
  int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
  std::string out = benchDir() + "/pil_out.jpg";
  // Pillow encodes the same pixels as the other sides: the picture, not the
  // decoded source (which lost detail to its own encoding).
  std::string raw = benchDir() + "/pil_source.raw";
  {
    const auto rgb = picture(w, h);
    FILE* f = std::fopen(raw.c_str(), "wb");
    if (!f || std::fwrite(rgb.data(), 1, rgb.size(), f) != rgb.size()) {
      if (f) std::fclose(f);
      state.SkipWithError("cannot write the picture for Pillow");
      return;
    }
    std::fclose(f);
  }
  const std::string setup = "im = Image.frombytes('RGB', (" + std::to_string(w) + ", " +
                            std::to_string(h) + "), open('" + raw + "', 'rb').read())";
  const std::string save = "im.save('" + out + "', quality=75)";
  std::remove(out.c_str());
  if (!bvbench::pillowRun(benchDir(), setup + "\n" + save)) {
    state.SkipWithError("Pillow (python3-pil) is needed as the peer");
    return;
  }
  if (!encodedAgrees(state, out, w, h)) return;
  int n = w * h > 4000000 ? 1 : 50;
  bvbench::reportPillow(state, bvbench::pillowTime(benchDir(), setup, save, n));
  state.SetItemsProcessed(state.iterations() * w * h);
}
double fastest(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}
} // namespace

// The machine is shared: each figure is also given as the fastest of its
// repetitions ("_min"); scripts/bench runs the repetitions interleaved.
#define ZQ_BENCH(fn) BENCHMARK(fn)->DenseRange(0, 2)->ComputeStatistics("min", fastest)

ZQ_BENCH(BM_Decode_Ours)->Unit(benchmark::kMillisecond);
ZQ_BENCH(BM_Decode_Libjpeg)->Unit(benchmark::kMillisecond);
ZQ_BENCH(BM_Decode_Pillow)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
ZQ_BENCH(BM_Encode_Ours)->Unit(benchmark::kMillisecond);
ZQ_BENCH(BM_Encode_Libjpeg)->Unit(benchmark::kMillisecond);
ZQ_BENCH(BM_Encode_Pillow)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
