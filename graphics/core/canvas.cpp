// Canvas lifecycle: creation on a driver context, activation, destruction,
// contexts and the canvas geometry. Invariant: at most one canvas is active,
// and the world, vector-text and simulation layers always know the same one.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bivista/reason.h"
#include "graphics/core/core_internal.h"
#include "graphics/rz_driver.h"
#include "graphics/simulation/simulation.h"
#include "graphics/text/vectortext.h"
#include "graphics/wd.h"

namespace {
// Two file-level pointers name the active canvas and its record, and rzActivate is where they
// change from one canvas to another. rzCreateCanvas builds a record, lets the context's driver
// attach its data, fills the driver table, activates the canvas to push its attributes, and then
// gives the activation back to the previous one. rzKillCanvas detaches the canvas before the
// driver finishes it and the memory goes. The geometry functions read the active record and leave
// their outputs untouched when there is none.
RzCanvas* activeCanvas = nullptr;
RzCanvasRecord* activeRecord = nullptr;

void tellLayers(RzCanvasRecord* record) {
  wdSetCurrent(record);
  vtSetCurrent(record);
  rzsimSetCurrent(record);
}

// The layers are told null as well, so that none of them keeps a record that may be freed next.
int leaveNoneActive() {
  activeCanvas = nullptr;
  activeRecord = nullptr;
  tellLayers(nullptr);
  return -1;
}

// An activation refused: none is active, and the reason says why (the
// driver's own words when it gave some).
int refuseActivation(const char* reason) {
  leaveNoneActive();
  return bvFailOr(BV_REASON_RZ, -1, reason);
}

// Releases only what the record owns; the driver's data must already have gone through the
// killCanvas slot. When creation runs out of memory, vectorFont or sim can still be null here.
void freeRecord(RzCanvas* canvas, RzCanvasRecord* r) {
  free(r->pattern);
  free(r->stipple);
  free(r->vertices);
  free(r->clipPoly);
  free(r->verticesD);
  free(r->clipPolyD);
  vtStateFree(r->vectorFont);
  rzsimFree(r->sim);
  free(r);
  free(canvas);
}
} // namespace

const char* rzVersion() {
  return "4.3.3";
}
const char* rzVersionDate() {
  return "2004/08/25";
}
int rzVersionNumber() {
  return 403003;
}

RzCanvasRecord* rzActiveRecord() {
  return activeRecord;
}
RzCanvas* rzActiveCanvas() {
  return activeCanvas;
}

// Replays the whole record into the driver, so the canvas must be active. Slot results are not
// stored back, except for what the font slots write through their pointers.
void rzPushState(RzCanvasRecord* r) {
  RzDriverTable& t = r->table;
  t.background(r->background);
  t.foreground(r->foreground);
  t.backOpacity(r->backOpacity);
  t.writeMode(r->writeMode);
  t.lineStyle(r->lineStyle);
  t.lineWidth(r->lineWidth);
  t.hatch(r->hatchStyle);
  if (r->stipple) t.stipple(r->stippleWidth, r->stippleHeight, r->stipple);
  if (r->pattern) t.pattern(r->patternWidth, r->patternHeight, r->pattern);
  // Sent after hatch, stipple and pattern, so that the stored style has the last word whatever
  // those slots selected.
  t.interiorStyle(r->interiorStyle);
  if (r->nativeFont[0])
    t.nativeFont(r->nativeFont);
  else
    t.font(&r->typeface, &r->fontStyle, &r->fontSize);
  t.textAlignment(r->textAlignment);
  t.textOrientation(r->textOrientation);
  t.markType(r->markType);
  t.markSize(r->markSize);
  if (r->clipMode == 1) {
    // The slot takes addresses, so it gets copies and the record's own rectangle stays as it was.
    int x0 = r->clipXmin, x1 = r->clipXmax, y0 = r->clipYmin, y1 = r->clipYmax;
    t.clipArea(&x0, &x1, &y0, &y1);
  }
  if (r->clipMode == 2) {
    // Mode 3 marks the points as a clip polygon, as in rzEnd. The region goes out before the clip
    // mode is switched on below.
    if (r->clipPoly) t.poly(3, r->clipPoly, r->clipPolyCount);
    if (r->clipPolyD && t.worldPoly) t.worldPoly(3, r->clipPolyD, r->clipPolyCountD);
  }
  if (r->clipMode != 0) t.clip(r->clipMode);
}

