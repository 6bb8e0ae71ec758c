// The vision call interface and the stage machine: how far each left frame
// is processed, what the processed picture shows, and the status text.
// Frames of any size but the pipeline's are refused, and nothing runs
// without a model, since every pass after the edges needs it.
#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vision/acquire.h"
#include "vision/camera.h"
#include "vision/console.h"
#include "vision/contrast.h"
#include "vision/edges.h"
#include "vision/guess.h"
#include "vision/homography.h"
#include "vision/mesh.h"
#include "vision/pose.h"
#include "vision/search.h"
#include "vision/segments.h"
#include "vision/state.h"
#include "vision/track_model.h"
#include "vision/tracking.h"
#include "vision/tsai.h"
#include "vision/tuning.h"
#include "vision/vector_clones.h"

VisionState vision;

const char* const stageNames[9] = {
    "FI: -----",
    "FII: Edge Detection",
    "FIII: Interpretation",
    "FIV: Homog & Tsai Points",
    "FV: 3D model",
    "FA: Inv of Gray Img",
    "FB: Log of Gaussian",
    "FB: Ideal Interpretation",
    "FB: 3D Model with GLU",
};

namespace {

static_assert(gridColumns * gridRows == VISION_GRID_POINTS);
static_assert(focalHistory <= 16);

bool frameAccepted(int width, int height, const uint8_t* raw, const char* side) {
  if (!vision.ready) {
    visionPrint("vision: no line model loaded; %s frame not processed\n", side);
    return false;
  }
  if (width != vision.frameWidth || height != vision.frameHeight || !raw) {
    visionPrint("vision: %s frame of %d x %d refused; the pipeline works on %d x %d\n", side, width,
                height, vision.frameWidth, vision.frameHeight);
    return false;
  }
  return true;
}

float sliderValue(const float* sliders, int i) {
  const float v = sliders ? sliders[i] : 0.0f;
  return std::isfinite(v) ? sliderScale * v + sliderOffset : sliderOffset;
}

// trunc(49 s0 + 1), kept within int range whatever the slider holds.
int edgeThreshold(float v) {
  return v > 1e6f ? 1000000 : (v < -1e6f ? -1000000 : int(v));
}

// The picture into the three bytes of each pixel of the frame. Built for
// SSSE3 and AVX2 too, whose byte shuffles make vector code of the plain loop.
VISION_VECTOR_CLONES("avx2", "ssse3")
void copyToFrame(const uint8_t* __restrict picture, uint8_t* __restrict processed) {
  const size_t n = size_t(vision.frameWidth) * size_t(vision.frameHeight);
  for (size_t p = 0; p < n; ++p) {
    const uint8_t g = picture[p];
    processed[3 * p] = g;
    processed[3 * p + 1] = g;
    processed[3 * p + 2] = g;
  }
}

void selectStageAndView(const int b[7]) {
  for (int i = 0; i < 5; ++i)
    if (b[i]) {
      vision.stage = i;
      break;
    }
  if (b[5])
    vision.view = 5;
  else if (b[6])
    vision.view = 6;
}

// Follows the model from H: every line in view refitted along its
// projection, then checked. A labelling that does not explain the edges is
// dropped (all lines lost), so it is neither drawn nor calibrated.
bool follow(const Homography& H, int threshold) {
  TrackResult r;
  Segment lines[MODEL_MAX_LINES];
  std::memcpy(lines, vision.interpretedLines, sizeof lines);
  if (!trackFromProjection(vision.lineModel, H, threshold, lines, &r)) return false;
  std::memcpy(vision.interpretedLines, lines, sizeof lines);
  if (vision.trackFrames > 0) vision.trackBefore = vision.trackHomography;
  vision.trackHomography = r.H;
  ++vision.trackFrames;
  return true;
}

// While tracking: predicted by the motion of the last two frames, else by
// the last frame alone.
void track(int threshold) {
  // The light changes little from one frame to the next: each frame
  // measures a part of it anew, in turn.
  contrastRefreshThresholds(threshold, vision.trackFrames % contrastRefreshParts);
  // A pattern that moved fast may go on moving; one that stood may start:
  // while tracking, a picture the sharp lines do not explain is read for
  // smeared ones.
  trackExpectMotionBlur(1);
  Homography predicted;
  if (vision.trackFrames >= 2 &&
      extrapolateHomography(vision.trackBefore, vision.trackHomography, &predicted) &&
      follow(predicted, threshold)) {
    trackExpectMotionBlur(0);
    return;
  }
  const bool kept = vision.trackFrames >= 1 && follow(vision.trackHomography, threshold);
  trackExpectMotionBlur(0);
  if (kept) return;
  vision.trackFrames = 0;
  for (Segment& s : vision.interpretedLines)
    s.flag = 0;
}

// Largest distance (px) between the grid's image points and the calibrated
// camera's picture of them: how far the camera is from the homography.
float cameraResidual(float f, const float T[3], const float R[9]) {
  float worst = 0;
  for (int k = 0; k < VISION_GRID_POINTS; ++k) {
    const float x = vision.gridWorld[k].x, y = vision.gridWorld[k].y;
    const float cz = R[6] * x + R[7] * y + T[2];
    if (!(cz > 0)) return INFINITY;
    const float u = 0.5f * float(vision.frameWidth) + f * (R[0] * x + R[1] * y + T[0]) / cz;
    const float v = 0.5f * float(vision.frameHeight) + f * (R[3] * x + R[4] * y + T[1]) / cz;
    const float d = std::hypot(u - vision.gridImage[k].x, v - vision.gridImage[k].y);
    if (!(d <= worst)) worst = d;
  }
  return worst;
}

// The focal length the session has settled on: the median of its last
// well-conditioned views, or before any a nominal one.
float settledFocal() {
  const int n = vision.focalCount;
  if (n == 0) return nominalFocalWidths * float(vision.frameWidth);
  float v[16];
  std::memcpy(v, vision.focalSeen, sizeof(float) * size_t(n));
  std::sort(v, v + n);
  return n % 2 ? v[n / 2] : 0.5f * (v[n / 2 - 1] + v[n / 2]);
}

void rememberFocal(float f) {
  vision.focalSeen[vision.focalNext] = f;
  vision.focalNext = (vision.focalNext + 1) % focalHistory;
  if (vision.focalCount < focalHistory) ++vision.focalCount;
}

void calibrate() {
  LineModel* m = vision.lineModel;
  if (!fitHomography(&vision.planeHomography, vision.pairCount, vision.modelPoints,
                     vision.imagePoints))
    return;
  vision.projectedPointCount =
      projectModelPoints(&vision.planeHomography, m, vision.projectedPoints);
  calibrationGrid(m->minX, m->minY, m->maxX, m->maxY, &vision.planeHomography, gridColumns,
                  gridRows, vision.gridWorld, vision.gridImage);
  float xw[VISION_GRID_POINTS], yw[VISION_GRID_POINTS], Xd[VISION_GRID_POINTS],
      Yd[VISION_GRID_POINTS];
  makeTsaiInput(VISION_GRID_POINTS, vision.gridWorld, vision.gridImage, xw, yw, Xd, Yd,
                float(vision.frameWidth), float(vision.frameHeight));
  float f = vision.focal, T[3], R[9];
  std::memcpy(T, vision.T, sizeof T);
  std::memcpy(R, vision.R, sizeof R);
  const bool solved = tsaiCalibrate(VISION_GRID_POINTS, xw, yw, Xd, Yd, &f, T, R) == 1;
  // Near face-on the view does not fix the focal length (Tsai's step then
  // trades it against the distance at will): the pose alone, with the
  // focal length the session has settled on. How face-on the view is, the
  // pose of that focal length tells: it needs no perspective to measure.
  const float kept = settledFocal();
  const float limit = vision.focalCount > 0 ? faceOnTiltDeg : faceOnTiltFirstDeg;
  float Tk[3], Rk[9];
  const bool faceOn =
      poseFromHomography(vision.planeHomography, kept, 0.5f * float(vision.frameWidth),
                         0.5f * float(vision.frameHeight), Tk, Rk) &&
      viewTiltDegrees(Rk) < limit && (!solved || viewTiltDegrees(R) < limit);
  if (faceOn) {
    f = kept;
    std::memcpy(T, Tk, sizeof T);
    std::memcpy(R, Rk, sizeof R);
  } else if (!solved) {
    // A failed calibration keeps the last camera rather than a half-made one.
    return;
  }
  for (float v : R)
    if (!std::isfinite(v)) return;
  if (!std::isfinite(f) || !(cameraResidual(f, T, R) <= cameraResidualLimit)) return;
  if (!faceOn) rememberFocal(f);
  vision.focalKept = faceOn;
  vision.calibrated = 1;
  vision.focal = f;
  std::memcpy(vision.T, T, sizeof T);
  std::memcpy(vision.R, R, sizeof R);
  cameraPosition(&vision.cameraX, &vision.cameraY, &vision.cameraZ, T, R);
  const float dist = std::sqrt(vision.cameraX * vision.cameraX + vision.cameraY * vision.cameraY +
                               vision.cameraZ * vision.cameraZ);
  toGlProjection(f, nearPlane, 2 * dist, vision.frameWidth, vision.frameHeight,
                 &vision.glProjection);
  toGlModelview(T, R, &vision.glModelview);
}

} // namespace

