// Scene rendering: the plain renderer's picture with what light, optics,
// motion and compression add. Effects that depend on where a pixel looks on
// the desk's plane (texture, shadows, glare, depth) work from each pixel's
// pattern-plane point, found by the inverse of the plane's homography.
#include "synth/scene.h"
#include "synth/render_internal.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace {

using synth_internal::Rng;

// Renders a desk scene by drawing it at one or more camera poses, averaging the poses, then
// applying blur, sensor noise and an optional JPEG round trip. Within a pose, planeView finds the
// plane point behind each pixel, texture goes into the albedo before drawLit, and shadows and then
// glare go on the lit picture before the lens resamples it. Blur and noise run once on the
// average, so noise is not smoothed away by the number of poses. The generator state left by the
// last pose's drawing feeds the noise. The remaining functions set up scenes, interpolate cameras,
// and place shadows and lamps.
constexpr double kPi = 3.14159265358979323846;
// Cap in pixels on the defocus part of the blur. It bounds the work in optics: without any look
// blur, 8 / 0.5 gives levels 0 to 16.
constexpr double kMaxDofSigma = 8.0;
constexpr double kMotionStepPx = 0.5; // the largest move between two poses of an exposure
// At half a pixel per pose this covers a move of 32 pixels; longer moves keep 64 poses, spaced
// further apart.
constexpr int kMaxMotionSteps = 64;

bool finite(double v) {
  return std::isfinite(v);
}

bool finiteCamera(const SynthCamera& c) {
  return synth_internal::finiteCamera(&c);
}

// The plane's homography (pattern point to image) and its inverse.
struct PlaneMapping {
  double H[9], Hi[9];
  // While this is false Hi is unset, so it has to be tested before the inverse is used, as
  // unproject does.
  bool ok = false;
};

// Inverts H as its adjugate over the determinant. H is singular when the camera centre lies in the
// pattern's plane, which is then seen edge-on; ok stays false in that case.
PlaneMapping mapping(const SynthCamera& c) {
  PlaneMapping m;
  double H[9];
  synth_internal::planeHomography(&c, H);
  std::memcpy(m.H, H, sizeof H);
  const double a[9] = {
      H[4] * H[8] - H[5] * H[7], H[2] * H[7] - H[1] * H[8], H[1] * H[5] - H[2] * H[4],
      H[5] * H[6] - H[3] * H[8], H[0] * H[8] - H[2] * H[6], H[2] * H[3] - H[0] * H[5],
      H[3] * H[7] - H[4] * H[6], H[1] * H[6] - H[0] * H[7], H[0] * H[4] - H[1] * H[3]};
  const double det = H[0] * a[0] + H[1] * a[3] + H[2] * a[6];
  // The negated comparison also catches a NaN determinant, which a plain "less than" test would
  // let through.
  if (!(std::fabs(det) > 1e-300) || !finite(det)) return m;
  for (int k = 0; k < 9; ++k)
    m.Hi[k] = a[k] / det;
  m.ok = true;
  return m;
}

// Maps an image point to the plane through Hi and the divide by w. On failure x and y are left
// untouched, so callers must check the result before reading them.
bool unproject(const SynthCamera& c, const PlaneMapping& m, double u, double v, double* x,
               double* y) {
  if (!m.ok) return false;
  const double* Hi = m.Hi;
  const double w = Hi[6] * u + Hi[7] * v + Hi[8];
  // w reaches zero on the plane's horizon, where the pixel's ray runs parallel to the plane and
  // meets it nowhere.
  if (!(std::fabs(w) > 1e-300)) return false;
  const double px = (Hi[0] * u + Hi[1] * v + Hi[2]) / w, py = (Hi[3] * u + Hi[4] * v + Hi[5]) / w;
  // The inverse also maps points behind the camera; those are not seen.
  if (!(c.R[6] * px + c.R[7] * py + c.T[2] > 1e-9) || !finite(px) || !finite(py)) return false;
  *x = px;
  *y = py;
  return true;
}

// What each pixel looks at on the desk's plane.
struct PlaneView {
  // Parallel arrays in row order, indexed by v * width + u. Since x and y are also 0 for unseen
  // pixels, only depth > 0 tells that a point is valid.
  std::vector<double> x, y, depth; // pattern point; depth along the axis, 0 when not seen
};

