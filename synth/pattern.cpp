// Pattern renderer: projects the model's lines through a pinhole camera and
// draws them dark on light paper with 4 x 4 supersampling, so a line's grey
// profile follows its true sub-pixel position. Everything is deterministic
// for a given seed, so tests and the virtual camera get repeatable frames.
#include "synth/pattern.h"
#include "synth/render_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using synth_internal::Rng;

// The pattern of input/modelo13.mdl: seven lines along x and six along y,
// unevenly spaced and of uneven extents so that no shifted or mirrored
// labelling explains it. Lines 0, 2, 4, 6 are evenly spaced along y and
// lines 1 and 5 close the box on x, as the interpretation score expects.
const SynthLine builtinLines[13] = {
    {20, 20, 320, 20},   // 0
    {20, 20, 20, 230},   // 1
    {20, 90, 320, 90},   // 2
    {80, 90, 80, 230},   // 3
    {20, 160, 320, 160}, // 4
    {320, 20, 320, 230}, // 5
    {20, 230, 320, 230}, // 6
    {200, 20, 200, 160}, // 7
    {150, 45, 320, 45},  // 8
    {270, 90, 270, 230}, // 9
    {20, 190, 200, 190}, // 10
    {150, 20, 150, 90},  // 11
    {80, 130, 270, 130}, // 12
};

// The 16 subsamples of a pixel: offsets from its centre, bit k for
// (k & 3, k >> 2).
constexpr double subOffset(int i) {
  return (i - 1.5) * 0.25;
}

// A subsample lies at most 0.375 * sqrt(2) = 0.530 px from its pixel's
// centre; with a margin, a pixel whose centre is farther than this outside
// (inside) the line's edge has none (all) of its subsamples on the line.
constexpr double kSubsampleReach = 0.54;

// The subsamples of pixel (x, y) within h of segment a-b, tested one by one.
uint16_t subsamplesNear(int x, int y, double ax, double ay, double dx, double dy, double len2,
                        double h) {
  uint16_t bits = 0;
  for (int k = 0; k < 16; ++k) {
    const double px = x + subOffset(k & 3), py = y + subOffset(k >> 2);
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    if (ex * ex + ey * ey <= h * h) bits |= uint16_t(1u << k);
  }
  return bits;
}

// How many of a pixel's 16 subsamples are set (no popcount instruction
// is assumed of the machine).
inline int subsamples(uint16_t m) {
  unsigned v = m;
  v = v - ((v >> 1) & 0x5555u);
  v = (v & 0x3333u) + ((v >> 2) & 0x3333u);
  v = (v + (v >> 4)) & 0x0F0Fu;
  return int((v + (v >> 8)) & 0x1Fu);
}

