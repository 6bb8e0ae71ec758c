// Tracking by the whole model on desk scenes: the refit along each line's
// projection (sub-pixel, full length, through crossings), the check that
// refuses placements which do not explain the edges, lines in and out of
// view, and the motion prediction.
#include "vision/track_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scenes.h"
#include "vision/edges.h"

namespace {

class TrackModel : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(1, readModelLines(320, 240, 10, 10, frames::modelPath().c_str()));
    model = readLineModel(frames::modelPath().c_str());
    ASSERT_NE(nullptr, model);
  }
  void TearDown() override {
    freeTrackerBuffers();
    freeLineModel(&model);
  }
  // Grey and edges of the frame: the smoothed picture tracking reads.
  void see(const scenes::Frame& f) {
    std::vector<uint8_t> grey(320 * 240), e(320 * 240);
    rgbToInvertedGray(240, 320, f.rgb.data(), grey.data());
    laplacianEdges(grey.data(), 15, e.data());
  }
  // The truth's homography, then moved in the pattern plane by (dx, dy)
  // and scaled by s about the origin.
  static Homography truthH(const SynthTruth& t, double dx = 0, double dy = 0, double s = 1) {
    const double M[9] = {s, 0, dx, 0, s, dy, 0, 0, 1};
    Homography H;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        H.h[3 * i + j] =
            float(t.H[3 * i] * M[j] + t.H[3 * i + 1] * M[3 + j] + t.H[3 * i + 2] * M[6 + j]);
    return H;
  }
  LineModel* model = nullptr;
  Segment lines[16] = {};
};

const scenes::View base{420, 38, 10, 3, 520, 170, 125};

TEST_F(TrackModel, RefitsEveryLineSubPixelAlongItsWholeLength) {
  const scenes::Frame f = scenes::render(base, 7);
  see(f);
  // Predicted 4 units off, as after a frame of motion.
  TrackResult r;
  ASSERT_EQ(1, trackFromProjection(model, truthH(f.truth, 4, -3), 15, lines, &r));
  EXPECT_EQ(13, r.inView);
  EXPECT_EQ(13, r.found);
  EXPECT_LE(r.rms, trackMaxRms);
  for (int i = 0; i < 13; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(1, lines[i].flag);
    EXPECT_LT(scenes::lineOffset(f.truth.image[i], lines[i]), 0.5);
  }
  // Line 3 is short and meets five others; its ends are the true ends, not
  // those of the stretches between the crossings.
  const SynthLine& t3 = f.truth.image[3];
  const Segment& s3 = lines[3];
  const double a =
      std::hypot(s3.x1 - t3.x1, s3.y1 - t3.y1) + std::hypot(s3.x2 - t3.x2, s3.y2 - t3.y2);
  const double b =
      std::hypot(s3.x1 - t3.x2, s3.y1 - t3.y2) + std::hypot(s3.x2 - t3.x1, s3.y2 - t3.y1);
  EXPECT_LT(std::fmin(a, b), 4.0);
  // The homography puts the model's intersections on their true points.
  for (int i = 0; i < 13; ++i)
    for (int j = i + 1; j < 13; ++j) {
      if (!f.truth.meets[i][j]) continue;
      const float* h = r.H.h;
      const double x = f.truth.modelX[i][j], y = f.truth.modelY[i][j],
                   w = h[6] * x + h[7] * y + h[8];
      EXPECT_LT(std::hypot((h[0] * x + h[1] * y + h[2]) / w - f.truth.crossX[i][j],
                           (h[3] * x + h[4] * y + h[5]) / w - f.truth.crossY[i][j]),
                0.5)
          << i << "," << j;
    }
}

TEST_F(TrackModel, PlacementsThatDoNotExplainTheEdgesAreRefused) {
  const scenes::Frame f = scenes::render(base, 8);
  see(f);
  struct Wrong {
    double dx, dy, s;
    const char* what;
  };
  const Wrong rows[] = {
      {0, 70, 1, "one line spacing along y"},
      {0, -70, 1, "one spacing the other way"},
      {60, 0, 1, "lines 1 and 3 swapped over"},
      {-130, 0, 1, "a column over"},
      {0, 0, 1.25, "scaled up"},
      {20, 15, 0.8, "scaled down"},
      {0, 25, 1, "line 0 onto line 8"},
  };
  for (const Wrong& w : rows) {
    SCOPED_TRACE(w.what);
    TrackResult r;
    Segment l[16] = {};
    EXPECT_EQ(0, trackFromProjection(model, truthH(f.truth, w.dx, w.dy, w.s), 15, l, &r));
    EXPECT_EQ(0, r.accepted);
  }
}

TEST_F(TrackModel, OnlyLinesInViewAreFoundAndTheyAreRight) {
  scenes::View v = base;
  v.tx += 150; // the right part of the pattern out of view
  const scenes::Frame f = scenes::render(v, 9);
  see(f);
  TrackResult r;
  ASSERT_EQ(1, trackFromProjection(model, truthH(f.truth, -3, 2), 15, lines, &r));
  EXPECT_LT(r.inView, 13);
  EXPECT_GE(r.found, 5);
  for (int i = 0; i < 13; ++i) {
    SCOPED_TRACE(i);
    if (f.truth.visible[i]) {
      EXPECT_EQ(1, lines[i].flag);
    }
    if (lines[i].flag) {
      EXPECT_LT(scenes::lineOffset(f.truth.image[i], lines[i]), 0.8);
    }
  }
}

TEST_F(TrackModel, NothingToTrackOnAnEmptyDesk) {
  scenes::View v = base;
  v.tx += 900;
  const scenes::Frame away = scenes::render(v, 10);
  const scenes::Frame here = scenes::render(base, 10);
  see(away);
  TrackResult r;
  EXPECT_EQ(0, trackFromProjection(model, truthH(here.truth), 15, lines, &r));
  for (int i = 0; i < 13; ++i)
    EXPECT_EQ(0, lines[i].flag) << i;
}

TEST_F(TrackModel, MotionIsCarriedOnOneFrame) {
  const Homography a{{1, 0, 10, 0, 1, 5, 0, 0, 1}}, b{{1, 0, 13, 0, 1, 4, 0, 0, 1}};
  Homography p;
  ASSERT_EQ(1, extrapolateHomography(a, b, &p));
  const float want[9] = {1, 0, 16, 0, 1, 3, 0, 0, 1};
  for (int k = 0; k < 9; ++k)
    EXPECT_NEAR(want[k], p.h[k], 1e-5) << k;
  const Homography singular{{1, 2, 3, 2, 4, 6, 0, 0, 0}};
  p = b;
  EXPECT_EQ(0, extrapolateHomography(singular, b, &p));
  EXPECT_EQ(13, p.h[2]); // untouched
}

} // namespace
