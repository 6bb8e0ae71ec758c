// Vector text: stroke-font state, one per canvas; the active canvas's state
// is current.
#pragma once

#include "graphics/rz_types.h"

struct RzVectorGlyph {
  int advance;
  int halfAdvance;
  int strokeCount;
  unsigned char* strokes;  // strokeCount records of (command, x, y)
};

struct RzVectorFont {
  char name[256];
  char file[1024];
  RzVectorGlyph* glyphs;
  int top, cap, half, bottom;
  double xScale, yScale;
  double directionCos, directionSin;
  int charSpacing, lineSpacing;
  int transform;
  double matrix[6];
};

RzVectorFont* vtStateNew();
void vtStateFree(RzVectorFont* state);
void vtLoadBuiltinFont(RzVectorFont* state);
void vtSetCurrent(RzCanvasRecord* record);
RzVectorFont* vtCurrent();
