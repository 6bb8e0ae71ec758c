// A scene for the pattern renderer: the pattern through a camera with what
// real light and a real camera add to it — shadows, a specular glare, depth
// of field, motion blur over one frame's move, paper texture, a wooden desk
// and a JPEG round trip — each an option, off by default. Everything is
// deterministic for a given seed.
//
// The order of the picture's making: the paper's and desk's albedo with the
// lines and shapes on it; the light (the look's slope and vignette, then the
// shadows) multiplies it; the glare washes it towards white; a moving camera
// averages that over the poses of its exposure; the optics blur it (the
// look's blur and the depth of field together); then the sensor's noise,
// rounding to bytes, and the JPEG round trip.
#pragma once

#include "synth/pattern.h"

#include <cstddef>
#include <cstdint>

enum { SYNTH_MAX_SHADOWS = 4, SYNTH_MAX_SHADOW_CORNERS = 8 };

// A shadow cast on the desk's plane (paper and desk alike): a convex polygon
// in pattern units, either winding.
struct SynthShadow {
  int cornerCount; // 3..SYNTH_MAX_SHADOW_CORNERS
  double corners[SYNTH_MAX_SHADOW_CORNERS][2];
  double depth;    // share of the light it takes away, 0..1 (0.5: lines keep half their contrast)
  double penumbra; // width of its soft edge in pattern units, centred on the edge (0: hard)
};

// A specular highlight of a lamp on the sheet: where the lamp's mirror image
// is seen, the picture is washed towards white.
struct SynthGlare {
  double lamp[3];   // the lamp in the pattern frame (viewer's side: z < 0)
  double strength;  // share of the way to white at the highlight's centre, 0..1 (0: none)
  double spreadDeg; // standard deviation of the highlight's lobe, in degrees of the half vector
};

struct SynthScene {
  int width, height;
  SynthCamera camera;      // the pose (at the start of the exposure when moving)
  SynthRenderOptions look; // paper, ink, lines, desk, shapes, light, blur, noise, seed
  int shadowCount;         // 0..SYNTH_MAX_SHADOWS
  SynthShadow shadows[SYNTH_MAX_SHADOWS];
  SynthGlare glare;
  // Depth of field: sharp at focusDepth (along the optical axis, pattern
  // units); elsewhere the blur's standard deviation is
  // aperture * f * |1 / depth - 1 / focusDepth| pixels (capped at 8).
  double aperture; // 0: everything sharp
  double focusDepth;
  // Motion blur: the camera moves from `camera` to `cameraEnd` during the
  // exposure, which is integrated over that move.
  int moving;
  SynthCamera cameraEnd;
  double paperTexture; // relative amplitude of the paper's grain (0: smooth)
  double deskGrain;    // relative amplitude of the desk's wood grain (0: plain)
  int jpegQuality;     // 0: none; 1..100: compressed and decoded again at this quality
};

// A scene of the given size through cam with synthDefaultOptions' look and
// every effect off: it renders as synthRender does.
void synthDefaultScene(SynthScene* out, const SynthCamera* cam, int width, int height);

// The desk of synthDeskOptions with paper texture and wood grain.
void synthDeskScene(SynthScene* out, const SynthCamera* cam, int width, int height, uint32_t seed);

// Renders the scene into rgb (capacity bytes, at least width * height * 3).
// Returns 1, or 0 when an argument is unusable (nothing written then).
int synthRenderScene(const SynthModel* model, const SynthScene* scene, uint8_t* rgb,
                     size_t capacity);

// A shadow covering the side of the directed pattern-plane line (x1, y1) to
// (x2, y2) on its left (towards +90 degrees from its direction), reaching
// `reach` pattern units from it and along it: a straight edge across the
// sheet.
void synthShadowEdge(SynthShadow* out, double x1, double y1, double x2, double y2, double reach,
                     double depth, double penumbra);

// The lamp's position, `height` pattern units above the desk's plane, whose
// highlight the camera sees at image point (u, v). Returns 0 when (u, v)
// does not see the plane.
int synthGlareLamp(const SynthCamera* cam, double u, double v, double height, double lamp[3]);

// The pattern-plane point seen at image point (u, v); 0 when the ray misses
// the plane in front of the camera.
int synthUnproject(const SynthCamera* cam, double u, double v, double* x, double* y);

// Compresses the frame (packed R, G, B) as a JPEG of that quality (1..100,
// 4:2:0 chroma) and decodes it back in place. Returns 1, or 0 on unusable
// arguments or a codec failure (rgb untouched then).
int synthJpegRoundTrip(uint8_t* rgb, int width, int height, int quality);

// The pose a share t (0..1) of the way from a to b: the camera centre moved
// evenly, the rotation turned evenly about one axis, f and the principal
// point in proportion. A moving scene's ground truth is that of t = 0.5.
void synthCameraBetween(const SynthCamera* a, const SynthCamera* b, double t, SynthCamera* out);
