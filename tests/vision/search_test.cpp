// The interpretation search: its pairwise tests, the consistency rules,
// and the pruned walk finding the same labelling as the exhaustive one.
#include "vision/search.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "rendered_frames.h"
#include "vision/console.h"
#include "vision/edges.h"
#include "vision/segments.h"
#include "vision/state.h"

namespace {

class Search : public ::testing::Test {
protected:
  void SetUp() override {
    console_ = std::tmpfile();
    visionSetConsole(console_);
    visionInit(320, 240, frames::modelPath().c_str());
    ASSERT_EQ(1, vision.ready);
    searchSetMode(SEARCH_PRUNED);
  }
  void TearDown() override {
    searchSetMode(SEARCH_PRUNED);
    visionFree();
    visionSetConsole(nullptr);
    std::fclose(console_);
  }
  // Runs one search and returns the lines it left, the score and the count.
  struct Result {
    Segment lines[16];
    float best;
    int count;
  };
  Result run(std::vector<Segment> segs, SearchMode mode) {
    searchSetMode(mode);
    std::memset(vision.interpretedLines, 0, sizeof vision.interpretedLines);
    Result r{};
    r.best = FLT_MAX;
    interpretationSearch(&r.best, int(segs.size()), segs.data(), 1.0f, 1.0f, interpretationLeaf);
    std::memcpy(r.lines, vision.interpretedLines, sizeof r.lines);
    r.count = searchBestLineCount();
    return r;
  }
  static Segment seg(double x1, double y1, double x2, double y2) {
    return Segment{float(x1), float(y1), float(x2), float(y2), 1};
  }
  FILE* console_ = nullptr;
};

Segment rotated(double deg, double len = 100) {
  const double a = deg * M_PI / 180;
  return Segment{100, 100, float(100 + len * std::cos(a)), float(100 + len * std::sin(a)), 1};
}

TEST_F(Search, ParallelTestStretchesVerticalDifferences) {
  Segment one = rotated(0);
  float best = FLT_MAX;
  interpretationSearch(&best, 1, &one, 1.0f, 1.0f, interpretationLeaf); // stretch 2, cos^2 0.65
  struct Row {
    double a, b;
    int parallel;
  } rows[] = {{0, 15, 1},  {0, 25, 0}, {90, 45, 1}, {90, 135, 1},
              {90, 30, 0}, {0, 90, 0}, {10, -5, 1}, {10, -10, 0}};
  for (const Row& r : rows)
    EXPECT_EQ(r.parallel, nearlyParallel(rotated(r.a), rotated(r.b))) << r.a << " " << r.b;
}

TEST_F(Search, SideOfASegmentAgainstALine) {
  const Segment base = seg(0, 0, 100, 0);
  struct Row {
    Segment s;
    int image, model;
  } rows[] = {
      {seg(10, 2, 90, 2), 0, 1}, // 2 px: on the line for the image test
      {seg(10, 3, 90, 3), 1, 1}, // 3 px: above
      {seg(10, -3, 90, -3), -1, -1}, {seg(10, -5, 90, 5), 0, 0}, // crosses
      {seg(10, 0, 90, 8), 1, 1}, // one end on the line, the other above
      {seg(10, 0, 90, 0), 0, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.image, imageSide(r.s, base)) << r.s.y1 << " " << r.s.y2;
    EXPECT_EQ(r.model, modelSide(r.s, base)) << r.s.y1 << " " << r.s.y2;
  }
}

TEST_F(Search, ConsistencyRules) {
  // Image: horizontals at rows 50 and 100 starting at column 150, and a
  // vertical at column 150 rising from row 50, as model lines 0, 2 and 1
  // (which start on each other) would appear.
  Segment segs[3] = {seg(150, 50, 300, 50), seg(150, 100, 300, 100), seg(150, 50, 150, 200)};
  uint8_t labels[3] = {0, 0, NO_LINE};
  EXPECT_EQ(0, interpretationConsistent(segs, 1, labels)); // one line twice
  labels[1] = 1; // a vertical model line for a parallel segment
  EXPECT_EQ(0, interpretationConsistent(segs, 1, labels));
  labels[1] = 2; // model line 2 lies above 0, as row 100 above row 50
  EXPECT_EQ(1, interpretationConsistent(segs, 1, labels));
  labels[2] = 2;
  EXPECT_EQ(0, interpretationConsistent(segs, 2, labels));
  labels[2] = 4; // horizontal model line for the vertical segment
  EXPECT_EQ(0, interpretationConsistent(segs, 2, labels));
  labels[2] = 1;
  EXPECT_EQ(1, interpretationConsistent(segs, 2, labels));
  labels[2] = NO_LINE;
  EXPECT_EQ(1, interpretationConsistent(segs, 2, labels));
  // Line 1 starts on line 0 and rises: a vertical segment crossing the
  // horizontal one contradicts that.
  Segment crossing[3] = {segs[0], segs[1], seg(150, 20, 150, 200)};
  uint8_t withOne[3] = {0, 2, 1};
  EXPECT_EQ(0, interpretationConsistent(crossing, 2, withOne));
  // Three parallels: any order that is not the model's or its reverse fails.
  Segment rows[3] = {seg(20, 50, 300, 50), seg(20, 100, 300, 100), seg(20, 150, 300, 150)};
  uint8_t shuffled[3] = {2, 0, 4}, reversed[3] = {4, 2, 0}, same[3] = {0, 2, 4};
  EXPECT_EQ(0, interpretationConsistent(rows, 2, shuffled));
  EXPECT_EQ(1, interpretationConsistent(rows, 2, reversed));
  EXPECT_EQ(1, interpretationConsistent(rows, 2, same));
  uint8_t partial[3] = {2, 4, 3}; // 3 starts on 2 and rises towards 4: its side of 2 is that of 4
  Segment rising[3] = {seg(20, 50, 300, 50), seg(20, 120, 300, 120), seg(60, 50, 60, 110)};
  EXPECT_EQ(1, interpretationConsistent(rising, 2, partial));
  Segment falling[3] = {seg(20, 50, 300, 50), seg(20, 120, 300, 120), seg(60, 20, 60, 49)};
  EXPECT_EQ(0, interpretationConsistent(falling, 2, partial));
}

TEST_F(Search, NoSegmentsChangeNothing) {
  for (int i = 0; i < 13; ++i)
    vision.interpretedLines[i] = seg(i, i, i + 5, i);
  float best = FLT_MAX;
  interpretationSearch(&best, 0, nullptr, 1.0f, 1.0f, interpretationLeaf);
  EXPECT_EQ(FLT_MAX, best);
  EXPECT_FLOAT_EQ(3, vision.interpretedLines[3].x1);
  EXPECT_EQ(0, searchLastStats().nodes);
}

TEST_F(Search, TooFewLinesOrPairsAreNotScored) {
  // Four segments on four lines of the true view: more than 4 are needed.
  frames::Frame f = frames::render({420, 35, 10, 3, 520});
  std::vector<Segment> four;
  for (int i : {0, 1, 2, 5}) {
    const SynthLine& l = f.truth.image[i];
    four.push_back(seg(l.x1, l.y1, l.x2, l.y2));
  }
  Result r = run(four, SEARCH_PRUNED);
  EXPECT_EQ(0, r.count);
  EXPECT_EQ(FLT_MAX, r.best);
  EXPECT_EQ(0, searchLastStats().scored);
  for (const Segment& s : r.lines)
    EXPECT_EQ(0, s.flag);
}

TEST_F(Search, PrunedWalkFindsTheExhaustiveLabelling) {
  // Small cases: some of the pattern's lines as seen by oblique cameras,
  // shifted and cut a little, with clutter and a duplicate for the tie rule.
  std::mt19937 rng(21);
  std::uniform_real_distribution<double> jitter(-0.4, 0.4), where(30, 290), angle(0, M_PI);
  const frames::Pose poses[] = {
      {420, 35, 10, 3, 520}, {450, 45, -25, -6, 560}, {400, 30, 40, 10, 480}};
  int cases = 0, scored = 0;
  for (const frames::Pose& p : poses) {
    frames::Frame f = frames::render(p);
    for (int trial = 0; trial < 4; ++trial) {
      std::vector<int> chosen;
      for (int i = 0; i < 13; ++i)
        if (rng() % 3 != 0) chosen.push_back(i);
      while (chosen.size() > 7)
        chosen.erase(chosen.begin() + long(rng() % chosen.size()));
      std::vector<Segment> segs;
      for (int i : chosen) {
        const SynthLine& l = f.truth.image[i];
        const double a = 0.05 + 0.1 * (rng() % 3), b = 0.95 - 0.1 * (rng() % 3);
        segs.push_back(
            seg(l.x1 + a * (l.x2 - l.x1) + jitter(rng), l.y1 + a * (l.y2 - l.y1) + jitter(rng),
                l.x1 + b * (l.x2 - l.x1) + jitter(rng), l.y1 + b * (l.y2 - l.y1) + jitter(rng)));
      }
      for (int c = 0; c < 2; ++c) {
        const double x = where(rng), y = where(rng) * 0.75, t = angle(rng);
        segs.insert(segs.begin() + long(rng() % segs.size()),
                    seg(x, y, x + 40 * std::cos(t), y + 40 * std::sin(t)));
      }
      if (trial == 3) segs.push_back(segs[segs.size() / 2]); // an exact duplicate: equal scores
      const Result slow = run(segs, SEARCH_EXHAUSTIVE);
      const SearchStats slowStats = searchLastStats();
      const Result fast = run(segs, SEARCH_PRUNED);
      const SearchStats fastStats = searchLastStats();
      ++cases;
      scored += slow.count > 0;
      ASSERT_EQ(slow.count, fast.count) << "pose " << p.tiltDeg << " trial " << trial;
      EXPECT_EQ(slow.best, fast.best);
      for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(slow.lines[i].flag, fast.lines[i].flag) << i;
        EXPECT_EQ(slow.lines[i].x1, fast.lines[i].x1) << i;
        EXPECT_EQ(slow.lines[i].y2, fast.lines[i].y2) << i;
      }
      EXPECT_LE(fastStats.nodes, slowStats.nodes);
    }
  }
  EXPECT_EQ(12, cases);
  EXPECT_GE(scored, 10); // the cases do exercise the score
}

