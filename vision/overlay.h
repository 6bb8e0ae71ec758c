// The overlays' drawing routines, in the current 2D projection (frame
// pixels, origin at the lower-left corner).
#pragma once

#include "vision/vision.h"

// One colour per model line index.
extern const float lineColors[16][3];

void drawSegments(const Segment s[], int n);
void drawLabelledLines(const Segment s[], int n);
void drawPoints(const Point a[], int na, const Point b[], int nb, const Point c[], int nc);
// The mesh placed on the pattern by the calibrated camera (stage 4).
void drawMeshCalibrated();
// The mesh from above the quadrant where the calibrated camera is (view 8).
void drawMeshFixedView();
