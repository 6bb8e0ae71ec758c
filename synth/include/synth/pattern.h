// Renders the calibration pattern as a known camera sees it, with the ground
// truth of that view. Used by the vision tests and by the virtual camera.
//
// Conventions (the vision pipeline's own):
// - The pattern lies in the plane z = 0 of the pattern frame. A pattern point
//   p maps to camera coordinates c = R p + T (R row-major, a proper rotation),
//   and c to the image point (cx + f c.x / c.z, cy + f c.y / c.z).
// - Image coordinates are (column, row) with row 0 first in memory; the
//   application shows row 0 at the bottom, so y grows upwards. Pixel (x, y)
//   has its centre at the integer coordinates (x, y).
// - Frames are packed R, G, B, 3 bytes per pixel, rows with no gap.
#pragma once

#include <cstddef>
#include <cstdint>

// The most model lines a model holds, and the most shapes a look lays on the
// paper.
enum { SYNTH_MAX_LINES = 16, SYNTH_MAX_SHAPES = 16 };

// One line of the pattern from (x1, y1) to (x2, y2), in pattern-plane units.
struct SynthLine {
  double x1, y1, x2, y2;
};

// The pattern: its lines, as the line model file gives them.
struct SynthModel {
  int lineCount;                    // 0..SYNTH_MAX_LINES
  SynthLine lines[SYNTH_MAX_LINES]; // pattern-plane units
};

// A pinhole camera: pattern point p to camera c = R p + T, to the image
// point (cx + f c.x / c.z, cy + f c.y / c.z).
struct SynthCamera {
  double f;      // focal length in pixels (square pixels)
  double cx, cy; // principal point in pixels
  double R[9];   // pattern frame to camera frame, row-major
  double T[3];
};

// Things lying on or printed on the paper, in pattern-plane units, drawn in
// list order over the pattern's lines.
enum SynthShapeKind {
  SYNTH_STROKE = 1, // a pen or a piece of cable: (x1, y1)-(x2, y2), `size` pixels wide
  SYNTH_DISC,       // a coin or an ink dot: centre (x1, y1), radius `size`
  SYNTH_BOX,        // a note or a ruler: the box (x1, y1)-(x2, y2)
  SYNTH_SMUDGE,     // a soft grey stain: centre (x1, y1), standard deviation `size`
};

// One thing on the paper, of the kind of SynthShapeKind; the fields the kind
// does not name are not read.
struct SynthShape {
  int kind;
  double x1, y1, x2, y2;
  double size;
  int grey;        // its grey level, 0..255
  double strength; // a smudge's opacity at its centre (0..1); others are opaque
};

// How the frame looks: the print, the paper, the light, the optics and the
// sensor. synthDefaultOptions gives a clean print; every nuisance is off.
struct SynthRenderOptions {
  double lineWidth;     // width of the pattern's lines in pixels
  int background;       // grey level of the paper, 0..255
  int ink;              // grey level of the lines, 0..255
  double noiseSigma;    // standard deviation of Gaussian pixel noise (0: none)
  int clutterCount;     // extra dark segments at random places (0: none)
  double clutterLength; // their length in pixels
  uint32_t seed;        // seed of noise and clutter; the same seed, the same frame
  // Nuisances of a real camera and desk; synthDefaultOptions turns them off.
  double blurSigma;     // Gaussian blur of the optics in pixels (0: sharp)
  double lightSlope;    // relative change of the light from one side of the frame to the other
  double lightAngleDeg; // direction in the image in which the light grows
  double vignette;      // relative darkening in the frame's corners
  double paperMargin;   // the paper reaches this far (pattern units) around the model's
                        // lines; 0: paper fills the view
  int desk;             // grey level of the desk around the paper
  int shapeCount;       // 0..SYNTH_MAX_SHAPES
  SynthShape shapes[SYNTH_MAX_SHAPES];
  // How the noise is drawn: 0 (synthDefaultOptions), a Box-Muller draw per
  // pixel; 1, deviates looked up in a table of the normal distribution's
  // quantiles, several per draw of the generator: the same distribution at
  // a fraction of the cost, for a camera that draws frames live. The two
  // give different frames for the same seed.
  int noiseTable;
  // The geometry of a real lens and a real sheet; 0 (synthDefaultOptions)
  // for neither, which renders exactly as without them. With either, the
  // flat pinhole picture is made over the wider field the lens takes in
  // (so clutter and the light's slope and vignette spread over that field)
  // and resampled bilinearly into the frame.
  // Radial distortion: an ideal image point at normalised radius r (its
  // distance from the principal point over f) is seen at r (1 + lensK1 r^2);
  // negative is a webcam's barrel (-0.1 to -0.35), -1 to 1.
  double lensK1;
  // The sheet arches along the pattern's x: over the paper's extent (the
  // model's x range and paperMargin around it) the print point (x, y) is
  // lifted sheetBend (1 - s^2) pattern units towards the camera, s running
  // from -1 to 1 across the paper; its ends lie on the desk. 0: flat.
  double sheetBend;
};