// Marks the subsamples of every pixel within half a width of segment a-b.
// Only the pixels of each row near the line are visited; of those, pixels
// wholly on or off it are settled from their centre's distance, and along
// the segment's middle a subsample's distance is the centre's plus a fixed
// step per subsample, so only the ends need the full test.
void markSegment(std::vector<uint16_t>& mask, int width, int height, double ax, double ay,
                 double bx, double by, double lineWidth) {
  const double h = lineWidth * 0.5;
  int x0 = int(std::floor(std::fmin(ax, bx) - h - 1)),
      x1 = int(std::ceil(std::fmax(ax, bx) + h + 1));
  int y0 = int(std::floor(std::fmin(ay, by) - h - 1)),
      y1 = int(std::ceil(std::fmax(ay, by) + h + 1));
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > width - 1) x1 = width - 1;
  if (y1 > height - 1) y1 = height - 1;
  if (x0 > x1 || y0 > y1) return;
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy, len = std::sqrt(len2);
  if (!(len > 1e-6)) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        mask[size_t(y) * size_t(width) + size_t(x)] |=
            subsamplesNear(x, y, ax, ay, dx, dy, len2, h);
    return;
  }
  const double ux = dx / len, uy = dy / len; // along; across is (uy, -ux)
  double step[16];
  for (int k = 0; k < 16; ++k)
    step[k] = subOffset(k & 3) * uy - subOffset(k >> 2) * ux;
  const double reach = h + kSubsampleReach, inner = h - kSubsampleReach, h2 = h * h;
  for (int y = y0; y <= y1; ++y) {
    const double ry = y - ay;
    int xa = x0, xb = x1;
    // The row's stretch within `reach` of the line through a and b.
    if (std::fabs(uy) > 1e-9) {
      const double c = ax + ry * ux / uy, w = reach / std::fabs(uy);
      xa = std::max(xa, int(std::floor(c - w)) - 1);
      xb = std::min(xb, int(std::ceil(c + w)) + 1);
    } else if (std::fabs(ry * ux) > reach) {
      continue;
    }
    uint16_t* row = mask.data() + size_t(y) * size_t(width);
    for (int x = xa; x <= xb; ++x) {
      const double px = x - ax;
      const double along = px * ux + ry * uy, across = px * uy - ry * ux;
      double d;
      if (along < 0)
        d = std::sqrt(px * px + ry * ry);
      else if (along > len)
        d = std::sqrt((x - bx) * (x - bx) + (y - by) * (y - by));
      else
        d = std::fabs(across);
      if (d > reach) continue;
      if (d <= inner) {
        row[x] = 0xFFFF;
        continue;
      }
      if (along < kSubsampleReach || along > len - kSubsampleReach) {
        row[x] |= subsamplesNear(x, y, ax, ay, dx, dy, len2, h);
        continue;
      }
      uint16_t bits = 0;
      for (int k = 0; k < 16; ++k) {
        const double e = across + step[k];
        bits |= uint16_t(e * e <= h2) << k;
      }
      row[x] |= bits;
    }
  }
}

// Coverage (0..1) of every pixel of the convex polygon p[0..n-1] (either
// winding), 4 x 4 supersampled where an edge passes through the pixel.
template <class Put>
void coverPolygon(int width, int height, const double (*p)[2], int n, Put put) {
  if (n < 3) return;
  double area = 0;
  double x0 = p[0][0], x1 = x0, y0 = p[0][1], y1 = y0;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    area += p[i][0] * p[j][1] - p[j][0] * p[i][1];
    x0 = std::fmin(x0, p[i][0]), x1 = std::fmax(x1, p[i][0]);
    y0 = std::fmin(y0, p[i][1]), y1 = std::fmax(y1, p[i][1]);
  }
  if (!(std::fabs(area) > 1e-9)) return;
  const double sgn = area > 0 ? 1 : -1;
  double nx[64], ny[64], c[64]; // inward unit normals: inside when nx x + ny y + c >= 0
  if (n > 64) return;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    const double ex = p[j][0] - p[i][0], ey = p[j][1] - p[i][1], l = std::hypot(ex, ey);
    if (!(l > 0)) {
      nx[i] = ny[i] = 0, c[i] = 1;
      continue;
    }
    nx[i] = -sgn * ey / l, ny[i] = sgn * ex / l;
    c[i] = -(nx[i] * p[i][0] + ny[i] * p[i][1]);
  }
  const int ix0 = std::max(0, int(std::floor(x0)) - 1), ix1 = std::min(width - 1, int(x1) + 1);
  const int iy0 = std::max(0, int(std::floor(y0)) - 1), iy1 = std::min(height - 1, int(y1) + 1);
  for (int y = iy0; y <= iy1; ++y)
    for (int x = ix0; x <= ix1; ++x) {
      double d = 1e9;
      for (int i = 0; i < n; ++i)
        d = std::fmin(d, nx[i] * x + ny[i] * y + c[i]);
      if (d >= 0.75) {
        put(x, y, 1.0);
        continue;
      }
      if (d <= -0.75) continue;
      int inside = 0;
      for (int k = 0; k < 16; ++k) {
        const double px = x + ((k & 3) - 1.5) * 0.25, py = y + ((k >> 2) - 1.5) * 0.25;
        bool in = true;
        for (int i = 0; i < n && in; ++i)
          in = nx[i] * px + ny[i] * py + c[i] >= 0;
        inside += in;
      }
      if (inside) put(x, y, inside / 16.0);
    }
}

