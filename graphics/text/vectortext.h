// Vector text: strings drawn with a stroke font, scaled, rotated along a
// direction, optionally through an affine matrix, as open polylines of the
// canvas's polygon functions. Every canvas owns one state; the active
// canvas's state is current. Integer forms work in canvas pixels, world
// forms in world units; both share the one state.
#pragma once

#include <cstddef>

#include "graphics/rz_types.h"

struct RzCanvasRecord;

struct RzVectorGlyph {
  int advance;
  int halfAdvance;
  int strokeCount;
  const signed char* strokes; // strokeCount records of (command 'm' or 'l', x, y)
};

struct RzVectorFont {
  char name[256];
  char file[1024];
  const RzVectorGlyph* glyphs; // 256 slots: the built-in table or one read from a file
  int top, cap, half, bottom;
  double xScale, yScale;
  double directionCos, directionSin;
  int charSpacing, lineSpacing;
  int transform;
  double matrix[6]; // x' = m0 x + m1 y + m2, y' = m3 x + m4 y + m5
};

// The built-in font "Simplex II" (generated table).
extern const RzVectorGlyph vtSimplexGlyphs[256];
// Glyph slot drawn for each character code.
extern const unsigned char vtCharacterSlots[256];

// Integer forms.
RzVectorFont* rzVectorFont(const char* file);
void rzVectorTextDirection(int x1, int y1, int x2, int y2);
int rzVectorCharSize(int size);
void rzVectorTextSize(int w, int h, const char* text);
double* rzVectorTextTransform(const double* matrix);
void rzGetVectorTextSize(const char* text, int* w, int* h);
void rzGetVectorTextBounds(const char* text, int x, int y, int* rect);
void rzVectorText(int x, int y, const char* text);
void rzMultiLineVectorText(int x, int y, const char* text);

// World forms.
RzVectorFont* wdVectorFont(const char* file);
void wdVectorTextDirection(double x1, double y1, double x2, double y2);
double wdVectorCharSize(double size);
void wdVectorTextSize(double w, double h, const char* text);
double* wdVectorTextTransform(const double* matrix);
void wdGetVectorTextSize(const char* text, double* w, double* h);
void wdGetVectorTextBounds(const char* text, double x, double y, double* rect);
void wdVectorText(double x, double y, const char* text);
void wdMultiLineVectorText(double x, double y, const char* text);

// State of each canvas.
RzVectorFont* vtStateNew();
void vtStateFree(RzVectorFont* state);
void vtLoadBuiltinFont(RzVectorFont* state);
void vtFreeGlyphs(RzVectorFont* state);
void vtSetCurrent(RzCanvasRecord* record);
RzVectorFont* vtCurrent();

// Stroke-font files. vtParseFont reads the text of a font file into a new
// 256-slot table (freed with vtFreeGlyphTable); it returns 0 and leaves the
// outputs untouched when the text is not a valid stroke font.
struct RzVectorFontData {
  char name[256];
  int top, cap, half, bottom;
  RzVectorGlyph* glyphs;
};
int vtParseFont(const char* text, size_t size, RzVectorFontData* out);
void vtFreeGlyphTable(RzVectorGlyph* glyphs);
// 1 read, 0 not a stroke font, -1 no such file.
int vtReadFontFile(RzVectorFont* state, const char* path);
const char* vtFontDir();
