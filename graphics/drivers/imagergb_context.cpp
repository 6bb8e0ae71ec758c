// The memory RGB context: canvas creation from the data string
// "%dx%d %p %p %p" (optionally "-r <pixels per mm>"), the driver table, the
// current canvas, the plane attributes and accessors.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/drivers/imagergb.h"
#include "graphics/rz_driver.h"
#include "graphics/simulation/simulation.h"

namespace {
// Borrowed, not owned: killCanvas clears it when the canvas it points to goes away.
RzImageRGBCanvas* currentCanvas = nullptr;

// The getters take no canvas, so these attributes answer for the current canvas, whichever one was
// asked. The result is raw plane bytes with no terminator, not text.
char* redImage() {
  return currentCanvas ? (char*)currentCanvas->red : nullptr;
}
char* greenImage() {
  return currentCanvas ? (char*)currentCanvas->green : nullptr;
}
char* blueImage() {
  return currentCanvas ? (char*)currentCanvas->blue : nullptr;
}
RzAttribute redAttribute = {"REDIMAGE", nullptr, redImage};
RzAttribute greenAttribute = {"GREENIMAGE", nullptr, greenImage};
RzAttribute blueAttribute = {"BLUEIMAGE", nullptr, blueImage};

unsigned char* whitePlane(size_t bytes) {
  unsigned char* p = (unsigned char*)malloc(bytes);
  if (p) memset(p, 255, bytes);
  return p;
}

// Every failure returns before the record is written, so driverData is set only for a complete
// canvas.
void createCanvas(RzCanvasRecord* record, void* data) {
  if (!record) return;
  if (!data) return rzSetFailReason("no creation text \"WIDTHxHEIGHT red green blue\"");
  const char* text = (const char*)data;
  int width = 0, height = 0;
  void* planes[3] = {nullptr, nullptr, nullptr};
  // Only the size is required. For "200x100 -r 4" the scan stops at the option and the planes stay
  // null.
  if (sscanf(text, "%dx%d %p %p %p", &width, &height, &planes[0], &planes[1], &planes[2]) < 2)
    return rzSetFailReason("creation text is not \"WIDTHxHEIGHT red green blue\"");
  if (width <= 0 || height <= 0) return rzSetFailReason("canvas width or height not positive");
  // One plane must stay addressable with int offsets.
  const long long bytes = (long long)width * height;
  // The product is taken in 64 bits: 65536 x 32768 is 2^31, one too many, and is refused instead
  // of wrapping.
  if (bytes > INT_MAX) return rzSetFailReason("canvas larger than 2^31 - 1 pixels");
  float resolution = 3.78f;
  // A missing, unreadable or non-positive value keeps the default, which also keeps the millimetre
  // divisions below away from zero.
  if (const char* r = strstr(text, "-r")) {
    float v = 0;
    if (sscanf(r + 2, "%g", &v) == 1 && v > 0) resolution = v;
  }
  RzImageRGBCanvas* c = (RzImageRGBCanvas*)calloc(1, sizeof(RzImageRGBCanvas));
  if (!c) return rzSetFailReason("out of memory");
  // All three planes must be given; with one or two, they are ignored and new ones made. Given
  // planes keep their contents and must hold width * height bytes each for as long as the canvas
  // lives.
  if (planes[0] && planes[1] && planes[2]) {
    c->red = (unsigned char*)planes[0];
    c->green = (unsigned char*)planes[1];
    c->blue = (unsigned char*)planes[2];
    c->planesGiven = 1;
  } else {
    c->red = whitePlane((size_t)bytes);
    c->green = whitePlane((size_t)bytes);
    c->blue = whitePlane((size_t)bytes);
    // Freeing a null pointer does nothing, so one path covers any mix of failed allocations.
    if (!c->red || !c->green || !c->blue) {
      free(c->red);
      free(c->green);
      free(c->blue);
      free(c);
      return rzSetFailReason("out of memory for the planes");
    }
  }
  record->width = width;
  record->height = height;
  record->xRes = record->yRes = resolution;
  record->widthMM = width / (double)resolution;
  record->heightMM = height / (double)resolution;
  record->bpp = 24;
  record->invertY = 0;
  // The clip bounds are inclusive, hence the - 1.
  c->clipXmin = 0;
  c->clipYmin = 0;
  c->clipXmax = width - 1;
  c->clipYmax = height - 1;
  c->canvas = record;
  record->driverData = c;
  rzsimAttachTrueType(record->sim);
  rzRegisterAttribute(record, &redAttribute);
  rzRegisterAttribute(record, &greenAttribute);
  rzRegisterAttribute(record, &blueAttribute);
}

void killCanvas(void* data) {
  RzImageRGBCanvas* c = (RzImageRGBCanvas*)data;
  if (!c) return;
  // Cleared before the memory goes, or the attribute getters and current() would follow a dangling
  // pointer.
  if (c == currentCanvas) currentCanvas = nullptr;
  if (!c->planesGiven) {
    free(c->red);
    free(c->green);
    free(c->blue);
  }
  free(c);
}

int activate(void* data) {
  currentCanvas = (RzImageRGBCanvas*)data;
  return 0;
}
void deactivate() {
  currentCanvas = nullptr;
}

void initTable(RzCanvasRecord* record) {
  // The qualifier is needed: plain initTable here would name this very function and recurse. The
  // three slots are set afterwards so that they stand over anything the call put there.
  rzirgb::initTable(record);
  record->table.killCanvas = killCanvas;
  record->table.activate = activate;
  record->table.deactivate = deactivate;
}

// Stored only; this context's canvases always draw through the simulation.
// Memory planes need no flush, play nothing, have no palette and do not
// rotate text.
constexpr unsigned int kImageRgbCaps =
    RZ_CAP_ALL & ~(RZ_CAP_FLUSH | RZ_CAP_PLAY | RZ_CAP_TEXT_ORIENTATION | RZ_CAP_PALETTE);
// Stops the build if a capability bit moves or the set above changes.
static_assert(kImageRgbCaps == 0xF3FFFFFAu);
RzContext imageRGB = {kImageRgbCaps, createCanvas, initTable, nullptr, nullptr};
// The address of this pointer is the driver's identity: rzContextImageRGB hands it out and
// driverOf compares a canvas's context with it.
RzContext* imageRGBWord = &imageRGB;

// Guards the cast, since another driver's driverData has a different layout.
RzImageRGBCanvas* driverOf(RzCanvas* canvas) {
  if (!canvas || !canvas->record || canvas->record->context != &imageRGBWord) return nullptr;
  return (RzImageRGBCanvas*)canvas->record->driverData;
}
} // namespace

RzContext** rzContextImageRGB() {
  return &imageRGBWord;
}

// Unlike the attribute, this goes by the canvas passed, current or not. The pointer is the
// canvas's own plane, not a copy, and planes allocated here are freed by killCanvas.
unsigned char* rzirgbRedPlane(RzCanvas* canvas) {
  RzImageRGBCanvas* c = driverOf(canvas);
  return c ? c->red : nullptr;
}
unsigned char* rzirgbGreenPlane(RzCanvas* canvas) {
  RzImageRGBCanvas* c = driverOf(canvas);
  return c ? c->green : nullptr;
}
unsigned char* rzirgbBluePlane(RzCanvas* canvas) {
  RzImageRGBCanvas* c = driverOf(canvas);
  return c ? c->blue : nullptr;
}

namespace rzirgb {
RzImageRGBCanvas* current() {
  return currentCanvas;
}
// Sets the same pointer as activate, without going through the driver table.
void setCurrent(RzImageRGBCanvas* c) {
  currentCanvas = c;
}
} // namespace rzirgb
