// Cell analysis, run labelling, merging and filtering of segments. Every
// fixed limit is guarded: at most TRACKER_SLOTS runs are fitted (later runs
// are dropped), a slot never takes more points than it holds, and a merge
// that would not fit is not made.
#include "vision/segments.h"

#include <cmath>
#include <cstring>

#include "vision/model.h"
#include "vision/tuning.h"

namespace {

// Runs merge within baseCollinearityCos times the caller's factor; a cell
// is a line cell only with an edge weight of at least minCellWeight.
float collinearityCos = baseCollinearityCos;

// Raw weighted moments of a set of edge pixels.
struct Moments {
  // Taken about the frame's origin, not the cell's centroid, so that moments of different cells
  // can simply be added.
  double S, Sx, Sy, Sxx, Syy, Sxy;
};

// Adds to whatever *m already holds, so callers start from zeroed moments. The cell must lie
// wholly inside the frame; no bound is checked here.
void addCell(const uint8_t* edges, int x0, int y0, Moments* m) {
  const int W = tracker.frameWidth;
  for (int y = y0; y < y0 + tracker.cellHeight; ++y) {
    const uint8_t* row = edges + size_t(y) * W;
    for (int x = x0; x < x0 + tracker.cellWidth; ++x) {
      double w = row[x];
      if (w == 0) continue;
      m->S += w;
      m->Sx += w * x;
      m->Sy += w * y;
      m->Sxx += w * x * x;
      m->Syy += w * y * y;
      m->Sxy += w * x * y;
    }
  }
}

Moments sum(const Moments& a, const Moments& b) {
  return Moments{a.S + b.S, a.Sx + b.Sx, a.Sy + b.Sy, a.Sxx + b.Sxx, a.Syy + b.Syy, a.Sxy + b.Sxy};
}

// The line-cell test on moments; minWeight 5 for one cell, 0 for a pair.
int direction(const Moments& m, float ratio, double minWeight, float* dx, float* dy) {
  // The test on S also guards the divisions below when minWeight is 0.
  if (m.S <= 0 || m.S < minWeight) return 0;
  const double mx = m.Sx / m.S, my = m.Sy / m.S;
  // Shifts the moments to the centroid, giving the scatter of the pixels about their own mean.
  const double Sxx = m.Sxx - m.S * mx * mx, Syy = m.Syy - m.S * my * my,
               Sxy = m.Sxy - m.S * mx * my;
  // The scatter matrix has eigenvalues (Sxx + Syy ± r) / 2, the spread along and across the best
  // line. D near zero means equal spread every way, hence no direction.
  const double D = (Sxx - Syy) * (Sxx - Syy) + 4 * Sxy * Sxy;
  if (D < 1e-8) return 0;
  const double r = std::sqrt(D);
  // The spread along must be at least ratio times the spread across. With Sxx = 90, Syy = 10, Sxy
  // = 0, r is 80 and the sides compare 20 * ratio with 180: a ratio of 9 passes, 10 fails.
  if (ratio * (Sxx + Syy - r) > Sxx + Syy + r) return 0;
  if (Sxx < 1e-8) {
    *dx = 0, *dy = 1;
  } else if (Syy < 1e-8) {
    *dx = 1, *dy = 0;
  } else if (std::fabs(Sxy) >= 1e-8) {
    // k is dx/dy of the long axis. Sxx = Syy = 5 and Sxy = 3 give r = 6, k = 1 and the direction
    // (0.71, 0.71). As dy is never negative in any branch, the sign of dx alone tells which way
    // the line leans; extractSegments relies on this.
    double k = (r + Sxx - Syy) / (2 * Sxy), l = std::sqrt(k * k + 1);
    *dx = float(k / l), *dy = float(1 / l);
  } else if (Sxx - Syy > 0) {
    *dx = 1, *dy = 0;
  } else {
    *dx = 0, *dy = 1;
  }
  return 1;
}

int cellIndex(int x0, int y0) {
  return (y0 / tracker.cellHeight) * tracker.cellColumns + x0 / tracker.cellWidth;
}

} // namespace

int cellDirection(const uint8_t* edges, int x0, int y0, float ratio, float* dx, float* dy) {
  Moments m{};
  addCell(edges, x0, y0, &m);
  return direction(m, ratio, minCellWeight, dx, dy);
}