// Ground truth of one view. Arrays are indexed by model line i (and j).
struct SynthTruth {
  double H[9]; // pattern point (x, y, 1) to image, row-major, H[8] = 1
  int lineCount;
  SynthLine image[SYNTH_MAX_LINES];            // each model line's image segment
  int visible[SYNTH_MAX_LINES];                // 1 when both endpoints are in front of the camera
                                               // and at least margin pixels inside the frame
  int meets[SYNTH_MAX_LINES][SYNTH_MAX_LINES]; // 1 when the model lines are not parallel
  double crossX[SYNTH_MAX_LINES][SYNTH_MAX_LINES]; // image point of their intersection
  double crossY[SYNTH_MAX_LINES][SYNTH_MAX_LINES];
  double modelX[SYNTH_MAX_LINES][SYNTH_MAX_LINES]; // pattern point of their intersection
  double modelY[SYNTH_MAX_LINES][SYNTH_MAX_LINES];
  SynthCamera camera;
  double centre[3]; // camera centre in the pattern frame, -R^T T
};

// The 13-line pattern of input/modelo13.mdl.
void synthBuiltinModel(SynthModel* out);

// A camera at `eye` (pattern frame; the pattern is seen from the side of
// negative z, so eye[2] < 0) looking at the pattern point (tx, ty), with the
// image's up direction as close to the pattern's +y as the view allows, then
// turned by rollDeg about the optical axis. Returns 0 when eye lies on the
// pattern plane or its view direction is undefined.
int synthLookAt(double f, const double eye[3], double tx, double ty, double rollDeg, double cx,
                double cy, SynthCamera* out);

// Projects a pattern point; returns 0 (u, v untouched) when it is not in front
// of the camera.
int synthProject(const SynthCamera* cam, double x, double y, double* u, double* v);

// A clean print: 3 px dark lines (ink 30) on light paper (220) filling the
// view, no noise, clutter (40 px long when asked), blur, light slope,
// vignette or shapes, desk 110, seed 1, Box-Muller noise. Every field of
// *out is written.
void synthDefaultOptions(SynthRenderOptions* out);

// A printed pattern on a desk as a user's camera sees it: 3 px lines,
// blur 0.7, a 20 % light slope with vignetting, sensor noise of sigma 3,
// paper around the pattern, a pen, a cable, a ruler whose edge runs beside
// line 0 of the built-in model, a coin, a note, an ink dot and a grey
// smudge inside the pattern.
void synthDeskOptions(SynthRenderOptions* out, uint32_t seed);

// Draws the model through the camera into rgb (capacity bytes, at least
// width * height * 3). Returns 1, or 0 when an argument is unusable (nothing
// written then).
int synthRender(const SynthModel* model, const SynthCamera* cam, const SynthRenderOptions* opt,
                int width, int height, uint8_t* rgb, size_t capacity);

// Where the print point (x, y) of the model's sheet is seen in the frame,
// with the options' sheet bend and lens distortion (without either, as
// synthProject). Returns 0 when it is not in front of the camera or beyond
// the lens's field.
int synthSeen(const SynthModel* model, const SynthCamera* cam, const SynthRenderOptions* opt,
              double x, double y, double* u, double* v);

// Fills the ground truth (of the flat sheet through the pinhole camera:
// synthSeen gives where a bent sheet and a lens put a point); margin is the distance in pixels from
// the border that a visible line must keep. Returns 1, or 0 for unusable arguments.
int synthTruth(const SynthModel* model, const SynthCamera* cam, int width, int height,
               double margin, SynthTruth* out);
