// The pipeline's process-wide state, made by visionInit and read by the
// per-frame passes and the overlays.
#pragma once

#include <cstdint>

#include "vision/model.h"

enum { VISION_MAX_SEGMENTS = 256, VISION_MAX_POINTS = 256, VISION_GRID_POINTS = 63 };

struct VisionState {
  int frameWidth, frameHeight;
  uint8_t* greyImage;
  uint8_t* edgeImage;
  int stage;    // 0..4
  int view;     // index into stageNames
  int tracking; // 1 while an interpretation is followed
  Segment leftSegments[VISION_MAX_SEGMENTS];
  int leftSegmentCount;
  Segment rightSegments[VISION_MAX_SEGMENTS];
  int rightSegmentCount;
  Segment interpretedLines[MODEL_MAX_LINES];
  Point imagePoints[VISION_MAX_POINTS], modelPoints[VISION_MAX_POINTS];
  int pairCount;
  Homography planeHomography;
  Point projectedPoints[VISION_MAX_POINTS];
  int projectedPointCount;
  Point gridWorld[VISION_MAX_POINTS], gridImage[VISION_MAX_POINTS];
  float cameraX, cameraY, cameraZ;
  GlMatrix glModelview, glProjection;
  LineModel* lineModel;
  Segment modelCanvasLines[MODEL_MAX_LINES];
  // The last calibration that succeeded.
  float focal;
  float T[3], R[9];
  int ready; // 1 when the model was read and the buffers exist
  // Tracking by the whole model: the homography of the last frame that
  // explained the picture and the one before it (for the motion), and how
  // many frames in a row did.
  Homography trackHomography, trackBefore;
  int trackFrames;
  // 1 when this frame's calibration passed its check; only then are the
  // calibrated points and the placed mesh drawn.
  int calibrated;
  // The focal lengths of the session's last well-conditioned views (not
  // face-on), a ring of focalHistory; focalCount of them are filled.
  float focalSeen[16];
  int focalCount, focalNext;
  // 1 when this frame's camera kept the session's focal length (a view too
  // close to face-on), 0 when Tsai's step fixed it.
  int focalKept;
};

extern VisionState vision;
extern const char* const stageNames[9];
