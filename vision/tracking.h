// Tracking: refitting interpreted lines from the edge pixels in a band
// around each; and the point pairs of lines whose model lines meet.
#pragma once

#include <cstdint>

#include "vision/model.h"

void refineTracking(const uint8_t* edges, int N, Segment lines[16], int band);
// Pairs whose image lines have no intersection (parallel or degenerate) are
// left out, so every pair written has a defined image point.
int pairPoints(const Segment lines[16], const LineModel* model, Point image[], Point modelPts[]);
