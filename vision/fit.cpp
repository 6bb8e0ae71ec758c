// The segment fit shared by extraction and tracking. Thin boxes become axis
// segments; everything else gets a weighted principal-axis fit, which treats
// every orientation alike (a fit of y on x collapses near-vertical bands).
#include <cmath>

#include "vision/segments.h"

void fitSegment(const float (*p)[2], const uint8_t* w, int n, Segment* out) {
  if (n <= 0) return;
  float minX = p[0][0], maxX = p[0][0], minY = p[0][1], maxY = p[0][1];
  double sumX = 0, sumY = 0;
  for (int i = 0; i < n; ++i) {
    minX = std::fmin(minX, p[i][0]);
    maxX = std::fmax(maxX, p[i][0]);
    minY = std::fmin(minY, p[i][1]);
    maxY = std::fmax(maxY, p[i][1]);
    sumX += p[i][0];
    sumY += p[i][1];
  }
  if (maxX - minX < 2) {
    float mx = float(sumX / n);
    out->x1 = mx, out->y1 = minY, out->x2 = mx, out->y2 = maxY;
    return;
  }
  if (maxY - minY < 2) {
    float my = float(sumY / n);
    out->x1 = minX, out->y1 = my, out->x2 = maxX, out->y2 = my;
    return;
  }
  double S = 0, mx = 0, my = 0;
  for (int i = 0; i < n; ++i) {
    S += w[i];
    mx += double(w[i]) * p[i][0];
    my += double(w[i]) * p[i][1];
  }
  const bool unweighted = S <= 0; // all weights 0: every point counts once
  if (unweighted) S = n, mx = sumX, my = sumY;
  mx /= S;
  my /= S;
  double sxx = 0, syy = 0, sxy = 0;
  for (int i = 0; i < n; ++i) {
    double wi = unweighted ? 1.0 : w[i];
    double ex = p[i][0] - mx, ey = p[i][1] - my;
    sxx += wi * ex * ex;
    syy += wi * ey * ey;
    sxy += wi * ex * ey;
  }
  const double theta = 0.5 * std::atan2(2 * sxy, sxx - syy);
  const double dx = std::cos(theta), dy = std::sin(theta);
  double tmin = 0, tmax = 0;
  for (int i = 0; i < n; ++i) {
    double t = (p[i][0] - mx) * dx + (p[i][1] - my) * dy;
    if (i == 0 || t < tmin) tmin = t;
    if (i == 0 || t > tmax) tmax = t;
  }
  float ax = float(mx + tmin * dx), ay = float(my + tmin * dy);
  float bx = float(mx + tmax * dx), by = float(my + tmax * dy);
  // First endpoint the one of smaller x, as the extraction always gave.
  if (bx < ax || (bx == ax && by < ay)) {
    float tx = ax, ty = ay;
    ax = bx, ay = by, bx = tx, by = ty;
  }
  out->x1 = ax, out->y1 = ay, out->x2 = bx, out->y2 = by;
}
