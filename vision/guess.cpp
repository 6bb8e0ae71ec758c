// First guesses of the pattern's placement (see guess.h). Everything here
// is cheap: a few hundred thousand arithmetic steps for a frame, whatever
// the clutter, since only the longest segments of each family take part.
#include "vision/guess.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "vision/homography.h"
#include "vision/plane_math.h"
#include "vision/state.h"
#include "vision/tuning.h"

namespace {

enum {
  MAX_FAMILY = 10,
  MAX_VALUES = MODEL_MAX_LINES,
  KEEP_1D = 20,
  KEEP_WIDE = 64,
  MAX_CANDIDATES = 1024,
  TWO_LINE_LABELLINGS = 6 * 2 * MODEL_MAX_LINES
};

// The model's coordinates across each family: class 0 are the lines along
// x (their y), class 1 the lines along y (their x).
int modelValues(const LineModel* model, int cls, double* out) {
  int k = 0;
  for (int L = 0; L < model->lineCount; ++L) {
    const Segment& s = model->lines[L];
    const bool alongX = std::fabs(s.y2 - s.y1) < modelAxisTolerance,
               alongY = std::fabs(s.x2 - s.x1) < modelAxisTolerance;
    if (alongX == alongY || (cls == 0) != alongX) continue;
    const double v = cls == 0 ? s.y1 : s.x1;
    bool seen = false;
    for (int i = 0; i < k && !seen; ++i)
      seen = std::fabs(out[i] - v) < 1e-4;
    if (!seen && k < MAX_VALUES) out[k++] = v;
  }
  std::sort(out, out + k);
  return k;
}

double length(const Segment& s) {
  return std::hypot(double(s.x2 - s.x1), double(s.y2 - s.y1));
}

// Direction in [0, pi).
double direction(const Segment& s) {
  double a = std::atan2(double(s.y2 - s.y1), double(s.x2 - s.x1));
  if (a < 0) a += M_PI;
  if (a >= M_PI) a -= M_PI;
  return a;
}

double angleBetween(double a, double b) {
  double d = std::fabs(a - b);
  return d > M_PI / 2 ? M_PI - d : d;
}

// One family: its segments across a transversal, sorted by position.
struct Family {
  int m;
  Segment rep[MAX_FAMILY]; // the line: its pieces' two farthest ends
  double t[MAX_FAMILY], w[MAX_FAMILY];
  double tol[MAX_FAMILY]; // how far (px) the position may be off
};

double lineGap(const Segment& line, double x, double y) {
  const double dx = line.x2 - line.x1, dy = line.y2 - line.y1;
  return std::fabs(dx * (y - line.y1) - dy * (x - line.x1)) / std::hypot(dx, dy);
}

// Whether two pieces lie on one line: the ends of the shorter near the
// longer's line.
bool oneLine(const Segment& a, const Segment& b) {
  const Segment& lng = length(a) >= length(b) ? a : b;
  const Segment& sht = &lng == &a ? b : a;
  return lineGap(lng, sht.x1, sht.y1) < guessOneLineGap &&
         lineGap(lng, sht.x2, sht.y2) < guessOneLineGap;
}

// The segment between the two farthest of the four ends.
Segment span(const Segment& a, const Segment& b) {
  const double p[4][2] = {{a.x1, a.y1}, {a.x2, a.y2}, {b.x1, b.y1}, {b.x2, b.y2}};
  int bi = 0, bj = 1;
  double best = -1;
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) {
      const double d = std::hypot(p[i][0] - p[j][0], p[i][1] - p[j][1]);
      if (d > best) best = d, bi = i, bj = j;
    }
  return Segment{float(p[bi][0]), float(p[bi][1]), float(p[bj][0]), float(p[bj][1]), 1};
}

