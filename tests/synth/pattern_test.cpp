// The pattern renderer: camera construction, projection, truth and pixels.
#include "synth/pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

SynthCamera obliqueCamera(double tiltDeg, double roll = 0) {
  // Camera 600 units from the pattern centre, tilted about the pattern's x axis.
  const double a = tiltDeg * M_PI / 180.0;
  double eye[3] = {170, 125 - 600 * std::sin(a), -600 * std::cos(a)};
  SynthCamera cam;
  EXPECT_EQ(1, synthLookAt(450, eye, 170, 125, roll, 160, 120, &cam));
  return cam;
}

int grey(const std::vector<uint8_t>& rgb, int x, int y) {
  return rgb[3 * (y * 320 + x)];
}

TEST(SynthCamera, FrontalViewIsTheIdentityRotation) {
  double eye[3] = {10, 20, -500};
  SynthCamera cam;
  ASSERT_EQ(1, synthLookAt(400, eye, 10, 20, 0, 160, 120, &cam));
  const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int k = 0; k < 9; ++k)
    EXPECT_NEAR(I[k], cam.R[k], 1e-12) << k;
  EXPECT_NEAR(-10, cam.T[0], 1e-9);
  EXPECT_NEAR(-20, cam.T[1], 1e-9);
  EXPECT_NEAR(500, cam.T[2], 1e-9);
  double u, v;
  ASSERT_EQ(1, synthProject(&cam, 60, 20, &u, &v)); // 50 units right of the axis at depth 500
  EXPECT_NEAR(200, u, 1e-9);
  EXPECT_NEAR(120, v, 1e-9);
}

TEST(SynthCamera, RefusesEyeOnOrBehindThePlane) {
  SynthCamera cam;
  double onPlane[3] = {0, 0, 0}, behind[3] = {0, 0, 300};
  EXPECT_EQ(0, synthLookAt(400, onPlane, 0, 0, 0, 160, 120, &cam));
  EXPECT_EQ(0, synthLookAt(400, behind, 0, 0, 0, 160, 120, &cam));
}

TEST(SynthCamera, RotationIsProperAtObliqueViews) {
  for (double tilt : {0.0, 30.0, 50.0}) {
    SynthCamera c = obliqueCamera(tilt, 7);
    const double* R = c.R;
    double det = R[0] * (R[4] * R[8] - R[5] * R[7]) - R[1] * (R[3] * R[8] - R[5] * R[6]) +
                 R[2] * (R[3] * R[7] - R[4] * R[6]);
    EXPECT_NEAR(1, det, 1e-12) << tilt;
    for (int r = 0; r < 3; ++r)
      EXPECT_NEAR(1,
                  R[3 * r] * R[3 * r] + R[3 * r + 1] * R[3 * r + 1] + R[3 * r + 2] * R[3 * r + 2],
                  1e-12);
  }
}

TEST(SynthTruth, HomographyAgreesWithProjection) {
  SynthModel m;
  synthBuiltinModel(&m);
  SynthCamera cam = obliqueCamera(40, 5);
  SynthTruth t;
  ASSERT_EQ(1, synthTruth(&m, &cam, 320, 240, 10, &t));
  for (double x : {0.0, 100.0, 333.0})
    for (double y : {-20.0, 90.0, 250.0}) {
      double u, v;
      ASSERT_EQ(1, synthProject(&cam, x, y, &u, &v));
      double w = t.H[6] * x + t.H[7] * y + t.H[8];
      EXPECT_NEAR(u, (t.H[0] * x + t.H[1] * y + t.H[2]) / w, 1e-9);
      EXPECT_NEAR(v, (t.H[3] * x + t.H[4] * y + t.H[5]) / w, 1e-9);
    }
  // Lines 0 (y = 20) and 1 (x = 20) meet at the pattern's corner (20, 20);
  // 0 and 2 are parallel.
  EXPECT_EQ(1, t.meets[0][1]);
  EXPECT_NEAR(20, t.modelX[0][1], 1e-12);
  EXPECT_NEAR(20, t.modelY[0][1], 1e-12);
  EXPECT_NEAR(t.image[0].x1, t.crossX[0][1], 1e-9);
  EXPECT_NEAR(t.image[0].y1, t.crossY[0][1], 1e-9);
  EXPECT_EQ(0, t.meets[0][2]);
  for (int i = 0; i < 13; ++i)
    EXPECT_EQ(1, t.visible[i]) << i;
  // The centre lies on the viewer's side: negative z, 600 from the target.
  EXPECT_LT(t.centre[2], 0);
  double dx = t.centre[0] - 170, dy = t.centre[1] - 125, dz = t.centre[2];
  EXPECT_NEAR(600, std::sqrt(dx * dx + dy * dy + dz * dz), 1e-9);
}

