// The solvers, the homography fit, the grid, Tsai's calibration and the GL
// matrices, from exact correspondences of known cameras. GLU's gluProject
// judges the matrices.
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "rendered_frames.h"
#include "vision/camera.h"
#include "vision/homography.h"
#include "vision/pose.h"
#include "vision/tsai.h"

namespace {

// Feeds each step of the calibration with input whose answer is known and checks that the answer
// comes back. A synthetic camera projects model points or a plane grid to pixels, the code under
// test recovers the homography, the focal length or the pose from them, and the result is compared
// with the camera that made them. The later Camera test chains the steps: grid, tsaiCalibrate, the
// two GL matrices and finally gluProject. Degenerate input has to be refused, and several tests
// fill the outputs beforehand to see that a refusal leaves them alone.
TEST(Solvers, ResultCodesAreOpposite) {
  float A10[10][10] = {}, b10[10] = {};
  float A137[3][137] = {}, b137[3] = {};
  // The diagonal is 2, 3, 4 and the right side 4, 6, 8, so every unknown is 2.
  for (int i = 0; i < 3; ++i) {
    A10[i][i] = float(i + 2);
    b10[i] = float(2 * (i + 2));
    A137[i][i] = float(i + 2);
    b137[i] = float(2 * (i + 2));
  }
  A10[0][2] = A137[0][2] = 1; // not just diagonal
  // The extra coefficient adds 1 * 2 to the first row, so its right side goes from 4 to 6 and the
  // solution stays 2, 2, 2.
  b10[0] += 2, b137[0] += 2;
  // Success is 1 here and 0 in solveLinear, so the two results can't share one check. Both solvers
  // write the solution over b.
  EXPECT_EQ(1, solveLinear10(3, A10, b10));
  EXPECT_EQ(0, solveLinear(3, A137, b137));
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(2, b10[i], 1e-6);
    EXPECT_NEAR(2, b137[i], 1e-6);
  }
  // An all-zero row fails at once; so does a singular last pivot.
  float Z10[10][10] = {{1, 2}, {0, 0}}, z10[10] = {1, 1};
  // The second row is twice the first, so elimination leaves 4 - 2 * 2 = 0 as the last pivot. The
  // right side fits as well, yet a system without a unique solution still has to fail.
  float Z137[2][137] = {{1, 2}, {2, 4}}, z137[2] = {1, 2};
  EXPECT_EQ(0, solveLinear10(2, Z10, z10));
  EXPECT_EQ(-1, solveLinear(2, Z137, z137));
}

TEST(Solvers, PivotsOnTheScaledLargest) {
  // Without row exchange the tiny leading entry would wreck the result.
  float A[2][10] = {{1e-6f, 1}, {1, 1}}, b[10] = {1, 2};
  ASSERT_EQ(1, solveLinear10(2, A, b));
  // The exact solution is about 1.000001 and 0.999999, within the tolerance. With the first row
  // kept as pivot row, a rounding error of 6e-8 in b[1] would be divided by 1e-6 and become 0.06
  // in b[0].
  EXPECT_NEAR(1, b[0], 1e-5);
  EXPECT_NEAR(1, b[1], 1e-5);
}

