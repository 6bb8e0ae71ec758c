// Segment extraction: the cell test, the fit at every orientation, merging,
// the limits, and segments found where the rendered truth says.
#include "vision/segments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "rendered_frames.h"
#include "vision/edges.h"
#include "vision/model.h"

namespace {

class Extraction : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(1, readModelLines(320, 240, 10, 10, frames::modelPath().c_str()));
  }
  void TearDown() override { freeTrackerBuffers(); }
  // Edges of a thick dark line drawn through the renderer's own rasteriser.
  std::vector<uint8_t> edgesOf(const std::vector<uint8_t>& rgb, int threshold) {
    std::vector<uint8_t> grey(320 * 240), e(320 * 240);
    rgbToInvertedGray(240, 320, rgb.data(), grey.data());
    laplacianEdges(grey.data(), threshold, e.data());
    return e;
  }
  std::vector<uint8_t> lineFrame(double x1, double y1, double x2, double y2, double width) {
    SynthModel m{};
    m.lineCount = 1;
    m.lines[0] = SynthLine{x1, y1, x2, y2};
    double eye[3] = {160, 120, -400};
    SynthCamera cam;
    synthLookAt(400, eye, 160, 120, 0, 160, 120, &cam); // pattern units are pixels
    SynthRenderOptions o;
    synthDefaultOptions(&o);
    o.lineWidth = width;
    std::vector<uint8_t> rgb(320 * 240 * 3);
    synthRender(&m, &cam, &o, 320, 240, rgb.data(), rgb.size());
    return rgb;
  }
  Segment out[256];
};

double angleBetween(double ax, double ay, double bx, double by) {
  double c = std::fabs(ax * bx + ay * by) / (std::hypot(ax, ay) * std::hypot(bx, by));
  return std::acos(std::fmin(1.0, c)) * 180 / M_PI;
}

TEST_F(Extraction, CellTestNeedsTwoPixelsAlongALine) {
  std::vector<uint8_t> e(320 * 240, 0);
  float dx = 9, dy = 9;
  e[55 * 320 + 55] = 160;
  EXPECT_EQ(0, cellDirection(e.data(), 50, 50, 1.0f, &dx, &dy));
  e[55 * 320 + 58] = 160;
  ASSERT_EQ(1, cellDirection(e.data(), 50, 50, 1.0f, &dx, &dy));
  EXPECT_FLOAT_EQ(1, dx);
  EXPECT_FLOAT_EQ(0, dy);
  // A diagonal pair points up and to the right, y never negative.
  std::fill(e.begin(), e.end(), 0);
  e[52 * 320 + 58] = 100, e[57 * 320 + 53] = 100;
  ASSERT_EQ(1, cellDirection(e.data(), 50, 50, 1.0f, &dx, &dy));
  EXPECT_NEAR(-M_SQRT1_2, dx, 1e-6);
  EXPECT_NEAR(M_SQRT1_2, dy, 1e-6);
  // Weight below 5 is no line; an isotropic blob fails the ratio.
  std::fill(e.begin(), e.end(), 0);
  e[55 * 320 + 51] = 2, e[55 * 320 + 58] = 2;
  EXPECT_EQ(0, cellDirection(e.data(), 50, 50, 1.0f, &dx, &dy));
  for (int y = 50; y < 60; ++y)
    for (int x = 50; x < 60; ++x)
      e[y * 320 + x] = 16;
  EXPECT_EQ(0, cellDirection(e.data(), 50, 50, 1.5f, &dx, &dy));
}

TEST(Fit, ThinBoxesGiveAxisSegments) {
  const float vp[4][2] = {{100, 20}, {101, 60}, {100, 40}, {101, 30}};
  const uint8_t w[4] = {16, 200, 16, 16};
  Segment s{};
  fitSegment(vp, w, 4, &s);
  EXPECT_FLOAT_EQ(100.5f, s.x1); // unweighted mean column
  EXPECT_FLOAT_EQ(20, s.y1);
  EXPECT_FLOAT_EQ(100.5f, s.x2);
  EXPECT_FLOAT_EQ(60, s.y2);
  const float hp[3][2] = {{10, 5}, {50, 6}, {30, 5}};
  fitSegment(hp, w, 3, &s);
  EXPECT_FLOAT_EQ(10, s.x1);
  EXPECT_FLOAT_EQ(50, s.x2);
  EXPECT_FLOAT_EQ(16.0f / 3, s.y1);
}

