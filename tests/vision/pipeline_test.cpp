// The call interface and stage machine end to end on rendered frames: what
// each stage computes, the processed picture, the status text and the
// console lines; refused frames and models; the GL state of visionInit.
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/osmesa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "rendered_frames.h"
#include "vision/console.h"
#include "vision/edges.h"
#include "vision/search.h"
#include "vision/state.h"
#include "vision/vision.h"

// Mesa keeps a few small allocations of its own until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libOSMesa.so\n";
}

namespace {

// Buttons: stage toggles 1..5, view A, view B.
struct Buttons {
  int b[7];
};
Buttons stageView(int stage, int a, int bView) {
  Buttons r{{0, 0, 0, 0, 0, a, bView}};
  if (stage >= 0) r.b[stage] = 1;
  return r;
}

class Pipeline : public ::testing::Test {
protected:
  void SetUp() override {
    console_ = std::tmpfile();
    ASSERT_NE(nullptr, console_);
    visionSetConsole(console_);
    visionInit(320, 240, frames::modelPath().c_str());
    ASSERT_EQ(1, vision.ready);
    processed_.assign(320 * 240 * 3, 77);
  }
  void TearDown() override {
    visionFree();
    visionSetConsole(nullptr);
    std::fclose(console_);
  }
  // Everything printed since the last call.
  std::string console() {
    std::fflush(console_);
    long end = std::ftell(console_);
    std::string s(size_t(end - read_), '\0');
    std::fseek(console_, read_, SEEK_SET);
    size_t got = std::fread(&s[0], 1, s.size(), console_);
    s.resize(got);
    read_ = end;
    std::fseek(console_, end, SEEK_SET);
    return s;
  }
  void left(const frames::Frame& f, Buttons b, float s0 = 0.3f, float s1 = 0.1f) {
    const float sliders[2] = {s0, s1};
    processLeft(320, 240, f.rgb.data(), b.b, sliders, processed_.data(), status_);
  }
  static int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1))
      ++n;
    return n;
  }
  // Each interpreted line lies along its model line's true image.
  void expectTrueLabelling(const frames::Frame& f, int atLeast) {
    int labelled = 0;
    for (int i = 0; i < 13; ++i) {
      const Segment& s = vision.interpretedLines[i];
      if (s.flag != 1) continue;
      ++labelled;
      EXPECT_LT(frames::distanceToLine(f.truth.image[i], s.x1, s.y1), 1.5) << "line " << i;
      EXPECT_LT(frames::distanceToLine(f.truth.image[i], s.x2, s.y2), 1.5) << "line " << i;
    }
    EXPECT_GE(labelled, atLeast);
  }
  FILE* console_ = nullptr;
  long read_ = 0;
  std::vector<uint8_t> processed_;
  char status_[128] = {};
};

TEST_F(Pipeline, FirstFrameAtStageZeroShowsTheInvertedGrey) {
  frames::Frame f = frames::render({420, 35, 10, 3, 520});
  left(f, stageView(0, 1, 0), 1.0f, 1.0f);
  EXPECT_STREQ("FI: ----- , FA: Inv of Gray Img   - Values:  50.00   50.00", status_);
  for (size_t p = 0; p < 320 * 240; ++p) {
    // Grey frames (R = G = B = k) invert to 255 - k, or one more where the
    // float weights round k down.
    const int g = 255 - f.rgb[3 * p];
    ASSERT_TRUE(processed_[3 * p] == g || processed_[3 * p] == g + 1) << p;
    ASSERT_EQ(processed_[3 * p], processed_[3 * p + 1]) << p;
    ASSERT_EQ(processed_[3 * p], processed_[3 * p + 2]) << p;
  }
  for (size_t p = 0; p < 320 * 240; ++p)
    ASSERT_EQ(0, vision.edgeImage[p]); // no edges at stage 0
  EXPECT_EQ("", console());
  left(f, stageView(-1, 0, 0), 0.0f, 0.0f); // nothing pressed: stage and view kept
  EXPECT_STREQ("FI: ----- , FA: Inv of Gray Img   - Values:  1.00   1.00", status_);
}