TEST_F(Search, FindsTheTrueLabellingAmongClutter) {
  const frames::Pose poses[] = {{420, 35, 10, 3, 520}, {450, 45, -20, -5, 560}};
  for (const frames::Pose& p : poses) {
    frames::Frame f = frames::render(p);
    std::vector<Segment> segs;
    for (int i = 12; i >= 0; --i) {
      const SynthLine& l = f.truth.image[i];
      segs.push_back(seg(l.x1 + 0.1 * (l.x2 - l.x1), l.y1 + 0.1 * (l.y2 - l.y1),
                         l.x2 - 0.1 * (l.x2 - l.x1), l.y2 - 0.1 * (l.y2 - l.y1)));
    }
    segs.insert(segs.begin() + 3, seg(40, 200, 80, 215));
    segs.insert(segs.begin() + 8, seg(250, 20, 290, 60));
    const Result r = run(segs, SEARCH_PRUNED);
    ASSERT_EQ(13, r.count);
    for (int i = 0; i < 13; ++i) {
      ASSERT_EQ(1, r.lines[i].flag) << i;
      EXPECT_LT(frames::distanceToLine(f.truth.image[i], r.lines[i].x1, r.lines[i].y1), 0.01) << i;
    }
    EXPECT_LT(r.best, 0.01f);
  }
}

