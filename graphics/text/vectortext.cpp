// Vector-text state of each canvas and the choice of stroke font: the
// built-in "Simplex II" or a stroke-font file found by its own name or in
// the RZDIR folder. A failed selection always leaves the built-in font.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/rz_driver.h"
#include "graphics/text/vectortext.h"
#include "graphics/text/vectortext_internal.h"

namespace {
// Borrowed pointer to the active canvas's state: vtSetCurrent takes it from the record, and
// vtStateFree clears it when that state dies.
RzVectorFont* current = nullptr;

constexpr size_t kFileNameLimit = 1023;
constexpr size_t kPathLimit = 511;
constexpr long kFontFileLimit = 16L << 20; // far beyond any stroke font

// The built-in table is static and shared by states, so only a table read from a file may be
// freed.
bool ownsGlyphs(const RzVectorFont* s) {
  return s->glyphs && s->glyphs != vtSimplexGlyphs;
}

// The whole file in memory, or null; *size receives its length.
char* readWholeFile(FILE* f, size_t* size) {
  size_t capacity = 4096, n = 0;
  char* data = (char*)malloc(capacity);
  while (data) {
    n += fread(data + n, 1, capacity - n, f);
    // A short read means end of file or an error, told apart by ferror below. A file of exactly
    // 4096 bytes fills the first buffer, so one more pass reads 0 bytes and ends here.
    if (n < capacity) break;
    // Tested only on a full buffer: capacity doubles from 4096 up to 16 MiB, so a file of 16 MiB
    // or more is refused and one a byte shorter still passes.
    if ((long)capacity >= kFontFileLimit) {
      free(data);
      return nullptr;
    }
    char* bigger = (char*)realloc(data, capacity * 2);
    // A failed realloc leaves the old block allocated, so it is released here; the null data then
    // ends the loop.
    if (!bigger) free(data);
    data = bigger;
    capacity *= 2;
  }
  if (!data || ferror(f)) {
    free(data);
    return nullptr;
  }
  *size = n;
  return data;
}
} // namespace

// Latin-1 codes onto the code page 850 layout of the glyph slots.
extern const unsigned char vtCharacterSlots[256] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,
    19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,
    38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,
    57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,
    76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,
    95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
    114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 63,  63,  39,  159, 34,
    46,  197, 206, 94,  37,  83,  60,  79,  63,  90,  63,  63,  39,  39,  34,  34,  7,   45,  45,
    126, 84,  115, 62,  111, 63,  122, 89,  255, 173, 189, 156, 207, 190, 221, 245, 249, 184, 166,
    174, 170, 240, 169, 238, 248, 241, 253, 252, 239, 230, 244, 250, 247, 251, 167, 175, 172, 171,
    243, 168, 183, 181, 182, 199, 142, 143, 146, 128, 212, 144, 210, 211, 222, 214, 215, 216, 209,
    165, 227, 224, 226, 229, 153, 158, 157, 235, 233, 234, 154, 237, 232, 225, 133, 160, 131, 198,
    132, 134, 145, 135, 138, 130, 136, 137, 141, 161, 140, 139, 208, 164, 149, 162, 147, 228, 148,
    246, 155, 151, 163, 150, 129, 236, 231, 152,
};

void vtFreeGlyphs(RzVectorFont* s) {
  if (!s) return;
  if (ownsGlyphs(s)) vtFreeGlyphTable(const_cast<RzVectorGlyph*>(s->glyphs));
  s->glyphs = nullptr;
}

void vtLoadBuiltinFont(RzVectorFont* s) {
  if (!s) return;
  // Must come before the memset, which would lose the only pointer to a table read from a file.
  // The state must therefore arrive zeroed or already initialised, as calloc ensures in
  // vtStateNew.
  vtFreeGlyphs(s);
  memset(s, 0, sizeof *s);
  strcpy(s->name, "Simplex II");
  s->glyphs = vtSimplexGlyphs;
  s->top = 28;
  s->cap = 28;
  s->half = 14;
  s->bottom = -7;
  s->xScale = s->yScale = 1;
  s->directionCos = 1;
  s->directionSin = 0;
  s->charSpacing = s->lineSpacing = 1;
  s->transform = 0;
}

RzVectorFont* vtStateNew() {
  RzVectorFont* s = (RzVectorFont*)calloc(1, sizeof(RzVectorFont));
  vtLoadBuiltinFont(s);
  return s;
}