// Positions of the family's segments (given longest first) along the
// transversal line `across`; lines too close to its direction, and a
// second segment of a line already placed, are left out.
void placeAlong(const Segment* segs, const int* members, int count, const Segment& across,
                Family* f) {
  f->m = 0;
  const double ax = across.x1, ay = across.y1;
  const double len = length(across), ux = (across.x2 - ax) / len, uy = (across.y2 - ay) / len;
  // The position of line s along `across`: a + t u on s's line.
  auto position = [&](const Segment& s, double* t) {
    const double sx = s.x2 - s.x1, sy = s.y2 - s.y1, sl = length(s);
    const double cross = ux * sy - uy * sx; // sin of the angle times sl
    if (!(std::fabs(cross) > guessMinCrossingSine * sl)) return false;
    *t = ((s.x1 - ax) * sy - (s.y1 - ay) * sx) / cross;
    return std::isfinite(*t) && std::fabs(*t) < 5000;
  };
  // A short piece's direction is known to a degree or so: its line's
  // crossing far from it is known the less well the farther it is.
  auto tolerance = [&](const Segment& s, double t) {
    const double cx = ax + t * ux, cy = ay + t * uy;
    const double mx = 0.5 * (s.x1 + s.x2), my = 0.5 * (s.y1 + s.y2), l = length(s);
    const double d = std::fmax(0.0, std::hypot(cx - mx, cy - my) - 0.5 * l);
    return std::fmin(guessPositionTol + guessToleranceGrowth * d / l,
                     guessToleranceCap * guessPositionTol);
  };
  for (int c = 0; c < count; ++c) {
    const Segment& s = segs[members[c]];
    double t;
    if (!position(s, &t)) continue;
    // A line broken at crossings comes in pieces: they become one, whose
    // direction the whole span fixes.
    int same = -1;
    for (int i = 0; i < f->m && same < 0; ++i)
      if (std::fabs(f->t[i] - t) < guessSamePosition && oneLine(f->rep[i], s)) same = i;
    if (same >= 0) {
      const Segment joined = span(f->rep[same], s);
      double tj;
      if (!position(joined, &tj)) continue;
      f->rep[same] = joined;
      f->t[same] = tj;
      f->tol[same] = tolerance(joined, tj);
      f->w[same] += length(s);
      continue;
    }
    if (f->m == MAX_FAMILY) continue;
    f->rep[f->m] = s;
    f->t[f->m] = t;
    f->tol[f->m] = tolerance(s, t);
    f->w[f->m] = length(s);
    ++f->m;
  }
  // Sort by position, carrying the rest.
  for (int i = 1; i < f->m; ++i)
    for (int j = i; j > 0 && f->t[j] < f->t[j - 1]; --j) {
      std::swap(f->t[j], f->t[j - 1]);
      std::swap(f->w[j], f->w[j - 1]);
      std::swap(f->rep[j], f->rep[j - 1]);
      std::swap(f->tol[j], f->tol[j - 1]);
    }
}

// A labelling of one family: value index per position (-1: none).
struct Labels1D {
  int value[MAX_FAMILY];
  int matched;
  double weight, residual;
};

bool better1D(const Labels1D& a, const Labels1D& b) {
  if (a.matched != b.matched) return a.matched > b.matched;
  if (a.weight != b.weight) return a.weight > b.weight;
  return a.residual < b.residual;
}

bool det3Solve(const double A[3][3], const double r[3], double x[3]) {
  return solve3x3(A, r, x) && std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]);
}

