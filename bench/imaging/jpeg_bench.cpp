// JPEG decode and encode of 320x240, 1024x768 and 4096x4096 pictures:
// through the imaging library, through a plain libjpeg-turbo loop with the
// same settings (ISLOW DCT, fancy upsampling, quality 75, 4:2:0), and
// through Pillow (timed inside Python, so start-up is excluded, and
// reported here as manual time).
#include "imaging/zq.h"

#include <benchmark/benchmark.h>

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

// Seconds per operation measured by Pillow inside one Python process.
double pillowSeconds(const std::string& code) {
  std::string command =
      "/usr/bin/python3 -c \"import timeit, io\nfrom PIL import Image\n" + code + "\"";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  double seconds = -1;
  if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
  pclose(p);
  return seconds;
}

void BM_Decode_Ours(benchmark::State& state) {
  int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
  std::string name = sourceFile(w, h);
  std::vector<unsigned char> rgb;
  for (auto _ : state)
    if (zqDecode(name, rgb)) state.SkipWithError("decode failed");
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_Decode_Libjpeg(benchmark::State& state) {
  int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
  std::string name = sourceFile(w, h);
  std::vector<unsigned char> rgb;
  for (auto _ : state)
    rawDecode(name, rgb);
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_Decode_Pillow(benchmark::State& state) {
  int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
  std::string name = sourceFile(w, h);
  int n = w * h > 4000000 ? 5 : 100;
  double t = pillowSeconds("def f():\n  im = Image.open('" + name +
                           "'); im.load(); im.tobytes()\nf()\n"
                           "print(min(timeit.repeat(f, number=" +
                           std::to_string(n) + ", repeat=3)) / " + std::to_string(n) + ")");
  if (t <= 0) state.SkipWithError("Pillow (python3-pil) is needed as the peer");
  for (auto _ : state)
    state.SetIterationTime(t);
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_Encode_Ours(benchmark::State& state) {
  int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
  auto rgb = picture(w, h);
  std::string name = benchDir() + "/zq_out.jpg";
  for (auto _ : state)
    if (zqEncode(name, rgb, w, h)) state.SkipWithError("encode failed");
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_Encode_Libjpeg(benchmark::State& state) {
  int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
  auto rgb = picture(w, h);
  std::string name = benchDir() + "/raw_out.jpg";
  for (auto _ : state)
    rawEncode(name, rgb, w, h);
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_Encode_Pillow(benchmark::State& state) {
  int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
  std::string src = sourceFile(w, h), out = benchDir() + "/pil_out.jpg";
  int n = w * h > 4000000 ? 5 : 100;
  double t = pillowSeconds("im = Image.open('" + src +
                           "'); im.load()\n"
                           "f = lambda: im.save('" +
                           out +
                           "', quality=75)\n"
                           "print(min(timeit.repeat(f, number=" +
                           std::to_string(n) + ", repeat=3)) / " + std::to_string(n) + ")");
  if (t <= 0) state.SkipWithError("Pillow (python3-pil) is needed as the peer");
  for (auto _ : state)
    state.SetIterationTime(t);
  state.SetItemsProcessed(state.iterations() * w * h);
}
double fastest(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}
} // namespace

// The machine is shared: each figure is also given as the fastest of its
// repetitions ("_min"), run with random interleaving.
#define ZQ_BENCH(fn) BENCHMARK(fn)->DenseRange(0, 2)->ComputeStatistics("min", fastest)

ZQ_BENCH(BM_Decode_Ours)->Unit(benchmark::kMillisecond);
ZQ_BENCH(BM_Decode_Libjpeg)->Unit(benchmark::kMillisecond);
ZQ_BENCH(BM_Decode_Pillow)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
ZQ_BENCH(BM_Encode_Ours)->Unit(benchmark::kMillisecond);
ZQ_BENCH(BM_Encode_Libjpeg)->Unit(benchmark::kMillisecond);
ZQ_BENCH(BM_Encode_Pillow)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
