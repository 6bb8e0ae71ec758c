// The CGM writer: one output file, one operation per metafile element, each
// handing its parameters to the encoder set of the file's encoding (binary,
// clear text or its comma variant). C and C++. A writer is used by one
// thread at a time; writers of different files are independent. Failures
// leave their reason in cgmFailReason (cgm.h), on the failing thread.
#pragma once
#include <stdio.h>

#include "bivista/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The encodings: clear text with commas between values, binary, clear text. */
#define CGM_ENCODING_COMMA 0
#define CGM_ENCODING_BINARY 1
#define CGM_ENCODING_TEXT 2
/* How deep binary partitions (long elements, defaults blocks) may nest. */
#define CGM_MAX_LEVELS 5

/* A colour: an index when the selection mode is indexed, else three
   components in 0.0 to 1.0. */
typedef struct CgmWriterColour {
  long index;
  double red, green, blue;
} CgmWriterColour;

typedef struct CgmEncoderSet CgmEncoderSet;

// One metafile being written: its file, its encoding's encoder set, the
// precisions and modes the elements written so far chose (which the
// encoders follow) and the binary partition bookkeeping. Made by
// cgmWriterOpen, freed by cgmWriterClose. The fields after `partPos` are
// the writer's own: the file is written beside its name and takes the name
// only once it was written whole.
typedef struct CgmWriter {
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
  int failed;     /* 1 once a write or seek failed: the file is not whole */
  int failError;  /* errno of the first failure, 0 when none was given */
  char* path;     /* the name the metafile takes at close */
  char* partPath; /* the file being written beside it; null when written in place */
} CgmWriter;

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
BIVISTA_API extern const CgmEncoderSet cgmBinaryEncoder;
BIVISTA_API extern const CgmEncoderSet cgmTextEncoder;
BIVISTA_API extern const CgmEncoderSet cgmCommaEncoder;
// The encoder set of a CGM_ENCODING_*; null for another value.
BIVISTA_API const CgmEncoderSet* cgmEncoderSetOf(int encodingIndex);

// Rows of the real-precision table.
typedef struct CgmRealPrecision {
  int form, wholeBits, fractionBits, digits;
  double smallest, largest;
} CgmRealPrecision;
// The row of a REAL PRECISION code 0 to 3 (a static table); null for others.
BIVISTA_API const CgmRealPrecision* cgmRealPrecision(int code);
// Clear-text element name of (class, id), "" when unknown.
BIVISTA_API const char* cgmElementName(int cls, int id);
// The binary writer's single-precision IEEE real (SCALE_MODE's factor).
BIVISTA_API void cgmBinaryFloat32(CgmWriter* w, double value);
// One raw byte through the partition bookkeeping (binary).
BIVISTA_API void cgmBinaryByte(CgmWriter* w, unsigned char byte);

// Starts the metafile named path and writes BEGIN METAFILE with the name
// (null: ""): the writer, which the caller ends with cgmWriterClose; null
// (with the reason) for an unknown encoding, a null path or a file that
// cannot be created. A regular file is written beside its name (path,
// a dot, a number, ".part") and takes the name at close, so a metafile that
// could not be written whole never stands under its name; a device or a
// pipe (/dev/stdout) is written in place.
BIVISTA_API CgmWriter* cgmWriterOpen(const char* path, int encodingIndex, const char* name);
// Closes what is left open, writes END METAFILE, closes the file and frees
// the writer. 0 (a null writer too) when the metafile stands under its name
// whole; -1 when any write or seek failed (the disk full, say), and then
// the unfinished file is removed (or, when it cannot be, emptied) and the
// reason says why.
BIVISTA_API int cgmWriterClose(CgmWriter* w);
// 1 once a write or a seek of the writer failed (the file will not be
// whole); it checks what is buffered so far.
BIVISTA_API int cgmWriterFailed(CgmWriter* w);

// One call per element: each writes that element with its parameters, in
// the writer's encoding and precisions (an element that sets a precision or
// mode also sets it for the elements after it). None returns a result: a
// write error is kept by the writer and reported by cgmWriterClose. Points
// and vectors are VDC; colours are indices or components as COLOUR
// SELECTION MODE says.

