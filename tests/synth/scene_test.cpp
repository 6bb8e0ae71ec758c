// Scenes: what shadows, glare, depth of field, motion blur, paper texture,
// the desk's grain and the JPEG round trip do to the picture.
#include "synth/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int W = 320, H = 240;

SynthCamera tilted(double tiltDeg, double f = 450, double dist = 600, double ex = 170) {
  const double a = tiltDeg * M_PI / 180.0;
  double eye[3] = {ex, 125 - dist * std::sin(a), -dist * std::cos(a)};
  SynthCamera cam;
  EXPECT_EQ(1, synthLookAt(f, eye, ex, 125, 0, 160, 120, &cam));
  return cam;
}

struct Picture {
  std::vector<uint8_t> rgb = std::vector<uint8_t>(W * H * 3);
  int at(int x, int y) const { return rgb[3 * (y * W + x)]; }
  // Bilinear grey at a sub-pixel point.
  double sample(double x, double y) const {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double tx = x - x0, ty = y - y0;
    return (1 - ty) * ((1 - tx) * at(x0, y0) + tx * at(x0 + 1, y0)) +
           ty * ((1 - tx) * at(x0, y0 + 1) + tx * at(x0 + 1, y0 + 1));
  }
};

Picture render(const SynthScene& s, const SynthModel* model = nullptr) {
  SynthModel m;
  synthBuiltinModel(&m);
  Picture p;
  EXPECT_EQ(1, synthRenderScene(model ? model : &m, &s, p.rgb.data(), p.rgb.size()));
  return p;
}

// Paper minus ink across model line i at a share t along it: the darkest
// sample on a short cut through the line against the paper 6 px away.
double contrast(const Picture& p, const SynthCamera& cam, const SynthLine& l, double t) {
  double ax, ay, bx, by;
  synthProject(&cam, l.x1, l.y1, &ax, &ay);
  synthProject(&cam, l.x2, l.y2, &bx, &by);
  const double len = std::hypot(bx - ax, by - ay), nx = -(by - ay) / len, ny = (bx - ax) / len;
  const double x = ax + t * (bx - ax), y = ay + t * (by - ay);
  double ink = 255;
  for (double d = -1.5; d <= 1.5; d += 0.25)
    ink = std::fmin(ink, p.sample(x + d * nx, y + d * ny));
  const double paper = 0.5 * (p.sample(x + 6 * nx, y + 6 * ny) + p.sample(x - 6 * nx, y - 6 * ny));
  return paper - ink;
}

TEST(SynthScene, WithNoEffectItIsThePlainRender) {
  SynthModel m;
  synthBuiltinModel(&m);
  for (double tilt : {0.0, 35.0, 50.0}) {
    const SynthCamera cam = tilted(tilt);
    SynthScene s;
    synthDefaultScene(&s, &cam, W, H);
    synthDeskOptions(&s.look, 9);
    s.look.clutterCount = 3;
    std::vector<uint8_t> plain(W * H * 3);
    ASSERT_EQ(1, synthRender(&m, &cam, &s.look, W, H, plain.data(), plain.size()));
    EXPECT_EQ(plain, render(s).rgb) << tilt;
  }
}

TEST(SynthScene, ASoftShadowHalvesTheContrastInside) {
  const SynthCamera cam = tilted(30);
  SynthScene s;
  synthDefaultScene(&s, &cam, W, H);
  const Picture lit = render(s);
  // Everything with x > 170 in shadow, the edge across the horizontal lines.
  s.shadowCount = 1;
  synthShadowEdge(&s.shadows[0], 170, 300, 170, -50, 1000, 0.5, 20);
  const Picture shaded = render(s);
  SynthModel m;
  synthBuiltinModel(&m);
  for (int i : {0, 2, 4, 6}) { // lines along x from 20 to 320
    const double in = contrast(shaded, cam, m.lines[i], 0.85),
                 out = contrast(shaded, cam, m.lines[i], 0.15);
    EXPECT_NEAR(0.5, in / contrast(lit, cam, m.lines[i], 0.85), 0.03) << i;
    EXPECT_NEAR(1.0, out / contrast(lit, cam, m.lines[i], 0.15), 0.01) << i;
  }
  // The penumbra: on the paper at y = 55 (between lines 8 and 2), the light
  // goes from 10 % to 90 % of its fall over 80 % of the penumbra's width.
  std::vector<double> xs, level;
  for (double x = 130; x <= 210; x += 0.5) {
    double u, v;
    synthProject(&cam, x, 55, &u, &v);
    xs.push_back(x);
    level.push_back((lit.sample(u, v) - shaded.sample(u, v)) / (0.5 * lit.sample(u, v)));
  }
  double x10 = 0, x90 = 0;
  for (size_t k = 1; k < xs.size(); ++k) {
    if (level[k - 1] < 0.1 && level[k] >= 0.1) x10 = xs[k];
    if (level[k - 1] < 0.9 && level[k] >= 0.9) x90 = xs[k];
  }
  EXPECT_NEAR(16, x90 - x10, 2.0);
  EXPECT_NEAR(170, 0.5 * (x10 + x90), 1.5);
}

