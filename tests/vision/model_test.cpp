// The line model: the reader's table of good and hostile files, the
// relations, the canvas mapping and the line geometry.
#include "vision/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "rendered_frames.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own directory for model files, and frees the global tracker buffers
// afterwards so that none reach the next test.
class ModelFile : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time from overwriting each
    // other's m.mdl.
    dir_ = fs::temp_directory_path() /
           ("vision_model_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Also runs after tests that allocated nothing or have already freed the buffers; a repeated
    // call is allowed, as TrackerBuffersHaveTheirSizes checks.
    freeTrackerBuffers();
    fs::remove_all(dir_);
  }
  // Replaces the same file at each call. The temporary stream closes at the end of its statement,
  // so the text is on disk before the path is returned.
  std::string write(const std::string& text) {
    std::string p = (dir_ / "m.mdl").string();
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  fs::path dir_;
};

// Its first 11 characters are the count and the first line, "7", a line end and "0 0 100 0". The
// table below puts its own start in front of substr(11) to spoil one number and keep the other six
// lines. Cutting the last 4 characters removes the final 120 and leaves 27 of 28 coordinates.
const char* sevenLines =
    "7\n0 0 100 0\n0 0 0 80\n0 40 100 40\n50 0 50 80\n0 80 100 80\n100 0 100 80\n0 120 100 120\n";

struct BadFile {
  const char* name;
  std::string text;
  ModelReadError why;
};

TEST_F(ModelFile, HostileFilesAreRefusedWithTheirReason) {
  // The counts refused include 6 and 17, while files of 7 and 13 lines are read elsewhere here. In
  // the extent row no x is above 0, so the largest x, by which modelToCanvas divides, would be 0.
  const BadFile table[] = {
      {"empty", "", MODEL_BAD_COUNT},
      {"no count", "x 1 2 3 4", MODEL_BAD_COUNT},
      {"zero", "0\n", MODEL_BAD_COUNT},
      {"negative", "-3\n1 2 3 4\n", MODEL_BAD_COUNT},
      {"six, fewer than the score needs", "6 0 0 1 0 0 0 0 1 0 2 1 2 0 3 1 3 0 4 1 4 0 5 1 5",
       MODEL_BAD_COUNT},
      {"seventeen", "17\n" + std::string(17 * 8, ' '), MODEL_BAD_COUNT},
      {"huge count", "99999999999999999999\n", MODEL_BAD_COUNT},
      {"fractional count", "7.5\n", MODEL_BAD_COUNT},
      {"one number short", std::string(sevenLines).substr(0, std::string(sevenLines).size() - 4),
       MODEL_SHORT},
      {"count only", "7", MODEL_SHORT},
      {"nan", "7 nan 0 1 0" + std::string(sevenLines).substr(11), MODEL_BAD_NUMBER},
      {"inf", "7 0 0 inf 0" + std::string(sevenLines).substr(11), MODEL_BAD_NUMBER},
      {"overflowing float", "7 0 0 1e99 0" + std::string(sevenLines).substr(11), MODEL_BAD_NUMBER},
      {"word", "7 0 0 one 0" + std::string(sevenLines).substr(11), MODEL_BAD_NUMBER},
      {"endless token", "7 " + std::string(5000, '1'), MODEL_BAD_NUMBER},
      {"no x extent", "7\n0 0 0 10\n0 0 0 20\n-5 0 -5 9\n0 1 -1 1\n0 2 -1 2\n0 3 -2 3\n0 4 -2 4\n",
       MODEL_BAD_EXTENT},
  };
  for (const BadFile& b : table) {
    const std::string p = write(b.text);
    // Set back to MODEL_OK before each call, so a reader that fails without giving a reason is
    // noticed.
    ModelReadError why = MODEL_OK;
    EXPECT_EQ(nullptr, readLineModel(p.c_str(), &why)) << b.name;
    EXPECT_EQ(b.why, why) << b.name;
    // For a bad extent only readLineModel is checked; the other rows must be refused by both
    // readers for the same reason.
    if (b.why != MODEL_BAD_EXTENT) {
      why = MODEL_OK;
      EXPECT_EQ(0, readModelLines(320, 240, 10, 10, p.c_str(), &why)) << b.name;
      EXPECT_EQ(b.why, why) << b.name;
      // A refused file must not leave tracker lines allocated.
      EXPECT_EQ(nullptr, tracker.trackerLines) << b.name;
    }
    EXPECT_STRNE("unknown error", modelReadErrorText(why));
  }
}

TEST_F(ModelFile, MissingFile) {
  ModelReadError why = MODEL_OK;
  const std::string p = (dir_ / "none.mdl").string();
  EXPECT_EQ(nullptr, readLineModel(p.c_str(), &why));
  EXPECT_EQ(MODEL_MISSING, why);
  EXPECT_EQ(0, readModelLines(320, 240, 10, 10, p.c_str(), &why));
  EXPECT_EQ(MODEL_MISSING, why);
}

