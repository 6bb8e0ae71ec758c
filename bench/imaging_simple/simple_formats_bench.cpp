// Read and write of a 4096 x 4096 RGB picture as PNM, TGA, PCX, SGI and
// Sun raster through the imaging library, and the same files through
// Pillow (timed inside Python, start-up excluded, the median of five runs
// reported as manual time; decoding ends with Pillow's loaded image).
// KRN and OML have no counterpart in Pillow. All of these are lossless, so
// before timing each side's output must equal the picture exactly
// (tolerance 0): a written file as the other library reads it (ours read by
// Pillow, Pillow's by ours), a read picture as it is.
#include "imaging/zq.h"

#include <benchmark/benchmark.h>

#include "bench/bench_agree.h"
#include "bench/bench_pillow.h"
#include "bench/bench_scratch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

int readOurs(const std::string& name, std::vector<unsigned char>& out) {
  int err = 0;
  ZqFile* file = zqFileOpen(name.c_str(), &err);
  if (!file) return err ? err : 1;
  err = zqFileReadImageInfo(file, 0, nullptr, nullptr, nullptr, nullptr);
  if (!err) err = zqFileReadImageDataAs(file, out.data(), ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE);
  zqFileClose(file);
  return err;
}

bool samePicture(benchmark::State& state, const char* what, const std::vector<unsigned char>& got) {
  return bvbench::agree(state, what, got.data(), got.size(), picture().data(), picture().size(), 0);
}

// A file as the library reads it, against the picture.
bool oursReads(benchmark::State& state, const std::string& name) {
  std::vector<unsigned char> got(picture().size());
  if (readOurs(name, got)) {
    state.SkipWithError("the library cannot read the file");
    return false;
  }
  return samePicture(state, "file as the library reads it", got);
}

// A file as Pillow reads it (as R, G, B), against the picture.
bool pillowReads(benchmark::State& state, const std::string& name) {
  const std::string raw = dir() + "/pillow_read.raw";
  if (!bvbench::pillowRun(dir(), "open('" + raw + "', 'wb').write(Image.open('" + name +
                                     "').convert('RGB').tobytes())")) {
    state.SkipWithError("Pillow (python3-pil) is needed as the peer");
    return false;
  }
  std::ifstream in(raw, std::ios::binary);
  const std::vector<unsigned char> got{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
  return samePicture(state, "file as Pillow reads it", got);
}

void BM_WriteOurs(benchmark::State& state, const Format* f) {
  std::string name = dir() + "/w_" + f->label + "." + f->ext;
  if (writeOurs(*f, name)) {
    state.SkipWithError("write failed");
    return;
  }
  if (!pillowReads(state, name)) return;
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
  if (!oursReads(state, name)) return;
  std::vector<unsigned char> out(picture().size());
  for (auto _ : state) {
    if (readOurs(name, out)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_ReadPillow(benchmark::State& state, const Format* f) {
  std::string name = fileOf(*f);
  if (writeOurs(*f, name)) {
    state.SkipWithError("write failed");
    return;
  }
  if (!pillowReads(state, name)) return;
  // The files are RGB, which Pillow loads as its own RGB image: no
  // conversion or copy follows the decoding.
  bvbench::reportPillow(
      state, bvbench::pillowTime(dir(), "", "im = Image.open('" + name + "'); im.load()", 1));
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_WritePillow(benchmark::State& state, const Format* f) {
  std::string src = fileOf(*f) + ".src.ppm";
  Format pnm = kFormats[0];
  if (writeOurs(pnm, src)) {
    state.SkipWithError("write failed");
    return;
  }
  std::string out = dir() + "/pillow_" + f->label + "." + f->ext;
  const std::string setup = "im = Image.open('" + src + "'); im.load()";
  const std::string save = "im.save('" + out + "', " + f->pillow_save + ")";
  std::remove(out.c_str());
  if (!bvbench::pillowRun(dir(), setup + "\n" + save)) {
    state.SkipWithError("Pillow (python3-pil) is needed as the peer");
    return;
  }
  if (!oursReads(state, out)) return;
  bvbench::reportPillow(state, bvbench::pillowTime(dir(), setup, save, 1));
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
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
