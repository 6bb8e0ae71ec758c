// The pipeline in a user's hands: motion sequences of the pattern on a
// cluttered desk, fed in the application's order, judged frame by frame
// against the truth. Whatever is drawn as tracked must lie on its true
// line, whatever is drawn as calibrated must reproject within 2 px, and the
// whole pattern must be tracked again within 5 frames of coming back.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "scenes.h"
#include "vision/console.h"
#include "vision/tuning.h"

namespace {

using scenes::Outcome;
using scenes::View;

const View base{420, 38, 10, 3, 520, 170, 125};

class Sequence : public scenes::Session {
protected:
  void SetUp() override {
    scenes::Session::SetUp();
    if (HasFatalFailure()) return;
    // The right camera sees the desk without the pattern.
    SynthRenderOptions o;
    synthDeskOptions(&o, 999);
    right_ = scenes::render({420, 30, 0, 0, 520, 900, 900}, 999, &o).rgb;
  }

  struct Summary {
    int frames = 0, calibrated = 0, drawnWrong = 0, badCalibrations = 0;
    double worstFocal = 0, worstReprojection = 0;
  };

  // Runs `count` frames of the path; `check` sees every outcome.
  Summary run(int count, const std::function<View(int)>& path,
              const std::function<void(int, const Outcome&, const SynthTruth&)>& check = {}) {
    Summary s;
    for (int k = 0; k < count; ++k) {
      const scenes::Frame f = scenes::render(path(k), uint32_t(1000 + k));
      const Outcome o = scenes::feed(f, right_);
      ++s.frames;
      s.drawnWrong += o.wrong;
      if (o.calibrated) {
        ++s.calibrated;
        s.worstFocal = std::fmax(s.worstFocal, o.focalError);
        s.worstReprojection = std::fmax(s.worstReprojection, o.reprojection);
        s.badCalibrations += o.reprojection > 2.0;
      }
      if (check) check(k, o, f.truth);
    }
    std::printf("frames %d calibrated %d worst focal %.2f %% worst reprojection %.2f px "
                "wrong lines drawn %d\n",
                s.frames, s.calibrated, 100 * s.worstFocal, s.worstReprojection, s.drawnWrong);
    return s;
  }

  // The pattern slides sideways by `shift` pattern units over `frames`
  // frames, stays, and comes back. Whatever the strip shows, nothing wrong
  // is drawn; the whole pattern is tracked within 5 frames of being back.
  void leaveAndReturn(double shift, int moving, int away) {
    const int total = 5 + 2 * moving + away + 15;
    int backAt = -1, fullAt = -1;
    auto path = [=](int k) {
      double s = 0;
      if (k >= 5 && k < 5 + moving)
        s = double(k - 5) / moving;
      else if (k >= 5 + moving && k < 5 + moving + away)
        s = 1;
      else if (k >= 5 + moving + away && k < 5 + 2 * moving + away)
        s = 1 - double(k - 5 - moving - away) / moving;
      View v = base;
      v.tx += shift * 0.5 * (1 - std::cos(M_PI * s));
      return v;
    };
    const Summary s = run(total, path, [&](int k, const Outcome& o, const SynthTruth&) {
      if (k >= 5 + moving + away && o.visible == 13 && backAt < 0) backAt = k;
      if (backAt >= 0 && fullAt < 0 && o.visibleTracked == 13 && o.calibrated) fullAt = k;
    });
    EXPECT_EQ(0, s.drawnWrong);
    EXPECT_EQ(0, s.badCalibrations) << "worst " << s.worstReprojection;
    std::printf("whole pattern back at frame %d, tracked and calibrated again at frame %d\n",
                backAt, fullAt);
    ASSERT_GE(backAt, 0);
    ASSERT_GE(fullAt, 0) << "never re-acquired";
    EXPECT_LE(fullAt - backAt, 5);
  }