TEST(SynthScene, AHardShadowHasAStraightEdgeAcrossTheLines) {
  const SynthCamera cam = tilted(35);
  SynthScene s;
  synthDefaultScene(&s, &cam, W, H);
  const Picture lit = render(s);
  // A diagonal edge: the side beyond it (about half of the pattern) in shadow.
  s.shadowCount = 1;
  synthShadowEdge(&s.shadows[0], 60, 250, 300, 0, 1000, 0.6, 0);
  const Picture shaded = render(s);
  // Along image rows, the edge's crossing (where the paper falls to 70 %)
  // lies on one straight line in the image, and it takes at most 2 px.
  std::vector<double> rows, cols;
  for (int y = 30; y < 210; y += 6) {
    int last = -1, first = -1;
    for (int x = 1; x < W; ++x) {
      const double r = double(shaded.at(x, y)) / lit.at(x, y);
      if (lit.at(x, y) < 200) continue; // on a line: only paper judges the light
      if (r > 0.95) last = x;
      if (r < 0.45 && first < 0 && last >= 0) first = x;
    }
    if (first < 0 || last < 0 || first - last > 8) continue;
    double xm = -1;
    for (int x = last; x < first; ++x) {
      const double r0 = double(shaded.at(x, y)) / lit.at(x, y),
                   r1 = double(shaded.at(x + 1, y)) / lit.at(x + 1, y);
      if (r0 >= 0.7 && r1 < 0.7) xm = x + (r0 - 0.7) / (r0 - r1);
    }
    if (xm < 0) continue;
    EXPECT_LE(first - last, 4) << y;
    rows.push_back(y), cols.push_back(xm);
  }
  ASSERT_GE(rows.size(), 20u);
  // Least squares line x = a + b y; the edge's image is a straight line.
  double sy = 0, sx = 0, syy = 0, sxy = 0, n = double(rows.size());
  for (size_t k = 0; k < rows.size(); ++k)
    sy += rows[k], sx += cols[k], syy += rows[k] * rows[k], sxy += rows[k] * cols[k];
  const double b = (n * sxy - sy * sx) / (n * syy - sy * sy), a = (sx - b * sy) / n;
  double worst = 0;
  for (size_t k = 0; k < rows.size(); ++k)
    worst = std::fmax(worst, std::fabs(cols[k] - (a + b * rows[k])));
  EXPECT_LT(worst, 0.5);
  // Lines beyond the edge keep 40 % of their contrast.
  SynthModel m;
  synthBuiltinModel(&m);
  EXPECT_NEAR(0.4, contrast(shaded, cam, m.lines[5], 0.3) / contrast(lit, cam, m.lines[5], 0.3),
              0.03);
  EXPECT_NEAR(1.0, contrast(shaded, cam, m.lines[1], 0.3) / contrast(lit, cam, m.lines[1], 0.3),
              0.01);
}

