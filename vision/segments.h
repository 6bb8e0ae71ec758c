// Line-segment extraction: line cells on a 10 x 10 grid, chained into runs,
// fitted, merged when collinear, and filtered by length.
#pragma once

#include <cstdint>

#include "vision/vision.h"

int extractSegments(const uint8_t* edges, float ratio, Segment out[], float cosFactor);
int cellDirection(const uint8_t* edges, int x0, int y0, float ratio, float* dx, float* dy);
int cellPairDirection(const uint8_t* edges, int xa, int ya, int xb, int yb, float ratio, float* dx,
                      float* dy);
int isCollinear(Segment s, const float d[2], const float m[2]);
// Appends the cell's non-zero pixels to slot k, as far as the slot has room.
void collectCellPoints(const uint8_t* edges, int y0, int x0, int k);
void fitSegment(const float (*points)[2], const uint8_t* weights, int n, Segment* out);
int segmentsFromLabels(const uint8_t* edges, int labelCount, Segment out[]);
