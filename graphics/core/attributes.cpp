// Drawing attributes of the active canvas. Each setter hands a changed value
// to its driver slot and stores what the slot returns, so the record always
// holds the value the driver actually uses.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/core/core_internal.h"
#include "graphics/rz_driver.h"

using rzcore::setInt;

namespace {
// Setters and getters work on the record of the active canvas and return a neutral value when
// there is none. A value setter returns the previous value and takes -1 as a plain query. Stipples
// and patterns are handed to the driver and then copied into the record, so that rzPushState can
// replay them later. Their capacity fields double as the sign that one is stored, which
// rzInteriorStyle and the getters rely on.
long setColour(long* field, long value, long (*slot)(long)) {
  long previous = *field;
  if (value == -1 || value == previous) return previous;
  *field = slot ? slot(value) : value;
  return previous;
}

// Cells of a w x h pattern or stipple, or -1 when the product leaves int.
long long cellCount(int w, int h) {
  // The product is formed in 64 bits: 65536 x 65536 gives 4294967296, which is above INT32_MAX and
  // so becomes -1.
  long long n = (long long)w * (long long)h;
  return n > INT32_MAX ? -1 : n;
}

// Shared by all canvases and overwritten by each rzNativeFont call that finds an active canvas, so
// a caller that needs the returned text longer must copy it.
char previousNativeFont[RZ_NATIVE_FONT_SIZE];
} // namespace

// Declares r in the calling function, so it must stand there as a statement of its own. An empty
// argument gives the plain return that void functions need.
#define RZ_RECORD_OR(value)                                                                        \
  RzCanvasRecord* r = rzActiveRecord();                                                            \
  if (!r) return value

int rzBackOpacity(int v) {
  RZ_RECORD_OR(-1);
  return setInt(&r->backOpacity, v, r->table.backOpacity);
}
int rzWriteMode(int v) {
  RZ_RECORD_OR(-1);
  return setInt(&r->writeMode, v, r->table.writeMode);
}
int rzLineStyle(int v) {
  RZ_RECORD_OR(-1);
  return setInt(&r->lineStyle, v, r->table.lineStyle);
}
int rzLineWidth(int v) {
  RZ_RECORD_OR(-1);
  return setInt(&r->lineWidth, v, r->table.lineWidth);
}
int rzMarkType(int v) {
  RZ_RECORD_OR(-1);
  return setInt(&r->markType, v, r->table.markType);
}
int rzMarkSize(int v) {
  RZ_RECORD_OR(-1);
  return setInt(&r->markSize, v, r->table.markSize);
}
int rzTextAlignment(int v) {
  RZ_RECORD_OR(-1);
  return setInt(&r->textAlignment, v, r->table.textAlignment);
}
long rzBackground(long c) {
  RZ_RECORD_OR(-1);
  return setColour(&r->background, c, r->table.background);
}
long rzForeground(long c) {
  RZ_RECORD_OR(-1);
  return setColour(&r->foreground, c, r->table.foreground);
}

double rzTextOrientation(double degrees) {
  RZ_RECORD_OR(-1.0);
  double previous = r->textOrientation;
  if (degrees == -1.0 || degrees == previous) return previous;
  r->textOrientation = r->table.textOrientation ? r->table.textOrientation(degrees) : degrees;
  return previous;
}

int rzInteriorStyle(int style) {
  RZ_RECORD_OR(-1);
  int previous = r->interiorStyle;
  if (style == -1 || style == previous) return previous;
  // Capacity 0 means no pattern was stored, so style 3 is ignored and the current style stays; the
  // next line does the same for style 2 and the stipple.
  if (style == 3 && r->patternCapacity == 0) return previous;
  if (style == 2 && r->stippleCapacity == 0) return previous;
  if (style == 4) {
    r->interiorStyle = 4; // drawing functions read the hollow style themselves
    return previous;
  }
  r->interiorStyle = r->table.interiorStyle ? r->table.interiorStyle(style) : style;
  return previous;
}

int rzHatch(int style) {
  RZ_RECORD_OR(-1);
  int previous = r->hatchStyle;
  if (style == -1) return previous;
  // There is no shortcut for an unchanged hatch, because the call also selects interior style 1:
  // the same hatch set again after another fill style must still take effect.
  r->hatchStyle = r->table.hatch ? r->table.hatch(style) : style;
  r->interiorStyle = 1;
  return previous;
}