// Inverts the homography once and reuses it for the whole picture. Unproject accepts only depths
// above 1e-9, so a seen pixel never carries the 0 that marks an unseen one.
PlaneView planeView(const SynthCamera& c, int width, int height) {
  const PlaneMapping m = mapping(c);
  PlaneView pv;
  const size_t n = size_t(width) * size_t(height);
  pv.x.assign(n, 0), pv.y.assign(n, 0), pv.depth.assign(n, 0);
  for (int v = 0; v < height; ++v)
    for (int u = 0; u < width; ++u) {
      double px, py;
      const size_t i = size_t(v) * size_t(width) + size_t(u);
      if (!unproject(c, m, u, v, &px, &py)) continue;
      pv.x[i] = px, pv.y[i] = py;
      pv.depth[i] = c.R[6] * px + c.R[7] * py + c.T[2];
    }
  return pv;
}

// Smooth value noise on the plane, -1..1, fixed to the plane (the same paper
// in every frame, whatever the frame's seed).
double lattice(int64_t ix, int64_t iy, uint64_t salt) {
  // Negative cell indices wrap to large unsigned values, which is well defined and still gives
  // each cell a fixed value. The salt separates the noise layers that share the same cells.
  uint64_t h = uint64_t(ix) * 0x9E3779B97F4A7C15ull ^ uint64_t(iy) * 0xC2B2AE3D27D4EB4Full ^ salt;
  h ^= h >> 31;
  h *= 0xD6E8FEB86659FD93ull;
  h ^= h >> 32;
  // The top 53 bits fit a double exactly; scaling by 2 / 2^53 and subtracting 1 gives a value in
  // [-1, 1).
  return double(h >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

double valueNoise(double x, double y, uint64_t salt) {
  // Floor rather than truncation keeps the fractions in [0, 1) for negative coordinates too: -0.25
  // lies in cell -1 with fraction 0.75.
  const double fx = std::floor(x), fy = std::floor(y);
  const int64_t ix = int64_t(fx), iy = int64_t(fy);
  double tx = x - fx, ty = y - fy;
  // The smoothstep has zero slope at 0 and 1, so neighbouring cells join without a visible crease.
  // A fraction of 0.25 becomes 0.0625 * 2.5 = 0.15625.
  tx = tx * tx * (3 - 2 * tx), ty = ty * ty * (3 - 2 * ty);
  const double a = lattice(ix, iy, salt), b = lattice(ix + 1, iy, salt);
  const double c = lattice(ix, iy + 1, salt), d = lattice(ix + 1, iy + 1, salt);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Paper: fine fibres and a coarser cockle. Desk: wood, rings along the
// pattern's x bent by a slow wobble, with a fine grain along them.
double paperGrain(double x, double y) {
  // The weights add up to 1, so the sum stays within -1..1 and paperTexture is the largest
  // relative change of the paper's grey. The divisors are the cell sizes in pattern units.
  return 0.6 * valueNoise(x / 1.5, y / 1.5, 0x51) + 0.4 * valueNoise(x / 9, y / 9, 0x52);
}

double woodGrain(double x, double y) {
  // A ring repeats every 7 units of y, and the wobble shifts its phase by up to 0.8 of a turn. The
  // wobble's cells are longer in x than in y, which keeps the rings running mostly along x.
  const double rings = std::sin(2 * kPi * (y / 7 + 0.8 * valueNoise(x / 60, y / 15, 0x61)));
  return 0.7 * rings + 0.3 * valueNoise(x / 3, y / 0.8, 0x62);
}

// The share of light that reaches each pixel past the shadows.
void shade(std::vector<double>& g, const PlaneView& pv, int width, int height,
           const SynthScene& s) {
  // Each shadow multiplies what the earlier ones left, so overlaps darken further: two of depth
  // 0.5 leave a quarter of the light.
  for (int k = 0; k < s.shadowCount; ++k) {
    const SynthShadow& sh = s.shadows[k];
    const int n = sh.cornerCount;
    double area = 0;
    for (int i = 0; i < n; ++i) {
      const int j = (i + 1) % n;
      area += sh.corners[i][0] * sh.corners[j][1] - sh.corners[j][0] * sh.corners[i][1];
    }
    // The sum is twice the signed area. A polygon without area has no inside, and its sign could
    // not orient the normals, so it casts nothing.
    if (!(std::fabs(area) > 1e-12)) continue;
    // The sign turns the edge normals inward whichever way round the corners are listed. For the
    // edge (0,0) to (1,0) of a polygon with positive area the normal is (0, 1).
    const double sgn = area > 0 ? 1 : -1;
    double nx[SYNTH_MAX_SHADOW_CORNERS], ny[SYNTH_MAX_SHADOW_CORNERS], c[SYNTH_MAX_SHADOW_CORNERS];
    int edges = 0;
    for (int i = 0; i < n; ++i) {
      const int j = (i + 1) % n;
      const double ex = sh.corners[j][0] - sh.corners[i][0],
                   ey = sh.corners[j][1] - sh.corners[i][1];
      const double l = std::hypot(ex, ey);
      // A repeated corner gives an edge of no length, whose normal would divide by zero. Dropping
      // it leaves the shape unchanged, which is why edges is counted apart from n.
      if (!(l > 0)) continue;
      nx[edges] = -sgn * ey / l, ny[edges] = sgn * ex / l;
      c[edges] = -(nx[edges] * sh.corners[i][0] + ny[edges] * sh.corners[i][1]);
      ++edges;
    }
    for (int v = 0; v < height; ++v)
      for (int u = 0; u < width; ++u) {
        const size_t i = size_t(v) * size_t(width) + size_t(u);
        if (!(pv.depth[i] > 0)) continue;
        const double px = pv.x[i], py = pv.y[i];
        // Inside distance of a convex polygon: the least over its edges.
        double d = 1e300;
        for (int e = 0; e < edges; ++e)
          d = std::fmin(d, nx[e] * px + ny[e] * py + c[e]);
        // A hard edge still spans the pixel's footprint on the plane, so
        // it is drawn antialiased rather than stepped.
        double foot = 0;
        // The footprint is the larger plane distance to the right and lower neighbours. Neighbours
        // outside the picture or not seen are skipped, as their stored points mean nothing.
        if (u + 1 < width && pv.depth[i + 1] > 0)
          foot = std::fmax(foot, std::hypot(pv.x[i + 1] - px, pv.y[i + 1] - py));
        if (v + 1 < height && pv.depth[i + size_t(width)] > 0)
          foot = std::fmax(foot,
                           std::hypot(pv.x[i + size_t(width)] - px, pv.y[i + size_t(width)] - py));
        const double w = std::fmax(sh.penumbra, foot);
        // The ramp is centred on the edge and w wide. With w = 10, a point 2 inside gets 0.7, one
        // 5 inside gets 1 and one 5 outside gets 0; at depth 0.5 the first keeps 0.65 of its
        // light.
        const double a = w > 0 ? std::clamp(0.5 + d / w, 0.0, 1.0) : (d >= 0 ? 1.0 : 0.0);
        g[i] *= 1 - sh.depth * a;
      }
  }
}

// Adds a highlight where the direction halfway between those to the camera and to the lamp lines
// up with the sheet's normal, as in a mirror reflection. It falls off as a Gaussian of the angle
// between the two.
void glare(std::vector<double>& g, const PlaneView& pv, const SynthCamera& cam, int width,
           int height, const SynthGlare& gl) {
  double C[3];
  synth_internal::cameraCentre(&cam, C);
  const double spread = gl.spreadDeg * kPi / 180;
  for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
    if (!(pv.depth[i] > 0)) continue;
    // Plane points have z = 0, so the z differences are just the camera's and the lamp's own z.
    const double vx = C[0] - pv.x[i], vy = C[1] - pv.y[i], vz = C[2];
    const double lx = gl.lamp[0] - pv.x[i], ly = gl.lamp[1] - pv.y[i], lz = gl.lamp[2];
    const double vl = std::sqrt(vx * vx + vy * vy + vz * vz),
                 ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    if (!(vl > 0) || !(ll > 0)) continue;
    const double hx = vx / vl + lx / ll, hy = vy / vl + ly / ll, hz = vz / vl + lz / ll;
    const double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    // The directions cancel when camera and lamp lie exactly opposite each other as seen from the
    // point; there is then no halfway direction.
    if (!(hl > 0)) continue;
    // The sheet's normal faces the viewer: (0, 0, -1).
    const double theta = std::acos(std::clamp(-hz / hl, -1.0, 1.0));
    const double s = gl.strength * std::exp(-0.5 * theta * theta / (spread * spread));
    // Blends towards white instead of adding a fixed amount, so a grey level up to 255 never
    // passes 255: 100 at s = 0.5 becomes 177.5.
    g[i] += (255 - g[i]) * s;
  }
}

// Rotation matrix (row-major, proper) to a unit quaternion (w, x, y, z).
void toQuaternion(const double* R, double q[4]) {
  // Each branch takes its square root from a component that is well away from zero and divides by
  // s, four times that component. With the trace formula alone a half turn would divide by zero:
  // diag(1, -1, -1) has trace -1, takes the second branch with s = 4 and gives (0, 1, 0, 0).
  const double tr = R[0] + R[4] + R[8];
  if (tr > 0) {
    const double s = 2 * std::sqrt(tr + 1);
    q[0] = s / 4, q[1] = (R[7] - R[5]) / s, q[2] = (R[2] - R[6]) / s, q[3] = (R[3] - R[1]) / s;
  } else if (R[0] > R[4] && R[0] > R[8]) {
    const double s = 2 * std::sqrt(1 + R[0] - R[4] - R[8]);
    q[0] = (R[7] - R[5]) / s, q[1] = s / 4, q[2] = (R[1] + R[3]) / s, q[3] = (R[2] + R[6]) / s;
  } else if (R[4] > R[8]) {
    const double s = 2 * std::sqrt(1 + R[4] - R[0] - R[8]);
    q[0] = (R[2] - R[6]) / s, q[1] = (R[1] + R[3]) / s, q[2] = s / 4, q[3] = (R[5] + R[7]) / s;
  } else {
    const double s = 2 * std::sqrt(1 + R[8] - R[0] - R[4]);
    q[0] = (R[3] - R[1]) / s, q[1] = (R[2] + R[6]) / s, q[2] = (R[5] + R[7]) / s, q[3] = s / 4;
  }
}

// Gives a proper rotation only for a unit quaternion, so synthCameraBetween normalises before
// calling it.
void fromQuaternion(const double q[4], double* R) {
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  R[0] = 1 - 2 * (y * y + z * z), R[1] = 2 * (x * y - w * z), R[2] = 2 * (x * z + w * y);
  R[3] = 2 * (x * y + w * z), R[4] = 1 - 2 * (x * x + z * z), R[5] = 2 * (y * z - w * x);
  R[6] = 2 * (x * z - w * y), R[7] = 2 * (y * z + w * x), R[8] = 1 - 2 * (x * x + y * y);
}

// How many poses an exposure from a to b needs so that no pixel moves more
// than kMotionStepPx between two of them.
int motionSteps(const SynthCamera& a, const SynthCamera& b, int width, int height) {
  const PlaneMapping ma = mapping(a);
  double worst = 0;
  for (int j = 0; j <= 8; ++j)
    for (int i = 0; i <= 8; ++i) {
      const double u = (width - 1) * i / 8.0, v = (height - 1) * j / 8.0;
      double px, py, u1, v1;
      // Samples that either camera cannot see are left out. If none remain, worst stays 0 and the
      // clamp below gives one pose.
      if (!unproject(a, ma, u, v, &px, &py) || !synthProject(&b, px, py, &u1, &v1)) continue;
      worst = std::fmax(worst, std::hypot(u1 - u, v1 - v));
    }
  // Converting an infinite value to int is undefined, so this test has to come before the cast.
  if (!finite(worst)) return kMaxMotionSteps;
  return std::clamp(int(std::ceil(worst / kMotionStepPx)), 1, kMaxMotionSteps);
}

// The look's optics and the depth of field together: each pixel takes the
// Gaussian of its own standard deviation, interpolated between blurs of
// the whole picture at steps of half a pixel.
void optics(std::vector<double>& g, const SynthScene& s, const SynthCamera& cam, int width,
            int height) {
  const double base = s.look.blurSigma;
  if (!(s.aperture > 0)) {
    // A sigma this small hardly changes the picture, so the pass is skipped.
    if (base > 0.05) synth_internal::blur(g, width, height, base);
    return;
  }
  const PlaneView pv = planeView(cam, width, height);
  const size_t n = g.size();
  std::vector<double> sigma(n);
  double most = 0;
  for (size_t i = 0; i < n; ++i) {
    // A pixel that sees no plane point counts as infinitely far away, with inverse depth 0.
    const double inv = pv.depth[i] > 0 ? 1 / pv.depth[i] : 0;
    const double d =
        std::fmin(kMaxDofSigma, s.aperture * cam.f * std::fabs(inv - 1 / s.focusDepth));
    // Variances of successive Gaussians add, so look blur and defocus combine as a root of
    // squares.
    sigma[i] = std::sqrt(base * base + d * d);
    most = std::fmax(most, sigma[i]);
  }
  const double step = 0.5;
  // Rounding up makes sure that the level above the largest sigma exists; without it the blurriest
  // pixels would lose part of their weight and darken.
  const int levels = int(std::ceil(most / step));
  std::vector<double> out(n, 0.0), level;
  for (int k = 0; k <= levels; ++k) {
    const double sk = k * step;
    // Each level starts again from the sharp picture, because blurring the previous level would
    // accumulate sigma.
    level = g;
    if (sk > 0.05) synth_internal::blur(level, width, height, sk);
    for (size_t i = 0; i < n; ++i) {
      // A pixel draws on the two levels around its sigma, with weights that add up to 1. Sigma 1.2
      // is 2.4 steps, so level 2 gets 0.6 and level 3 gets 0.4.
      const double w = 1 - std::fabs(sigma[i] / step - k);
      if (w > 0) out[i] += w * level[i];
    }
  }
  g.swap(out);
}

// Checks what the scene adds to the look and the start camera, which usableArguments receives
// separately. The ranges are written as negated conditions so that NaN fails them.
bool usableScene(const SynthScene& s) {
  // The counts are checked before the loops that use them as bounds for the fixed arrays.
  if (s.shadowCount < 0 || s.shadowCount > SYNTH_MAX_SHADOWS) return false;
  for (int k = 0; k < s.shadowCount; ++k) {
    const SynthShadow& sh = s.shadows[k];
    if (sh.cornerCount < 3 || sh.cornerCount > SYNTH_MAX_SHADOW_CORNERS) return false;
    if (!(sh.depth >= 0 && sh.depth <= 1) || !(sh.penumbra >= 0) || !finite(sh.penumbra))
      return false;
    for (int i = 0; i < sh.cornerCount; ++i)
      if (!finite(sh.corners[i][0]) || !finite(sh.corners[i][1])) return false;
  }
  const SynthGlare& gl = s.glare;
  if (!(gl.strength >= 0 && gl.strength <= 1)) return false;
  // Lamp and spread matter only when the glare is on, as focusDepth does only with an open
  // aperture. The spread must be above zero because glare divides by its square.
  if (gl.strength > 0 && (!(gl.spreadDeg > 0 && gl.spreadDeg <= 90) || !finite(gl.lamp[0]) ||
                          !finite(gl.lamp[1]) || !finite(gl.lamp[2])))
    return false;
  if (!(s.aperture >= 0) || !finite(s.aperture)) return false;
  if (s.aperture > 0 && !(s.focusDepth > 0 && finite(s.focusDepth))) return false;
  if (s.moving && !finiteCamera(s.cameraEnd)) return false;
  if (!(s.paperTexture >= 0 && s.paperTexture <= 1) || !(s.deskGrain >= 0 && s.deskGrain <= 1))
    return false;
  return s.jpegQuality >= 0 && s.jpegQuality <= 100;
}

// libjpeg reports a fault through error_exit, which must not return.
struct JpegError {
  // Has to stay the first member: libjpeg hands back a pointer to mgr, and jpegFail casts it to
  // the whole JpegError.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void jpegFail(j_common_ptr c) {
  // The jump runs no destructors, so no C++ object that needs one may be created between setjmp
  // and the libjpeg calls. That is why the encoder and decoder hold only plain structs and the
  // vector lives in their caller.
  std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1);
}

// Replaces libjpeg's default of printing messages to stderr.
void jpegQuiet(j_common_ptr) {}

jpeg_error_mgr* jpegErrors(JpegError& e) {
  // Fills in the whole table of handlers, so the two replacements must come after it.
  jpeg_std_error(&e.mgr);
  e.mgr.error_exit = jpegFail;
  e.mgr.output_message = jpegQuiet;
  return &e.mgr;
}

// Compresses packed RGB rows into memory. With *out null on entry, libjpeg allocates the buffer
// itself and the caller has to free it.
bool jpegEncode(const uint8_t* rgb, int width, int height, int quality, unsigned char** out,
                unsigned long* size) {
  jpeg_compress_struct c;
  JpegError e;
  c.err = jpegErrors(e);
  // Set before any libjpeg call that can fail; otherwise jpegFail would jump through an unset
  // buffer.
  if (setjmp(e.jump)) {
    jpeg_destroy_compress(&c);
    return false;
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, out, size);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; they also reset the quality
  // tables, so jpeg_set_quality follows.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  c.dct_method = JDCT_ISLOW; // exact integer arithmetic: the same bytes on every machine
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    // The cast is needed because libjpeg's row type is not const; compression only reads the row.
    JSAMPROW row = const_cast<uint8_t*>(rgb) + size_t(c.next_scanline) * size_t(width) * 3;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return true;
}

bool jpegDecode(const unsigned char* data, unsigned long size, int width, int height,
                uint8_t* rgb) {
  jpeg_decompress_struct d;
  JpegError e;
  d.err = jpegErrors(e);
  if (setjmp(e.jump)) {
    jpeg_destroy_decompress(&d);
    return false;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, data, size);
  if (jpeg_read_header(&d, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&d);
    return false;
  }
  // Reading the header chooses default output settings, so these overrides must come after it and
  // before decompression starts.
  d.out_color_space = JCS_RGB;
  d.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&d);
  // The rows are written at the caller's width, so a picture of another size or channel count
  // would overrun rgb or land askew; it is refused before the first row.
  if (d.output_width != JDIMENSION(width) || d.output_height != JDIMENSION(height) ||
      d.output_components != 3) {
    jpeg_destroy_decompress(&d);
    return false;
  }
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = rgb + size_t(d.output_scanline) * size_t(width) * 3;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return true;
}

} // namespace

