// Contexts on the GDI base driver: the server-image driver draws into a
// server image made by a GDI canvas; the double buffer draws into a back
// image of its target's size and copies it onto the target on rzFlush.
// Either getter may be redirected to a context the program registered.
#include <cstdlib>

#include "graphics/drivers/gdi.h"

namespace {
RzContext** altContexts[8] = {};
int altEnabled = 0;

RzContext** alternative(int index, RzContext** builtIn) {
  return altEnabled && altContexts[index] ? altContexts[index] : builtIn;
}

// Size, millimetres, resolution and depth of an image's canvas, and the
// clip polygon set to the image rectangle.
void takeImage(RzCanvasRecord* record, RzGdiCanvas* g, const RzGdiImage* image) {
  record->width = image->width;
  record->height = image->height;
  record->widthMM = image->widthMM;
  record->heightMM = image->heightMM;
  record->xRes = image->xRes;
  record->yRes = image->yRes;
  record->bpp = image->bpp;
  const POINT corners[4] = {
      {0, 0}, {image->width - 1, 0}, {image->width - 1, image->height - 1}, {0, image->height - 1}};
  for (int i = 0; i < 4; i++)
    g->clipPoints[i] = corners[i];
  g->clipPointCount = 4;
}

// --- Server image ----------------------------------------------------------

void imageCreateCanvas(RzCanvasRecord* record, void* data) {
  RzImage* image = (RzImage*)data;
  // Only an image a GDI canvas made holds a GDI image record.
  if (!rzwinIsGdiImage(image))
    return rzSetFailReason("the data is not a server image of a window-system canvas");
  const RzGdiImage* gi = (const RzGdiImage*)image->driverImage;
  RzGdiCanvas* g = rzwinCreateCanvas(record, nullptr, gi->dc, 1);
  if (g)
    takeImage(record, g, gi);
  else
    rzSetFailReason("out of memory");
}

void imageKillCanvas(void* data) {
  rzwinKillCanvas(data);
  free(data);
}

void imageInitTable(RzCanvasRecord* record) {
  rzwinInitTable(record);
  record->table.killCanvas = imageKillCanvas;
}

RzContext imageContext = {rzwin::kWindowCaps, imageCreateCanvas, imageInitTable, nullptr, nullptr};
RzContext* imageWord = &imageContext;

// --- Double buffer -----------------------------------------------------------

// Calls the target's activate slot, which makes the target's GDI record
// current; the library's active canvas does not change.
void touchTarget(RzCanvas* target) {
  RzCanvasRecord* t = target->record;
  t->table.activate(t->driverData);
}

// The back image, made compatible with the target's device context, and
// the buffer's GDI record on it. Null when no image can be made.
RzGdiCanvas* buildBackImage(RzCanvasRecord* record, RzCanvas* target) {
  RzGdiCanvas* remembered = rzwinGetCurrent();
  RzCanvasRecord* t = target->record;
  touchTarget(target);
  void* driverImage = t->table.createImage(t->width, t->height);
  rzwinSetCurrent(remembered);
  RzImage* image = driverImage ? (RzImage*)calloc(1, sizeof(RzImage)) : nullptr;
  if (!image) {
    if (driverImage) t->table.killImage(driverImage);
    return nullptr;
  }
  image->width = t->width;
  image->height = t->height;
  image->driverImage = driverImage;
  image->getImage = t->table.getImage;
  image->putImageRect = t->table.putImageRect;
  image->killImage = t->table.killImage;
  const RzGdiImage* gi = (const RzGdiImage*)driverImage;
  RzGdiCanvas* g = rzwinCreateCanvas(record, nullptr, gi->dc, 1);
  if (!g) {
    image->killImage(driverImage);
    free(image);
    return nullptr;
  }
  g->backImage = image;
  g->target = target;
  takeImage(record, g, gi);
  return g;
}

void killBackImage(RzGdiCanvas* g) {
  if (!g->backImage) return;
  g->backImage->killImage(g->backImage->driverImage);
  free(g->backImage);
  g->backImage = nullptr;
}

void dbufCreateCanvas(RzCanvasRecord* record, void* data) {
  RzCanvas* target = (RzCanvas*)data;
  // The target must be a GDI canvas: its record is read as one below.
  if (!target || !rzwinIsGdiRecord(target->record))
    return rzSetFailReason("the target is not a window-system canvas");
  RzCanvas* previous = rzActiveCanvas();
  rzActivate(target);
  const RzGdiCanvas* g = buildBackImage(record, target);
  rzActivate(previous);
  // Recorded after the activations, which begin with a clean record.
  if (!g) rzSetFailReason("the back image of the target's size cannot be made");
}

void dbufKillCanvas(void* data) {
  RzGdiCanvas* g = (RzGdiCanvas*)data;
  if (!g) return;
  killBackImage(g);
  rzwinKillCanvas(g);
  free(g);
}

int dbufUpdate() {
  RzGdiCanvas* g = rzwinGetCurrent();
  if (!g || !g->target) return 0;
  RzCanvasRecord* r = g->record;
  RzCanvas* target = g->target;
  touchTarget(target);
  rzwinSetCurrent(g);
  RzCanvasRecord* t = target->record;
  if (t->width == g->backImage->width && t->height == g->backImage->height) return 0;
  // The new back image is built before the old one goes, so a failure
  // keeps the buffer drawing into its old image.
  RzGdiCanvas* fresh = buildBackImage(r, target);
  if (!fresh) return 0;
  killBackImage(g);
  rzwinKillCanvas(g);
  free(g);
  rzwinSetCurrent(fresh);
  rzPushState(r); // the new record starts with the canvas's state
  return 0;
}

int dbufActivate(void* data) {
  rzwinSetCurrent((RzGdiCanvas*)data);
  return dbufUpdate();
}

void dbufFlush() {
  RzGdiCanvas* g = rzwinGetCurrent();
  if (!g || !g->target || !g->backImage) return;
  RzCanvasRecord* t = g->target->record;
  touchTarget(g->target);
  if (t->worldModeNoticed) {
    t->worldModeNoticed = 0;
    t->table.worldMode(0);
  }
  const int x = t->originInUse ? t->originX : 0;
  const int y = t->height - 1 - (t->originInUse ? t->originY : 0);
  const RzImage* image = g->backImage;
  image->putImageRect(image->driverImage, x, y, 0, image->width - 1, 0, image->height - 1);
  rzwinSetCurrent(g);
}

void dbufInitTable(RzCanvasRecord* record) {
  rzwinInitTable(record);
  RzDriverTable& t = record->table;
  t.activate = dbufActivate;
  t.update = dbufUpdate;
  t.flush = dbufFlush;
  t.killCanvas = dbufKillCanvas;
}

RzContext dbufContext = {rzwin::kDoubleBufferCaps, dbufCreateCanvas, dbufInitTable, nullptr,
                         nullptr};
RzContext* dbufWord = &dbufContext;
} // namespace

RzContext** rzContextImage() {
  return alternative(1, &imageWord);
}
RzContext** rzContextDBuffer() {
  return alternative(2, &dbufWord);
}

int rzwinUseAltContexts(int flag) {
  const int previous = altEnabled;
  if (flag != -1) altEnabled = flag;
  return previous;
}
void rzwinSetAltContexts(RzContext** contexts[8]) {
  if (!contexts) return;
  for (int i = 0; i < 8; i++)
    if (contexts[i]) altContexts[i] = contexts[i];
}
RzContext** rzwinGetAltContext(int index) {
  return index >= 0 && index < 8 ? altContexts[index] : nullptr;
}
