// What the upper-left view of the running program should show, worked out
// from the virtual camera's own pose and intrinsics: the frame the camera
// drew for a given frame number, the pattern's lines and the mesh as that
// camera sees them. A screenshot of the view is matched to the camera's
// frames to learn which one it shows; everything else follows from that
// frame's pose, independently of what the vision pipeline estimated.
#pragma once

#include "platform/cameras_testing.h"
#include "synth/pattern.h"
#include "vision/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace scene_test {

constexpr int kW = 320, kH = 240;

// A 320 x 240 picture as 0x00RRGGBB, row 0 at the bottom (as the camera and
// OpenGL store it).
using Picture = std::vector<std::uint32_t>;
using Mask = std::vector<std::uint8_t>;

// The view's picture out of a window screenshot: it is drawn from the
// view's lower-left corner upwards.
inline Picture viewPicture(const std::vector<std::uint32_t>& shot, int shotWidth, int shotHeight,
                           int viewLeft, int viewBottom) {
  Picture p(static_cast<std::size_t>(kW) * kH, 0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      int sx = viewLeft + x, sy = viewBottom - y;
      if (sx < 0 || sy < 0 || sx >= shotWidth || sy >= shotHeight) continue;
      p[static_cast<std::size_t>(y) * kW + x] = shot[static_cast<std::size_t>(sy) * shotWidth + sx];
    }
  return p;
}

// Camera v's frame n, as it delivers it (its own look, no adjustment).
inline Picture cameraFrame(int v, long n, SynthCamera* pose) {
  SynthModel model;
  synthBuiltinModel(&model);
  bvVirtualCameraPose(v, n, kW, kH, pose);
  SynthRenderOptions opt;
  bvVirtualCameraLook(v, n, &opt);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kW) * kH * 3);
  Picture p(static_cast<std::size_t>(kW) * kH, 0);
  if (!synthRender(&model, pose, &opt, kW, kH, rgb.data(), rgb.size())) return p;
  for (std::size_t i = 0; i < p.size(); ++i)
    p[i] =
        (std::uint32_t(rgb[3 * i]) << 16) | (std::uint32_t(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
  return p;
}

// A picture as a binary PPM, top row first (for a look at a failure).
inline void writePpm(const std::string& path, const Picture& p) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fprintf(f, "P6\n%d %d\n255\n", kW, kH);
  for (int y = kH - 1; y >= 0; --y)
    for (int x = 0; x < kW; ++x) {
      std::uint32_t c = p[static_cast<std::size_t>(y) * kW + x];
      unsigned char rgb[3] = {static_cast<unsigned char>(c >> 16),
                              static_cast<unsigned char>(c >> 8), static_cast<unsigned char>(c)};
      std::fwrite(rgb, 1, 3, f);
    }
  std::fclose(f);
}

inline bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8)
    if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tolerance) return false;
  return true;
}

// Paper and ink: the camera's frames are grey, light paper and dark lines.
inline bool paper(std::uint32_t c) {
  return (c & 255) > 160 && ((c >> 8) & 255) > 160 && ((c >> 16) & 255) > 160;
}
inline bool ink(std::uint32_t c) {
  int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
  return r == g && g == b && r < 100;
}

inline double agreement(const Picture& a, const Picture& b) {
  std::size_t same = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    same += near(a[i], b[i], 3);
  return double(same) / double(a.size());
}

// How far a view is from a frame, whatever is drawn over it: ink of the
// frame shown as paper in the view, and ink in the view where the frame
// has paper.
inline std::size_t misses(const Picture& view, const Picture& frame) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < view.size(); ++i)
    n += (ink(frame[i]) && paper(view[i])) || (ink(view[i]) && paper(frame[i]));
  return n;
}

struct Match {
  long frame = -1;
  double agreement = 0; // share of pixels equal to that frame
  std::size_t misses = SIZE_MAX;
  double exact = 0; // share of pixels exactly those of the frame
  SynthCamera pose{};
  Picture picture;
};

// At most this share of a view's pixels are exactly those of a camera frame
// it does not show: its noise agrees by chance, a fifth of the time.
constexpr double kExactChance = 0.2;

inline double exactShare(const Picture& a, const Picture& b) {
  std::size_t same = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    same += a[i] == b[i];
  return double(same) / double(a.size());
}

// The camera frame the view shows, from `first` to `last`: the camera moves
// slowly, so coarse steps find the neighbourhood and single steps the frame.
inline Match matchFrame(const Picture& view, int v, long first, long last) {
  Match best;
  auto consider = [&](long n) {
    SynthCamera pose;
    Picture p = cameraFrame(v, n, &pose);
    std::size_t m = misses(view, p);
    // Frames a step apart miss alike; the sensor noise of each frame is its
    // own, so the frame shown agrees best.
    double a = agreement(view, p);
    if (m < best.misses || (m == best.misses && a > best.agreement))
      best = Match{n, a, m, exactShare(view, p), pose, std::move(p)};
  };
  for (long n = first; n <= last; n += 8)
    consider(n);
  for (int step : {2, 1}) {
    long centre = best.frame;
    for (long n = std::max(first, centre - 4 * step); n <= centre + 4 * step; n += step)
      if (n != centre) consider(n);
  }
  // While the camera moves slowly, and where much is drawn over the view,
  // frames a dozen steps apart miss and agree nearly alike. The camera's
  // frames reach a view unchanged, so the frame shown is the one whose
  // pixels it holds exactly wherever nothing is drawn over them; any other
  // frame matches only where its noise happens to, about a fifth of them.
  constexpr long kNear = 16;
  const long centre = best.frame;
  for (long n = std::max(first, centre - kNear); n <= centre + kNear; ++n) {
    if (n == centre) continue;
    SynthCamera pose;
    Picture p = cameraFrame(v, n, &pose);
    const double e = exactShare(view, p);
    if (e > best.exact && e > kExactChance)
      best = Match{n, agreement(view, p), misses(view, p), e, pose, std::move(p)};
  }
  return best;
}