void visionInit(int width, int height, const char* modelPath) {
  if (width != VISION_FRAME_WIDTH || height != VISION_FRAME_HEIGHT) {
    visionPrint("vision: frames of %d x %d are not supported; the pipeline works on %d x %d\n",
                width, height, VISION_FRAME_WIDTH, VISION_FRAME_HEIGHT);
    vision.ready = 0;
    return;
  }
  const size_t pixels = size_t(width) * size_t(height);
  if (!vision.greyImage) vision.greyImage = static_cast<uint8_t*>(std::calloc(pixels, 1));
  if (!vision.edgeImage) vision.edgeImage = static_cast<uint8_t*>(std::calloc(pixels, 1));
  vision.frameWidth = width;
  vision.frameHeight = height;
  ModelReadError why = MODEL_OK;
  const int trackerOk = readModelLines(width, height, cellSize, cellSize, modelPath, &why);
  glEnable(GL_POINT_SMOOTH);
  glEnable(GL_COLOR_MATERIAL);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  freeLineModel(&vision.lineModel);
  if (trackerOk) vision.lineModel = readLineModel(modelPath, &why);
  vision.ready = trackerOk && vision.lineModel && vision.greyImage && vision.edgeImage;
  if (!vision.ready) {
    visionPrint("vision: line model \"%s\" %s; frames will not be processed\n",
                modelPath ? modelPath : "(none)", modelReadErrorText(why));
    freeTrackerBuffers();
    freeLineModel(&vision.lineModel);
    return;
  }
  modelToCanvas(vision.lineModel, vision.modelCanvasLines, float(width), float(height));
}

