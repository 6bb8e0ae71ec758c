// The pattern on a desk in real light, with the sliders as a user tunes
// them once on a lit frame: soft and hard shadows across the sheet, glare
// washing part of it out, a small pattern, depth of field, brisk moves with
// motion blur, a pattern coming back into view and compressed frames. Each
// view must be placed within 5 frames of being whole in view, and no frame
// may ever show the overlay more than 5 px off the pattern's true place.
// The same frames give the same frame of placement on every run.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "scenes.h"
#include "synth/scene.h"
#include "vision/acquire.h"
#include "vision/console.h"
#include "vision/homography.h"

namespace {

using scenes::View;

const View base{420, 38, 10, 3, 520, 170, 125};
const float tuned[2] = {0.3f, 0.1f};

// The pattern's width in the frame, as a share of the frame's.
double widthShare(const View& v) {
  const SynthCamera cam = scenes::camera(v);
  double lo = 1e9, hi = -1e9;
  const double xs[2] = {20, 320}, ys[2] = {20, 230};
  for (double x : xs)
    for (double y : ys) {
      double u, w;
      if (!synthProject(&cam, x, y, &u, &w)) return 0;
      lo = std::fmin(lo, u), hi = std::fmax(hi, u);
    }
  return (hi - lo) / 320;
}

// The distance at which the pattern fills `share` of the frame's width.
View atWidth(View v, double share) {
  double lo = 200, hi = 5000;
  for (int i = 0; i < 40; ++i) {
    v.distance = 0.5 * (lo + hi);
    (widthShare(v) > share ? lo : hi) = v.distance;
  }
  return v;
}

// The nearest distance at which every line keeps `px` from the frame's
// edges.
View inFrame(View v, double px) {
  SynthModel m;
  synthBuiltinModel(&m);
  double lo = 100, hi = 5000;
  for (int i = 0; i < 40; ++i) {
    v.distance = 0.5 * (lo + hi);
    SynthTruth t;
    const SynthCamera cam = scenes::camera(v);
    synthTruth(&m, &cam, 320, 240, px, &t);
    bool all = true;
    for (int L = 0; L < t.lineCount; ++L)
      all = all && t.visible[L];
    (all ? hi : lo) = v.distance;
  }
  v.distance = hi;
  return v;
}

// The image point of pattern point (x, y) in view v.
void imagePoint(const View& v, double x, double y, double* u, double* w) {
  const SynthCamera cam = scenes::camera(v);
  synthProject(&cam, x, y, u, w);
}

struct Made {
  std::vector<uint8_t> rgb;
  SynthTruth truth;
  bool whole; // every line of the pattern well inside the frame
};

// One frame of a scene: frame k of its path, in its light.
using Maker = std::function<Made(int k)>;

// The desk of the other suites, printed as a user's printer and lamp give
// it at this size: thinner, greyer lines, so that the sliders tuned on the
// lit view keep them with a margin of less than two.
SynthRenderOptions desk(uint32_t seed) {
  SynthRenderOptions o;
  synthDeskOptions(&o, seed);
  o.lineWidth = 2.0;
  o.ink = 110;
  o.background = 210;
  o.blurSigma = 0.8;
  return o;
}

bool whole(const SynthTruth& t) {
  for (int i = 0; i < t.lineCount; ++i)
    if (!t.visible[i]) return false;
  return true;
}

// What the scene adds to the plain desk of a view.
using Lighting = std::function<void(SynthScene&, const View&)>;

Made make(const SynthScene& scene, const SynthCamera& truthCamera) {
  SynthModel model;
  synthBuiltinModel(&model);
  Made m;
  m.rgb.assign(320 * 240 * 3, 0);
  synthRenderScene(&model, &scene, m.rgb.data(), m.rgb.size());
  synthTruth(&model, &truthCamera, 320, 240, 10, &m.truth);
  m.whole = whole(m.truth);
  return m;
}

// A still view drifting by a few tenths of a pixel a frame, fresh noise
// every frame.
Maker still(View v, Lighting light) {
  return [v, light](int k) {
    View at = v;
    at.turnDeg += 0.05 * k;
    at.tx += 0.3 * k;
    const SynthCamera cam = scenes::camera(at);
    SynthScene scene;
    synthDefaultScene(&scene, &cam, 320, 240);
    scene.look = desk(uint32_t(3000 + k));
    if (light) light(scene, at);
    return make(scene, cam);
  };
}

// The camera sliding sideways at `speed` px a frame (the fastest image
// motion of the pattern's crossings), motion-blurred over each frame's
// move, from `from` pattern units off home to `to`, after `still` frames
// held at `from`; with `jpeg`, compressed at that quality.
Maker sliding(View home, double speed, double from, double to, int still = 0, int jpeg = 0) {
  View one = home;
  one.tx += 1;
  const scenes::Frame a = scenes::render(home, 1), b = scenes::render(one, 1);
  double perUnit = 0;
  for (int i = 0; i < 13; ++i)
    for (int j = 0; j < 13; ++j)
      if (a.truth.meets[i][j])
        perUnit = std::fmax(perUnit, std::hypot(a.truth.crossX[i][j] - b.truth.crossX[i][j],
                                                a.truth.crossY[i][j] - b.truth.crossY[i][j]));
  const double step = speed / perUnit * (to > from ? 1 : -1);
  return [=](int k) {
    // Along the way from `from`, stopping at `to`.
    auto at = [&](int i) {
      const double x = from + step * (i < still ? 0 : i - still);
      return step > 0 ? std::fmin(x, to) : std::fmax(x, to);
    };
    View v0 = home, v1 = home;
    v0.tx += at(k - 1 < still ? k : k - 1);
    v1.tx += at(k);
    const SynthCamera c0 = scenes::camera(v0), c1 = scenes::camera(v1);
    SynthScene scene;
    synthDefaultScene(&scene, &c0, 320, 240);
    scene.look = desk(uint32_t(5000 + k));
    scene.moving = 1;
    scene.cameraEnd = c1;
    scene.jpegQuality = jpeg;
    SynthCamera mid;
    synthCameraBetween(&c0, &c1, 0.5, &mid);
    return make(scene, mid);
  };
}

struct Scene {
  const char* name;
  Maker make;
  int frames;
  // False for a view beyond what the pipeline reaches (README, "Not done
  // yet"): it need not be placed, but it is never drawn wrong either.
  bool placed = true;
};

// How one run of a scene went.
struct Outcome {
  int wholeAt = -1;  // first frame with the whole pattern in view
  int placedAt = -1; // first frame placed after that
  int placedFrames = 0, wholeFrames = 0;
  int wrong = 0;   // frames whose overlay was more than 5 px off
  int dropped = 0; // whole frames after the placement that were not placed
  double worst = 0;
  std::vector<int> placements; // per frame: 1 placed
};

// Lines drawn and the calibrated picture against the truth: the overlay's
// largest distance from where the pattern is, in pixels.
double overlayError(const SynthTruth& t) {
  double worst = 0;
  for (int i = 0; i < t.lineCount; ++i)
    if (vision.interpretedLines[i].flag == 1)
      worst = std::fmax(worst, scenes::lineOffset(t.image[i], vision.interpretedLines[i]));
  if (vision.calibrated == 1) worst = std::fmax(worst, scenes::reprojection(t));
  return worst;
}

class Light : public scenes::Session {
protected:
  void SetUp() override {
    scenes::Session::SetUp();
    if (HasFatalFailure()) return;
    // The search's share of a frame is its work alone: what a quiet machine
    // does, whatever the sanitizers do to the clock.
    acquireSetTimeLimit(0);
    right_.assign(320 * 240 * 3, 200);
  }

