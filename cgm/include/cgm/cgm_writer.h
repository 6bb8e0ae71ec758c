// The CGM writer: one output file, one operation per metafile element, each
// handing its parameters to the encoder set of the file's encoding (binary,
// clear text or its comma variant).
#pragma once
#include <cstdio>

// The encodings: clear text with commas between values, binary, clear text.
constexpr int CGM_ENCODING_COMMA = 0;
constexpr int CGM_ENCODING_BINARY = 1;
constexpr int CGM_ENCODING_TEXT = 2;
// How deep binary partitions (long elements, defaults blocks) may nest.
constexpr int CGM_MAX_LEVELS = 5;

// A colour: an index when the selection mode is indexed, else three
// components in 0.0 to 1.0.
struct CgmWriterColour {
  long index;
  double red, green, blue;
};

struct CgmEncoderSet;

// One metafile being written: its file, its encoding's encoder set, the
// precisions and modes the elements written so far chose (which the
// encoders follow) and the binary partition bookkeeping. Made by
// cgmWriterOpen, freed by cgmWriterClose.
struct CgmWriter {
  FILE* file;
  const CgmEncoderSet* encoderSet;
  int encodingIndex;
  int vdcType;
  int integerPrec;
  int realPrec;
  int indexPrec;
  int colourPrec;
  int colourIndexPrec;
  int colourMode;
  int lineWidthMode;
  int markerSizeMode;
  int edgeWidthMode;
  int vdcIntegerPrec;
  int vdcRealPrec;
  int vdcBytes;
  int integerBytes;
  int realBytes;
  int indexBytes;
  int directColourBytes;
  int colourIndexBytes;
  int colourBytes;
  int lineWidthBytes;
  int markerSizeBytes;
  int edgeWidthBytes;
  int column;
  int depth;
  int partCount[CGM_MAX_LEVELS];
  long partPos[CGM_MAX_LEVELS];
};

// The 18 operations every encoding implements, in slot order.
struct CgmEncoderSet {
  void (*beginElement)(CgmWriter* w, int cls, int id, int length);
  void (*colorIndex)(CgmWriter* w, unsigned long index);
  void (*colorComponent)(CgmWriter* w, double component);
  void (*rgb)(CgmWriter* w, double r, double g, double b);
  void (*index)(CgmWriter* w, long value);
  void (*enumerated)(CgmWriter* w, int value, const char* const* names);
  void (*integer)(CgmWriter* w, long value);
  void (*unsignedInt)(CgmWriter* w, unsigned long value);
  void (*real)(CgmWriter* w, double value);
  void (*string)(CgmWriter* w, const char* text);
  void (*vdc)(CgmWriter* w, double value);
  void (*point)(CgmWriter* w, double x, double y);
  void (*color)(CgmWriter* w, const CgmWriterColour* colour);
  void (*rawText)(CgmWriter* w, const char* text);
  int (*getColumn)(CgmWriter* w);
  void (*padToColumn)(CgmWriter* w, int column);
  void (*newLine)(CgmWriter* w);
  void (*endElement)(CgmWriter* w);
};

// The encoder sets of the three encodings.
extern const CgmEncoderSet cgmBinaryEncoder;
extern const CgmEncoderSet cgmTextEncoder;
extern const CgmEncoderSet cgmCommaEncoder;
// The encoder set of a CGM_ENCODING_*; null for another value.
const CgmEncoderSet* cgmEncoderSetOf(int encodingIndex);

// Rows of the real-precision table.
struct CgmRealPrecision {
  int form, wholeBits, fractionBits, digits;
  double smallest, largest;
};
// The row of a REAL PRECISION code 0 to 3 (a static table); null for others.
const CgmRealPrecision* cgmRealPrecision(int code);
// Clear-text element name of (class, id), "" when unknown.
const char* cgmElementName(int cls, int id);
// The binary writer's single-precision IEEE real (SCALE_MODE's factor).
void cgmBinaryFloat32(CgmWriter* w, double value);
// One raw byte through the partition bookkeeping (binary).
void cgmBinaryByte(CgmWriter* w, unsigned char byte);

// Creates the file and writes BEGIN METAFILE with the name (null: ""): the
// writer, which the caller ends with cgmWriterClose; null for an unknown
// encoding, a null path or a file that cannot be created.
CgmWriter* cgmWriterOpen(const char* path, int encodingIndex, const char* name);
// Closes what is left open, writes END METAFILE, closes the file and frees
// the writer; 0 (a null writer too), -1 when the file could not be written
// whole (the disk full, say).
int cgmWriterClose(CgmWriter* w);

// One call per element: each writes that element with its parameters, in
// the writer's encoding and precisions (an element that sets a precision or
// mode also sets it for the elements after it). None reports failure: a
// write error shows in the file only. Points and vectors are VDC; colours
// are indices or components as COLOUR SELECTION MODE says.