  std::vector<uint8_t> right_;
};

TEST_F(Sequence, SlowDriftStaysWithinThreePercentAndOnePointFivePixels) {
  // 240 frames of smooth motion, under 1.4 px per frame anywhere.
  int worstFrame = -1;
  const Summary s = run(
      240,
      [](int k) {
        const double a = 2 * M_PI * k / 239.0;
        View v = base;
        v.tiltDeg = 38 + 6 * std::sin(a);
        v.turnDeg = 10 - 20 * std::sin(0.5 * a);
        v.rollDeg = 3 + 4 * std::sin(1.5 * a);
        v.tx = 170 + 12 * std::sin(a);
        v.distance = 520 + 25 * std::cos(a);
        return v;
      },
      [&](int k, const Outcome& o, const SynthTruth&) {
        if (k == 0) return;
        EXPECT_TRUE(o.calibrated) << "frame " << k;
        EXPECT_EQ(13, o.tracked) << "frame " << k;
        if (o.calibrated && (o.focalError > 0.03 || o.reprojection > 1.5) && worstFrame < 0)
          worstFrame = k;
      });
  EXPECT_LE(s.worstFocal, 0.03);
  EXPECT_LE(s.worstReprojection, 1.5);
  EXPECT_EQ(0, s.drawnWrong);
  EXPECT_EQ(-1, worstFrame);
}

TEST_F(Sequence, LeaveTheViewAndComeBack) {
  leaveAndReturn(330, 40, 10);
}

TEST_F(Sequence, StripAtTheFrameEdgeAndBack) {
  leaveAndReturn(230, 40, 10);
}

TEST_F(Sequence, BriskMotionNeverDrawsAWrongPlacement) {
  // About 5 px per frame, back and forth.
  const Summary s = run(36, [](int k) {
    View v = base;
    const int p = k % 24;
    v.tx = 130 + 6.5 * (p < 12 ? p : 24 - p);
    return v;
  });
  EXPECT_EQ(0, s.drawnWrong);
  EXPECT_EQ(0, s.badCalibrations) << "worst " << s.worstReprojection;
  EXPECT_GE(s.calibrated, 30);
  EXPECT_LE(s.worstFocal, 0.05);
}

TEST_F(Sequence, FarPatternIsAcquiredAndRight) {
  // The pattern fills about 40 % of the frame's width: the inner lines of
  // one direction lie between crossings a cell apart and give no segments,
  // yet the pattern is found from the other direction and the frame, and
  // every line that can be measured is tracked.
  int firstCalibrated = -1, lateMissing = 0, lateShort = 0;
  const Summary s = run(
      12,
      [](int k) {
        View v = base;
        v.distance = 1000;
        v.tx = 170 + 0.5 * k;
        return v;
      },
      [&](int k, const Outcome& o, const SynthTruth&) {
        if (o.calibrated && firstCalibrated < 0) firstCalibrated = k;
        if (firstCalibrated < 0) return;
        lateMissing += !o.calibrated;
        // Lines 3 and 11 meet a crossing every few pixels along their
        // whole length: nothing of them can be measured at this distance.
        lateShort += o.tracked < 11;
      });
  EXPECT_EQ(0, s.drawnWrong);
  EXPECT_EQ(0, s.badCalibrations) << "worst " << s.worstReprojection;
  ASSERT_GE(firstCalibrated, 0) << "never acquired";
  EXPECT_LE(firstCalibrated, 2);
  EXPECT_EQ(0, lateMissing);
  EXPECT_EQ(0, lateShort);
  EXPECT_LE(s.worstFocal, 0.05);
}

TEST_F(Sequence, SteepViewsUpToFiftyDegrees) {
  struct Case {
    double tilt, turn;
  };
  const Case cases[] = {{50, 135}, {50, -45}, {45, 90}, {50, 10}, {48, -120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tilt) + " " + std::to_string(c.turn));
    int late = 0;
    const Summary s = run(
        8,
        [&](int k) {
          View v = base;
          v.tiltDeg = c.tilt;
          v.turnDeg = c.turn + 0.2 * k;
          v.distance = 480;
          return v;
        },
        [&](int k, const Outcome& o, const SynthTruth&) { late += k >= 2 && o.calibrated; });
    EXPECT_EQ(0, s.drawnWrong);
    EXPECT_EQ(0, s.badCalibrations) << "worst " << s.worstReprojection;
    EXPECT_EQ(6, late);
    EXPECT_LE(s.worstFocal, 0.03);
    // A fresh start for the next view.
    const int stage0[7] = {1, 0, 0, 0, 0, 1, 0};
    const float sliders[2] = {0.3f, 0.1f};
    char status[128];
    std::vector<uint8_t> processed(320 * 240 * 3);
    processLeft(320, 240, right_.data(), stage0, sliders, processed.data(), status);
  }
}

} // namespace

