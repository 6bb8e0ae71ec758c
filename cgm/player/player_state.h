// The metafile player's state and the operations its element readers call.
// One play runs at a time: the whole state is process-wide and lives in
// cgmPlayer and cgmAttributes from the start of a play to its end.
// Invariants a reader may rely on while a play runs: colourTable always
// exists and holds exactly maxColourIndex + 1 entries (at least 2); points
// holds pointCapacity points; params holds paramCapacity bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "cgm/cgm_player.h"

#include "graphics/rz_types.h"

// VDC coordinates of the metafile.
struct CgmPoint {
  double x, y;
};

// Indexed mode: r holds the colour index, g and b are ignored. Direct mode:
// red, green, blue in units of the colour value extent.
struct CgmColour {
  int32_t r, g, b;
};

// One entry of the pattern table; colours has nx * ny cells, row by row.
struct CgmPattern {
  int32_t index;
  int32_t nx, ny;
  CgmColour* colours;
};

// Growable list of untyped pointers, positions from 1. It does not own what
// its items point to.
struct CgmList {
  void** items;
  int32_t capacity;
  int32_t count;
};

struct CgmViewport {
  int32_t xmin, xmax, ymin, ymax;
};

struct CgmBox {
  double xmin, xmax, ymin, ymax;
};

// Bounds the player holds every file to.
constexpr int32_t CGM_MAX_COLOUR_INDEX = 65535; // largest maxColourIndex kept
constexpr int64_t CGM_MAX_CELLS = 1 << 24;      // cells of one cell array or pattern
constexpr int32_t CGM_MAX_TRACE_SAMPLES = 1 << 20;
constexpr int32_t CGM_MAX_TRACE_MODE = 127; // every display bit once

struct CgmPlayer {
  FILE* file;
  int64_t fileSize; // bytes, measured at open
  int encoding;     // 1 binary, 2 clear text
  int (*reader)();
  int firstPicture;
  CgmViewport viewport;
  CgmPoint vdcExtent[2];
  CgmBox vdcWindow;
  double scaleX, scaleY;
  double pxPerMmX, pxPerMmY;
  CgmBox visibleBox;
  int16_t scaleMode; // 0 abstract, 1 metric
  double metricFactor;
  int16_t mappingMode;
  int16_t vdcType;                                      // 0 integer, 1 real
  int16_t colourMode;                                   // 0 indexed, 1 direct
  int16_t lineWidthMode, markerSizeMode, edgeWidthMode; // 0 absolute, 1 scaled
  CgmColour colourValueMin, colourValueMax;
  int32_t maxColourIndex;
  CgmColour* colourTable; // maxColourIndex + 1 entries of r, g, b
  CgmColour backgroundColour;
  CgmColour auxColour;
  int16_t transparency;
  CgmPoint clipRect[2];
  int16_t clipIndicator;
  CgmList* asfList;
  CgmPoint* points;
  int32_t pointCapacity;
  unsigned char* params;
  int32_t paramCapacity;
  int32_t paramLength, paramPos;
  int32_t bitPos;
  unsigned char packedByte;
  // Binary precision codes.
  int32_t integerPrec, realPrec, indexPrec, colourPrec, colourIndexPrec;
  int32_t vdcIntegerPrec, vdcRealPrec;
  // Clear-text value ranges, stored as written.
  int32_t integerMin, integerMax;
  double realMin, realMax;
  int32_t realDigits;
  int32_t indexMin, indexMax;
  int32_t colourMax, colourIndexMax;
  int32_t vdcIntegerMin, vdcIntegerMax;
  double vdcRealMin, vdcRealMax;
  int32_t vdcRealDigits;
  int playing; // 1 from the start of a play to its end
  // How the play went, for its result: END METAFILE seen, a callback's
  // stop, and the first element that could not be read (its reason is in
  // cgmFailReason).
  int sawEnd;
  int stopped;
  int broken;
};

struct CgmAttributes {
  int32_t lineIndex, lineType;
  double lineWidth;
  CgmColour lineColour;
  int32_t markerIndex, markerType;
  double markerSize;
  CgmColour markerColour;
  int32_t textIndex, fontIndex;
  CgmList* fontList; // copies of the names, freed at the end of the play
  int32_t typeface, fontStyle;
  int16_t textPrecision;
  double charExpansion, charSpacing;
  CgmColour textColour;
  double charHeight;
  double charUp[2], charBase[2];
  int16_t textPath;
  int16_t textAlignH, textAlignV;
  double textAlignContH, textAlignContV;
  int32_t fillIndex;
  int16_t interiorStyle; // 0 hollow, 1 solid, 2 pattern, 3 hatch, 4 empty
  CgmColour fillColour;
  int32_t hatchIndex, patternIndex;
  CgmPoint fillRefPoint;
  CgmList* patternTable; // of CgmPattern*, freed at the end of the play
  double patternSize[4];
  int32_t edgeIndex, edgeType;
  double edgeWidth;
  CgmColour edgeColour;
  int16_t edgeVisibility;
};

