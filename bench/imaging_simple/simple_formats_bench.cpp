// Read and write of a 4096 x 4096 RGB picture as PNM, TGA, PCX, SGI and
// Sun raster through the imaging library, and the same files through
// Pillow (timed inside Python, start-up excluded, the median of five runs
// reported as manual time; decoding ends with Pillow's loaded image).
// KRN and OML have no counterpart in Pillow.
#include "imaging/zq.h"

#include <benchmark/benchmark.h>

#include "bench/bench_scratch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kSide = 4096;

struct Format {
  const char* label;
  const char* format;
  const char* compression;
  const char* ext;
  const char* pillow_save; // arguments of Image.save, or null when Pillow cannot write it
};

const Format kFormats[] = {
    {"PNM", "PNM", "NONE", "ppm", "format='PPM'"},
    {"TGA", "TGA", "NONE", "tga", "format='TGA'"},
    {"TGA_RLE", "TGA", "RLE", "tga", "format='TGA', compression='tga_rle'"},
    {"PCX_RLE", "PCX", "RLE", "pcx", "format='PCX'"},
    {"SGI", "SGI", "NONE", "sgi", "format='SGI'"},
    {"RAS", "RAS", "NONE", "ras", nullptr},
};

std::string dir() {
  return bvbench::scratchDir("simple");
}

// A photo-like picture: gradients with a little noise, so that run-length
// coders meet both runs and changes.
const std::vector<unsigned char>& picture() {
  static std::vector<unsigned char> p;
  if (p.empty()) {
    p.resize(std::size_t(kSide) * kSide * 3);
    unsigned seed = 12345;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        seed = seed * 1103515245u + 12345u;
        unsigned char noise = (seed >> 16) % 8 == 0 ? (unsigned char)((seed >> 20) & 3) : 0;
        unsigned char* px = &p[(std::size_t(y) * kSide + x) * 3];
        px[0] = (unsigned char)((x / 16) + noise);
        px[1] = (unsigned char)((y / 16));
        px[2] = (unsigned char)(((x + y) / 32) & 0xFF);
      }
  }
  return p;
}

int writeOurs(const Format& f, const std::string& name) {
  int err = 0;
  ZqFile* file = zqFileNew(name.c_str(), f.format, &err);
  if (!file) return err ? err : 1;
  zqFileSetCompression(file, f.compression);
  err = zqFileWriteImageInfo(file, kSide, kSide, ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE);
  if (!err) err = zqFileWriteImageData(file, picture().data());
  zqFileClose(file);
  return err;
}

std::string fileOf(const Format& f) {
  return dir() + "/ours_" + f.label + "." + f.ext;
}

void BM_WriteOurs(benchmark::State& state, const Format* f) {
  std::string name = dir() + "/w_" + f->label + "." + f->ext;
  picture();
  for (auto _ : state)
    if (writeOurs(*f, name)) state.SkipWithError("write failed");
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_ReadOurs(benchmark::State& state, const Format* f) {
  std::string name = fileOf(*f);
  if (writeOurs(*f, name)) {
    state.SkipWithError("write failed");
    return;
  }
  std::vector<unsigned char> out(picture().size());
  for (auto _ : state) {
    int err = 0;
    ZqFile* file = zqFileOpen(name.c_str(), &err);
    if (!file || zqFileReadImageInfo(file, 0, nullptr, nullptr, nullptr, nullptr) ||
        zqFileReadImageDataAs(file, out.data(), ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE))
      state.SkipWithError("read failed");
    zqFileClose(file);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

// Runs Pillow code that defines f(); the median of five runs of f in
// elapsed time (returned) and in processor time (in *cpu), which a loaded
// machine disturbs less.
double pillowSeconds(const std::string& code, double* cpu) {
  std::string command = "/usr/bin/python3 -c \"import statistics, time, timeit\nfrom PIL import "
                        "Image\n" +
                        code +
                        "\nfor clock in (time.perf_counter, time.process_time):\n"
                        "  print(statistics.median(timeit.repeat(f, timer=clock, number=1, "
                        "repeat=5)))\"";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  double seconds = -1;
  if (std::fscanf(p, "%lf %lf", &seconds, cpu) != 2) seconds = -1;
  pclose(p);
  return seconds;
}

// Pillow's figures: elapsed time as the manual time, processor time as a
// counter in milliseconds.
void reportPillow(benchmark::State& state, double seconds, double cpu) {
  if (seconds <= 0) state.SkipWithError("Pillow (python3-pil) is needed as the peer");
  for (auto _ : state)
    state.SetIterationTime(seconds);
  state.counters["cpu_ms"] = cpu * 1000;
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_ReadPillow(benchmark::State& state, const Format* f) {
  std::string name = fileOf(*f);
  if (writeOurs(*f, name)) {
    state.SkipWithError("write failed");
    return;
  }
  // The files are RGB, which Pillow loads as its own RGB image: no
  // conversion or copy follows the decoding.
  double cpu = 0;
  double t = pillowSeconds("def f():\n  im = Image.open('" + name + "'); im.load()", &cpu);
  reportPillow(state, t, cpu);
}

void BM_WritePillow(benchmark::State& state, const Format* f) {
  std::string src = fileOf(*f) + ".src.ppm";
  Format pnm = kFormats[0];
  if (writeOurs(pnm, src)) {
    state.SkipWithError("write failed");
    return;
  }
  std::string out = dir() + "/pillow_" + f->label + "." + f->ext;
  double cpu = 0;
  double t = pillowSeconds("im = Image.open('" + src + "'); im.load()\nf = lambda: im.save('" +
                               out + "', " + f->pillow_save + ")",
                           &cpu);
  reportPillow(state, t, cpu);
}

int registerAll() {
  for (const Format& f : kFormats) {
    std::string l = f.label;
    benchmark::RegisterBenchmark(("Read_Ours/" + l).c_str(), BM_ReadOurs, &f)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark(("Read_Pillow/" + l).c_str(), BM_ReadPillow, &f)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Write_Ours/" + l).c_str(), BM_WriteOurs, &f)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    if (f.pillow_save)
      benchmark::RegisterBenchmark(("Write_Pillow/" + l).c_str(), BM_WritePillow, &f)
          ->UseManualTime()
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
  }
  return 0;
}
const int g_registered = registerAll();
} // namespace

BENCHMARK_MAIN();
