// Band refinement and pairing. A pixel within the band of two lines belongs
// to neither, so intersections do not pull lines towards each other.
#include "vision/tracking.h"

#include <cmath>

#include "vision/segments.h"

// Refits each flagged line to the edge pixels near it, then turns crossings of the refitted lines
// into matched image and model points. Pixels are sorted into the tracker's per-line buffers,
// whose counts restart at 0 for the lines handled; a line with fewer than 2 pixels loses its flag.
// Pairing reads those flags, so it belongs after the refit.
void refineTracking(const uint8_t* edges, int N, Segment lines[16], int band) {
  if (N <= 0 || !edges || !tracker.labelPoints[0]) return;
  if (N > MODEL_MAX_LINES) N = MODEL_MAX_LINES;
  const int W = tracker.frameWidth, H = tracker.frameHeight;
  float lox[16], hix[16], loy[16], hiy[16], tol[16], cst[16];
  bool any = false;
  float rx0 = 0, rx1 = 0, ry0 = 0, ry1 = 0;
  for (int i = 0; i < N; ++i) {
    tracker.labelPointCounts[i] = 0;
    const Segment& s = lines[i];
    if (s.flag != 1) continue;
    lox[i] = std::fmin(s.x1, s.x2) - band;
    hix[i] = std::fmax(s.x1, s.x2) + band;
    loy[i] = std::fmin(s.y1, s.y2) - band;
    hiy[i] = std::fmax(s.y1, s.y2) + band;
    tol[i] =
        ((s.x2 - s.x1) * (s.x2 - s.x1) + (s.y2 - s.y1) * (s.y2 - s.y1)) * float(band) * float(band);
    cst[i] = (s.y1 + s.y2) * (s.x2 - s.x1);
    if (!any) {
      rx0 = lox[i], rx1 = hix[i], ry0 = loy[i], ry1 = hiy[i];
      any = true;
    } else {
      rx0 = std::fmin(rx0, lox[i]), rx1 = std::fmax(rx1, hix[i]);
      ry0 = std::fmin(ry0, loy[i]), ry1 = std::fmax(ry1, hiy[i]);
    }
  }
  // A NaN or infinite bound must not reach the casts to int, whose result would be undefined. The
  // scan is then skipped, and the flagged lines are dropped for want of pixels.
  if (any && std::isfinite(rx0) && std::isfinite(rx1) && std::isfinite(ry0) && std::isfinite(ry1)) {
    const int x0 = int(std::fmax(rx0, 1.0f)), x1 = int(std::fmin(rx1, float(W - 1)));
    const int y0 = int(std::fmax(ry0, 1.0f)), y1 = int(std::fmin(ry1, float(H - 1)));
    for (int y = y0; y <= y1; ++y) {
      const uint8_t* row = edges + size_t(y) * W;
      for (int x = x0; x <= x1; ++x) {
        if (row[x] == 0) continue;
        int owner = -1;
        for (int i = 0; i < N; ++i) {
          const Segment& s = lines[i];
          if (s.flag != 1) continue;
          if (!(lox[i] < x && x < hix[i] && loy[i] < y && y < hiy[i])) continue;
          const float fx = float(x), fy = float(y);
          // Cross product giving distance times length, hence the squared length in tol. For the
          // line (0,0) to (10,0), band 3 and pixel (4,2), e = 2*4 + 2*6 - 0 = 20, and 400 is
          // within 100*9 = 900.
          const float e =
              (fy + s.y1) * (fx - s.x1) + (fy + s.y2) * ((s.x2 - s.x1) - (fx - s.x1)) - cst[i];
          if (e * e > tol[i]) continue;
          if (owner >= 0) {
            owner = -2; // near two lines: nobody's
            break;
          }
          owner = i;
        }
        if (owner < 0) continue;
        int& n = tracker.labelPointCounts[owner];
        // A full buffer ignores further pixels, so a crowded line is fitted to its topmost rows.
        if (n >= tracker.slotCapacity) continue;
        tracker.labelPoints[owner][n][0] = float(x);
        tracker.labelPoints[owner][n][1] = float(y);
        tracker.labelWeights[owner][n] = row[x];
        ++n;
      }
    }
  }
  for (int i = 0; i < N; ++i) {
    Segment& s = lines[i];
    if (s.flag != 1) continue;
    const int n = tracker.labelPointCounts[i];
    if (n < 2) {
      s.flag = 0;
      continue;
    }
    fitSegment(tracker.labelPoints[i], tracker.labelWeights[i], n, &s);
    // A refit to one point has no direction: the line is lost, not kept as
    // a point that every later intersection would divide by.
    s.flag = (s.x1 == s.x2 && s.y1 == s.y2) ? 0 : 1;
  }
}

int pairPoints(const Segment lines[16], const LineModel* model, Point image[], Point modelPts[]) {
  if (!model) return 0;
  const int N = model->lineCount < MODEL_MAX_LINES ? model->lineCount : MODEL_MAX_LINES;
  // Each found line's form once, not once for every line it meets.
  LineForm form[MODEL_MAX_LINES];
  // Forms of unflagged lines stay unset; the flag test in the pair loop keeps them from being
  // read.
  for (int i = 0; i < N; ++i)
    if (lines[i].flag == 1) form[i] = lineFormOf(lines[i]);
  int k = 0;
  for (int i = 0; i < N; ++i)
    for (int j = i + 1; j < N; ++j) {
      if (lines[i].flag != 1 || lines[j].flag != 1 || model->relations[i][j] == 0) continue;
      float x, y;
      if (!formsIntersection(form[i], form[j], &x, &y)) continue;
      image[k].x = x;
      image[k].y = y;
      modelPts[k].x = model->intersections[i][j].x;
      modelPts[k].y = model->intersections[i][j].y;
      // Advances only once both points are written, which keeps the two arrays in step. The caller
      // needs room for N(N-1)/2 pairs, 28 for 8 lines.
      ++k;
    }
  return k;
}
