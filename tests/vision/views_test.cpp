// Views that are hard to acquire, each as a short sequence on paper of its
// own kind (ink and paper greys, blur, light, vignetting, noise and clutter
// unlike the other suites'), fed as the program feeds them: a frame at
// stage 1, one at stage 2, one at stage 3, the rest at stage 4. Each view
// must be placed within 5 frames of stage 2 and stay placed and
// calibrated, never with a line off its true place, both as the pipeline
// runs and with the search alone finding it. And after the pattern slides
// partly out of view and back at up to 2.4 px a frame, it is whole again
// within 5 frames of being whole in view.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "scenes.h"
#include "vision/acquire.h"
#include "vision/console.h"

namespace {

using scenes::View;

// How the pattern was printed and is seen: the laser print under a desk
// lamp through a soft lens, or a faint ink-jet print of thin lines through
// a sharp one.
struct Print {
  double blur;
  int background;
  int ink;          // 0: the view's own
  double lineWidth; // 0: the view's own
};
const Print laser{0.9, 228, 0, 0}, faintThin{0.5, 220, 110, 1.5};

SynthRenderOptions paper(uint32_t seed, double lineWidth, double lightSlope, int ink = 55,
                         const Print& print = laser) {
  SynthRenderOptions o;
  synthDefaultOptions(&o);
  o.lineWidth = print.lineWidth > 0 ? print.lineWidth : lineWidth;
  o.background = print.background;
  o.ink = print.ink > 0 && ink == 55 ? print.ink : ink;
  o.noiseSigma = 2.5;
  o.blurSigma = print.blur;
  o.lightSlope = lightSlope;
  o.lightAngleDeg = 250;
  o.vignette = 0.25;
  o.paperMargin = 30;
  o.desk = 140;
  o.seed = seed;
  const SynthShape shapes[] = {
      {SYNTH_STROKE, 60, 250, 230, 280, 5, 25, 1},   // pencil above the pattern
      {SYNTH_STROKE, 340, 40, 345, 210, 2, 60, 1},   // cable beside line 5
      {SYNTH_BOX, 230, 175, 300, 215, 0, 200, 1},    // sticky note over lines 6 and 9
      {SYNTH_DISC, 120, 60, 0, 0, 9, 90, 1},         // coin between lines 0 and 2
      {SYNTH_SMUDGE, 60, 140, 0, 0, 18, 150, 0.35}}; // coffee stain
  o.shapeCount = int(sizeof shapes / sizeof shapes[0]);
  for (int i = 0; i < o.shapeCount; ++i)
    o.shapes[i] = shapes[i];
  return o;
}

// The smallest distance (px) of the model's ends from the frame's edges.
double margin(const View& v) {
  SynthModel m;
  synthBuiltinModel(&m);
  const SynthCamera cam = scenes::camera(v);
  double worst = 1e9;
  for (int i = 0; i < m.lineCount; ++i)
    for (int e = 0; e < 2; ++e) {
      double u, w;
      if (!synthProject(&cam, e ? m.lines[i].x2 : m.lines[i].x1, e ? m.lines[i].y2 : m.lines[i].y1,
                        &u, &w))
        return -1e9;
      worst = std::fmin(worst, std::fmin(std::fmin(u, 319 - u), std::fmin(w, 239 - w)));
    }
  return worst;
}

// The share of the pattern's area outside the frame.
double outside(const View& v) {
  const SynthCamera cam = scenes::camera(v);
  int out = 0, all = 0;
  for (double x = 20; x <= 320; x += 5)
    for (double y = 20; y <= 230; y += 5) {
      double u, w;
      ++all;
      out += !synthProject(&cam, x, y, &u, &w) || u < 0 || w < 0 || u > 319 || w > 239;
    }
  return double(out) / all;
}

// The distance at which the pattern keeps `px` from the edges.
View atMargin(View v, double px) {
  double lo = 100, hi = 3000;
  for (int i = 0; i < 40; ++i) {
    v.distance = 0.5 * (lo + hi);
    (margin(v) < px ? lo : hi) = v.distance;
  }
  v.distance = hi;
  return v;
}

// The sideways shift that leaves `share` of the pattern outside.
View withOutside(View v, double share) {
  const double tx = v.tx;
  double lo = 0, hi = 400;
  for (int i = 0; i < 40; ++i) {
    v.tx = tx + 0.5 * (lo + hi);
    (outside(v) < share ? lo : hi) = v.tx - tx;
  }
  v.tx = tx + hi;
  return v;
}

struct Case {
  const char* name;
  View view;
  double lineWidth, lightSlope; // slope 2/3: the light falls to half across
  float sliders[2];
  int ink = 55;
};

std::vector<Case> cases() {
  const float tuned[2] = {0.3f, 0.1f};
  std::vector<Case> c = {
      {"wide angle, f 320, 35 degrees", {320, 35, -20, 4, 420, 170, 125}, 2.5, 0.3, {}},
      {"rolled 180 degrees, 30 degrees", {430, 30, 25, 180, 520, 170, 125}, 2.5, 0.3, {}},
      {"close-up, f 380, 45 degrees, 16 px from the edges",
       atMargin({380, 45, -15, -3, 0, 170, 125}, 16),
       2.5,
       0.3,
       {}},
      {"a fifth outside the frame",
       withOutside({420, 35, 12, 2, 520, 170, 125}, 0.2),
       2.5,
       0.3,
       {}},
      {"thin lines of 1.5 px", {440, 38, -8, -2, 500, 170, 125}, 1.5, 0.3, {}},
      {"light falling to half across", {420, 33, 18, 6, 520, 170, 125}, 2.5, 2.0 / 3.0, {}},
      // The default sliders keep only strong edges: black ink.
      {"f 520, 45 degrees, default sliders", {520, 45, 8, 1, 640, 170, 125}, 3, 0.3, {1, 1}, 15},
  };
  for (Case& k : c)
    if (k.sliders[0] == 0) k.sliders[0] = tuned[0], k.sliders[1] = tuned[1];
  return c;
}

class Views : public scenes::Session {
protected:
  void SetUp() override {
    scenes::Session::SetUp();
    if (HasFatalFailure()) return;
    // Node slices only: the sanitizers' clock says nothing of the product's.
    acquireSetTimeLimit(0);
    right_.assign(320 * 240 * 3, 200);
  }