// Class 0.
// BEGIN PICTURE with its name.
BIVISTA_API void cgmWriteBegPic(CgmWriter* w, const char* name);
// BEGIN PICTURE BODY.
BIVISTA_API void cgmWriteBegPicBody(CgmWriter* w);
// END PICTURE.
BIVISTA_API void cgmWriteEndPic(CgmWriter* w);
// Class 1.
// METAFILE VERSION.
BIVISTA_API void cgmWriteMfVersion(CgmWriter* w, int version);
// METAFILE DESCRIPTION.
BIVISTA_API void cgmWriteMfDesc(CgmWriter* w, const char* text);
// VDC TYPE: 0 integer, 1 real.
BIVISTA_API void cgmWriteVdcType(CgmWriter* w, int type);
// INTEGER PRECISION in bits (8, 16, 24 or 32).
BIVISTA_API void cgmWriteIntegerPrec(CgmWriter* w, int bits);
// REAL PRECISION by cgmRealPrecision code.
BIVISTA_API void cgmWriteRealPrec(CgmWriter* w, int code);
// INDEX PRECISION in bits.
BIVISTA_API void cgmWriteIndexPrec(CgmWriter* w, int bits);
// COLOUR PRECISION in bits.
BIVISTA_API void cgmWriteColrPrec(CgmWriter* w, int bits);
// COLOUR INDEX PRECISION in bits.
BIVISTA_API void cgmWriteColrIndexPrec(CgmWriter* w, int bits);
// MAXIMUM COLOUR INDEX.
BIVISTA_API void cgmWriteMaxColrIndex(CgmWriter* w, unsigned long max);
// COLOUR VALUE EXTENT: the components of black and of white.
BIVISTA_API void cgmWriteColrValueExt(CgmWriter* w, const double low[3], const double high[3]);
// METAFILE ELEMENT LIST of count (class, id) pairs.
BIVISTA_API void cgmWriteMfElemList(CgmWriter* w, int count, const int* classes, const int* ids);
// BEGIN METAFILE DEFAULTS REPLACEMENT.
BIVISTA_API void cgmWriteBegMfDefaults(CgmWriter* w);
// END METAFILE DEFAULTS REPLACEMENT.
BIVISTA_API void cgmWriteEndMfDefaults(CgmWriter* w);
// FONT LIST of the names up to a null.
BIVISTA_API void cgmWriteFontList(CgmWriter* w, const char* const* names);
// Class 2.
// SCALING MODE: 0 abstract, 1 metric with millimetres per VDC unit.
BIVISTA_API void cgmWriteScaleMode(CgmWriter* w, int mode, float factor);
// COLOUR SELECTION MODE: 0 indexed, 1 direct.
BIVISTA_API void cgmWriteColrMode(CgmWriter* w, int mode);
// How line widths are given: 0 abstract, 1 scaled.
BIVISTA_API void cgmWriteLineWidthMode(CgmWriter* w, int mode);
// How marker sizes are given: 0 abstract, 1 scaled.
BIVISTA_API void cgmWriteMarkerSizeMode(CgmWriter* w, int mode);
// How edge widths are given: 0 abstract, 1 scaled.
BIVISTA_API void cgmWriteEdgeWidthMode(CgmWriter* w, int mode);
// VDC EXTENT: two corners.
BIVISTA_API void cgmWriteVdcExt(CgmWriter* w, double x1, double y1, double x2, double y2);
// BACKGROUND COLOUR (components).
BIVISTA_API void cgmWriteBackColr(CgmWriter* w, double r, double g, double b);
// Class 3.
// VDC INTEGER PRECISION in bits.
BIVISTA_API void cgmWriteVdcIntegerPrec(CgmWriter* w, int bits);
// VDC REAL PRECISION by cgmRealPrecision code.
BIVISTA_API void cgmWriteVdcRealPrec(CgmWriter* w, int code);
// AUXILIARY COLOUR.
BIVISTA_API void cgmWriteAuxColr(CgmWriter* w, const CgmWriterColour* colour);
// TRANSPARENCY: 0 off, 1 on.
BIVISTA_API void cgmWriteTransparency(CgmWriter* w, int on);
// CLIP RECTANGLE: two corners.
BIVISTA_API void cgmWriteClipRect(CgmWriter* w, double x1, double y1, double x2, double y2);
// CLIP INDICATOR: 0 off, 1 on.
BIVISTA_API void cgmWriteClip(CgmWriter* w, int on);
// Class 4 (point lists are pairs of floats).
// POLYLINE of n points.
BIVISTA_API void cgmWriteLine(CgmWriter* w, int n, const float* points);
// POLYMARKER of n points.
BIVISTA_API void cgmWriteMarker(CgmWriter* w, int n, const float* points);
// TEXT at the point; final 1 ends the string, 0 more follows.
BIVISTA_API void cgmWriteText(CgmWriter* w, int final, double x, double y, const char* text);
// POLYGON of n points.
BIVISTA_API void cgmWritePolygon(CgmWriter* w, int n, const float* points);
// CELL ARRAY: corners p, q, r; nx x ny colours row by row (three
// components each when direct) at the local precision in bits (0: the
// metafile's); null colours write none.
BIVISTA_API void cgmWriteCellArray(CgmWriter* w, const float p[2], const float q[2],
                                   const float r[2], int nx, int ny, int precision,
                                   const double* colours);
// RECTANGLE: two corners, x1 y1 x2 y2.
BIVISTA_API void cgmWriteRect(CgmWriter* w, const float points[4]);
// ELLIPTICAL ARC: centre, two conjugate diameter ends, start and end
// vectors.
BIVISTA_API void cgmWriteEllipArc(CgmWriter* w, const float centre[2], const float cd1[2],
                                  const float cd2[2], double sx, double sy, double ex, double ey);
// ELLIPTICAL ARC CLOSE: as cgmWriteEllipArc, closed 0 as a pie, 1 as a
// chord.
BIVISTA_API void cgmWriteEllipArcClose(CgmWriter* w, const float centre[2], const float cd1[2],
                                       const float cd2[2], double sx, double sy, double ex,
                                       double ey, int close);
