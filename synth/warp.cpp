// A real lens and a real sheet: the frame pixel's ray is bent by the lens's
// radial distortion and meets an arched sheet; the print point it meets is
// looked up in the flat pinhole picture, which the rest of the renderer
// makes as before over a wider field. Without either the renderer never
// comes here, so its frames stay byte for byte what they were.
#include <algorithm>
#include <cmath>

#include "render_internal.h"
#include "synth/pattern.h"

namespace synth_internal {

namespace {

// The sheet's height towards the camera (negative z) at print x.
double lift(const Warp& w, double x) {
  if (w.bend == 0 || !(x > w.x0 && x < w.x1)) return 0;
  const double s = (2 * x - w.x0 - w.x1) / (w.x1 - w.x0);
  return -w.bend * (1 - s * s);
}

// The ideal normalised radius seen at distorted radius rd: the root of
// r (1 + k1 r^2) = rd on the lens's rising branch.
bool undistortRadius(double k1, double rd, double* r) {
  double x = rd;
  for (int i = 0; i < 50; ++i) {
    const double slope = 1 + 3 * k1 * x * x;
    if (!(slope > 1e-6)) return false;
    const double step = (x + k1 * x * x * x - rd) / slope;
    x -= step;
    if (std::fabs(step) < 1e-13) break;
  }
  if (!(std::fabs(x + k1 * x * x * x - rd) < 1e-9) || !(x >= 0) || !(1 + 3 * k1 * x * x > 0))
    return false;
  *r = x;
  return true;
}

} // namespace

Warp warpOf(const SynthModel* model, const SynthRenderOptions* opt) {
  Warp w;
  if (!model || !opt || (opt->lensK1 == 0 && opt->sheetBend == 0)) return w;
  w.on = true;
  w.k1 = opt->lensK1;
  w.bend = opt->sheetBend;
  if (model->lineCount > 0) {
    double lo = model->lines[0].x1, hi = lo;
    for (int i = 0; i < model->lineCount; ++i) {
      lo = std::fmin(lo, std::fmin(model->lines[i].x1, model->lines[i].x2));
      hi = std::fmax(hi, std::fmax(model->lines[i].x1, model->lines[i].x2));
    }
    w.x0 = lo - opt->paperMargin;
    w.x1 = hi + opt->paperMargin;
  }
  if (!(w.x1 > w.x0)) w.bend = 0;
  return w;
}

bool sourceOf(const Warp& w, const SynthCamera& cam, double u, double v, double* su, double* sv) {
  double xu = (u - cam.cx) / cam.f, yu = (v - cam.cy) / cam.f;
  if (w.k1 != 0) {
    const double rd = std::hypot(xu, yu);
    double r;
    if (!undistortRadius(w.k1, rd, &r)) return false;
    if (rd > 0) xu *= r / rd, yu *= r / rd;
  }
  if (w.bend == 0) {
    *su = cam.cx + cam.f * xu;
    *sv = cam.cy + cam.f * yu;
    return true;
  }
  // The ray in the pattern frame, from the camera centre.
  const double* R = cam.R;
  const double d[3] = {R[0] * xu + R[3] * yu + R[6], R[1] * xu + R[4] * yu + R[7],
                       R[2] * xu + R[5] * yu + R[8]};
  double C[3];
  cameraCentre(&cam, C);
  if (!(std::fabs(d[2]) > 1e-12)) return false;
  double t = -C[2] / d[2];
  for (int i = 0; i < 60; ++i) {
    const double next = (lift(w, C[0] + t * d[0]) - C[2]) / d[2];
    const bool done = std::fabs(next - t) < 1e-10 * std::fabs(t);
    t = next;
    if (done) break;
  }
  if (!(t > 0)) return false;
  const double x = C[0] + t * d[0], y = C[1] + t * d[1];
  return synthProject(&cam, x, y, su, sv) == 1;
}

bool seenAt(const Warp& w, const SynthCamera& cam, double x, double y, double* u, double* v) {
  const double* R = cam.R;
  const double z = lift(w, x);
  const double c[3] = {R[0] * x + R[1] * y + R[2] * z + cam.T[0],
                       R[3] * x + R[4] * y + R[5] * z + cam.T[1],
                       R[6] * x + R[7] * y + R[8] * z + cam.T[2]};
  if (!(c[2] > 0)) return false;
  double xu = c[0] / c[2], yu = c[1] / c[2];
  const double r2 = xu * xu + yu * yu;
  if (!(1 + 3 * w.k1 * r2 > 0)) return false;
  xu *= 1 + w.k1 * r2, yu *= 1 + w.k1 * r2;
  *u = cam.cx + cam.f * xu;
  *v = cam.cy + cam.f * yu;
  return std::isfinite(*u) && std::isfinite(*v);
}

Field fieldOf(const Warp& w, const SynthCamera& cam, int width, int height) {
  Field f;
  // The sources of the frame's border (and of a coarse grid inside, for
  // a bend) bound the field.
  double over = 0;
  bool ok = true;
  auto reach = [&](double u, double v) {
    double su, sv;
    if (!sourceOf(w, cam, u, v, &su, &sv)) {
      ok = false;
      return;
    }
    over = std::fmax(
        over, std::fmax(std::fmax(-su, su - (width - 1)), std::fmax(-sv, sv - (height - 1))));
  };
  for (int x = 0; x < width; ++x)
    reach(x, 0), reach(x, height - 1);
  for (int y = 0; y < height; ++y)
    reach(0, y), reach(width - 1, y);
  for (int y = 0; y < height; y += 8)
    for (int x = 0; x < width; x += 8)
      reach(x, y);
  if (!ok || !(over < 4096)) return f;
  f.margin = int(std::ceil(over)) + 4;
  f.width = width + 2 * f.margin;
  f.height = height + 2 * f.margin;
  f.camera = cam;
  f.camera.cx += f.margin;
  f.camera.cy += f.margin;
  f.ok = true;
  return f;
}

void resample(const Warp& w, const SynthCamera& cam, const Field& field,
              const std::vector<double>& wide, int width, int height, std::vector<double>& out) {
  out.resize(size_t(width) * size_t(height));
  const int W = field.width, H = field.height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      double su = x, sv = y;
      // A ray that misses the sheet keeps its own place (the desk there).
      sourceOf(w, cam, x, y, &su, &sv);
      su = std::clamp(su + field.margin, 0.0, double(W - 1));
      sv = std::clamp(sv + field.margin, 0.0, double(H - 1));
      const int x0 = std::min(int(su), W - 2), y0 = std::min(int(sv), H - 2);
      const double fx = su - x0, fy = sv - y0;
      const double* p = wide.data() + size_t(y0) * size_t(W) + size_t(x0);
      out[size_t(y) * size_t(width) + size_t(x)] =
          (1 - fy) * ((1 - fx) * p[0] + fx * p[1]) + fy * ((1 - fx) * p[W] + fx * p[W + 1]);
    }
}

} // namespace synth_internal

int synthSeen(const SynthModel* model, const SynthCamera* cam, const SynthRenderOptions* opt,
              double x, double y, double* u, double* v) {
  using namespace synth_internal;
  if (!model || !cam || !opt || !u || !v || !finiteCamera(cam)) return 0;
  const Warp w = warpOf(model, opt);
  if (!w.on) return synthProject(cam, x, y, u, v);
  double su, sv;
  if (!seenAt(w, *cam, x, y, &su, &sv)) return 0;
  *u = su, *v = sv;
  return 1;
}
