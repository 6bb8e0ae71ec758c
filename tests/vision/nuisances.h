// What real light and a real camera do to a frame, applied to a rendered
// grey frame: shadows (soft or with a hard straight edge), glare washing part
// of the sheet towards white, depth of field (blur growing across the
// frame), motion blur (the pattern rendered along its motion and averaged)
// and sensor noise on top.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "scenes.h"

namespace nuisances {

using Grey = std::vector<double>;

inline Grey toGrey(const std::vector<uint8_t>& rgb) {
  Grey g(rgb.size() / 3);
  for (size_t p = 0; p < g.size(); ++p)
    g[p] = rgb[3 * p];
  return g;
}

inline void toRgb(const Grey& g, std::vector<uint8_t>& rgb) {
  rgb.resize(3 * g.size());
  for (size_t p = 0; p < g.size(); ++p) {
    long v = std::lround(g[p]);
    v = v < 0 ? 0 : (v > 255 ? 255 : v);
    rgb[3 * p] = rgb[3 * p + 1] = rgb[3 * p + 2] = uint8_t(v);
  }
}

// A shadow beyond the line through (x0, y0) with direction angleDeg (image
// pixels): the light falls to `depth` of itself (0.5: half) over an edge
// of `soft` pixels (a hard edge: about 1).
inline void shadow(Grey& g, double x0, double y0, double angleDeg, double depth, double soft) {
  const double a = angleDeg * M_PI / 180, nx = -std::sin(a), ny = std::cos(a);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const double d = (x - x0) * nx + (y - y0) * ny; // > 0: in the shadow
      const double s = 0.5 * (1 + std::erf(d / (soft > 0.1 ? soft : 0.1)));
      g[size_t(y) * 320 + size_t(x)] *= 1 - (1 - depth) * s;
    }
}

// A bright specular patch at (cx, cy) of standard deviation sigma pixels
// that takes the picture `strength` of the way to white at its centre.
inline void glare(Grey& g, double cx, double cy, double sigma, double strength) {
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      double& v = g[size_t(y) * 320 + size_t(x)];
      v += (255 - v) * strength * std::exp(-0.5 * r2 / (sigma * sigma));
    }
}

// Gaussian blur of standard deviation sigma, mirrored at the border.
inline Grey blurred(const Grey& g, double sigma) {
  if (!(sigma > 0.05)) return g;
  const int r = int(std::ceil(3 * sigma));
  std::vector<double> k(size_t(2 * r + 1));
  double sum = 0;
  for (int i = -r; i <= r; ++i)
    sum += k[size_t(i + r)] = std::exp(-0.5 * i * i / (sigma * sigma));
  for (double& v : k)
    v /= sum;
  auto at = [](int i, int n) { return i < 0 ? -i : (i >= n ? 2 * n - 2 - i : i); };
  Grey t(g.size()), o(g.size());
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      double a = 0;
      for (int i = -r; i <= r; ++i)
        a += k[size_t(i + r)] * g[size_t(y) * 320 + size_t(at(x + i, 320))];
      t[size_t(y) * 320 + size_t(x)] = a;
    }
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      double a = 0;
      for (int i = -r; i <= r; ++i)
        a += k[size_t(i + r)] * t[size_t(at(y + i, 240)) * 320 + size_t(x)];
      o[size_t(y) * 320 + size_t(x)] = a;
    }
  return o;
}

// Depth of field: sharp at row `sharpRow`, blurred by up to maxSigma at the
// far rows (above it), between blurred copies.
inline void depthOfField(Grey& g, double sharpRow, double maxSigma) {
  const double sigmas[4] = {0, maxSigma / 3, 2 * maxSigma / 3, maxSigma};
  Grey levels[4];
  for (int i = 0; i < 4; ++i)
    levels[i] = blurred(g, sigmas[i]);
  for (int y = 0; y < 240; ++y) {
    double s = y > sharpRow ? (y - sharpRow) / (239 - sharpRow) * 3 : 0;
    const int i = s >= 3 ? 2 : int(s);
    const double f = s - i;
    for (int x = 0; x < 320; ++x) {
      const size_t p = size_t(y) * 320 + size_t(x);
      g[p] = (1 - f) * levels[i][p] + f * levels[i + 1 < 4 ? i + 1 : 3][p];
    }
  }
}

// Gaussian sensor noise, the same for the same seed.
inline void noise(Grey& g, double sigma, uint32_t seed) {
  uint64_t s = 0x9E3779B97F4A7C15ull ^ (uint64_t(seed) * 0xD1B54A32D192ED03ull);
  auto next = [&] {
    s ^= s >> 12, s ^= s << 25, s ^= s >> 27;
    return double((s * 0x2545F4914F6CDD1Dull) >> 11) * (1.0 / 9007199254740992.0);
  };
  for (double& v : g) {
    const double u1 = std::fmax(next(), 1e-300), u2 = next();
    v += sigma * std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
  }
}

// The pattern as the shutter sees it while the camera moves from `from` to
// `to`: sharp renders along the way, averaged, with the noise added once.
inline Grey motionBlurred(const scenes::View& from, const scenes::View& to, uint32_t seed,
                          const SynthRenderOptions& options, int steps = 8) {
  SynthRenderOptions o = options;
  const double sigma = o.noiseSigma;
  o.noiseSigma = 0;
  Grey sum(320 * 240, 0.0);
  for (int i = 0; i < steps; ++i) {
    const scenes::View v = scenes::lerp(from, to, (i + 0.5) / steps);
    const scenes::Frame f = scenes::render(v, seed, &o);
    for (size_t p = 0; p < sum.size(); ++p)
      sum[p] += f.rgb[3 * p];
  }
  for (double& v : sum)
    v /= steps;
  noise(sum, sigma, seed);
  return sum;
}

} // namespace nuisances
