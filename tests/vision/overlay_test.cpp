// The overlays drawn into an offscreen context: colours, widths and sizes of
// what each stage and view draws, probed pixel by pixel, and the GL state
// each entry leaves behind.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/osmesa_context.h"
#include "vision/camera.h"
#include "vision/mesh.h"
#include "vision/overlay.h"
#include "vision/state.h"

namespace {

// The window size doubles as the frame size in these tests, so overlay coordinates are window
// pixels.
constexpr int W = OsmesaContext::kWidth, H = OsmesaContext::kHeight;
const Rgba kBlack{0, 0, 0, 255};
// A light grey well away from the overlay colours and the dark line shadow, so anything drawn over
// it can be told apart.
const Rgba kPicture{200, 200, 200, 255};

// Rounds a 0 to 1 colour to the bytes that are read back from the window.
Rgba toRgba(const float c[3]) {
  return {int(std::lround(c[0] * 255)), int(std::lround(c[1] * 255)), int(std::lround(c[2] * 255)),
          255};
}

// Compares red, green and blue each within the tolerance and ignores alpha.
bool near(Rgba a, Rgba b, int tol = 2) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

std::string str(Rgba c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Rows of column x whose pixel is near a colour.
int rowsNear(OsmesaContext& gl, int x, Rgba c) {
  // Measures how thick lines are where they pass column x; several lines of the same colour are
  // added together.
  int n = 0;
  for (int y = 0; y < H; ++y)
    n += near(gl.pixel(x, y), c) ? 1 : 0;
  return n;
}

// Each test starts with a fresh context and a zeroed global vision state that points to the
// fixture's own model, and sets only the fields its case needs.
class Overlay : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(gl_.ok());
    ASSERT_NE(nullptr, glGetString(GL_RENDERER));
    // The overlays read everything from this global, so values left by another test would be drawn
    // as well.
    std::memset(&vision, 0, sizeof vision);
    vision.frameWidth = W, vision.frameHeight = H;
    std::memset(&model_, 0, sizeof model_);
    model_.lineCount = 13;
    vision.lineModel = &model_;
    // What visionInit sets on the context current then.
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    gl_.begin2D();
    picture_.assign(size_t(W) * H * 3, uint8_t(kPicture.r));
  }
  // vision.lineModel points to model_, which goes away with the fixture, so the global is cleared
  // to leave no pointer to it.
  void TearDown() override { std::memset(&vision, 0, sizeof vision); }
  // The application's repaint up to the overlay: clear, then the picture.
  void repaint() {
    gl_.begin2D();
    gl_.drawPicture(picture_.data());
  }
  // Fills in a level segment across most of the width, drawn unless a test passes flag 0.
  void horizontal(Segment* s, float y, float x1 = 40, float x2 = 280, int flag = 1) {
    *s = {x1, y, x2, y, flag};
  }

  OsmesaContext gl_;
  LineModel model_;
  std::vector<uint8_t> picture_;
};

TEST_F(Overlay, StageOneDrawsEverySegmentRedTwoPixelsWide) {
  vision.stage = 1;
  horizontal(&vision.leftSegments[0], 60);
  horizontal(&vision.leftSegments[1], 120, 40, 280, 0); // flags are ignored
  vision.leftSegments[2] = {200, 20, 200, 220, 1};
  vision.leftSegmentCount = 3;
  repaint();
  overlayUpperLeft(W, H);
  const Rgba red{255, 0, 0, 255};
  // The count runs down a column left of the vertical segment, so it sees just the two horizontal
  // ones: 2 x 2 rows.
  EXPECT_EQ(4, rowsNear(gl_, 100, red)); // the two horizontal ones, two rows each
  int wide = 0;
  // Row 180 is clear of both horizontal segments, so the red pixels here are the width of the
  // vertical one.
  for (int x = 190; x < 210; ++x)
    wide += near(gl_.pixel(x, 180), red) ? 1 : 0;
  EXPECT_EQ(2, wide);
  // A line at a whole y lies on the border between two rows, so either neighbour may be the one
  // probed.
  EXPECT_TRUE(near(red, gl_.pixel(100, 60)) || near(red, gl_.pixel(100, 59)));
  EXPECT_TRUE(near(red, gl_.pixel(100, 120)) || near(red, gl_.pixel(100, 119)));
  EXPECT_TRUE(near(kPicture, gl_.pixel(100, 90)));
}