namespace {

// Where the calibrated camera draws a point off the pattern's plane (the
// mesh stands on it towards the camera, at negative z), against where it
// truly is: what a wrong focal length or distance shows first.
double offPlaneError(const SynthCamera& truth, double x, double y, double z) {
  const float* R = vision.R;
  const float* T = vision.T;
  const double cz = R[6] * x + R[7] * y + R[8] * z + T[2];
  const double u = 160 + vision.focal * (R[0] * x + R[1] * y + R[2] * z + T[0]) / cz;
  const double v = 120 + vision.focal * (R[3] * x + R[4] * y + R[5] * z + T[1]) / cz;
  const double* Q = truth.R;
  const double tz = Q[6] * x + Q[7] * y + Q[8] * z + truth.T[2];
  const double tu = truth.cx + truth.f * (Q[0] * x + Q[1] * y + Q[2] * z + truth.T[0]) / tz;
  const double tv = truth.cy + truth.f * (Q[3] * x + Q[4] * y + Q[5] * z + truth.T[1]) / tz;
  return std::hypot(u - tu, v - tv);
}

class FaceOn : public Sequence {};

TEST_F(FaceOn, KeepsTheSessionsFocalLengthAndDrawsEveryFrame) {
  // The camera held tilted for a few frames, then brought over the pattern
  // and held looking straight down at it (or nearly), with and without a
  // webcam's barrel distortion.
  struct Case {
    double tilt, k1;
  };
  const Case cases[] = {{0, 0}, {5, 0}, {10, 0}, {15, 0}, {15, -0.2}, {0, -0.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("tilt " + std::to_string(c.tilt) + " k1 " + std::to_string(c.k1));
    visionFree();
    visionInit(320, 240, frames::modelPath().c_str());
    SynthRenderOptions o;
    synthDeskOptions(&o, 1);
    o.lensK1 = c.k1;
    int faceOn = 0, drawn = 0, wrong = 0;
    double worstFocal = 0, worstOff = 0;
    for (int k = 0; k < 24; ++k) {
      View v = base;
      v.distance = 470;
      const double s = k < 6 ? 0 : (k < 12 ? (k - 6) / 6.0 : 1);
      v.tiltDeg = 35 + (c.tilt - 35) * s;
      v.tx += 0.3 * k;
      v.rollDeg += 0.2 * k;
      const scenes::Frame f = scenes::render(v, uint32_t(4000 + k), &o);
      const scenes::Outcome out = scenes::feed(f, right_);
      // Through the lens the lines lie a pixel or two off the pinhole's
      // truth: drawn wrong only beyond the suites' 5 px there.
      for (int i = 0; i < f.truth.lineCount && out.tracking; ++i)
        if (vision.interpretedLines[i].flag == 1)
          wrong += scenes::lineOffset(f.truth.image[i], vision.interpretedLines[i]) >
                   (c.k1 == 0 ? 1.5 : 5.0);
      if (k < 12) continue;
      ++faceOn;
      drawn += out.calibrated;
      if (!out.calibrated) continue;
      worstFocal = std::fmax(worstFocal, out.focalError);
      for (double z : {0.0, -80.0, -160.0})
        worstOff = std::fmax(worstOff, offPlaneError(f.truth.camera, 170, 125, z));
    }
    std::printf("tilt %4.1f k1 %5.2f: %d of %d face-on frames drawn, worst focal %.2f %%, worst "
                "point off the plane %.2f px\n",
                c.tilt, c.k1, drawn, faceOn, 100 * worstFocal, worstOff);
    EXPECT_EQ(faceOn, drawn);
    EXPECT_EQ(0, wrong);
    EXPECT_LE(worstFocal, c.k1 == 0 ? 0.03 : 0.05);
    EXPECT_LE(worstOff, c.k1 == 0 ? 2.0 : 3.0);
  }
}

TEST_F(FaceOn, BeforeAnyTiltedViewTheNominalFocalLengthIsUsed) {
  // A session that starts straight above the pattern: drawn at once, with
  // the nominal focal length, and the tilted view that follows fixes it.
  SynthRenderOptions o;
  synthDeskOptions(&o, 2);
  for (int k = 0; k < 14; ++k) {
    View v = base;
    v.distance = 470;
    v.tiltDeg = k < 6 ? 2 : 35;
    v.tx += 0.3 * k;
    const scenes::Outcome out = scenes::feed(scenes::render(v, uint32_t(4100 + k), &o), right_);
    SCOPED_TRACE(k);
    EXPECT_EQ(0, out.wrong);
    if (k < 6) {
      EXPECT_TRUE(out.calibrated);
      EXPECT_EQ(1, vision.focalKept);
      EXPECT_EQ(nominalFocalWidths * 320, vision.focal);
    } else if (k >= 8) {
      EXPECT_TRUE(out.calibrated);
      EXPECT_EQ(0, vision.focalKept);
      EXPECT_LE(out.focalError, 0.03);
    }
  }
}

} // namespace