  // Stage 4, view A, as a user films at the tuned sliders; a fresh start
  // (stage 1) before the scene.
  Outcome run(const Scene& s, const float* sliders = tuned) {
    const int stage1[7] = {1, 0, 0, 0, 0, 1, 0}, stage4[7] = {0, 0, 0, 0, 1, 1, 0};
    std::vector<uint8_t> processed(320 * 240 * 3);
    char status[128];
    processLeft(320, 240, right_.data(), stage1, sliders, processed.data(), status);
    Outcome r;
    for (int k = 0; k < s.frames; ++k) {
      const Made m = s.make(k);
      processLeft(320, 240, m.rgb.data(), stage4, sliders, processed.data(), status);
      const bool shown = vision.tracking == 1;
      const double err = shown ? overlayError(m.truth) : 0;
      const bool placed = shown && vision.calibrated == 1 && err < 5;
      r.wrong += shown && err >= 5;
      r.worst = std::fmax(r.worst, err);
      r.placements.push_back(placed);
      if (m.whole && r.wholeAt < 0) r.wholeAt = k;
      if (m.whole) {
        ++r.wholeFrames;
        r.placedFrames += placed;
      }
      if (r.placedAt >= 0 && m.whole && !placed) ++r.dropped;
      if (r.wholeAt >= 0 && r.placedAt < 0 && placed) r.placedAt = k;
      processRight(320, 240, right_.data(), stage4, sliders, processed.data());
    }
    return r;
  }