  struct Seen {
    bool tracking, calibrated;
    int flagged, wrong;
    double focalError, reprojection;
  };

  Seen feed(const scenes::Frame& f, int stage, const float sliders[2]) {
    int buttons[7] = {0, 0, 0, 0, 0, 1, 0};
    buttons[stage] = 1;
    std::vector<uint8_t> processed(320 * 240 * 3);
    char status[128];
    processLeft(320, 240, f.rgb.data(), buttons, sliders, processed.data(), status);
    Seen s{};
    s.tracking = vision.tracking == 1;
    s.calibrated = s.tracking && vision.calibrated == 1;
    for (int i = 0; i < f.truth.lineCount; ++i) {
      if (!s.tracking || vision.interpretedLines[i].flag != 1) continue;
      ++s.flagged;
      s.wrong += scenes::lineOffset(f.truth.image[i], vision.interpretedLines[i]) > 1.5;
    }
    if (s.calibrated) {
      s.focalError = std::fabs(vision.focal - f.truth.camera.f) / f.truth.camera.f;
      s.reprojection = scenes::reprojection(f.truth);
    }
    processRight(320, 240, right_.data(), buttons, sliders, processed.data());
    return s;
  }

  // Stage 1 once, then 2, 3 and 4; the camera drifts by a few tenths of a
  // pixel a frame, or slides by `slide` pattern units a frame. Returns the
  // frame placed first (-1: never).
  int sequence(const Case& c, int frames, uint32_t seed, double slide = 0.3,
               const Print& print = laser) {
    const int stage0[7] = {1, 0, 0, 0, 0, 1, 0};
    std::vector<uint8_t> processed(320 * 240 * 3);
    char status[128];
    processLeft(320, 240, right_.data(), stage0, c.sliders, processed.data(), status);
    int placedAt = -1;
    for (int k = 0; k < frames; ++k) {
      View v = c.view;
      v.turnDeg += 0.05 * k;
      v.tx += slide * k;
      const SynthRenderOptions o =
          paper(seed + uint32_t(k), c.lineWidth, c.lightSlope, c.ink, print);
      const scenes::Frame f = scenes::render(v, seed + uint32_t(k), &o);
      const int stage = k < 3 ? k + 1 : 4;
      const Seen s = feed(f, stage, c.sliders);
      EXPECT_EQ(0, s.wrong) << "frame " << k;
      if (s.tracking && s.flagged >= 8 && placedAt < 0) placedAt = k;
      if (placedAt >= 0 && stage >= 3) {
        EXPECT_TRUE(s.calibrated) << "frame " << k;
        EXPECT_LE(s.focalError, 0.03) << "frame " << k;
        EXPECT_LE(s.reprojection, 2.0) << "frame " << k;
      }
    }
    return placedAt;
  }

