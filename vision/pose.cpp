// H = s K [r1 r2 T]: with K known, the first two columns of K^-1 H are the
// rotation's first two columns up to one scale; they are made orthonormal
// (the nearest pair, symmetrically) and the third is their cross product.
#include "vision/pose.h"

#include <cmath>

int poseFromHomography(const Homography& H, float f, float cx, float cy, float T[3], float R[9]) {
  if (!(f > 0) || !std::isfinite(f)) return 0;
  const float* h = H.h;
  double m[3][3]; // columns of K^-1 H
  for (int j = 0; j < 3; ++j) {
    const double a = h[j], b = h[3 + j], c = h[6 + j];
    m[j][0] = (a - cx * c) / f;
    m[j][1] = (b - cy * c) / f;
    m[j][2] = c;
  }
  const double n1 = std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1] + m[0][2] * m[0][2]);
  const double n2 = std::sqrt(m[1][0] * m[1][0] + m[1][1] * m[1][1] + m[1][2] * m[1][2]);
  if (!(n1 > 0) || !(n2 > 0) || !std::isfinite(n1 + n2)) return 0;
  double s = 2 / (n1 + n2);
  if (m[2][2] * s < 0) s = -s; // the plane in front of the camera
  double a[3], b[3], t[3];
  for (int k = 0; k < 3; ++k)
    a[k] = s * m[0][k], b[k] = s * m[1][k], t[k] = s * m[2][k];
  if (!(t[2] > 0)) return 0;
  double p[3], q[3];
  for (int k = 0; k < 3; ++k)
    p[k] = a[k] + b[k], q[k] = a[k] - b[k];
  const double np = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  const double nq = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
  if (!(np > 0) || !(nq > 0)) return 0;
  double r1[3], r2[3];
  for (int k = 0; k < 3; ++k) {
    r1[k] = (p[k] / np + q[k] / nq) / std::sqrt(2.0);
    r2[k] = (p[k] / np - q[k] / nq) / std::sqrt(2.0);
  }
  const double r3[3] = {r1[1] * r2[2] - r1[2] * r2[1], r1[2] * r2[0] - r1[0] * r2[2],
                        r1[0] * r2[1] - r1[1] * r2[0]};
  for (int k = 0; k < 3; ++k) {
    R[3 * k] = float(r1[k]);
    R[3 * k + 1] = float(r2[k]);
    R[3 * k + 2] = float(r3[k]);
    T[k] = float(t[k]);
  }
  return 1;
}

float viewTiltDegrees(const float R[9]) {
  const double c = std::fabs(double(R[8]));
  return float(std::acos(c > 1 ? 1.0 : c) * 180.0 / M_PI);
}