void synthDefaultScene(SynthScene* out, const SynthCamera* cam, int width, int height) {
  // Zeroing switches off shadows, glare, motion, depth of field, texture and JPEG. A null cam
  // leaves the camera zeroed, to be filled in before rendering.
  std::memset(out, 0, sizeof *out);
  out->width = width;
  out->height = height;
  if (cam) out->camera = *cam;
  out->cameraEnd = out->camera;
  synthDefaultOptions(&out->look);
  // With spread and focus preset, setting only the glare strength or the aperture already passes
  // usableScene.
  out->glare.spreadDeg = 10;
  out->focusDepth = 600;
}

// The default scene comes first because it clears the whole struct. The two textures vary paper
// and desk by at most 3 and 12 percent of their grey.
void synthDeskScene(SynthScene* out, const SynthCamera* cam, int width, int height, uint32_t seed) {
  synthDefaultScene(out, cam, width, height);
  synthDeskOptions(&out->look, seed);
  out->paperTexture = 0.03;
  out->deskGrain = 0.12;
}

// Turns the camera at a constant rate between the two orientations and moves its centre in a
// straight line. T is rebuilt from those, since blending T directly would bend the centre's path
// while the camera turns. The result is written last, so out may be a or b.
void synthCameraBetween(const SynthCamera* a, const SynthCamera* b, double t, SynthCamera* out) {
  double qa[4], qb[4], C[2][3];
  toQuaternion(a->R, qa);
  toQuaternion(b->R, qb);
  double dot = qa[0] * qb[0] + qa[1] * qb[1] + qa[2] * qb[2] + qa[3] * qb[3];
  // A quaternion and its negative describe the same rotation; a negative dot means the two lie
  // more than a right angle apart, so flipping one gives the smaller turn.
  if (dot < 0) { // the shorter way round
    for (double& v : qb)
      v = -v;
    dot = -dot;
  }
  double q[4], wa = 1 - t, wb = t;
  // For nearly equal rotations sin(th) approaches zero, so the plain linear weights are kept and
  // the normalisation below restores unit length. For a quarter turn at t = 0.5, th is 45 degrees
  // and both weights are 0.541.
  if (dot < 0.9995) {
    const double th = std::acos(std::min(dot, 1.0)), s = std::sin(th);
    wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  }
  double ql = 0;
  for (int k = 0; k < 4; ++k)
    q[k] = wa * qa[k] + wb * qb[k], ql += q[k] * q[k];
  ql = std::sqrt(ql);
  for (double& v : q)
    v /= ql;
  synth_internal::cameraCentre(a, C[0]);
  synth_internal::cameraCentre(b, C[1]);
  SynthCamera r;
  r.f = a->f + (b->f - a->f) * t;
  r.cx = a->cx + (b->cx - a->cx) * t;
  r.cy = a->cy + (b->cy - a->cy) * t;
  fromQuaternion(q, r.R);
  double centre[3];
  for (int k = 0; k < 3; ++k)
    centre[k] = C[0][k] + (C[1][k] - C[0][k]) * t;
  for (int row = 0; row < 3; ++row)
    r.T[row] =
        -(r.R[3 * row] * centre[0] + r.R[3 * row + 1] * centre[1] + r.R[3 * row + 2] * centre[2]);
  *out = r;
}