TEST(SynthScene, GlareWashesThePaperTowardsWhiteWhereTheLampIsMirrored) {
  const SynthCamera cam = tilted(30);
  SynthScene s;
  synthDefaultScene(&s, &cam, W, H);
  const Picture dull = render(s);
  s.glare.strength = 0.8;
  s.glare.spreadDeg = 6;
  ASSERT_EQ(1, synthGlareLamp(&cam, 200, 150, 900, s.glare.lamp));
  EXPECT_LT(s.glare.lamp[2], 0);
  const Picture bright = render(s);
  // Paper only, to find the highlight's peak.
  SynthModel none{};
  const Picture blank = render(s, &none);
  int peak = 0;
  for (size_t p = 0; p < blank.rgb.size(); p += 3)
    peak = std::max(peak, int(blank.rgb[p]));
  EXPECT_NEAR(220 + 0.8 * 35, peak, 1);
  EXPECT_EQ(peak, blank.at(200, 150));
  for (int d : {-30, 30}) {
    EXPECT_LT(blank.at(200 + d, 150), peak - 2) << d;
    EXPECT_LT(blank.at(200, 150 + d), peak - 2) << d;
  }
  // The lines in the highlight are light grey; far from it nothing changes.
  SynthModel m;
  synthBuiltinModel(&m);
  double u, v;
  for (int y = 140; y <= 160; ++y)
    for (int x = 190; x <= 210; ++x)
      if (dull.at(x, y) < 60) {
        EXPECT_GT(bright.at(x, y), 150) << x << "," << y;
      }
  synthProject(&cam, 30, 30, &u, &v);
  EXPECT_NEAR(dull.at(int(u), int(v)), bright.at(int(u), int(v)), 1);
  long sumDull = 0, sumBright = 0;
  for (size_t p = 0; p < dull.rgb.size(); p += 3)
    sumDull += dull.rgb[p], sumBright += bright.rgb[p];
  EXPECT_GT(sumBright, sumDull);
  // A lamp whose mirror image falls outside the frame leaves the view dull.
  ASSERT_EQ(1, synthGlareLamp(&cam, 900, 150, 900, s.glare.lamp));
  const Picture away = render(s);
  EXPECT_NEAR(dull.at(160, 120), away.at(160, 120), 1);
}

// The steepest step of grey across model line i at a share t along it.
double sharpness(const Picture& p, const SynthCamera& cam, const SynthLine& l, double t) {
  double ax, ay, bx, by;
  synthProject(&cam, l.x1, l.y1, &ax, &ay);
  synthProject(&cam, l.x2, l.y2, &bx, &by);
  const double len = std::hypot(bx - ax, by - ay), nx = -(by - ay) / len, ny = (bx - ax) / len;
  const double x = ax + t * (bx - ax), y = ay + t * (by - ay);
  double steepest = 0;
  for (double d = -5; d < 5; d += 0.25)
    steepest = std::fmax(steepest, std::fabs(p.sample(x + (d + 0.25) * nx, y + (d + 0.25) * ny) -
                                             p.sample(x + d * nx, y + d * ny)) /
                                       0.25);
  return steepest;
}

TEST(SynthScene, DepthOfFieldBlursWithDistanceFromTheFocalPlane) {
  // Steep enough that line 6 (y = 230) is much farther than line 0 (y = 20).
  const SynthCamera cam = tilted(50, 450, 500);
  SynthModel m;
  synthBuiltinModel(&m);
  double near0 = 0, far0 = 0;
  {
    double x = 170, y = 20;
    near0 = cam.R[6] * x + cam.R[7] * y + cam.T[2];
    y = 230;
    far0 = cam.R[6] * x + cam.R[7] * y + cam.T[2];
  }
  ASSERT_GT(far0, near0 + 150);
  SynthScene s;
  synthDefaultScene(&s, &cam, W, H);
  s.look.blurSigma = 0.5;
  const Picture flat = render(s);
  s.aperture = 6;
  s.focusDepth = near0;
  const Picture nearFocus = render(s);
  s.focusDepth = far0;
  const Picture farFocus = render(s);
  const SynthLine &l0 = m.lines[0], &l6 = m.lines[6];
  // In focus, a line is as sharp as without depth of field.
  EXPECT_NEAR(sharpness(flat, cam, l0, 0.5), sharpness(nearFocus, cam, l0, 0.5),
              0.05 * sharpness(flat, cam, l0, 0.5));
  EXPECT_NEAR(sharpness(flat, cam, l6, 0.5), sharpness(farFocus, cam, l6, 0.5),
              0.05 * sharpness(flat, cam, l6, 0.5));
  // Out of it, blurred, and more so farther from the focal plane.
  EXPECT_LT(sharpness(nearFocus, cam, l6, 0.5), 0.5 * sharpness(flat, cam, l6, 0.5));
  EXPECT_LT(sharpness(farFocus, cam, l0, 0.5), 0.5 * sharpness(flat, cam, l0, 0.5));
  EXPECT_LT(sharpness(nearFocus, cam, m.lines[10], 0.5),
            sharpness(nearFocus, cam, m.lines[4], 0.5));
}