TEST_F(Overlay, LabelledLinesHaveTheirColourOverAGreyShadowAndFlagZeroIsNotDrawn) {
  vision.stage = 2;
  vision.tracking = 1;
  for (int i = 0; i < 13; ++i)
    horizontal(&vision.interpretedLines[i], 14.0f + 16.0f * i, 40, 280, i == 5 ? 0 : 1);
  repaint();
  overlayUpperLeft(W, H);
  const Rgba shadow{64, 64, 64, 255};
  for (int i = 0; i < 13; ++i) {
    SCOPED_TRACE(i);
    const int y = 14 + 16 * i;
    int colour = 0, grey = 0, other = 0;
    for (int dy = -4; dy <= 4; ++dy) {
      const Rgba p = gl_.pixel(150, y + dy);
      if (near(p, toRgba(lineColors[i])))
        ++colour;
      else if (near(p, shadow))
        ++grey;
      else if (!near(p, kPicture))
        ++other;
    }
    if (i == 5) {
      // A line with flag 0 must leave out its shadow as well as its colour.
      EXPECT_EQ(0, colour + grey + other);
    } else {
      EXPECT_EQ(2, colour) << str(gl_.pixel(150, y));
      EXPECT_EQ(2, grey); // width 4 under width 2: one row each side
      EXPECT_EQ(0, other);
    }
  }
}

TEST_F(Overlay, PointSetsAreDiscsOfSevenFiveAndThreePixels) {
  vision.stage = 3;
  vision.tracking = 1;
  vision.calibrated = 1;
  // The points sit at pixel centres, hence the .5, so a disc of odd size lies evenly around one
  // pixel.
  vision.imagePoints[0] = {60.5f, 120.5f, 1};
  vision.pairCount = 1;
  vision.projectedPoints[0] = {160.5f, 120.5f, 1};
  vision.projectedPointCount = 1;
  // All grid points are put in one place, so together they look like a single disc that can be
  // measured.
  for (int i = 0; i < VISION_GRID_POINTS; ++i)
    vision.gridImage[i] = {260.5f, 120.5f, 1};
  repaint();
  overlayUpperLeft(W, H);
  struct Disc {
    int cx;
    Rgba colour;
    int size;
  };
  for (const Disc& d : {Disc{60, {255, 0, 0, 255}, 7}, Disc{160, {0, 255, 0, 255}, 5},
                        Disc{260, {0, 0, 255, 255}, 3}}) {
    SCOPED_TRACE(d.size);
    // Counts the disc's pixels along the row and the column through its centre, and over a 17 x 17
    // block around it.
    int across = 0, up = 0, area = 0;
    for (int k = -8; k <= 8; ++k) {
      across += near(gl_.pixel(d.cx + k, 120), d.colour, 4) ? 1 : 0;
      up += near(gl_.pixel(d.cx, 120 + k), d.colour, 4) ? 1 : 0;
      for (int j = -8; j <= 8; ++j)
        area += near(gl_.pixel(d.cx + k, 120 + j), d.colour, 4) ? 1 : 0;
    }
    // One pixel of slack, because point smoothing may blend the edge pixels away from the full
    // colour.
    EXPECT_NEAR(d.size, across, 1);
    EXPECT_NEAR(d.size, up, 1);
    // A disc, not a square: fewer pixels than size x size (a 3 px disc
    // fills its 3 x 3 block).
    if (d.size >= 5)
      EXPECT_LT(area, d.size * d.size);
    else
      EXPECT_LE(area, d.size * d.size);
    // The lower bound rules out a thin cross or a ring. For size 7 the area must be above 24 and
    // below 49; a true disc has about 38.
    EXPECT_GT(area, d.size * d.size / 2);
  }
}

