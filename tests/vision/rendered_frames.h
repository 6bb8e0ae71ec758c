// Rendered frames of the pattern for the vision tests: the camera poses,
// the frame and its truth, and the model file the pipeline reads.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "synth/pattern.h"

namespace frames {

inline std::string modelPath() {
  return std::string(BIVISTA_SOURCE_DIR) + "/input/modelo13.mdl";
}

struct Pose {
  double f;        // pixels
  double tiltDeg;  // about the pattern's x axis
  double turnDeg;  // about the pattern's normal (viewer walks around)
  double rollDeg;  // about the optical axis
  double distance; // from the pattern centre
};

// Looks at the pattern's centre from `distance`, tilted and turned.
inline SynthCamera camera(const Pose& p) {
  const double t = p.tiltDeg * M_PI / 180, a = p.turnDeg * M_PI / 180;
  const double cx = 170, cy = 125;
  const double horizontal = p.distance * std::sin(t);
  double eye[3] = {cx + horizontal * std::sin(a), cy - horizontal * std::cos(a),
                   -p.distance * std::cos(t)};
  SynthCamera cam{};
  synthLookAt(p.f, eye, cx, cy, p.rollDeg, 160, 120, &cam);
  return cam;
}

struct Frame {
  std::vector<uint8_t> rgb;
  SynthTruth truth;
};

inline Frame render(const Pose& p, double lineWidth = 3, double noise = 0, int clutter = 0,
                    uint32_t seed = 1) {
  SynthModel m;
  synthBuiltinModel(&m);
  SynthCamera cam = camera(p);
  SynthRenderOptions o;
  synthDefaultOptions(&o);
  o.lineWidth = lineWidth;
  o.noiseSigma = noise;
  o.clutterCount = clutter;
  o.seed = seed;
  Frame f;
  f.rgb.assign(320 * 240 * 3, 0);
  synthRender(&m, &cam, &o, 320, 240, f.rgb.data(), f.rgb.size());
  synthTruth(&m, &cam, 320, 240, 10, &f.truth);
  return f;
}

// Distance of a point from the infinite line through a truth segment.
inline double distanceToLine(const SynthLine& l, double x, double y) {
  const double dx = l.x2 - l.x1, dy = l.y2 - l.y1;
  return std::fabs(dy * (x - l.x1) - dx * (y - l.y1)) / std::sqrt(dx * dx + dy * dy);
}

} // namespace frames