extern CgmPlayer cgmPlayer;
extern CgmAttributes cgmAttributes;

// Readers: 0 one element read and handled, call again; other values end the
// play. Slot 0 is empty, 1 binary, 2 clear text.
int cgmBinReadElement();
int cgmTxtReadElement();
extern int (*const cgmReaders[3])();

// Entry.
int cgmPlayFile(const char* fileName, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax);
int cgmIsBinary(const char* fileName);
// 1 when the file begins, after blanks and comments, with the clear-text
// BEGMF; else 0.
int cgmIsClearText(const char* fileName);
// The play met an element it could not read: the first such one before
// END METAFILE is kept as the play's reason, with where in the file.
void cgmPlayBroken(const char* what);
void* cgmRealloc(void* pointer, size_t size);

// Pointer list, positions from 1; a NULL list is accepted and does nothing.
CgmList* cgmListNew();
CgmList* cgmListAppend(CgmList* list, void* item);
CgmList* cgmListInsert(CgmList* list, int32_t position, void* item);
CgmList* cgmListDelete(CgmList* list, int32_t position);
void* cgmListGet(CgmList* list, int32_t position);
int32_t cgmListRemove(CgmList* list, void* item);
void cgmListFree(CgmList* list); // frees the list, not its items

// Callbacks. Each helper calls the registered function of its kind (nothing
// when none is registered) and returns -1 when the handler must end the play
// (the callback returned exactly 1), else 0. Progress results are ignored.
int cgmCallSize(int32_t width, int32_t height, double widthMM, double heightMM);
void cgmCallProgress(double percent);
int cgmCallScaleMode(int16_t scaleMode, int16_t* mappingMode, double* metricFactor);
int cgmCallVdcExt(int16_t vdcType, double* x1, double* y1, double* x2, double* y2);
int cgmCallBegPic(const char* name);
int cgmCallBegPicBody(); // the values of the last fit
int cgmCallBegMf(int32_t* xmin, int32_t* ymin, int32_t* xmax, int32_t* ymax);

// Element effects shared by both encodings, each bounded against the file.
// BEGMF after its name: CGM_BEGMF_CB on the viewport; 0 or -1.
int cgmBeginMetafile();
// BEG_PIC steps before the name: first-picture flag or flush, the colour
// table, clipping on.
void cgmStartPicture();
// BEG_PIC_BODY: CGM_BEGPICBODY_CB then CGM_SIZE_CB; 0 or -1.
int cgmBeginPictureBody();
// SCALE_MODE once mode and factor are read (the binary handler applies its
// own rule to tiny factors first): abstract sets the factor to 1, the
// mapping mode to 0, the callback runs, the visible box is recomputed.
int cgmSetScaleMode(int16_t mode, double factor);
// VDC_EXT once both corners are read: stores them, CGM_VDCEXT_CB, then the
// fit of the corners the callback left; 0 or -1.
int cgmVdcExtentElement(CgmPoint first, CgmPoint second);
// MAX_COLR_INDEX: the table gets index + 1 entries (2 to 65536), keeps its
// old entries, new ones black, entries 0 and 1 white and black again.
// Returns 1 for an index below 0 (nothing changes), else 0.
int cgmSetMaxColourIndex(int64_t index);
// COLR_TABLE: writes the entry when the index lies in the table; 0 when
// written, 1 when outside (nothing written).
int cgmSetColourTableEntry(int64_t index, CgmColour rgb);
// The r, g, b of a colour table entry; an index outside the table gives
// entry 1 (the foreground black of a fresh table).
CgmColour cgmColourTableEntry(int64_t index);
// Replaces each indexed cell's index by the r, g, b of its table entry.
void cgmResolveIndexedCells(CgmColour* cells, int64_t count);
// The cell count nx * ny when both are at least 1 and the product is at most
// CGM_MAX_CELLS, else -1; computed in 64 bits.
int64_t cgmCellCount(int64_t nx, int64_t ny);
// PAT_TABLE: appends the pattern to patternTable, removing (and freeing) an
// entry of the same index; takes ownership of the pattern and its colours.
void cgmAddPattern(CgmPattern* pattern);
// FONT_LIST: appends a copy of the name to fontList.
void cgmAddFontName(const char* name);
// TEXT_FONT_INDEX after fontIndex is stored: typeface and style from the
// name at that position (SYSTEM when none), then cgmApplyFont.
void cgmSelectFont();
// ASF: appends one (type, value) pair to asfList.
void cgmAddAsf(int16_t type, int16_t value);
// HATCH_INDEX: stores the index with 3 and 4 swapped.
void cgmSetHatchIndex(int32_t index);
// 1 when every value is finite (no NaN, no infinity).
int cgmFinite(double value);