TEST_F(Overlay, WhatEachStageDrawsWithTrackingOnAndOff) {
  // Lines, points and grid are all filled in before the loop, so an empty picture comes from the
  // stage rules and not from missing data.
  horizontal(&vision.leftSegments[0], 40);
  vision.leftSegmentCount = 1;
  horizontal(&vision.interpretedLines[0], 80);
  vision.imagePoints[0] = {100, 150, 1};
  vision.pairCount = 1;
  for (int i = 0; i < VISION_GRID_POINTS; ++i)
    vision.gridImage[i] = {float(10 + 4 * i), 200, 1};
  struct Row {
    int stage, tracking, calibrated;
    bool drawn;
  };
  // Points and the mesh only for a calibration that passed its check; the
  // tracked lines of stage 4 whenever tracking holds.
  const Row rows[] = {{0, 0, 1, false}, {0, 1, 1, false}, {1, 0, 1, true},  {1, 1, 1, true},
                      {2, 0, 1, false}, {2, 1, 1, true},  {3, 0, 1, false}, {3, 1, 1, true},
                      {3, 1, 0, false}, {4, 0, 1, false}, {4, 1, 1, true},  {4, 1, 0, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.stage) + " " + std::to_string(r.tracking) + " " +
                 std::to_string(r.calibrated));
    vision.stage = r.stage, vision.tracking = r.tracking, vision.calibrated = r.calibrated;
    repaint();
    overlayUpperLeft(W, H);
    // Counts every pixel that is no longer the picture, whatever its colour, so the test holds for
    // lines and points alike.
    const PixelBox box = gl_.boxNot(kPicture);
    EXPECT_EQ(r.drawn, box.count > 0);
  }
}

TEST_F(Overlay, StageThreeWithEmptySetsDrawsOnlyTheGrid) {
  vision.stage = 3, vision.tracking = 1, vision.calibrated = 1;
  for (int i = 0; i < VISION_GRID_POINTS; ++i)
    vision.gridImage[i] = {float(20 + 4 * i), 100, 1};
  repaint();
  overlayUpperLeft(W, H);
  EXPECT_EQ(0, gl_.countNear({255, 0, 0, 255}, 4));
  EXPECT_EQ(0, gl_.countNear({0, 255, 0, 255}, 4));
  // The points are 4 pixels apart and 3 wide, so they do not merge and the blue pixels must
  // outnumber the points.
  EXPECT_GT(gl_.countNear({0, 0, 255, 255}, 4), VISION_GRID_POINTS);
}

// The upper-left context as the application sets it up: depth test "less"
// and a light behind the view. The picture drawn first writes depth; the 2D
// overlays must still show in their full colours, and the caller's
// switches must be as they were.
TEST_F(Overlay, TwoDimensionalOverlaysShowWhateverDepthAndLightingTheCallerLeft) {
  gl_.applicationInitialState();
  horizontal(&vision.leftSegments[0], 60);
  vision.leftSegmentCount = 1;
  horizontal(&vision.interpretedLines[3], 120);
  vision.imagePoints[0] = {160.5f, 200.5f, 1};
  vision.pairCount = 1;
  struct Row {
    int stage, x, y;
    Rgba colour;
  };
  for (const Row& r : {Row{1, 100, 60, {255, 0, 0, 255}}, Row{2, 100, 120, {255, 255, 0, 255}},
                       Row{3, 160, 200, {255, 0, 0, 255}}, Row{4, 100, 120, {255, 255, 0, 255}}}) {
    SCOPED_TRACE(r.stage);
    vision.stage = r.stage, vision.tracking = 1, vision.calibrated = 1;
    // Set again for each stage, so that state left by the overlay before cannot help the next one
    // to pass.
    gl_.applicationInitialState();
    repaint();
    overlayUpperLeft(W, H);
    const Rgba p = gl_.pixel(r.x, r.y), q = gl_.pixel(r.x, r.y - 1);
    EXPECT_TRUE(near(p, r.colour) || near(q, r.colour)) << str(p) << " / " << str(q);
    // Stage 4 is left out because drawing the mesh sets its own depth function and switches
    // lighting off, as the test of its state checks.
    if (r.stage < 4) {
      EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
      EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
      GLint func = 0;
      glGetIntegerv(GL_DEPTH_FUNC, &func);
      EXPECT_EQ(GL_LESS, func);
    }
  }
  vision.view = 7;
  model_.lineCount = 13;
  horizontal(&vision.modelCanvasLines[0], 30);
  gl_.applicationInitialState();
  repaint();
  overlayLowerLeft(W, H);
  EXPECT_TRUE(near(gl_.pixel(100, 30), {255, 0, 0, 255}) ||
              near(gl_.pixel(100, 29), {255, 0, 0, 255}));
  // A sloped line that is wider than it is high. GL measures the width of such a line along the
  // column, so a width of 3 gives exactly 3 rows at x 160.
  vision.rightSegments[0] = {20, 20, 300, 220, 1};
  vision.rightSegmentCount = 1;
  gl_.applicationInitialState();
  glLineWidth(3);
  repaint();
  overlayUpperRight(W, H);
  EXPECT_EQ(3, rowsNear(gl_, 160, {255, 0, 0, 255}));
}

