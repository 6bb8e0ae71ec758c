// Geometric consistency of partial labellings, shared by both walks of
// the interpretation search.
//
// (1) Once the labelled lines give five or more pairs, the homography
// fitted to them must bring every model intersection within
// searchPairTolerance of its measured point. (2) Two homographies are kept
// on a branch: the first one fitted at all, and the first one fitted to
// eight or more pairs that span half the model's box both ways. Every
// segment labelled below a kept homography must lie, both ends, along its
// model line's projection through it (searchLineTolerance[tier]). Rule 2
// depends only on the segment and the label, which makes the search's
// bound on the lines a branch can still label exact. (3) While the pairs
// do not fix a homography, the points on each labelled line, and the
// places where each family of parallel lines cuts a transversal, must
// follow one projective map of that line.
#pragma once

#include <cstdint>

#include "vision/model.h"

struct SearchGeometry {
  int pairs; // -1: the labelling breaks rule 1 or 3
  bool fitted;
  bool wide; // the pairs span half the model's box both ways
  Homography H;
};

// The homographies fitted so far and their point pairs, all together: the
// search's work beside its nodes.
struct SearchGeometryWork {
  long fits, pairs;
};
extern SearchGeometryWork searchGeometryWork;

// Rules 1 and 3 for the lines labelled at positions 0..k (rule 3 and the
// fit only when needFit).
SearchGeometry searchFitLabelled(const Segment* segs, int k, const uint8_t* labels, bool needFit);
Segment searchProjectedLine(const Homography& H, int L);
bool searchNearLine(const Segment& line, const Segment& s, float tolerance);
bool searchAlongProjection(const Homography& H, const Segment& s, int L, float tolerance);
