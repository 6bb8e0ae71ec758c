// Geometric consistency of partial labellings: the homography and the
// one-dimensional projective tests (see search_geometry.h).
#include "vision/search_geometry.h"

#include <cmath>
#include <cstring>

#include "vision/homography.h"
#include "vision/plane_math.h"
#include "vision/search.h"
#include "vision/state.h"
#include "vision/tracking.h"

namespace {

// Whether positions u (image) follow one projective map of positions t
// (model) within searchPairTolerance; fewer than four always do.
bool projectiveMapHolds(const double* t, const double* u, int n) {
  if (n < 4) return true;
  double tm = 0, um = 0, ts = 0, us = 0;
  for (int i = 0; i < n; ++i)
    tm += t[i], um += u[i];
  tm /= n, um /= n;
  for (int i = 0; i < n; ++i)
    ts = std::fmax(ts, std::fabs(t[i] - tm)), us = std::fmax(us, std::fabs(u[i] - um));
  if (!(ts > 0)) return true;
  if (!(us > 0)) return false; // distinct model positions on one image point
  // u = (a t + b) / (c t + 1) on centred, scaled values, by least squares.
  double A[3][3] = {}, r[3] = {};
  for (int i = 0; i < n; ++i) {
    const double a = (t[i] - tm) / ts, b = (u[i] - um) / us, row[3] = {a, 1, -a * b};
    for (int p = 0; p < 3; ++p) {
      r[p] += row[p] * b;
      for (int q = 0; q < 3; ++q)
        A[p][q] += row[p] * row[q];
    }
  }
  double x[3];
  if (!solve3x3(A, r, x)) return true; // not determined: nothing to test
  for (int i = 0; i < n; ++i) {
    const double a = (t[i] - tm) / ts, w = x[2] * a + 1;
    if (!(std::fabs(w) > 1e-9)) return false;
    const double pred = (x[0] * a + x[1]) / w * us + um;
    if (!(std::fabs(pred - u[i]) <= searchPairTolerance)) return false;
  }
  return true;
}

// Rule 3, for branches whose pairs do not yet fix a homography: (a) the
// points on each labelled line, and (b) the places where each family of
// parallel model lines cuts a transversal, must follow one projective map
// of the line (the cross-ratio is kept), once there are four of them.
bool projectiveLinesHold(const Segment* byModel, const LineModel* model) {
  const int N = model->lineCount;
  double t[MODEL_MAX_LINES], u[MODEL_MAX_LINES];
  for (int L = 0; L < N; ++L) {
    if (byModel[L].flag != 1) continue;
    const Segment& m = model->lines[L];
    const Segment& g = byModel[L];
    const double mdx = m.x2 - m.x1, mdy = m.y2 - m.y1, gdx = g.x2 - g.x1, gdy = g.y2 - g.y1;
    const double ml = std::sqrt(mdx * mdx + mdy * mdy), gl = std::sqrt(gdx * gdx + gdy * gdy);
    if (!(ml > 0) || !(gl > 0)) continue;
    int n = 0;
    for (int j = 0; j < N; ++j) {
      if (j == L || byModel[j].flag != 1 || model->relations[L][j] == 0) continue;
      float x, y;
      if (!lineIntersection(byModel[L], byModel[j], &x, &y)) continue;
      const ModelIntersection& c = model->intersections[L][j];
      t[n] = ((c.x - m.x1) * mdx + (c.y - m.y1) * mdy) / ml;
      u[n] = ((x - g.x1) * gdx + (y - g.y1) * gdy) / gl;
      ++n;
    }
    if (!projectiveMapHolds(t, u, n)) return false;
  }
  for (int axis = 0; axis < 2; ++axis) { // lines along x, then along y
    int members[MODEL_MAX_LINES], n = 0;
    for (int L = 0; L < N; ++L) {
      const Segment& m = model->lines[L];
      const bool along = axis == 0 ? std::fabs(m.y2 - m.y1) < modelAxisTolerance
                                   : std::fabs(m.x2 - m.x1) < modelAxisTolerance;
      if (along && byModel[L].flag == 1) members[n++] = L;
    }
    if (n < 4) continue;
    // The transversal: through the mean of the image midpoints, across the
    // mean image direction.
    double mx = 0, my = 0, dx = 0, dy = 0;
    for (int i = 0; i < n; ++i) {
      const Segment& g = byModel[members[i]];
      mx += (g.x1 + g.x2) * 0.5, my += (g.y1 + g.y2) * 0.5;
      double ex = g.x2 - g.x1, ey = g.y2 - g.y1;
      if (ex * dx + ey * dy < 0) ex = -ex, ey = -ey;
      dx += ex, dy += ey;
    }
    mx /= n, my /= n;
    const Segment across{float(mx), float(my), float(mx - dy), float(my + dx), 1};
    const double al = std::sqrt(dx * dx + dy * dy);
    if (!(al > 0)) continue;
    int k = 0;
    for (int i = 0; i < n; ++i) {
      float x, y;
      if (!lineIntersection(byModel[members[i]], across, &x, &y)) continue;
      const Segment& m = model->lines[members[i]];
      t[k] = axis == 0 ? m.y1 : m.x1;
      u[k] = ((x - mx) * -dy + (y - my) * dx) / al;
      ++k;
    }
    if (!projectiveMapHolds(t, u, k)) return false;
  }
  return true;
}

} // namespace