TEST_F(Overlay, RightOverlayDrawsRedAtTheContextsLineWidth) {
  vision.rightSegments[0] = {30, 100, 290, 100, 1};
  vision.rightSegments[1] = {30, 180, 290, 180, 0};
  // This overlay takes the line width from the context, so two segments cover 2 rows at width 1
  // and 6 at width 3. The second has flag 0 and is still drawn.
  for (int width : {1, 3}) {
    SCOPED_TRACE(width);
    glLineWidth(float(width));
    vision.rightSegmentCount = 2;
    repaint();
    overlayUpperRight(W, H);
    EXPECT_EQ(2 * width, rowsNear(gl_, 150, {255, 0, 0, 255}));
    GLfloat lw = 0;
    glGetFloatv(GL_LINE_WIDTH, &lw);
    EXPECT_EQ(float(width), lw);
  }
  // The segments themselves stay filled in; a count of 0 alone must keep them from being drawn.
  vision.rightSegmentCount = 0;
  repaint();
  overlayUpperRight(W, H);
  EXPECT_EQ(0, gl_.boxNot(kPicture).count);
}

TEST_F(Overlay, ViewSevenShowsTheModelLinesInTheirColoursOnBlack) {
  ModelReadError why = MODEL_OK;
  LineModel* m = readLineModel(BIVISTA_SOURCE_DIR "/input/modelo13.mdl", &why);
  ASSERT_NE(nullptr, m) << modelReadErrorText(why);
  // Copied into the fixture's model, to which vision.lineModel already points, so the one that was
  // read can be freed at once.
  model_ = *m;
  freeLineModel(&m);
  modelToCanvas(&model_, vision.modelCanvasLines, W, H);
  // These views must leave the picture as it was; only then is view 7 checked.
  for (int view : {0, 5, 6}) {
    vision.view = view;
    repaint();
    overlayLowerLeft(W, H);
    EXPECT_EQ(0, gl_.boxNot(kPicture).count) << view;
  }
  vision.view = 7;
  repaint();
  overlayLowerLeft(W, H);
  // Two opposite corners are black, so the view has replaced the whole picture and not just drawn
  // lines over it.
  EXPECT_TRUE(near(kBlack, gl_.pixel(2, 2)));
  EXPECT_TRUE(near(kBlack, gl_.pixel(W - 3, H - 3)));
  const int n = model_.lineCount;
  for (int i = 0; i < n; ++i) {
    const Segment& s = vision.modelCanvasLines[i];
    // A point of line i at least 5 px from every other line.
    bool probed = false;
    // Tries points from 15 to about 90 per cent along the line, leaving out the ends, where model
    // lines meet and colours overlap.
    for (float t = 0.15f; t < 0.9f && !probed; t += 0.05f) {
      const float x = s.x1 + t * (s.x2 - s.x1), y = s.y1 + t * (s.y2 - s.y1);
      bool clear = true;
      for (int j = 0; j < n && clear; ++j) {
        if (j == i) continue;
        const Segment& o = vision.modelCanvasLines[j];
        const float dx = o.x2 - o.x1, dy = o.y2 - o.y1;
        // Finds the nearest point of the other line: u is the position along it, held to 0 to 1 so
        // that points past an end are measured to that end.
        float u = ((x - o.x1) * dx + (y - o.y1) * dy) / (dx * dx + dy * dy);
        u = std::fmax(0.f, std::fmin(1.f, u));
        clear = std::hypot(x - (o.x1 + u * dx), y - (o.y1 + u * dy)) > 5;
      }
      if (!clear) continue;
      probed = true;
      int hits = 0;
      // Looks in a 5 x 5 block, because rounding and the line's two rows may put the colour beside
      // the probe. Its corners are less than 3 pixels away, so lines kept more than 5 away stay
      // out of it.
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          hits += near(gl_.pixel(int(x) + dx, int(y) + dy), toRgba(lineColors[i])) ? 1 : 0;
      EXPECT_GE(hits, 2) << "line " << i;
    }
    // Fails if no clear point was found, so a line that could not be checked does not pass
    // unnoticed.
    EXPECT_TRUE(probed) << "line " << i;
  }
}

