// The renderer's stages, shared by the plain render and the scene render.
#pragma once

#include "synth/pattern.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth_internal {

// xorshift64*: small, fast and the same on every machine.
struct Rng {
  uint64_t s;
  explicit Rng(uint32_t seed)
      : s(0x9E3779B97F4A7C15ull ^ (uint64_t(seed) * 0xD1B54A32D192ED03ull)) {
    if (s == 0) s = 1;
  }
  uint64_t next() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s * 0x2545F4914F6CDD1Dull;
  }
  double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); } // [0, 1)
  double gauss() {
    double u1 = uniform(), u2 = uniform();
    if (u1 < 1e-300) u1 = 1e-300;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
  }
};

// Per-pixel albedo of the paper and of the desk around it; null: the
// options' flat grey levels.
struct Albedo {
  const double* paper = nullptr;
  const double* desk = nullptr;
};

bool finiteCamera(const SynthCamera* c);

// The pattern plane's homography, pattern point (x, y, 1) to image.
void planeHomography(const SynthCamera* cam, double H[9]);

// The camera centre in the pattern frame, -R^T T.
void cameraCentre(const SynthCamera* cam, double C[3]);

// Buffers of the calling thread, reused from frame to frame.
struct Scratch {
  std::vector<double> grey, blurred, line, cover;
  std::vector<double> light; // lightFactors' table and what it was made for
  double lightKey[5] = {};
  std::vector<uint16_t> mask;
  std::vector<int> held; // blur: the picture row each row of its ring holds
};
Scratch& scratch();

bool usableArguments(const SynthModel* model, const SynthCamera* cam, const SynthRenderOptions* opt,
                     int width, int height, const uint8_t* rgb, size_t capacity);

// The picture before the optics, in linear grey levels: paper, desk, lines,
// clutter (which draws from rng) and shapes, times the light's slope and
// vignette.
void drawLit(const SynthModel* model, const SynthCamera* cam, const SynthRenderOptions* opt,
             int width, int height, const Albedo& albedo, std::vector<double>& g, Rng& rng);

// Separable Gaussian of standard deviation sigma, mirrored at the border.
void blur(std::vector<double>& g, int width, int height, double sigma);

// Tabled sensor noise (noiseTable): each draw of the generator gives
// kNormalPerDraw normal deviates of kNormalBits bits each, looked up in a
// table of the normal distribution's quantiles (no logarithm or cosine per
// pixel).
constexpr int kNormalBits = 12, kNormalTableSize = 1 << kNormalBits,
              kNormalPerDraw = 64 / kNormalBits;
const double* normalTable();

// The sensor: noise from rng, rounding, grey into R, G and B.
void expose(const std::vector<double>& g, const SynthRenderOptions* opt, Rng& rng, uint8_t* rgb);

// The lens and sheet geometry of the options (pattern.h); `on` when either
// is set.
struct Warp {
  bool on = false;
  double k1 = 0, bend = 0;
  double x0 = 0, x1 = 0; // the paper's extent along the pattern's x
};
Warp warpOf(const SynthModel* model, const SynthRenderOptions* opt);

// The flat pinhole picture's canvas: the frame widened by `margin` on every
// side (the camera's principal point moved with it), so that every frame
// pixel's source lies inside. `ok` false when the lens's field cannot be
// covered.
struct Field {
  bool ok = false;
  int margin = 0, width = 0, height = 0;
  SynthCamera camera{};
};
Field fieldOf(const Warp& w, const SynthCamera& cam, int width, int height);

// The point of the flat pinhole picture (of cam) that frame pixel (u, v)
// shows; false when the lens does not reach it or the ray misses the sheet.
bool sourceOf(const Warp& w, const SynthCamera& cam, double u, double v, double* su, double* sv);
// Where the print point (x, y) is seen in the frame; false as synthSeen.
bool seenAt(const Warp& w, const SynthCamera& cam, double x, double y, double* u, double* v);

// The frame (width x height) from the field's picture, bilinearly.
void resample(const Warp& w, const SynthCamera& cam, const Field& field,
              const std::vector<double>& wide, int width, int height, std::vector<double>& out);

} // namespace synth_internal