TEST_F(Search, ABudgetEndsTheWalkOnAFrameFullOfClutter) {
  // Dozens of clutter strokes on the pattern: the walk stops at its budget
  // and keeps what it found, instead of running for minutes.
  frames::Frame f = frames::render({420, 35, 10, 3, 520}, 3, 3.0, 120, 8);
  std::vector<uint8_t> grey(320 * 240), e(320 * 240);
  rgbToInvertedGray(240, 320, f.rgb.data(), grey.data());
  laplacianEdges(grey.data(), 15, e.data());
  Segment segs[256];
  const int n = extractSegments(e.data(), 5.0f, segs, 1.0f);
  ASSERT_GT(n, 40);
  searchSetNodeBudget(20000);
  Result r = run(std::vector<Segment>(segs, segs + n), SEARCH_PRUNED);
  const SearchStats st = searchLastStats();
  EXPECT_EQ(1, st.truncated);
  EXPECT_LE(st.nodes, 20001);
  int flagged = 0;
  for (int i = 0; i < 13; ++i)
    flagged += r.lines[i].flag;
  EXPECT_EQ(r.count, flagged); // what it keeps is the best labelling it reached
  // Small cases never reach the default budget.
  searchReset();
  std::vector<Segment> few(segs, segs + 6);
  run(few, SEARCH_PRUNED);
  EXPECT_EQ(0, searchLastStats().truncated);
}