// The model's corners through the same matrices the overlay loads, in
// double, as window pixels.
struct Box2 {
  // Starts inside out, so the first projected corner sets all four limits.
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
};
Box2 projectedMesh(const double mv[16], const double pr[16], double tx, double ty) {
  // Builds the part list first, as this may run before anything has drawn the mesh.
  meshInit();
  const MeshPart* parts = meshParts();
  Box2 b;
  const GLint viewport[4] = {0, 0, W, H};
  for (int p = 0; p < MESH_PART_COUNT; ++p)
    for (int v = 0; v < parts[p].vertexCount; ++v) {
      const float* d = parts[p].vertices[v];
      double wx, wy, wz;
      // Scale first, then shift: tx and ty are in scaled pattern units and must match the
      // translation the overlay applies before drawing.
      if (!gluProject(d[0] * meshScale + tx, d[1] * meshScale + ty, d[2] * meshScale, mv, pr,
                      viewport, &wx, &wy, &wz))
        continue;
      b.minX = std::min(b.minX, wx), b.maxX = std::max(b.maxX, wx);
      b.minY = std::min(b.minY, wy), b.maxY = std::max(b.maxY, wy);
    }
  return b;
}

// Where the mesh runs out of the view its silhouette stops at the border.
void expectSilhouette(const PixelBox& got, Box2 want) {
  // A failed ASSERT leaves only this helper, so the calling test goes on to its next checks.
  ASSERT_GT(got.count, 0);
  want.minX = std::max(want.minX, 0.0), want.maxX = std::min(want.maxX, double(W));
  want.minY = std::max(want.minY, 0.0), want.maxY = std::min(want.maxY, double(H));
  EXPECT_NEAR(want.minX, got.minX, 1.5);
  // got.maxX is the index of the last pixel covered, whose right edge is one further on, while the
  // projected value is an edge already. The same holds for maxY.
  EXPECT_NEAR(want.maxX, got.maxX + 1, 1.5);
  EXPECT_NEAR(want.minY, got.minY, 1.5);
  EXPECT_NEAR(want.maxY, got.maxY + 1, 1.5);
}

// Writes the matrix row by row: (1, 0, 0), (0, cos, -sin), (0, sin, cos). At 0 degrees it is the
// identity.
void rotationX(double deg, float R[9]) {
  const double a = deg * M_PI / 180, c = std::cos(a), s = std::sin(a);
  const float r[9] = {1, 0, 0, 0, float(c), float(-s), 0, float(s), float(c)};
  std::memcpy(R, r, sizeof r);
}