TEST(SynthScene, MotionBlurSmearsAlongTheMotionNotAcross) {
  // A frontal camera moving 8 px to the right in one frame (the pattern goes left).
  double e0[3] = {170, 125, -600}, e1[3] = {170 + 8 * 600 / 450.0, 125, -600};
  SynthCamera a, b, mid;
  ASSERT_EQ(1, synthLookAt(450, e0, e0[0], 125, 0, 160, 120, &a));
  ASSERT_EQ(1, synthLookAt(450, e1, e1[0], 125, 0, 160, 120, &b));
  synthCameraBetween(&a, &b, 0.5, &mid);
  SynthScene s;
  synthDefaultScene(&s, &mid, W, H);
  const Picture still = render(s);
  s.camera = a;
  s.cameraEnd = b;
  s.moving = 1;
  const Picture moving = render(s);
  SynthModel m;
  synthBuiltinModel(&m);
  // Line 3 (x = 80, vertical: across the motion) spreads over the 8 px of
  // the move; line 12 (y = 130, horizontal: along it) keeps its profile.
  double u, v;
  synthProject(&mid, 80, 110, &u, &v);
  const int y = int(std::lround(v)), x0 = int(std::lround(u));
  int wideStill = 0, wideMoving = 0;
  for (int x = x0 - 10; x <= x0 + 10; ++x)
    wideStill += still.at(x, y) < 200, wideMoving += moving.at(x, y) < 200;
  EXPECT_LE(wideStill, 4);
  EXPECT_GE(wideMoving, 9);
  EXPECT_LE(wideMoving, 12);
  // The smeared line keeps its ink: the sums of darkness across it agree.
  double inkStill = 0, inkMoving = 0;
  for (int x = x0 - 12; x <= x0 + 12; ++x)
    inkStill += 220 - still.at(x, y), inkMoving += 220 - moving.at(x, y);
  EXPECT_NEAR(inkStill, inkMoving, 0.03 * inkStill);
  synthProject(&mid, 120, 130, &u, &v);
  for (int dy = -4; dy <= 4; ++dy)
    EXPECT_NEAR(still.at(int(std::lround(u)), int(std::lround(v)) + dy),
                moving.at(int(std::lround(u)), int(std::lround(v)) + dy), 2)
        << dy;
}

TEST(SynthScene, CameraBetweenTwoPoses) {
  const SynthCamera a = tilted(20), b = tilted(45, 500, 700, 200);
  SynthCamera c;
  synthCameraBetween(&a, &b, 0, &c);
  for (int k = 0; k < 9; ++k)
    EXPECT_NEAR(a.R[k], c.R[k], 1e-12);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(a.T[k], c.T[k], 1e-9);
  synthCameraBetween(&a, &b, 1, &c);
  for (int k = 0; k < 9; ++k)
    EXPECT_NEAR(b.R[k], c.R[k], 1e-12);
  EXPECT_NEAR(500, c.f, 1e-12);
  synthCameraBetween(&a, &b, 0.5, &c);
  EXPECT_NEAR(475, c.f, 1e-12);
  SynthTruth ta, tb, tc;
  SynthModel m;
  synthBuiltinModel(&m);
  synthTruth(&m, &a, W, H, 0, &ta);
  synthTruth(&m, &b, W, H, 0, &tb);
  synthTruth(&m, &c, W, H, 0, &tc);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(0.5 * (ta.centre[k] + tb.centre[k]), tc.centre[k], 1e-9);
  const double* R = c.R;
  const double det = R[0] * (R[4] * R[8] - R[5] * R[7]) - R[1] * (R[3] * R[8] - R[5] * R[6]) +
                     R[2] * (R[3] * R[7] - R[4] * R[6]);
  EXPECT_NEAR(1, det, 1e-12);
  // Unprojecting inverts projecting.
  double u, v, x, y;
  ASSERT_EQ(1, synthProject(&c, 123, 77, &u, &v));
  ASSERT_EQ(1, synthUnproject(&c, u, v, &x, &y));
  EXPECT_NEAR(123, x, 1e-9);
  EXPECT_NEAR(77, y, 1e-9);
}

