// Tsai coplanar calibration. U1..U5 carry the linear step's solution to the
// later steps of the same calibration.
#include "vision/tsai.h"

#include <cmath>

#include "vision/homography.h"
#include "vision/tuning.h"

namespace {
// Recovers a camera's pose and focal length from one view of a flat pattern. The steps depend on
// their order: the linear solve fills U, the next finds the scale Ty, the rotation is built from
// both, and the last solve yields f and Tz. U outlives the call, so one calibration must finish
// before another starts.
float U[5]; // r1/Ty, r2/Ty, Tx/Ty, r4/Ty, r5/Ty

// Square root of a value that noise may push slightly below 0.
float rootClamped(float v) {
  return v > 0 ? std::sqrt(v) : 0.0f;
}
} // namespace

void makeTsaiInput(int n, const Point world[], const Point image[], float xw[], float yw[],
                   float Xd[], float Yd[], float width, float height) {
  for (int i = 0; i < n; ++i) {
    xw[i] = world[i].x;
    yw[i] = world[i].y;
    Xd[i] = image[i].x - width * 0.5f;
    Yd[i] = image[i].y - height * 0.5f;
  }
}

// Solves the normal equations, summed in double and narrowed to float for the solver. x is written
// only on success, so a failure leaves U as it was.
int leastSquares(int variables, float A[][5], int rows, const float b[], float x[]) {
  if (variables <= 0 || variables > 5 || rows < variables) return 0;
  float N[5][137];
  double acc[5][5] = {}, rhs[5] = {};
  for (int r = 0; r < rows; ++r)
    for (int i = 0; i < variables; ++i) {
      rhs[i] += double(A[r][i]) * b[r];
      for (int j = 0; j < variables; ++j)
        acc[i][j] += double(A[r][i]) * A[r][j];
    }
  float sol[5];
  for (int i = 0; i < variables; ++i) {
    for (int j = 0; j < variables; ++j)
      N[i][j] = float(acc[i][j]);
    sol[i] = float(rhs[i]);
  }
  if (solveLinear(variables, N, sol) != 0) return 0;
  for (int i = 0; i < variables; ++i)
    if (!std::isfinite(sol[i])) return 0;
  for (int i = 0; i < variables; ++i)
    x[i] = sol[i];
  return 1;
}

int tsaiLinearStep(int n, const float xw[], const float yw[], const float Xd[], const float Yd[]) {
  if (n < 5 || n > TSAI_MAX_POINTS * 2) return 0;
  float A[128][5], b[128];
  for (int i = 0; i < n; ++i) {
    // From Xd / Yd = (r1 xw + r2 yw + Tx) / (r4 xw + r5 yw + Ty), cross-multiplied and divided by
    // Ty; focal length and depth cancel in the ratio.
    A[i][0] = Yd[i] * xw[i];
    A[i][1] = Yd[i] * yw[i];
    A[i][2] = Yd[i];
    A[i][3] = -Xd[i] * xw[i];
    A[i][4] = -Xd[i] * yw[i];
    b[i] = Xd[i];
  }
  return leastSquares(5, A, n, b, U);
}