TEST_F(Overlay, StageFourMeshFillsItsProjectedBoxAndLeavesItsState) {
  struct Pose {
    float tilt, Tx, Ty, Tz, f;
  };
  for (const Pose& pose : {Pose{0, -200, -60, 700, 300}, Pose{35, -210, -40, 650, 420},
                           Pose{-30, -190, -80, 600, 380}}) {
    SCOPED_TRACE(pose.tilt);
    float R[9], T[3] = {pose.Tx, pose.Ty, pose.Tz};
    rotationX(pose.tilt, R);
    // Takes the camera's position from the pose; its distance from the origin then sets the far
    // plane at twice that distance.
    cameraPosition(&vision.cameraX, &vision.cameraY, &vision.cameraZ, T, R);
    const float dist = std::sqrt(vision.cameraX * vision.cameraX + vision.cameraY * vision.cameraY +
                                 vision.cameraZ * vision.cameraZ);
    toGlProjection(pose.f, 100, 2 * dist, W, H, &vision.glProjection);
    toGlModelview(T, R, &vision.glModelview);
    vision.stage = 4, vision.tracking = 1, vision.calibrated = 1;
    repaint();
    GLdouble ortho[16];
    // Kept from before the overlay, to show below that the 2D projection is back in place
    // afterwards.
    glGetDoublev(GL_PROJECTION_MATRIX, ortho);
    overlayUpperLeft(W, H);
    double mv[16], pr[16];
    for (int i = 0; i < 16; ++i)
      mv[i] = vision.glModelview.m[i], pr[i] = vision.glProjection.m[i];
    const Box2 want = projectedMesh(mv, pr, 136.15, 66);
    // The poses are chosen so that the whole mesh is in view. All four borders of the silhouette
    // are then real ones and not the window's.
    ASSERT_GT(want.minX, 0);
    ASSERT_LT(want.maxX, W);
    ASSERT_GT(want.minY, 0);
    ASSERT_LT(want.maxY, H);
    expectSilhouette(gl_.boxNot(kPicture), want);
    // The mesh is lit in its parts' colours: the body's tint shows.
    int body = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const Rgba p = gl_.pixel(x, y);
        // Only the body's diffuse colour has red and green well above blue: 0.52 and 0.51 against
        // 0.33, about 46 steps of 255 at full light. The other parts differ by less than 20 in
        // red, and the grey picture not at all.
        body += (p.r > p.b + 20 && p.g > p.b + 20) ? 1 : 0;
      }
    EXPECT_GT(body, 100);
    GLint mode = 0, func = 0, shade = 0, mvDepth = 0, prDepth = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &mvDepth);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &prDepth);
    // The state this entry leaves is fixed, not the caller's: projection mode, depth test on with
    // GL_LEQUAL, flat shading, lighting and colour material off.
    EXPECT_EQ(GL_PROJECTION, mode);
    EXPECT_EQ(GL_LEQUAL, func);
    EXPECT_EQ(GL_FLAT, shade);
    // A depth of 1 on both stacks shows that each push had its pop; one left over at every repaint
    // would fill the stack in the end.
    EXPECT_EQ(1, mvDepth);
    EXPECT_EQ(1, prDepth);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    GLdouble after[16];
    glGetDoublev(GL_PROJECTION_MATRIX, after);
    for (int i = 0; i < 16; ++i)
      EXPECT_DOUBLE_EQ(ortho[i], after[i]);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
  }
}

TEST_F(Overlay, StageFourDrawsTheLabelledLinesUnderTheMesh) {
  // A pose without tilt, whose mesh leaves the bottom rows free so that the line at y 12 can be
  // seen.
  float R[9], T[3] = {-200, -60, 700};
  rotationX(0, R);
  toGlProjection(300, 100, 1500, W, H, &vision.glProjection);
  toGlModelview(T, R, &vision.glModelview);
  horizontal(&vision.interpretedLines[2], 12, 10, 310); // below the mesh
  vision.stage = 4, vision.tracking = 1, vision.calibrated = 1;
  repaint();
  overlayUpperLeft(W, H);
  const Rgba blue{0, 0, 255, 255};
  EXPECT_TRUE(near(gl_.pixel(20, 12), blue) || near(gl_.pixel(20, 11), blue));
}

// The fixed viewpoint's matrices, made by GLU on the context itself.
Box2 fixedViewBox(double ex, double ey, double upY, double upZ) {
  double mv[16], pr[16];
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Angle, aspect and planes have to be those the overlay uses, or the boxes will not agree.
  gluPerspective(40, double(W) / H, 10, 2000);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // Looks at the origin from 250 units up. The up vector is a parameter because the view from
  // straight above needs another one.
  gluLookAt(ex, ey, 250, 0, 0, 0, 0, upY, upZ);
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glPopMatrix();
  return projectedMesh(mv, pr, -84.49, -0.14);
}