// A pattern-plane polygon through the camera; false when a corner is behind it.
bool projectPolygon(const SynthCamera* cam, const double (*in)[2], int n, double (*out)[2]) {
  for (int i = 0; i < n; ++i)
    if (!synthProject(cam, in[i][0], in[i][1], &out[i][0], &out[i][1]) ||
        std::fabs(out[i][0]) > 1e6 || std::fabs(out[i][1]) > 1e6)
      return false;
  return true;
}

void drawShape(const SynthShape& sh, const SynthCamera* cam, int width, int height,
               std::vector<double>& g) {
  const auto over = [&](int x, int y, double cover) {
    double& v = g[size_t(y) * size_t(width) + size_t(x)];
    v += (sh.grey - v) * cover;
  };
  if (sh.kind == SYNTH_STROKE) {
    double ax, ay, bx, by;
    if (!(sh.size > 0) || sh.size > 64 || !synthProject(cam, sh.x1, sh.y1, &ax, &ay) ||
        !synthProject(cam, sh.x2, sh.y2, &bx, &by) || std::fabs(ax) > 1e6 || std::fabs(ay) > 1e6 ||
        std::fabs(bx) > 1e6 || std::fabs(by) > 1e6)
      return;
    std::vector<uint16_t> mask(size_t(width) * size_t(height), 0);
    markSegment(mask, width, height, ax, ay, bx, by, sh.size);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint16_t m = mask[size_t(y) * size_t(width) + size_t(x)];
        if (m) over(x, y, subsamples(m) / 16.0);
      }
  } else if (sh.kind == SYNTH_DISC) {
    if (!(sh.size > 0)) return;
    double in[32][2], out[32][2];
    for (int i = 0; i < 32; ++i) {
      const double a = i * 6.283185307179586 / 32;
      in[i][0] = sh.x1 + sh.size * std::cos(a), in[i][1] = sh.y1 + sh.size * std::sin(a);
    }
    if (projectPolygon(cam, in, 32, out)) coverPolygon(width, height, out, 32, over);
  } else if (sh.kind == SYNTH_BOX) {
    const double in[4][2] = {{sh.x1, sh.y1}, {sh.x2, sh.y1}, {sh.x2, sh.y2}, {sh.x1, sh.y2}};
    double out[4][2];
    if (projectPolygon(cam, in, 4, out)) coverPolygon(width, height, out, 4, over);
  } else if (sh.kind == SYNTH_SMUDGE) {
    double cx, cy, ex, ey;
    if (!(sh.size > 0) || !synthProject(cam, sh.x1, sh.y1, &cx, &cy) ||
        !synthProject(cam, sh.x1 + sh.size, sh.y1, &ex, &ey))
      return;
    const double s = std::hypot(ex - cx, ey - cy);
    if (!(s > 0.1) || s > 1e4 || std::fabs(cx) > 1e6 || std::fabs(cy) > 1e6) return;
    const double a = std::fmin(std::fmax(sh.strength, 0.0), 1.0);
    const int x0 = std::max(0, int(cx - 3 * s)), x1 = std::min(width - 1, int(cx + 3 * s) + 1);
    const int y0 = std::max(0, int(cy - 3 * s)), y1 = std::min(height - 1, int(cy + 3 * s) + 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        over(x, y, a * std::exp(-0.5 * d2 / (s * s)));
      }
  }
}

bool usableModel(const SynthModel* m) {
  return m && m->lineCount >= 0 && m->lineCount <= SYNTH_MAX_LINES;
}

} // namespace

using synth_internal::finiteCamera;

void synthBuiltinModel(SynthModel* out) {
  std::memset(out, 0, sizeof *out);
  out->lineCount = 13;
  for (int i = 0; i < 13; ++i)
    out->lines[i] = builtinLines[i];
}