TEST(Fit, ThickNearVerticalBandKeepsItsLength) {
  // A band three columns wide and 100 rows long, tilted by 0 to 2 degrees,
  // with uneven weights: the fit must span it, not collapse to a stub.
  for (double tilt : {0.0, 0.5, 1.0, 2.0, 89.0}) {
    std::vector<float> pts;
    std::vector<uint8_t> w;
    const double a = tilt * M_PI / 180;
    for (int t = 0; t <= 100; ++t)
      for (int c = -1; c <= 1; ++c) {
        pts.push_back(float(std::lround(160 + c + t * std::sin(a))));
        pts.push_back(float(70 + t * std::cos(a)));
        w.push_back(uint8_t(c == 0 ? 240 : 16 + (t * 37) % 100));
      }
    Segment s{};
    fitSegment(reinterpret_cast<const float(*)[2]>(pts.data()), w.data(), int(w.size()), &s);
    const double len = std::hypot(s.x2 - s.x1, s.y2 - s.y1);
    EXPECT_NEAR(100, len, 3) << tilt;
    EXPECT_LT(angleBetween(s.x2 - s.x1, s.y2 - s.y1, std::sin(a), std::cos(a)), 1.0) << tilt;
    EXPECT_LE(s.x1, s.x2);
  }
}

TEST_F(Extraction, EveryOrientationAndWidthGivesItsLine) {
  for (double width : {1.5, 2.0, 3.0}) {
    for (int deg = 0; deg < 180; deg += 5) {
      const double a = deg * M_PI / 180, h = 80;
      const double x1 = 160 - h * std::cos(a), y1 = 120 - h * std::sin(a),
                   x2 = 160 + h * std::cos(a), y2 = 120 + h * std::sin(a);
      // The renderer's camera looks along +z with image y = pattern y.
      std::vector<uint8_t> e = edgesOf(lineFrame(x1, y1, x2, y2, width), 10);
      // Three strokes in the corners, so that four labels exist.
      for (int x = 15; x < 40; ++x)
        e[15 * 320 + x] = e[225 * 320 + x] = e[225 * 320 + x + 255] = 128;
      const int n = extractSegments(e.data(), 5.0f, out, 1.0f);
      int matched = 0;
      for (int i = 0; i < n; ++i) {
        const Segment& s = out[i];
        const SynthLine truth{x1, y1, x2, y2};
        if (frames::distanceToLine(truth, s.x1, s.y1) > 1.0 ||
            frames::distanceToLine(truth, s.x2, s.y2) > 1.0)
          continue;
        if (angleBetween(s.x2 - s.x1, s.y2 - s.y1, x2 - x1, y2 - y1) > 2.0) continue;
        if (std::hypot(s.x2 - s.x1, s.y2 - s.y1) < 120) continue;
        ++matched;
      }
      EXPECT_EQ(1, matched) << "angle " << deg << " width " << width << " segments " << n;
    }
  }
}

TEST_F(Extraction, FewerThanFourLabelsGiveNothing) {
  std::vector<uint8_t> e(320 * 240, 0);
  // Three separate two-cell runs.
  for (int k = 0; k < 3; ++k)
    for (int x = 30; x < 50; ++x)
      e[(35 + 40 * k) * 320 + x + 60 * k] = 100;
  EXPECT_EQ(0, extractSegments(e.data(), 5.0f, out, 1.0f));
  // A fourth run makes four labels; the runs of two cells are 19 px long.
  for (int x = 30; x < 50; ++x)
    e[200 * 320 + x] = 100;
  EXPECT_EQ(4, extractSegments(e.data(), 5.0f, out, 1.0f));
}

TEST_F(Extraction, GapsMergeBorderRingAndShortRunsDrop) {
  std::vector<uint8_t> e(320 * 240, 0);
  for (int x = 20; x < 300; ++x)
    if (x < 120 || x >= 150) e[125 * 320 + x] = 128; // one line with a gap
  for (int y = 0; y < 240; ++y)
    e[y * 320 + 5] = 128; // inside the outer ring only
  for (int x = 200; x < 215; ++x)
    e[55 * 320 + x] = 128; // 15 px: two cells at most, too short
  for (int y = 60; y < 100; ++y)
    e[y * 320 + 250] = 128; // a vertical run
  for (int y = 150; y < 200; ++y)
    e[y * 320 + 80] = 128; // another
  const int n = extractSegments(e.data(), 5.0f, out, 1.0f);
  ASSERT_EQ(3, n);
  bool merged = false, vertical = false;
  for (int i = 0; i < n; ++i) {
    if (std::fabs(out[i].y1 - 125) < 0.01f && std::fabs(out[i].y2 - 125) < 0.01f) {
      EXPECT_FLOAT_EQ(20, out[i].x1);
      EXPECT_FLOAT_EQ(299, out[i].x2);
      merged = true;
    }
    if (out[i].x1 == 250 && out[i].x2 == 250) {
      EXPECT_FLOAT_EQ(60, out[i].y1);
      EXPECT_FLOAT_EQ(99, out[i].y2);
      vertical = true;
    }
    EXPECT_GT(std::fmin(out[i].x1, out[i].x2), 9.5f); // nothing from the border ring
  }
  EXPECT_TRUE(merged);
  EXPECT_TRUE(vertical);
}

