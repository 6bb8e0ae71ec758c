// Circles and circular arcs, drawn as straight pieces of pi/16 by rotating a
// radius vector; pies close through the centre, chords between the ends.
// Three collinear points have no circle: their arc is the two segments.
#include <cmath>

#include "cgm/player/player_internal.h"
#include "graphics/rz.h"

namespace {

// Turns each circle or arc request into a centre, a radius and two angles, the second not below
// the first, and walks from one angle to the other. threePointArc and centreArcAngles supply the
// angles, arcPoints generates the points, and cgmArcPolygon or cgmArcLines sends them to the
// canvas as a shape or as lines. The closure code is 0 for open, 1 for through the centre and 2
// for a chord. Colours and line settings come from the shared cgmAttributes and have to be set on
// the canvas before the pieces are drawn.
constexpr double kStep = 0.19634954084936207; // pi / 16
// The small excess lets a walk from 0 to kTurn take its 32nd step, which lands on 2 pi, so a full
// circle closes despite rounding.
constexpr double kTurn = 6.2831862;           // a little over 2 pi
constexpr double kTwoPi = 6.283185307179586;
// Two turns take 64 steps, so 72 leaves a margin while still bounding the loop.
constexpr int kMaxPieces = 72; // arcs never span more than two turns

// Calls put(x, y) for every point of the arc from a1 to a2.
template <typename Put>
void arcPoints(double cx, double cy, double r, double a1, double a2, Put put) {
  // One sine and cosine pair serves every step, since each step rotates (u, v) by the same angle.
  const double c = std::cos(kStep), s = std::sin(kStep);
  double u = r * std::cos(a1), v = r * std::sin(a1);
  put(cx + u, cy + v);
  // The strict test stops before a2, so the last piece, drawn to the end point below, is a full
  // step or shorter.
  for (int i = 0; i < kMaxPieces && a1 + kStep < a2; i++) {
    // The new u waits in nu because the next line still needs the old one.
    const double nu = u * c - v * s;
    v = v * c + u * s;
    u = nu;
    put(cx + u, cy + v);
    a1 += kStep;
  }
  // The end is computed from a2 itself, so rounding built up by the rotations does not shift it.
  put(cx + r * std::cos(a2), cy + r * std::sin(a2));
}

int X(double x) {
  return cgmVdcToCanvasX(x);
}
int Y(double y) {
  return cgmVdcToCanvasY(y);
}

bool circleHidden(CgmPoint c, double r) {
  // A negative radius would swap the corners of the box, so only its size is used; a radius that
  // is not finite counts as hidden.
  r = std::fabs(r);
  return !cgmFinite(r) || cgmBoxHidden(c.x - r, c.y - r, c.x + r, c.y + r);
}

int closureOf(int16_t closeType) {
  return closeType == 0 ? 1 : 2;
}

double positiveModulo(double a) {
  // fmod keeps the sign of its argument, so -pi/2 stays negative here and becomes 3 pi/2 on the
  // next line.
  double m = std::fmod(a, kTwoPi);
  return m < 0 ? m + kTwoPi : m;
}

// Start, end and radius of the arc through three points; false when the
// points are collinear or not finite.
bool threePointArc(CgmPoint s, CgmPoint m, CgmPoint e, CgmPoint* z, double* r, double* a1,
                   double* a2) {
  const CgmPoint pts[3] = {s, m, e};
  if (!cgmPointsFinite(pts, 3) || !cgmCircleCentre(s, m, e, z)) return false;
  const double aS = cgmVectorAngle(z->x, z->y, s.x, s.y);
  const double aM = cgmVectorAngle(z->x, z->y, m.x, m.y);
  const double aE = cgmVectorAngle(z->x, z->y, e.x, e.y);
  *r = rzHypot(s.x - z->x, s.y - z->y);
  // Going up from the start angle, the middle point must come before the end; otherwise the ends
  // are exchanged. With start 0, middle 3 pi/2 and end pi, the arc runs from pi up to kTurn and so
  // passes the middle.
  if (positiveModulo(aM - aS) < positiveModulo(aE - aS)) {
    *a1 = aS;
    *a2 = aE;
  } else {
    *a1 = aE;
    *a2 = aS;
  }
  // arcPoints only counts upwards, so an end below the start is moved one turn ahead.
  if (*a2 < *a1) *a2 += kTurn;
  return cgmFinite(*r);
}

void segments(CgmPoint s, CgmPoint m, CgmPoint e) {
  const CgmPoint pts[3] = {s, m, e};
  // This fallback also receives points that are not finite, and those draw nothing.
  if (!cgmPointsFinite(pts, 3)) return;
  double xmin, ymin, xmax, ymax;
  cgmPointsBox(pts, 3, &xmin, &ymin, &xmax, &ymax);
  if (cgmBoxHidden(xmin, ymin, xmax, ymax)) return;
  rzLine(X(s.x), Y(s.y), X(m.x), Y(m.y));
  rzLine(X(m.x), Y(m.y), X(e.x), Y(e.y));
}

} // namespace

