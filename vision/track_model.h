// Tracking by the whole model: every model line is projected through the
// current estimate of the plane homography and refitted, sub-pixel, to the
// edge response along its projection. A line that comes into view is found
// the frame it appears; one that leaves is dropped. The homography fitted to
// the refitted lines is then checked against the picture, so a labelling is
// kept only while it explains the edges.
#pragma once

#include <cstdint>

#include "vision/model.h"

struct TrackResult {
  int inView;     // model lines whose projection crosses enough of the frame
  int inViewMask; // bit L set when line L is one of them
  int found;      // of those, lines refitted from their edge response
  int pairs;      // point pairs of the found lines
  float rms;      // RMS distance (px) of the found lines from their final projection
  float worst;    // the largest of those distances
  int accepted;   // 1 when the homography explains the picture
  Homography H;   // fitted to the found lines' pairs
};

// The bounds of the check: trackMaxRms, trackMaxWorst, trackMinFoundShare.
#include "vision/tuning.h"

// Refits lines[0..N-1] of the model from the smoothed picture of the
// tracker (written by laplacianEdges), predicted by H; `threshold` is the
// edge threshold (Laplacian of at least 16 x threshold counts). Lines not in
// view or without support get flag 0. Returns out->accepted.
int trackFromProjection(const LineModel* model, const Homography& predicted, int threshold,
                        Segment lines[16], TrackResult* out);

// With 1, a picture that sharp crests do not explain is read again with the
// wide crests of lines smeared by motion blur (the caller saw the pattern
// move fast); 0 (the start) reads sharp crests only.
void trackExpectMotionBlur(int on);

// The homography of the lines' point pairs (0 when they do not fix one).
int homographyOfLines(const LineModel* model, const Segment lines[16], Homography* H);

// Constant-velocity prediction: the image motion from `before` to `now`
// applied once more to `now`. Returns 0 (out untouched) when `before` is singular.
int extrapolateHomography(const Homography& before, const Homography& now, Homography* out);
