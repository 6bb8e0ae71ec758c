// Tracking by the whole model (see track_model.h). Each line is measured
// across its projection at places a pixel or a few apart: the Laplacian of
// the smoothed picture is read bilinearly along the normal, the nearest
// ridge above the threshold is located to a fraction of a pixel, and a line
// is fitted to those points with outliers (clutter, a crossing pen)
// dropped. The line's ends come from the projection, so they neither drift
// nor shrink. Points near a crossing model line are left out: the other
// line's ridge would pull the fit.
#include "vision/track_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vision/contrast.h"
#include "vision/edges.h"
#include "vision/homography.h"
#include "vision/plane_math.h"
#include "vision/state.h"
#include "vision/tracking.h"

namespace {

// Whether measureLine may take wide crests (lines smeared by motion blur),
// and whether the caller expects them.
bool wideCrests = false;
bool blurExpected = false;

enum { MAX_SAMPLES = 1024 };

// The two passes' bands and the narrow pass's sampling are in tuning.h: a
// long line is measured at between trackLongLine / 2 and trackLongLine
// places, which fix it as well as all of them would; a measurement that
// needs the check's full margin is made the long way.
const float firstBand = trackFirstBand, secondBand = trackSecondBand, minLength = trackMinLength;
const int minSamples = trackMinSamples;
const int longLine = trackLongLine;
const double predictionHeld = trackPredictionHeld;
const double cleanWorst = trackCleanWorst;

struct Projected {
  bool front;            // both ends in front of the camera
  double ax, ay, bx, by; // the whole projected model line
  bool inView;
  double cx1, cy1, cx2, cy2; // clipped to the measurable area
};

bool project(const Homography& H, double x, double y, double* u, double* v) {
  const float* h = H.h;
  const double w = h[6] * x + h[7] * y + h[8];
  if (!(std::fabs(w) > 1e-12)) return false;
  *u = (h[0] * x + h[1] * y + h[2]) / w;
  *v = (h[3] * x + h[4] * y + h[5]) / w;
  return std::isfinite(*u) && std::isfinite(*v) && std::fabs(*u) < 1e6 && std::fabs(*v) < 1e6;
}

// a-b clipped to [lo, hiX] x [lo, hiY].
bool clip(double lo, double hiX, double hiY, double& ax, double& ay, double& bx, double& by) {
  double t0, t1;
  if (!clipToBox(lo, hiX, hiY, ax, ay, bx, by, &t0, &t1)) return false;
  const double dx = bx - ax, dy = by - ay;
  const double nax = ax + t0 * dx, nay = ay + t0 * dy;
  bx = ax + t1 * dx, by = ay + t1 * dy;
  ax = nax, ay = nay;
  return true;
}

void projectModel(const LineModel* model, const Homography& H, Projected* out) {
  const double W = tracker.frameWidth, Hh = tracker.frameHeight, m = trackFrameMargin;
  for (int L = 0; L < model->lineCount; ++L) {
    Projected& p = out[L];
    const Segment& s = model->lines[L];
    p.inView = false;
    // Both ends must be in front: w has the same sign as at the model's centre.
    const float* h = H.h;
    const double cw =
        h[6] * 0.5 * (model->minX + model->maxX) + h[7] * 0.5 * (model->minY + model->maxY) + h[8];
    const double w1 = h[6] * s.x1 + h[7] * s.y1 + h[8], w2 = h[6] * s.x2 + h[7] * s.y2 + h[8];
    p.front = w1 * cw > 0 && w2 * cw > 0 && project(H, s.x1, s.y1, &p.ax, &p.ay) &&
              project(H, s.x2, s.y2, &p.bx, &p.by);
    if (!p.front) continue;
    p.cx1 = p.ax, p.cy1 = p.ay, p.cx2 = p.bx, p.cy2 = p.by;
    if (!clip(m, W - 1 - m, Hh - 1 - m, p.cx1, p.cy1, p.cx2, p.cy2)) continue;
    p.inView = std::hypot(p.cx2 - p.cx1, p.cy2 - p.cy1) >= minLength;
  }
}

double segmentDistance2(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  const double ex = px - (ax + t * dx), ey = py - (ay + t * dy);
  return ex * ex + ey * ey;
}

// The Laplacian of the smoothed picture (the edge pass's own), read
// bilinearly; false outside.
const int16_t* lapImage = nullptr;
[[gnu::always_inline]] inline bool laplacianAt(double x, double y, double* out) {
  const int W = tracker.frameWidth, H = tracker.frameHeight;
  if (!(x >= 1 && y >= 1)) return false;
  const int x0 = int(x), y0 = int(y); // floor, both positive
  if (x0 + 1 > W - 2 || y0 + 1 > H - 2) return false;
  const double fx = x - x0, fy = y - y0;
  const int16_t* p = lapImage + size_t(y0) * W + x0;
  *out = (1 - fy) * ((1 - fx) * p[0] + fx * p[1]) + fy * ((1 - fx) * p[W] + fx * p[W + 1]);
  return true;
}

struct LineFit {
  bool ok;
  int samples; // places along the line clear of crossing lines
  Segment seg;
  double nx, ny, c; // the fitted line: nx x + ny y + c = 0, unit normal
};

// Measures model line L across its projection p; other lines' projections
// mark the places left out.
LineFit measureLine(const LineModel* model, const Projected* proj, int L, double band,
                    double threshold) {
  LineFit fit{};
  const Projected& p = proj[L];
  const double dx = p.cx2 - p.cx1, dy = p.cy2 - p.cy1, len = std::hypot(dx, dy);
  const double ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
  const double keepOut = band + trackCrossingKeepOut;
  static double qx[MAX_SAMPLES], qy[MAX_SAMPLES], wx[MAX_SAMPLES], wy[MAX_SAMPLES];
  int nw = 0;
  bool used[MAX_SAMPLES];
  int samples = 0, n = 0;
  // The wide pass only has to catch the motion: it reads every other
  // place along the line, a profile point per pixel; the narrow pass
  // measures at half-pixel steps across, every place of a short line and
  // enough places of a long one.
  const bool coarse = band > secondBand;
  const int steps = int(len);
  int step = steps > MAX_SAMPLES ? steps / MAX_SAMPLES + 1 : 1;
  const int along = coarse ? 2 : 1 + steps / longLine;
  step *= along;
  // The lines that may come near: each with the stretch of the places
  // along this one within its box widened by a little more than keepOut,
  // outside which it cannot be nearer than keepOut.
  int nearLine[MODEL_MAX_LINES];
  double nearFrom[MODEL_MAX_LINES], nearTo[MODEL_MAX_LINES];
  int nearCount = 0;
  for (int j = 0; j < model->lineCount; ++j) {
    if (j == L || model->relations[L][j] == 0 || !proj[j].front) continue;
    const Projected& q = proj[j];
    const double r = keepOut + 0.01;
    double t0 = -1e300, t1 = 1e300;
    auto slab = [&](double from, double u, double lo, double hi) {
      if (std::fabs(u) < 1e-9) {
        if (from < lo || from > hi) t0 = 1, t1 = 0;
        return;
      }
      double a = (lo - from) / u, b = (hi - from) / u;
      if (a > b) std::swap(a, b);
      t0 = std::fmax(t0, a), t1 = std::fmin(t1, b);
    };
    slab(p.cx1, ux, std::fmin(q.ax, q.bx) - r, std::fmax(q.ax, q.bx) + r);
    slab(p.cy1, uy, std::fmin(q.ay, q.by) - r, std::fmax(q.ay, q.by) + r);
    if (!(t0 <= t1)) continue;
    nearLine[nearCount] = j, nearFrom[nearCount] = t0 - 1, nearTo[nearCount] = t1 + 1;
    ++nearCount;
  }
  for (int k = 0; k < steps; k += step) {
    const double t = k + 0.5, sx = p.cx1 + t * ux, sy = p.cy1 + t * uy;
    bool near = false;
    for (int i = 0; i < nearCount && !near; ++i) {
      if (t < nearFrom[i] || t > nearTo[i]) continue;
      const Projected& q = proj[nearLine[i]];
      near = segmentDistance2(sx, sy, q.ax, q.ay, q.bx, q.by) < keepOut * keepOut;
    }
    if (near) continue;
    ++samples;
    // The profile across the line; the ridge nearest the prediction. It is
    // read from the middle outwards, only as far as that ridge needs.
    enum { MAXP = 64 };
    double v[MAXP];
    signed char state[MAXP]; // 0 unread, 1 read, -1 outside the picture
    const double across = coarse ? 1.0 : 0.5;
    const int half = int(band / across), np = 2 * half + 1;
    if (np > MAXP) continue;
    // The threshold where this place lies: lower where the light is weak.
    const double thr = threshold > 0 ? threshold : double(contrastThresholdAt(sx, sy));
    std::memset(state, 0, size_t(np));
    auto at = [&](int i) {
      if (!state[i]) {
        const double o = (i - half) * across;
        state[i] = laplacianAt(sx + o * nx, sy + o * ny, &v[i]) ? 1 : -1;
      }
      return state[i] == 1;
    };
    // A crest: a local maximum at the threshold. A thin line's response
    // is a pixel or two wide, so a crest that falls between two places
    // reads well under its height at both: a maximum of half the
    // threshold or more is also read half a place to each side.
    auto ridge = [&](int i) {
      if (i < 1 || i + 1 >= np || !at(i) || v[i] < 0.5 * thr) return false;
      if (!(at(i - 1) && at(i + 1) && v[i] >= v[i - 1] && v[i] >= v[i + 1])) return false;
      if (v[i] >= thr) return true;
      const double o = (i - half) * across, side = v[i - 1] >= v[i + 1] ? -0.5 : 0.5;
      double between;
      return laplacianAt(sx + (o + side * across) * nx, sy + (o + side * across) * ny, &between) &&
             between >= thr;
    };
    int bestI = -1;
    for (int d = 0; d <= half && bestI < 0; ++d) {
      if (ridge(half - d))
        bestI = half - d;
      else if (d > 0 && ridge(half + d))
        bestI = half + d;
    }
    if (n >= MAX_SAMPLES) continue;
    if (bestI < 0) {
      // No sharp crest: a line smeared by motion blur is a wide one.
      double o;
      if (wideCrests && nw < MAX_SAMPLES && contrastWideCrest(sx, sy, nx, ny, band, &o))
        wx[nw] = sx + o * nx, wy[nw] = sy + o * ny, ++nw;
      continue;
    }
    // Parabola through the peak and its neighbours.
    const double a = v[bestI - 1], b = v[bestI], c = v[bestI + 1], den = a - 2 * b + c;
    double off = den < 0 ? 0.5 * (a - c) / den : 0;
    off = off < -0.5 ? -0.5 : (off > 0.5 ? 0.5 : off);
    const double o = (bestI - half + off) * across;
    // A line, not the edge of a shadow or of a wide object.
    if (!contrastRidgeAcross(sx + o * nx, sy + o * ny, nx, ny)) continue;
    qx[n] = sx + o * nx, qy[n] = sy + o * ny;
    ++n;
  }
  // Counts in places of one pixel, whichever pass.
  const int per = along;
  fit.samples = samples * per;
  // Wide crests stand in only for a line that shows too few sharp ones:
  // one smeared across by the motion.
  if (n * per < minSamples || 2 * n < samples)
    for (int i = 0; i < nw && n < MAX_SAMPLES; ++i)
      qx[n] = wx[i], qy[n] = wy[i], ++n;
  if (n * per < minSamples || 2 * n < samples) return fit;
  for (int i = 0; i < n; ++i)
    used[i] = true;
  double cx = 0, cy = 0, lnx = nx, lny = ny;
  int m = 0;
  for (int round = 0; round < 4; ++round) {
    cx = cy = 0, m = 0;
    for (int i = 0; i < n; ++i)
      if (used[i]) cx += qx[i], cy += qy[i], ++m;
    if (m * per < 8) return fit;
    cx /= m, cy /= m;
    double sxx = 0, syy = 0, sxy = 0;
    for (int i = 0; i < n; ++i)
      if (used[i]) {
        const double ex = qx[i] - cx, ey = qy[i] - cy;
        sxx += ex * ex, syy += ey * ey, sxy += ex * ey;
      }
    const double th = 0.5 * std::atan2(2 * sxy, sxx - syy);
    lnx = -std::sin(th), lny = std::cos(th);
    double ss = 0;
    for (int i = 0; i < n; ++i)
      if (used[i]) {
        const double r = (qx[i] - cx) * lnx + (qy[i] - cy) * lny;
        ss += r * r;
      }
    const double limit = std::fmax(0.8, 2.5 * std::sqrt(ss / m));
    bool changed = false;
    for (int i = 0; i < n; ++i) {
      const bool keep = std::fabs((qx[i] - cx) * lnx + (qy[i] - cy) * lny) <= limit;
      if (keep != used[i]) used[i] = keep, changed = true;
    }
    if (!changed) break;
  }
  if (m * per < 8 || 2 * m < samples) return fit;
  const double c = -(lnx * cx + lny * cy);
  // The ends: the projection's, moved onto the fitted line.
  auto onto = [&](double x, double y, float* ox, float* oy) {
    const double d = lnx * x + lny * y + c;
    *ox = float(x - d * lnx), *oy = float(y - d * lny);
  };
  fit.ok = true;
  onto(p.cx1, p.cy1, &fit.seg.x1, &fit.seg.y1);
  onto(p.cx2, p.cy2, &fit.seg.x2, &fit.seg.y2);
  fit.seg.flag = 1;
  fit.nx = lnx, fit.ny = lny, fit.c = c;
  return fit;
}

// Distance (px) of line `fit` from the projection of model line L through
// H, the larger at the two ends of the measured stretch.
double offsetFromProjection(const LineModel* model, const Homography& H, int L,
                            const LineFit& fit) {
  const Segment& s = model->lines[L];
  double ax, ay, bx, by;
  if (!project(H, s.x1, s.y1, &ax, &ay) || !project(H, s.x2, s.y2, &bx, &by)) return 1e9;
  const double dx = bx - ax, dy = by - ay, l = std::hypot(dx, dy);
  if (!(l > 0)) return 1e9;
  auto dist = [&](double x, double y) { return std::fabs(dy * (x - ax) - dx * (y - ay)) / l; };
  return std::fmax(dist(fit.seg.x1, fit.seg.y1), dist(fit.seg.x2, fit.seg.y2));
}

// Measures every line in view; fits a homography to the found lines'
// pairs, leaving out, one at a time, a line that the others contradict.
int measureAll(const LineModel* model, const Homography& H, double band, double threshold,
               LineFit* fits, Homography* fitted, int* inView, int* inViewMask) {
  const int N = model->lineCount;
  Projected proj[MODEL_MAX_LINES];
  projectModel(model, H, proj);
  *inView = 0;
  *inViewMask = 0;
  for (int L = 0; L < N; ++L) {
    fits[L] = LineFit{};
    if (!proj[L].inView) continue;
    fits[L] = measureLine(model, proj, L, band, threshold);
    // A short line between close crossings (a far pattern) leaves too few
    // places to measure: it can neither confirm nor refute the placement.
    if (fits[L].samples < minSamples) continue;
    ++*inView;
    *inViewMask |= 1 << L;
  }
  for (int round = 0; round < 3; ++round) {
    Segment lines[MODEL_MAX_LINES];
    std::memset(lines, 0, sizeof lines);
    for (int L = 0; L < N; ++L)
      if (fits[L].ok) lines[L] = fits[L].seg;
    if (!homographyOfLines(model, lines, fitted)) return 0;
    int worstL = -1;
    double worst = 0;
    for (int L = 0; L < N; ++L) {
      if (!fits[L].ok) continue;
      const double d = offsetFromProjection(model, *fitted, L, fits[L]);
      if (d > worst) worst = d, worstL = L;
    }
    if (worst <= trackOutlierFactor * trackMaxWorst) return 1;
    fits[worstL].ok = false;
  }
  Segment lines[MODEL_MAX_LINES];
  std::memset(lines, 0, sizeof lines);
  for (int L = 0; L < N; ++L)
    if (fits[L].ok) lines[L] = fits[L].seg;
  return homographyOfLines(model, lines, fitted);
}

} // namespace