TEST(Homography, UnitSquareWithWOneAtTheCentroid) {
  const Point model[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const Point image[4] = {{10, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 20, 0}};
  Homography H;
  ASSERT_EQ(1, fitHomography(&H, 4, model, image));
  // A homography is defined only up to a factor, so its scale needs a check of its own: w is 1 at
  // the centroid (0.5, 0.5) of the model points.
  EXPECT_NEAR(1, H.h[6] * 0.5f + H.h[7] * 0.5f + H.h[8], 1e-5);
  Point c{0.5f, 0.5f, 0}, out;
  projectPoints(&H, 1, &c, &out);
  // The square maps to 10..20 on both axes, so its centre lands on 10 + 10 * 0.5 = 15.
  EXPECT_NEAR(15, out.x, 1e-4);
  EXPECT_NEAR(15, out.y, 1e-4);
}

TEST(Homography, CollinearPairsLeaveItUntouched) {
  // Five pairs are enough in number; only their lying on one line makes the fit impossible. The 7s
  // below show that nothing is written on failure.
  Point model[5], image[5];
  for (int i = 0; i < 5; ++i)
    model[i] = {float(i), 0, 0}, image[i] = {float(10 * i), 5, 0};
  Homography H;
  for (float& v : H.h)
    v = 7;
  EXPECT_EQ(0, fitHomography(&H, 5, model, image));
  for (float v : H.h)
    EXPECT_EQ(7, v);
}

TEST(Homography, RecoversTrueCamerasFromExactPairs) {
  LineModel* m = readLineModel(frames::modelPath().c_str());
  ASSERT_NE(nullptr, m);
  // The order is focal length, tilt, turn, roll and distance, with the angles in degrees.
  const frames::Pose poses[] = {
      {420, 35, 10, 3, 520}, {500, 50, -30, -10, 600}, {380, 20, 60, 15, 450}};
  for (const frames::Pose& p : poses) {
    const SynthCamera cam = frames::camera(p);
    Point model[128], image[128];
    int n = 0;
    // Starting at i + 1 takes each crossing once. This order has to match that of
    // projectModelPoints, because the results are compared index by index below.
    for (int i = 0; i < m->lineCount; ++i)
      for (int j = i + 1; j < m->lineCount; ++j) {
        if (!m->relations[i][j]) continue;
        double u, v;
        synthProject(&cam, m->intersections[i][j].x, m->intersections[i][j].y, &u, &v);
        model[n] = {m->intersections[i][j].x, m->intersections[i][j].y, 0};
        image[n++] = {float(u), float(v), 0};
      }
    ASSERT_EQ(42, n);
    Homography H;
    ASSERT_EQ(1, fitHomography(&H, n, model, image));
    Point proj[128];
    EXPECT_EQ(42, projectModelPoints(&H, m, proj));
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(image[k].x, proj[k].x, 0.01) << k;
      EXPECT_NEAR(image[k].y, proj[k].y, 0.01) << k;
    }
    Segment lines[16];
    // An end point of a line was not among the fitted crossings, so this checks the homography
    // away from its own input.
    projectModelLines(&H, m, lines);
    double u, v;
    synthProject(&cam, m->lines[12].x2, m->lines[12].y2, &u, &v);
    EXPECT_NEAR(u, lines[12].x2, 0.01);
    EXPECT_NEAR(v, lines[12].y2, 0.01);
  }
  freeLineModel(&m);
}

TEST(Grid, ColumnsOuterRowsInner) {
  Homography I = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  Point world[63], image[63];
  // Seven columns of nine points, spaced 120 / 6 = 20 and 160 / 8 = 20. Point j of column i has
  // index 9 * i + j: 8 ends the first column, 9 starts the second and 62 is the far corner. The
  // identity makes image and world equal.
  calibrationGrid(0, 0, 120, 160, &I, 7, 9, world, image);
  EXPECT_FLOAT_EQ(20, world[9].x);
  EXPECT_FLOAT_EQ(0, world[9].y);
  EXPECT_FLOAT_EQ(0, world[8].x);
  EXPECT_FLOAT_EQ(160, world[8].y);
  EXPECT_FLOAT_EQ(120, world[62].x);
  EXPECT_FLOAT_EQ(160, world[62].y);
  for (int k = 0; k < 63; ++k) {
    EXPECT_EQ(1, world[k].weight);
    EXPECT_EQ(1, image[k].weight);
    EXPECT_FLOAT_EQ(world[k].x, image[k].x);
  }
}

// Exact grid correspondences of a camera given as R (row-major) and T.
void gridOf(double f, const double R[9], const double T[3], float xw[63], float yw[63],
            float Xd[63], float Yd[63]) {
  int k = 0;
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 9; ++j, ++k) {
      // x runs from 20 to 320 and y from 20 to 230. The grid lies in the plane z = 0, so the third
      // column of R plays no part.
      const double x = 20 + 50.0 * i, y = 20 + 26.25 * j;
      const double c[3] = {R[0] * x + R[1] * y + T[0], R[3] * x + R[4] * y + T[1],
                           R[6] * x + R[7] * y + T[2]};
      xw[k] = float(x), yw[k] = float(y);
      // Coordinates are relative to the optical axis, with no image centre added; a negative f
      // mirrors both of them.
      Xd[k] = float(f * c[0] / c[2]);
      Yd[k] = float(f * c[1] / c[2]);
    }
}

