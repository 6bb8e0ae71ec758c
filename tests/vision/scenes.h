// Realistic scenes for the vision tests: the pattern printed on paper on a
// desk, seen through mild blur, a light slope with vignetting and fresh
// sensor noise every frame, with everyday clutter; camera paths for motion
// sequences; and the pipeline fed in the application's order, with what
// each frame drew measured against the truth.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "rendered_frames.h"
#include "vision/console.h"
#include "vision/state.h"
#include "vision/vision.h"

namespace scenes {

// Where the camera is: it looks at the pattern point (tx, ty) from
// `distance`, tilted from the pattern's normal by tiltDeg towards azimuth
// turnDeg, and rolled about its axis.
struct View {
  double f, tiltDeg, turnDeg, rollDeg, distance, tx, ty;
};

inline SynthCamera camera(const View& v) {
  const double t = v.tiltDeg * M_PI / 180, a = v.turnDeg * M_PI / 180;
  const double horizontal = v.distance * std::sin(t);
  double eye[3] = {v.tx + horizontal * std::sin(a), v.ty - horizontal * std::cos(a),
                   -v.distance * std::cos(t)};
  SynthCamera cam{};
  synthLookAt(v.f, eye, v.tx, v.ty, v.rollDeg, 160, 120, &cam);
  return cam;
}

inline View lerp(const View& a, const View& b, double s) {
  auto m = [s](double p, double q) { return p + (q - p) * s; };
  return {m(a.f, b.f),
          m(a.tiltDeg, b.tiltDeg),
          m(a.turnDeg, b.turnDeg),
          m(a.rollDeg, b.rollDeg),
          m(a.distance, b.distance),
          m(a.tx, b.tx),
          m(a.ty, b.ty)};
}

struct Frame {
  std::vector<uint8_t> rgb;
  SynthTruth truth;
};

inline Frame render(const View& v, uint32_t seed, const SynthRenderOptions* options = nullptr) {
  SynthModel m;
  synthBuiltinModel(&m);
  const SynthCamera cam = camera(v);
  SynthRenderOptions o;
  if (options)
    o = *options, o.seed = seed;
  else
    synthDeskOptions(&o, seed);
  Frame f;
  f.rgb.assign(320 * 240 * 3, 0);
  synthRender(&m, &cam, &o, 320, 240, f.rgb.data(), f.rgb.size());
  synthTruth(&m, &cam, 320, 240, 10, &f.truth);
  return f;
}

// What one frame showed.
struct Outcome {
  bool tracking;   // lines drawn as tracked
  bool calibrated; // points and mesh drawn as calibrated
  int tracked;     // lines flagged
  int wrong;       // flagged lines more than 1.5 px off their true image
  int visible;     // true lines well inside the frame
  int visibleTracked;
  double focalError;   // relative, when calibrated
  double reprojection; // largest, px, over the model's intersections in the frame
};

// The calibrated camera's picture of the model's intersections against the
// truth, over those inside the frame.
inline double reprojection(const SynthTruth& t) {
  double worst = 0;
  const float* R = vision.R;
  const float* T = vision.T;
  for (int i = 0; i < t.lineCount; ++i)
    for (int j = i + 1; j < t.lineCount; ++j) {
      if (!t.meets[i][j]) continue;
      const double u0 = t.crossX[i][j], v0 = t.crossY[i][j];
      if (u0 < 0 || v0 < 0 || u0 > 319 || v0 > 239) continue;
      const double x = t.modelX[i][j], y = t.modelY[i][j];
      const double cz = R[6] * x + R[7] * y + T[2];
      const double u = 160 + vision.focal * (R[0] * x + R[1] * y + T[0]) / cz;
      const double v = 120 + vision.focal * (R[3] * x + R[4] * y + T[1]) / cz;
      worst = std::fmax(worst, std::hypot(u - u0, v - v0));
    }
  return worst;
}

inline double lineOffset(const SynthLine& l, const Segment& s) {
  return std::fmax(frames::distanceToLine(l, s.x1, s.y1), frames::distanceToLine(l, s.x2, s.y2));
}

// One frame in the application's order: the left pass, then the right
// camera's (which rewrites the shared pictures). Stage 4, view A; the
// sliders as tuned once at stage 2.
inline Outcome feed(const Frame& f, const std::vector<uint8_t>& right) {
  static const int buttons[7] = {0, 0, 0, 0, 1, 1, 0};
  static const float sliders[2] = {0.3f, 0.1f};
  static std::vector<uint8_t> processed(320 * 240 * 3), processedRight(320 * 240 * 3);
  char status[128];
  processLeft(320, 240, f.rgb.data(), buttons, sliders, processed.data(), status);
  Outcome o{};
  o.tracking = vision.tracking == 1;
  o.calibrated = o.tracking && vision.calibrated == 1;
  for (int i = 0; i < f.truth.lineCount; ++i) {
    const bool flagged = o.tracking && vision.interpretedLines[i].flag == 1;
    o.tracked += flagged;
    if (flagged && lineOffset(f.truth.image[i], vision.interpretedLines[i]) > 1.5) ++o.wrong;
    if (f.truth.visible[i]) {
      ++o.visible;
      o.visibleTracked += flagged;
    }
  }
  if (o.calibrated) {
    o.focalError = std::fabs(vision.focal - f.truth.camera.f) / f.truth.camera.f;
    o.reprojection = reprojection(f.truth);
  }
  processRight(320, 240, right.data(), buttons, sliders, processedRight.data());
  return o;
}

// A test with the pipeline set up on the rendered frames' model, its
// console lines thrown away; freed after each case.
class Session : public ::testing::Test {
protected:
  void SetUp() override {
    sink_ = std::fopen("/dev/null", "w");
    visionSetConsole(sink_);
    visionInit(320, 240, frames::modelPath().c_str());
    ASSERT_EQ(1, vision.ready);
  }
  void TearDown() override {
    visionFree();
    visionSetConsole(nullptr);
    std::fclose(sink_);
  }
  FILE* sink_ = nullptr;
};

} // namespace scenes