int homographyOfLines(const LineModel* model, const Segment lines[16], Homography* H) {
  if (!model) return 0;
  Point img[VISION_MAX_POINTS], mdl[VISION_MAX_POINTS];
  const int n = pairPoints(lines, model, img, mdl);
  if (n < 4) return 0;
  Homography h;
  if (!fitHomography(&h, n, mdl, img)) return 0;
  for (float v : h.h)
    if (!std::isfinite(v)) return 0;
  *H = h;
  return 1;
}

int extrapolateHomography(const Homography& before, const Homography& now, Homography* out) {
  double A[9], B[9], inv[9];
  for (int k = 0; k < 9; ++k)
    A[k] = before.h[k], B[k] = now.h[k];
  inv[0] = A[4] * A[8] - A[5] * A[7];
  inv[1] = A[2] * A[7] - A[1] * A[8];
  inv[2] = A[1] * A[5] - A[2] * A[4];
  inv[3] = A[5] * A[6] - A[3] * A[8];
  inv[4] = A[0] * A[8] - A[2] * A[6];
  inv[5] = A[2] * A[3] - A[0] * A[5];
  inv[6] = A[3] * A[7] - A[4] * A[6];
  inv[7] = A[1] * A[6] - A[0] * A[7];
  inv[8] = A[0] * A[4] - A[1] * A[3];
  const double det = A[0] * inv[0] + A[1] * inv[3] + A[2] * inv[6];
  if (!(std::fabs(det) > 1e-30) || !std::isfinite(det)) return 0;
  auto mul = [](const double* p, const double* q, double* r) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        r[3 * i + j] = p[3 * i] * q[j] + p[3 * i + 1] * q[3 + j] + p[3 * i + 2] * q[6 + j];
  };
  double M[9], P[9];
  mul(B, inv, M); // image motion from the earlier frame to this one
  mul(M, B, P);
  const double s = P[8];
  if (!(std::fabs(s) > 1e-30)) return 0;
  for (int k = 0; k < 9; ++k) {
    const double v = P[k] / s;
    if (!std::isfinite(v)) return 0;
    out->h[k] = float(v);
  }
  return 1;
}