// Class 0.
// BEGIN PICTURE with its name.
void cgmWriteBegPic(CgmWriter* w, const char* name);
// BEGIN PICTURE BODY.
void cgmWriteBegPicBody(CgmWriter* w);
// END PICTURE.
void cgmWriteEndPic(CgmWriter* w);
// Class 1.
// METAFILE VERSION.
void cgmWriteMfVersion(CgmWriter* w, int version);
// METAFILE DESCRIPTION.
void cgmWriteMfDesc(CgmWriter* w, const char* text);
// VDC TYPE: 0 integer, 1 real.
void cgmWriteVdcType(CgmWriter* w, int type);
// INTEGER PRECISION in bits (8, 16, 24 or 32).
void cgmWriteIntegerPrec(CgmWriter* w, int bits);
// REAL PRECISION by cgmRealPrecision code.
void cgmWriteRealPrec(CgmWriter* w, int code);
// INDEX PRECISION in bits.
void cgmWriteIndexPrec(CgmWriter* w, int bits);
// COLOUR PRECISION in bits.
void cgmWriteColrPrec(CgmWriter* w, int bits);
// COLOUR INDEX PRECISION in bits.
void cgmWriteColrIndexPrec(CgmWriter* w, int bits);
// MAXIMUM COLOUR INDEX.
void cgmWriteMaxColrIndex(CgmWriter* w, unsigned long max);
// COLOUR VALUE EXTENT: the components of black and of white.
void cgmWriteColrValueExt(CgmWriter* w, const double low[3], const double high[3]);
// METAFILE ELEMENT LIST of count (class, id) pairs.
void cgmWriteMfElemList(CgmWriter* w, int count, const int* classes, const int* ids);
// BEGIN METAFILE DEFAULTS REPLACEMENT.
void cgmWriteBegMfDefaults(CgmWriter* w);
// END METAFILE DEFAULTS REPLACEMENT.
void cgmWriteEndMfDefaults(CgmWriter* w);
// FONT LIST of the names up to a null.
void cgmWriteFontList(CgmWriter* w, const char* const* names);
// Class 2.
// SCALING MODE: 0 abstract, 1 metric with millimetres per VDC unit.
void cgmWriteScaleMode(CgmWriter* w, int mode, float factor);
// COLOUR SELECTION MODE: 0 indexed, 1 direct.
void cgmWriteColrMode(CgmWriter* w, int mode);
// How line widths are given: 0 abstract, 1 scaled.
void cgmWriteLineWidthMode(CgmWriter* w, int mode);
// How marker sizes are given: 0 abstract, 1 scaled.
void cgmWriteMarkerSizeMode(CgmWriter* w, int mode);
// How edge widths are given: 0 abstract, 1 scaled.
void cgmWriteEdgeWidthMode(CgmWriter* w, int mode);
// VDC EXTENT: two corners.
void cgmWriteVdcExt(CgmWriter* w, double x1, double y1, double x2, double y2);
// BACKGROUND COLOUR (components).
void cgmWriteBackColr(CgmWriter* w, double r, double g, double b);
// Class 3.
// VDC INTEGER PRECISION in bits.
void cgmWriteVdcIntegerPrec(CgmWriter* w, int bits);
// VDC REAL PRECISION by cgmRealPrecision code.
void cgmWriteVdcRealPrec(CgmWriter* w, int code);
// AUXILIARY COLOUR.
void cgmWriteAuxColr(CgmWriter* w, const CgmWriterColour* colour);
// TRANSPARENCY: 0 off, 1 on.
void cgmWriteTransparency(CgmWriter* w, int on);
// CLIP RECTANGLE: two corners.
void cgmWriteClipRect(CgmWriter* w, double x1, double y1, double x2, double y2);
// CLIP INDICATOR: 0 off, 1 on.
void cgmWriteClip(CgmWriter* w, int on);
// Class 4 (point lists are pairs of floats).
// POLYLINE of n points.
void cgmWriteLine(CgmWriter* w, int n, const float* points);
// POLYMARKER of n points.
void cgmWriteMarker(CgmWriter* w, int n, const float* points);
// TEXT at the point; final 1 ends the string, 0 more follows.
void cgmWriteText(CgmWriter* w, int final, double x, double y, const char* text);
// POLYGON of n points.
void cgmWritePolygon(CgmWriter* w, int n, const float* points);
// CELL ARRAY: corners p, q, r; nx x ny colours row by row (three
// components each when direct) at the local precision in bits (0: the
// metafile's); null colours write none.
void cgmWriteCellArray(CgmWriter* w, const float p[2], const float q[2], const float r[2], int nx,
                       int ny, int precision, const double* colours);
