// The small dense solver, the plane homography fit, projections through it
// and the calibration grid.
#pragma once

#include "vision/model.h"

int solveLinear10(int n, float A[][10], float b[]); // 1 solved, 0 singular
int solveLinear(int n, float A[][137], float b[]);  // 0 solved, -1 singular

// Returns 1 when fitted, 0 when the system is singular or the pairs are not
// usable (H is then left as it was).
int fitHomography(Homography* H, int n, const Point model[], const Point image[]);
int projectPoints(const Homography* H, int n, const Point in[], Point out[]);
int projectModelPoints(const Homography* H, const LineModel* model, Point out[]);
void projectModelLines(const Homography* H, const LineModel* model, Segment out[]);
void calibrationGrid(float minX, float minY, float maxX, float maxY, const Homography* H, int nx,
                     int ny, Point world[], Point image[]);