double cgmVectorAngle(double cx, double cy, double px, double py) {
  const double dx = px - cx, dy = py - cy;
  // A vector of almost no length has no direction and gets angle 0.
  if (std::fabs(dx) < 1e-9 && std::fabs(dy) < 1e-9) return 0.0;
  const double a = std::atan2(dy, dx);
  // Angles below zero move up by a turn, so straight down gives about 4.712 instead of -1.571.
  return a < 0 ? kTurn - std::fabs(a) : a;
}

bool cgmSolve2x2(double a11, double a12, double a21, double a22, double b1, double b2, double* u,
                 double* v) {
  // Cramer's rule. A zero determinant means no single solution, and u and v are then left unset,
  // so callers must test the result first.
  const double det = a11 * a22 - a12 * a21;
  if (det == 0.0 || !cgmFinite(det)) return false;
  *u = (b1 * a22 - a12 * b2) / det;
  *v = (a11 * b2 - b1 * a21) / det;
  return cgmFinite(*u) && cgmFinite(*v);
}

bool cgmCircleCentre(CgmPoint a, CgmPoint b, CgmPoint c, CgmPoint* centre) {
  const double d2x = b.x - a.x, d2y = b.y - a.y, d3x = c.x - a.x, d3y = c.y - a.y;
  double u, v;
  // The centre is equally far from all three points, which gives two linear equations for its
  // offset (u, v) from a. For (0,0), (2,0) and (0,2) they are 4u = 4 and 4v = 4, so the centre is
  // (1,1).
  if (!cgmSolve2x2(2 * d2x, 2 * d2y, 2 * d3x, 2 * d3y, d2x * d2x + d2y * d2y, d3x * d3x + d3y * d3y,
                   &u, &v))
    return false;
  *centre = {a.x + u, a.y + v};
  return true;
}

void cgmArcPolygon(double cx, double cy, double r, double a1, double a2, int closure) {
  // The style call sets the canvas interior and also returns the mode that rzBegin needs.
  rzBegin(cgmApplyInteriorStyle(cgmAttributes.interiorStyle));
  if (closure == 1) rzVertex(X(cx), Y(cy));
  arcPoints(cx, cy, r, a1, a2, [](double x, double y) { rzVertex(X(x), Y(y)); });
  rzEnd();
}

void cgmArcLines(double cx, double cy, double r, double a1, double a2, int closure) {
  bool first = true;
  int fx = 0, fy = 0, lx = 0, ly = 0;
  // Each piece starts at the stored canvas position of the previous one, so neighbouring pieces
  // meet on the same pixel.
  arcPoints(cx, cy, r, a1, a2, [&](double x, double y) {
    const int px = X(x), py = Y(y);
    if (first) {
      fx = px, fy = py;
      if (closure == 1) rzLine(X(cx), Y(cy), px, py);
      first = false;
    } else {
      rzLine(lx, ly, px, py);
    }
    lx = px, ly = py;
  });
  if (closure == 1) rzLine(lx, ly, X(cx), Y(cy));
  if (closure == 2) rzLine(lx, ly, fx, fy);
}

int cgmDrawCircle(CgmPoint centre, double radius) {
  if (circleHidden(centre, radius)) return 0;
  const CgmAttributes& a = cgmAttributes;
  // Style 4 leaves the interior out; the edge below is drawn independently and after the fill, so
  // it lies on top.
  if (a.interiorStyle != 4) {
    cgmForeground(a.fillColour);
    cgmLineTypeToCanvas(a.lineType);
    cgmApplyLineWidth(a.lineWidth);
    cgmArcPolygon(centre.x, centre.y, radius, 0.0, kTurn, 2);
  }
  if (a.edgeVisibility == 1) {
    cgmForeground(a.edgeColour);
    cgmLineTypeToCanvas(a.edgeType);
    cgmApplyLineWidth(a.edgeWidth);
    cgmArcLines(centre.x, centre.y, radius, 0.0, kTurn, 2);
  }
  return 0;
}