int cellPairDirection(const uint8_t* edges, int xa, int ya, int xb, int yb, float ratio, float* dx,
                      float* dy) {
  Moments a{}, b{};
  addCell(edges, xa, ya, &a);
  addCell(edges, xb, yb, &b);
  return direction(sum(a, b), ratio, 0, dx, dy);
}

// d must be a unit vector. The segment itself and the vectors from m to both its ends must each
// lie within the angle of d, so a parallel but offset segment fails too. Squaring avoids roots and
// ignores which way a vector points. With a cosine of 0.9 and d = (1, 0), (10, 4) passes (93.96 <=
// 100) and (10, 5) fails (101.25).
int isCollinear(Segment s, const float d[2], const float m[2]) {
  const float c2 = collinearityCos * collinearityCos;
  const float v[3][2] = {
      {s.x2 - s.x1, s.y2 - s.y1}, {s.x1 - m[0], s.y1 - m[1]}, {s.x2 - m[0], s.y2 - m[1]}};
  for (const auto& u : v) {
    float dot = u[0] * d[0] + u[1] * d[1];
    if (c2 * (u[0] * u[0] + u[1] * u[1]) > dot * dot) return 0;
  }
  return 1;
}

void collectCellPoints(const uint8_t* edges, int y0, int x0, int k) {
  if (k < 0 || k >= TRACKER_SLOTS) return;
  const int W = tracker.frameWidth;
  int n = tracker.labelPointCounts[k];
  for (int y = y0; y < y0 + tracker.cellHeight; ++y) {
    const uint8_t* row = edges + size_t(y) * W;
    for (int x = x0; x < x0 + tracker.cellWidth; ++x) {
      if (row[x] == 0) continue;
      if (n >= tracker.slotCapacity) {
        tracker.labelPointCounts[k] = n;
        return;
      }
      tracker.labelPoints[k][n][0] = float(x);
      tracker.labelPoints[k][n][1] = float(y);
      tracker.labelWeights[k][n] = row[x];
      ++n;
    }
  }
  tracker.labelPointCounts[k] = n;
}

// labelCount is one past the highest label. out needs room for TRACKER_SLOTS segments, since every
// run is fitted in place before merging and filtering shrink the list.
int segmentsFromLabels(const uint8_t* edges, int labelCount, Segment out[]) {
  Tracker& t = tracker;
  const int cells = t.cellColumns * t.cellRows;
  if (labelCount > cells + 1) labelCount = cells + 1;
  int slots = 0;
  for (int label = 1; label < labelCount && slots < TRACKER_SLOTS; ++label) {
    const int want = t.labelCellCounts[label];
    // A run of one cell is dropped without using up a slot.
    if (want <= 1) continue;
    const int k = slots++;
    t.labelPointCounts[k] = 0;
    int found = 0;
    for (int c = 0; c < cells && found < want; ++c) {
      if (t.cellLabels[c] != label) continue;
      collectCellPoints(edges, (c / t.cellColumns) * t.cellHeight,
                        (c % t.cellColumns) * t.cellWidth, k);
      ++found;
    }
    fitSegment(t.labelPoints[k], t.labelWeights[k], t.labelPointCounts[k], &out[k]);
  }
  // A refit changes a segment's line and may make it collinear with one refused before, so passes
  // repeat until none merges. Each merge empties a slot for good, which ends the loop.
  for (bool merged = true; merged;) {
    merged = false;
    for (int i = 0; i < slots; ++i) {
      if (t.labelPointCounts[i] == 0) continue;
      const Segment& s = out[i];
      float len = std::sqrt((s.x2 - s.x1) * (s.x2 - s.x1) + (s.y2 - s.y1) * (s.y2 - s.y1));
      if (!(len > 0)) continue;
      const float d[2] = {(s.x2 - s.x1) / len, (s.y2 - s.y1) / len};
      const float m[2] = {(s.x1 + s.x2) * 0.5f, (s.y1 + s.y2) * 0.5f};
      bool took = false;
      for (int j = i + 1; j < slots; ++j) {
        const int ni = t.labelPointCounts[i], nj = t.labelPointCounts[j];
        // d and m stay those of the fit before this scan; points taken from earlier j count only
        // after the refit below.
        if (nj == 0 || !isCollinear(out[j], d, m)) continue;
        if (ni + nj > t.slotCapacity) continue; // no room: keep both
        std::memcpy(t.labelPoints[i] + ni, t.labelPoints[j], sizeof(float[2]) * size_t(nj));
        std::memcpy(t.labelWeights[i] + ni, t.labelWeights[j], size_t(nj));
        t.labelPointCounts[i] = ni + nj;
        t.labelPointCounts[j] = 0;
        took = true;
      }
      if (took) {
        fitSegment(t.labelPoints[i], t.labelWeights[i], t.labelPointCounts[i], &out[i]);
        merged = true;
      }
    }
  }
  // The squared diagonal of a cell: for 10 x 10 cells 200, so a segment must be longer than about
  // 14.1 pixels.
  const float minLen2 = float(t.cellWidth * t.cellWidth + t.cellHeight * t.cellHeight);
  int kept = 0;
  for (int k = 0; k < slots; ++k) {
    if (t.labelPointCounts[k] == 0) continue;
    const Segment& s = out[k];
    if ((s.x2 - s.x1) * (s.x2 - s.x1) + (s.y2 - s.y1) * (s.y2 - s.y1) <= minLen2) continue;
    // Compacts in place: kept never exceeds k, so no segment still to be read is overwritten.
    Segment keep = s;
    out[kept].x1 = keep.x1, out[kept].y1 = keep.y1, out[kept].x2 = keep.x2, out[kept].y2 = keep.y2;
    ++kept;
  }
  return kept;
}