TEST_F(Pipeline, StageThreeCalibratesFromAnObliqueView) {
  const frames::Pose pose{420, 40, 15, 4, 520};
  frames::Frame f = frames::render(pose, 3, 2.0, 0, 3);
  left(f, stageView(3, 1, 0));
  const std::string out = console();
  EXPECT_EQ(1, count(out, "\nINTERPRETACAO\t"));
  // One score, the chosen labelling's, not one per leaf.
  EXPECT_EQ(1, count(out.substr(0, out.find("\nINTERPRETACAO")), "\t")) << out;
  int lines = -1, pairs = -1;
  ASSERT_EQ(2, std::sscanf(out.substr(out.find("linhas")).c_str(),
                           "linhas: %d\tpares de pontos: %d", &lines, &pairs));
  EXPECT_EQ(1, vision.tracking);
  expectTrueLabelling(f, 12);
  EXPECT_EQ(lines, [] {
    int n = 0;
    for (int i = 0; i < 13; ++i)
      n += vision.interpretedLines[i].flag;
    return n;
  }());
  EXPECT_EQ(vision.pairCount, pairs);
  EXPECT_STREQ("FIV: Homog & Tsai Points , FA: Inv of Gray Img   - Values:  15.70   5.90", status_);

  // The homography reprojects the model's intersections onto their true
  // image points within half a pixel.
  ASSERT_EQ(42, vision.projectedPointCount); // every meeting pair of the model
  int k = 0;
  for (int i = 0; i < 13; ++i)
    for (int j = i + 1; j < 13; ++j) {
      if (!f.truth.meets[i][j]) continue;
      EXPECT_LT(std::hypot(vision.projectedPoints[k].x - f.truth.crossX[i][j],
                           vision.projectedPoints[k].y - f.truth.crossY[i][j]),
                0.5)
          << i << "," << j;
      ++k;
    }
  // Tsai: focal length within 2 %, camera centre within 2 % of its distance.
  EXPECT_NEAR(pose.f, vision.focal, 0.02 * pose.f);
  EXPECT_NEAR(f.truth.centre[0], vision.cameraX, 0.02 * pose.distance);
  EXPECT_NEAR(f.truth.centre[1], vision.cameraY, 0.02 * pose.distance);
  EXPECT_NEAR(-f.truth.centre[2], vision.cameraZ, 0.02 * pose.distance);

  // The two GL matrices put pattern points on their true pixels within a pixel.
  double mv[16], pr[16];
  for (int i = 0; i < 16; ++i)
    mv[i] = vision.glModelview.m[i], pr[i] = vision.glProjection.m[i];
  const GLint viewport[4] = {0, 0, 320, 240};
  for (int i = 0; i < 13; ++i) {
    for (int j = i + 1; j < 13; ++j) {
      if (!f.truth.meets[i][j]) continue;
      GLdouble wx, wy, wz;
      ASSERT_EQ(GL_TRUE, gluProject(f.truth.modelX[i][j], f.truth.modelY[i][j], 0, mv, pr, viewport,
                                    &wx, &wy, &wz));
      EXPECT_LT(std::hypot(wx - f.truth.crossX[i][j], wy - f.truth.crossY[i][j]), 1.0)
          << i << "," << j;
    }
  }
}

TEST_F(Pipeline, TheRightLabellingAtAnyTurnOfTheCamera) {
  // The pattern seen sideways and upside down: every line labelled is its
  // own, and most are labelled.
  for (double roll : {80.0, 180.0, -100.0, 30.0}) {
    frames::Frame f = frames::render({420, 35, 10, roll, 560}, 3, 2.0, 0, 3);
    left(f, stageView(2, 1, 0));
    SCOPED_TRACE(roll);
    EXPECT_EQ(1, vision.tracking);
    expectTrueLabelling(f, 10);
    left(f, stageView(1, 1, 0)); // drop tracking for the next turn
  }
}

TEST_F(Pipeline, TrackingFollowsASlowSequenceUntilPairsRunOut) {
  frames::Pose pose{420, 35, 0, 2, 520};
  left(frames::render(pose), stageView(3, 0, 1));
  ASSERT_EQ(1, vision.tracking);
  console();
  for (int step = 1; step <= 20; ++step) {
    pose.turnDeg += 0.7;
    pose.tiltDeg += 0.25;
    frames::Frame f = frames::render(pose, 3, 1.5, 0, uint32_t(step));
    left(f, stageView(3, 0, 1));
    const std::string out = console();
    ASSERT_EQ(0, count(out, "INTERPRETACAO")) << "step " << step;
    ASSERT_EQ(1, count(out, "ajustando\t")) << "step " << step;
    expectTrueLabelling(f, 12);
    EXPECT_NEAR(pose.f, vision.focal, 0.03 * pose.f) << "step " << step;
    EXPECT_EQ(6, vision.view); // B while tracking holds at stage 3: the edges
  }
  for (size_t p = 0; p < 320 * 240; ++p)
    ASSERT_EQ(vision.edgeImage[p], processed_[3 * p]);
  // A blank frame: every line is lost, fewer than 6 pairs, tracking off.
  frames::Frame blank = frames::render(pose);
  std::fill(blank.rgb.begin(), blank.rgb.end(), 220);
  left(blank, stageView(3, 0, 1));
  const std::string out = console();
  EXPECT_NE(std::string::npos,
            out.find("ajustando\tfudeu pq: pares = 0linhas: 0\tpares de pontos: 0\n"))
      << out;
  EXPECT_EQ(0, vision.tracking);
  EXPECT_EQ(7, vision.view);
}