// Camera coordinates and image point of a point of the pattern frame.
inline bool project(const SynthCamera& c, const double p[3], double* u, double* v) {
  double cam[3];
  for (int r = 0; r < 3; ++r)
    cam[r] = c.R[3 * r] * p[0] + c.R[3 * r + 1] * p[1] + c.R[3 * r + 2] * p[2] + c.T[r];
  if (!(cam[2] > 1e-6)) return false;
  *u = c.cx + c.f * cam[0] / cam[2];
  *v = c.cy + c.f * cam[1] / cam[2];
  return true;
}

// Pixels (centres at integer coordinates) inside the triangle a, b, c.
inline void fillTriangle(Mask* m, const double a[2], const double b[2], const double c[2]) {
  double area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
  if (std::fabs(area) < 1e-9) return;
  int x0 = std::max(0, int(std::floor(std::min({a[0], b[0], c[0]}))));
  int x1 = std::min(kW - 1, int(std::ceil(std::max({a[0], b[0], c[0]}))));
  int y0 = std::max(0, int(std::floor(std::min({a[1], b[1], c[1]}))));
  int y1 = std::min(kH - 1, int(std::ceil(std::max({a[1], b[1], c[1]}))));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      double w0 = (b[0] - x) * (c[1] - y) - (b[1] - y) * (c[0] - x);
      double w1 = (c[0] - x) * (a[1] - y) - (c[1] - y) * (a[0] - x);
      double w2 = (a[0] - x) * (b[1] - y) - (a[1] - y) * (b[0] - x);
      bool inside = area > 0 ? (w0 >= 0 && w1 >= 0 && w2 >= 0) : (w0 <= 0 && w1 <= 0 && w2 <= 0);
      if (inside) (*m)[static_cast<std::size_t>(y) * kW + x] = 1;
    }
}

// The mesh as the camera sees it: the program places it on the pattern at
// (136.15, 66) in pattern units, its own units scaled by meshScale, standing
// on the paper: its up (+z) points to the camera's side, which is the
// pattern frame's -z.
inline Mask meshMask(const SynthCamera& pose) {
  Mask m(static_cast<std::size_t>(kW) * kH, 0);
  meshInit();
  const MeshPart* parts = meshParts();
  for (int i = 0; parts && i < MESH_PART_COUNT; ++i) {
    const MeshPart& part = parts[i];
    for (int t = 0; t < part.triangleCount; ++t) {
      double corner[3][2];
      bool seen = true;
      for (int k = 0; k < 3 && seen; ++k) {
        const float* vtx = part.vertices[part.triangles[t][k]];
        const double p[3] = {vtx[0] * meshScale + 136.15, vtx[1] * meshScale + 66.0,
                             -vtx[2] * double(meshScale)};
        seen = project(pose, p, &corner[k][0], &corner[k][1]);
      }
      if (seen) fillTriangle(&m, corner[0], corner[1], corner[2]);
    }
  }
  return m;
}

// Pixels within `radius` of any of the pattern's lines as the camera sees them.
inline Mask lineBand(const SynthCamera& pose, double radius) {
  SynthModel model;
  synthBuiltinModel(&model);
  Mask m(static_cast<std::size_t>(kW) * kH, 0);
  for (int i = 0; i < model.lineCount; ++i) {
    double a[2], b[2];
    const double p[3] = {model.lines[i].x1, model.lines[i].y1, 0};
    const double q[3] = {model.lines[i].x2, model.lines[i].y2, 0};
    if (!project(pose, p, &a[0], &a[1]) || !project(pose, q, &b[0], &b[1])) continue;
    double dx = b[0] - a[0], dy = b[1] - a[1], len2 = dx * dx + dy * dy;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        double t = len2 > 0 ? ((x - a[0]) * dx + (y - a[1]) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        double ex = a[0] + t * dx - x, ey = a[1] + t * dy - y;
        if (ex * ex + ey * ey <= radius * radius) m[static_cast<std::size_t>(y) * kW + x] = 1;
      }
  }
  return m;
}

// Grows (grow > 0) or shrinks (grow < 0) a mask by |grow| pixels (square).
inline Mask morph(const Mask& m, int grow) {
  int r = std::abs(grow);
  Mask out(m.size(), 0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      bool any = false, all = true;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          int xx = x + dx, yy = y + dy;
          bool on =
              xx >= 0 && yy >= 0 && xx < kW && yy < kH && m[static_cast<std::size_t>(yy) * kW + xx];
          any = any || on;
          all = all && on;
        }
      out[static_cast<std::size_t>(y) * kW + x] = grow > 0 ? any : all;
    }
  return out;
}

inline std::size_t count(const Mask& m) {
  return static_cast<std::size_t>(std::count(m.begin(), m.end(), 1));
}

} // namespace scene_test
