// Helpers shared by the player's own modules (not by the element readers).
#pragma once

#include <cstdint>

#include "cgm/player/player_state.h"

// The start of a play without its file: viewport, buffers, every default,
// the colour table and the fit of the default extent; 0, or
// CGM_PLAY_BUSY while a play runs, CGM_PLAY_NO_MEMORY when memory runs out. cgmPlayerStop frees
// everything again.
int cgmPlayerStart(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax, int encoding);
void cgmPlayerStop();

// Canvas pixels the mapping never leaves, so no later conversion or loop
// sees a value a hostile file chose.
constexpr double CGM_PIXEL_LIMIT = 1073741824.0; // 2^30

// floor(v + 0.5) kept inside +-CGM_PIXEL_LIMIT; NaN gives 0.
int32_t cgmRoundPixel(double v);

// True when the box may not be drawn: a coordinate is not finite, or the
// box lies wholly outside the visible box (touching counts as visible).
bool cgmBoxHidden(double xmin, double ymin, double xmax, double ymax);

// True when every coordinate of the points is finite.
bool cgmPointsFinite(const CgmPoint* points, int32_t count);

// One colour component c of the extent maximum max as 0..255; a maximum of
// 0 counts as 1 and components beyond the extent give full intensity.
int cgmScaleComponent(int64_t c, int64_t max);

// Foreground from a colour of the current colour mode.
void cgmForeground(CgmColour colour);

// Frees the pattern table, font names and aspect source flags of the play.
void cgmFreeLists();

// Resets the colour table to `entries` entries: 0 white, 1 black, the rest
// black. False when it cannot be allocated (the old table stays).
bool cgmNewColourTable(int32_t entries);

// The visible box from the viewport (abstract) or the window (metric).
void cgmRecomputeVisibleBox();

// Sizes on the canvas never exceed these, whatever the file asks.
constexpr int32_t CGM_MAX_LINE_PIXELS = 1000;
constexpr int32_t CGM_MAX_MARK_PIXELS = 1000;
constexpr int32_t CGM_MAX_FONT_POINTS = 1000;

// Curve helpers; angles in radians counter-clockwise, closure 0 open arc,
// 1 pie, 2 chord.
double cgmVectorAngle(double cx, double cy, double px, double py);
// False when the three points are collinear (no circle passes through them).
bool cgmCircleCentre(CgmPoint a, CgmPoint b, CgmPoint c, CgmPoint* centre);
bool cgmSolve2x2(double a11, double a12, double a21, double a22, double b1, double b2, double* u,
                 double* v);
void cgmArcPolygon(double cx, double cy, double r, double a1, double a2, int closure);
void cgmArcLines(double cx, double cy, double r, double a1, double a2, int closure);
double cgmEllipseAngle(double angle, double a, double b);
void cgmEllipArcPolygon(double cx, double cy, double w, double h, double rot, double a1, double a2,
                        int n, int closure);