RzCanvas* rzCreateCanvas(RzContext** context, void* data) {
  bvReasonClear(BV_REASON_RZ);
  // The context is a pointer to a word that holds the record, so both levels are checked before
  // anything is read.
  if (!context) {
    bvFail(BV_REASON_RZ, 0, "no context given");
    return nullptr;
  }
  if (!*context) {
    bvFail(BV_REASON_RZ, 0, "unknown context: its word holds no context record");
    return nullptr;
  }
  RzContext* ctx = *context;
  RzCanvas* canvas = (RzCanvas*)calloc(1, sizeof(RzCanvas));
  RzCanvasRecord* r = (RzCanvasRecord*)calloc(1, sizeof(RzCanvasRecord));
  if (!canvas || !r) {
    free(canvas);
    free(r);
    bvFail(BV_REASON_RZ, 0, "out of memory for the canvas");
    return nullptr;
  }
  canvas->record = r;
  r->vectorFont = vtStateNew();
  r->sim = rzsimCreate(r);
  r->canvas = canvas;
  r->context = context;
  if (!r->vectorFont || !r->sim) {
    freeRecord(canvas, r);
    bvFail(BV_REASON_RZ, 0, "out of memory for the canvas's text and simulation state");
    return nullptr;
  }
  r->clipMode = 0;
  r->foreground = 0;
  r->background = 0xFFFFFF;
  r->backOpacity = 1;
  r->writeMode = 0;
  r->markType = 1;
  r->markSize = 10;
  r->lineStyle = 0;
  r->lineWidth = 1;
  r->interiorStyle = 0;
  r->hatchStyle = 0;
  r->typeface = 0;
  r->fontStyle = 0;
  r->fontSize = 12;
  r->textAlignment = 9;

  if (ctx->createCanvas) ctx->createCanvas(r, data);
  // The driver reports success by setting driverData. A context without createCanvas leaves it
  // null too and ends here with its own message.
  if (!r->driverData) {
    freeRecord(canvas, r);
    bvFailOr(BV_REASON_RZ, 0,
             ctx->createCanvas ? "the context's driver refused the creation data"
                               : "the context makes no canvases");
    return nullptr;
  }
  // The defaults must come first: the driver then replaces the slots it implements, and the other
  // order would overwrite them.
  rzInitDefaultTable(r);
  if (ctx->initTable) ctx->initTable(r);

  // Push every attribute to the driver once, with the new canvas active.
  RzCanvas* previous = activeCanvas;
  if (rzActivate(canvas) == 0) rzPushState(r);
  // Without a previous canvas this passes null, which deactivates the new canvas and leaves none
  // active; the reason recorded on that path is cleared at the end.
  rzActivate(previous);

  // Inclusive bounds: a 640 x 480 canvas gets 0 to 639 and 0 to 479.
  r->clipXmin = 0;
  r->clipXmax = r->width - 1;
  r->clipYmin = 0;
  r->clipYmax = r->height - 1;
  wdInitCanvas(r);
  // Made: what the activations on the way said is not a failure of this call.
  bvReasonClear(BV_REASON_RZ);
  return canvas;
}

RzCanvas* rzCreateCanvasf(RzContext** context, const char* format, ...) {
  char text[1024] = "";
  if (format) {
    va_list ap;
    va_start(ap, format);
    // Longer text is cut at 1023 characters, and a null format passes an empty string as creation
    // data.
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
  }
  return rzCreateCanvas(context, text);
}

void rzKillCanvas(RzCanvas* canvas) {
  // What the driver says while finishing its device (a metafile that cannot
  // be completed) is the only failure this call reports.
  bvReasonClear(BV_REASON_RZ);
  if (!canvas || !canvas->record) return;
  RzCanvasRecord* r = canvas->record;
  // The killed canvas must not stay current anywhere.
  if (canvas == activeCanvas) leaveNoneActive();
  // The driver gets its data while the record still exists; freeing the record first would leave
  // this call reading released memory.
  if (r->table.killCanvas) r->table.killCanvas(r->driverData);
  freeRecord(canvas, r);
}

int rzActivate(RzCanvas* canvas) {
  bvReasonClear(BV_REASON_RZ);
  // Activating the active canvas again only runs its update slot, without a deactivate and
  // activate pair. A refused update leaves no canvas active.
  if (activeCanvas && canvas == activeCanvas) {
    if (activeRecord->table.update() == -1)
      return refuseActivation("the driver could not refresh the active canvas");
    return 0;
  }
  // Runs before the null check, so rzActivate(nullptr) is the way to leave the current canvas; it
  // still returns -1.
  if (activeCanvas) activeRecord->table.deactivate();
  if (!canvas || !canvas->record) return refuseActivation("no canvas given");
  activeCanvas = canvas;
  activeRecord = canvas->record;
  // The layers switch before the driver's activate slot runs; if the slot refuses,
  // refuseActivation sets them back to null.
  tellLayers(activeRecord);
  if (activeRecord->table.activate(activeRecord->driverData) == -1)
    return refuseActivation("the driver refused to activate the canvas");
  return 0;
}

RzContext** rzGetContext(RzCanvas* canvas) {
  return canvas && canvas->record ? canvas->record->context : nullptr;
}

unsigned int rzContextCaps(RzContext** context) {
  return context && *context ? (*context)->caps : 0;
}