  std::vector<uint8_t> right_;
};

TEST_F(Views, GeometryOfTheHardViews) {
  const std::vector<Case> c = cases();
  EXPECT_NEAR(16, margin(c[2].view), 0.5);
  EXPECT_NEAR(0.2, outside(c[3].view), 0.02);
}

TEST_F(Views, EachIsPlacedWithinFiveFramesOfStageTwo) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const int at = sequence(c, 8, 4100);
    std::printf("%s: placed at frame %d\n", c.name, at);
    ASSERT_GE(at, 1) << "never placed";
    EXPECT_LE(at - 1, 4);
  }
}

TEST_F(Views, EachIsPlacedOnItsFirstFrameAtStageTwo) {
  // Printed either way, every view is placed on the first frame of FIII;
  // with the sharper picture of fainter lines the camera moves on by
  // almost a pixel a frame.
  struct Printed {
    const char* name;
    Print print;
    double slide;
  };
  const Printed prints[] = {{"laser print", laser, 0.3}, {"faint thin print", faintThin, 0.8}};
  for (const Printed& p : prints) {
    for (const Case& c : cases()) {
      SCOPED_TRACE(std::string(c.name) + ", " + p.name);
      const int at = sequence(c, 3, 4100, p.slide, p.print);
      std::printf("%s, %s: placed at frame %d\n", c.name, p.name, at);
      EXPECT_EQ(1, at);
    }
  }
}

TEST_F(Views, TheSearchAlonePlacesEachWithinFiveFrames) {
  acquireSetGuessing(0);
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const int at = sequence(c, 7, 5200);
    std::printf("%s: the search placed it at frame %d\n", c.name, at);
    ASSERT_GE(at, 1) << "never placed";
    EXPECT_LE(at - 1, 4);
  }
}

