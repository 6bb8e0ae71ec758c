// TrueType text of simulated canvases: the per-canvas table of 256 glyph
// bitmaps built by FreeType once per font selection, the font file search
// and the text box placement. Internal to the graphics library (and its
// tests); the slots themselves are declared in simulation.h.
#pragma once

#include "platform/kernel.h"

struct RzTtGlyph {
  int verticalOffset; // bitmap's bottom row above the bottom of the line box
  int xBearing;       // pen position to the bitmap's left column
  int advance;
  int width; // a multiple of 4
  int rows;
  unsigned char* bitmap; // width x rows bytes of 0/1, row 0 the bottom row
  int capacity;          // bytes allocated; grown, never shrunk
  int valid;
};

struct RzTtGlyphTable {
  RzTtGlyph glyphs[256];
  int notLoaded; // 1 until a font has been built into the table
  int lineHeight;
  int maxWidth;
  int descent; // the font's descender in pixels: negative or zero
  int ascent;
};

// Paths are built in buffers of this size; a path that does not fit is
// never found.
constexpr int RZ_TT_PATH_SIZE = 512;

// Fonts whose pixels per em pass this are refused as an invalid size: the
// 256 bitmaps of one selection would otherwise take unbounded memory.
constexpr int RZ_TT_MAX_PPEM = 1024;

// Finds the file (the name as given, then in RZDIR, then in the system font
// folder) and rebuilds the table from it. Returns the table; NULL when no
// file was found (*error 0) or FreeType refused it (*error its code). On
// failure the table keeps what it held. Resolutions are pixels per mm.
RzTtGlyphTable* rzsimTtOpenFont(RzTtGlyphTable* table, const char* name, int size, double xres,
                                double yres, int* error = nullptr);

// Expands a one-bit raster (rows of (width + 7) / 8 bytes, bottom row
// first) into the glyph's 0/1 bytes.
void rzsimTtExpandBitmap(const RzTtGlyph* glyph, unsigned char* target,
                         const unsigned char* raster);

// Writes into path (RZ_TT_PATH_SIZE bytes) the first existing candidate
// for name; false when none exists or none fits.
bool rzsimTtFindFile(const char* name, char* path);

const char* rzsimFontDir();    // RZDIR, read once; "." when unset
const char* rzsimFontFolder(); // the system font folder; "" when unknown
// Reads a string value of a current-user registry key into buffer
// (RZ_TT_PATH_SIZE bytes); 1 on success, 0 otherwise.
int rzsimRegQueryString(HKEY key, const char* subKey, const char* value, char* buffer);
// Forgets the RZDIR value read, so the next use reads the environment again.
void rzsimTtForgetSettings();

// Bottom-left corner of the text box of width w for the active canvas's
// alignment (see the table in truetype_slots.cpp).
void rzsimTextAlignOffset(int* x0, int* y0, int x, int y, int w);
