// Ellipses and elliptical arcs in equal steps of the parametric angle,
// rotated by the direction of the first conjugate diameter. A diameter of
// zero length, or one whose length overflows, gives no ellipse and draws
// nothing.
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
};

// Semi-axes and rotation; false when the ellipse is degenerate or hidden.
bool axesOf(CgmPoint c, CgmPoint first, CgmPoint second, Axes* out) {
  const CgmPoint pts[3] = {c, first, second};
  if (!cgmPointsFinite(pts, 3)) return false;
  out->a = rzHypot(first.x - c.x, first.y - c.y);
  out->b = rzHypot(second.x - c.x, second.y - c.y);
  out->rot = std::atan2(first.y - c.y, first.x - c.x);
  if (!(out->a > 0.0) || !(out->b > 0.0) || !cgmFinite(out->a) || !cgmFinite(out->b)) return false;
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
  cgmEllipArcPolygon(c.x, c.y, 2 * ax.a, 2 * ax.b, ax.rot, start - ax.rot, end - ax.rot, kSteps,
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