// RECTANGLE: two corners, x1 y1 x2 y2.
void cgmWriteRect(CgmWriter* w, const float points[4]);
// ELLIPTICAL ARC: centre, two conjugate diameter ends, start and end
// vectors.
void cgmWriteEllipArc(CgmWriter* w, const float centre[2], const float cd1[2], const float cd2[2],
                      double sx, double sy, double ex, double ey);
// ELLIPTICAL ARC CLOSE: as cgmWriteEllipArc, closed 0 as a pie, 1 as a
// chord.
void cgmWriteEllipArcClose(CgmWriter* w, const float centre[2], const float cd1[2],
                           const float cd2[2], double sx, double sy, double ex, double ey,
                           int close);
// Class 5.
// POLYLINE BUNDLE INDEX.
void cgmWriteLineIndex(CgmWriter* w, long index);
// LINE TYPE.
void cgmWriteLineType(CgmWriter* w, long type);
// LINE WIDTH.
void cgmWriteLineWidth(CgmWriter* w, double width);
// LINE COLOUR.
void cgmWriteLineColr(CgmWriter* w, const CgmWriterColour* colour);
// POLYMARKER BUNDLE INDEX.
void cgmWriteMarkerIndex(CgmWriter* w, long index);
// MARKER TYPE.
void cgmWriteMarkerType(CgmWriter* w, long type);
// MARKER SIZE.
void cgmWriteMarkerSize(CgmWriter* w, double size);
// MARKER COLOUR.
void cgmWriteMarkerColr(CgmWriter* w, const CgmWriterColour* colour);
// TEXT BUNDLE INDEX.
void cgmWriteTextIndex(CgmWriter* w, long index);
// TEXT FONT INDEX (from 1, into the FONT LIST).
void cgmWriteTextFontIndex(CgmWriter* w, long index);
// TEXT PRECISION: 0 string, 1 character, 2 stroke.
void cgmWriteTextPrec(CgmWriter* w, int prec);
// CHARACTER EXPANSION FACTOR.
void cgmWriteCharExpan(CgmWriter* w, double value);
// CHARACTER SPACING.
void cgmWriteCharSpace(CgmWriter* w, double value);
// TEXT COLOUR.
void cgmWriteTextColr(CgmWriter* w, const CgmWriterColour* colour);
// CHARACTER HEIGHT.
void cgmWriteCharHeight(CgmWriter* w, double height);
// CHARACTER ORIENTATION: the up and base vectors.
void cgmWriteCharOri(CgmWriter* w, double ux, double uy, double bx, double by);
// TEXT PATH: 0 right, 1 left, 2 up, 3 down.
void cgmWriteTextPath(CgmWriter* w, int path);
// TEXT ALIGNMENT: horizontal (0 normal, 1 left, 2 centre, 3 right, 4
// continuous) and vertical (0 normal, 1 top, 2 cap, 3 half, 4 base, 5
// bottom, 6 continuous) kinds, with the continuous values.
void cgmWriteTextAlign(CgmWriter* w, int h, int v, double ch, double cv);
// FILL BUNDLE INDEX.
void cgmWriteFillIndex(CgmWriter* w, long index);
// INTERIOR STYLE: 0 hollow, 1 solid, 2 pattern, 3 hatch, 4 empty.
void cgmWriteIntStyle(CgmWriter* w, int style);
// FILL COLOUR.
void cgmWriteFillColr(CgmWriter* w, const CgmWriterColour* colour);
// HATCH INDEX.
void cgmWriteHatchIndex(CgmWriter* w, long index);
// PATTERN INDEX.
void cgmWritePatIndex(CgmWriter* w, long index);
// EDGE WIDTH.
void cgmWriteEdgeWidth(CgmWriter* w, double width);
// EDGE COLOUR.
void cgmWriteEdgeColr(CgmWriter* w, const CgmWriterColour* colour);
// EDGE VISIBILITY: 0 off, 1 on.
void cgmWriteEdgeVis(CgmWriter* w, int on);
// FILL REFERENCE POINT.
void cgmWriteFillRefPt(CgmWriter* w, double x, double y);
// PATTERN TABLE entry index: nx x ny colours as in cgmWriteCellArray.
void cgmWritePatTable(CgmWriter* w, long index, int nx, int ny, int precision,
                      const double* colours);
// PATTERN SIZE: the height and width vectors.
void cgmWritePatSize(CgmWriter* w, double hx, double hy, double wx, double wy);
// COLOUR TABLE: count colours (three components each) from index start.
void cgmWriteColrTable(CgmWriter* w, unsigned long start, int count, const double* colours);
// ASPECT SOURCE FLAGS: count pairs of an aspect and 0 individual or 1
// bundled.
void cgmWriteAsf(CgmWriter* w, int count, const int* types, const int* values);
// Class 7: MESSAGE, an action flag (0 none, 1 action) and a text.
void cgmWriteMessage(CgmWriter* w, int action, const char* text);