int rzCheckBox(int xmin, int xmax, int ymin, int ymax) {
  // Unsigned subtraction gives the distance without signed overflow, whichever bound is larger:
  // from -2147483648 to 2147483647 it is 4294967295, which is refused. The largest accepted
  // distance, 2147483646, still fits int after adding one for inclusive bounds.
  unsigned int dx = xmax > xmin ? (unsigned)xmax - (unsigned)xmin : (unsigned)xmin - (unsigned)xmax;
  unsigned int dy = ymax > ymin ? (unsigned)ymax - (unsigned)ymin : (unsigned)ymin - (unsigned)ymax;
  return dx < 0x7FFFFFFFu && dy < 0x7FFFFFFFu ? 1 : 0;
}

int rzPlay(RzContext** context, int xmin, int xmax, int ymin, int ymax, void* data) {
  bvReasonClear(BV_REASON_RZ);
  if (!context || !*context) return bvFail(BV_REASON_RZ, -1, "no context given");
  if (!(*context)->play) return bvFail(BV_REASON_RZ, -1, "the context plays nothing");
  if (!rzCheckBox(xmin, xmax, ymin, ymax))
    return bvFail(BV_REASON_RZ, -1, "the box is wider or taller than 2^31 - 2");
  const int result = (*context)->play(xmin, xmax, ymin, ymax, data);
  // Any negative result counts as failure and is returned unchanged; a reason the player already
  // gave is kept.
  if (result < 0) bvFailOr(BV_REASON_RZ, result, "the context's player failed");
  return result;
}

int rzRegisterCallback(RzContext** context, int kind, void (*function)(void)) {
  bvReasonClear(BV_REASON_RZ);
  if (!context || !*context) return bvFail(BV_REASON_RZ, -1, "no context given");
  if (!(*context)->registerCallback)
    return bvFail(BV_REASON_RZ, -1, "the context takes no callbacks");
  const int result = (*context)->registerCallback(kind, function);
  if (result == -1) bvFailOr(BV_REASON_RZ, -1, "the context refused the callback kind");
  return result;
}

void rzFlush() {
  if (activeRecord) activeRecord->table.flush();
}

void rzClear() {
  if (activeRecord) activeRecord->table.clear();
}

void rzGetCanvasSize(int* width, int* height, double* widthMM, double* heightMM) {
  RzCanvasRecord* r = activeRecord;
  if (!r) return;
  if (width) *width = r->width;
  if (height) *height = r->height;
  if (widthMM) *widthMM = r->widthMM;
  if (heightMM) *heightMM = r->heightMM;
}

void rzMM2Pixel(double mmX, double mmY, int* px, int* py) {
  RzCanvasRecord* r = activeRecord;
  if (!r) return;
  // The cast drops the fraction: 2.5 mm at 4.5 pixels per mm is 11.25 and becomes 11.
  if (px) *px = (int)(mmX * r->xRes);
  if (py) *py = (int)(mmY * r->yRes);
}

void rzPixel2MM(int px, int py, double* mmX, double* mmY) {
  RzCanvasRecord* r = activeRecord;
  if (!r) return;
  if (mmX) *mmX = px / r->xRes;
  if (mmY) *mmY = py / r->yRes;
}

void rzOrigin(int x, int y) {
  RzCanvasRecord* r = activeRecord;
  if (!r) return;
  r->originX = x;
  r->originY = y;
  r->originInUse = (x != 0 || y != 0) ? 1 : 0;
}

void rzUpdateYAxis(int* y) {
  RzCanvasRecord* r = activeRecord;
  if (!r || !y || !r->invertY) return;
  // Mirrors y in the canvas: with height 480, 0 becomes 479 and 479 becomes 0. An origin in use is
  // then subtracted twice, so originY 10 turns 0 into 459. The sums saturate instead of
  // overflowing.
  int v = rzcore::addSat((long long)r->height - 1, -(long long)*y);
  if (r->originInUse) v = rzcore::addSat(v, -2LL * r->originY);
  *y = v;
}

void rzCanvasUpdateYAxis(RzCanvas*, int* y) {
  // The canvas argument is ignored; the active canvas decides the height and the origin.
  rzUpdateYAxis(y);
}

namespace rzcore {
int* copyPoints(const int* points, int n) {
  if (!points || n <= 0) return nullptr;
  // One zeroed spare point follows the copy, so 3 points take room for 4 and a driver can close
  // the polygon in place. The caller owns the result, which is null for no points or no memory.
  int* copy = (int*)calloc((size_t)n + 1, 2 * sizeof(int));
  if (copy) memcpy(copy, points, (size_t)n * 2 * sizeof(int));
  return copy;
}
double* copyPoints(const double* points, int n) {
  if (!points || n <= 0) return nullptr;
  double* copy = (double*)calloc((size_t)n + 1, 2 * sizeof(double));
  if (copy) memcpy(copy, points, (size_t)n * 2 * sizeof(double));
  return copy;
}
} // namespace rzcore
