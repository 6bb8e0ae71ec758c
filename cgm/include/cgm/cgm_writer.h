// The CGM writer: one output file, one operation per metafile element, each
// handing its parameters to the encoder set of the file's encoding (binary,
// clear text or its comma variant).
#pragma once
#include <cstdio>

constexpr int CGM_ENCODING_COMMA = 0;
constexpr int CGM_ENCODING_BINARY = 1;
constexpr int CGM_ENCODING_TEXT = 2;
constexpr int CGM_MAX_LEVELS = 5;

// A colour: an index when the selection mode is indexed, else three
// components in 0.0 to 1.0.
struct CgmWriterColour {
  long index;
  double red, green, blue;
};

struct CgmEncoderSet;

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

extern const CgmEncoderSet cgmBinaryEncoder;
extern const CgmEncoderSet cgmTextEncoder;
extern const CgmEncoderSet cgmCommaEncoder;
const CgmEncoderSet* cgmEncoderSetOf(int encodingIndex);

// Rows of the real-precision table.
struct CgmRealPrecision {
  int form, wholeBits, fractionBits, digits;
  double smallest, largest;
};
const CgmRealPrecision* cgmRealPrecision(int code);
// Clear-text element name of (class, id), "" when unknown.
const char* cgmElementName(int cls, int id);
// The binary writer's single-precision IEEE real (SCALE_MODE's factor).
void cgmBinaryFloat32(CgmWriter* w, double value);
// One raw byte through the partition bookkeeping (binary).
void cgmBinaryByte(CgmWriter* w, unsigned char byte);

CgmWriter* cgmWriterOpen(const char* path, int encodingIndex, const char* name);
int cgmWriterClose(CgmWriter* w);

// Class 0.
void cgmWriteBegPic(CgmWriter* w, const char* name);
void cgmWriteBegPicBody(CgmWriter* w);
void cgmWriteEndPic(CgmWriter* w);
// Class 1.
void cgmWriteMfVersion(CgmWriter* w, int version);
void cgmWriteMfDesc(CgmWriter* w, const char* text);
void cgmWriteVdcType(CgmWriter* w, int type);
void cgmWriteIntegerPrec(CgmWriter* w, int bits);
void cgmWriteRealPrec(CgmWriter* w, int code);
void cgmWriteIndexPrec(CgmWriter* w, int bits);
void cgmWriteColrPrec(CgmWriter* w, int bits);
void cgmWriteColrIndexPrec(CgmWriter* w, int bits);
void cgmWriteMaxColrIndex(CgmWriter* w, unsigned long max);
void cgmWriteColrValueExt(CgmWriter* w, const double low[3], const double high[3]);
void cgmWriteMfElemList(CgmWriter* w, int count, const int* classes, const int* ids);
void cgmWriteBegMfDefaults(CgmWriter* w);
void cgmWriteEndMfDefaults(CgmWriter* w);
void cgmWriteFontList(CgmWriter* w, const char* const* names);
// Class 2.
void cgmWriteScaleMode(CgmWriter* w, int mode, float factor);
void cgmWriteColrMode(CgmWriter* w, int mode);
void cgmWriteLineWidthMode(CgmWriter* w, int mode);
void cgmWriteMarkerSizeMode(CgmWriter* w, int mode);
void cgmWriteEdgeWidthMode(CgmWriter* w, int mode);
void cgmWriteVdcExt(CgmWriter* w, double x1, double y1, double x2, double y2);
void cgmWriteBackColr(CgmWriter* w, double r, double g, double b);
// Class 3.
void cgmWriteVdcIntegerPrec(CgmWriter* w, int bits);
void cgmWriteVdcRealPrec(CgmWriter* w, int code);
void cgmWriteAuxColr(CgmWriter* w, const CgmWriterColour* colour);
void cgmWriteTransparency(CgmWriter* w, int on);
void cgmWriteClipRect(CgmWriter* w, double x1, double y1, double x2, double y2);
void cgmWriteClip(CgmWriter* w, int on);
// Class 4 (point lists are pairs of floats).
void cgmWriteLine(CgmWriter* w, int n, const float* points);
void cgmWriteMarker(CgmWriter* w, int n, const float* points);
void cgmWriteText(CgmWriter* w, int final, double x, double y, const char* text);
void cgmWritePolygon(CgmWriter* w, int n, const float* points);
void cgmWriteCellArray(CgmWriter* w, const float p[2], const float q[2], const float r[2], int nx,
                       int ny, int precision, const double* colours);
void cgmWriteRect(CgmWriter* w, const float points[4]);
void cgmWriteEllipArc(CgmWriter* w, const float centre[2], const float cd1[2], const float cd2[2],
                      double sx, double sy, double ex, double ey);
void cgmWriteEllipArcClose(CgmWriter* w, const float centre[2], const float cd1[2],
                           const float cd2[2], double sx, double sy, double ex, double ey,
                           int close);
// Class 5.
void cgmWriteLineIndex(CgmWriter* w, long index);
void cgmWriteLineType(CgmWriter* w, long type);
void cgmWriteLineWidth(CgmWriter* w, double width);
void cgmWriteLineColr(CgmWriter* w, const CgmWriterColour* colour);
void cgmWriteMarkerIndex(CgmWriter* w, long index);
void cgmWriteMarkerType(CgmWriter* w, long type);
void cgmWriteMarkerSize(CgmWriter* w, double size);
void cgmWriteMarkerColr(CgmWriter* w, const CgmWriterColour* colour);
void cgmWriteTextIndex(CgmWriter* w, long index);
void cgmWriteTextFontIndex(CgmWriter* w, long index);
void cgmWriteTextPrec(CgmWriter* w, int prec);
void cgmWriteCharExpan(CgmWriter* w, double value);
void cgmWriteCharSpace(CgmWriter* w, double value);
void cgmWriteTextColr(CgmWriter* w, const CgmWriterColour* colour);
void cgmWriteCharHeight(CgmWriter* w, double height);
void cgmWriteCharOri(CgmWriter* w, double ux, double uy, double bx, double by);
void cgmWriteTextPath(CgmWriter* w, int path);
void cgmWriteTextAlign(CgmWriter* w, int h, int v, double ch, double cv);
void cgmWriteFillIndex(CgmWriter* w, long index);
void cgmWriteIntStyle(CgmWriter* w, int style);
void cgmWriteFillColr(CgmWriter* w, const CgmWriterColour* colour);
void cgmWriteHatchIndex(CgmWriter* w, long index);
void cgmWritePatIndex(CgmWriter* w, long index);
void cgmWriteEdgeWidth(CgmWriter* w, double width);
void cgmWriteEdgeColr(CgmWriter* w, const CgmWriterColour* colour);
void cgmWriteEdgeVis(CgmWriter* w, int on);
void cgmWriteFillRefPt(CgmWriter* w, double x, double y);
void cgmWritePatTable(CgmWriter* w, long index, int nx, int ny, int precision,
                      const double* colours);
void cgmWritePatSize(CgmWriter* w, double hx, double hy, double wx, double wy);
void cgmWriteColrTable(CgmWriter* w, unsigned long start, int count, const double* colours);
void cgmWriteAsf(CgmWriter* w, int count, const int* types, const int* values);
// Class 7: MESSAGE, an action flag and a text.
void cgmWriteMessage(CgmWriter* w, int action, const char* text);
