// Ellipses and elliptical arcs in equal steps of the parametric angle. The
// two conjugate diameters d1 and d2 span the ellipse centre + cos t d1 +
// sin t d2, whether they are perpendicular or not; its axes are found from
// them, and their order gives the arcs' direction: counter-clockwise when d2
// lies counter-clockwise of d1, clockwise otherwise. A diameter of zero
// length, diameters along one line, or lengths that overflow give no ellipse
// and draw nothing.
#include <cmath>

#include "cgm/player/player_internal.h"
#include "graphics/rz.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kTurn = 6.2831862;
constexpr double kPi = 3.141592653589793;
constexpr int kSteps = 64;

struct Axes {
  double a, b, rot;
  bool clockwise;
};

// Semi-axes, the rotation of the first and the direction; false when the
// ellipse is degenerate or hidden. Perpendicular diameters are the axes
// themselves, the first giving a and the rotation.
bool axesOf(CgmPoint c, CgmPoint first, CgmPoint second, Axes* out) {
  const CgmPoint pts[3] = {c, first, second};
  if (!cgmPointsFinite(pts, 3)) return false;
  const double x1 = first.x - c.x, y1 = first.y - c.y, x2 = second.x - c.x, y2 = second.y - c.y;
  // The parametric angle t0 of an axis: where the curve's tangent is
  // perpendicular to its radius, tan 2 t0 = 2 d1.d2 / (|d1|^2 - |d2|^2).
  // Taken within (-pi/4, pi/4], so that t0 is 0 for perpendicular ones.
  const double dot = x1 * x2 + y1 * y2, diff = (x1 * x1 + y1 * y1) - (x2 * x2 + y2 * y2);
  double t0 = 0.0;
  if (diff != 0.0)
    t0 = 0.5 * std::atan(2.0 * dot / diff);
  else if (dot != 0.0)
    t0 = kPi / 4;
  const double c0 = std::cos(t0), s0 = std::sin(t0);
  const double ux = c0 * x1 + s0 * x2, uy = c0 * y1 + s0 * y2;   // at t0
  const double vx = -s0 * x1 + c0 * x2, vy = -s0 * y1 + c0 * y2; // at t0 + pi/2
  out->a = rzHypot(ux, uy);
  out->b = rzHypot(vx, vy);
  out->rot = std::atan2(uy, ux);
  const double cross = x1 * y2 - y1 * x2;
  out->clockwise = cross < 0.0;
  if (!(out->a > 0.0) || !(out->b > 0.0) || !cgmFinite(out->a) || !cgmFinite(out->b) ||
      !(cross != 0.0) || !cgmFinite(cross))
    return false;
  return !cgmBoxHidden(c.x - out->a, c.y - out->b, c.x + out->a, c.y + out->b);
}

int closureOf(int16_t closeType) {
  return closeType == 0 ? 1 : 2;
}

int ellipticalArc(CgmPoint c, CgmPoint first, CgmPoint second, double sdx, double sdy, double edx,
                  double edy, int closure) {
  Axes ax;
  if (!cgmFinite(sdx) || !cgmFinite(sdy) || !cgmFinite(edx) || !cgmFinite(edy)) return 0;
  if (!axesOf(c, first, second, &ax)) return 0;
  const double start = std::atan2(sdy, sdx), end = std::atan2(edy, edx);
  // A clockwise arc from start to end covers what the counter-clockwise
  // one from end to start covers.
  const double from = ax.clockwise ? end : start, to = ax.clockwise ? start : end;
  cgmEllipArcPolygon(c.x, c.y, 2 * ax.a, 2 * ax.b, ax.rot, from - ax.rot, to - ax.rot, kSteps,
                     closure);
  return 0;
}

} // namespace

double cgmEllipseAngle(double angle, double a, double b) {
  const double s = std::sin(angle), c = std::cos(angle);
  if (std::fabs(s * a) < 1e-99 && std::fabs(c * b) < 1e-99) return 0.0;
  double t = std::atan2(a * s, b * c);
  if (angle > kPi) t += kTwoPi;
  if (angle < -kPi) t -= kTwoPi;
  return t;
}

void cgmEllipArcPolygon(double cx, double cy, double w, double h, double rot, double a1, double a2,
                        int n, int closure) {
  const double A = w / 2, B = h / 2;
  if (!(A != 0.0) || !(B != 0.0) || n < 1) return;
  const double t1 = cgmEllipseAngle(a1, A, B), t2 = cgmEllipseAngle(a2, A, B);
  const double span = t2 > t1 ? t2 - t1 : kTwoPi - (t1 - t2);
  const double d = span / n, kc = std::cos(d), ks = std::sin(d);
  const CgmAttributes& at = cgmAttributes;
  if (closure != 0) {
    // A hollow or empty interior outlines the shape: in the line width, as
    // the closed circular arcs have it.
    cgmForeground(at.fillColour);
    cgmApplyLineWidth(at.lineWidth);
    rzBegin(cgmApplyInteriorStyle(at.interiorStyle));
  } else {
    cgmLineTypeToCanvas(at.lineType);
    cgmApplyLineWidth(at.lineWidth);
    cgmForeground(at.lineColour);
  }
  double sr = std::sin(rot), cr = std::cos(rot);
  if (std::fabs(rot) <= 1e-5) sr = 0.0, cr = 1.0;
  double x = A * std::cos(t1), y = B * std::sin(t1);
  int px = cgmVdcToCanvasX(cx + cr * x - sr * y), py = cgmVdcToCanvasY(cy + sr * x + cr * y);
  if (closure == 1) rzVertex(cgmVdcToCanvasX(cx), cgmVdcToCanvasY(cy));
  if (closure != 0) rzVertex(px, py);
  for (int i = 0; i < n; i++) {
    const double nx = kc * x - (A / B) * ks * y;
    y = (B / A) * ks * x + kc * y;
    x = nx;
    const int qx = cgmVdcToCanvasX(cx + cr * x - sr * y),
              qy = cgmVdcToCanvasY(cy + sr * x + cr * y);
    if (closure != 0)
      rzVertex(qx, qy);
    else
      rzLine(px, py, qx, qy);
    px = qx, py = qy;
  }
  if (closure != 0) rzEnd();
}

int cgmDrawEllipse(CgmPoint centre, CgmPoint first, CgmPoint second) {
  Axes ax;
  if (!axesOf(centre, first, second, &ax)) return 0;
  cgmEllipArcPolygon(centre.x, centre.y, 2 * ax.a, 2 * ax.b, ax.rot, -ax.rot, kTurn - ax.rot,
                     kSteps, 2);
  return 0;
}

int cgmDrawEllipArc(CgmPoint centre, CgmPoint first, CgmPoint second, double startDx,
                    double startDy, double endDx, double endDy) {
  return ellipticalArc(centre, first, second, startDx, startDy, endDx, endDy, 0);
}

int cgmDrawEllipArcClose(CgmPoint centre, CgmPoint first, CgmPoint second, double startDx,
                         double startDy, double endDx, double endDy, int16_t closeType) {
  return ellipticalArc(centre, first, second, startDx, startDy, endDx, endDy, closureOf(closeType));
}
