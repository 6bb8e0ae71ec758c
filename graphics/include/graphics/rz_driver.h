// The driver face of the 2D graphics library: the canvas record, the 69-slot
// driver table every canvas carries, driver contexts, the library's default
// slots and named driver attributes. Drivers (memory RGB, metafile, GDI)
// include it; callers see only rz.h and wd.h, and it is not installed: it
// is C++ (overloaded defaults) and its records change with the library.
// Every slot is stored with its exact function type and is called through
// it.
#pragma once

#include "graphics/rz.h"

struct RzCanvasRecord; // what a canvas holds, for drivers only
struct RzVectorFont;   // vector-text state, one per canvas (vectortext.h)
struct RzSimulation;   // simulation object, one per canvas (simulation.h)

// A canvas handle: one field, the canvas record.
struct RzCanvas {
  RzCanvasRecord* record;
};

// The per-canvas table through which the library reaches the driver. Integer
// slots get device coordinates; world slots get world units untouched.
struct RzDriverTable {
  void (*flush)();                                                        // 0
  void (*clear)();                                                        // 1
  void (*pixel)(int x, int y, long colour);                               // 2
  void (*mark)(int x, int y);                                             // 3
  void (*line)(int x1, int y1, int x2, int y2);                           // 4
  void (*poly)(int mode, int* points, int n);                             // 5
  void (*rect)(int xmin, int xmax, int ymin, int ymax);                   // 6
  void (*box)(int xmin, int xmax, int ymin, int ymax);                    // 7
  void (*arc)(int xc, int yc, int w, int h, double a1, double a2);        // 8
  void (*sector)(int xc, int yc, int w, int h, double a1, double a2);     // 9
  void (*text)(int x, int y, const char* text);                           // 10
  void (*fontDim)(int* maxWidth, int* height, int* ascent, int* descent); // 11
  void (*textSize)(const char* text, int* width, int* height);            // 12
  void (*putImageRectRGB)(int iw, int ih, const unsigned char* r, const unsigned char* g,
                          const unsigned char* b, int x, int y, int w, int h, int xmin, int xmax,
                          int ymin, int ymax); // 13
  void (*putImageRectMap)(int iw, int ih, const unsigned char* index, const long* colours, int x,
                          int y, int w, int h, int xmin, int xmax, int ymin,
                          int ymax);                                                   // 14
  void (*scrollArea)(int xmin, int xmax, int ymin, int ymax, int dx, int dy);          // 15
  void (*vectorText)(int x, int y, const char* text);                                  // 16
  void (*multiLineVectorText)(int x, int y, const char* text);                         // 17
  void (*worldMark)(double x, double y);                                               // 18
  void (*worldLine)(double x1, double y1, double x2, double y2);                       // 19
  void (*worldPoly)(int mode, double* points, int n);                                  // 20
  void (*worldRect)(double xmin, double xmax, double ymin, double ymax);               // 21
  void (*worldBox)(double xmin, double xmax, double ymin, double ymax);                // 22
  void (*worldArc)(double xc, double yc, double w, double h, double a1, double a2);    // 23
  void (*worldSector)(double xc, double yc, double w, double h, double a1, double a2); // 24
  void (*worldText)(double x, double y, const char* text);                             // 25
  void (*worldVectorText)(double x, double y, const char* text);                       // 26
  void (*worldMultiLineVectorText)(double x, double y, const char* text);              // 27
  int (*clip)(int mode);                                                               // 28
  void (*clipArea)(int* xmin, int* xmax, int* ymin, int* ymax);                        // 29
  int (*backOpacity)(int opacity);                                                     // 30
  int (*writeMode)(int mode);                                                          // 31
  int (*markType)(int type);                                                           // 32
  int (*markSize)(int size);                                                           // 33
  int (*lineStyle)(int style);                                                         // 34
  int (*lineWidth)(int width);                                                         // 35
  int (*interiorStyle)(int style);                                                     // 36
  int (*hatch)(int style);                                                             // 37
  void (*stipple)(int w, int h, const unsigned char* bytes);                           // 38
  void (*pattern)(int w, int h, const long* colours);                                  // 39
  void (*font)(int* typeface, int* style, int* size);                                  // 40
  void (*nativeFont)(char* text);                                                      // 41
  int (*textAlignment)(int alignment);                                                 // 42
  double (*textOrientation)(double degrees);                                           // 43
  void (*palette)(int n, const long* colours, int mode);                               // 44
  long (*background)(long colour);                                                     // 45
  long (*foreground)(long colour);                                                     // 46
  void (*putImageRectRGBA)(int iw, int ih, const unsigned char* r, const unsigned char* g,
                           const unsigned char* b, const unsigned char* a, int x, int y, int w,
                           int h, int xmin, int xmax, int ymin, int ymax); // 47
  void (*getImageRGB)(unsigned char* r, unsigned char* g, unsigned char* b, int x, int y, int w,
                      int h);                                                              // 48
  void* (*createImage)(int w, int h);                                                      // 49
  void (*getImage)(void* image, int x, int y);                                             // 50
  void (*putImageRect)(void* image, int x, int y, int xmin, int xmax, int ymin, int ymax); // 51
  void (*killImage)(void* image);                                                          // 52
  void (*worldWindow)(double xmin, double xmax, double ymin, double ymax);                 // 53
  void (*worldViewport)(int xmin, int xmax, int ymin, int ymax);                           // 54
  void (*worldClipArea)(double* xmin, double* xmax, double* ymin, double* ymax);           // 55
  RzVectorFont* (*vectorFont)(const char* file);                                           // 56
  void (*vectorTextDirection)(int x1, int y1, int x2, int y2);                             // 57
  double* (*vectorTextTransform)(const double* matrix);                                    // 58
  void (*vectorTextSize)(int w, int h, const char* text);                                  // 59
  int (*vectorCharSize)(int size);                                                         // 60
  void (*worldVectorTextDirection)(double x1, double y1, double x2, double y2);            // 61
  void (*worldVectorTextSize)(double w, double h, const char* text);                       // 62
  double (*worldVectorCharSize)(double size);                                              // 63
  void (*killCanvas)(void* driverData);                                                    // 64
  int (*activate)(void* driverData);                                                       // 65
  int (*update)();                                                                         // 66
  void (*deactivate)();                                                                    // 67
  void (*worldMode)(int mode);                                                             // 68
};