TEST_F(ModelFile, NumbersAcrossLineEndsAndSignsAreRead) {
  // White space anywhere, a plus sign, exponents; text after the last number is never read.
  const std::string p =
      write("  7\t0 0\n100 +0   0 0 0 80 0 40 100 40 50 0 50 8e1 0 80 100 80 100 0 100 80\n"
            "0 120 1e2 120 trailing words");
  LineModel* m = readLineModel(p.c_str());
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(7, m->lineCount);
  // The fourth line is 50 0 50 8e1, so this checks the exponent form; 1e2 in the last line is
  // checked next.
  EXPECT_FLOAT_EQ(80, m->lines[3].y2);
  EXPECT_FLOAT_EQ(100, m->lines[6].x2);
  EXPECT_FLOAT_EQ(0, m->minX);
  EXPECT_FLOAT_EQ(100, m->maxX);
  EXPECT_FLOAT_EQ(0, m->minY);
  EXPECT_FLOAT_EQ(120, m->maxY);
  // Takes the address of the pointer so that it can set it to null as well.
  freeLineModel(&m);
  EXPECT_EQ(nullptr, m);
}

TEST_F(ModelFile, TrackerBuffersHaveTheirSizes) {
  // Cells of 10 x 10 pixels on a 320 x 240 frame give the 32 columns and 24 rows expected below.
  ASSERT_EQ(1, readModelLines(320, 240, 10, 10, frames::modelPath().c_str()));
  EXPECT_EQ(13, tracker.trackerLineCount);
  EXPECT_EQ(32, tracker.cellColumns);
  EXPECT_EQ(24, tracker.cellRows);
  EXPECT_EQ(6400, tracker.slotCapacity);
  for (int k = 0; k < TRACKER_SLOTS; ++k)
    ASSERT_NE(nullptr, tracker.labelPoints[k]);
  EXPECT_NE(nullptr, tracker.smoothedImage);
  freeTrackerBuffers();
  EXPECT_EQ(nullptr, tracker.smoothedImage);
  freeTrackerBuffers(); // twice is harmless
}

TEST(LineModel, OurPatternFitsWhatTheScoreNeeds) {
  LineModel* m = readLineModel(frames::modelPath().c_str());
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(13, m->lineCount);
  // Exact comparison works here because both ends are read from the same written number.
  auto horizontal = [&](int i) { return m->lines[i].y1 == m->lines[i].y2; };
  auto vertical = [&](int i) { return m->lines[i].x1 == m->lines[i].x2; };
  for (int i = 0; i < 13; ++i)
    EXPECT_TRUE(horizontal(i) || vertical(i)) << i;
  // 0, 2, 4, 6 parallel and evenly spaced; 1 and 5 across them.
  for (int i : {0, 2, 4, 6})
    EXPECT_TRUE(horizontal(i)) << i;
  EXPECT_FLOAT_EQ(m->lines[2].y1 - m->lines[0].y1, m->lines[4].y1 - m->lines[2].y1);
  EXPECT_FLOAT_EQ(m->lines[4].y1 - m->lines[2].y1, m->lines[6].y1 - m->lines[4].y1);
  for (int i : {1, 5}) {
    EXPECT_TRUE(vertical(i));
    for (int j : {0, 2, 4, 6})
      EXPECT_EQ(4, m->relations[i][j]) << i << " " << j;
  }
  EXPECT_GE(m->minX, 0);
  EXPECT_GE(m->minY, 0);
  // Both axes are divided by the largest x when the model is mapped to the canvas, so a larger y
  // would fall outside its height.
  EXPECT_LE(m->maxY, m->maxX);
  // The file and the renderer's built-in pattern are the same lines.
  SynthModel s;
  synthBuiltinModel(&s);
  // Asserted before the loop, which indexes both line lists up to 13.
  ASSERT_EQ(s.lineCount, m->lineCount);
  for (int i = 0; i < 13; ++i) {
    EXPECT_FLOAT_EQ(float(s.lines[i].x1), m->lines[i].x1);
    EXPECT_FLOAT_EQ(float(s.lines[i].y2), m->lines[i].y2);
  }
  freeLineModel(&m);
}

// Makes a segment with its flag set to 1.
Segment seg(float x1, float y1, float x2, float y2) {
  return Segment{x1, y1, x2, y2, 1};
}

