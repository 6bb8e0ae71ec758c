// The simulation layer: draws what a driver lacks through its pixel slot and
// span hooks, and clips primitives when the library, not the driver, clips.
// Every canvas owns one RzSimulation; the active canvas's one is current.
#pragma once

#include "graphics/rz_driver.h"

struct RzTtGlyphTable;

// The simulation's own pen. Fills draw their runs through the solid hook in
// the pen's colour, thin and solid, while the record keeps the caller's
// attributes. When the hook is a driver's own line slot, the driver is lent
// a thin solid line and each run colour through its slots and given the
// record's values back when the fill ends.
struct RzSimPen {
  long colour;
  int lent;          // the driver's line slot draws the runs
  long driverColour; // the colour the driver was last given
};

struct RzClipRows;

struct RzSimulation {
  int clipCount; // closed clip polygon (first point repeated), 0 when none
  int* clipX;
  int* clipY;
  int* workA; // cut points of one segment, for the polygon clipper
  int* workB;
  RzTtGlyphTable* glyphs;
  int filling; // fills under way (a fill may draw another)
  RzSimPen pen;
  RzCanvasRecord* canvas;
  void (*solidHook)(int x1, int y1, int x2, int y2);
  void (*patternHook)(int x1, int x2, int y, int w, const long* colours);
  void (*stippleHook)(int x1, int x2, int y, int w, const unsigned char* bytes);
  void (*hatchHook)(int x1, int x2, int y, int bits);
  RzClipRows* clipRows; // the clip polygon's crossings by row, built on first use
};

RzSimulation* rzsimCreate(RzCanvasRecord* record);
void rzsimFree(RzSimulation* sim);
void rzsimAttachTrueType(RzSimulation* sim);
void rzsimSetCurrent(RzCanvasRecord* record);
RzSimulation* rzsimCurrent();
void rzsimRefreshLineHook();

// A fill's pen: begun and ended around every simulated fill, the colour set
// before each run.
void rzsimPenBegin(RzSimulation* sim);
void rzsimPenColour(RzSimulation* sim, long colour);
void rzsimPenEnd(RzSimulation* sim);

// Simulated slots.
void rzsimLine(int x1, int y1, int x2, int y2);
void rzsimPoly(int mode, int* points, int n);
void rzsimBox(int xmin, int xmax, int ymin, int ymax);
void rzsimRect(int xmin, int xmax, int ymin, int ymax);
void rzsimMark(int x, int y);
void rzsimArc(int xc, int yc, int w, int h, double a1, double a2);
void rzsimSector(int xc, int yc, int w, int h, double a1, double a2);

// Spans.
void rzsimFillPolygon(int n, const int* xs, const int* ys);
void rzsimClippedSpan(int x1, int y, int x2);
void rzsimFillSpan(int x1, int y, int x2, int y2);
void rzsimPatternSpan(int x1, int x2, int y, int w, const long* colours);
void rzsimStippleSpan(int x1, int x2, int y, int w, const unsigned char* bytes);
void rzsimHatchSpan(int x1, int x2, int y, int bits);
double rzHypot(double a, double b);

// Clipping against the clip rectangle or the simulation's clip polygon.
int rzsimPointInClipRect(int x, int y);
int rzsimPointInClipPoly(int x, int y);
int rzsimOnClipBoundary(int x, int y); // on an edge of the clip polygon
// Inside the clip polygon or on its edge, from the row's crossings.
int rzsimClipAllows(int x, int y);
// The runs of row y that rzsimClipAllows admits, as inclusive pairs sorted
// by column; 0 when the row is not held (the caller tests its pixels).
int rzsimClipRowRuns(int y, const long long** runs, int* count);
// The same for many rows under one clip: the table of the current
// simulation's clip polygon, fetched once (null when rows must be tested one
// by one), then asked row by row while the clip and the current simulation
// stay as they are. Runs given for a row hold until another row is asked.
RzClipRows* rzsimClipRowsTable();
int rzsimClipRowRunsOf(RzClipRows* rows, int y, const long long** runs, int* count);
// The index of the last of n sorted runs that starts at or before x, -1 if none.
int rzsimClipRunAt(const long long* runs, int n, long long x);
// The rows of the table kept so far, for rows 0 to the canvas's height - 1:
// at[y] holds count[y] values (count -1: not kept, ask rzsimClipRowRunsOf).
// Both stay valid while the table does; null without a table.
void rzsimClipRowsKept(RzClipRows* rows, const long long* const** at, const int** count);
// Forgets the rows of a clip polygon that is replaced or freed.
void rzsimDropClipRows(RzSimulation* sim);
int rzsimClipLineRect(int* x1, int* y1, int* x2, int* y2);
int rzsimClipBoxRect(int* xmin, int* xmax, int* ymin, int* ymax);
// A solid box's pixels outside a clip polygon: the corners put in order (x
// only: an upside-down box is empty), cut to the clip rectangle when
// clipping is on and to the canvas. 0 when nothing is left.
int rzsimCutBox(const RzCanvasRecord* r, int* xmin, int* xmax, int* ymin, int* ymax);
void rzsimClipLinePoly(int x1, int y1, int x2, int y2);
int rzsimClipText(int x, int y, const char* text);

// TrueType text slots.
void rzsimFont(int* typeface, int* style, int* size);
void rzsimNativeFont(char* text);
void rzsimTtFontDim(int* maxWidth, int* height, int* ascent, int* descent);
void rzsimTtTextSize(const char* text, int* w, int* h);
void rzsimText(int x, int y, const char* text);
RzTtGlyphTable* rzsimGlyphTableNew();
void rzsimGlyphTableFree(RzTtGlyphTable* table);

// Text-size estimator (the default fontDim and textSize slots).
void rzsimFontDim(int* maxWidth, int* height, int* ascent, int* descent);
void rzsimTextSize(const char* text, int* w, int* h);
void rzsimEstimateSetFont(int typeface, int style, int size);
void rzsimEstimateFontDim(int* maxWidth, int* height, int* ascent, int* descent);
void rzsimEstimateTextSize(const char* text, int* w, int* h);
int rzsimEstimateFixedWidth(int c);
int rzsimEstimateSerifWidth(int c);
int rzsimEstimateSansWidth(int c);

// Width tables of the estimator: [code][style], percent of the font size.
extern const unsigned char rzsimSerifWidths[256][4];
extern const unsigned char rzsimSansWidths[256][4];
