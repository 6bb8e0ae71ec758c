// One frame of the pattern renderer, ours beside the earlier renderer (the
// peer, kept whole in tests/synth/reference_render.h): the virtual camera's
// look at its own poses (320 x 240 and 640 x 480), and the busy desk of
// synthDeskOptions. Both sides draw the same frame; their noise-free
// pictures are compared first (they differ at most in a subsample at a
// line's edge). The virtual camera asks for tabled noise, which the peer
// does not know: it draws Box-Muller noise as it always did; the desk
// frames draw Box-Muller noise on both sides. The counter core_at_30fps is the share of one core
// that drawing 30 such frames a second takes.
#include "bench/bench_agree.h"
#include "platform/cameras_testing.h"
#include "synth/pattern.h"
#include "tests/synth/reference_render.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using Renderer = int (*)(const SynthModel*, const SynthCamera*, const SynthRenderOptions*, int, int,
                         uint8_t*, size_t);

enum Look { kVirtual, kDesk };

void setup(Look look, long frame, int width, int height, SynthCamera* cam, SynthRenderOptions* o) {
  bvVirtualCameraPose(0, frame, width, height, cam);
  if (look == kVirtual)
    bvVirtualCameraLook(0, frame, o);
  else
    synthDeskOptions(o, uint32_t(frame + 1));
}

bool agreeWithOtherSide(benchmark::State& st, Look look, int width, int height) {
  SynthModel m;
  synthBuiltinModel(&m);
  SynthCamera cam;
  SynthRenderOptions o;
  setup(look, 100, width, height, &cam, &o);
  o.noiseSigma = 0;
  std::vector<uint8_t> ours(size_t(width) * size_t(height) * 3), peer(ours.size());
  synthRender(&m, &cam, &o, width, height, ours.data(), ours.size());
  synth_reference::render(&m, &cam, &o, width, height, peer.data(), peer.size());
  return bvbench::agree(st, "noise-free frame", ours.data(), ours.size(), peer.data(), peer.size(),
                        (o.background - o.ink) / 16 + 1);
}

void frames(benchmark::State& st, Renderer render, Look look) {
  const int width = int(st.range(0)), height = width * 3 / 4;
  if (!agreeWithOtherSide(st, look, width, height)) return;
  SynthModel m;
  synthBuiltinModel(&m);
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  // Poses along the camera's drift, made before the clock runs.
  std::vector<SynthCamera> cams(64);
  std::vector<SynthRenderOptions> looks(cams.size());
  for (size_t k = 0; k < cams.size(); ++k)
    setup(look, long(k) * 7, width, height, &cams[k], &looks[k]);
  render(&m, &cams[0], &looks[0], width, height, rgb.data(), rgb.size()); // untimed first call
  size_t k = 0;
  for (auto _ : st) {
    render(&m, &cams[k % cams.size()], &looks[k % cams.size()], width, height, rgb.data(),
           rgb.size());
    benchmark::DoNotOptimize(rgb.data());
    ++k;
  }
  st.counters["core_at_30fps"] = benchmark::Counter(
      double(st.iterations()) / 30.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_VirtualFrame_Ours(benchmark::State& st) {
  frames(st, synthRender, kVirtual);
}
void BM_VirtualFrame_Before(benchmark::State& st) {
  frames(st, synth_reference::render, kVirtual);
}
void BM_DeskFrame_Ours(benchmark::State& st) {
  frames(st, synthRender, kDesk);
}
void BM_DeskFrame_Before(benchmark::State& st) {
  frames(st, synth_reference::render, kDesk);
}
BENCHMARK(BM_VirtualFrame_Ours)->Arg(320)->Arg(640)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VirtualFrame_Before)->Arg(320)->Arg(640)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeskFrame_Ours)->Arg(320)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeskFrame_Before)->Arg(320)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