constexpr int RZ_DRIVER_SLOTS = 69;
static_assert(sizeof(RzDriverTable) == RZ_DRIVER_SLOTS * sizeof(void (*)()),
              "the driver table is 69 function slots");

// A named driver attribute: a static record owned by the driver.
struct RzAttribute {
  const char* name;
  void (*set)(const char* value);
  char* (*get)();
};

constexpr int RZ_MAX_ATTRIBUTES = 100;

// What a context declares it does itself, one bit a capability, named after
// the slots and behaviour they stand for. The library stores the word and
// hands it out (rzContextCaps); it never tests a bit. Bits 28 to 31 carry no
// capability and are set by every built-in context.
enum RzCapability : unsigned int {
  RZ_CAP_FLUSH = 1u << 0,             // flush sends the canvas on to its device
  RZ_CAP_CLEAR = 1u << 1,             // clear
  RZ_CAP_PLAY = 1u << 2,              // the context plays its recordings
  RZ_CAP_Y_UP = 1u << 3,              // the device's y grows upwards (no invertY)
  RZ_CAP_CLIP_AREA = 1u << 4,         // clipping to a rectangle
  RZ_CAP_CLIP_POLY = 1u << 5,         // clipping to a polygon
  RZ_CAP_MARK = 1u << 6,              // marks drawn by the driver
  RZ_CAP_RECT = 1u << 7,              // rectangle outlines
  RZ_CAP_VECTOR_TEXT = 1u << 8,       // vector text drawn by the driver
  RZ_CAP_IMAGE_RGB = 1u << 9,         // RGB images put
  RZ_CAP_IMAGE_RGBA = 1u << 10,       // RGBA images put
  RZ_CAP_IMAGE_MAP = 1u << 11,        // indexed images put
  RZ_CAP_GET_IMAGE_RGB = 1u << 12,    // pixels read back as RGB
  RZ_CAP_SERVER_IMAGE = 1u << 13,     // server images made, read and put
  RZ_CAP_BACKGROUND = 1u << 14,       // a background colour
  RZ_CAP_BACK_OPACITY = 1u << 15,     // opaque or transparent backgrounds
  RZ_CAP_WRITE_MODE = 1u << 16,       // write modes other than replace
  RZ_CAP_LINE_STYLE = 1u << 17,       // line styles
  RZ_CAP_LINE_WIDTH = 1u << 18,       // line widths
  RZ_CAP_WORLD_PRIMITIVES = 1u << 19, // primitives in world (real) coordinates
  RZ_CAP_HATCH = 1u << 20,            // hatched interiors
  RZ_CAP_STIPPLE = 1u << 21,          // stippled interiors
  RZ_CAP_PATTERN = 1u << 22,          // pattern interiors
  RZ_CAP_FONT = 1u << 23,             // typefaces, styles and sizes
  RZ_CAP_FONT_DIM = 1u << 24,         // font metrics
  RZ_CAP_TEXT_SIZE = 1u << 25,        // text extents
  RZ_CAP_TEXT_ORIENTATION = 1u << 26, // rotated text
  RZ_CAP_PALETTE = 1u << 27,          // a palette
  RZ_CAP_ALL = 0xFFFFFFFFu,
};

