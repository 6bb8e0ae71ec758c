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