int tsaiTranslationY(int n, const float xw[], const float yw[], const float Xd[], const float Yd[],
                     float T[3]) {
  const float eps = tsaiEps;
  const float U1 = U[0], U2 = U[1], U3 = U[2], U4 = U[3], U5 = U[4];
  float Ty2;
  // When a row or column of the 2x2 part vanishes, Q is 0 and the general formula would divide by
  // it; the other two entries then form a unit vector once scaled.
  if (std::fabs(U1) < eps && std::fabs(U2) < eps) {
    Ty2 = 1 / (U4 * U4 + U5 * U5);
  } else if (std::fabs(U4) < eps && std::fabs(U5) < eps) {
    Ty2 = 1 / (U1 * U1 + U2 * U2);
  } else if (std::fabs(U1) < eps && std::fabs(U4) < eps) {
    Ty2 = 1 / (U2 * U2 + U5 * U5);
  } else if (std::fabs(U2) < eps && std::fabs(U5) < eps) {
    Ty2 = 1 / (U1 * U1 + U4 * U4);
  } else {
    const float Sr = U1 * U1 + U2 * U2 + U4 * U4 + U5 * U5;
    const float Q = (U1 * U5 - U4 * U2) * (U1 * U5 - U4 * U2);
    // The smaller root keeps both rows no longer than 1, as R[2] and R[5] need. With U1 = U5 = 0.5
    // and U2 = U4 = 0, Sr = 0.5 and Q = 0.0625, so Ty2 = 0.5 / 0.125 = 4.
    Ty2 = (Sr - rootClamped(Sr * Sr - 4 * Q)) / (2 * Q);
  }
  if (!std::isfinite(Ty2) || !(Ty2 > 0) || n <= 0) return 0;
  int k = 0;
  // The point farthest from the centre decides the sign of Ty, since noise is least likely to flip
  // its coordinates.
  for (int i = 1; i < n; ++i)
    if (Xd[i] * Xd[i] + Yd[i] * Yd[i] > Xd[k] * Xd[k] + Yd[k] * Yd[k]) k = i;
  float Ty = std::sqrt(Ty2);
  const float x = U1 * Ty * xw[k] + U2 * Ty * yw[k] + U3 * Ty;
  const float y = U4 * Ty * xw[k] + U5 * Ty * yw[k] + Ty;
  if ((x <= 0) != (Xd[k] <= 0) || (y <= 0) != (Yd[k] <= 0)) Ty = -Ty;
  T[0] = U3 * Ty;
  T[1] = Ty;
  return 1;
}

void tsaiRotation(const float T[3], float R[9]) {
  const float Ty = T[1];
  R[0] = U[0] * Ty;
  R[1] = U[1] * Ty;
  R[2] = rootClamped(1 - R[0] * R[0] - R[1] * R[1]);
  R[3] = U[3] * Ty;
  R[4] = U[4] * Ty;
  R[5] = rootClamped(1 - R[3] * R[3] - R[4] * R[4]);
  // The first two rows are orthogonal, so R[2] * R[5] must cancel this sum; R[2] is taken as
  // non-negative, which leaves the sign to R[5].
  if (R[0] * R[3] + R[1] * R[4] > 0) R[5] = -R[5];
  R[6] = R[1] * R[5] - R[2] * R[4];
  R[7] = R[2] * R[3] - R[0] * R[5];
  R[8] = R[0] * R[4] - R[1] * R[3];
}

int tsaiFocalAndTz(int n, const float xw[], const float yw[], const float Xd[], const float Yd[],
                   float* f, float T[3], const float R[9]) {
  // Each point fills two rows, so 64 points use all 128.
  if (n <= 0 || n > TSAI_MAX_POINTS) return 0;
  float A[128][5], b[128];
  for (int i = 0; i < n; ++i) {
    const float z = R[6] * xw[i] + R[7] * yw[i];
    A[i][0] = R[0] * xw[i] + R[1] * yw[i] + T[0];
    A[i][1] = -Xd[i];
    b[i] = z * Xd[i];
    A[n + i][0] = R[3] * xw[i] + R[4] * yw[i] + T[1];
    A[n + i][1] = -Yd[i];
    b[n + i] = z * Yd[i];
  }
  float x[2];
  if (!leastSquares(2, A, 2 * n, b, x)) return 0;
  *f = x[0];
  T[2] = x[1];
  return 1;
}

int tsaiCalibrate(int n, const float xw[], const float yw[], const float Xd[], const float Yd[],
                  float* f, float T[3], float R[9]) {
  if (n > TSAI_MAX_POINTS) return 0;
  if (!tsaiLinearStep(n, xw, yw, Xd, Yd)) return 0;
  if (!tsaiTranslationY(n, xw, yw, Xd, Yd, T)) return 0;
  tsaiRotation(T, R);
  if (!tsaiFocalAndTz(n, xw, yw, Xd, Yd, f, T, R)) return 0;
  // A negative f means R[2] took the wrong sign. Flipping these four entries negates z and so b,
  // while A stays the same: f and T[2] both change sign, -800 becoming 800.
  if (*f < 0) {
    R[2] = -R[2];
    R[5] = -R[5];
    R[6] = -R[6];
    R[7] = -R[7];
    tsaiFocalAndTz(n, xw, yw, Xd, Yd, f, T, R);
  }
  return 1;
}
