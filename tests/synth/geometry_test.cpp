// The renderer's real lens and real sheet: radial distortion and an arched
// sheet move the printed lines to where synthSeen says, deterministically,
// and with both off the frames are byte for byte the plain renderer's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "synth/pattern.h"
#include "synth/scene.h"

namespace {

const int W = 320, H = 240;

SynthCamera camera(double tiltDeg, double distance = 520) {
  const double a = tiltDeg * M_PI / 180.0;
  double eye[3] = {170, 125 - distance * std::sin(a), -distance * std::cos(a)};
  SynthCamera cam;
  synthLookAt(420, eye, 170, 125, 3, 160, 120, &cam);
  return cam;
}

std::vector<uint8_t> render(const SynthRenderOptions& o, const SynthCamera& cam) {
  SynthModel m;
  synthBuiltinModel(&m);
  std::vector<uint8_t> rgb(W * H * 3, 7);
  EXPECT_EQ(1, synthRender(&m, &cam, &o, W, H, rgb.data(), rgb.size()));
  return rgb;
}

double greyAt(const std::vector<uint8_t>& rgb, double x, double y) {
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  auto g = [&](int px, int py) { return double(rgb[3 * (py * W + px)]); };
  return (1 - fy) * ((1 - fx) * g(x0, y0) + fx * g(x0 + 1, y0)) +
         fy * ((1 - fx) * g(x0, y0 + 1) + fx * g(x0 + 1, y0 + 1));
}

// The centre of the dark line across (nx, ny) through (u, v): the centroid
// of the darkness within 5 px.
double lineCentre(const std::vector<uint8_t>& rgb, double u, double v, double nx, double ny,
                  double paper) {
  double sum = 0, weight = 0;
  for (double o = -5; o <= 5; o += 0.25) {
    const double d = std::fmax(0.0, paper - greyAt(rgb, u + o * nx, v + o * ny));
    sum += d * o;
    weight += d;
  }
  return weight > 0 ? sum / weight : 99;
}

struct Measured {
  double worstFromSeen = 0; // px, the line's centre from synthSeen's point
  double worstFromFlat = 0; // px, from the plain pinhole projection
  int points = 0;
};

// Every model line, at 9 places along it, away from its ends.
Measured measure(const SynthRenderOptions& o, const SynthCamera& cam) {
  SynthModel m;
  synthBuiltinModel(&m);
  const std::vector<uint8_t> rgb = render(o, cam);
  Measured r;
  for (int L = 0; L < m.lineCount; ++L) {
    const SynthLine& l = m.lines[L];
    for (int k = 1; k <= 9; ++k) {
      const double s = 0.1 * k, x = l.x1 + s * (l.x2 - l.x1), y = l.y1 + s * (l.y2 - l.y1);
      // Clear of the lines crossing it, whose ink would pull the centre.
      bool clear = true;
      for (int j = 0; j < m.lineCount && clear; ++j) {
        const SynthLine& c = m.lines[j];
        const double cx = c.x2 - c.x1, cy = c.y2 - c.y1, cl = std::hypot(cx, cy);
        const double t = ((x - c.x1) * cx + (y - c.y1) * cy) / (cl * cl);
        const double px = c.x1 + std::clamp(t, 0.0, 1.0) * cx,
                     py = c.y1 + std::clamp(t, 0.0, 1.0) * cy;
        clear = j == L || std::hypot(x - px, y - py) > 12;
      }
      if (!clear) continue;
      // The line's direction where it is seen, from two close points.
      const double e = 0.5, ex = (l.x2 - l.x1), ey = (l.y2 - l.y1), el = std::hypot(ex, ey);
      double u, v, ua, va, ub, vb, fu, fv;
      if (!synthSeen(&m, &cam, &o, x, y, &u, &v) ||
          !synthSeen(&m, &cam, &o, x - e * ex / el, y - e * ey / el, &ua, &va) ||
          !synthSeen(&m, &cam, &o, x + e * ex / el, y + e * ey / el, &ub, &vb) ||
          !synthProject(&cam, x, y, &fu, &fv))
        continue;
      if (u < 8 || u > W - 9 || v < 8 || v > H - 9) continue;
      const double dl = std::hypot(ub - ua, vb - va), nx = -(vb - va) / dl, ny = (ub - ua) / dl;
      const double c = lineCentre(rgb, u, v, nx, ny, o.background);
      r.worstFromSeen = std::fmax(r.worstFromSeen, std::fabs(c));
      r.worstFromFlat = std::fmax(r.worstFromFlat, std::fabs((fu - u) * nx + (fv - v) * ny));
      ++r.points;
    }
  }
  return r;
}

TEST(SynthGeometry, BarrelDistortionMovesTheLinesWhereTheLensModelSays) {
  SynthRenderOptions o;
  synthDefaultOptions(&o);
  const SynthCamera cam = camera(30, 470);
  // The measure itself, on the pinhole frame.
  const Measured plain = measure(o, cam);
  EXPECT_LT(plain.worstFromSeen, 0.25);
  o.lensK1 = -0.25;
  const Measured d = measure(o, cam);
  EXPECT_GE(d.points, 40);
  EXPECT_LT(d.worstFromSeen, 0.25);
  // The lens moves the outer lines by pixels, not tenths.
  EXPECT_GT(d.worstFromFlat, 2.0);
  // And a point's place follows r (1 + k1 r^2).
  SynthModel m;
  synthBuiltinModel(&m);
  double u, v, fu, fv;
  ASSERT_EQ(1, synthSeen(&m, &cam, &o, 20, 20, &u, &v));
  ASSERT_EQ(1, synthProject(&cam, 20, 20, &fu, &fv));
  const double xu = (fu - 160) / 420, yu = (fv - 120) / 420, r2 = xu * xu + yu * yu;
  EXPECT_NEAR(160 + 420 * xu * (1 - 0.25 * r2), u, 1e-9);
  EXPECT_NEAR(120 + 420 * yu * (1 - 0.25 * r2), v, 1e-9);
}

TEST(SynthGeometry, AnArchedSheetLiftsItsMiddleAndKeepsItsEnds) {
  SynthRenderOptions o;
  synthDefaultOptions(&o);
  o.paperMargin = 20;
  const SynthCamera cam = camera(35);
  o.sheetBend = 0.03 * 340; // 3 % of the paper's width
  const Measured d = measure(o, cam);
  EXPECT_GE(d.points, 40);
  EXPECT_LT(d.worstFromSeen, 0.25);
  EXPECT_GT(d.worstFromFlat, 1.0);
  // The paper's ends lie on the desk: seen where the flat sheet is.
  SynthModel m;
  synthBuiltinModel(&m);
  double u, v, fu, fv;
  ASSERT_EQ(1, synthSeen(&m, &cam, &o, 0, 100, &u, &v));
  ASSERT_EQ(1, synthProject(&cam, 0, 100, &fu, &fv));
  EXPECT_NEAR(fu, u, 1e-9);
  EXPECT_NEAR(fv, v, 1e-9);
  // Its middle stands towards the camera: seen away from the flat place.
  ASSERT_EQ(1, synthSeen(&m, &cam, &o, 170, 125, &u, &v));
  ASSERT_EQ(1, synthProject(&cam, 170, 125, &fu, &fv));
  EXPECT_GT(std::hypot(u - fu, v - fv), 1.0);
}

TEST(SynthGeometry, TheSameOptionsGiveTheSameBytesAndOffGivesThePlainFrame) {
  SynthRenderOptions o;
  synthDeskOptions(&o, 11);
  const SynthCamera cam = camera(30);
  const std::vector<uint8_t> plain = render(o, cam);
  SynthRenderOptions bent = o;
  bent.lensK1 = -0.2;
  bent.sheetBend = 8;
  const std::vector<uint8_t> a = render(bent, cam), b = render(bent, cam);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, plain);
  // Off again after frames with them on (the renderer's buffers reused).
  EXPECT_EQ(plain, render(o, cam));