TEST_F(Pipeline, EdgesShownWhileTrackingAreThoseOfTheFrame) {
  // Tracking frames with only view A shown make no edge picture; the first
  // frame that shows B shows its own edges, not an older frame's.
  frames::Pose pose{420, 35, 0, 2, 520};
  left(frames::render(pose), stageView(3, 1, 0));
  ASSERT_EQ(1, vision.tracking);
  for (int step = 1; step <= 4; ++step) {
    pose.turnDeg += 0.7;
    const frames::Frame f = frames::render(pose, 3, 1.5, 0, uint32_t(step));
    left(f, stageView(3, step % 2, 1 - step % 2));
    ASSERT_EQ(1, vision.tracking) << step;
    if (step % 2) continue;
    std::vector<uint8_t> grey(320 * 240), want(320 * 240);
    rgbToInvertedGray(240, 320, f.rgb.data(), grey.data());
    laplacianEdges(grey.data(), int(49.0f * 0.3f + 1.0f), want.data());
    for (size_t p = 0; p < 320 * 240; ++p) {
      ASSERT_EQ(want[p], vision.edgeImage[p]) << step << " at " << p;
      ASSERT_EQ(want[p], processed_[3 * p]) << step << " at " << p;
    }
  }
}

TEST_F(Pipeline, StageOneInBetweenForcesANewSearch) {
  frames::Frame f = frames::render({420, 35, 10, 3, 520});
  left(f, stageView(3, 1, 0));
  EXPECT_EQ(1, count(console(), "INTERPRETACAO"));
  left(f, stageView(3, 1, 0));
  EXPECT_EQ(0, count(console(), "INTERPRETACAO"));
  left(f, stageView(1, 1, 0));
  EXPECT_EQ(0, vision.tracking);
  EXPECT_GE(vision.leftSegmentCount, 13);
  EXPECT_EQ("", console()); // stage 1 prints nothing
  left(f, stageView(3, 1, 0));
  EXPECT_EQ(1, count(console(), "INTERPRETACAO"));
}

TEST_F(Pipeline, ASearchThatFindsNothingIsNotReportedAsFound) {
  frames::Frame f = frames::render({420, 35, 10, 3, 520});
  left(f, stageView(2, 1, 0));
  ASSERT_EQ(1, vision.tracking);
  left(f, stageView(1, 1, 0)); // tracking off, the old lines still stored
  frames::Frame blank = f;
  std::fill(blank.rgb.begin(), blank.rgb.end(), 220);
  console();
  left(blank, stageView(2, 1, 0));
  const std::string out = console();
  EXPECT_EQ(0, count(out, "%"));
  EXPECT_NE(std::string::npos,
            out.find("\nINTERPRETACAO\tfudeu pq: pares = 0linhas: 0\tpares de pontos: 0\n"))
      << out;
  EXPECT_EQ(0, vision.tracking);
  for (int i = 0; i < 13; ++i)
    EXPECT_EQ(0, vision.interpretedLines[i].flag) << i;
}