// Every camera is tilted by at least 30 degrees. Seen face-on, a plane looks the same when focal
// length and distance grow together, so the focal length could not be recovered.
TEST(Tsai, RecoversKnownCameras) {
  struct Row {
    double f, tilt, turn, roll, dist;
    double tolF; // relative
  } rows[] = {{500, 30, 0, 0, 1000, 0.005},
              {400, 40, 20, 5, 600, 0.005},
              {700, 50, -35, -10, 900, 0.005},
              {450, 35, 170, 3, 700, 0.005}};
  for (const Row& r : rows) {
    const SynthCamera cam = frames::camera({r.f, r.tilt, r.turn, r.roll, r.dist});
    float xw[63], yw[63], Xd[63], Yd[63], f = 0, T[3], R[9];
    gridOf(r.f, cam.R, cam.T, xw, yw, Xd, Yd);
    ASSERT_EQ(1, tsaiCalibrate(63, xw, yw, Xd, Yd, &f, T, R)) << r.tilt;
    // Tolerances grow with the values: for the first row 500 * 0.005 = 2.5 for f and 0.005 * 1000
    // = 5 for T.
    EXPECT_NEAR(r.f, f, r.f * r.tolF) << r.tilt;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(cam.T[k], T[k], 0.005 * r.dist) << r.tilt << " T" << k;
    for (int k = 0; k < 9; ++k)
      EXPECT_NEAR(cam.R[k], R[k], 0.005) << r.tilt << " R" << k;
  }
}

TEST(Tsai, TheWorkedExampleOfThirtyDegreesAboutX) {
  const double a = 30 * M_PI / 180;
  // Depth is 0.5 * y + 1000, from 1010 at y = 20 to 1115 at y = 230. This change of depth across
  // the grid is what reveals the focal length.
  const double R[9] = {1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)};
  const double T[3] = {10, 20, 1000};
  float xw[63], yw[63], Xd[63], Yd[63], f = 0, t[3], r[9];
  gridOf(500, R, T, xw, yw, Xd, Yd);
  ASSERT_EQ(1, tsaiCalibrate(63, xw, yw, Xd, Yd, &f, t, r));
  EXPECT_NEAR(500, f, 0.5);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(T[k], t[k], 1.0) << k;
  for (int k = 0; k < 9; ++k)
    EXPECT_NEAR(R[k], r[k], 1e-3) << k;
}

TEST(Tsai, NegativeFocalComesBackPositiveWithFlippedColumn) {
  const SynthCamera cam = frames::camera({500, 35, 15, 0, 800});
  float xw[63], yw[63], Xd[63], Yd[63], f = 0, T[3], R[9];
  gridOf(-500, cam.R, cam.T, xw, yw, Xd, Yd);
  ASSERT_EQ(1, tsaiCalibrate(63, xw, yw, Xd, Yd, &f, T, R));
  EXPECT_NEAR(500, f, 2.5);
  // The image is the true one turned by 180 degrees about the optical
  // axis: that camera has the first two rows of R and Tx, Ty negated, the
  // third row and Tz unchanged.
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(-cam.R[k], R[k], 0.005) << k;
  // A turn about the optical axis does not change depth, which is why this row keeps its sign.
  for (int k = 6; k < 9; ++k)
    EXPECT_NEAR(cam.R[k], R[k], 0.005) << k;
  EXPECT_NEAR(-cam.T[0], T[0], 1);
  EXPECT_NEAR(-cam.T[1], T[1], 1);
  EXPECT_NEAR(cam.T[2], T[2], 1);
}