// Returns 1 on success and 0 on failure. The picture is built in local buffers and copied to rgb
// at the very end, so a failure leaves rgb as it was.
int synthRenderScene(const SynthModel* model, const SynthScene* scene, uint8_t* rgb,
                     size_t capacity) {
  using namespace synth_internal;
  if (!scene) return 0;
  const SynthScene& s = *scene;
  const int width = s.width, height = s.height;
  if (!usableArguments(model, &s.camera, &s.look, width, height, rgb, capacity) || !usableScene(s))
    return 0;
  const SynthRenderOptions* opt = &s.look;
  const size_t n = size_t(width) * size_t(height);
  const int steps = s.moving ? motionSteps(s.camera, s.cameraEnd, width, height) : 1;
  const bool plane =
      s.shadowCount > 0 || s.glare.strength > 0 || s.paperTexture > 0 || s.deskGrain > 0;
  std::vector<double> sum, g, paper, desk, wide;
  Rng after(opt->seed);
  const Warp warp = warpOf(model, opt);
  for (int k = 0; k < steps; ++k) {
    SynthCamera cam = s.camera;
    // Poses sit at the middles of equal time slices; four steps give t = 0.125, 0.375, 0.625 and
    // 0.875.
    if (s.moving) synthCameraBetween(&s.camera, &s.cameraEnd, (k + 0.5) / steps, &cam);
    // Restarting from the same seed gives each pose the same clutter; otherwise it would change
    // within the exposure and average into a smear.
    Rng rng(opt->seed);
    // With a lens or a bent sheet, the flat pinhole picture of the wider
    // field the lens takes in, resampled into the frame at the end.
    Field field;
    if (warp.on) {
      field = fieldOf(warp, cam, width, height);
      if (!field.ok) return 0;
    }
    const SynthCamera& flat = warp.on ? field.camera : cam;
    const int fw = warp.on ? field.width : width, fh = warp.on ? field.height : height;
    const size_t fn = size_t(fw) * size_t(fh);
    PlaneView pv;
    Albedo albedo;
    // Taken from the camera and size actually drawn, so that its indices match the wide picture
    // when the lens is on.
    if (plane) pv = planeView(flat, fw, fh);
    if (s.paperTexture > 0) {
      // Pixels that do not see the plane keep the flat grey level.
      paper.assign(fn, opt->background);
      for (size_t i = 0; i < fn; ++i)
        if (pv.depth[i] > 0)
          paper[i] =
              std::fmax(0.0, opt->background * (1 + s.paperTexture * paperGrain(pv.x[i], pv.y[i])));
      albedo.paper = paper.data();
    }
    if (s.deskGrain > 0) {
      desk.assign(fn, opt->desk);
      for (size_t i = 0; i < fn; ++i)
        if (pv.depth[i] > 0)
          desk[i] = std::fmax(0.0, opt->desk * (1 + s.deskGrain * woodGrain(pv.x[i], pv.y[i])));
      albedo.desk = desk.data();
    }
    // With a warp, drawing goes to the wide buffer and resample fills g; without one it goes
    // straight to g. Either way g holds the frame-sized picture below.
    std::vector<double>& drawn = warp.on ? wide : g;
    drawLit(model, &flat, opt, fw, fh, albedo, drawn, rng);
    if (s.shadowCount > 0) shade(drawn, pv, fw, fh, s);
    if (s.glare.strength > 0) glare(drawn, pv, flat, fw, fh, s.glare);
    if (warp.on) resample(warp, cam, field, wide, width, height, g);
    if (steps == 1) {
      sum.swap(g);
    } else {
      if (sum.empty()) sum.assign(n, 0.0);
      for (size_t i = 0; i < n; ++i)
        sum[i] += g[i];
    }
    // Keeps the state after the clutter was drawn, so the sensor noise continues the sequence
    // instead of repeating numbers already used.
    after = rng;
  }
  if (steps > 1)
    for (double& v : sum)
      v /= steps;
  // Depth of field is applied once to the averaged picture, so it takes its depths from the camera
  // halfway through the exposure.
  SynthCamera middle = s.camera;
  if (s.moving) synthCameraBetween(&s.camera, &s.cameraEnd, 0.5, &middle);
  optics(sum, s, middle, width, height);
  std::vector<uint8_t> frame(n * 3);
  expose(sum, opt, after, frame.data());
  if (s.jpegQuality > 0 && !synthJpegRoundTrip(frame.data(), width, height, s.jpegQuality))
    return 0;
  std::memcpy(rgb, frame.data(), frame.size());
  return 1;
}

