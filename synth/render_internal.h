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

bool usableArguments(const SynthModel* model, const SynthCamera* cam, const SynthRenderOptions* opt,
                     int width, int height, const uint8_t* rgb, size_t capacity);

// The picture before the optics, in linear grey levels: paper, desk, lines,
// clutter (which draws from rng) and shapes, times the light's slope and
// vignette.
void drawLit(const SynthModel* model, const SynthCamera* cam, const SynthRenderOptions* opt,
             int width, int height, const Albedo& albedo, std::vector<double>& g, Rng& rng);

// Separable Gaussian of standard deviation sigma, mirrored at the border.
void blur(std::vector<double>& g, int width, int height, double sigma);

// The sensor: noise from rng, rounding, grey into R, G and B.
void expose(const std::vector<double>& g, const SynthRenderOptions* opt, Rng& rng, uint8_t* rgb);

} // namespace synth_internal