TEST_F(Search, CarriedInSlicesItFindsWhatOneCallFinds) {
  // The same tree walked in slices of a few hundred nodes, pausing at every
  // new best, ends with the labelling, score and node count of one call;
  // the pauses see the bests in the order the walk meets them.
  struct Case {
    frames::Pose pose;
    int clutter;
    long slice;
  };
  const Case cases[] = {{{420, 35, 10, 3, 520}, 0, 300},
                        {{400, 45, -30, 170, 480}, 2, 1000},
                        {{450, 30, 20, -8, 560}, 4, 5000}};
  for (const Case& c : cases) {
    frames::Frame f = frames::render(c.pose, 3, 2.0, c.clutter, 11);
    std::vector<uint8_t> grey(320 * 240), e(320 * 240);
    rgbToInvertedGray(240, 320, f.rgb.data(), grey.data());
    laplacianEdges(grey.data(), 15, e.data());
    Segment segs[256];
    const int n = extractSegments(e.data(), 5.0f, segs, 1.0f);
    ASSERT_GE(n, 8);
    searchSetNodeBudget(200000);
    const std::vector<Segment> input(segs, segs + n);
    const Result whole = run(input, SEARCH_PRUNED);
    const SearchStats wholeStats = searchLastStats();
    std::memset(vision.interpretedLines, 0, sizeof vision.interpretedLines);
    // The carried search keeps its own copy: the caller's may change.
    std::vector<Segment> mine = input;
    searchBegin(n, mine.data(), 1.0f, 1.0f, interpretationLeaf, 0);
    std::fill(mine.begin(), mine.end(), Segment{});
    int calls = 0, newBests = 0, lastCount = 0;
    SearchProgress p;
    while ((p = searchContinue(c.slice, true)) != SEARCH_FINISHED) {
      ++calls;
      ASSERT_LT(calls, 100000);
      if (p == SEARCH_NEW_BEST) {
        ++newBests;
        EXPECT_GE(searchBestLineCount(), 5);
        lastCount = searchBestLineCount();
      }
    }
    EXPECT_EQ(0, searchActive());
    EXPECT_GT(calls, 1);
    EXPECT_EQ(whole.count, searchBestLineCount());
    EXPECT_EQ(whole.best, searchBestScore());
    EXPECT_EQ(wholeStats.nodes, searchLastStats().nodes);
    EXPECT_EQ(wholeStats.scored, searchLastStats().scored);
    for (int L = 0; L < 13; ++L) {
      EXPECT_EQ(whole.lines[L].flag, vision.interpretedLines[L].flag) << "line " << L;
      if (whole.lines[L].flag == 1) {
        EXPECT_EQ(whole.lines[L].x1, vision.interpretedLines[L].x1);
      }
    }
    if (whole.count > 0) {
      EXPECT_GT(newBests, 0);
      EXPECT_LE(lastCount, whole.count);
    }
  }
}

TEST_F(Search, CarriedOverAMovingPictureItEndsWithTheMovedLabelling) {
  // The picture slides by a pixel or two between slices and the carried
  // segments move with it: the walk goes on where it stood and ends with
  // the labelling that a search of the last picture gives, made of the
  // moved segments. Sliding changes no test of the tree.
  const frames::Pose poses[] = {{420, 35, 10, 3, 520}, {400, 45, -30, 170, 480}};
  for (const frames::Pose& pose : poses) {
    frames::Frame f = frames::render(pose, 3, 2.0, 2, 11);
    std::vector<uint8_t> grey(320 * 240), e(320 * 240);
    rgbToInvertedGray(240, 320, f.rgb.data(), grey.data());
    laplacianEdges(grey.data(), 15, e.data());
    Segment segs[256];
    const int n = extractSegments(e.data(), 5.0f, segs, 1.0f);
    ASSERT_GE(n, 8);
    searchSetNodeBudget(200000);
    searchBegin(n, segs, 1.0f, 1.0f, interpretationLeaf, 0);
    const float step[2] = {2.0f, -1.0f};
    int moves = 0, calls = 0;
    while (searchContinue(500, false) != SEARCH_FINISHED) {
      ASSERT_LT(++calls, 100000);
      if (moves == 12) continue;
      int m = 0;
      const Segment* now = searchSegments(&m);
      ASSERT_EQ(n, m);
      std::vector<Segment> moved(now, now + m);
      for (Segment& g : moved)
        g.x1 += step[0], g.x2 += step[0], g.y1 += step[1], g.y2 += step[1];
      searchMoveSegments(moved.data());
      ++moves;
    }
    ASSERT_EQ(12, moves) << "the search ended before the picture stopped";
    Segment carried[16];
    const int labelled = searchBestLabelling(carried);
    EXPECT_EQ(searchBestLineCount(), labelled);
    // The last picture searched afresh.
    std::vector<Segment> last(segs, segs + n);
    for (Segment& g : last)
      g.x1 += 12 * step[0], g.x2 += 12 * step[0], g.y1 += 12 * step[1], g.y2 += 12 * step[1];
    const Result fresh = run(last, SEARCH_PRUNED);
    ASSERT_GE(fresh.count, 5);
    EXPECT_EQ(fresh.count, labelled);
    for (int L = 0; L < 13; ++L) {
      SCOPED_TRACE(L);
      ASSERT_EQ(fresh.lines[L].flag, carried[L].flag);
      if (carried[L].flag != 1) continue;
      EXPECT_NEAR(fresh.lines[L].x1, carried[L].x1, 1e-3);
      EXPECT_NEAR(fresh.lines[L].y2, carried[L].y2, 1e-3);
    }
    // After the search is given up nothing is carried.
    searchAbandon();
    EXPECT_EQ(0, searchBestLabelling(carried));
  }
}

} // namespace