int synthLookAt(double f, const double eye[3], double tx, double ty, double rollDeg, double cx,
                double cy, SynthCamera* out) {
  if (!eye || !out || !(eye[2] < 0) || !std::isfinite(f)) return 0;
  double z[3] = {tx - eye[0], ty - eye[1], -eye[2]};
  double zl = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
  for (double& v : z)
    v /= zl;
  // Up: the pattern's +y with its component along the view removed.
  double y[3] = {-z[1] * z[0], 1 - z[1] * z[1], -z[1] * z[2]};
  double yl = std::sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]);
  if (yl < 1e-9) return 0;
  for (double& v : y)
    v /= yl;
  double x[3] = {y[1] * z[2] - y[2] * z[1], y[2] * z[0] - y[0] * z[2], y[0] * z[1] - y[1] * z[0]};
  const double a = rollDeg * 3.14159265358979323846 / 180.0, c = std::cos(a), s = std::sin(a);
  double xr[3], yr[3];
  for (int k = 0; k < 3; ++k) {
    xr[k] = c * x[k] + s * y[k];
    yr[k] = -s * x[k] + c * y[k];
  }
  out->f = f;
  out->cx = cx;
  out->cy = cy;
  for (int k = 0; k < 3; ++k) {
    out->R[k] = xr[k];
    out->R[3 + k] = yr[k];
    out->R[6 + k] = z[k];
  }
  for (int r = 0; r < 3; ++r)
    out->T[r] = -(out->R[3 * r] * eye[0] + out->R[3 * r + 1] * eye[1] + out->R[3 * r + 2] * eye[2]);
  return 1;
}

int synthProject(const SynthCamera* cam, double x, double y, double* u, double* v) {
  const double* R = cam->R;
  double cz = R[6] * x + R[7] * y + cam->T[2];
  if (!(cz > 1e-9)) return 0;
  double cxp = R[0] * x + R[1] * y + cam->T[0], cyp = R[3] * x + R[4] * y + cam->T[1];
  *u = cam->cx + cam->f * cxp / cz;
  *v = cam->cy + cam->f * cyp / cz;
  return 1;
}

void synthDefaultOptions(SynthRenderOptions* out) {
  out->lineWidth = 3.0;
  out->background = 220;
  out->ink = 30;
  out->noiseSigma = 0.0;
  out->clutterCount = 0;
  out->clutterLength = 40.0;
  out->seed = 1;
  out->blurSigma = 0;
  out->lightSlope = 0;
  out->lightAngleDeg = 0;
  out->vignette = 0;
  out->paperMargin = 0;
  out->desk = 110;
  out->shapeCount = 0;
  std::memset(out->shapes, 0, sizeof out->shapes);
  out->noiseTable = 0;
  out->lensK1 = 0;
  out->sheetBend = 0;
}

void synthDeskOptions(SynthRenderOptions* o, uint32_t seed) {
  synthDefaultOptions(o);
  o->lineWidth = 3;
  o->background = 215;
  o->ink = 35;
  o->noiseSigma = 3;
  o->blurSigma = 0.7;
  o->lightSlope = 0.2;
  o->lightAngleDeg = 30;
  o->vignette = 0.15;
  o->paperMargin = 45;
  o->desk = 95;
  o->seed = seed;
  const SynthShape shapes[] = {
      {SYNTH_STROKE, 250, -60, 360, 60, 6, 30, 1},   // pen
      {SYNTH_STROKE, -40, 120, -5, 260, 4, 20, 1},   // cable
      {SYNTH_BOX, -10, -2, 340, 8, 0, 150, 1},       // ruler, its edge 12 below line 0
      {SYNTH_DISC, -5, 250, 0, 0, 13, 170, 1},       // coin
      {SYNTH_BOX, 330, 150, 370, 200, 0, 245, 1},    // note
      {SYNTH_DISC, 110, 110, 0, 0, 2.5, 40, 1},      // ink dot
      {SYNTH_SMUDGE, 235, 60, 0, 0, 14, 120, 0.45}}; // grey smudge
  o->shapeCount = int(sizeof shapes / sizeof shapes[0]);
  for (int i = 0; i < o->shapeCount; ++i)
    o->shapes[i] = shapes[i];
}