SearchGeometryWork searchGeometryWork;

SearchGeometry searchFitLabelled(const Segment* segs, int k, const uint8_t* labels, bool needFit) {
  SearchGeometry g{0, false, false, {}};
  const LineModel* model = vision.lineModel;
  if (!model) return g;
  Segment byModel[MODEL_MAX_LINES];
  std::memset(byModel, 0, sizeof byModel);
  for (int p = 0; p <= k; ++p)
    if (labels[p] != NO_LINE && labels[p] < model->lineCount) {
      byModel[labels[p]] = segs[p];
      byModel[labels[p]].flag = 1;
    }
  Point img[VISION_MAX_POINTS], mdl[VISION_MAX_POINTS], proj[VISION_MAX_POINTS];
  g.pairs = pairPoints(byModel, model, img, mdl);
  if (!needFit) return g;
  if (g.pairs < 4) {
    if (!projectiveLinesHold(byModel, model)) g.pairs = -1;
    return g;
  }
  ++searchGeometryWork.fits;
  searchGeometryWork.pairs += g.pairs;
  if (!fitHomography(&g.H, g.pairs, mdl, img)) { // not determined yet
    if (!projectiveLinesHold(byModel, model)) g.pairs = -1;
    return g;
  }
  g.fitted = true;
  float x0 = mdl[0].x, x1 = x0, y0 = mdl[0].y, y1 = y0;
  for (int p = 1; p < g.pairs; ++p) {
    x0 = std::fmin(x0, mdl[p].x), x1 = std::fmax(x1, mdl[p].x);
    y0 = std::fmin(y0, mdl[p].y), y1 = std::fmax(y1, mdl[p].y);
  }
  g.wide = x1 - x0 >= 0.5f * (model->maxX - model->minX) &&
           y1 - y0 >= 0.5f * (model->maxY - model->minY);
  if (g.pairs < 5) return g;
  projectPoints(&g.H, g.pairs, mdl, proj);
  const float tol2 = searchPairTolerance * searchPairTolerance;
  for (int p = 0; p < g.pairs; ++p) {
    const float dx = proj[p].x - img[p].x, dy = proj[p].y - img[p].y;
    if (!(dx * dx + dy * dy <= tol2)) {
      g.pairs = -1; // inconsistent
      return g;
    }
  }
  return g;
}

// Model line L through H.
Segment searchProjectedLine(const Homography& H, int L) {
  const Segment& m = vision.lineModel->lines[L];
  const float* h = H.h;
  const float w1 = h[6] * m.x1 + h[7] * m.y1 + h[8], w2 = h[6] * m.x2 + h[7] * m.y2 + h[8];
  return Segment{(h[0] * m.x1 + h[1] * m.y1 + h[2]) / w1, (h[3] * m.x1 + h[4] * m.y1 + h[5]) / w1,
                 (h[0] * m.x2 + h[1] * m.y2 + h[2]) / w2, (h[3] * m.x2 + h[4] * m.y2 + h[5]) / w2,
                 1};
}

// Both ends of s within tolerance of the line (one root per test).
bool searchNearLine(const Segment& line, const Segment& s, float tolerance) {
  const float A = line.y2 - line.y1, B = -(line.x2 - line.x1),
              D = (line.x2 - line.x1) * line.y1 - A * line.x1;
  const float limit = tolerance * std::sqrt(A * A + B * B);
  if (!(limit > 0)) return false;
  return std::fabs(A * s.x1 + B * s.y1 + D) <= limit && std::fabs(A * s.x2 + B * s.y2 + D) <= limit;
}

bool searchAlongProjection(const Homography& H, const Segment& s, int L, float tolerance) {
  const LineModel* model = vision.lineModel;
  if (!model || L >= model->lineCount) return false;
  return searchNearLine(searchProjectedLine(H, L), s, tolerance);
}