TEST_F(Overlay, ViewEightShowsTheMeshFromAboveTheCamerasQuadrantOnBlack) {
  struct Row {
    float cx, cy;
    double ex, ey;
  };
  // Only the signs of the camera's x and y matter: (-50, 10) is seen from (-300, 300) and (30,
  // -400) from (300, -300). A coordinate of 0 stays 0, so (5, 0) gives (300, 0).
  for (const Row& r : {Row{120, 80, 300, 300}, Row{-50, 10, -300, 300}, Row{30, -400, 300, -300},
                       Row{-1, -1, -300, -300}, Row{5, 0, 300, 0}}) {
    SCOPED_TRACE(std::to_string(r.cx) + " " + std::to_string(r.cy));
    vision.view = 8, vision.cameraX = r.cx, vision.cameraY = r.cy;
    repaint();
    overlayLowerLeft(W, H);
    EXPECT_TRUE(near(kBlack, gl_.pixel(1, 1)));
    GLint mode = 0, shade = 0, func = 0;
    // Read before fixedViewBox is called, because that helper leaves the matrix mode at
    // GL_MODELVIEW.
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    const PixelBox got = gl_.boxNot(kBlack);
    const Box2 want = fixedViewBox(r.ex, r.ey, 0, 1);
    // At this distance the car fills most of the view but not all of it.
    EXPECT_GT(want.maxX - want.minX, W / 2);
    EXPECT_LT(got.count, W * H);
    expectSilhouette(got, want);
    EXPECT_EQ(GL_PROJECTION, mode);
    // Unlike stage 4 in the upper-left view, this view leaves smooth shading on.
    EXPECT_EQ(GL_SMOOTH, shade);
    EXPECT_EQ(GL_LEQUAL, func);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    gl_.begin2D();
  }
}

TEST_F(Overlay, ViewEightStraightAboveTheOriginStillShowsTheMesh) {
  // With both at 0 the eye is on the z axis and the view runs along it. An up vector of (0, 0, 1)
  // would be parallel to that and give gluLookAt no sideways direction, so the expected box uses
  // (0, 1, 0).
  vision.view = 8, vision.cameraX = 0, vision.cameraY = 0;
  repaint();
  overlayLowerLeft(W, H);
  const PixelBox got = gl_.boxNot(kBlack);
  ASSERT_GT(got.count, 500);
  // From 250 units above the origin the view looks onto the roof, lit in
  // the body's colour.
  const Rgba centre = gl_.pixel(W / 2, H / 2);
  EXPECT_GT(centre.r, centre.b + 20) << str(centre);
  EXPECT_GT(centre.g, centre.b + 20) << str(centre);
  expectSilhouette(got, fixedViewBox(0, 0, 1, 0));
}

} // namespace

namespace {

// Counts in the state outside their buffers (a corrupted or half-made
// state) are held to the buffers: nothing is read outside them.
TEST_F(Overlay, CountsOutsideTheirBuffersAreHeldToThem) {
  struct Row {
    int segments, lines, pairs, projected, right;
  };
  // Three kinds of bad count: negative, one past the end of the buffer, and far beyond it. Each
  // goes through every stage, view 7 and the right overlay.
  const Row rows[] = {{-1, -1, -1, -1, -1},
                      {VISION_MAX_SEGMENTS + 1, MODEL_MAX_LINES + 1, VISION_MAX_POINTS + 1,
                       VISION_MAX_POINTS + 1, VISION_MAX_SEGMENTS + 1},
                      {1 << 30, 1 << 30, 1 << 30, 1 << 30, 1 << 30}};
  for (const Row& r : rows) {
    vision.leftSegmentCount = r.segments;
    model_.lineCount = r.lines;
    vision.pairCount = r.pairs;
    vision.projectedPointCount = r.projected;
    vision.rightSegmentCount = r.right;
    vision.tracking = 1, vision.calibrated = 1;
    for (int stage = 0; stage <= 4; ++stage) {
      vision.stage = stage;
      repaint();
      overlayUpperLeft(W, H);
    }
    vision.view = 7;
    overlayLowerLeft(W, H);
    overlayUpperRight(W, H);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
  }
  // Without a model no labelled line is drawn.
  vision.lineModel = nullptr;
  horizontal(&vision.interpretedLines[0], 50);
  vision.stage = 2;
  repaint();
  overlayUpperLeft(W, H);
  EXPECT_EQ(0, gl_.boxNot(kPicture).count);
}

} // namespace
