// Playing a binary metafile of about 10 MB (and 1 MB, and 128 KB, the size
// LibreOffice is measured at: its import of 1 MB of large shapes took over
// five minutes a run) of polylines and filled polygons
// onto a 640 x 480 memory RGB canvas, in megabytes of metafile per second,
// beside a plain loop that reads the same file element by element (header,
// long form, partitions, parameter bytes) and does nothing with them. Two
// files: plot-like shapes (segments and polygons of a few pixels, as plots
// of sampled data are) and large ones (tens of pixels), since the canvas's
// pixel work, not the reading, sets the pace.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_scratch.h"
#include "cgm/cgm.h"
#include "graphics/rz.h"

extern char** environ;

namespace {

constexpr int kW = 640, kH = 480;
constexpr size_t kLarge = 10u << 20, kSmall = 1u << 20, kTiny = 128u << 10;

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
std::string makeMetafile(int reach, int linePoints, const char* tag, size_t size = kLarge,
                         bool hidden = false) {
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
  while (out.size() < size) {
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
  const std::string path = bvbench::scratchDir("cgm_play") + "/" + tag + ".cgm";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
  return path;
}

// The metafiles by benchmark argument, each made on first use. Plot-like:
// 32-point polylines of 1 to 3 pixel steps, polygons of a few pixels.
// Large: 8-point polylines of up to 22-pixel steps, polygons of tens of
// pixels. Hidden: the plot-like shapes outside the picture (reading and
// mapping without pixels). Then the first megabyte's worth of plot-like and
// large, from the same generator, and their first 128 KB, where LibreOffice
// is measured.
struct MetafileKind {
  int reach, linePoints;
  const char* tag;
  size_t size;
  bool hidden;
};
const MetafileKind kMetafiles[] = {
    {200, 32, "plot", kLarge, false},     {1500, 8, "large", kLarge, false},
    {200, 32, "hidden", kLarge, true},    {200, 32, "plot1m", kSmall, false},
    {1500, 8, "large1m", kSmall, false},  {200, 32, "plot128k", kTiny, false},
    {1500, 8, "large128k", kTiny, false},
};
constexpr int kMetafileCount = int(sizeof kMetafiles / sizeof kMetafiles[0]);

const std::string& metafile(int which) {
  static std::string paths[kMetafileCount];
  std::string& path = paths[which];
  const MetafileKind& k = kMetafiles[which];
  if (path.empty()) path = makeMetafile(k.reach, k.linePoints, k.tag, k.size, k.hidden);
  return path;
}

long fileSize(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  const long n = std::ftell(f);
  std::fclose(f);
  return n;
}

void BM_Play_Ours(benchmark::State& state) {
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
void BM_Play_ElementLoop(benchmark::State& state) {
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

// LibreOffice's headless import of the same file, exported as PNG: the
// whole soffice process from start to exit, timed by hand, with its own
// profile folder (made by a run before timing, so its first-start work is
// left out). Our side plays into memory and writes no PNG; encoding one
// 640 x 480 picture is far below what either side spends.
std::string profileFolder() {
  static const std::string dir = bvbench::scratchDir("cgm_play") + "/soffice";
  return dir;
}

// The running soffice's process group (its own: soffice starts soffice.bin
// beneath it), ended with the program when a signal ends it.
volatile pid_t g_sofficeGroup = 0;
void stopSoffice() {
  if (g_sofficeGroup > 0) kill(-g_sofficeGroup, SIGKILL);
}

int runSoffice(const std::string& file, const std::string& out) {
  static bool registered = false;
  if (!registered) bvbench_exit::add(stopSoffice);
  registered = true;
  const std::string profile = "-env:UserInstallation=file://" + profileFolder();
  const char* argv[] = {"soffice", profile.c_str(), "--headless", "--norestore", "--convert-to",
                        "png",     "--outdir",      out.c_str(),  file.c_str(),  nullptr};
  posix_spawn_file_actions_t a;
  posix_spawn_file_actions_init(&a);
  posix_spawn_file_actions_addopen(&a, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&a, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid;
  const int rc = posix_spawnp(&pid, "soffice", &a, &attr, const_cast<char**>(argv), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&a);
  if (rc != 0) return -1;
  g_sofficeGroup = pid;
  struct Forget {
    ~Forget() { g_sofficeGroup = 0; }
  } forget;
  // A run past the limit (BIVISTA_BENCH_SOFFICE_SECONDS, default 600) is
  // stopped and counted as a failure.
  const char* limitText = std::getenv("BIVISTA_BENCH_SOFFICE_SECONDS");
  const double limit = limitText ? std::atof(limitText) : 600.0;
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return -1;
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > limit) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -2;
    }
    usleep(20000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True when out holds a PNG of the file's name, non-trivial in size.
bool madePng(const std::string& file, const std::string& out) {
  std::string base = file.substr(file.rfind('/') + 1);
  base = base.substr(0, base.rfind('.'));
  FILE* f = std::fopen((out + "/" + base + ".png").c_str(), "rb");
  if (!f) return false;
  unsigned char sig[8] = {};
  const bool png = std::fread(sig, 1, 8, f) == 8 && sig[0] == 0x89 && sig[1] == 'P';
  std::fseek(f, 0, SEEK_END);
  const long n = std::ftell(f);
  std::fclose(f);
  return png && n > 1000;
}

void BM_Play_LibreOffice(benchmark::State& state) {
  const std::string& path = metafile(static_cast<int>(state.range(0)));
  const std::string out = profileFolder() + "_out";
  mkdir(out.c_str(), 0700);
  // One untimed run a file (not a repetition): it makes the profile and
  // checks that the picture comes out.
  static std::vector<std::string> checked;
  if (std::find(checked.begin(), checked.end(), path) == checked.end()) {
    const int first = runSoffice(path, out);
    if (first == -2) {
      state.SkipWithError("soffice did not finish within BIVISTA_BENCH_SOFFICE_SECONDS");
      return;
    }
    if (first != 0 || !madePng(path, out)) {
      state.SkipWithError("soffice (package libreoffice-draw) did not turn the file into a PNG");
      return;
    }
    checked.push_back(path);
  }
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = runSoffice(path, out);
    const auto t1 = std::chrono::steady_clock::now();
    if (rc != 0) {
      state.SkipWithError("soffice failed");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.SetLabel("process start-up included");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fileSize(path));
}

// Argument 0: plot-like shapes; 1: large shapes; 2: plot-like shapes that
// all lie outside the picture (ours only); 3 and 4: 1 MB of plot-like and
// of large shapes; 5 and 6: 128 KB of them.
BENCHMARK(BM_Play_Ours)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_Play_ElementLoop)
    ->Arg(0)
    ->Arg(1)
    ->Arg(3)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
// LibreOffice on the 128 KB files only, three repetitions whatever the run
// asks: each is a whole soffice start.
BENCHMARK(BM_Play_LibreOffice)
    ->Arg(5)
    ->Arg(6)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // The metafiles, soffice's profile and pictures go with the scratch
  // folder, at exit or when a signal ends the program.
  benchmark::Shutdown();
  return 0;
}