void vtStateFree(RzVectorFont* s) {
  if (!s) return;
  if (s == current) current = nullptr;
  vtFreeGlyphs(s);
  free(s);
}

void vtSetCurrent(RzCanvasRecord* record) {
  current = record ? record->vectorFont : nullptr;
}
RzVectorFont* vtCurrent() {
  return current;
}

RzVectorFont* rzvt::activeFont(RzCanvasRecord** record) {
  *record = rzActiveRecord();
  return *record && current ? current : nullptr;
}

void rzvt::setDirection(RzVectorFont* s, double dx, double dy) {
  const double d = sqrt(dx * dx + dy * dy);
  // Coinciding points or a non-finite length keep the previous direction. An offset of (3, 4)
  // gives cosine 0.6 and sine 0.8.
  if (d > 0 && std::isfinite(d)) {
    s->directionCos = dx / d;
    s->directionSin = dy / d;
  }
}

double rzvt::setCharSize(RzVectorFont* s, double size) {
  const double previous = s->top * s->yScale;
  // A size of -1 only queries the height. With the built-in top of 28, size 14 sets both scales to
  // 0.5.
  if (size != -1.0) s->xScale = s->yScale = size / s->top;
  return previous;
}

void rzvt::setTextSize(RzVectorFont* s, double w, double h, const char* text) {
  // This width is unscaled, so the result doesn't depend on earlier scales: 56 units fitted to w =
  // 112 give xScale 2. Text of zero width leaves both scales alone, the height included.
  const double width = stringWidth(s, text);
  if (width == 0) return;
  s->xScale = w / width;
  s->yScale = h / s->top;
}

void rzvt::scaledTextSize(const RzVectorFont* s, const char* text, double* w, double* h) {
  if (w) *w = stringWidth(s, text ? text : "") * s->xScale;
  if (h) *h = s->top * s->yScale;
}

const char* vtFontDir() {
  static const char* dir = nullptr;
  if (!dir) {
    const char* v = getenv("RZDIR");
    // Copied because a later change of the environment may invalidate getenv's string. The copy
    // lasts for the whole process; rzsimTtForgetSettings does not reset it.
    dir = v ? strdup(v) : ".";
    if (!dir) dir = ".";
  }
  return dir;
}

int vtReadFontFile(RzVectorFont* s, const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) return -1;
  size_t size = 0;
  char* text = readWholeFile(f, &size);
  fclose(f);
  if (!text) return 0;
  RzVectorFontData data;
  // Parsed into separate data first, so a bad file leaves the state's present glyphs and metrics
  // intact. Success replaces only glyphs, name and metrics; scales, direction and spacing carry
  // over.
  const int ok = vtParseFont(text, size, &data);
  free(text);
  if (!ok) return 0;
  vtFreeGlyphs(s);
  s->glyphs = data.glyphs;
  memcpy(s->name, data.name, sizeof s->name);
  s->top = data.top;
  s->cap = data.cap;
  s->half = data.half;
  s->bottom = data.bottom;
  return 1;
}

RzVectorFont* rzVectorFont(const char* file) {
  RzCanvasRecord* r = rzActiveRecord();
  RzVectorFont* s = current;
  if (!r || !s) return nullptr;
  if (r->table.vectorFont) return r->table.vectorFont(file);
  if (!file) {
    vtLoadBuiltinFont(s);
    return s;
  }
  // The font already loaded is not read again, even if its file has changed. The built-in font has
  // an empty file name and never matches.
  if (s->file[0] && strcmp(file, s->file) == 0) return s;
  const size_t length = strlen(file);
  int result = -1; // -1 no such file, 0 not a stroke font, 1 read
  if (length > 0 && length <= kFileNameLimit) {
    result = vtReadFontFile(s, file);
    const char* dir = vtFontDir();
    // Only a missing file sends the search to the folder; one that exists but fails to parse (0)
    // ends it. With folder ".", names up to 509 characters fit: 1 + 1 + 509 = 511.
    if (result == -1 && strlen(dir) + 1 + length <= kPathLimit) {
      char path[kPathLimit + 1];
      snprintf(path, sizeof path, "%s/%s", dir, file);
      result = vtReadFontFile(s, path);
    }
  }
  if (result != 1) {
    // This also resets scales, direction, spacing and transform, and clears the file name, so the
    // next request reads its file afresh.
    vtLoadBuiltinFont(s);
    return nullptr;
  }
  memcpy(s->file, file, length + 1);
  return s;
}

RzVectorFont* wdVectorFont(const char* file) {
  return rzVectorFont(file);
}