// The best few labellings of the family's positions by the model values
// v[0..k-1]: every three positions matched to three values (in order, either
// way round) fix a projective map, which must keep the whole model in front
// of the camera; positions within guessPositionTol of a mapped value confirm it.
int match1D(const Family& f, const double* v, int k, Labels1D* keep, int keepMax) {
  int kept = 0;
  const int m = f.m;
  if (m < 2 || k < 2) return 0;
  // Two positions fix nothing: each way of giving them two values stands.
  if (m == 2 || k == 2) {
    for (int p = 0; p < k; ++p)
      for (int q = 0; q < k; ++q) {
        if (p == q || kept >= keepMax) continue;
        Labels1D l{};
        for (int s = 0; s < m; ++s)
          l.value[s] = -1;
        l.value[0] = p, l.value[m - 1] = q;
        l.matched = 2;
        l.weight = f.w[0] + f.w[m - 1];
        keep[kept++] = l;
      }
    return kept;
  }
  const double vmin = v[0], vmax = v[k - 1];
  for (int i = 0; i < m; ++i)
    for (int j = i + 1; j < m; ++j)
      for (int l = j + 1; l < m; ++l)
        for (int p = 0; p < k; ++p)
          for (int q = p + 1; q < k; ++q)
            for (int r = q + 1; r < k; ++r)
              for (int o = 0; o < 2; ++o) {
                const int vi = o ? r : p, vl = o ? p : r;
                const double pv[3] = {v[vi], v[q], v[vl]}, pt[3] = {f.t[i], f.t[j], f.t[l]};
                double A[3][3], rhs[3], x[3];
                for (int e = 0; e < 3; ++e) {
                  A[e][0] = pv[e], A[e][1] = 1, A[e][2] = -pv[e] * pt[e];
                  rhs[e] = pt[e];
                }
                if (!det3Solve(A, rhs, x)) continue;
                const double d0 = x[2] * vmin + 1, d1 = x[2] * vmax + 1;
                if (!(d0 * d1 > 0)) continue;
                const double lo = std::fmin(std::fabs(d0), std::fabs(d1)),
                             hi = std::fmax(std::fabs(d0), std::fabs(d1));
                if (!(lo * guessMaxDepthRatio >= hi)) continue;
                double mv[MAX_VALUES];
                for (int u = 0; u < k; ++u)
                  mv[u] = (x[0] * v[u] + x[1]) / (x[2] * v[u] + 1);
                Labels1D cand{};
                bool usedValue[MAX_VALUES] = {};
                // A map that cannot match as many positions as the last one
                // kept is given up as soon as that shows.
                const int need = kept == keepMax ? keep[kept - 1].matched : 3;
                bool hopeless = false;
                for (int s = 0; s < m; ++s) {
                  if (cand.matched + (m - s) < need) {
                    hopeless = true;
                    break;
                  }
                  int bestU = -1;
                  double bestD = f.tol[s];
                  for (int u = 0; u < k; ++u) {
                    const double d = std::fabs(f.t[s] - mv[u]);
                    if (!usedValue[u] && d < bestD) bestD = d, bestU = u;
                  }
                  cand.value[s] = bestU;
                  if (bestU < 0) continue;
                  usedValue[bestU] = true;
                  ++cand.matched;
                  cand.weight += f.w[s];
                  cand.residual += bestD * bestD / (f.tol[s] * f.tol[s]);
                }
                if (hopeless || cand.matched < 3) continue;
                if (kept == keepMax && !better1D(cand, keep[kept - 1])) continue;
                bool dup = false;
                for (int e = 0; e < kept && !dup; ++e)
                  dup = std::memcmp(keep[e].value, cand.value, sizeof(int) * size_t(m)) == 0;
                if (dup) continue;
                int at = kept < keepMax ? kept++ : kept - 1;
                for (; at > 0 && better1D(cand, keep[at - 1]); --at)
                  keep[at] = keep[at - 1];
                keep[at] = cand;
              }
  return kept;
}

struct Candidate {
  Homography H;
  int supported;
  double support;
};

bool projectPoint(const Homography& H, double x, double y, double* u, double* v, double* w) {
  const float* h = H.h;
  *w = h[6] * x + h[7] * y + h[8];
  if (!(std::fabs(*w) > 1e-12)) return false;
  *u = (h[0] * x + h[1] * y + h[2]) / *w;
  *v = (h[3] * x + h[4] * y + h[5]) / *w;
  return std::isfinite(*u) && std::isfinite(*v) && std::fabs(*u) < 1e6 && std::fabs(*v) < 1e6;
}

bool sameProjection(const LineModel* model, const Homography& a, const Homography& b) {
  const double xs[2] = {model->minX, model->maxX}, ys[2] = {model->minY, model->maxY};
  for (double x : xs)
    for (double y : ys) {
      double ua, va, wa, ub, vb, wb;
      if (!projectPoint(a, x, y, &ua, &va, &wa) || !projectPoint(b, x, y, &ub, &vb, &wb))
        return false;
      if (std::hypot(ua - ub, va - vb) > guessSamePlacement) return false;
    }
  return true;
}

} // namespace