void rzStipple(int w, int h, const unsigned char* bytes) {
  RZ_RECORD_OR();
  if (w <= 0 || h <= 0 || !bytes) return;
  long long n = cellCount(w, h);
  if (n < 0) return;
  r->table.stipple(w, h, bytes);
  // Capacity counts cells. After an 8 x 8 stipple (64) a 4 x 4 one (16) reuses the buffer, while
  // another 8 x 8 allocates anew.
  if (n >= r->stippleCapacity) {
    free(r->stipple);
    r->stipple = (unsigned char*)malloc((size_t)n);
    if (!r->stipple) {
      // With capacity 0, rzGetStipple returns null and rzInteriorStyle refuses style 2 until a
      // later call stores a stipple.
      r->stippleCapacity = 0;
      return;
    }
    r->stippleCapacity = (int)n;
  }
  memcpy(r->stipple, bytes, (size_t)n);
  r->interiorStyle = 2;
  r->stippleWidth = w;
  r->stippleHeight = h;
}

void rzPattern(int w, int h, const long* colours) {
  RZ_RECORD_OR();
  if (w <= 0 || h <= 0 || !colours) return;
  long long n = cellCount(w, h);
  if (n < 0) return;
  r->table.pattern(w, h, colours);
  if (n >= r->patternCapacity) {
    free(r->pattern);
    // The capacity is in cells here too, so the byte count needs the factor sizeof(long).
    r->pattern = (long*)malloc((size_t)n * sizeof(long));
    if (!r->pattern) {
      r->patternCapacity = 0;
      return;
    }
    r->patternCapacity = (int)n;
  }
  memcpy(r->pattern, colours, (size_t)n * sizeof(long));
  r->interiorStyle = 3;
  r->patternWidth = w;
  r->patternHeight = h;
}

unsigned char* rzGetStipple(int* w, int* h) {
  RZ_RECORD_OR(nullptr);
  if (r->stippleCapacity == 0) return nullptr;
  if (w) *w = r->stippleWidth;
  if (h) *h = r->stippleHeight;
  // This is the record's own buffer: the caller must not free it, and a later rzStipple may
  // replace it.
  return r->stipple;
}

long* rzGetPattern(int* w, int* h) {
  RZ_RECORD_OR(nullptr);
  if (r->patternCapacity == 0) return nullptr;
  if (w) *w = r->patternWidth;
  if (h) *h = r->patternHeight;
  return r->pattern;
}

void rzFont(int typeface, int style, int size) {
  RZ_RECORD_OR();
  if (typeface == r->typeface && style == r->fontStyle && size == r->fontSize) return;
  // The slot gets addresses, so whatever the driver writes back is what the record stores.
  r->table.font(&typeface, &style, &size);
  r->typeface = typeface;
  r->fontStyle = style;
  r->fontSize = size;
  // rzPushState prefers a non-empty native description, so it must be emptied for the new
  // typeface, style and size to be replayed.
  r->nativeFont[0] = '\0';
}

void rzGetFont(int* typeface, int* style, int* size) {
  RZ_RECORD_OR();
  if (typeface) *typeface = r->typeface;
  if (style) *style = r->fontStyle;
  if (size) *size = r->fontSize;
}

char* rzNativeFont(const char* text) {
  RZ_RECORD_OR(nullptr);
  memcpy(previousNativeFont, r->nativeFont, sizeof previousNativeFont);
  previousNativeFont[RZ_NATIVE_FONT_SIZE - 1] = '\0';
  // Null or empty text only queries the current description.
  if (!text || !*text) return previousNativeFont;
  // A description longer than the record's buffer is cut at 511 characters.
  size_t n = strnlen(text, RZ_NATIVE_FONT_SIZE - 1);
  memcpy(r->nativeFont, text, n);
  r->nativeFont[n] = '\0';
  // The driver works directly on the record's buffer and may rewrite it; the terminator is set
  // again afterwards in case it filled the whole buffer.
  r->table.nativeFont(r->nativeFont);
  r->nativeFont[RZ_NATIVE_FONT_SIZE - 1] = '\0';
  return previousNativeFont;
}

void rzFontDim(int* maxWidth, int* height, int* ascent, int* descent) {
  RZ_RECORD_OR();
  r->table.fontDim(maxWidth, height, ascent, descent);
}

void rzTextSize(const char* text, int* width, int* height) {
  RZ_RECORD_OR();
  r->table.textSize(text ? text : "", width, height);
}

int rzGetColorPlanes() {
  RZ_RECORD_OR(0);
  return r->bpp;
}

void rzPalette(int n, const long* colours, int mode) {
  RZ_RECORD_OR();
  // A palette reaches the driver only on canvases of at most 8 bits per pixel; otherwise the call
  // does nothing.
  if (n > 0 && colours && r->bpp <= 8) r->table.palette(n, colours, mode);
}
