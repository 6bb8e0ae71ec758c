// The line transfer of packed RGB to and from the file's layout, beside a
// memcpy of the same bytes per line: 1024x768 byte images.
#include "imaging/zq.h"
#include "imaging/zq_line.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
constexpr int kWidth = 1024, kHeight = 768;

struct Line {
  ZqFile f{};
  std::vector<unsigned char> image;
  Line(int file_mode, int user_mode, bool writing) {
    f.width = kWidth;
    f.height = kHeight;
    f.file_color_mode = file_mode;
    f.user_color_mode = user_mode;
    f.is_new = writing;
    zqFileLineBufferInit(&f);
    image.assign(std::size_t(zqImageDataSize(kWidth, kHeight, user_mode, ZQ_BYTE)), 7);
  }
  ~Line() { std::free(f.line_buffer); }
};

void transfer(benchmark::State& state, int file_mode, int user_mode, bool writing) {
  Line l(file_mode, user_mode, writing);
  int count = zqFileLineBufferCount(&l.f);
  for (auto _ : state) {
    int line = 0, plane = 0;
    for (int i = 0; i < count; ++i) {
      if (writing)
        zqFileLineBufferWrite(&l.f, l.image.data(), line, plane);
      else
        zqFileLineBufferRead(&l.f, l.image.data(), line, plane);
      zqFileLineBufferInc(&l.f, &line, &plane);
    }
    benchmark::DoNotOptimize(l.image.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(l.image.size()));
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<unsigned char> image(std::size_t(kWidth) * kHeight * 3, 7),
      line(std::size_t(kWidth) * 3);
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y)
      std::memcpy(&image[std::size_t(kHeight - 1 - y) * line.size()], line.data(), line.size());
    benchmark::DoNotOptimize(image.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(image.size()));
}

const int kFilePacked = ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN;
void BM_ReadPackedRgbBottomUp(benchmark::State& s) {
  transfer(s, kFilePacked, ZQ_RGB | ZQ_PACKED, false);
}
void BM_WritePackedRgbBottomUp(benchmark::State& s) {
  transfer(s, kFilePacked, ZQ_RGB | ZQ_PACKED, true);
}
void BM_ReadPackedRgbIntoPlanar(benchmark::State& s) {
  transfer(s, kFilePacked, ZQ_RGB, false);
}
void BM_WritePlanarIntoPackedRgb(benchmark::State& s) {
  transfer(s, kFilePacked, ZQ_RGB, true);
}
void BM_ReadPackedRgbIntoRgba(benchmark::State& s) {
  transfer(s, kFilePacked, ZQ_RGB | ZQ_PACKED | ZQ_ALPHA, false);
}
void BM_ReadGrayIntoPackedRgb(benchmark::State& s) {
  transfer(s, ZQ_GRAY | ZQ_TOPDOWN, ZQ_RGB | ZQ_PACKED, false);
}
void BM_ReadCmykIntoPackedRgb(benchmark::State& s) {
  transfer(s, ZQ_CMYK | ZQ_PACKED | ZQ_TOPDOWN, ZQ_RGB | ZQ_PACKED, false);
}
} // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_ReadPackedRgbBottomUp);
BENCHMARK(BM_WritePackedRgbBottomUp);
BENCHMARK(BM_ReadPackedRgbIntoPlanar);
BENCHMARK(BM_WritePlanarIntoPackedRgb);
BENCHMARK(BM_ReadPackedRgbIntoRgba);
BENCHMARK(BM_ReadGrayIntoPackedRgb);
BENCHMARK(BM_ReadCmykIntoPackedRgb);

BENCHMARK_MAIN();