TEST(SynthScene, PaperTextureAndWoodGrainStayWithTheDesk) {
  const SynthCamera cam = tilted(30);
  SynthScene s;
  synthDefaultScene(&s, &cam, W, H);
  s.look.paperMargin = 20;
  s.look.desk = 120;
  const Picture smooth = render(s);
  s.paperTexture = 0.05;
  s.deskGrain = 0.15;
  const Picture grained = render(s);
  s.look.seed = 77; // a new frame's seed: the same paper
  EXPECT_EQ(grained.rgb, render(s).rgb);
  auto spread = [](const Picture& p, int x0, int y0, int x1, int y1) {
    double sum = 0, sq = 0, n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        sum += p.at(x, y), sq += double(p.at(x, y)) * p.at(x, y), ++n;
    return std::sqrt(sq / n - (sum / n) * (sum / n));
  };
  double u, v;
  synthProject(&cam, 240, 60, &u, &v); // paper between lines, in the pattern
  const int pu = int(u), pv = int(v);
  EXPECT_LT(spread(smooth, pu - 3, pv - 3, pu + 3, pv + 3), 0.01);
  EXPECT_GT(spread(grained, pu - 3, pv - 3, pu + 3, pv + 3), 1.5);
  EXPECT_LT(spread(grained, pu - 3, pv - 3, pu + 3, pv + 3), 15);
  EXPECT_EQ(120, smooth.at(2, 2));
  EXPECT_GT(spread(grained, 0, 0, 20, 20), 3); // the desk's corner of the frame
  // The grain is fixed to the desk: a pattern point keeps its albedo when
  // the camera moves.
  const SynthCamera other = tilted(40, 450, 560);
  SynthScene t = s;
  t.camera = other;
  const Picture seen = render(t);
  double mean = 0, n = 0;
  for (double x = 200; x < 300; x += 7)
    for (double y : {-12.0, 270.0}) {
      double u0, v0, u1, v1;
      synthProject(&cam, x, y, &u0, &v0);
      synthProject(&other, x, y, &u1, &v1);
      mean += std::fabs(grained.sample(u0, v0) - seen.sample(u1, v1)), ++n;
    }
  EXPECT_LT(mean / n, 4);
}

std::string tempPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/synth_scene_" + std::to_string(getpid()) + "_" + name;
}

TEST(SynthScene, JpegRoundTripIsWhatImageMagickMakesOfTheFrame) {
  const SynthCamera cam = tilted(35);
  SynthScene s;
  synthDeskScene(&s, &cam, W, H, 4);
  const Picture raw = render(s);
  const std::string ppm = tempPath("in.ppm"), jpg = tempPath("out.jpg"),
                    back = tempPath("back.rgb");
  {
    std::ofstream f(ppm, std::ios::binary);
    f << "P6\n" << W << " " << H << "\n255\n";
    f.write(reinterpret_cast<const char*>(raw.rgb.data()), std::streamsize(raw.rgb.size()));
  }
  double lastError = 1e9;
  for (int q : {60, 70, 80}) {
    s.jpegQuality = q;
    const Picture ours = render(s);
    ASSERT_EQ(0, std::system(("/usr/bin/convert '" + ppm + "' -quality " + std::to_string(q) +
                              " -sampling-factor 2x2 '" + jpg + "' && /usr/bin/convert '" + jpg +
                              "' -depth 8 rgb:'" + back + "'")
                                 .c_str()));
    std::ifstream f(back, std::ios::binary);
    const std::vector<uint8_t> judge{std::istreambuf_iterator<char>(f), {}};
    ASSERT_EQ(raw.rgb.size(), judge.size());
    double error = 0, apart = 0;
    for (size_t p = 0; p < raw.rgb.size(); ++p) {
      error += std::abs(int(ours.rgb[p]) - int(raw.rgb[p]));
      apart += std::abs(int(ours.rgb[p]) - int(judge[p]));
    }
    error /= double(raw.rgb.size()), apart /= double(raw.rgb.size());
    EXPECT_LT(apart, 1.0) << q; // the same codec at the same quality
    EXPECT_GT(error, 0.5) << q; // it does lose something
    EXPECT_LT(error, 4) << q;
    EXPECT_LT(error, lastError) << q; // less at a higher quality
    lastError = error;
  }
  std::remove(ppm.c_str());
  std::remove(jpg.c_str());
  std::remove(back.c_str());
}

