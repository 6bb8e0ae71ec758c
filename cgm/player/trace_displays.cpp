// The three trace displays: the wiggle (a curve that runs along a limit
// while the trace is beyond it), variable-area lobes on either side of a
// baseline, and variable-density rectangles coloured per sample. Every
// colour index goes through the checked colour-table lookup.
#include "cgm/player/player_internal.h"
#include "cgm/player/trace_state.h"
#include "graphics/rz.h"

namespace {

// The index may equal the count: cgmTraceDensity asks for the height one step past the last
// sample.
double yOf(const CgmTraceDraw& t, int32_t i) {
  return t.y0 + (double)i * t.dy;
}

// x is an offset from the trace's axis, while y is already a full VDC height.
void vertex(const CgmTraceDraw& t, double x, double y) {
  rzVertex(cgmVdcToCanvasX(t.axisX + x), cgmVdcToCanvasY(y));
}

long indexedColour(int32_t index) {
  const CgmColour c = cgmColourTableEntry(index);
  const CgmColour& m = cgmPlayer.colourValueMax;
  return rzEncodeColor(cgmScaleComponent(c.r, m.r), cgmScaleComponent(c.g, m.g),
                       cgmScaleComponent(c.b, m.b));
}

enum Zone { BELOW, BAND, OVER, EDGE };

// Where x lies against baseline b and limit k, on the side whose values grow
// with x (the caller negates for the negative side).
Zone zoneOf(double x, double b, double k) {
  if (x == b || x == k) return EDGE;
  if (x < b) return BELOW;
  return x > k ? OVER : BAND;
}

// Five corners is the most a piece needs: a segment with one end in BAND and the other in OVER
// bends once at the limit. add() does not check the bound, so a new case in cgmTraceArea must stay
// within it.
struct Piece {
  double x[5], y[5];
  int n = 0;
  void add(double px, double py) {
    x[n] = px;
    y[n] = py;
    n++;
  }
};

} // namespace

// v and w must differ, so callers test that first. With L = 4, v = 2, w = 10, yi = 0 and yj = 8
// the result is (-6 * 0 + -2 * 8) / -8 = 2.
double cgmTraceInterpolate(double L, double v, double w, double yi, double yj) {
  return ((L - w) * yi + (v - L) * yj) / (v - w);
}

// Each segment adds its start sample, if inside, and its limit crossings; its end sample is left
// to the next segment. With limits -10 and 10, amplitudes 0, 20, 0 at heights 0, 1, 2 give (0, 0),
// (10, 0.5), (10, 1.5), (0, 2), so the curve follows the limit between the crossings.
void cgmTraceWiggle(const CgmTraceDraw& t) {
  const double hi = t.cmax, lo = t.cmin;
  auto inside = [&](double v) { return lo < v && v < hi; };
  rzBegin(RZ_POLY_OPEN);
  for (int32_t i = 0; i + 1 < t.count; i++) {
    const double v = t.amplitude[i], w = t.amplitude[i + 1];
    const double yi = yOf(t, i), yj = yOf(t, i + 1);
    const double yHi = v != w ? cgmTraceInterpolate(hi, v, w, yi, yj) : yi;
    const double yLo = v != w ? cgmTraceInterpolate(lo, v, w, yi, yj) : yi;
    if (inside(v)) {
      vertex(t, v, yi);
      if (w > hi) vertex(t, hi, yHi);
      if (w < lo) vertex(t, lo, yLo);
    } else if (v < lo) {
      if (inside(w)) vertex(t, lo, yLo);
      // A segment that spans the whole band adds both crossings in the direction of travel, or the
      // line would double back.
      if (w > hi) vertex(t, lo, yLo), vertex(t, hi, yHi);
    } else if (v > hi) {
      if (inside(w)) vertex(t, hi, yHi);
      if (w < lo) vertex(t, hi, yHi), vertex(t, lo, yLo);
    }
  }
  if (t.count > 0 && inside(t.amplitude[t.count - 1]))
    vertex(t, t.amplitude[t.count - 1], yOf(t, t.count - 1));
  rzEnd();
}

void cgmTraceArea(const CgmTraceDraw& t, int side, bool coloured) {
  // Baseline and limit in drawing units for the side.
  const double B = side > 0 ? (t.cmin > 0 ? t.cmin : 0.0) : (t.cmax < 0 ? t.cmax : 0.0);
  const double K = side > 0 ? t.cmax : t.cmin;
  const double s = side > 0 ? 1.0 : -1.0;
  for (int32_t i = 0; i + 1 < t.count; i++) {
    const double v = t.amplitude[i], w = t.amplitude[i + 1];
    // Multiplying by s mirrors the negative side: with K = -10, a sample of -15 is compared as 15
    // against 10 and is OVER.
    const Zone zv = zoneOf(s * v, s * B, s * K), zw = zoneOf(s * w, s * B, s * K);
    if (zv == EDGE || zw == EDGE || (zv == BELOW && zw == BELOW)) continue;
    const double yi = yOf(t, i), yj = yOf(t, i + 1);
    const double yB = v != w ? cgmTraceInterpolate(B, v, w, yi, yj) : yi;
    const double yK = v != w ? cgmTraceInterpolate(K, v, w, yi, yj) : yi;
    Piece p;
    // The lobe starts inside this segment, so its first corner is the baseline crossing, not
    // sample i.
    if (zv == BELOW) {
      p.add(B, yB);
      if (zw == OVER)
        p.add(K, yK), p.add(K, yj);
      else
        p.add(w, yj);
      p.add(B, yj);
    } else if (zw == BELOW) {
      p.add(B, yi);
      if (zv == OVER)
        p.add(K, yi), p.add(K, yK);
      else
        p.add(v, yi);
      p.add(B, yB);
    } else {
      p.add(B, yi);
      if (zv == OVER)
        p.add(K, yi);
      else
        p.add(v, yi);
      if (zv == BAND && zw == OVER) p.add(K, yK);
      if (zv == OVER && zw == BAND) p.add(K, yK);
      if (zw == OVER)
        p.add(K, yj);
      else
        p.add(w, yj);
      p.add(B, yj);
    }
    // A piece takes the colour of the sample it starts from.
    if (coloured && t.colour) rzForeground(indexedColour(t.colour[i]));
    rzBegin(RZ_POLY_FILL);
    for (int k = 0; k < p.n; k++)
      vertex(t, p.x[k], p.y[k]);
    rzEnd();
  }
}

void cgmTraceDensity(const CgmTraceDraw& t) {
  rzInteriorStyle(RZ_INTERIOR_SOLID);
  const CgmTraceState& s = cgmTrace;
  // The gain keeps its sign here, unlike in cgmTraceNormalise, so a negative one mirrors the strip
  // about the axis.
  const double xa = s.densityLeft * s.amplitudeScale * s.gain;
  const double xb = s.densityRight * s.amplitudeScale * s.gain;
  for (int32_t i = 0; i < t.count; i++) {
    int32_t c = t.colour ? t.colour[i] : 1;
    // An index outside the colour table falls back to 1, as does a trace without colours.
    if (c > cgmPlayer.maxColourIndex || c < 0) c = 1;
    rzForeground(indexedColour(c));
    const double yi = yOf(t, i), yj = yOf(t, i + 1);
    rzBegin(RZ_POLY_FILL);
    vertex(t, xa, yi);
    vertex(t, xa, yj);
    vertex(t, xb, yj);
    vertex(t, xb, yi);
    rzEnd();
  }
}
