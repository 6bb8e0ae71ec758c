// Per-canvas state of the CGM driver and the helpers its slots share.
#pragma once
#include "cgm/cgm_writer.h"
#include "graphics/rz_driver.h"

// What the attribute and clip slots last wrote. A picture starts with the
// standard's defaults in a reader, so after BEGIN PICTURE BODY of every
// flushed picture these are written again and the picture draws as the
// canvas does.
struct CgmPictureAttributes {
  int clipOn;         // CLIP INDICATOR
  double clipRect[4]; // CLIP RECTANGLE x1 y1 x2 y2
  int hasBackground;  // AUXILIARY COLOUR of the background
  long background;
  int hasForeground; // MARKER, TEXT, FILL and LINE COLOUR
  long foreground;
  int hasTransparency; // TRANSPARENCY
  int transparency;
  int hasLineType; // LINE TYPE
  long lineType;
  int hasLineWidth; // LINE WIDTH
  double lineWidth;
  int hasHatch; // HATCH INDEX
  long hatchIndex;
  long patternIndex; // PATTERN TABLE and INDEX of the last pattern (0: none)
  int patternW, patternH;
  double* pattern; // its cells, three components each, owned
  int hasIntStyle; // INTERIOR STYLE
  int intStyle;
  int hasFont; // CHARACTER HEIGHT and TEXT FONT INDEX
  double charHeight;
  long fontIndex;
  int hasAlign; // TEXT ALIGNMENT
  int alignH, alignV;
  int hasMarkerType; // MARKER TYPE
  long markerType;
  int hasMarkerSize; // MARKER SIZE
  double markerSize;
};

struct CgmDriverState {
  RzCanvasRecord* canvas;
  char fileName[256];
  int encoding;
  CgmWriter* writer;
  int vdcBits;
  int firstPoint;
  long vdcExtPos;
  int sizeGiven;
  int nextPattern;
  float clipBox[4];
  int clipBoxEmpty;
  float drawBox[4];
  CgmPictureAttributes last; // the driver's own: what a new picture writes again
};

// The state of the active CGM canvas, none when no CGM canvas is active.
CgmDriverState* cgmCurrentState();
void cgmSetCurrentState(CgmDriverState* state);

void cgmGrowBox(CgmDriverState* s, double x, double y);
// The VDC integer precision the file declares: 24 bits are written as 32
// (LibreOffice reads no 24-bit VDC), the canvas keeping the 24-bit range.
int cgmVdcWrittenBits(const CgmDriverState* s);
CgmWriterColour cgmColourOf(long colour);
int cgmMapMarkType(int type);
int cgmMapInteriorStyle(int style);
int cgmMapHatch(int style);
void cgmPictureDescriptor(CgmDriverState* s);
// After BEGIN PICTURE BODY: the clip elements and the VDC precisions.
void cgmPictureBodyStart(CgmDriverState* s);
// The attributes in force, again, in the order the library pushes them.
void cgmWriteAttributesAgain(CgmDriverState* s);
void cgmRewriteVdcExt(CgmDriverState* s);
void cgmInstallSlots(RzDriverTable* table);
// Copies the CGM library's reason into the 2D library's, where a caller of
// rzCreateCanvas and rzKillCanvas looks for it.
void cgmTellTheCanvasLibrary();