TEST(SynthRender, InkOnTheLinesPaperElsewhere) {
  SynthModel m;
  synthBuiltinModel(&m);
  SynthCamera cam = obliqueCamera(35);
  SynthRenderOptions o;
  synthDefaultOptions(&o);
  std::vector<uint8_t> rgb(320 * 240 * 3);
  ASSERT_EQ(1, synthRender(&m, &cam, &o, 320, 240, rgb.data(), rgb.size()));
  SynthTruth t;
  ASSERT_EQ(1, synthTruth(&m, &cam, 320, 240, 10, &t));
  for (int i = 0; i < 13; ++i) {
    const SynthLine& s = t.image[i];
    // A point a third along each line is dark at its nearest pixel.
    double x = s.x1 + (s.x2 - s.x1) / 3, y = s.y1 + (s.y2 - s.y1) / 3;
    EXPECT_LT(grey(rgb, int(std::lround(x)), int(std::lround(y))), 100) << i;
  }
  // The frame's corners are far from every line.
  EXPECT_EQ(220, grey(rgb, 0, 0));
  EXPECT_EQ(220, grey(rgb, 319, 239));
  for (size_t p = 0; p < rgb.size(); p += 3) {
    ASSERT_EQ(rgb[p], rgb[p + 1]);
    ASSERT_EQ(rgb[p], rgb[p + 2]);
  }
}

TEST(SynthRender, SameSeedSameFrameOtherSeedOtherNoise) {
  SynthModel m;
  synthBuiltinModel(&m);
  SynthCamera cam = obliqueCamera(30);
  SynthRenderOptions o;
  synthDefaultOptions(&o);
  o.noiseSigma = 4;
  o.clutterCount = 5;
  std::vector<uint8_t> a(320 * 240 * 3), b(a.size()), c(a.size());
  ASSERT_EQ(1, synthRender(&m, &cam, &o, 320, 240, a.data(), a.size()));
  ASSERT_EQ(1, synthRender(&m, &cam, &o, 320, 240, b.data(), b.size()));
  o.seed = 2;
  ASSERT_EQ(1, synthRender(&m, &cam, &o, 320, 240, c.data(), c.size()));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Noise of sigma 4 around the paper: the mean of a blank corner stays near 220.
  double sum = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      sum += grey(a, x, y);
  EXPECT_NEAR(220, sum / 64, 2.5);
}