TEST_F(Extraction, LimitsHoldOnNoise) {
  // Random edges at ratio 1 make hundreds of runs: at most the slot count
  // is fitted and no slot overflows (the sanitizers watch the buffers).
  std::mt19937 rng(3);
  std::vector<uint8_t> e(320 * 240);
  for (int trial = 0; trial < 4; ++trial) {
    for (auto& v : e)
      v = (rng() % (2 + trial)) == 0 ? uint8_t(16 * (1 + rng() % 15)) : 0;
    const int n = extractSegments(e.data(), 1.0f, out, 1.0f);
    EXPECT_LE(n, TRACKER_SLOTS);
    for (int k = 0; k < TRACKER_SLOTS; ++k)
      EXPECT_LE(tracker.labelPointCounts[k], tracker.slotCapacity);
  }
  // A slot that is full takes no more points.
  std::fill(e.begin(), e.end(), 200);
  tracker.labelPointCounts[0] = tracker.slotCapacity - 5;
  collectCellPoints(e.data(), 100, 100, 0);
  EXPECT_EQ(tracker.slotCapacity, tracker.labelPointCounts[0]);
  collectCellPoints(e.data(), 100, 100, TRACKER_SLOTS); // no such slot: ignored
}

// Whether a point near the truth line lies between its ends (3 px slack).
bool withinExtent(const SynthLine& l, double x, double y) {
  const double dx = l.x2 - l.x1, dy = l.y2 - l.y1, len = std::hypot(dx, dy);
  const double t = ((x - l.x1) * dx + (y - l.y1) * dy) / len;
  return t > -3 && t < len + 3;
}

TEST_F(Extraction, RenderedPatternLinesAreFound) {
  // Every segment lies along a line of the pattern, inside its ends, and
  // every visible line has at least one segment along it. Crossings break
  // lines into runs, so a line may come out in pieces.
  const frames::Pose poses[] = {
      {420, 35, 10, 3, 520}, {450, 45, -20, -5, 560}, {400, 30, 25, 8, 500}};
  for (const frames::Pose& p : poses) {
    frames::Frame f = frames::render(p, 3, 2.0, 0, 9);
    const int n = extractSegments(edgesOf(f.rgb, 15).data(), 5.0f, out, 1.0f);
    ASSERT_GE(n, 13);
    auto along = [&](const Segment& s, int i) {
      const SynthLine& l = f.truth.image[i];
      // Runs of a box under 2 px wide come out as axis segments, so short
      // ones are held to their ends only, and a little more loosely.
      const bool isShort = std::hypot(s.x2 - s.x1, s.y2 - s.y1) < 40;
      const double tol = isShort ? 2.0 : 1.5;
      return frames::distanceToLine(l, s.x1, s.y1) < tol &&
             frames::distanceToLine(l, s.x2, s.y2) < tol &&
             (isShort || angleBetween(s.x2 - s.x1, s.y2 - s.y1, l.x2 - l.x1, l.y2 - l.y1) < 2.0) &&
             withinExtent(l, s.x1, s.y1) && withinExtent(l, s.x2, s.y2);
    };
    bool has[13] = {};
    for (int k = 0; k < n; ++k) {
      int on = -1;
      for (int i = 0; i < 13 && on < 0; ++i)
        if (along(out[k], i)) on = i;
      EXPECT_GE(on, 0) << "segment " << k << " (" << out[k].x1 << "," << out[k].y1 << ")-("
                       << out[k].x2 << "," << out[k].y2 << ") tilt " << p.tiltDeg;
      if (on >= 0) has[on] = true;
    }
    for (int i = 0; i < 13; ++i) {
      if (f.truth.visible[i]) {
        EXPECT_TRUE(has[i]) << "line " << i << " tilt " << p.tiltDeg << " turn " << p.turnDeg;
      }
    }
  }
}

} // namespace