void visionFree() {
  std::free(vision.greyImage);
  std::free(vision.edgeImage);
  freeTrackerBuffers();
  freeLineModel(&vision.lineModel);
  searchReset();
  acquireSetGuessing(1);
  acquireSetTimeLimit(1);
  meshReset();
  std::memset(&vision, 0, sizeof vision);
}

void processLeft(int width, int height, const uint8_t* raw, const int buttons[7],
                 const float sliders[2], uint8_t* processed, char* status) {
  static const int none[7] = {0, 0, 0, 0, 0, 0, 0};
  const int* b = buttons ? buttons : none;
  selectStageAndView(b);
  const float v0 = sliderValue(sliders, 0), v1 = sliderValue(sliders, 1);
  if (frameAccepted(width, height, raw, "left")) {
    const int N = vision.lineModel->lineCount;
    rgbToInvertedGray(height, width, raw, vision.greyImage);
    // While tracking holds, a frame reads no edge picture: it is made only
    // when the view shows it.
    const bool edgesShown = b[6] && !b[0];
    if (vision.stage == 0)
      vision.tracking = 0;
    else if (vision.stage >= 2 && vision.tracking == 1 && !edgesShown)
      laplacianOnly(vision.greyImage);
    else
      laplacianEdges(vision.greyImage, edgeThreshold(v0), vision.edgeImage);
    if (vision.stage == 1 || (vision.stage >= 2 && vision.tracking == 0)) {
      // Segments of the edges relative to the light around them; the edge
      // picture shown keeps the slider's threshold.
      contrastPrepare(edgeThreshold(v0));
      const uint8_t* relative = contrastEdges();
      vision.leftSegmentCount = extractSegments(relative ? relative : vision.edgeImage, v1,
                                                vision.leftSegments, segmentCosFactor);
      vision.tracking = 0;
    }
    vision.calibrated = 0;
    if (vision.stage >= 2) {
      const int threshold = edgeThreshold(v0);
      // The frame's console line is written at once: one write a frame.
      char said[96];
      int at = 0;
      if (vision.tracking == 0) {
        acquirePattern(threshold);
      } else {
        track(threshold);
        at = std::snprintf(said, sizeof said, "ajustando\t");
      }
      int lines = 0;
      for (int i = 0; i < N; ++i)
        lines += vision.interpretedLines[i].flag == 1;
      vision.pairCount = pairPoints(vision.interpretedLines, vision.lineModel, vision.imagePoints,
                                    vision.modelPoints);
      if (vision.pairCount < minTrackingPairs) {
        vision.tracking = 0;
        at += std::snprintf(said + at, sizeof said - size_t(at), "fudeu pq: pares = %d",
                            vision.pairCount);
      }
      std::snprintf(said + at, sizeof said - size_t(at), "linhas: %d\tpares de pontos: %d\n", lines,
                    vision.pairCount);
      visionPrint("%s", said);
      if (b[6]) vision.view = 7;
    }
    if (vision.stage >= 3 && vision.tracking == 1) {
      calibrate();
      if (b[6]) vision.view = 6;
    }
    if (b[4] && b[6]) vision.view = 8;
    if (processed) {
      if (b[5]) copyToFrame(vision.greyImage, processed);
      if (edgesShown) copyToFrame(vision.edgeImage, processed);
    }
  }
  if (status)
    std::snprintf(status, 128, "%s , %s   - Values:  %4.2f   %4.2f", stageNames[vision.stage],
                  stageNames[vision.view], double(v0), double(v1));
}

void processRight(int width, int height, const uint8_t* raw, const int buttons[7], const float[2],
                  uint8_t* processed) {
  vision.rightSegmentCount = 0;
  if (!frameAccepted(width, height, raw, "right")) return;
  rgbToInvertedGray(height, width, raw, vision.greyImage);
  const uint8_t* source = vision.greyImage;
  if (buttons && buttons[0]) {
    laplacianEdges(vision.greyImage, rightEdgeThreshold, vision.edgeImage);
    vision.rightSegmentCount = extractSegments(vision.edgeImage, rightSegmentRatio,
                                               vision.rightSegments, segmentCosFactor);
    source = vision.edgeImage;
  }
  if (processed) copyToFrame(source, processed);
}
