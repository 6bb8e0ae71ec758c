// Records every caller of the 2D graphics library sees: the canvas, context
// and saved-state handles (opaque; drivers see them whole in rz_driver.h),
// server images, bitmaps and the simulation flags.
#pragma once

#include <cstddef>

struct RzCanvas;       // a canvas handle
struct RzCanvasRecord; // what a canvas holds, for drivers only
struct RzContext;      // a driver context, passed around as RzContext**
struct RzState;        // a saved attribute state
struct RzVectorFont;   // vector-text state, one per canvas (vectortext.h)

constexpr int RZ_NATIVE_FONT_SIZE = 512;

// A server image: made by a canvas's driver, carrying that driver's image
// slots so it can be used while another canvas is active.
struct RzImage {
  int width, height;
  void* driverImage;
  void (*getImage)(void* image, int x, int y);
  void (*putImageRect)(void* image, int x, int y, int xmin, int xmax, int ymin, int ymax);
  void (*killImage)(void* image);
};

struct RzBitmapData {
  unsigned char* index;
  long* colours;
  unsigned char *red, *green, *blue, *alpha;
  RzImage* image;
  int owned;
  int xmin, xmax, ymin, ymax;
};

constexpr int RZ_BITMAP_RGB = 0;
constexpr int RZ_BITMAP_RGBA = -1;
constexpr int RZ_BITMAP_IMAGE = -2;
constexpr int RZ_BITMAP_MAP = 256;

// Values of the attribute setters (rz.h); each setter also takes -1 to read.
// Back opacity.
constexpr int RZ_OPAQUE = 0;
constexpr int RZ_TRANSPARENT = 1;
// Write modes.
constexpr int RZ_WRITE_REPLACE = 0;
constexpr int RZ_WRITE_XOR = 1;
constexpr int RZ_WRITE_NOT_XOR = 2;
// Line styles; other values select the driver's user line style.
constexpr int RZ_LINE_CONTINUOUS = 0;
constexpr int RZ_LINE_DASHED = 1;
constexpr int RZ_LINE_DOTTED = 2;
constexpr int RZ_LINE_DASH_DOT = 3;
constexpr int RZ_LINE_DASH_DOT_DOT = 4;
// Interior styles.
constexpr int RZ_INTERIOR_SOLID = 0;
constexpr int RZ_INTERIOR_HATCH = 1;
constexpr int RZ_INTERIOR_STIPPLE = 2;
constexpr int RZ_INTERIOR_PATTERN = 3;
constexpr int RZ_INTERIOR_HOLLOW = 4;
// Hatch styles.
constexpr int RZ_HATCH_HORIZONTAL = 0;
constexpr int RZ_HATCH_VERTICAL = 1;
constexpr int RZ_HATCH_DIAGONAL_UP = 2;
constexpr int RZ_HATCH_DIAGONAL_DOWN = 3;
constexpr int RZ_HATCH_CROSS = 4;
constexpr int RZ_HATCH_DIAGONAL_CROSS = 5;
// Typefaces and font styles of rzFont.
constexpr int RZ_TYPEFACE_SYSTEM = 0;
constexpr int RZ_TYPEFACE_FIXED = 1;
constexpr int RZ_TYPEFACE_SERIF = 2;
constexpr int RZ_TYPEFACE_SANS = 3;
constexpr int RZ_FONT_PLAIN = 0;
constexpr int RZ_FONT_BOLD = 1;
constexpr int RZ_FONT_ITALIC = 2;
constexpr int RZ_FONT_BOLD_ITALIC = 3;
// Text alignments: the point of the text's box that rzText's (x, y) names.
constexpr int RZ_ALIGN_TOP_CENTRE = 0;
constexpr int RZ_ALIGN_BOTTOM_CENTRE = 1;
constexpr int RZ_ALIGN_MIDDLE_RIGHT = 2;
constexpr int RZ_ALIGN_MIDDLE_LEFT = 3;
constexpr int RZ_ALIGN_TOP_RIGHT = 4;
constexpr int RZ_ALIGN_TOP_LEFT = 5;
constexpr int RZ_ALIGN_BOTTOM_RIGHT = 6;
constexpr int RZ_ALIGN_BOTTOM_LEFT = 7;
constexpr int RZ_ALIGN_CENTRE = 8;
constexpr int RZ_ALIGN_BASELINE_LEFT = 9;
constexpr int RZ_ALIGN_BASELINE_CENTRE = 10;
constexpr int RZ_ALIGN_BASELINE_RIGHT = 11;
// Clip modes of rzClip.
constexpr int RZ_CLIP_OFF = 0;
constexpr int RZ_CLIP_AREA = 1;
constexpr int RZ_CLIP_POLYGON = 2;
// Polygon modes of rzBegin.
constexpr int RZ_POLY_FILL = 0;
constexpr int RZ_POLY_OPEN = 1;
constexpr int RZ_POLY_CLOSED = 2;
constexpr int RZ_POLY_CLIP = 3;

struct RzBitmap {
  int width, height;
  int type;
  RzBitmapData* data;
};

// Simulation flags of rzSimulate.
constexpr int RZ_SIM_CLIPAREA = 0x1;
constexpr int RZ_SIM_CLIPPOLY = 0x2;
constexpr int RZ_SIM_TEXT = 0x4;
constexpr int RZ_SIM_MARK = 0x8;
constexpr int RZ_SIM_LINE = 0x10;
constexpr int RZ_SIM_RECT = 0x20;
constexpr int RZ_SIM_ARC = 0x40;
constexpr int RZ_SIM_POLYLINE = 0x80;
constexpr int RZ_SIM_BOX = 0x100;
constexpr int RZ_SIM_SECTOR = 0x200;
constexpr int RZ_SIM_POLYGON = 0x400;
constexpr int RZ_SIM_WD = 0x800;
constexpr int RZ_SIM_VECTORTEXT = 0x1000;