double placementSupport(const LineModel* model, const Homography& H, const Segment* segs, int n,
                        int* linesSupported) {
  *linesSupported = 0;
  const double W = tracker.frameWidth > 0 ? tracker.frameWidth : VISION_FRAME_WIDTH;
  const double Hh = tracker.frameHeight > 0 ? tracker.frameHeight : VISION_FRAME_HEIGHT;
  double cu, cv, cw;
  if (!projectPoint(H, 0.5 * (model->minX + model->maxX), 0.5 * (model->minY + model->maxY), &cu,
                    &cv, &cw))
    return -1;
  double total = 0, covered = 0;
  for (int L = 0; L < model->lineCount; ++L) {
    const Segment& s = model->lines[L];
    double ax, ay, aw, bx, by, bw;
    if (!projectPoint(H, s.x1, s.y1, &ax, &ay, &aw) || !projectPoint(H, s.x2, s.y2, &bx, &by, &bw))
      return -1;
    if (!(aw * cw > 0 && bw * cw > 0)) return -1;
    double t0, t1;
    if (!clipToBox(3, W - 4, Hh - 4, ax, ay, bx, by, &t0, &t1)) continue;
    const double full = std::hypot(bx - ax, by - ay), inView = (t1 - t0) * full;
    if (!(inView >= 20)) continue;
    const double ux = (bx - ax) / full, uy = (by - ay) / full;
    const double lo = t0 * full, hi = t1 * full;
    double got = 0;
    for (int k = 0; k < n; ++k) {
      const Segment& g = segs[k];
      const double e1 = ux * (g.y1 - ay) - uy * (g.x1 - ax),
                   e2 = ux * (g.y2 - ay) - uy * (g.x2 - ax);
      if (!(std::fabs(e1) < guessSupportGap && std::fabs(e2) < guessSupportGap)) continue;
      const double p1 = ux * (g.x1 - ax) + uy * (g.y1 - ay),
                   p2 = ux * (g.x2 - ax) + uy * (g.y2 - ay);
      const double a = std::fmax(std::fmin(p1, p2), lo), b = std::fmin(std::fmax(p1, p2), hi);
      if (b > a) got += b - a;
    }
    got = std::fmin(got, inView);
    total += inView;
    covered += got;
    if (got >= guessLineSupport * inView) ++*linesSupported;
  }
  return total > 0 ? covered / total : 0;
}