// Builds a rectangle whose edge runs through the two points, lengthened by reach at both ends and
// extended by reach to one side. From (0,0) to (10,0) with reach 100 the corners are (-100,0),
// (110,0), (110,100) and (-100,100), so the shadow lies on the +y side; swapping the points puts
// it on the other.
void synthShadowEdge(SynthShadow* out, double x1, double y1, double x2, double y2, double reach,
                     double depth, double penumbra) {
  std::memset(out, 0, sizeof *out);
  const double dx = x2 - x1, dy = y2 - y1, l = std::hypot(dx, dy);
  // Coinciding points have no direction, so the edge then runs along x.
  const double ux = l > 0 ? dx / l : 1, uy = l > 0 ? dy / l : 0; // along
  const double lx = -uy, ly = ux;                                // to the left
  const double ax = x1 - reach * ux, ay = y1 - reach * uy, bx = x2 + reach * ux,
               by = y2 + reach * uy;
  const double c[4][2] = {
      {ax, ay}, {bx, by}, {bx + reach * lx, by + reach * ly}, {ax + reach * lx, ay + reach * ly}};
  out->cornerCount = 4;
  // The raw copy relies on corners being rows of two doubles with room for four.
  std::memcpy(out->corners, c, sizeof c);
  out->depth = depth;
  out->penumbra = penumbra;
}

