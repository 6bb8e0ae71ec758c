// 100 000 lines and 10 000 polygons written to a metafile: our CGM canvas
// (binary and clear text) against GNU libplot's CGM plotter (binary and
// clear text). Times are per primitive.
#include <benchmark/benchmark.h>
#include <plot.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/bench_scratch.h"
#include "cgm/cgm.h"
#include "graphics/rz.h"

namespace {

// Lines outnumber polygons ten to one, so compare a line row with a polygon row by items per
// second, not by time per iteration.
constexpr int kLines = 100000;
constexpr int kPolygons = 10000;

std::string outPath(const char* tag) {
  return bvbench::scratchDir("cgm_write") + "/" + tag + ".cgm";
}

// Each iteration writes one whole metafile, from creating the canvas to killing it, so set-up and
// closing are timed too, spread over count primitives.
void ours(benchmark::State& state, const char* options, bool polygons) {
  const std::string path = outPath("ours");
  const std::string data = path + " 1000x1000 " + options;
  const int count = polygons ? kPolygons : kLines;
  for (auto _ : state) {
    RzCanvas* c = rzCreateCanvas(rzContextCgm(), const_cast<char*>(data.c_str()));
    if (!c) {
      // SkipWithError only marks the run as failed; without the return the null canvas would reach
      // rzActivate.
      state.SkipWithError("no CGM canvas");
      return;
    }
    rzActivate(c);
    for (int i = 0; i < count; ++i) {
      // Spreads the primitives without a random generator: i = 1000 gives x = 3 and y = 7000 % 991
      // = 63. As 997 and 991 are different primes, no start point repeats within 100000 steps.
      // libplot() uses the same formula and must stay in step.
      const int x = i % 997, y = (i * 7) % 991;
      if (polygons) {
        rzBegin(RZ_POLY_FILL);
        rzVertex(x, y);
        rzVertex(x + 5, y + 1);
        rzVertex(x + 3, y + 6);
        rzVertex(x, y + 4);
        rzEnd();
      } else {
        rzLine(x, y, x + 3, y + 2);
      }
    }
    rzKillCanvas(c);
  }
  state.SetItemsProcessed(state.iterations() * count);
  std::remove(path.c_str());
}

void libplot(benchmark::State& state, const char* encoding, bool polygons) {
  const std::string path = outPath("libplot");
  const int count = polygons ? kPolygons : kLines;
  for (auto _ : state) {
    // Mode "wb" truncates, so each iteration rewrites the file instead of growing it.
    FILE* out = std::fopen(path.c_str(), "wb");
    plPlotterParams* params = pl_newplparams();
    // Parameters are read when the plotter is created, so they must be set before pl_newpl_r.
    pl_setplparam(params, "CGM_ENCODING", const_cast<char*>(encoding));
    pl_setplparam(params, "CGM_MAX_VERSION", const_cast<char*>("1"));
    plPlotter* p = pl_newpl_r("cgm", nullptr, out, stderr, params);
    if (!p || pl_openpl_r(p) < 0) {
      state.SkipWithError("no libplot CGM plotter");
      return;
    }
    // Maps user coordinates 0 to 1000 onto the page, matching the 1000x1000 given to our canvas.
    pl_fspace_r(p, 0, 0, 1000, 1000);
    for (int i = 0; i < count; ++i) {
      const double x = i % 997, y = (i * 7) % 991;
      if (polygons) {
        pl_fmove_r(p, x, y);
        pl_fcont_r(p, x + 5, y + 1);
        pl_fcont_r(p, x + 3, y + 6);
        pl_fcont_r(p, x, y + 4);
        // Returns to the first vertex, closing the outline before the path ends.
        pl_fcont_r(p, x, y);
        pl_endpath_r(p);
      } else {
        pl_fline_r(p, x, y, x + 3, y + 2);
        pl_endpath_r(p);
      }
    }
    // The plotter writes to out, so it is closed and deleted before the stream.
    pl_closepl_r(p);
    pl_deletepl_r(p);
    pl_deleteplparams(params);
    std::fclose(out);
  }
  state.SetItemsProcessed(state.iterations() * count);
  std::remove(path.c_str());
}

void BinaryLines_Ours(benchmark::State& s) {
  ours(s, "", false);
}
void TextLines_Ours(benchmark::State& s) {
  ours(s, "-t", false);
}
void BinaryPolygons_Ours(benchmark::State& s) {
  ours(s, "", true);
}
void TextPolygons_Ours(benchmark::State& s) {
  ours(s, "-t", true);
}
void BinaryLines_Libplot(benchmark::State& s) {
  libplot(s, "binary", false);
}
void TextLines_Libplot(benchmark::State& s) {
  libplot(s, "clear_text", false);
}
void BinaryPolygons_Libplot(benchmark::State& s) {
  libplot(s, "binary", true);
}
void TextPolygons_Libplot(benchmark::State& s) {
  libplot(s, "clear_text", true);
}

// The time shown is for a whole file of primitives; SetItemsProcessed adds the rate per primitive.
BENCHMARK(BinaryLines_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BinaryLines_Libplot)->Unit(benchmark::kMillisecond);
BENCHMARK(TextLines_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(TextLines_Libplot)->Unit(benchmark::kMillisecond);
BENCHMARK(BinaryPolygons_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BinaryPolygons_Libplot)->Unit(benchmark::kMillisecond);
BENCHMARK(TextPolygons_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(TextPolygons_Libplot)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