TEST(Tsai, CollinearImageFails) {
  float xw[63], yw[63], Xd[63], Yd[63], f = 3, T[3] = {1, 2, 3}, R[9] = {};
  // The world points form a proper 7 by 9 grid; only the image is degenerate, with every Yd at 0.
  for (int k = 0; k < 63; ++k)
    xw[k] = float(k % 7), yw[k] = float(k / 7), Xd[k] = float(k), Yd[k] = 0;
  EXPECT_EQ(0, tsaiCalibrate(63, xw, yw, Xd, Yd, &f, T, R));
  EXPECT_EQ(3, f);
  // The arrays here have 63 entries, so the count must be refused before any point is read.
  EXPECT_EQ(0, tsaiCalibrate(65, xw, yw, Xd, Yd, &f, T, R)); // more than the arrays hold
}

TEST(Camera, IdentityAndTheFrustumNumbers) {
  const float R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, T[3] = {0, 0, 500};
  float x, y, z;
  cameraPosition(&x, &y, &z, T, R);
  EXPECT_FLOAT_EQ(0, x);
  EXPECT_FLOAT_EQ(0, y);
  // The centre is -R^T * T, which is z = -500 in the calibration frame; GL's world has z reversed,
  // so it becomes +500.
  EXPECT_FLOAT_EQ(500, z);
  GlMatrix mv, pr;
  toGlModelview(T, R, &mv);
  // Matrices are stored column by column, so elements 12 to 14 are the translation. GL looks along
  // -z, which puts the pattern at -500.
  EXPECT_FLOAT_EQ(-500, mv.m[14]);
  EXPECT_FLOAT_EQ(1, mv.m[0]);
  EXPECT_FLOAT_EQ(1, mv.m[10]);
  EXPECT_FLOAT_EQ(1, mv.m[15]);
  toGlProjection(400, 100, 1000, 320, 240, &pr);
  // 2 * 400 / 320 = 2.5 and 2 * 400 / 240 = 3.3333. Near 100 and far 1000 give the depth terms,
  // and the -1 in m[11] makes w equal to -z.
  EXPECT_FLOAT_EQ(2.5f, pr.m[0]);
  EXPECT_NEAR(3.3333f, pr.m[5], 1e-4);
  EXPECT_FLOAT_EQ(-1100.0f / 900.0f, pr.m[10]);
  EXPECT_FLOAT_EQ(-1, pr.m[11]);
  EXPECT_FLOAT_EQ(-2 * 1000 * 100 / 900.0f, pr.m[14]);
  EXPECT_FLOAT_EQ(0, pr.m[15]);
}

TEST(Camera, MatricesProjectPointsOntoTheTrueCameraPixels) {
  // The whole chain from exact grid points: Tsai, then the two matrices;
  // gluProject with the frame's viewport must land on the true camera's
  // pixels, for points on the pattern and above it (z up towards the camera).
  const frames::Pose poses[] = {{420, 35, 10, 3, 520}, {600, 45, -40, -8, 800}};
  for (const frames::Pose& p : poses) {
    const SynthCamera cam = frames::camera(p);
    float xw[63], yw[63], Xd[63], Yd[63], f, T[3], R[9];
    gridOf(p.f, cam.R, cam.T, xw, yw, Xd, Yd);
    ASSERT_EQ(1, tsaiCalibrate(63, xw, yw, Xd, Yd, &f, T, R));
    float cx, cy, cz;
    cameraPosition(&cx, &cy, &cz, T, R);
    // The inverse of R * X + T = 0: a rotation's inverse is its transpose, so each component runs
    // down a column of R.
    const double C[3] = {-(cam.R[0] * cam.T[0] + cam.R[3] * cam.T[1] + cam.R[6] * cam.T[2]),
                         -(cam.R[1] * cam.T[0] + cam.R[4] * cam.T[1] + cam.R[7] * cam.T[2]),
                         -(cam.R[2] * cam.T[0] + cam.R[5] * cam.T[1] + cam.R[8] * cam.T[2])};
    EXPECT_NEAR(C[0], cx, 0.5);
    EXPECT_NEAR(C[1], cy, 0.5);
    EXPECT_NEAR(-C[2], cz, 0.5); // above the pattern in GL's world
    GlMatrix mv, pr;
    toGlModelview(T, R, &mv);
    // The far plane at twice the camera's distance from the origin leaves room behind the pattern;
    // the depth checks below need every point between near and far.
    toGlProjection(f, 100, 2 * std::sqrt(cx * cx + cy * cy + cz * cz), 320, 240, &pr);
    double mvd[16], prd[16];
    for (int k = 0; k < 16; ++k)
      mvd[k] = mv.m[k], prd[k] = pr.m[k];
    const GLint viewport[4] = {0, 0, 320, 240};
    for (double x : {30.0, 170.0, 310.0})
      for (double y : {25.0, 125.0, 225.0})
        for (double zUp : {0.0, 50.0, -30.0}) {
          // The true pixel: the same point in the calibration frame, z away from the camera.
          const double c[3] = {cam.R[0] * x + cam.R[1] * y - cam.R[2] * zUp + cam.T[0],
                               cam.R[3] * x + cam.R[4] * y - cam.R[5] * zUp + cam.T[1],
                               cam.R[6] * x + cam.R[7] * y - cam.R[8] * zUp + cam.T[2]};
          // The image centre (160, 120) is added here because gridOf leaves it out. v is compared
          // with wy without a flip, so image row v has to land at window y = v.
          const double u = 160 + p.f * c[0] / c[2], v = 120 + p.f * c[1] / c[2];
          GLdouble wx, wy, wz;
          ASSERT_EQ(GL_TRUE, gluProject(x, y, zUp, mvd, prd, viewport, &wx, &wy, &wz));
          EXPECT_NEAR(u, wx, 1.0) << x << "," << y << "," << zUp;
          EXPECT_NEAR(v, wy, 1.0) << x << "," << y << "," << zUp;
          EXPECT_GT(wz, 0);
          EXPECT_LT(wz, 1);
        }
  }
}

} // namespace

