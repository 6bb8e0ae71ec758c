// Playing a binary metafile of about 10 MB of polylines and filled polygons
// onto a 640 x 480 memory RGB canvas, in megabytes of metafile per second,
// beside a plain loop that reads the same file element by element (header,
// long form, partitions, parameter bytes) and does nothing with them. Two
// files: plot-like shapes (segments and polygons of a few pixels, as plots
// of sampled data are) and large ones (tens of pixels), since the canvas's
// pixel work, not the reading, sets the pace.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "cgm/cgm.h"
#include "graphics/rz.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr size_t kTarget = 10u << 20;

using Bytes = std::vector<unsigned char>;

void put16(Bytes& b, int v) {
  b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
  b.push_back(static_cast<unsigned char>(v & 0xFF));
}

void element(Bytes& out, int cls, int id, const Bytes& p) {
  const int word = (cls << 12) | (id << 5);
  if (p.size() < 31) {
    put16(out, word | static_cast<int>(p.size()));
  } else {
    put16(out, word | 31);
    put16(out, static_cast<int>(p.size())); // every element here fits one partition
  }
  out.insert(out.end(), p.begin(), p.end());
  if (p.size() & 1) out.push_back(0);
}

// Shapes spread over the picture, each step up to `reach` VDC units; VDC
// 0..32767 maps onto the 480-pixel height (68 units a pixel).
std::string makeMetafile(int reach, int linePoints, const char* tag, bool hidden = false) {
  Bytes out;
  Bytes p = {4, 'b', 'e', 'n', 'c'};
  element(out, 0, 1, p);
  element(out, 0, 3, {1, 'p'});
  p.clear();
  if (hidden) // an extent beside every shape: each is read, mapped, boxed and dropped
    put16(p, -32768), put16(p, -32768), put16(p, -30000), put16(p, -30000);
  else
    put16(p, 0), put16(p, 0), put16(p, 32767), put16(p, 32767);
  element(out, 2, 6, p);
  element(out, 0, 4, {});
  p.clear();
  put16(p, 1);
  element(out, 5, 22, p); // solid interiors
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> where(0, 30000), step(-reach, reach), colour(1, 63);
  int n = 0;
  while (out.size() < kTarget) {
    element(out, 5, n % 2 ? 23 : 4, {static_cast<unsigned char>(colour(rng))});
    p.clear();
    int x = where(rng), y = where(rng);
    const int points = n % 2 ? 4 : linePoints;
    for (int i = 0; i < points; ++i) {
      put16(p, x), put16(p, y);
      x = std::min(32767, std::max(0, x + step(rng)));
      y = std::min(32767, std::max(0, y + step(rng)));
    }
    element(out, 4, n % 2 ? 7 : 1, p); // polygon or polyline
    ++n;
  }
  element(out, 0, 5, {});
  element(out, 0, 2, {});
  const std::string path = "/tmp/bench_cgm_play_" + std::to_string(getpid()) + "_" + tag + ".cgm";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
  return path;
}

// Plot-like: 32-point polylines of 1 to 3 pixel steps, polygons of a few pixels.
const std::string& plotMetafile() {
  static const std::string path = makeMetafile(200, 32, "plot");
  return path;
}

// Large: 8-point polylines of up to 22-pixel steps, polygons of tens of pixels.
const std::string& largeMetafile() {
  static const std::string path = makeMetafile(1500, 8, "large");
  return path;
}

// The plot-like shapes outside the picture: reading and mapping without pixels.
const std::string& hiddenMetafile() {
  static const std::string path = makeMetafile(200, 32, "hidden", true);
  return path;
}

const std::string& metafile(int which) {
  return which == 0 ? plotMetafile() : which == 1 ? largeMetafile() : hiddenMetafile();
}

long fileSize(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  const long n = std::ftell(f);
  std::fclose(f);
  return n;
}

void BM_PlayOntoMemoryRgb(benchmark::State& state) {
  const std::string& path = metafile(static_cast<int>(state.range(0)));
  std::vector<unsigned char> r(kW * kH), g(kW * kH), b(kW * kH);
  char text[128];
  std::snprintf(text, sizeof text, "%dx%d %p %p %p", kW, kH, (void*)r.data(), (void*)g.data(),
                (void*)b.data());
  RzCanvas* canvas = rzCreateCanvas(rzContextImageRGB(), text);
  rzActivate(canvas);
  for (auto _ : state) {
    const int result = rzPlay(rzContextCgm(), 0, kW - 1, 0, kH - 1, (void*)path.c_str());
    benchmark::DoNotOptimize(result);
  }
  rzKillCanvas(canvas);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fileSize(path));
}

// The peer: every element's header, long-form word, partitions and
// parameter bytes read through stdio into one buffer, nothing interpreted.
void BM_PlainElementLoop(benchmark::State& state) {
  const std::string& path = metafile(static_cast<int>(state.range(0)));
  std::vector<unsigned char> params(1 << 16);
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    long elements = 0, sum = 0;
    for (;;) {
      const int hi = getc_unlocked(f), lo = hi == EOF ? EOF : getc_unlocked(f);
      if (lo == EOF) break;
      unsigned len = static_cast<unsigned>(((hi << 8) | lo) & 31);
      bool more = false;
      if (len == 31) {
        const int a = getc_unlocked(f), c = getc_unlocked(f);
        if (c == EOF) break;
        const unsigned word = static_cast<unsigned>((a << 8) | c);
        more = word & 0x8000;
        len = word & 0x7FFF;
      }
      for (;;) {
        if (std::fread(params.data(), 1, len + (len & 1), f) != len + (len & 1)) break;
        sum += params[0];
        if (!more) break;
        const int a = getc_unlocked(f), c = getc_unlocked(f);
        if (c == EOF) break;
        const unsigned word = static_cast<unsigned>((a << 8) | c);
        more = word & 0x8000;
        len = word & 0x7FFF;
      }
      ++elements;
    }
    std::fclose(f);
    benchmark::DoNotOptimize(elements);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fileSize(path));
}

// Argument 0: plot-like shapes; 1: large shapes; 2: plot-like shapes that
// all lie outside the picture.
BENCHMARK(BM_PlayOntoMemoryRgb)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_PlainElementLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::remove(plotMetafile().c_str());
  std::remove(largeMetafile().c_str());
  std::remove(hiddenMetafile().c_str());
  benchmark::Shutdown();
  return 0;
}