TEST_F(Pipeline, ViewsAndTheProcessedPicture) {
  frames::Frame f = frames::render({420, 35, 10, 3, 520});
  // B with stage toggle 1 (stage 0): processed keeps its content.
  left(f, stageView(0, 1, 0));
  std::vector<uint8_t> before = processed_;
  left(f, stageView(0, 0, 1));
  EXPECT_EQ(before, processed_);
  EXPECT_STREQ("FI: ----- , FB: Log of Gaussian   - Values:  15.70   5.90", status_);
  // B at stage 1: the edges.
  left(f, stageView(1, 0, 1));
  EXPECT_STREQ("FII: Edge Detection , FB: Log of Gaussian   - Values:  15.70   5.90", status_);
  for (size_t p = 0; p < 320 * 240; ++p)
    ASSERT_EQ(vision.edgeImage[p], processed_[3 * p]);
  bool anyEdge = false;
  for (size_t p = 0; p < 320 * 240 && !anyEdge; ++p)
    anyEdge = vision.edgeImage[p] != 0;
  EXPECT_TRUE(anyEdge);
  // Both view toggles: the edges win.
  left(f, stageView(2, 1, 1));
  for (size_t p = 0; p < 320 * 240; ++p)
    ASSERT_EQ(vision.edgeImage[p], processed_[3 * p + 1]);
  EXPECT_EQ(7, vision.view); // B at stage 2: the ideal interpretation
  // Stage toggle 5 with B: the 3D model view.
  left(f, stageView(4, 0, 1));
  EXPECT_EQ(8, vision.view);
  EXPECT_STREQ("FV: 3D model , FB: 3D Model with GLU   - Values:  15.70   5.90", status_);
}

TEST_F(Pipeline, RightCameraEdgesAndSegmentsOnlyWithStageToggleOne) {
  const float sliders[2] = {0, 0};
  Buttons off = stageView(2, 0, 0), on = stageView(0, 0, 0);
  frames::Frame f = frames::render({420, 35, 10, 3, 520});
  processRight(320, 240, f.rgb.data(), off.b, sliders, processed_.data());
  EXPECT_EQ(0, vision.rightSegmentCount);
  for (size_t p = 0; p < 320 * 240; ++p)
    ASSERT_EQ(vision.greyImage[p], processed_[3 * p]);
  // The fixed threshold 230 keeps only the strongest responses, which
  // solid lines never reach: rows of black dots do.
  std::vector<uint8_t> dots(320 * 240 * 3, 255);
  for (int row : {40, 90, 140, 190})
    for (int x = 30; x < 290; x += 5)
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
          for (int c = 0; c < 3; ++c)
            dots[3 * ((row + j) * 320 + x + i) + c] = 0;
  processRight(320, 240, dots.data(), on.b, sliders, processed_.data());
  EXPECT_GE(vision.rightSegmentCount, 4);
  for (size_t p = 0; p < 320 * 240; ++p)
    ASSERT_EQ(vision.edgeImage[p], processed_[3 * p]);
  processRight(320, 240, dots.data(), off.b, sliders, processed_.data());
  EXPECT_EQ(0, vision.rightSegmentCount);
}

TEST_F(Pipeline, FramesOfAnotherSizeAreRefused) {
  std::vector<uint8_t> big(640 * 480 * 3, 0);
  const float sliders[2] = {0, 0};
  Buttons b = stageView(3, 1, 0);
  processLeft(640, 480, big.data(), b.b, sliders, processed_.data(), status_);
  processRight(321, 240, big.data(), b.b, sliders, processed_.data());
  processLeft(320, 240, nullptr, b.b, sliders, processed_.data(), status_);
  const std::string out = console();
  EXPECT_NE(std::string::npos, out.find("left frame of 640 x 480 refused")) << out;
  EXPECT_NE(std::string::npos, out.find("right frame of 321 x 240 refused")) << out;
  for (uint8_t v : processed_)
    ASSERT_EQ(77, v);
  EXPECT_STREQ("FIV: Homog & Tsai Points , FA: Inv of Gray Img   - Values:  1.00   1.00", status_);
}

TEST_F(Pipeline, SlidersThatAreNoNumberCountAsTheirLeftEnd) {
  frames::Frame f = frames::render({420, 35, 10, 3, 520});
  left(f, stageView(1, 1, 0), NAN, INFINITY);
  EXPECT_STREQ("FII: Edge Detection , FA: Inv of Gray Img   - Values:  1.00   1.00", status_);
  left(f, stageView(1, 1, 0), 0.0f, 0.0f);
  const std::vector<uint8_t> atZero(vision.edgeImage, vision.edgeImage + 320 * 240);
  left(f, stageView(1, 1, 0), -NAN, 0.0f);
  EXPECT_EQ(atZero, std::vector<uint8_t>(vision.edgeImage, vision.edgeImage + 320 * 240));
  // No buttons and no sliders at all: stage and view kept, nothing read.
  processLeft(320, 240, f.rgb.data(), nullptr, nullptr, processed_.data(), status_);
  EXPECT_STREQ("FII: Edge Detection , FA: Inv of Gray Img   - Values:  1.00   1.00", status_);
}