TEST_F(Views, SlidingBackIntoViewIsWholeAgainWithinFiveFrames) {
  // The pattern comes back into view from the side at 2.4 px a frame
  // (the fastest crossing, on the truth) and stops: from well out of view
  // as the pipeline runs, and from 40 % out with the search alone.
  struct Pass {
    int guesses;
    double outShare;
  };
  for (const Pass pass : {Pass{1, 0.6}, Pass{0, 0.4}}) {
    SCOPED_TRACE(pass.guesses ? "as the pipeline runs" : "the search alone");
    acquireSetGuessing(pass.guesses);
    const View home{430, 36, 10, 3, 520, 170, 125};
    const View away = withOutside(home, pass.outShare);
    const scenes::Frame a = scenes::render(home, 1), b = scenes::render(away, 1);
    double px = 0;
    for (int i = 0; i < 13; ++i)
      for (int j = 0; j < 13; ++j)
        if (a.truth.meets[i][j])
          px = std::fmax(px, std::hypot(a.truth.crossX[i][j] - b.truth.crossX[i][j],
                                        a.truth.crossY[i][j] - b.truth.crossY[i][j]));
    const int moving = int(std::ceil(px / 2.4)), total = moving + 10;
    const float sliders[2] = {0.3f, 0.1f};
    int wholeAt = -1, backAt = -1, wrong = 0;
    for (int k = 0; k < total; ++k) {
      const View v = scenes::lerp(away, home, k < moving ? double(k) / moving : 1.0);
      const SynthRenderOptions o = paper(uint32_t(7000 + k), 2.5, 0.3);
      const scenes::Frame f = scenes::render(v, uint32_t(7000 + k), &o);
      const Seen seen = feed(f, 4, sliders);
      wrong += seen.wrong;
      int visible = 0;
      for (int i = 0; i < 13; ++i)
        visible += f.truth.visible[i];
      if (visible == 13 && wholeAt < 0) wholeAt = k;
      if (wholeAt >= 0 && backAt < 0 && seen.calibrated && seen.flagged == 13) backAt = k;
    }
    std::printf("%s: whole in view at frame %d, tracked whole at frame %d\n",
                pass.guesses ? "pipeline" : "search alone", wholeAt, backAt);
    EXPECT_EQ(0, wrong);
    ASSERT_GE(wholeAt, 0);
    ASSERT_GE(backAt, 0) << "never whole again";
    EXPECT_LE(backAt - wholeAt, 5);
  }
}

TEST_F(Views, TheSearchAloneFollowsAPictureSlidingTwoPixelsAFrame) {
  // A fifth of the pattern outside the frame and the camera sliding on by
  // 2 px a frame: the search, carried over from frame to frame with its
  // segments moved, places the pattern within 5 frames, right.
  acquireSetGuessing(0);
  const Case c = cases()[3];
  View one = c.view;
  one.tx += 1;
  const scenes::Frame a = scenes::render(c.view, 1), b = scenes::render(one, 1);
  double perUnit = 0;
  for (int i = 0; i < 13; ++i)
    for (int j = 0; j < 13; ++j)
      if (a.truth.meets[i][j])
        perUnit = std::fmax(perUnit, std::hypot(a.truth.crossX[i][j] - b.truth.crossX[i][j],
                                                a.truth.crossY[i][j] - b.truth.crossY[i][j]));
  ASSERT_GT(perUnit, 0.5);
  const int at = sequence(c, 10, 4100, 2.0 / perUnit);
  std::printf("%s, sliding 2 px a frame: the search placed it at frame %d\n", c.name, at);
  ASSERT_GE(at, 1) << "never placed";
  EXPECT_LE(at - 1, 4);
}

// The camera slides parallel to the pattern at `speed` px a frame (the
// fastest image motion of the model's crossings) from home until the
// pattern and its paper are out of the frame (or, with `strip`, until a
// strip of the pattern is left at the frame's edge), waits, and slides
// back at the same speed; fresh noise every frame. Returns, for the slide
// back, the frame at which the pattern is whole in view with a 12 px
// margin and the frame at which it is placed whole again.
struct SlideResult {
  int firstAt = -1; // placed at all (calibrated, part of it in view)
  int wholeAt = -1, placedAt = -1, wrong = 0, badCalibrations = 0;
};