  std::vector<uint8_t> right_;
};

// The hard shadow's edge, in pattern units: the shadow lies to its left,
// over about 45 % of the pattern, its edge crossing both families' lines.
const double hardEdge[4] = {102, 20, 212, 230};

std::vector<Scene> scenesInRealLight() {
  // A soft shadow (lines inside keep half their contrast) and a hard one
  // (40 % of the light left), across the sheet.
  auto softShadow = [](SynthScene& s, const View&) {
    synthShadowEdge(&s.shadows[s.shadowCount++], 200, 20, 160, 230, 400, 0.5, 30);
  };
  auto hardShadow = [](SynthScene& s, const View&) {
    synthShadowEdge(&s.shadows[s.shadowCount++], hardEdge[0], hardEdge[1], hardEdge[2], hardEdge[3],
                    400, 0.6, 0);
  };
  // A lamp's highlight washing the sheet near white where the camera sees
  // pattern point (x, y).
  auto glareAt = [](double x, double y, double strength) {
    return [=](SynthScene& s, const View& v) {
      double u, w;
      imagePoint(v, x, y, &u, &w);
      synthGlareLamp(&s.camera, u, w, 600, s.glare.lamp);
      s.glare.strength = strength;
      s.glare.spreadDeg = 4;
    };
  };
  auto glare = glareAt(240, 160, 0.85);
  auto glareAndShadow = [=](SynthScene& s, const View& v) {
    softShadow(s, v);
    glareAt(90, 70, 0.8)(s, v);
  };
  // The near side sharp, the far side blurred by up to 2 px or so.
  auto dof = [](SynthScene& s, const View& v) {
    s.aperture = 4;
    s.focusDepth = 0.8 * v.distance;
  };
  auto lens = [](double k1) { return [=](SynthScene& s, const View&) { s.look.lensK1 = k1; }; };
  auto jpeg = [](int quality) {
    return [=](SynthScene& s, const View&) { s.jpegQuality = quality; };
  };
  View steep = base;
  steep.tiltDeg = 50, steep.turnDeg = -45;
  steep = inFrame(steep, 16);
  // A plain lens's softness on lines printed thin for their distance: the
  // size below which the pattern is not found (README).
  auto softLens = [](SynthScene& s, const View&) {
    s.look.blurSigma = 0.45;
    s.look.lineWidth = 1.6;
  };
  View face15 = base;
  face15.tiltDeg = 15;
  // Room to move: the pattern over about 55 % of the frame's width.
  const View roomy = atWidth(base, 0.55);
  std::vector<Scene> s = {
      {"lit", still(base, nullptr), 8},
      {"soft shadow", still(base, softShadow), 8},
      {"hard shadow over 45 %", still(base, hardShadow), 8},
      {"hard shadow, 50 degrees", still(steep, hardShadow), 8},
      {"glare", still(base, glare), 8},
      {"glare and shadow", still(base, glareAndShadow), 8},
      {"45 % of the width", still(atWidth(base, 0.45), nullptr), 8},
      {"40 % of the width", still(atWidth(base, 0.40), nullptr), 8},
      {"45 % of the width, tilt 15, soft lens", still(atWidth(face15, 0.45), softLens), 8},
      {"40 % of the width, tilt 15, soft lens", still(atWidth(face15, 0.40), softLens), 8},
      {"40 % of the width, soft lens", still(atWidth(base, 0.40), softLens), 8},
      // Lines 6 to 7 px apart: a cell of extraction holds two of them.
      {"a third of the width", still(atWidth(base, 1.0 / 3), nullptr), 8, false},
      {"depth of field", still(base, dof), 8},
      {"held, then 6 px a frame, blurred", sliding(roomy, 6, -90, 90, 3), 15},
      {"held, then 8 px a frame, blurred", sliding(roomy, 8, -90, 90, 3), 15},
      {"6 px a frame, blurred", sliding(roomy, 6, -90, 90), 12},
      {"8 px a frame, blurred", sliding(roomy, 8, -90, 90), 12},
      {"back into view at 7 px a frame", sliding(base, 7, 330, 0), 60},
      {"JPEG at quality 60", still(base, jpeg(60)), 8},
      {"held, then 9 px a frame, blurred, JPEG 75", sliding(roomy, 9, -90, 90, 3, 75), 15},
      {"hard shadow over 45 %, JPEG 75",
       still(base,
             [=](SynthScene& s, const View& v) {
               hardShadow(s, v);
               s.jpegQuality = 75;
             }),
       8},
      {"a webcam's barrel lens, k1 -0.25", still(base, lens(-0.25)), 8},
      {"JPEG at quality 80, 45 % of the width", still(atWidth(base, 0.45), jpeg(80)), 8},
  };
  return s;
}

TEST(LightScenes, TheHardShadowCoversAboutHalfThePattern) {
  // The share of the pattern's box to the left of the hard shadow's edge.
  const double dx = hardEdge[2] - hardEdge[0], dy = hardEdge[3] - hardEdge[1];
  int in = 0, all = 0;
  for (double x = 20; x <= 320; x += 5)
    for (double y = 20; y <= 230; y += 5) {
      ++all;
      in += dx * (y - hardEdge[1]) - dy * (x - hardEdge[0]) > 0;
    }
  EXPECT_NEAR(0.45, double(in) / all, 0.05);
  EXPECT_NEAR(0.45, widthShare(atWidth(base, 0.45)), 0.005);
}

TEST_F(Light, EveryViewIsPlacedWithinFiveFramesAndNeverWrong) {
  for (const Scene& s : scenesInRealLight()) {
    SCOPED_TRACE(s.name);
    const Outcome r = run(s);
    std::string line;
    for (int p : r.placements)
      line += p ? '#' : '.';
    std::printf("%-34s whole at %2d placed at %2d (%d of %d whole frames) worst %.2f px  %s\n",
                s.name, r.wholeAt, r.placedAt, r.placedFrames, r.wholeFrames, r.worst,
                line.c_str());
    EXPECT_EQ(0, r.wrong) << "worst " << r.worst;
    EXPECT_EQ(0, r.dropped) << "placed, then lost";
    if (!s.placed) continue;
    EXPECT_GE(r.wholeAt, 0);
    EXPECT_GE(r.placedAt, 0) << "never placed";
    if (r.placedAt >= 0) {
      EXPECT_LE(r.placedAt - r.wholeAt, 4);
    }
  }
}

} // namespace