TEST_F(Pipeline, RandomPosesStagesAndNoiseStaySafe) {
  // Any pose, line width, noise and clutter, any toggles and sliders, and
  // pure noise now and then: the sanitizers watch every buffer.
  searchSetNodeBudget(50000);
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> U(0, 1);
  for (int it = 0; it < 30; ++it) {
    const frames::Pose p{300 + 400 * U(rng), 80 * U(rng), 360 * U(rng), 360 * U(rng),
                         250 + 700 * U(rng)};
    frames::Frame f =
        frames::render(p, 1 + 4 * U(rng), 10 * U(rng), int(30 * U(rng)), uint32_t(it));
    if (it % 5 == 4)
      for (auto& v : f.rgb)
        v = uint8_t(rng());
    Buttons b = stageView(int(rng() % 5), int(rng() % 2), int(rng() % 2));
    for (int k = 0; k < 3; ++k)
      left(f, b, float(U(rng)), float(U(rng)));
    const float sliders[2] = {0, 0};
    processRight(320, 240, f.rgb.data(), b.b, sliders, processed_.data());
    ASSERT_LE(vision.leftSegmentCount, VISION_MAX_SEGMENTS);
    ASSERT_LE(vision.pairCount, VISION_MAX_POINTS);
    ASSERT_TRUE(std::isfinite(vision.focal));
  }
}

TEST(PipelineModel, BadOrMissingModelIsReportedAndFramesStaySafe) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("vision_pipeline_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string bad = (dir / "bad.mdl").string();
  std::ofstream(bad) << "40\n1 2 3 4\n";
  struct Row {
    std::string path, says;
  } rows[] = {{(dir / "none.mdl").string(), "cannot be opened"},
              {bad, "line count missing or not between 7 and 16"}};
  FILE* out = std::tmpfile();
  visionSetConsole(out);
  std::vector<uint8_t> frame(320 * 240 * 3, 200), processed(320 * 240 * 3, 5);
  for (const Row& r : rows) {
    visionInit(320, 240, r.path.c_str());
    EXPECT_EQ(0, vision.ready);
    const int buttons[7] = {0, 0, 0, 1, 0, 1, 0};
    const float sliders[2] = {0.5f, 0.5f};
    char status[128];
    processLeft(320, 240, frame.data(), buttons, sliders, processed.data(), status);
    processRight(320, 240, frame.data(), buttons, sliders, processed.data());
    overlayUpperLeft(320, 240);
    visionFree();
    std::fflush(out);
    std::rewind(out);
    std::string text(4096, '\0');
    text.resize(std::fread(&text[0], 1, text.size(), out));
    EXPECT_NE(std::string::npos, text.find(r.says)) << text;
    EXPECT_NE(std::string::npos, text.find("no line model loaded; left frame not processed"))
        << text;
    std::fclose(out);
    out = std::tmpfile();
    visionSetConsole(out);
  }
  for (uint8_t v : processed)
    ASSERT_EQ(5, v);
  // Another size at initialisation is refused too.
  visionInit(640, 480, frames::modelPath().c_str());
  EXPECT_EQ(0, vision.ready);
  visionFree();
  visionSetConsole(nullptr);
  std::fclose(out);
  fs::remove_all(dir);
}

TEST(PipelineGl, InitSetsTheStateOfTheCurrentContext) {
  OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
  ASSERT_NE(nullptr, ctx);
  std::vector<uint8_t> buffer(320 * 240 * 4);
  ASSERT_TRUE(OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, 320, 240));
  ASSERT_NE(nullptr, glGetString(GL_RENDERER));
  glEnable(GL_CULL_FACE);
  FILE* out = std::tmpfile();
  visionSetConsole(out);
  visionInit(320, 240, frames::modelPath().c_str());
  EXPECT_TRUE(glIsEnabled(GL_POINT_SMOOTH));
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  // The ideal view's lines: the model mapped into the frame.
  EXPECT_FLOAT_EQ(0.1f * 320 + 0.8f * 320 * 20 / 320, vision.modelCanvasLines[0].x1);
  EXPECT_EQ(1, vision.modelCanvasLines[12].flag);
  visionFree();
  visionSetConsole(nullptr);
  std::fclose(out);
  OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
  OSMesaDestroyContext(ctx);
}

} // namespace