namespace {

// The pose from the plane's homography and a known focal length: exact
// at every tilt down to face-on, where Tsai's step cannot fix the focal
// length; an unusable focal length or a homography of nothing is refused.
TEST(PoseFromHomography, RecoversTheCameraAtEveryTiltGivenTheFocalLength) {
  // Starts at tilt 0, the face-on view the Tsai tests avoid. It works here because the focal
  // length is given.
  const frames::Pose poses[] = {{420, 0, 0, 0, 520},
                                {420, 3, 40, 10, 500},
                                {380, 10, -70, 5, 450},
                                {500, 35, 10, 3, 600},
                                {420, 55, 120, -20, 480}};
  for (const frames::Pose& p : poses) {
    SCOPED_TRACE(p.tiltDeg);
    const SynthCamera cam = frames::camera(p);
    SynthModel sm;
    synthBuiltinModel(&sm);
    SynthTruth t;
    ASSERT_EQ(1, synthTruth(&sm, &cam, 320, 240, 0, &t));
    Homography H;
    for (int k = 0; k < 9; ++k)
      H.h[k] = float(t.H[k]);
    float T[3], R[9];
    ASSERT_EQ(1, poseFromHomography(H, float(cam.f), 160, 120, T, R));
    for (int k = 0; k < 9; ++k)
      EXPECT_NEAR(cam.R[k], R[k], 2e-4) << k;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(cam.T[k], T[k], 2e-4 * 600) << k;
    EXPECT_NEAR(p.tiltDeg, viewTiltDegrees(R), 0.05);
  }
  // Refused, the pose left as it was.
  const SynthCamera cam = frames::camera({420, 30, 0, 0, 500});
  SynthModel sm;
  synthBuiltinModel(&sm);
  SynthTruth t;
  ASSERT_EQ(1, synthTruth(&sm, &cam, 320, 240, 0, &t));
  Homography H;
  for (int k = 0; k < 9; ++k)
    H.h[k] = float(t.H[k]);
  float T[3] = {7, 7, 7}, R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(0, poseFromHomography(H, 0, 160, 120, T, R));
  // NaN needs its own case, since a check such as f <= 0 is false for it.
  EXPECT_EQ(0, poseFromHomography(H, NAN, 160, 120, T, R));
  Homography zero{};
  EXPECT_EQ(0, poseFromHomography(zero, 420, 160, 120, T, R));
  // Read after all three refusals, so a write to it by any one of them would show.
  EXPECT_EQ(7, T[0]);
}

} // namespace
