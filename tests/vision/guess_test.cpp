// Guesses of the pattern's placement from the long lines' geometry, and the
// acquisition that checks them against the edges before any search.
#include "vision/guess.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "scenes.h"
#include "vision/acquire.h"
#include "vision/console.h"
#include "vision/edges.h"
#include "vision/search.h"
#include "vision/segments.h"

namespace {

using scenes::View;

class Guess : public scenes::Session {
protected:
  // The frame's edges (as its left pass makes them) and its segments at
  // the sliders a user tunes at stage 2.
  std::vector<Segment> segmentsOf(const scenes::Frame& f) {
    rgbToInvertedGray(240, 320, f.rgb.data(), vision.greyImage);
    laplacianEdges(vision.greyImage, 15, vision.edgeImage);
    Segment out[256];
    const int n = extractSegments(vision.edgeImage, 5.9f, out, 1.0f);
    return std::vector<Segment>(out, out + n);
  }
  // Largest distance (px) between H's and the truth's pictures of the
  // model's box corners.
  static double cornerError(const Homography& H, const double* T) {
    double worst = 0;
    const double xs[2] = {20, 320}, ys[2] = {20, 230};
    for (double x : xs)
      for (double y : ys) {
        const float* h = H.h;
        const double w = h[6] * x + h[7] * y + h[8], w0 = T[6] * x + T[7] * y + T[8];
        const double u = (h[0] * x + h[1] * y + h[2]) / w, v = (h[3] * x + h[4] * y + h[5]) / w;
        const double u0 = (T[0] * x + T[1] * y + T[2]) / w0, v0 = (T[3] * x + T[4] * y + T[5]) / w0;
        worst = std::fmax(worst, std::hypot(u - u0, v - v0));
      }
    return worst;
  }
  double bestCandidate(const std::vector<Segment>& s, const double* T, int* count) {
    Homography H[GUESS_MAX_PLACEMENTS];
    *count = guessPlacements(vision.lineModel, s.data(), int(s.size()), H, GUESS_MAX_PLACEMENTS);
    double best = 1e9;
    for (int c = 0; c < *count; ++c)
      best = std::fmin(best, cornerError(H[c], T));
    return best;
  }
  // The acquisition on this frame's segments: placed (any line flagged),
  // every flagged line on its true line, and whether the search ran.
  struct Acquired {
    int lines;
    bool allTrue;
    bool searched;
  };
  Acquired acquire(const scenes::Frame& f) {
    const std::vector<Segment> s = segmentsOf(f);
    std::copy(s.begin(), s.end(), vision.leftSegments);
    vision.leftSegmentCount = int(s.size());
    for (Segment& g : vision.interpretedLines)
      g.flag = 0;
    searchReset();
    acquirePattern(15);
    Acquired a{0, true, searchLastStats().nodes > 0};
    for (int L = 0; L < 13; ++L) {
      const Segment& g = vision.interpretedLines[L];
      if (g.flag != 1) continue;
      ++a.lines;
      a.allTrue = a.allTrue && scenes::lineOffset(f.truth.image[L], g) < 1.5;
    }
    return a;
  }
};

const View base{420, 38, 10, 3, 520, 170, 125};

TEST_F(Guess, PlacesTheWholePatternOnADeskWithoutASearch) {
  struct Case {
    const char* name;
    View view;
  };
  const Case cases[] = {
      {"oblique", base},
      {"turned", {420, 35, -40, 0, 520, 170, 125}},
      {"rolled a quarter turn", {430, 40, 15, 90, 520, 170, 125}},
      {"upside down", {410, 30, 10, 180, 540, 170, 125}},
      {"steep", {420, 50, 135, 0, 480, 170, 125}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A few noise draws: each must place the pattern right by guessing,
    // or leave it to the search, never place it wrong.
    int guessed = 0;
    for (uint32_t seed = 1; seed <= 3; ++seed) {
      const scenes::Frame f = scenes::render(c.view, seed);
      const Acquired a = acquire(f);
      EXPECT_TRUE(a.allTrue);
      if (a.lines > 0 && !a.searched) {
        ++guessed;
        EXPECT_GE(a.lines, 12);
      }
    }
    EXPECT_GE(guessed, 1);
  }
}

TEST_F(Guess, ACandidateLiesOnTheTruth) {
  const scenes::Frame f = scenes::render(base, 7);
  int count = 0;
  const double err = bestCandidate(segmentsOf(f), f.truth.H, &count);
  ASSERT_GE(count, 1);
  EXPECT_LT(err, 3.0);
}

TEST_F(Guess, APatternPartlyOutOfViewBesideLongClutterGetsACandidate) {
  // A fifth of the pattern outside the frame, thin faint lines, and beside
  // its last line across a cable and the paper's edge, both longer than
  // any of the pattern's lines of that direction still in view: labellings
  // of that direction with the clutter outweigh the true one, which must
  // still be tried with the other direction's.
  SynthRenderOptions o;
  synthDefaultOptions(&o);
  o.lineWidth = 1.5, o.background = 220, o.ink = 110, o.noiseSigma = 2.5, o.blurSigma = 0.5;
  o.lightSlope = 0.3, o.lightAngleDeg = 250, o.vignette = 0.25, o.paperMargin = 30, o.desk = 140;
  const SynthShape shapes[] = {{SYNTH_STROKE, 60, 250, 230, 280, 5, 25, 1},
                               {SYNTH_STROKE, 340, 40, 345, 210, 2, 60, 1},
                               {SYNTH_BOX, 230, 175, 300, 215, 0, 200, 1},
                               {SYNTH_DISC, 120, 60, 0, 0, 9, 90, 1},
                               {SYNTH_SMUDGE, 60, 140, 0, 0, 18, 150, 0.35}};
  o.shapeCount = 5;
  for (int i = 0; i < 5; ++i)
    o.shapes[i] = shapes[i];
  const scenes::Frame f = scenes::render({420, 35, 12.05, 2, 520, 288.6, 125}, 4101, &o);
  int count = 0;
  const double err = bestCandidate(segmentsOf(f), f.truth.H, &count);
  ASSERT_GE(count, 1);
  EXPECT_LT(err, 3.0);
}

TEST_F(Guess, AMirroredPictureGivesTheMirroredPlacement) {
  // A camera that mirrors its picture: the guess must not rely on the
  // pattern's handedness.
  const scenes::Frame f = scenes::render(base, 7);
  std::vector<Segment> s = segmentsOf(f);
  for (Segment& g : s)
    g.x1 = 319 - g.x1, g.x2 = 319 - g.x2;
  double T[9];
  for (int k = 0; k < 9; ++k)
    T[k] = f.truth.H[k];
  for (int k = 0; k < 3; ++k)
    T[k] = 319 * T[6 + k] - T[k]; // u' = 319 - u
  int count = 0;
  const double err = bestCandidate(s, T, &count);
  ASSERT_GE(count, 1);
  EXPECT_LT(err, 3.0);
}

TEST_F(Guess, NothingToGuessFrom) {
  Homography H[GUESS_MAX_PLACEMENTS];
  const Segment parallel[5] = {{20, 20, 300, 22, 1},
                               {20, 60, 300, 62, 1},
                               {20, 100, 300, 102, 1},
                               {20, 140, 300, 142, 1},
                               {20, 180, 300, 182, 1}};
  const Segment shortOnes[6] = {{20, 20, 30, 20, 1}, {20, 60, 30, 60, 1}, {20, 100, 30, 100, 1},
                                {50, 20, 50, 30, 1}, {90, 20, 90, 30, 1}, {130, 20, 130, 30, 1}};
  struct Case {
    const char* name;
    const Segment* segs;
    int n;
  };
  const Case cases[] = {
      {"no segments", parallel, 0},
      {"one direction only", parallel, 5},
      {"only short segments", shortOnes, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(0, guessPlacements(vision.lineModel, c.segs, c.n, H, GUESS_MAX_PLACEMENTS));
  }
  EXPECT_EQ(0, guessPlacements(nullptr, parallel, 5, H, GUESS_MAX_PLACEMENTS));
  EXPECT_EQ(0, guessPlacements(vision.lineModel, parallel, 5, H, 0));
}

TEST_F(Guess, SupportOfTheTruthAndOfAShiftedPlacement) {
  const scenes::Frame f = scenes::render(base, 7);
  const std::vector<Segment> s = segmentsOf(f);
  Homography truth, shifted, behind;
  for (int k = 0; k < 9; ++k)
    truth.h[k] = float(f.truth.H[k]);
  shifted = truth;
  for (int k = 0; k < 3; ++k) { // 12 px right and up: off every line
    shifted.h[k] += 12 * shifted.h[6 + k];
    shifted.h[3 + k] += 12 * shifted.h[6 + k];
  }
  behind = truth;
  behind.h[6] = -truth.h[8] / 170.0f; // w changes sign across the model
  behind.h[7] = 0;
  int lines = 0;
  EXPECT_GT(placementSupport(vision.lineModel, truth, s.data(), int(s.size()), &lines), 0.7);
  EXPECT_GE(lines, 12);
  EXPECT_LT(placementSupport(vision.lineModel, shifted, s.data(), int(s.size()), &lines), 0.4);
  EXPECT_EQ(-1, placementSupport(vision.lineModel, behind, s.data(), int(s.size()), &lines));
}

TEST_F(Guess, TheDeskAloneIsNotTakenForThePattern) {
  // Paper edges, a ruler, a pen and a cable, but no pattern in view: the
  // guesses and the search find nothing that explains the edges.
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    const scenes::Frame f = scenes::render({420, 30, 0, 0, 520, 900, 900}, seed);
    const Acquired a = acquire(f);
    EXPECT_EQ(0, a.lines);
  }
}

TEST_F(Guess, RandomSegmentsGiveFinitePlacementsOrNone) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> coord(-400, 700);
  std::uniform_int_distribution<int> count(0, 80);
  for (int round = 0; round < 150; ++round) {
    std::vector<Segment> s(size_t(count(rng)));
    for (size_t k = 0; k < s.size(); ++k) {
      s[k] = {coord(rng), coord(rng), coord(rng), coord(rng), 1};
      if (k % 7 == 3) s[k].x2 = s[k].x1, s[k].y2 = s[k].y1; // no length
      if (k % 11 == 5) s[k].y2 = s[k].y1 + 0.001f;          // almost flat
    }
    Homography H[GUESS_MAX_PLACEMENTS];
    const int n = guessPlacements(vision.lineModel, s.data(), int(s.size()), H, 3);
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 3);
    for (int c = 0; c < n; ++c)
      for (float h : H[c].h)
        EXPECT_TRUE(std::isfinite(h)) << round;
  }
}

} // namespace
