/* Records every caller of the 2D graphics library sees: the canvas, context
   and saved-state handles (opaque), server images, bitmaps, the values of
   the attribute setters and the simulation flags. Plain C: safe to include
   from C11 and from C++. */
#ifndef GRAPHICS_RZ_TYPES_H
#define GRAPHICS_RZ_TYPES_H

#include <stddef.h>
#ifdef __cplusplus
// C++ callers keep the std:: names this header always gave them.
#include <cstddef>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A canvas: made by rzCreateCanvas, owned by the caller until rzKillCanvas. */
typedef struct RzCanvas RzCanvas;
/* A driver context, passed around as RzContext** (the address of a static
   word holding the context's record); the library owns it. */
typedef struct RzContext RzContext;
/* A saved attribute state of rzSaveState, freed by rzRestoreState. */
typedef struct RzState RzState;

/* Room of a native font description, its terminating zero included. */
#define RZ_NATIVE_FONT_SIZE 512

/* A server image: made by a canvas's driver, carrying that driver's image
   slots so it can be used while another canvas is active. The caller owns
   it until rzKillImage; the fields are the driver's. */
typedef struct RzImage {
  int width, height;
  void* driverImage;
  void (*getImage)(void* image, int x, int y);
  void (*putImageRect)(void* image, int x, int y, int xmin, int xmax, int ymin, int ymax);
  void (*killImage)(void* image);
} RzImage;

/* The planes of a bitmap; owned by the bitmap when `owned` is set, else the
   caller's. */
typedef struct RzBitmapData {
  unsigned char* index;
  long* colours;
  unsigned char *red, *green, *blue, *alpha;
  RzImage* image;
  int owned;
  int xmin, xmax, ymin, ymax;
} RzBitmapData;

/* Bitmap types of rzCreateBitmap: RGB, RGBA, a server image, or a map of
   that many colours (at most 256). */
#define RZ_BITMAP_RGB 0
#define RZ_BITMAP_RGBA (-1)
#define RZ_BITMAP_IMAGE (-2)
#define RZ_BITMAP_MAP 256

/* Values of the attribute setters (rz.h); each setter also takes -1 to read. */
/* Back opacity. */
#define RZ_OPAQUE 0
#define RZ_TRANSPARENT 1
/* Write modes. */
#define RZ_WRITE_REPLACE 0
#define RZ_WRITE_XOR 1
#define RZ_WRITE_NOT_XOR 2
/* Line styles; other values select the driver's user line style. */
#define RZ_LINE_CONTINUOUS 0
#define RZ_LINE_DASHED 1
#define RZ_LINE_DOTTED 2
#define RZ_LINE_DASH_DOT 3
#define RZ_LINE_DASH_DOT_DOT 4
/* Interior styles. */
#define RZ_INTERIOR_SOLID 0
#define RZ_INTERIOR_HATCH 1
#define RZ_INTERIOR_STIPPLE 2
#define RZ_INTERIOR_PATTERN 3
#define RZ_INTERIOR_HOLLOW 4
/* Hatch styles. */
#define RZ_HATCH_HORIZONTAL 0
#define RZ_HATCH_VERTICAL 1
#define RZ_HATCH_DIAGONAL_UP 2
#define RZ_HATCH_DIAGONAL_DOWN 3
#define RZ_HATCH_CROSS 4
#define RZ_HATCH_DIAGONAL_CROSS 5
/* Typefaces and font styles of rzFont. */
#define RZ_TYPEFACE_SYSTEM 0
#define RZ_TYPEFACE_FIXED 1
#define RZ_TYPEFACE_SERIF 2
#define RZ_TYPEFACE_SANS 3
#define RZ_FONT_PLAIN 0
#define RZ_FONT_BOLD 1
#define RZ_FONT_ITALIC 2
#define RZ_FONT_BOLD_ITALIC 3
/* Text alignments: the point of the text's box that rzText's (x, y) names. */
#define RZ_ALIGN_TOP_CENTRE 0
#define RZ_ALIGN_BOTTOM_CENTRE 1
#define RZ_ALIGN_MIDDLE_RIGHT 2
#define RZ_ALIGN_MIDDLE_LEFT 3
#define RZ_ALIGN_TOP_RIGHT 4
#define RZ_ALIGN_TOP_LEFT 5
#define RZ_ALIGN_BOTTOM_RIGHT 6
#define RZ_ALIGN_BOTTOM_LEFT 7
#define RZ_ALIGN_CENTRE 8
#define RZ_ALIGN_BASELINE_LEFT 9
#define RZ_ALIGN_BASELINE_CENTRE 10
#define RZ_ALIGN_BASELINE_RIGHT 11
/* Clip modes of rzClip. */
#define RZ_CLIP_OFF 0
#define RZ_CLIP_AREA 1
#define RZ_CLIP_POLYGON 2
/* Polygon modes of rzBegin. */
#define RZ_POLY_FILL 0
#define RZ_POLY_OPEN 1
#define RZ_POLY_CLOSED 2
#define RZ_POLY_CLIP 3

/* A bitmap of rzCreateBitmap or rzInitBitmap, freed by rzKillBitmap. */
typedef struct RzBitmap {
  int width, height;
  int type;
  RzBitmapData* data;
} RzBitmap;

/* Simulation flags of rzSimulate. */
#define RZ_SIM_CLIPAREA 0x1
#define RZ_SIM_CLIPPOLY 0x2
#define RZ_SIM_TEXT 0x4
#define RZ_SIM_MARK 0x8
#define RZ_SIM_LINE 0x10
#define RZ_SIM_RECT 0x20
#define RZ_SIM_ARC 0x40
#define RZ_SIM_POLYLINE 0x80
#define RZ_SIM_BOX 0x100
#define RZ_SIM_SECTOR 0x200
#define RZ_SIM_POLYGON 0x400
#define RZ_SIM_WD 0x800
#define RZ_SIM_VECTORTEXT 0x1000

#ifdef __cplusplus
}
#endif

#endif