namespace synth_internal {

bool finiteCamera(const SynthCamera* c) {
  if (!std::isfinite(c->f) || !std::isfinite(c->cx) || !std::isfinite(c->cy)) return false;
  for (double v : c->R)
    if (!std::isfinite(v)) return false;
  for (double v : c->T)
    if (!std::isfinite(v)) return false;
  return true;
}

void planeHomography(const SynthCamera* cam, double H[9]) {
  const double* R = cam->R;
  const double* T = cam->T;
  const double f = cam->f;
  // H = K [r1 r2 T] with K = [[f, 0, cx], [0, f, cy], [0, 0, 1]].
  const double h[9] = {f * R[0] + cam->cx * R[6],
                       f * R[1] + cam->cx * R[7],
                       f * T[0] + cam->cx * T[2],
                       f * R[3] + cam->cy * R[6],
                       f * R[4] + cam->cy * R[7],
                       f * T[1] + cam->cy * T[2],
                       R[6],
                       R[7],
                       T[2]};
  std::memcpy(H, h, sizeof h);
}

void cameraCentre(const SynthCamera* cam, double C[3]) {
  const double* R = cam->R;
  const double* T = cam->T;
  for (int c = 0; c < 3; ++c)
    C[c] = -(R[c] * T[0] + R[3 + c] * T[1] + R[6 + c] * T[2]);
}

Scratch& scratch() {
  // A frame's buffers are kept for the thread's next frame: a camera
  // drawing 30 frames a second would otherwise have the system hand it
  // fresh zeroed pages (a fault each) for every one.
  thread_local Scratch s;
  return s;
}

// Built twice, for machines with AVX2 and for any x86-64, the better chosen
// when the program loads: the same operations in the same order either way,
// so the same bytes, four doubles at a time instead of two. Not under
// ThreadSanitizer: the chooser runs while the program loads, before the
// sanitizer's runtime is up, and its instrumented code crashes there.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
void blur(std::vector<double>& g, int width, int height, double sigma) {
  const int r = std::max(1, int(std::ceil(3 * sigma)));
  std::vector<double> k(size_t(2 * r + 1));
  double sum = 0;
  for (int i = -r; i <= r; ++i)
    sum += k[size_t(i + r)] = std::exp(-0.5 * i * i / (sigma * sigma));
  for (double& v : k)
    v /= sum;
  // Mirrored about the first and last pixel, as often as a kernel wider
  // than the picture needs.
  auto at = [](int i, int n) {
    if (n == 1) return 0;
    const int period = 2 * n - 2;
    i %= period;
    if (i < 0) i += period;
    return i < n ? i : period - i;
  };
  // Each output sums its taps in the same order whatever the loop order,
  // so the rows below run across x, where the compiler can vectorise. The
  // rows blurred across are kept in a ring of 2r + 1 (in cache) until the
  // pass down the columns has used them.
  const size_t w = size_t(width);
  const int taps = 2 * r + 1, ringRows = std::min(taps, height);
  Scratch& sc = scratch();
  std::vector<double>& ring = sc.blurred;
  std::vector<double>& line = sc.line;
  std::vector<int>& held = sc.held; // which picture row each ring row holds
  ring.resize(size_t(ringRows) * w);
  line.resize(w + size_t(2 * r));
  held.assign(size_t(ringRows), -1);
  std::vector<double>& out = sc.cover; // the rows of g are still read while rows above are written
  out.resize(g.size());
  const auto across = [&](int y) -> const double* {
    double* dst = ring.data() + size_t(y % ringRows) * w;
    if (held[size_t(y % ringRows)] == y) return dst;
    const double* src = g.data() + size_t(y) * w;
    for (int j = 0; j < r; ++j) // the borders mirrored, the inside as it is
      line[size_t(j)] = src[at(j - r, width)], line[w + size_t(r + j)] = src[at(width + j, width)];
    std::copy(src, src + w, line.begin() + r);
    std::fill(dst, dst + w, 0.0);
    for (int i = 0; i < taps; ++i) {
      const double ki = k[size_t(i)];
      const double* in = line.data() + i;
      for (size_t x = 0; x < w; ++x)
        dst[x] += ki * in[x];
    }
    held[size_t(y % ringRows)] = y;
    return dst;
  };
  for (int y = 0; y < height; ++y) {
    // A row made for this one may push out of the ring a row this one has
    // already used, never one it has still to use: those lie within 2r + 1
    // rows of it (or all fit when the picture is shorter than the kernel).
    double* o = out.data() + size_t(y) * w;
    std::fill(o, o + w, 0.0);
    for (int i = -r; i <= r; ++i) {
      const double ki = k[size_t(i + r)];
      const double* in = across(at(y + i, height));
      for (size_t x = 0; x < w; ++x)
        o[x] += ki * in[x];
    }
  }
  g.swap(out);
}

bool usableArguments(const SynthModel* model, const SynthCamera* cam, const SynthRenderOptions* opt,
                     int width, int height, const uint8_t* rgb, size_t capacity) {
  if (!usableModel(model) || !cam || !opt || !rgb || width <= 0 || height <= 0) return false;
  if (width > 16384 || height > 16384) return false;
  const uint64_t pixels = uint64_t(width) * uint64_t(height);
  if (pixels * 3 > capacity) return false;
  return finiteCamera(cam) && opt->lineWidth > 0 && opt->lineWidth <= 64 &&
         opt->clutterCount >= 0 && opt->clutterCount <= 10000 && opt->noiseSigma >= 0 &&
         std::isfinite(opt->clutterLength) && opt->blurSigma >= 0 && opt->blurSigma <= 20 &&
         std::isfinite(opt->lightSlope) && std::isfinite(opt->lightAngleDeg) &&
         std::isfinite(opt->vignette) && opt->paperMargin >= 0 && opt->paperMargin <= 1e6 &&
         opt->lensK1 >= -1 && opt->lensK1 <= 1 && std::isfinite(opt->sheetBend) &&
         std::fabs(opt->sheetBend) <= 1e5;
}

// The light's slope and vignette, a factor per pixel, made again only when
// the frame's size or the light changes (a camera keeps both).
static const std::vector<double>& lightFactors(const SynthRenderOptions* opt, int width,
                                               int height) {
  Scratch& s = scratch();
  const double key[5] = {double(width), double(height), opt->lightSlope, opt->lightAngleDeg,
                         opt->vignette};
  if (!s.light.empty() && std::memcmp(key, s.lightKey, sizeof key) == 0) return s.light;
  s.light.resize(size_t(width) * size_t(height));
  const double a = opt->lightAngleDeg * 3.14159265358979323846 / 180.0;
  const double ux = std::cos(a), uy = std::sin(a), cx = 0.5 * (width - 1), cy = 0.5 * (height - 1);
  const double reach = std::fabs(ux) * cx + std::fabs(uy) * cy, corner2 = cx * cx + cy * cy;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double along = reach > 0 ? ((x - cx) * ux + (y - cy) * uy) / reach : 0;
      const double r2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / corner2;
      s.light[size_t(y) * size_t(width) + size_t(x)] =
          (1 + 0.5 * opt->lightSlope * along) * (1 - opt->vignette * r2);
    }
  std::memcpy(s.lightKey, key, sizeof key);
  return s.light;
}

