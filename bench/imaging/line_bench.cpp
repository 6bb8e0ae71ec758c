// The line transfer of packed RGB to and from the file's layout, beside a
// memcpy of the same bytes per line (a floor, not a peer doing the same
// work): 1024x768 byte images. Each transfer <name>_Ours has its floor
// <name>_Memcpy, so that scripts/bench_ratios prints the ratio.
#include "imaging/zq.h"
#include "imaging/zq_line.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
constexpr int kWidth = 1024, kHeight = 768;

// One transfer's setup: a descriptor filled in by hand, with no file opened, its line buffer, and
// the user's image. f{} zeroes every field the constructor does not set.
struct Line {
  ZqFile f{};
  std::vector<unsigned char> image;
  Line(int file_mode, int user_mode, bool writing) {
    f.width = kWidth;
    f.height = kHeight;
    f.file_color_mode = file_mode;
    f.user_color_mode = user_mode;
    f.is_new = writing;
    // The init call gets nothing but f, so the size, both modes and the direction have to be in it
    // by now.
    zqFileLineBufferInit(&f);
    image.assign(std::size_t(zqImageDataSize(kWidth, kHeight, user_mode, ZQ_BYTE)), 7);
  }
  // Line owns the line buffer and releases it with free, so a Line must not be copied: both copies
  // would free the same pointer.
  ~Line() { std::free(f.line_buffer); }
};

void transfer(benchmark::State& state, int file_mode, int user_mode, bool writing) {
  Line l(file_mode, user_mode, writing);
  int count = zqFileLineBufferCount(&l.f);
  for (auto _ : state) {
    // Line and plane start again at 0 for each pass over the image; the Inc call advances both,
    // and count transfers make up one pass.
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
  // Bytes are counted on the user's side: an RGBA read counts a fourth byte per pixel, while the
  // memcpy floor counts 1024 * 768 * 3 = 2359296 whatever the transfer.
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

// No user mode below has ZQ_TOPDOWN while every file mode does, so each transfer also turns the
// line order round.
const int kFilePacked = ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN;
struct Transfer {
  int file_mode, user_mode;
  bool writing;
};
const Transfer kReadPackedRgbBottomUp{kFilePacked, ZQ_RGB | ZQ_PACKED, false};
const Transfer kWritePackedRgbBottomUp{kFilePacked, ZQ_RGB | ZQ_PACKED, true};
const Transfer kReadPackedRgbIntoPlanar{kFilePacked, ZQ_RGB, false};
const Transfer kWritePlanarIntoPackedRgb{kFilePacked, ZQ_RGB, true};
const Transfer kReadPackedRgbIntoRgba{kFilePacked, ZQ_RGB | ZQ_PACKED | ZQ_ALPHA, false};
const Transfer kReadGrayIntoPackedRgb{ZQ_GRAY | ZQ_TOPDOWN, ZQ_RGB | ZQ_PACKED, false};
const Transfer kReadCmykIntoPackedRgb{ZQ_CMYK | ZQ_PACKED | ZQ_TOPDOWN, ZQ_RGB | ZQ_PACKED, false};

void BM_Line_Ours(benchmark::State& s, const Transfer* t) {
  transfer(s, t->file_mode, t->user_mode, t->writing);
}
// The transfer is ignored, as the floor is the same for all; the parameter lets the pair macro
// register both functions with the same arguments.
void BM_Line_Memcpy(benchmark::State& s, const Transfer*) {
  BM_Memcpy(s);
}
} // namespace

// The name serves twice: ReadGrayIntoPackedRgb becomes the case's label and, with a k in front,
// the constant whose address is passed. A new case needs a constant named that way.
#define LINE_PAIR(name)                                                                            \
  BENCHMARK_CAPTURE(BM_Line_Ours, name, &k##name);                                                 \
  BENCHMARK_CAPTURE(BM_Line_Memcpy, name, &k##name)

LINE_PAIR(ReadPackedRgbBottomUp);
LINE_PAIR(WritePackedRgbBottomUp);
LINE_PAIR(ReadPackedRgbIntoPlanar);
LINE_PAIR(WritePlanarIntoPackedRgb);
LINE_PAIR(ReadPackedRgbIntoRgba);
LINE_PAIR(ReadGrayIntoPackedRgb);
LINE_PAIR(ReadCmykIntoPackedRgb);

BENCHMARK_MAIN();