int cgmDrawArc3Pt(CgmPoint start, CgmPoint middle, CgmPoint end) {
  // The attributes are set before the geometry is known because the arc and the two-segment
  // fallback both use them.
  const CgmAttributes& a = cgmAttributes;
  cgmForeground(a.lineColour);
  cgmLineTypeToCanvas(a.lineType);
  cgmApplyLineWidth(a.lineWidth);
  CgmPoint z;
  double r, a1, a2;
  if (!threePointArc(start, middle, end, &z, &r, &a1, &a2)) {
    segments(start, middle, end);
    return 0;
  }
  if (circleHidden(z, r)) return 0;
  cgmArcLines(z.x, z.y, r, a1, a2, 0);
  return 0;
}

int cgmDrawArc3PtClose(CgmPoint start, CgmPoint middle, CgmPoint end, int16_t closeType) {
  const CgmAttributes& a = cgmAttributes;
  cgmForeground(a.fillColour);
  cgmLineTypeToCanvas(a.lineType);
  cgmApplyLineWidth(a.lineWidth);
  CgmPoint z;
  double r, a1, a2;
  if (!threePointArc(start, middle, end, &z, &r, &a1, &a2)) {
    if (a.interiorStyle != 4) segments(start, middle, end);
    return 0;
  }
  // The test covers the box of the whole circle, not just the part the arc occupies.
  if (circleHidden(z, r)) return 0;
  const int closure = closureOf(closeType);
  if (a.interiorStyle != 4) {
    cgmForeground(a.fillColour);
    cgmApplyLineWidth(a.lineWidth);
    cgmArcPolygon(z.x, z.y, r, a1, a2, closure);
  }
  if (a.edgeVisibility == 1) {
    cgmForeground(a.edgeColour);
    cgmLineTypeToCanvas(a.edgeType);
    cgmApplyLineWidth(a.edgeWidth);
    cgmArcLines(z.x, z.y, r, a1, a2, closure);
  }
  return 0;
}

namespace {

bool centreArcAngles(double sdx, double sdy, double edx, double edy, double* a1, double* a2) {
  // The vectors give directions only, and their lengths do not matter. Start (0,1) and end (1,0)
  // give pi/2 and kTurn, a three-quarter turn.
  if (!cgmFinite(sdx) || !cgmFinite(sdy) || !cgmFinite(edx) || !cgmFinite(edy)) return false;
  *a1 = cgmVectorAngle(0, 0, sdx, sdy);
  *a2 = cgmVectorAngle(0, 0, edx, edy);
  if (*a2 < *a1) *a2 += kTurn;
  return true;
}

} // namespace

int cgmDrawArcCtr(CgmPoint centre, double startDx, double startDy, double endDx, double endDy,
                  double radius) {
  double a1, a2;
  if (circleHidden(centre, radius) || !centreArcAngles(startDx, startDy, endDx, endDy, &a1, &a2))
    return 0;
  const CgmAttributes& a = cgmAttributes;
  cgmForeground(a.lineColour);
  cgmLineTypeToCanvas(a.lineType);
  cgmApplyLineWidth(a.lineWidth);
  cgmArcLines(centre.x, centre.y, radius, a1, a2, 0);
  return 0;
}

int cgmDrawArcCtrClose(CgmPoint centre, double startDx, double startDy, double endDx, double endDy,
                       double radius, int16_t closeType) {
  double a1, a2;
  if (circleHidden(centre, radius) || !centreArcAngles(startDx, startDy, endDx, endDy, &a1, &a2))
    return 0;
  const CgmAttributes& a = cgmAttributes;
  cgmForeground(a.fillColour);
  cgmApplyLineWidth(a.lineWidth);
  const int closure = closureOf(closeType);
  // Styles 0 and 4 draw no interior here, so only a visible edge shows the shape.
  if (a.interiorStyle != 0 && a.interiorStyle != 4) {
    cgmForeground(a.fillColour);
    cgmApplyLineWidth(a.lineWidth);
    cgmArcPolygon(centre.x, centre.y, radius, a1, a2, closure);
  }
  if (a.edgeVisibility == 1) {
    cgmForeground(a.edgeColour);
    cgmApplyLineWidth(a.edgeWidth);
    cgmArcLines(centre.x, centre.y, radius, a1, a2, closure);
  }
  return 0;
}