void drawLit(const SynthModel* model, const SynthCamera* cam, const SynthRenderOptions* opt,
             int width, int height, const Albedo& albedo, std::vector<double>& g, Rng& rng) {
  const uint64_t pixels = uint64_t(width) * uint64_t(height);
  // The mask is all zero between frames: the pass that reads it clears it.
  std::vector<uint16_t>& mask = scratch().mask;
  if (mask.size() != pixels) mask.assign(pixels, 0);
  for (int i = 0; i < model->lineCount; ++i) {
    const SynthLine& l = model->lines[i];
    double ax, ay, bx, by;
    if (!synthProject(cam, l.x1, l.y1, &ax, &ay) || !synthProject(cam, l.x2, l.y2, &bx, &by))
      continue;
    // Lines far outside the frame are not drawn (keeps the box loops bounded).
    if (std::fabs(ax) > 1e6 || std::fabs(ay) > 1e6 || std::fabs(bx) > 1e6 || std::fabs(by) > 1e6)
      continue;
    markSegment(mask, width, height, ax, ay, bx, by, opt->lineWidth);
  }
  for (int k = 0; k < opt->clutterCount; ++k) {
    double mx = rng.uniform() * width, my = rng.uniform() * height;
    double a = rng.uniform() * 3.14159265358979323846, h = opt->clutterLength * 0.5;
    markSegment(mask, width, height, mx - h * std::cos(a), my - h * std::sin(a),
                mx + h * std::cos(a), my + h * std::sin(a), opt->lineWidth);
  }
  const double bg = opt->background, ink = opt->ink;
  const int shapes = std::min(std::max(opt->shapeCount, 0), int(SYNTH_MAX_SHAPES));
  const bool lit = opt->lightSlope != 0 || opt->vignette != 0;
  const bool paperAround = opt->paperMargin > 0 && model->lineCount > 0;
  const auto inkOver = [&](uint64_t p, double v) {
    const uint16_t m = mask[p];
    if (m) {
      v += (ink - v) * (subsamples(m) / 16.0);
      mask[p] = 0;
    }
    return v;
  };
  if (!albedo.paper && !paperAround && shapes == 0) {
    // Flat paper, the lines and the light in one pass.
    g.resize(pixels);
    const double* light = lit ? lightFactors(opt, width, height).data() : nullptr;
    for (uint64_t p = 0; p < pixels; ++p) {
      const double v = inkOver(p, bg);
      g[p] = light ? v * light[p] : v;
    }
    return;
  }
  if (albedo.paper)
    g.assign(albedo.paper, albedo.paper + pixels);
  else
    g.assign(pixels, bg);
  if (paperAround) {
    double x0 = model->lines[0].x1, x1 = x0, y0 = model->lines[0].y1, y1 = y0;
    for (int i = 0; i < model->lineCount; ++i) {
      const SynthLine& l = model->lines[i];
      x0 = std::fmin(x0, std::fmin(l.x1, l.x2)), x1 = std::fmax(x1, std::fmax(l.x1, l.x2));
      y0 = std::fmin(y0, std::fmin(l.y1, l.y2)), y1 = std::fmax(y1, std::fmax(l.y1, l.y2));
    }
    const double m = opt->paperMargin;
    const double paper[4][2] = {
        {x0 - m, y0 - m}, {x1 + m, y0 - m}, {x1 + m, y1 + m}, {x0 - m, y1 + m}};
    double img[4][2];
    std::vector<double>& cover = scratch().cover;
    cover.assign(pixels, 0.0);
    if (projectPolygon(cam, paper, 4, img))
      coverPolygon(width, height, img, 4, [&](int x, int y, double c) {
        cover[size_t(y) * size_t(width) + size_t(x)] = c;
      });
    for (uint64_t p = 0; p < pixels; ++p) {
      const double d = albedo.desk ? albedo.desk[p] : double(opt->desk);
      g[p] = d + (g[p] - d) * cover[p];
    }
  }
  for (uint64_t p = 0; p < pixels; ++p)
    g[p] = inkOver(p, g[p]);
  for (int k = 0; k < shapes; ++k)
    drawShape(opt->shapes[k], cam, width, height, g);
  if (lit) {
    const std::vector<double>& light = lightFactors(opt, width, height);
    for (uint64_t p = 0; p < pixels; ++p)
      g[p] *= light[p];
  }
}