int extractSegments(const uint8_t* edges, float ratio, Segment out[], float cosFactor) {
  Tracker& t = tracker;
  if (!t.cellLabels || !edges || !out) return 0;
  const int cw = t.cellWidth, ch = t.cellHeight, W = t.frameWidth, H = t.frameHeight;
  // File-wide state that isCollinear also reads; it stays in force until the next call.
  collinearityCos = baseCollinearityCos * cosFactor;
  const int cells = t.cellColumns * t.cellRows;
  // The whole grid is cleared, so the skipped border cells of every row read 0.
  std::memset(t.cellLabels, 0, sizeof(int) * size_t(cells));
  // Labels start at 1 and each cell could open its own, hence one entry more than there are cells.
  std::memset(t.labelCellCounts, 0, sizeof(int) * size_t(cells + 1));
  static Moments cellMoments[4096];
  if (cells > 4096) return 0;
  int next = 1;
  // Leaving out the border cells keeps all the neighbour indices below inside the grid.
  for (int y0 = ch; y0 < H - ch; y0 += ch) {
    for (int x0 = cw; x0 < W - cw; x0 += cw) {
      const int c = cellIndex(x0, y0);
      Moments& m = cellMoments[c];
      // The array is static and still holds the previous call's sums. Cells not visited this time
      // keep them, but their label is 0, so they are never read as neighbours.
      m = Moments{};
      addCell(edges, x0, y0, &m);
      float dx, dy;
      if (!direction(m, ratio, minCellWeight, &dx, &dy)) continue;
      // Neighbours already visited: upper-left (for directions leaning
      // right), above, upper-right (leaning left), left.
      const int tries[4][3] = {{-1, -1, dx >= 0}, {0, -1, 1}, {1, -1, dx <= 0}, {-1, 0, 1}};
      int label = 0;
      for (const auto& n : tries) {
        if (!n[2]) continue;
        const int nc = c + n[1] * t.cellColumns + n[0];
        const int nl = t.cellLabels[nc];
        if (nl == 0) continue;
        float u, v;
        // The two cells together must still look like one line, and that line must agree with this
        // cell's own direction.
        if (!direction(sum(m, cellMoments[nc]), ratio, 0, &u, &v)) continue;
        if (u * dx + v * dy > collinearityCos) {
          label = nl;
          break;
        }
      }
      // The first neighbour that fits gives its label, and labels are never joined here; two runs
      // that meet stay apart until segmentsFromLabels merges their segments.
      if (label == 0) label = next++;
      t.cellLabels[c] = label;
      t.labelCellCounts[label]++;
    }
  }
  // Counts all runs opened, single cells included; fewer than four give no segments at all.
  if (next - 1 < 4) return 0;
  return segmentsFromLabels(edges, next, out);
}