namespace {

// The check of a measurement: the found lines against the homography
// fitted to them. The lines go to `lines` (flag 0 for those not found).
TrackResult judge(const LineModel* model, const LineFit* fits, const Homography& final, int inView,
                  int inViewMask, Segment lines[16]) {
  TrackResult r{};
  double ss = 0;
  for (int L = 0; L < model->lineCount; ++L) {
    if (!fits[L].ok) {
      lines[L].flag = 0;
      continue;
    }
    lines[L] = fits[L].seg;
    const double d = offsetFromProjection(model, final, L, fits[L]);
    ss += d * d;
    r.worst = std::fmax(r.worst, float(d));
    ++r.found;
  }
  Point img[VISION_MAX_POINTS], mdl[VISION_MAX_POINTS];
  r.pairs = pairPoints(lines, model, img, mdl);
  r.inView = inView;
  r.inViewMask = inViewMask;
  r.rms = r.found ? float(std::sqrt(ss / r.found)) : 0;
  r.H = final;
  r.accepted = r.pairs >= 8 && r.found > 4 &&
               float(r.found) >= trackMinFoundShare * float(inView) && r.rms <= trackMaxRms &&
               r.worst <= trackMaxWorst;
  return r;
}

int trackOnce(const LineModel* model, const Homography& predicted, int threshold, Segment lines[16],
              TrackResult* out) {
  TrackResult r{};
  r.H = predicted;
  if (out) *out = r;
  lapImage = laplacianImage();
  if (!model || !lines || !lapImage || !smoothedImage16() || model->lineCount > MODEL_MAX_LINES)
    return 0;
  const int N = model->lineCount;
  // Thresholds relative to the light around each place (0: read them there).
  contrastPrepareThresholds(threshold);
  const double thr = contrastPrepared() ? 0.0 : 16.0 * (threshold < 1 ? 1 : threshold);
  LineFit fits[MODEL_MAX_LINES];
  Homography first, final;
  int inView = 0, inViewMask = 0;
  // A prediction that holds needs no wide pass: the narrow one around it
  // is measured at once, and kept when it explains the picture with every
  // line in view, none of them far from where it was predicted (so that
  // no crest at the band's edge was taken for it).
  if (measureAll(model, predicted, secondBand, thr, fits, &final, &inView, &inViewMask)) {
    Segment measured[MODEL_MAX_LINES];
    std::memcpy(measured, lines, sizeof measured);
    r = judge(model, fits, final, inView, inViewMask, measured);
    double moved = 0;
    for (int L = 0; L < N; ++L)
      if (fits[L].ok) moved = std::fmax(moved, offsetFromProjection(model, predicted, L, fits[L]));
    if (r.accepted && r.found == inView && moved <= predictionHeld && r.worst <= cleanWorst) {
      std::memcpy(lines, measured, sizeof measured);
      if (out) *out = r;
      return 1;
    }
  }
  // Otherwise the wide pass catches the motion and the narrow one measures
  // around what it found.
  const bool moved =
      measureAll(model, predicted, firstBand, thr, fits, &first, &inView, &inViewMask);
  if (!moved || !measureAll(model, first, secondBand, thr, fits, &final, &inView, &inViewMask)) {
    for (int L = 0; L < N; ++L)
      lines[L].flag = 0;
    if (out) {
      *out = TrackResult{};
      out->H = predicted;
      out->inView = inView;
    }
    return 0;
  }
  r = judge(model, fits, final, inView, inViewMask, lines);
  if (out) *out = r;
  return r.accepted;
}

} // namespace

int trackFromProjection(const LineModel* model, const Homography& predicted, int threshold,
                        Segment lines[16], TrackResult* out) {
  // Sharp crests first; only a picture they do not explain is read again
  // with the wide crests of motion blur.
  wideCrests = false;
  if (!lines) return trackOnce(model, predicted, threshold, lines, out);
  Segment given[MODEL_MAX_LINES];
  std::memcpy(given, lines, sizeof given);
  const int sharp = trackOnce(model, predicted, threshold, lines, out);
  if (sharp || !blurExpected) return sharp;
  std::memcpy(lines, given, sizeof given);
  wideCrests = true;
  const int r = trackOnce(model, predicted, threshold, lines, out);
  wideCrests = false;
  return r;
}

void trackExpectMotionBlur(int on) {
  blurExpected = on != 0;
}