// Class 5.
// POLYLINE BUNDLE INDEX.
BIVISTA_API void cgmWriteLineIndex(CgmWriter* w, long index);
// LINE TYPE.
BIVISTA_API void cgmWriteLineType(CgmWriter* w, long type);
// LINE WIDTH.
BIVISTA_API void cgmWriteLineWidth(CgmWriter* w, double width);
// LINE COLOUR.
BIVISTA_API void cgmWriteLineColr(CgmWriter* w, const CgmWriterColour* colour);
// POLYMARKER BUNDLE INDEX.
BIVISTA_API void cgmWriteMarkerIndex(CgmWriter* w, long index);
// MARKER TYPE.
BIVISTA_API void cgmWriteMarkerType(CgmWriter* w, long type);
// MARKER SIZE.
BIVISTA_API void cgmWriteMarkerSize(CgmWriter* w, double size);
// MARKER COLOUR.
BIVISTA_API void cgmWriteMarkerColr(CgmWriter* w, const CgmWriterColour* colour);
// TEXT BUNDLE INDEX.
BIVISTA_API void cgmWriteTextIndex(CgmWriter* w, long index);
// TEXT FONT INDEX (from 1, into the FONT LIST).
BIVISTA_API void cgmWriteTextFontIndex(CgmWriter* w, long index);
// TEXT PRECISION: 0 string, 1 character, 2 stroke.
BIVISTA_API void cgmWriteTextPrec(CgmWriter* w, int prec);
// CHARACTER EXPANSION FACTOR.
BIVISTA_API void cgmWriteCharExpan(CgmWriter* w, double value);
// CHARACTER SPACING.
BIVISTA_API void cgmWriteCharSpace(CgmWriter* w, double value);
// TEXT COLOUR.
BIVISTA_API void cgmWriteTextColr(CgmWriter* w, const CgmWriterColour* colour);
// CHARACTER HEIGHT.
BIVISTA_API void cgmWriteCharHeight(CgmWriter* w, double height);
// CHARACTER ORIENTATION: the up and base vectors.
BIVISTA_API void cgmWriteCharOri(CgmWriter* w, double ux, double uy, double bx, double by);
// TEXT PATH: 0 right, 1 left, 2 up, 3 down.
BIVISTA_API void cgmWriteTextPath(CgmWriter* w, int path);
// TEXT ALIGNMENT: horizontal (0 normal, 1 left, 2 centre, 3 right, 4
// continuous) and vertical (0 normal, 1 top, 2 cap, 3 half, 4 base, 5
// bottom, 6 continuous) kinds, with the continuous values.
BIVISTA_API void cgmWriteTextAlign(CgmWriter* w, int h, int v, double ch, double cv);
// FILL BUNDLE INDEX.
BIVISTA_API void cgmWriteFillIndex(CgmWriter* w, long index);
// INTERIOR STYLE: 0 hollow, 1 solid, 2 pattern, 3 hatch, 4 empty.
BIVISTA_API void cgmWriteIntStyle(CgmWriter* w, int style);
// FILL COLOUR.
BIVISTA_API void cgmWriteFillColr(CgmWriter* w, const CgmWriterColour* colour);
// HATCH INDEX.
BIVISTA_API void cgmWriteHatchIndex(CgmWriter* w, long index);
// PATTERN INDEX.
BIVISTA_API void cgmWritePatIndex(CgmWriter* w, long index);
// EDGE WIDTH.
BIVISTA_API void cgmWriteEdgeWidth(CgmWriter* w, double width);
// EDGE COLOUR.
BIVISTA_API void cgmWriteEdgeColr(CgmWriter* w, const CgmWriterColour* colour);
// EDGE VISIBILITY: 0 off, 1 on.
BIVISTA_API void cgmWriteEdgeVis(CgmWriter* w, int on);
// FILL REFERENCE POINT.
BIVISTA_API void cgmWriteFillRefPt(CgmWriter* w, double x, double y);
// PATTERN TABLE entry index: nx x ny colours as in cgmWriteCellArray.
BIVISTA_API void cgmWritePatTable(CgmWriter* w, long index, int nx, int ny, int precision,
                                  const double* colours);
// PATTERN SIZE: the height and width vectors.
BIVISTA_API void cgmWritePatSize(CgmWriter* w, double hx, double hy, double wx, double wy);
// COLOUR TABLE: count colours (three components each) from index start.
BIVISTA_API void cgmWriteColrTable(CgmWriter* w, unsigned long start, int count,
                                   const double* colours);
// ASPECT SOURCE FLAGS: count pairs of an aspect and 0 individual or 1
// bundled.
BIVISTA_API void cgmWriteAsf(CgmWriter* w, int count, const int* types, const int* values);
// Class 7: MESSAGE, an action flag (0 none, 1 action) and a text.
BIVISTA_API void cgmWriteMessage(CgmWriter* w, int action, const char* text);

#ifdef __cplusplus
}
#endif