// Inverts the homography on each call, which suits single points; planeView shares one inverse
// across a picture.
int synthUnproject(const SynthCamera* cam, double u, double v, double* x, double* y) {
  if (!cam || !x || !y || !finiteCamera(*cam)) return 0;
  return unproject(*cam, mapping(*cam), u, v, x, y) ? 1 : 0;
}

// Places the lamp at the given height on the viewer's side so that glare peaks at pixel (u, v). It
// returns 0 and leaves lamp alone when the pixel does not see the plane.
int synthGlareLamp(const SynthCamera* cam, double u, double v, double height, double lamp[3]) {
  double px, py;
  if (!lamp || !(height > 0) || !synthUnproject(cam, u, v, &px, &py)) return 0;
  double C[3];
  synth_internal::cameraCentre(cam, C);
  // The viewer's side is negative z. The test also keeps the division below away from zero.
  if (!(C[2] < 0)) return 0;
  // The camera's mirror image through the plane, seen through (px, py),
  // lies on the lamp's ray: the lamp is on that line, beyond the point.
  const double t = height / -C[2];
  lamp[0] = px + t * (px - C[0]);
  lamp[1] = py + t * (py - C[1]);
  lamp[2] = t * C[2];
  return 1;
}

// Compresses and decodes in memory, replacing rgb only once both have succeeded.
int synthJpegRoundTrip(uint8_t* rgb, int width, int height, int quality) {
  if (!rgb || width <= 0 || height <= 0 || width > 16384 || height > 16384 || quality < 1 ||
      quality > 100)
    return 0;
  unsigned char* data = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> decoded(size_t(width) * size_t(height) * 3);
  const bool ok = jpegEncode(rgb, width, height, quality, &data, &size) &&
                  jpegDecode(data, size, width, height, decoded.data());
  // The buffer came from libjpeg's malloc, so it is returned with free rather than delete.
  std::free(data);
  if (!ok) return 0;
  std::memcpy(rgb, decoded.data(), decoded.size());
  return 1;
}