class Slides : public Views {
protected:
  SlideResult slide(double speed, bool strip, double lineWidth, const Print& print, uint32_t seed) {
    const View home{430, 36, 10, 3, 520, 170, 125};
    // Image motion (px) of one pattern unit of sliding.
    View one = home;
    one.tx += 1;
    const scenes::Frame a = scenes::render(home, 1), b = scenes::render(one, 1);
    double perUnit = 0;
    for (int i = 0; i < 13; ++i)
      for (int j = 0; j < 13; ++j)
        if (a.truth.meets[i][j])
          perUnit = std::fmax(perUnit, std::hypot(a.truth.crossX[i][j] - b.truth.crossX[i][j],
                                                  a.truth.crossY[i][j] - b.truth.crossY[i][j]));
    const double step = speed / perUnit;
    // How far out: the paper (30 units around the lines) wholly outside, or
    // a strip of a tenth of the pattern left in view.
    double far = 0;
    if (strip) {
      far = withOutside(home, 0.9).tx - home.tx;
    } else {
      View v = home;
      while (far < 2000) {
        v.tx = home.tx + far;
        SynthModel m;
        synthBuiltinModel(&m);
        const SynthCamera cam = scenes::camera(v);
        bool any = false;
        for (double x = -10; x <= 350 && !any; x += 5)
          for (double y = -10; y <= 260 && !any; y += 5) {
            double u, w;
            any = synthProject(&cam, x, y, &u, &w) && u >= -3 && w >= -3 && u <= 322 && w <= 242;
          }
        if (!any) break;
        far += step;
      }
    }
    const int moving = int(std::ceil(far / step)), hold = 6, wait = 8;
    const int total = hold + moving + wait + moving + 12;
    const float sliders[2] = {0.3f, 0.1f};
    SlideResult r;
    for (int k = 0; k < total; ++k) {
      double off = 0;
      if (k >= hold && k < hold + moving)
        off = (k - hold + 1) * step;
      else if (k >= hold + moving && k < hold + moving + wait)
        off = moving * step;
      else if (k >= hold + moving + wait)
        off = std::fmax(0.0, (moving - (k - hold - moving - wait + 1)) * step);
      View v = home;
      v.tx += std::fmin(off, far);
      const SynthRenderOptions o = paper(seed + uint32_t(k), lineWidth, 0.3, 55, print);
      const scenes::Frame f = scenes::render(v, seed + uint32_t(k), &o);
      const Seen seen = feed(f, k == 0 ? 2 : 4, sliders);
      r.wrong += seen.wrong;
      r.badCalibrations += seen.calibrated && seen.reprojection > 2.0;
      if (k < hold + moving + wait) continue;
      if (r.firstAt < 0 && seen.calibrated) r.firstAt = k;
      if (r.wholeAt < 0 && margin(v) >= 12) r.wholeAt = k;
      if (r.wholeAt >= 0 && r.placedAt < 0 && seen.calibrated && seen.flagged == 13) r.placedAt = k;
    }
    return r;
  }
};

struct SlideCase {
  double speed; // px a frame
  bool strip;   // a strip left at the frame's edge, else out of the frame
  double lineWidth;
  bool faint; // the faint thin print, else the laser print
};

class SlideBack : public Slides, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SlideBack, IsPlacedWithinFiveFramesOfBeingWholeInViewAndNeverWrong) {
  const SlideCase c = GetParam();
  const SlideResult r = slide(c.speed, c.strip, c.lineWidth, c.faint ? faintThin : laser, 9100);
  std::printf("slide %s at %.1f px a frame, %s: placed in part at frame %d, whole in view at "
              "frame %d, placed whole at frame %d\n",
              c.strip ? "to a strip at the edge" : "out of the frame", c.speed,
              c.faint ? "faint thin print" : (c.lineWidth < 2 ? "1.5 px lines" : "laser print"),
              r.firstAt, r.wholeAt, r.placedAt);
  EXPECT_EQ(0, r.wrong);
  EXPECT_EQ(0, r.badCalibrations);
  ASSERT_GE(r.wholeAt, 0);
  ASSERT_GE(r.placedAt, 0) << "never placed again";
  EXPECT_LE(r.placedAt - r.wholeAt, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, SlideBack,
    ::testing::Values(SlideCase{2.0, false, 2.5, false}, SlideCase{2.4, false, 2.5, false},
                      SlideCase{2.0, true, 2.5, false}, SlideCase{2.4, true, 2.5, false},
                      SlideCase{2.0, true, 1.5, false}, SlideCase{2.4, true, 2.5, true}));

} // namespace
