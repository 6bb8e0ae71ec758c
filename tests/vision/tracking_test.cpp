// Tracking: band ownership, losing lines, the point pairs, and following
// the pattern over a slow sequence of poses; tracking by the whole model.
#include "vision/tracking.h"

#include <gtest/gtest.h>

#include <string>

#include <cmath>
#include <vector>

#include "rendered_frames.h"
#include "scenes.h"
#include "vision/edges.h"
#include "vision/track_model.h"

namespace {

class Tracking : public ::testing::Test {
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
  std::vector<uint8_t> edgesOf(const frames::Frame& f) {
    std::vector<uint8_t> grey(320 * 240), e(320 * 240);
    rgbToInvertedGray(240, 320, f.rgb.data(), grey.data());
    laplacianEdges(grey.data(), 15, e.data());
    return e;
  }
  LineModel* model = nullptr;
  Segment lines[16] = {};
};

TEST_F(Tracking, PixelsNearTwoLinesBelongToNeither) {
  std::vector<uint8_t> e(320 * 240, 0);
  for (int x = 50; x <= 250; ++x)
    e[100 * 320 + x] = 100; // along line 0
  for (int y = 40; y <= 200; ++y)
    e[y * 320 + 150] = 100; // along line 1, crossing at (150, 100)
  lines[0] = {50, 100.5f, 250, 100.5f, 1};
  lines[1] = {149, 40, 149, 200, 1};
  refineTracking(e.data(), 13, lines, 4);
  ASSERT_EQ(1, lines[0].flag);
  ASSERT_EQ(1, lines[1].flag);
  // Slot 0 holds no pixel strictly inside line 1's box (columns 146..152),
  // slot 1 none inside line 0's (rows 97..104).
  ASSERT_GT(tracker.labelPointCounts[0], 150);
  for (int k = 0; k < tracker.labelPointCounts[0]; ++k)
    EXPECT_GE(std::fabs(tracker.labelPoints[0][k][0] - 149), 4) << k;
  for (int k = 0; k < tracker.labelPointCounts[1]; ++k)
    EXPECT_GE(std::fabs(tracker.labelPoints[1][k][1] - 100.5f), 4) << k;
  EXPECT_FLOAT_EQ(100, lines[0].y1);
  EXPECT_FLOAT_EQ(150, lines[1].x1);
  EXPECT_FLOAT_EQ(50, lines[0].x1);
  EXPECT_FLOAT_EQ(250, lines[0].x2);
  // A pixel 5 rows off the line is outside its band.
  std::fill(e.begin(), e.end(), 0);
  e[95 * 320 + 60] = e[95 * 320 + 70] = 100;
  lines[0] = {50, 100, 250, 100, 1};
  refineTracking(e.data(), 13, lines, 4);
  EXPECT_EQ(0, lines[0].flag);
}

TEST_F(Tracking, LinesWithFewPixelsOrNoLengthAreLost) {
  std::vector<uint8_t> e(320 * 240, 0);
  e[60 * 320 + 100] = 50;                       // one pixel near line 2
  e[150 * 320 + 200] = e[150 * 320 + 201] = 50; // two side by side near line 3
  for (int x = 120; x <= 122; ++x)
    e[30 * 320 + x] = 50; // three near line 7
  lines[2] = {60, 60, 140, 60, 1};
  lines[3] = {190, 150, 210, 150, 1};
  lines[4] = {20, 220, 300, 220, 1}; // nothing near it
  lines[5] = {1, 1, 2, 2, 0};        // absent: untouched
  lines[7] = {100, 30, 140, 30, 1};
  refineTracking(e.data(), 13, lines, 4);
  EXPECT_EQ(0, lines[2].flag);
  // Two adjacent pixels fit to a segment of no length: lost, so that no
  // later intersection divides by it.
  EXPECT_EQ(0, lines[3].flag);
  EXPECT_EQ(0, lines[4].flag);
  EXPECT_EQ(0, lines[5].flag);
  EXPECT_FLOAT_EQ(1, lines[5].x1);
  ASSERT_EQ(1, lines[7].flag);
  EXPECT_FLOAT_EQ(120, lines[7].x1);
  EXPECT_FLOAT_EQ(122, lines[7].x2);
}

TEST_F(Tracking, PairsOfARectangleAndOfTheWholePattern) {
  // Lines 0 and 2 (horizontal) with 1 and 5 (vertical): four corners.
  SynthTruth t = frames::render({420, 35, 10, 3, 520}).truth;
  for (int i : {0, 1, 2, 5})
    lines[i] = {float(t.image[i].x1), float(t.image[i].y1), float(t.image[i].x2),
                float(t.image[i].y2), 1};
  Point img[256], mdl[256];
  ASSERT_EQ(4, pairPoints(lines, model, img, mdl));
  EXPECT_FLOAT_EQ(20, mdl[0].x); // lines 0 and 1 meet at (20, 20)
  EXPECT_FLOAT_EQ(20, mdl[0].y);
  EXPECT_NEAR(t.crossX[0][1], img[0].x, 0.01);
  EXPECT_NEAR(t.crossY[0][1], img[0].y, 0.01);
  for (int i = 0; i < 13; ++i)
    lines[i] = {float(t.image[i].x1), float(t.image[i].y1), float(t.image[i].x2),
                float(t.image[i].y2), 1};
  int meeting = 0;
  for (int i = 0; i < 13; ++i)
    for (int j = i + 1; j < 13; ++j)
      meeting += model->relations[i][j] != 0;
  EXPECT_EQ(42, meeting);
  EXPECT_EQ(meeting, pairPoints(lines, model, img, mdl));
}

TEST_F(Tracking, ImageLinesWithoutAPointGiveNoPair) {
  // Model lines 0 and 1 meet, but their image lines are parallel or one is
  // a point: the pair is left out instead of carrying an undefined point.
  Point img[256], mdl[256];
  lines[0] = {10, 10, 100, 10, 1};
  lines[1] = {10, 50, 100, 50, 1};
  EXPECT_EQ(0, pairPoints(lines, model, img, mdl));
  lines[1] = {40, 40, 40, 40, 1};
  EXPECT_EQ(0, pairPoints(lines, model, img, mdl));
  lines[1] = {40, 0, 40, 100, 1};
  EXPECT_EQ(1, pairPoints(lines, model, img, mdl));
  EXPECT_FLOAT_EQ(40, img[0].x);
  EXPECT_FLOAT_EQ(10, img[0].y);
}

TEST_F(Tracking, FollowsASlowSequenceOfPoses) {
  frames::Pose p{420, 35, 0, 2, 520};
  frames::Frame f = frames::render(p);
  for (int i = 0; i < 13; ++i) {
    const SynthLine& l = f.truth.image[i];
    lines[i] = {float(l.x1), float(l.y1), float(l.x2), float(l.y2), 1};
  }
  for (int step = 1; step <= 30; ++step) {
    p.turnDeg += 0.6;
    p.tiltDeg += 0.2;
    p.distance -= 1.5;
    f = frames::render(p, 3, 1.5, 0, uint32_t(step));
    refineTracking(edgesOf(f).data(), 13, lines, 4);
    for (int i = 0; i < 13; ++i) {
      ASSERT_EQ(1, lines[i].flag) << "line " << i << " step " << step;
      const SynthLine& l = f.truth.image[i];
      EXPECT_LT(frames::distanceToLine(l, lines[i].x1, lines[i].y1), 1.0) << i << " step " << step;
      EXPECT_LT(frames::distanceToLine(l, lines[i].x2, lines[i].y2), 1.0) << i << " step " << step;
    }
  }
}

TEST_F(Tracking, ALineOutOfViewIsLostAndStaysLost) {
  frames::Frame f = frames::render({420, 35, 0, 0, 520});
  for (int i = 0; i < 13; ++i) {
    const SynthLine& l = f.truth.image[i];
    lines[i] = {float(l.x1), float(l.y1), float(l.x2), float(l.y2), 1};
  }
  // The frame shows only the pattern's lower part: rows above 120 blanked.
  std::vector<uint8_t> e = edgesOf(f);
  std::fill(e.begin() + 130 * 320, e.end(), 0);
  refineTracking(e.data(), 13, lines, 4);
  for (int i = 0; i < 13; ++i) {
    const bool above = std::fmin(f.truth.image[i].y1, f.truth.image[i].y2) > 135;
    if (above) {
      EXPECT_EQ(0, lines[i].flag) << i;
    }
  }
  EXPECT_EQ(0, lines[6].flag);
  refineTracking(edgesOf(f).data(), 13, lines, 4);
  EXPECT_EQ(0, lines[6].flag); // not found again by tracking
  EXPECT_EQ(1, lines[0].flag);
}

// Tracking by the whole model on desk scenes: the refit along each line's
// projection (sub-pixel, full length, through crossings), the check that
// refuses placements which do not explain the edges, lines in and out of
// view, and the motion prediction.
class TrackModel : public Tracking {
protected:
  // Grey and edges of the frame: the smoothed picture tracking reads.
  void see(const scenes::Frame& f) {
    std::vector<uint8_t> grey(320 * 240);
    edges_.assign(320 * 240, 0);
    rgbToInvertedGray(240, 320, f.rgb.data(), grey.data());
    laplacianEdges(grey.data(), 15, edges_.data());
  }
  // The share of places along the true line i (away from its ends) with an
  // edge pixel within a pixel: how much of it the edge pass shows.
  double shown(const SynthTruth& t, int i) const {
    const SynthLine& l = t.image[i];
    const double len = std::hypot(l.x2 - l.x1, l.y2 - l.y1);
    int all = 0, seen = 0;
    for (double d = 4; d < len - 4; d += 1) {
      const double x = l.x1 + (l.x2 - l.x1) * d / len, y = l.y1 + (l.y2 - l.y1) * d / len;
      bool any = false;
      for (int dy = -1; dy <= 1 && !any; ++dy)
        for (int dx = -1; dx <= 1 && !any; ++dx) {
          const int px = int(std::lround(x)) + dx, py = int(std::lround(y)) + dy;
          any = px >= 0 && py >= 0 && px < 320 && py < 240 && edges_[size_t(py) * 320 + px] != 0;
        }
      ++all;
      seen += any;
    }
    return all ? double(seen) / all : 0;
  }
  std::vector<uint8_t> edges_;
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

TEST_F(TrackModel, ThinFaintLinesAreKeptAsThickOnesAre) {
  // Faint print near the edge threshold: a thin line's response is a pixel
  // or two wide, so a profile place half a pixel off its crest reads well
  // under it; the line must still be found wherever its crest lies.
  struct Row {
    double width;
    int ink;
  };
  const Row rows[] = {{1.0, 175}, {1.0, 160}, {1.5, 180}, {3.0, 180}};
  for (const Row& row : rows) {
    SynthRenderOptions o;
    synthDefaultOptions(&o);
    o.lineWidth = row.width;
    o.ink = row.ink;
    for (int shift = 0; shift < 4; ++shift) {
      SCOPED_TRACE(std::to_string(row.width) + " px, ink " + std::to_string(row.ink) + ", shift " +
                   std::to_string(shift));
      scenes::View v = base;
      v.tx += 0.3 * shift;
      v.ty += 0.2 * shift;
      const scenes::Frame f = scenes::render(v, 11, &o);
      see(f);
      double least = 1;
      for (int i = 0; i < 13; ++i)
        least = std::fmin(least, shown(f.truth, i));
      // The edge pass shows most of every line: tracking must see it too.
      ASSERT_GE(least, 0.7);
      // Predicted a few px off, as after a frame of motion.
      TrackResult r;
      EXPECT_EQ(1, trackFromProjection(model, truthH(f.truth, 2.5, -1.5), 15, lines, &r));
      EXPECT_EQ(r.inView, r.found);
      for (int i = 0; i < 13; ++i)
        if (lines[i].flag) {
          EXPECT_LT(scenes::lineOffset(f.truth.image[i], lines[i]), 0.5) << i;
        }
    }
  }
}

} // namespace
