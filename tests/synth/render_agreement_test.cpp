// The renderer against its earlier, slower self (reference_render.h): the
// same pictures. Without noise they agree to the byte but for subsamples
// lying within rounding (about 1e-13 px) of a line's edge, which the faster
// stepped distance may put on the other side; so a frame may differ in a
// couple of pixels by a sixteenth of the ink's contrast, never more. The
// same holds with the Box-Muller noise, drawn as before. The tabled noise
// draws other deviates from the same distribution: what it adds to the
// noise-free frame has the Box-Muller noise's histogram.
#include "synth/pattern.h"
#include "tests/synth/reference_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int W = 320, H = 240;

SynthCamera view(double tiltDeg, double rollDeg, double dist, double f = 450) {
  const double a = tiltDeg * M_PI / 180.0;
  double eye[3] = {170 + 40 * std::sin(a), 125 - dist * std::sin(a), -dist * std::cos(a)};
  SynthCamera cam;
  EXPECT_EQ(1, synthLookAt(f, eye, 170, 125, rollDeg, 160, 120, &cam));
  return cam;
}

struct Both {
  std::vector<uint8_t> now = std::vector<uint8_t>(W * H * 3),
                       before = std::vector<uint8_t>(W * H * 3);
};

Both renderBoth(const SynthCamera& cam, const SynthRenderOptions& o) {
  SynthModel m;
  synthBuiltinModel(&m);
  Both b;
  EXPECT_EQ(1, synthRender(&m, &cam, &o, W, H, b.now.data(), b.now.size()));
  EXPECT_EQ(1, synth_reference::render(&m, &cam, &o, W, H, b.before.data(), b.before.size()));
  return b;
}

TEST(SynthAgreement, FramesAreTheEarlierRenderersBytes) {
  struct Look {
    const char* what;
    void (*set)(SynthRenderOptions&);
  } looks[] = {
      {"plain", [](SynthRenderOptions&) {}},
      {"virtual camera",
       [](SynthRenderOptions& o) {
         o.lineWidth = 1.5, o.blurSigma = 0.5, o.background = 210, o.ink = 40;
         o.lightSlope = 0.15, o.lightAngleDeg = 30, o.vignette = 0.1;
       }},
      {"thick and blurred", [](SynthRenderOptions& o) { o.lineWidth = 6, o.blurSigma = 2.2; }},
      {"clutter", [](SynthRenderOptions& o) { o.clutterCount = 12, o.clutterLength = 60; }},
      {"desk", [](SynthRenderOptions& o) { synthDeskOptions(&o, 3), o.noiseSigma = 0; }},
      {"desk with noise", [](SynthRenderOptions& o) { synthDeskOptions(&o, 3); }},
      {"noise and clutter", [](SynthRenderOptions& o) { o.noiseSigma = 4, o.clutterCount = 5; }},
  };
  const double views[][3] = {
      {0, 0, 600}, {35, 0, 600}, {50, -20, 500}, {20, 90, 350}, {60, 7, 900}};
  for (const Look& l : looks)
    for (const auto& v : views) {
      SynthRenderOptions o;
      synthDefaultOptions(&o);
      l.set(o);
      const Both b = renderBoth(view(v[0], v[1], v[2]), o);
      int differ = 0, worst = 0;
      for (size_t p = 0; p < b.now.size(); p += 3) {
        const int d = std::abs(int(b.now[p]) - int(b.before[p]));
        differ += d != 0;
        worst = std::max(worst, d);
      }
      EXPECT_LE(differ, 2) << l.what << " tilt " << v[0];
      EXPECT_LE(worst, (o.background - o.ink) / 16 + 1) << l.what << " tilt " << v[0];
    }
}

TEST(SynthAgreement, TabledNoiseHasTheBoxMullerDistribution) {
  const SynthCamera cam = view(35, 3, 600);
  for (double sigma : {1.5, 4.0}) {
    SynthRenderOptions o;
    synthDefaultOptions(&o);
    o.background = 128, o.ink = 60; // far from 0 and 255: no clipping
    const Both clean = renderBoth(cam, o);
    o.noiseSigma = sigma;
    o.noiseTable = 1;
    // Histograms of noisy minus clean over several frames, for each renderer.
    constexpr int span = 20;
    std::vector<double> now(2 * span + 1), before(2 * span + 1);
    double n = 0, sumNow = 0, sqNow = 0, sqBefore = 0;
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      o.seed = seed;
      const Both noisy = renderBoth(cam, o);
      for (size_t p = 0; p < noisy.now.size(); p += 3) {
        const int a = int(noisy.now[p]) - int(clean.now[p]),
                  b = int(noisy.before[p]) - int(clean.before[p]);
        ASSERT_LE(std::abs(a), span);
        now[size_t(a + span)] += 1, before[size_t(std::min(std::max(b, -span), span) + span)] += 1;
        sumNow += a, sqNow += double(a) * a, sqBefore += double(b) * b, ++n;
      }
    }
    EXPECT_NEAR(0, sumNow / n, 0.02) << sigma;
    EXPECT_NEAR(std::sqrt(sqBefore / n), std::sqrt(sqNow / n), 0.01 * sigma + 0.01) << sigma;
    // Each bin holding at least 0.5 % of the pixels agrees within 4 of its
    // standard errors (about 2 % of a bin of 5 % of 300 000 pixels).
    for (int k = -span; k <= span; ++k) {
      const double a = now[size_t(k + span)], b = before[size_t(k + span)];
      if (b < 0.005 * n) continue;
      EXPECT_NEAR(a, b, 4 * std::sqrt(2 * b)) << "sigma " << sigma << " step " << k;
    }
  }
}

} // namespace