TEST(LineModel, RelationsOfParallelTeeCrossAndTouch) {
  LineModel m{};
  m.lineCount = 6;
  m.lines[0] = seg(0, 0, 100, 0);    // horizontal
  m.lines[1] = seg(0, 50, 100, 50);  // parallel to 0
  m.lines[2] = seg(50, 60, 50, 100); // vertical above 1: meets it, does not cross
  m.lines[3] = seg(20, -10, 20, 70); // crosses 0 and 1
  m.lines[4] = seg(100, 0, 130, 40); // touches 0 at its end
  m.lines[5] = seg(80, -5, 80, 55);  // parallel to 2 and 3
  computeModelRelations(&m);
  struct Row {
    int i, j, rel;
  } rows[] = {{0, 1, 0}, {1, 2, 2}, {0, 3, 4}, {1, 3, 4}, {0, 4, 4},
              {2, 3, 0}, {2, 5, 0}, {3, 3, 0}, {0, 2, 2}};
  // Each pair is read both ways round, as the table has to be symmetric.
  for (const Row& r : rows) {
    EXPECT_EQ(r.rel, m.relations[r.i][r.j]) << r.i << "," << r.j;
    EXPECT_EQ(r.rel, m.relations[r.j][r.i]) << r.j << "," << r.i;
  }
  EXPECT_FLOAT_EQ(50, m.intersections[1][2].x);
  EXPECT_FLOAT_EQ(50, m.intersections[2][1].y);
  EXPECT_FLOAT_EQ(100, m.intersections[0][4].x);
  EXPECT_FLOAT_EQ(-10, m.minY);
  EXPECT_FLOAT_EQ(130, m.maxX);
  EXPECT_FLOAT_EQ(100, m.maxY);
}

TEST(LineModel, CanvasMappingDividesBothAxesByMaxX) {
  LineModel m{};
  m.lineCount = 1;
  m.lines[0] = seg(100, 100, 200, 50);
  // Set by hand, since computeModelRelations is not called here. The first end becomes 100 / 200 *
  // 320 = 160 and 100 / 200 * 240 = 120. The second would scale to (320, 60); the expected (288,
  // 72) lies four fifths of the way there from the first end.
  m.maxX = 200;
  Segment out[1];
  modelToCanvas(&m, out, 320, 240);
  EXPECT_FLOAT_EQ(160, out[0].x1);
  EXPECT_FLOAT_EQ(120, out[0].y1);
  EXPECT_FLOAT_EQ(288, out[0].x2);
  EXPECT_FLOAT_EQ(72, out[0].y2);
  EXPECT_EQ(1, out[0].flag);
}

TEST(LineGeometry, IntersectionTable) {
  // The nearly parallel row has slopes 0.001 and 0.0010005, a difference of 5e-7 that must count
  // as parallel. Segments of zero length have no direction and are refused in either position.
  struct Row {
    const char* name;
    Segment a, b;
    int ok;
    float x, y;
  } rows[] = {
      {"cross", seg(0, 0, 10, 10), seg(0, 10, 10, 0), 1, 5, 5},
      {"vertical and horizontal", seg(3, -5, 3, 5), seg(0, 2, 9, 2), 1, 3, 2},
      {"both horizontal", seg(0, 0, 5, 0), seg(0, 3, 9, 3), 0, 0, 0},
      {"both vertical", seg(1, 0, 1, 5), seg(4, 0, 4, 9), 0, 0, 0},
      {"nearly parallel", seg(0, 0, 1000, 1), seg(0, 5, 1000, 6.0005f), 0, 0, 0},
      {"zero length", seg(4, 4, 4, 4), seg(0, 0, 10, 7), 0, 0, 0},
      {"zero length second", seg(0, 0, 10, 7), seg(2, 1, 2, 1), 0, 0, 0},
      {"both zero length", seg(2, 1, 2, 1), seg(3, 3, 3, 3), 0, 0, 0},
  };
  for (const Row& r : rows) {
    // A value that no row expects, so the test can see that a refused pair leaves the outputs
    // alone.
    float x = -77, y = -77;
    ASSERT_EQ(r.ok, lineIntersection(r.a, r.b, &x, &y)) << r.name;
    if (r.ok) {
      EXPECT_NEAR(r.x, x, 1e-4) << r.name;
      EXPECT_NEAR(r.y, y, 1e-4) << r.name;
    } else {
      EXPECT_EQ(-77, x) << r.name; // untouched
      EXPECT_EQ(-77, y) << r.name;
    }
  }
}

// The distance has a sign for the side of the line. For (0, 0) to (3, 4) and the point (4, -3) it
// is (4 * 4 + 3 * 3) / 5 = 5. In the second crossing case the lines would meet at (5, 5), past the
// end at (4, 4), so the answer is 0.
TEST(LineGeometry, DistanceAndCrossing) {
  EXPECT_FLOAT_EQ(-1, pointLineDistance(seg(0, 0, 2, 0), 1, 1));
  EXPECT_FLOAT_EQ(1, pointLineDistance(seg(0, 0, 2, 0), 1, -1));
  EXPECT_FLOAT_EQ(5, pointLineDistance(seg(0, 0, 3, 4), 4, -3));
  EXPECT_EQ(1, segmentsCross(seg(0, 0, 10, 10), seg(0, 10, 10, 0)));
  EXPECT_EQ(0, segmentsCross(seg(0, 0, 4, 4), seg(0, 10, 10, 0)));
  EXPECT_EQ(1, segmentsCross(seg(0, 0, 5, 5), seg(5, 5, 10, 0))); // touching ends
}

} // namespace