namespace {

TEST_F(Light, TheSameFramesArePlacedAtTheSameFrameEveryTime) {
  // Views that need the search over several frames (or every frame), each run twice from a
  // fresh start: the same frames, the same frame of placement and the same
  // frames placed.
  const std::vector<Scene> all = scenesInRealLight();
  for (const Scene& s : all) {
    const std::string name = s.name;
    if (name != "hard shadow over 45 %" && name != "a third of the width") continue;
    SCOPED_TRACE(name);
    const Outcome first = run(s);
    visionFree();
    visionInit(320, 240, frames::modelPath().c_str());
    acquireSetTimeLimit(0);
    const Outcome second = run(s);
    EXPECT_EQ(first.placedAt, second.placedAt);
    EXPECT_EQ(first.placements, second.placements);
  }
}

} // namespace

namespace {

// Where the model's print point (x, y) is seen through the scene's sheet
// and lens.
bool seen(const SynthScene& s, const SynthCamera& cam, double x, double y, double* u, double* v) {
  SynthModel m;
  synthBuiltinModel(&m);
  return synthSeen(&m, &cam, &s.look, x, y, u, v) == 1;
}

// How far the best flat picture of the sheet is from what the camera sees:
// a homography fitted to 13 seen points along each line, and the largest
// distance of those points across the fitted picture of their line.
double flatFitDistance(const SynthScene& s, const SynthCamera& cam) {
  SynthModel m;
  synthBuiltinModel(&m);
  Point mp[256], ip[256];
  int line[256], n = 0;
  for (int L = 0; L < m.lineCount; ++L)
    for (int k = 0; k <= 12 && n < 256; ++k) {
      const double x = m.lines[L].x1 + k / 12.0 * (m.lines[L].x2 - m.lines[L].x1);
      const double y = m.lines[L].y1 + k / 12.0 * (m.lines[L].y2 - m.lines[L].y1);
      double u, w;
      if (!seen(s, cam, x, y, &u, &w)) continue;
      mp[n] = Point{float(x), float(y), 1}, ip[n] = Point{float(u), float(w), 1}, line[n] = L;
      ++n;
    }
  Homography H;
  if (!fitHomography(&H, n, mp, ip)) return 1e9;
  const float* h = H.h;
  auto at = [&](double x, double y, double* u, double* w) {
    const double d = h[6] * x + h[7] * y + h[8];
    *u = (h[0] * x + h[1] * y + h[2]) / d, *w = (h[3] * x + h[4] * y + h[5]) / d;
  };
  double worst = 0;
  for (int i = 0; i < n; ++i) {
    const SynthLine& l = m.lines[line[i]];
    double ax, ay, bx, by;
    at(l.x1, l.y1, &ax, &ay);
    at(l.x2, l.y2, &bx, &by);
    const double dx = bx - ax, dy = by - ay;
    worst =
        std::fmax(worst, std::fabs(dx * (ip[i].y - ay) - dy * (ip[i].x - ax)) / std::hypot(dx, dy));
  }
  return worst;
}

// The calibrated camera's picture of the model's crossings against where
// the camera sees them on the sheet (px, the largest).
double placementFromSeen(const SynthScene& s, const SynthCamera& cam, const SynthTruth& t) {
  double worst = 0;
  for (int i = 0; i < t.lineCount; ++i)
    for (int j = i + 1; j < t.lineCount; ++j) {
      if (!t.meets[i][j]) continue;
      const double x = t.modelX[i][j], y = t.modelY[i][j];
      double u0, v0;
      if (!seen(s, cam, x, y, &u0, &v0) || u0 < 0 || v0 < 0 || u0 > 319 || v0 > 239) continue;
      const float* R = vision.R;
      const float* T = vision.T;
      const double cz = R[6] * x + R[7] * y + T[2];
      const double u = 160 + vision.focal * (R[0] * x + R[1] * y + T[0]) / cz;
      const double v = 120 + vision.focal * (R[3] * x + R[4] * y + T[1]) / cz;
      worst = std::fmax(worst, std::hypot(u - u0, v - v0));
    }
  return worst;
}

TEST_F(Light, ABentSheetIsPlacedWhileAFlatFitLiesWithinTwoPixelsAndNeverBeyondEight) {
  // The sheet arched along its width by a share of it; the camera drifts.
  const int stage1[7] = {1, 0, 0, 0, 0, 1, 0}, stage4[7] = {0, 0, 0, 0, 1, 1, 0};
  std::vector<uint8_t> processed(320 * 240 * 3);
  char status[128];
  SynthModel model;
  synthBuiltinModel(&model);
  int within2 = 0, beyond8 = 0;
  for (double share : {0.01, 0.02, 0.025, 0.04, 0.16}) {
    SCOPED_TRACE(share);
    processLeft(320, 240, right_.data(), stage1, tuned, processed.data(), status);
    int placedAt = -1, placed = 0, shownWrong = 0;
    double fit = 0, worst = 0;
    for (int k = 0; k < 8; ++k) {
      View at = base;
      at.turnDeg += 0.05 * k;
      at.tx += 0.3 * k;
      const SynthCamera cam = scenes::camera(at);
      SynthScene scene;
      synthDefaultScene(&scene, &cam, 320, 240);
      scene.look = desk(uint32_t(3000 + k));
      scene.look.sheetBend = share * (300 + 2 * scene.look.paperMargin);
      fit = std::fmax(fit, flatFitDistance(scene, cam));
      const Made m = make(scene, cam);
      processLeft(320, 240, m.rgb.data(), stage4, tuned, processed.data(), status);
      processRight(320, 240, right_.data(), stage4, tuned, processed.data());
      if (vision.tracking != 1 || vision.calibrated != 1) continue;
      const double err = placementFromSeen(scene, cam, m.truth);
      worst = std::fmax(worst, err);
      shownWrong += err >= 5;
      ++placed;
      if (placedAt < 0) placedAt = k;
    }
    std::printf(
        "sheet arched by %.3f of its width: flat fit within %.2f px, placed at %d (%d of 8), "
        "worst %.2f px from the seen sheet\n",
        share, fit, placedAt, placed, worst);
    EXPECT_EQ(0, shownWrong);
    if (fit <= 2) {
      ++within2;
      EXPECT_GE(placedAt, 0);
      EXPECT_LE(placedAt, 4);
    }
    if (fit > 8) {
      ++beyond8;
      EXPECT_EQ(0, placed);
    }
  }
  // The table spans both bounds.
  EXPECT_EQ(3, within2);
  EXPECT_EQ(1, beyond8);
}

} // namespace

namespace {

TEST_F(Light, AFaintPrintIsPlacedAtTheSlidersTunedOnANormalOne) {
  // A printer low on toner: ink of 0.45 to 0.63 of the paper's reflectance
  // (where toner is 0.05), at edge sliders a user may set on a normal
  // print; the normal print at those sliders for comparison.
  auto inked = [](int ink) { return [ink](SynthScene& s, const View&) { s.look.ink = ink; }; };
  for (float s0 : {0.5f, 0.7f, 0.9f}) {
    const float sliders[2] = {s0, tuned[1]};
    for (int ink : {10, 95, 115, 132}) {
      SCOPED_TRACE("ink " + std::to_string(ink) + " edge slider " + std::to_string(s0));
      const Outcome r = run({"faint", still(base, inked(ink)), 8}, sliders);
      std::printf(
          "ink %3d on paper 210, edge slider %.1f: placed at %d (%d of %d), worst %.2f px\n", ink,
          double(s0), r.placedAt, r.placedFrames, r.wholeFrames, r.worst);
      EXPECT_EQ(0, r.wrong);
      EXPECT_EQ(0, r.dropped);
      EXPECT_GE(r.placedAt, 0);
      EXPECT_LE(r.placedAt, 4);
    }
  }
}

} // namespace
