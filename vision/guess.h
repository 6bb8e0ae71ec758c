// First guesses of where the pattern lies, from the geometry of the longest
// segments alone, before any search. The pattern's lines fall into two
// families that are parallel in the model; in the picture each family is a
// pencil of lines, and any line across a pencil cuts it in points whose
// positions follow one projective map of the model's coordinates across
// that family. Matching those positions for each family in turn (three
// pairs fix the map, the rest confirm it) labels the long lines; the two
// families' labels together fix a homography, which is scored by how much
// of the projected model the segments cover. A guess is only a candidate:
// the caller checks it against the edges before using it.
#pragma once

#include "vision/model.h"

enum { GUESS_MAX_PLACEMENTS = 8 };

// Writes up to maxOut homographies (pattern plane to image), the most
// promising first, and returns how many. None when the model has no two
// axis-parallel families or the segments do not show both.
int guessPlacements(const LineModel* model, const Segment* segs, int n, Homography out[],
                    int maxOut);

// The share (0..1) of the model's lines in view through H that the
// segments cover, and how many of those lines are covered to 40 % or more;
// -1 when H puts part of the model behind the camera.
double placementSupport(const LineModel* model, const Homography& H, const Segment* segs, int n,
                        int* linesSupported);