TEST(SynthRender, NuisancesOfACameraOnADesk) {
  SynthModel m;
  synthBuiltinModel(&m);
  const SynthCamera cam = obliqueCamera(35);
  SynthTruth t;
  ASSERT_EQ(1, synthTruth(&m, &cam, 320, 240, 10, &t));
  SynthRenderOptions plain;
  synthDefaultOptions(&plain);
  std::vector<uint8_t> sharp(320 * 240 * 3), out(sharp.size());
  ASSERT_EQ(1, synthRender(&m, &cam, &plain, 320, 240, sharp.data(), sharp.size()));
  // Paper around the pattern, desk beyond it.
  SynthRenderOptions o = plain;
  o.paperMargin = 10;
  o.desk = 90;
  ASSERT_EQ(1, synthRender(&m, &cam, &o, 320, 240, out.data(), out.size()));
  EXPECT_EQ(90, grey(out, 0, 0));
  EXPECT_EQ(220, grey(out, int(0.5 * (t.image[0].x1 + t.image[7].x1)), int(t.image[0].y1) + 8));
  // Light growing to the right, darker corners.
  o = plain;
  o.lightSlope = 0.2;
  ASSERT_EQ(1, synthRender(&m, &cam, &o, 320, 240, out.data(), out.size()));
  EXPECT_EQ(198, grey(out, 0, 120)); // 220 x 0.9 at the left edge
  EXPECT_EQ(242, grey(out, 319, 120));
  o = plain;
  o.vignette = 0.2;
  ASSERT_EQ(1, synthRender(&m, &cam, &o, 320, 240, out.data(), out.size()));
  EXPECT_EQ(176, grey(out, 0, 0));
  // Blur spreads a line: more pixels between ink and paper, same mean.
  o = plain;
  o.blurSigma = 1.0;
  ASSERT_EQ(1, synthRender(&m, &cam, &o, 320, 240, out.data(), out.size()));
  long between[2] = {0, 0}, sum[2] = {0, 0};
  for (size_t p = 0; p < out.size(); p += 3) {
    between[0] += sharp[p] > 40 && sharp[p]<210, between[1] += out[p]> 40 && out[p] < 210;
    sum[0] += sharp[p], sum[1] += out[p];
  }
  EXPECT_GT(between[1], 2 * between[0]);
  EXPECT_NEAR(double(sum[0]), double(sum[1]), 0.002 * double(sum[0]));
  // Shapes lie on the pattern plane: a coin at the model point (170, 125).
  o = plain;
  o.shapeCount = 2;
  o.shapes[0] = {SYNTH_DISC, 170, 125, 0, 0, 10, 150, 1};
  o.shapes[1] = {SYNTH_SMUDGE, 60, 60, 0, 0, 8, 100, 0.5};
  ASSERT_EQ(1, synthRender(&m, &cam, &o, 320, 240, out.data(), out.size()));
  double u, v;
  ASSERT_EQ(1, synthProject(&cam, 170, 125, &u, &v));
  EXPECT_EQ(150, grey(out, int(std::lround(u)), int(std::lround(v))));
  ASSERT_EQ(1, synthProject(&cam, 60, 60, &u, &v));
  EXPECT_EQ(160, grey(out, int(std::lround(u)), int(std::lround(v)))); // halfway to 100
  // The desk preset renders, and refuses what is no number.
  synthDeskOptions(&o, 3);
  EXPECT_EQ(1, synthRender(&m, &cam, &o, 320, 240, out.data(), out.size()));
  o.blurSigma = NAN;
  EXPECT_EQ(0, synthRender(&m, &cam, &o, 320, 240, out.data(), out.size()));
}

TEST(SynthRender, BlurWiderThanThePictureStaysInside) {
  // A kernel reaching past a picture a few pixels wide mirrors again and
  // again at its borders; the paper stays paper.
  SynthModel none{};
  SynthCamera cam = obliqueCamera(0);
  SynthRenderOptions o;
  synthDefaultOptions(&o);
  o.blurSigma = 5;
  for (int w : {1, 2, 3}) {
    std::vector<uint8_t> rgb(size_t(w) * 2 * 3);
    ASSERT_EQ(1, synthRender(&none, &cam, &o, w, 2, rgb.data(), rgb.size())) << w;
    for (uint8_t v : rgb)
      EXPECT_EQ(220, v) << w;
  }
}

TEST(SynthRender, RefusesUnusableArguments) {
  SynthModel m;
  synthBuiltinModel(&m);
  SynthCamera cam = obliqueCamera(30);
  SynthRenderOptions o;
  synthDefaultOptions(&o);
  std::vector<uint8_t> rgb(320 * 240 * 3, 7);
  EXPECT_EQ(0, synthRender(&m, &cam, &o, 320, 240, rgb.data(), rgb.size() - 1));
  EXPECT_EQ(0, synthRender(&m, &cam, &o, 0, 240, rgb.data(), rgb.size()));
  EXPECT_EQ(0, synthRender(&m, &cam, &o, 320, -1, rgb.data(), rgb.size()));
  SynthModel bad = m;
  bad.lineCount = 17;
  EXPECT_EQ(0, synthRender(&bad, &cam, &o, 320, 240, rgb.data(), rgb.size()));
  SynthCamera nan = cam;
  nan.f = NAN;
  EXPECT_EQ(0, synthRender(&m, &nan, &o, 320, 240, rgb.data(), rgb.size()));
  o.lineWidth = 0;
  EXPECT_EQ(0, synthRender(&m, &cam, &o, 320, 240, rgb.data(), rgb.size()));
  for (uint8_t v : rgb)
    ASSERT_EQ(7, v); // nothing written on refusal
}

} // namespace
