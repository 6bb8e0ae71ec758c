// Camera centre and GL matrices. The pattern frame of the calibration has z
// pointing away from the camera; OpenGL's world has it pointing towards the
// camera, hence the z flips in both.
#include "vision/camera.h"

#include <cstring>

#include "vision/homography.h"

void cameraPosition(float* x, float* y, float* z, const float T[3], const float R[9]) {
  float A[3][137];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      A[r][c] = R[3 * r + c];
  float c[3] = {-T[0], -T[1], -T[2]};
  solveLinear(3, A, c);
  *x = c[0];
  *y = c[1];
  *z = -c[2];
}

void toGlModelview(const float T[3], const float R[9], GlMatrix* out) {
  const float rows[4][4] = {{R[0], R[1], -R[2], T[0]},
                            {R[3], R[4], -R[5], T[1]},
                            {-R[6], -R[7], R[8], -T[2]},
                            {0, 0, 0, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      out->m[4 * c + r] = rows[r][c];
}

void toGlProjection(float f, float nearPlane, float farPlane, int width, int height,
                    GlMatrix* out) {
  std::memset(out->m, 0, sizeof out->m);
  out->m[0] = 2 * f / float(width);
  out->m[5] = 2 * f / float(height);
  out->m[10] = -(farPlane + nearPlane) / (farPlane - nearPlane);
  out->m[11] = -1;
  out->m[14] = -2 * farPlane * nearPlane / (farPlane - nearPlane);
}