int guessPlacements(const LineModel* model, const Segment* segs, int n, Homography out[],
                    int maxOut) {
  if (!model || !segs || n <= 0 || maxOut <= 0 || model->lineCount > MODEL_MAX_LINES) return 0;
  double values[2][MAX_VALUES];
  const int nv[2] = {modelValues(model, 0, values[0]), modelValues(model, 1, values[1])};
  if (nv[0] < 2 || nv[1] < 2) return 0;

  // The long segments, longest first.
  int order[VISION_MAX_SEGMENTS], count = 0;
  for (int k = 0; k < n && k < VISION_MAX_SEGMENTS; ++k)
    if (length(segs[k]) >= guessMinLength) order[count++] = k;
  std::stable_sort(order, order + count,
                   [&](int a, int b) { return length(segs[a]) > length(segs[b]); });
  if (count < 4) return 0;

  // The two directions that carry the most length (each segment counts
  // within guessBinSpread of its own), guessFamilySeparation apart at least.
  const int BINS = 36;
  double hist[BINS] = {};
  const double spread = M_PI / (180 / guessBinSpread), apart = M_PI / (180 / guessFamilySeparation),
               reach = M_PI * guessFamilyReach / 180;
  for (int c = 0; c < count; ++c) {
    const double a = direction(segs[order[c]]), l = length(segs[order[c]]);
    for (int b = 0; b < BINS; ++b) {
      const double d = angleBetween(a, (b + 0.5) * M_PI / BINS);
      if (d < spread) hist[b] += l * (1 - d / spread);
    }
  }
  int bestA = 0;
  for (int b = 1; b < BINS; ++b)
    if (hist[b] > hist[bestA]) bestA = b;
  const double dirA = (bestA + 0.5) * M_PI / BINS;
  int bestB = -1;
  for (int b = 0; b < BINS; ++b)
    if (angleBetween((b + 0.5) * M_PI / BINS, dirA) >= apart &&
        (bestB < 0 || hist[b] > hist[bestB]))
      bestB = b;
  if (bestB < 0 || !(hist[bestB] > 0)) return 0;
  const double dirB = (bestB + 0.5) * M_PI / BINS;
  int famA[VISION_MAX_SEGMENTS], famB[VISION_MAX_SEGMENTS], na = 0, nb = 0;
  for (int c = 0; c < count; ++c) {
    const double a = direction(segs[order[c]]);
    const double da = angleBetween(a, dirA), db = angleBetween(a, dirB);
    if (da <= db && da < reach) famA[na++] = order[c];
    if (db < da && db < reach) famB[nb++] = order[c];
  }
  if (na < 2 || nb < 2) return 0;
  // Across each family, the line of the other where its positions spread
  // the most: the farther from the family's vanishing point, the less one
  // pixel of error confuses two lines.
  auto extent = [](const Family& f) { return f.m >= 2 ? f.t[f.m - 1] - f.t[0] : 0.0; };
  Family A{}, B{};
  for (int c = 0; c < 5 && c < nb; ++c) {
    Family f;
    placeAlong(segs, famA, na, segs[famB[c]], &f);
    if (c == 0 || (f.m >= A.m && extent(f) > extent(A))) A = f;
  }
  for (int c = 0; c < 5 && c < na; ++c) {
    Family f;
    placeAlong(segs, famB, nb, segs[famA[c]], &f);
    if (c == 0 || (f.m >= B.m && extent(f) > extent(B))) B = f;
  }
  if (A.m < 2 || B.m < 2) return 0;

  Candidate cands[MAX_CANDIDATES];
  int nc = 0;
  // The homography of two families' labellings, kept when the segments
  // cover enough of the model it projects.
  auto tryPair = [&](int clsA, const Labels1D& la, const Labels1D& lb) {
    const int clsB = 1 - clsA;
    if (nc >= MAX_CANDIDATES) return;
    Point img[MAX_FAMILY * MAX_FAMILY], mdl[MAX_FAMILY * MAX_FAMILY];
    int np = 0;
    for (int s = 0; s < A.m; ++s) {
      if (la.value[s] < 0) continue;
      for (int r = 0; r < B.m; ++r) {
        if (lb.value[r] < 0) continue;
        float x, y;
        if (!lineIntersection(A.rep[s], B.rep[r], &x, &y)) continue;
        const double va = values[clsA][la.value[s]], vb = values[clsB][lb.value[r]];
        img[np] = Point{x, y, 1};
        mdl[np] = clsA == 0 ? Point{float(vb), float(va), 1} : Point{float(va), float(vb), 1};
        ++np;
      }
    }
    if (np < 4) return;
    Candidate c{};
    if (!fitHomography(&c.H, np, mdl, img)) return;
    // Once more without the pairs the first fit leaves far off: an
    // intersection far from both pieces carries their direction's error.
    int kept = 0;
    for (int e = 0; e < np; ++e) {
      double u, v, w;
      if (projectPoint(c.H, mdl[e].x, mdl[e].y, &u, &v, &w) &&
          (u - img[e].x) * (u - img[e].x) + (v - img[e].y) * (v - img[e].y) <
              guessRefitGap * guessRefitGap)
        img[kept] = img[e], mdl[kept] = mdl[e], ++kept;
    }
    // A labelling whose own crossings the fit leaves mostly far off is not
    // worth the support measure.
    if (2 * kept < np) return;
    if (kept >= 6 && kept < np && !fitHomography(&c.H, kept, mdl, img)) return;
    for (float h : c.H.h)
      if (!std::isfinite(h)) return;
    c.support = placementSupport(model, c.H, segs, n, &c.supported);
    if (!(c.support >= guessMinSupport) || c.supported < guessMinLinesSupported) return;
    cands[nc++] = c;
  };
  // Labellings of two positions of a family, its four heaviest only, as
  // two neighbouring lines (a strip of the pattern at the frame's edge) or,
  // with `neighbours` false, only as the family's two outer lines (of a far
  // pattern's family only the frame may show, the lines between lying too
  // close to the crossings to be found). The other family's map and those
  // two fix the placement.
  auto twoLineLabellings = [&](const Family& f, int k, bool neighbours, Labels1D* found) {
    int heavy[MAX_FAMILY];
    for (int s = 0; s < f.m; ++s)
      heavy[s] = s;
    std::stable_sort(heavy, heavy + f.m, [&](int a, int b) { return f.w[a] > f.w[b]; });
    const int nh = f.m < 4 ? f.m : 4;
    int made = 0;
    for (int a = 0; a < nh; ++a)
      for (int b = 0; b < nh; ++b) {
        if (heavy[a] >= heavy[b]) continue;
        for (int p = 0; p < k; ++p)
          for (int q = 0; q < k; ++q) {
            const bool outer = (p == 0 && q == k - 1) || (p == k - 1 && q == 0);
            const bool next = neighbours && std::abs(p - q) == 1;
            if ((!outer && !next) || made >= TWO_LINE_LABELLINGS) continue;
            Labels1D l{};
            for (int s = 0; s < f.m; ++s)
              l.value[s] = -1;
            l.value[heavy[a]] = p, l.value[heavy[b]] = q;
            l.matched = 2;
            found[made++] = l;
          }
      }
    return made;
  };
  Labels1D two[TWO_LINE_LABELLINGS];
  for (int clsA = 0; clsA < 2; ++clsA) {
    const int clsB = 1 - clsA;
    Labels1D la[KEEP_WIDE], lb[KEEP_WIDE];
    const int wa = match1D(A, values[clsA], nv[clsA], la, KEEP_WIDE);
    const int wb = match1D(B, values[clsB], nv[clsB], lb, KEEP_WIDE);
    const int ka = wa < KEEP_1D ? wa : KEEP_1D, kb = wb < KEEP_1D ? wb : KEEP_1D;
    for (int i = 0; i < ka; ++i)
      for (int j = 0; j < kb; ++j)
        tryPair(clsA, la[i], lb[j]);
    // A family matched whole, or nearly: its two best labellings also with
    // the other family's weaker ones. There, long clutter beside the
    // pattern (a paper edge, a cable) outweighs the short lines of a
    // pattern partly out of view, and the true labelling comes late.
    for (int i = 0; i < 2 && i < ka && la[i].matched >= guessWholeFamily; ++i)
      for (int j = kb; j < wb; ++j)
        tryPair(clsA, la[i], lb[j]);
    for (int j = 0; j < 2 && j < kb && lb[j].matched >= guessWholeFamily; ++j)
      for (int i = ka; i < wa; ++i)
        tryPair(clsA, la[i], lb[j]);
    // A family that matches most of its lines: its two best labellings
    // with two lines of the other family, the rest with the other's frame.
    for (int i = 0;
         i < ka && la[0].matched >= guessWholeFamily && la[i].matched >= guessWholeFamily; ++i) {
      const int nt = twoLineLabellings(B, nv[clsB], i < 2, two);
      for (int j = 0; j < nt; ++j)
        tryPair(clsA, la[i], two[j]);
    }
    for (int j = 0;
         j < kb && lb[0].matched >= guessWholeFamily && lb[j].matched >= guessWholeFamily; ++j) {
      const int nt = twoLineLabellings(A, nv[clsA], j < 2, two);
      for (int i = 0; i < nt; ++i)
        tryPair(clsA, two[i], lb[j]);
    }
  }
  std::stable_sort(cands, cands + nc, [](const Candidate& a, const Candidate& b) {
    if (a.supported != b.supported) return a.supported > b.supported;
    return a.support > b.support;
  });
  int written = 0;
  for (int c = 0; c < nc && written < maxOut; ++c) {
    bool dup = false;
    for (int e = 0; e < written && !dup; ++e)
      dup = sameProjection(model, out[e], cands[c].H);
    if (!dup) out[written++] = cands[c].H;
  }
  return written;
}