TEST(SynthScene, EveryEffectTogetherIsRepeatableForASeed) {
  const SynthCamera a = tilted(40), b = tilted(41, 450, 602, 174);
  SynthScene s;
  synthDeskScene(&s, &a, W, H, 5);
  s.shadowCount = 2;
  synthShadowEdge(&s.shadows[0], 100, 300, 250, -50, 800, 0.5, 0);
  synthShadowEdge(&s.shadows[1], 0, 100, 400, 100, 800, 0.3, 25);
  s.glare.strength = 0.7;
  ASSERT_EQ(1, synthGlareLamp(&a, 100, 80, 800, s.glare.lamp));
  s.aperture = 4;
  s.focusDepth = 550;
  s.moving = 1;
  s.cameraEnd = b;
  s.jpegQuality = 70;
  const Picture one = render(s), two = render(s);
  EXPECT_EQ(one.rgb, two.rgb);
  s.look.seed = 6;
  EXPECT_NE(one.rgb, render(s).rgb);
}

TEST(SynthScene, RefusesUnusableScenes) {
  const SynthCamera cam = tilted(30);
  SynthScene good;
  synthDefaultScene(&good, &cam, W, H);
  good.shadowCount = 1;
  synthShadowEdge(&good.shadows[0], 0, 0, 100, 0, 100, 0.5, 5);
  struct Case {
    const char* what;
    void (*spoil)(SynthScene&);
  } cases[] = {
      {"shadows", [](SynthScene& s) { s.shadowCount = SYNTH_MAX_SHADOWS + 1; }},
      {"negative shadows", [](SynthScene& s) { s.shadowCount = -1; }},
      {"two corners", [](SynthScene& s) { s.shadows[0].cornerCount = 2; }},
      {"nine corners", [](SynthScene& s) { s.shadows[0].cornerCount = 9; }},
      {"dark beyond black", [](SynthScene& s) { s.shadows[0].depth = 1.5; }},
      {"penumbra NaN", [](SynthScene& s) { s.shadows[0].penumbra = NAN; }},
      {"corner infinite", [](SynthScene& s) { s.shadows[0].corners[1][0] = INFINITY; }},
      {"glare above one", [](SynthScene& s) { s.glare.strength = 1.5; }},
      {"glare without spread",
       [](SynthScene& s) { s.glare.strength = 0.5, s.glare.spreadDeg = 0; }},
      {"lamp NaN", [](SynthScene& s) { s.glare.strength = 0.5, s.glare.lamp[2] = NAN; }},
      {"aperture negative", [](SynthScene& s) { s.aperture = -1; }},
      {"focus at zero", [](SynthScene& s) { s.aperture = 2, s.focusDepth = 0; }},
      {"end pose NaN", [](SynthScene& s) { s.moving = 1, s.cameraEnd.T[0] = NAN; }},
      {"texture NaN", [](SynthScene& s) { s.paperTexture = NAN; }},
      {"grain above one", [](SynthScene& s) { s.deskGrain = 2; }},
      {"quality 101", [](SynthScene& s) { s.jpegQuality = 101; }},
      {"quality negative", [](SynthScene& s) { s.jpegQuality = -5; }},
      {"no size", [](SynthScene& s) { s.width = 0; }},
      {"look unusable", [](SynthScene& s) { s.look.lineWidth = 0; }},
  };
  SynthModel m;
  synthBuiltinModel(&m);
  std::vector<uint8_t> rgb(W * H * 3, 7);
  ASSERT_EQ(1, synthRenderScene(&m, &good, rgb.data(), rgb.size()));
  for (const Case& c : cases) {
    SynthScene s = good;
    c.spoil(s);
    std::vector<uint8_t> out(W * H * 3, 7);
    EXPECT_EQ(0, synthRenderScene(&m, &s, out.data(), out.size())) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(W * H * 3, 7), out) << c.what;
  }
  EXPECT_EQ(0, synthRenderScene(&m, nullptr, rgb.data(), rgb.size()));
  EXPECT_EQ(0, synthRenderScene(&m, &good, rgb.data(), rgb.size() - 1));
  EXPECT_EQ(0, synthJpegRoundTrip(rgb.data(), W, H, 0));
  EXPECT_EQ(0, synthJpegRoundTrip(rgb.data(), 0, H, 70));
  double lamp[3];
  EXPECT_EQ(0, synthGlareLamp(&cam, 160, 5000, 800, lamp)); // above the horizon
  EXPECT_EQ(0, synthGlareLamp(&cam, 160, 120, 0, lamp));
}

} // namespace