  // The scene renderer likewise, with everything else it draws.
  SynthModel m;
  synthBuiltinModel(&m);
  SynthScene scene;
  synthDeskScene(&scene, &cam, W, H, 5);
  synthShadowEdge(&scene.shadows[scene.shadowCount++], 100, 20, 210, 230, 400, 0.6, 0);
  scene.jpegQuality = 75;
  std::vector<uint8_t> s0(W * H * 3), s1(W * H * 3), s2(W * H * 3), s3(W * H * 3);
  ASSERT_EQ(1, synthRenderScene(&m, &scene, s0.data(), s0.size()));
  SynthScene lens = scene;
  lens.look.lensK1 = -0.25;
  ASSERT_EQ(1, synthRenderScene(&m, &lens, s1.data(), s1.size()));
  ASSERT_EQ(1, synthRenderScene(&m, &lens, s2.data(), s2.size()));
  ASSERT_EQ(1, synthRenderScene(&m, &scene, s3.data(), s3.size()));
  EXPECT_EQ(s1, s2);
  EXPECT_NE(s0, s1);
  EXPECT_EQ(s0, s3);
}

TEST(SynthGeometry, RefusesALensOutsideItsRange) {
  SynthModel m;
  synthBuiltinModel(&m);
  const SynthCamera cam = camera(30);
  std::vector<uint8_t> rgb(W * H * 3);
  const double bad[] = {-1.5, 2.0, NAN};
  for (double k1 : bad) {
    SynthRenderOptions o;
    synthDefaultOptions(&o);
    o.lensK1 = k1;
    EXPECT_EQ(0, synthRender(&m, &cam, &o, W, H, rgb.data(), rgb.size())) << k1;
  }
  // A barrel so strong that the frame's corners lie beyond the lens's field.
  SynthCamera wide = cam;
  wide.f = 120;
  SynthRenderOptions o;
  synthDefaultOptions(&o);
  o.lensK1 = -0.9;
  EXPECT_EQ(0, synthRender(&m, &wide, &o, W, H, rgb.data(), rgb.size()));
  SynthRenderOptions nanBend;
  synthDefaultOptions(&nanBend);
  nanBend.sheetBend = NAN;
  EXPECT_EQ(0, synthRender(&m, &cam, &nanBend, W, H, rgb.data(), rgb.size()));
}

} // namespace
