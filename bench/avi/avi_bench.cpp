// Writing and reading 300 frames of 320 x 240 packed RGB, uncompressed and
// Motion JPEG, through the imaging library's AVI format, beside ffmpeg
// doing the same job from its command line (one thread, the same frames,
// the same folder). The ffmpeg figures include starting the process, so
// each also reports its cost per frame over the whole run.
#include "imaging/zq.h"
#include "imaging/zq_format_factories.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
constexpr int W = 320, H = 240, N = 300;

struct Work {
  std::string dir;
  std::vector<std::vector<unsigned char>> frames;
  Work() {
    char pattern[] = "/tmp/bivista-avi-bench-XXXXXX";
    char* made = mkdtemp(pattern);
    dir = made ? made : "/tmp";
    zqFormatAviRegister();
    std::FILE* raw = std::fopen((dir + "/frames.rgb").c_str(), "wb");
    for (int k = 0; k < N; ++k) {
      std::vector<unsigned char> p(std::size_t(W) * H * 3);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          unsigned char* q = &p[(std::size_t(y) * W + std::size_t(x)) * 3];
          q[0] = (unsigned char)(x * 255 / (W - 1));
          q[1] = (unsigned char)(y * 255 / (H - 1));
          q[2] =
              (unsigned char)(127.5 + 127.0 * std::cos((x - 11.0 * k) * 0.05) * std::cos(y * 0.04));
        }
      // ffmpeg reads rows top first; the library's buffers are bottom first.
      if (raw)
        for (int y = H - 1; y >= 0; --y)
          std::fwrite(&p[std::size_t(y) * W * 3], 1, std::size_t(W) * 3, raw);
      frames.push_back(std::move(p));
    }
    if (raw) std::fclose(raw);
  }
  ~Work() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Work& work() {
  static Work w;
  return w;
}

const char* compressionOf(int mjpeg) {
  return mjpeg ? "MJPG" : "NONE";
}

void perFrame(benchmark::State& state) {
  state.counters["per_frame"] = benchmark::Counter(
      double(N), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

bool writeOurs(const std::string& name, int mjpeg) {
  int err = 0;
  ZqFile* f = zqFileNew(name.c_str(), "AVI", &err);
  if (!f) return false;
  zqFileSetCompression(f, compressionOf(mjpeg));
  bool ok = zqFileWriteImageInfo(f, W, H, ZQ_RGB | ZQ_PACKED, ZQ_BYTE) == 0;
  for (int k = 0; ok && k < N; ++k)
    ok = zqFileWriteImageData(f, work().frames[std::size_t(k)].data()) == 0;
  zqFileClose(f);
  return ok;
}

void BM_OursWrite(benchmark::State& state) {
  std::string name = work().dir + "/ours_" + compressionOf(int(state.range(0))) + ".avi";
  for (auto _ : state)
    if (!writeOurs(name, int(state.range(0)))) state.SkipWithError("write failed");
  perFrame(state);
}

void BM_OursRead(benchmark::State& state) {
  std::string name = work().dir + "/ours_" + compressionOf(int(state.range(0))) + ".avi";
  if (!writeOurs(name, int(state.range(0)))) state.SkipWithError("write failed");
  std::vector<unsigned char> buf(std::size_t(W) * H * 3);
  for (auto _ : state) {
    int err = 0;
    ZqFile* f = zqFileOpen(name.c_str(), &err);
    if (!f) {
      state.SkipWithError("open failed");
      break;
    }
    bool ok =
        f->image_count == N && zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr) == 0;
    for (int k = 0; ok && k < N; ++k)
      ok = zqFileReadImageData(f, buf.data(), 0, ZQ_PACKED) == 0;
    zqFileClose(f);
    if (!ok) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(buf.data());
  }
  perFrame(state);
}

std::string ffmpegEncode(int mjpeg) {
  return mjpeg ? "-c:v mjpeg -q:v 4" : "-c:v rawvideo -pix_fmt bgr24";
}

bool ffmpegWrite(const std::string& name, int mjpeg) {
  std::string cmd = "/usr/bin/ffmpeg -nostdin -v error -y -threads 1 -f rawvideo -pix_fmt rgb24 -s "
                    "320x240 -r 15 -i '" +
                    work().dir + "/frames.rgb' -threads 1 " + ffmpegEncode(mjpeg) + " '" + name +
                    "'";
  return std::system(cmd.c_str()) == 0;
}

void BM_FfmpegWrite(benchmark::State& state) {
  std::string name = work().dir + "/ffmpeg_" + compressionOf(int(state.range(0))) + ".avi";
  for (auto _ : state)
    if (!ffmpegWrite(name, int(state.range(0)))) state.SkipWithError("ffmpeg failed");
  perFrame(state);
}

void BM_FfmpegRead(benchmark::State& state) {
  std::string name = work().dir + "/ffmpeg_" + compressionOf(int(state.range(0))) + ".avi";
  if (!ffmpegWrite(name, int(state.range(0)))) state.SkipWithError("ffmpeg failed");
  std::string cmd = "/usr/bin/ffmpeg -nostdin -v error -threads 1 -i '" + name +
                    "' -threads 1 -f rawvideo -pix_fmt rgb24 -y /dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("ffmpeg failed");
  perFrame(state);
}
} // namespace

BENCHMARK(BM_OursWrite)
    ->ArgName("mjpeg")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FfmpegWrite)
    ->ArgName("mjpeg")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_OursRead)
    ->ArgName("mjpeg")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FfmpegRead)
    ->ArgName("mjpeg")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