// A driver context. The value the API passes around is the address of a
// static word holding the address of this record (RzContext**).
struct RzContext {
  unsigned int caps;
  void (*createCanvas)(RzCanvasRecord* record, void* data);
  void (*initTable)(RzCanvasRecord* record);
  int (*play)(int xmin, int xmax, int ymin, int ymax, void* data);
  int (*registerCallback)(int kind, void (*function)());
};

struct RzCanvasRecord {
  RzDriverTable table;
  int width, height;
  double widthMM, heightMM;
  double xRes, yRes;
  int bpp;
  int invertY;
  int clipMode;
  int clipXmin, clipXmax, clipYmin, clipYmax;
  int clipPolyCount, clipPolyCountD;
  int* clipPoly;
  double* clipPolyD;
  long foreground;
  long background;
  int backOpacity;
  int writeMode;
  int markType;
  int markSize;
  int lineStyle;
  int lineWidth;
  int interiorStyle;
  int hatchStyle;
  int typeface;
  int fontStyle;
  int fontSize;
  int textAlignment;
  double textOrientation;
  char nativeFont[RZ_NATIVE_FONT_SIZE];
  int patternWidth, patternHeight, patternCapacity;
  long* pattern;
  int stippleWidth, stippleHeight, stippleCapacity;
  unsigned char* stipple;
  int originInUse, originX, originY;
  int polyMode;
  int vertexCount;
  int vertexCapacity, vertexCapacityD;
  int* vertices;
  double* verticesD;
  int useVerticesD;
  int simFlags;
  int polySimulated;
  RzSimulation* sim;
  int worldModeNoticed;
  double wdScale, sx, tx, sy, ty;
  double windowXmin, windowXmax, windowYmin, windowYmax;
  int viewportXmin, viewportXmax, viewportYmin, viewportYmax;
  RzVectorFont* vectorFont;
  RzAttribute* attributes[RZ_MAX_ATTRIBUTES];
  int attributeCount;
  void* driverData;
  RzContext** context;
  RzCanvas* canvas;
};

// A saved attribute state: the whole record, with owned copies of the
// pattern, the stipple and both clip polygons.
struct RzState {
  RzCanvasRecord record;
};

// Why a driver refused: a driver's createCanvas, activate, killCanvas or
// play records its reason for rzFailReason before it returns its failure
// (the text is copied; cut at 255 bytes). The library's own general reason
// ("the driver refused the creation data", ...) is recorded only when the
// driver said nothing. Exported, so that drivers in other libraries (the
// metafile driver) reach it.
extern "C" BIVISTA_API void rzSetFailReason(const char* reason);
// The same as "reason: the system's text for errno value `error`".
extern "C" BIVISTA_API void rzSetFailReasonErrno(const char* reason, int error);

// Driver table and named attributes.
void rzInitDefaultTable(RzCanvasRecord* record);
void rzRegisterAttribute(RzCanvasRecord* record, RzAttribute* attribute);
RzAttribute* rzFindAttribute(RzCanvasRecord* record, const char* name, int* index);

// Hands every attribute and the clip state of the record to its driver's
// slots (a new canvas's driver, or a driver whose state was rebuilt).
void rzPushState(RzCanvasRecord* record);

// The active canvas's record, or null.
RzCanvasRecord* rzActiveRecord();

// Library defaults of the driver table: one no-op per slot shape, one
// identity per setter shape.
void rzDefaultNoop();
void rzDefaultNoop(int, int, long);
void rzDefaultNoop(int, int, int, int);
void rzDefaultNoop(int, int*, int);
void rzDefaultNoop(int, int, int, int, double, double);
void rzDefaultNoop(int, int, const char*);
void rzDefaultNoop(int, int, const unsigned char*, const unsigned char*, const unsigned char*, int,
                   int, int, int, int, int, int, int);
void rzDefaultNoop(int, int, const unsigned char*, const long*, int, int, int, int, int, int, int,
                   int);
void rzDefaultNoop(int, int, int, int, int, int);
void rzDefaultNoop(int*, int*, int*, int*);
void rzDefaultNoop(int, int, const unsigned char*);
void rzDefaultNoop(int, int, const long*);
void rzDefaultNoop(int*, int*, int*);
void rzDefaultNoop(char*);
void rzDefaultNoop(int, const long*, int);
void rzDefaultNoop(void*, int, int);
void rzDefaultNoop(void*, int, int, int, int, int, int);
void rzDefaultNoop(void*);
void rzDefaultNoop(int);
int rzDefaultIdentity(int value);
long rzDefaultIdentity(long value);
double rzDefaultIdentity(double value);
void* rzDefaultCreateImage(int w, int h);
int rzDefaultUpdate();