void expose(const std::vector<double>& g, const SynthRenderOptions* opt, Rng& rng, uint8_t* rgb) {
  const size_t n = g.size();
  const double sigma = opt->noiseSigma;
  if (!(sigma > 0) || !opt->noiseTable) {
    for (size_t p = 0; p < n; ++p) {
      int v = int(std::lround(sigma > 0 ? g[p] + sigma * rng.gauss() : g[p]));
      v = v < 0 ? 0 : (v > 255 ? 255 : v);
      rgb[3 * p] = rgb[3 * p + 1] = rgb[3 * p + 2] = uint8_t(v);
    }
    return;
  }
  const double* normal = normalTable();
  for (size_t p = 0; p < n; p += kNormalPerDraw) {
    uint64_t bits = rng.next();
    const size_t end = std::min(n, p + kNormalPerDraw);
    for (size_t q = p; q < end; ++q, bits >>= kNormalBits) {
      const double v0 = g[q] + sigma * normal[bits & (kNormalTableSize - 1)];
      // Half away from zero, as lround, without its call.
      const int v = v0 < 0 ? 0 : (v0 >= 255 ? 255 : int(v0 + 0.5));
      rgb[3 * q] = rgb[3 * q + 1] = rgb[3 * q + 2] = uint8_t(v);
    }
  }
}

