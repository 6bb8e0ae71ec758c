// Edges relative to their surroundings, for finding and following the
// pattern where the light changes across the sheet. The edge picture the
// user sees keeps the slider's absolute threshold; extraction and tracking
// read this one instead:
// - an edge pixel must stand out as a thin bright ridge of the inverted
//   grey picture, darker paper on both sides across it (a shadow's edge is
//   a single step and never qualifies, nor does the rim of a wide object);
// - its threshold is the slider's where the lines are as strong as in the
//   best-lit part of the frame, and falls in proportion to the local
//   contrast of the ridges around it elsewhere (a shadow halves the lines'
//   contrast, glare washes it out), though never below a floor above the
//   frame's own noise. In even light the relative edges are the slider's.
#pragma once

#include <cstdint>

// Its tuning (contrastLitShare, contrastNoiseFactor, ...).
#include "vision/tuning.h"

// Makes the relative edge picture of the last laplacianEdges for the
// slider's threshold t (as laplacianEdges took it); cheap when it is
// already made for these edges and t.
void contrastPrepare(int threshold);
// The same thresholds, without listing the ridges for the edge picture
// (made later if asked for): what tracking needs, for less work.
void contrastPrepareThresholds(int threshold);
// For a sequence of frames: the same thresholds with only one part of the
// frame's cells (every contrastRefreshParts-th cell row, from `part`) and
// of its noise measured anew, the rest kept from the frame before, whose
// thresholds must have been made from the edge pass just before this one
// (else, like the first frame, the whole frame is measured). A cell's
// measure is thus at most contrastRefreshParts - 1 frames old.
enum { contrastRefreshParts = 8 };
void contrastRefreshThresholds(int threshold, int part);
// Whether contrastPrepare has made the thresholds of the current frame.
bool contrastPrepared();
// The relative edge picture (bytes as laplacianEdges writes them, 0 where no
// edge), the tracker's size, made on first use; null before contrastPrepare.
const uint8_t* contrastEdges();
// The Laplacian threshold at (x, y) of the prepared frame.
float contrastThresholdAt(double x, double y);
// Whether (x, y) is a thin bright ridge across the unit normal (nx, ny) of
// the smoothed picture: darker on both sides.
bool contrastRidgeAcross(double x, double y, double nx, double ny);
// The estimated noise (standard deviation) of the prepared frame's Laplacian.
float contrastNoise();

// A line smeared across by motion blur is a low, wide ridge: the smoothed
// picture at its centre stands above the mean of the two places
// contrastWideSide px to either side, by at least contrastWideFactor times
// the frame's noise, both sides darker (contrastSideBalance). Finds the
// highest such ridge within `band` px of (x, y) across the unit normal
// (nx, ny) and gives its offset along the normal; false when there is none.
bool contrastWideCrest(double x, double y, double nx, double ny, double band, double* offset);