// Attributes and mapping.
int cgmSetVdcExtent(CgmPoint first, CgmPoint second); // 0 fitted, 1 refused
int32_t cgmVdcToCanvasX(double x);
int32_t cgmVdcToCanvasY(double y);
double cgmCanvasToVdcX(int32_t px);
double cgmCanvasToVdcY(int32_t py);
int32_t cgmVdcLengthToPixels(double length);
void cgmPointsBox(const CgmPoint* points, int32_t count, double* xmin, double* ymin, double* xmax,
                  double* ymax);
void cgmIncrPointsBox(const CgmPoint* points, int32_t count, double* xmin, double* ymin,
                      double* xmax, double* ymax);
void cgmLineTypeToCanvas(int32_t type);
void cgmApplyLineWidth(double width);
void cgmMarkerTypeToCanvas(int32_t type);
void cgmApplyMarkerSize(double size);
int cgmApplyInteriorStyle(int16_t style);
long cgmColorToRgb(CgmColour colour);
long* cgmColorsToRgb(int32_t w, int32_t h, const CgmColour* colours);
int cgmApplyFont(int32_t typeface, int32_t style, double height);
int cgmSetCharHeight(double height);
int cgmSetTextAlign(int16_t horizontal, int16_t vertical);
int cgmSetBackColor(int32_t red, int32_t green, int32_t blue);
int cgmSetTransparency(int16_t flag);
int cgmSetClipRect(CgmPoint first, CgmPoint second);
int cgmSetClipIndicator(int16_t flag);

// Drawing primitives; points may be overwritten with absolute positions.
int cgmDrawPolyline(int32_t count, CgmPoint* points);
int cgmDrawIncrPolyline(int32_t count, CgmPoint* points);
int cgmDrawDisjtPolyline(int32_t count, CgmPoint* points);
int cgmDrawIncrDisjtPolyline(int32_t count, CgmPoint* points);
int cgmDrawPolymarker(int32_t count, CgmPoint* points);
int cgmDrawIncrPolymarker(int32_t count, CgmPoint* points);
int cgmDrawText(int kind, const char* text, CgmPoint at);
// Draws a text still waiting for APPEND TEXT as far as it came: at the next
// text, a new picture and the end of the play.
void cgmDrawPendingText();
int cgmDrawPolygon(int32_t count, CgmPoint* points);
int cgmDrawIncrPolygon(int32_t count, CgmPoint* points);
// flags: 0 invisible, 1 visible, 2 close invisible, 3 close visible.
int cgmDrawPolygonSet(int absolute, int32_t count, CgmPoint* points, const int16_t* flags);
// cells: nx * ny records holding r, g, b (indexed cells already resolved).
int cgmDrawCellArray(CgmPoint p, CgmPoint q, CgmPoint r, int32_t nx, int32_t ny,
                     int32_t localPrecision, const CgmColour* cells);
int cgmDrawRect(CgmPoint first, CgmPoint second);
// GDP: -4 trace header (four points), -5 trace samples; others draw nothing.
int cgmDrawGdp(int32_t identifier, const CgmPoint* points, int32_t count, const char* text);

// Circles, arcs and ellipses. closeType: 0 pie, 1 chord.
int cgmDrawCircle(CgmPoint centre, double radius);
int cgmDrawArc3Pt(CgmPoint start, CgmPoint middle, CgmPoint end);
int cgmDrawArc3PtClose(CgmPoint start, CgmPoint middle, CgmPoint end, int16_t closeType);
int cgmDrawArcCtr(CgmPoint centre, double startDx, double startDy, double endDx, double endDy,
                  double radius);
int cgmDrawArcCtrClose(CgmPoint centre, double startDx, double startDy, double endDx, double endDy,
                       double radius, int16_t closeType);
int cgmDrawEllipse(CgmPoint centre, CgmPoint first, CgmPoint second);
int cgmDrawEllipArc(CgmPoint centre, CgmPoint first, CgmPoint second, double startDx,
                    double startDy, double endDx, double endDy);
int cgmDrawEllipArcClose(CgmPoint centre, CgmPoint first, CgmPoint second, double startDx,
                         double startDy, double endDx, double endDy, int16_t closeType);

// Sampled traces (GDP -4 and -5).
void cgmTraceHeader(const CgmPoint* points, int32_t count, const char* text);
void cgmTraceSamples(const char* text);