const double* normalTable() {
  // Quantiles of the standard normal at the centres of kNormalTableSize
  // equal slices of probability, scaled to a variance of exactly 1.
  static const std::vector<double> table = [] {
    std::vector<double> q(kNormalTableSize);
    double sq = 0;
    for (int i = 0; i < kNormalTableSize; ++i) {
      const double p = (i + 0.5) / kNormalTableSize;
      // Bisection on the normal distribution, 2^-60 fine: made once.
      double lo = -10, hi = 10;
      for (int it = 0; it < 64; ++it) {
        const double mid = 0.5 * (lo + hi);
        (0.5 * std::erfc(-mid / std::sqrt(2.0)) < p ? lo : hi) = mid;
      }
      q[size_t(i)] = 0.5 * (lo + hi);
      sq += q[size_t(i)] * q[size_t(i)];
    }
    const double scale = 1 / std::sqrt(sq / kNormalTableSize);
    for (double& v : q)
      v *= scale;
    return q;
  }();
  return table.data();
}

} // namespace synth_internal

int synthRender(const SynthModel* model, const SynthCamera* cam, const SynthRenderOptions* opt,
                int width, int height, uint8_t* rgb, size_t capacity) {
  using namespace synth_internal;
  if (!usableArguments(model, cam, opt, width, height, rgb, capacity)) return 0;
  Rng rng(opt->seed);
  std::vector<double>& g = scratch().grey;
  const Warp warp = warpOf(model, opt);
  if (warp.on) {
    // The flat pinhole picture over the field the lens takes in, resampled.
    const Field field = fieldOf(warp, *cam, width, height);
    if (!field.ok) return 0;
    std::vector<double> wide;
    drawLit(model, &field.camera, opt, field.width, field.height, Albedo{}, wide, rng);
    resample(warp, *cam, field, wide, width, height, g);
  } else {
    drawLit(model, cam, opt, width, height, Albedo{}, g, rng);
  }
  if (opt->blurSigma > 0.05) blur(g, width, height, opt->blurSigma);
  expose(g, opt, rng, rgb);
  return 1;
}

int synthTruth(const SynthModel* model, const SynthCamera* cam, int width, int height,
               double margin, SynthTruth* out) {
  if (!usableModel(model) || !cam || !out || !finiteCamera(cam)) return 0;
  std::memset(out, 0, sizeof *out);
  // The homography scaled to H[8] = 1.
  double H[9];
  synth_internal::planeHomography(cam, H);
  if (std::fabs(H[8]) < 1e-12) return 0;
  for (int k = 0; k < 9; ++k)
    out->H[k] = H[k] / H[8];
  out->camera = *cam;
  synth_internal::cameraCentre(cam, out->centre);
  out->lineCount = model->lineCount;
  for (int i = 0; i < model->lineCount; ++i) {
    const SynthLine& l = model->lines[i];
    SynthLine& s = out->image[i];
    int ok =
        synthProject(cam, l.x1, l.y1, &s.x1, &s.y1) && synthProject(cam, l.x2, l.y2, &s.x2, &s.y2);
    auto inside = [&](double x, double y) {
      return x >= margin && y >= margin && x <= width - 1 - margin && y <= height - 1 - margin;
    };
    out->visible[i] = ok && inside(s.x1, s.y1) && inside(s.x2, s.y2);
  }
  for (int i = 0; i < model->lineCount; ++i) {
    for (int j = 0; j < model->lineCount; ++j) {
      if (i == j) continue;
      const SynthLine &a = model->lines[i], &b = model->lines[j];
      double ax = a.x2 - a.x1, ay = a.y2 - a.y1, bx = b.x2 - b.x1, by = b.y2 - b.y1;
      double den = ax * by - ay * bx;
      double scale = std::sqrt((ax * ax + ay * ay) * (bx * bx + by * by));
      if (!(std::fabs(den) > 1e-9 * scale)) continue;
      double t = ((b.x1 - a.x1) * by - (b.y1 - a.y1) * bx) / den;
      double mx = a.x1 + t * ax, my = a.y1 + t * ay;
      out->modelX[i][j] = mx;
      out->modelY[i][j] = my;
      double u, v;
      if (synthProject(cam, mx, my, &u, &v)) {
        out->meets[i][j] = 1;
        out->crossX[i][j] = u;
        out->crossY[i][j] = v;
      }
    }
  }
  return 1;
}
