// Scaled partial pivoting elimination and the homography fit under the
// constraint w = 1 at the centroid of the pattern points.
#include "vision/homography.h"

#include <cmath>
#include <cstring>

#include "vision/tuning.h"

namespace {

// Both solvers: the same elimination over rows of any length.
template <int L> bool eliminate(int n, float (*A)[L], float* b) {
  if (n <= 0 || n > L) return false;
  for (int k = 0; k < n - 1; ++k) {
    int pivot = -1;
    float bestRatio = -1;
    for (int i = k; i < n; ++i) {
      float s = 0;
      for (int j = k; j < n; ++j) {
        const float v = A[i][j] < 0 ? -A[i][j] : A[i][j];
        if (v > s) s = v;
      }
      if (s < solverPivot) return false;
      const float a = A[i][k] < 0 ? -A[i][k] : A[i][k];
      if (a < solverPivot) continue;
      if (a / s > bestRatio) {
        bestRatio = a / s;
        pivot = i;
      }
    }
    if (pivot < 0) return false;
    if (pivot != k) {
      for (int j = k; j < n; ++j) {
        float t = A[k][j];
        A[k][j] = A[pivot][j];
        A[pivot][j] = t;
      }
      float t = b[k];
      b[k] = b[pivot];
      b[pivot] = t;
    }
    for (int i = k + 1; i < n; ++i) {
      float f = A[i][k] / A[k][k];
      for (int j = k + 1; j < n; ++j)
        A[i][j] -= f * A[k][j];
      b[i] -= f * b[k];
    }
  }
  if (!(std::fabs(A[n - 1][n - 1]) > solverPivot)) return false;
  for (int i = n - 1; i >= 0; --i) {
    float s = b[i];
    for (int j = i + 1; j < n; ++j)
      s -= A[i][j] * b[j];
    b[i] = s / A[i][i];
  }
  return true;
}

void apply(const Homography* H, float x, float y, float* u, float* v) {
  const float* h = H->h;
  float w = h[6] * x + h[7] * y + h[8];
  *u = (h[0] * x + h[1] * y + h[2]) / w;
  *v = (h[3] * x + h[4] * y + h[5]) / w;
}

} // namespace

int solveLinear10(int n, float A[][10], float b[]) {
  return eliminate<10>(n, A, b) ? 1 : 0;
}
int solveLinear(int n, float A[][137], float b[]) {
  return eliminate<137>(n, A, b) ? 0 : -1;
}

int fitHomography(Homography* H, int n, const Point model[], const Point image[]) {
  if (n <= 0) return 0;
  if (n > 256) n = 256;
  // A^T A accumulated row pair by row pair; the rows never need storing.
  // A^T A has the block form [[S, 0, -Su], [0, S, -Sv], [-Su, -Sv, Sw]]
  // with S = sum a a^T over a = (X, Y, 1), Su and Sv the same weighted by u
  // and v, Sw by u^2 + v^2. Sums in double: the products reach 1e10 and
  // float sums would lose the small terms.
  double S[6] = {}, Su[6] = {}, Sv[6] = {}, Sw[6] = {}; // xx, xy, x1, yy, y1, 11
  double sX = 0, sY = 0;
  for (int p = 0; p < n; ++p) {
    const double X = model[p].x, Y = model[p].y, u = image[p].x, v = image[p].y, w = u * u + v * v;
    const double aa[6] = {X * X, X * Y, X, Y * Y, Y, 1};
    for (int k = 0; k < 6; ++k) {
      S[k] += aa[k];
      Su[k] += u * aa[k];
      Sv[k] += v * aa[k];
      Sw[k] += w * aa[k];
    }
    sX += X;
    sY += Y;
  }
  static const int idx[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};
  float M[10][10];
  std::memset(M, 0, sizeof M);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int k = idx[i][j];
      M[i][j] = M[3 + i][3 + j] = float(S[k]);
      M[i][6 + j] = M[6 + j][i] = float(-Su[k]);
      M[3 + i][6 + j] = M[6 + j][3 + i] = float(-Sv[k]);
      M[6 + i][6 + j] = float(Sw[k]);
    }
  const float mX = float(sX / n), mY = float(sY / n);
  const float c[9] = {0, 0, 0, 0, 0, 0, mX, mY, 1};
  for (int i = 0; i < 9; ++i)
    M[i][9] = M[9][i] = c[i];
  M[9][9] = 0;
  float b[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  if (!solveLinear10(10, M, b)) return 0;
  for (int i = 0; i < 9; ++i)
    if (!std::isfinite(b[i])) return 0;
  for (int i = 0; i < 9; ++i)
    H->h[i] = b[i];
  return 1;
}

int projectPoints(const Homography* H, int n, const Point in[], Point out[]) {
  for (int i = 0; i < n; ++i) {
    apply(H, in[i].x, in[i].y, &out[i].x, &out[i].y);
  }
  return n;
}

int projectModelPoints(const Homography* H, const LineModel* m, Point out[]) {
  int k = 0;
  for (int i = 0; i < m->lineCount; ++i)
    for (int j = i + 1; j < m->lineCount; ++j) {
      if (m->relations[i][j] == 0) continue;
      apply(H, m->intersections[i][j].x, m->intersections[i][j].y, &out[k].x, &out[k].y);
      ++k;
    }
  return k;
}

void projectModelLines(const Homography* H, const LineModel* m, Segment out[]) {
  for (int i = 0; i < m->lineCount; ++i) {
    apply(H, m->lines[i].x1, m->lines[i].y1, &out[i].x1, &out[i].y1);
    apply(H, m->lines[i].x2, m->lines[i].y2, &out[i].x2, &out[i].y2);
  }
}

void calibrationGrid(float minX, float minY, float maxX, float maxY, const Homography* H, int nx,
                     int ny, Point world[], Point image[]) {
  if (nx < 2 || ny < 2) return;
  const float sx = (maxX - minX) / float(nx - 1), sy = (maxY - minY) / float(ny - 1);
  int k = 0;
  float x = minX;
  for (int i = 0; i < nx; ++i, x += sx) {
    float y = minY;
    for (int j = 0; j < ny; ++j, y += sy, ++k) {
      world[k] = Point{x, y, 1};
      apply(H, x, y, &image[k].x, &image[k].y);
      image[k].weight = 1;
    }
  }
}
