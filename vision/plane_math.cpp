/*
 * Clips a segment to a box by narrowing its parameter range, and solves 3x3 linear systems by
 * Cramer's rule.
 */
#include "vision/plane_math.h"

#include <cmath>

bool clipToBox(double lo, double hiX, double hiY, double ax, double ay, double bx, double by,
               double* t0, double* t1) {
  *t0 = 0, *t1 = 1;
  const double dx = bx - ax, dy = by - ay;
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {ax - lo, hiX - ax, ay - lo, hiY - ay};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this side, so there is no crossing to divide for.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    // Entering across this side can only raise t0: lo 0, ax -5, bx 5 give r = -5 / -10 = 0.5.
    if (p[i] < 0) {
      if (r > *t1) return false;
      if (r > *t0) *t0 = r;
    } else {
      if (r < *t0) return false;
      if (r < *t1) *t1 = r;
    }
  }
  return true;
}

namespace {

double det3(const double M[3][3]) {
  return M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) -
         M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
         M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
}

} // namespace

bool solve3x3(const double A[3][3], const double r[3], double x[3]) {
  const double D = det3(A);
  // The negated test also refuses a NaN determinant, and x stays unwritten.
  if (!(std::fabs(D) > 1e-12)) return false;
  for (int c = 0; c < 3; ++c) {
    double M[3][3];
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 3; ++q)
        M[p][q] = q == c ? r[p] : A[p][q];
    x[c] = det3(M) / D;
  }
  return true;
}
