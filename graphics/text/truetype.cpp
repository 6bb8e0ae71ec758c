// TrueType glyph tables: one FreeType engine per font selection renders the
// 256 character codes once, into 0/1 byte bitmaps with their metrics; text
// calls then only copy bitmaps. Glyphs are hinted for one-bit output and
// their boxes grid-fitted before any division by 64, so no inked row or
// column falls outside the bitmap.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include "graphics/simulation/simulation.h"
#include "graphics/text/truetype.h"

namespace {

// One glyph's bitmap may take at most sixteen em squares (a sound glyph
// takes one or two), never less than 64 KiB nor more than 4 MiB, so a font
// whose outlines reach far outside the em costs bounded memory.
long long glyphByteLimit(long long px, long long py) {
  return std::min(std::max(16 * px * py, 65536LL), 4LL << 20);
}

// The one-bit raster shared by every glyph of a build.
struct Scratch {
  unsigned char* bytes = nullptr;
  long long capacity = 0;
};

bool growScratch(Scratch* s, long long need) {
  if (need <= s->capacity) return true;
  long long want = s->capacity ? s->capacity : 2000;
  while (want < need)
    want *= 2;
  unsigned char* p = (unsigned char*)realloc(s->bytes, (size_t)want);
  if (!p) return false;
  s->bytes = p;
  s->capacity = want;
  return true;
}

void emptyGlyph(RzTtGlyph* g, int advance) {
  g->verticalOffset = g->xBearing = g->width = g->rows = g->valid = 0;
  g->advance = advance;
}

FT_UInt glyphIndex(FT_Face face, bool charmap, int c) {
  if (charmap) return FT_Get_Char_Index(face, (FT_ULong)c);
  const long i = c - 31 > 0 ? c - 31 : 0;
  return i < face->num_glyphs ? (FT_UInt)i : 0;
}

bool selectCharmap(FT_Face face) {
  for (int i = 0; i < face->num_charmaps; i++) {
    FT_CharMap m = face->charmaps[i];
    if ((m->platform_id == 3 && m->encoding_id == 1) ||
        (m->platform_id == 0 && m->encoding_id == 0))
      return FT_Set_Charmap(face, m) == 0;
  }
  return false;
}

// Renders one glyph already loaded in the face's slot into g.
void buildGlyph(RzTtGlyphTable* t, FT_Library lib, FT_Face face, RzTtGlyph* g, Scratch* scratch,
                long long limit) {
  FT_GlyphSlot slot = face->glyph;
  FT_BBox box;
  FT_Outline_Get_CBox(&slot->outline, &box);
  const FT_Pos xmin = box.xMin & ~63, ymin = box.yMin & ~63;
  const FT_Pos xmax = (box.xMax + 63) & ~63, ymax = (box.yMax + 63) & ~63;
  const int advance = (int)(slot->metrics.horiAdvance / 64);
  const long long inkWidth = (xmax - xmin) / 64, rows = (ymax - ymin) / 64;
  const long long width = (inkWidth + 3) & ~3LL;
  if (width == 0 || rows == 0) {
    emptyGlyph(g, advance);
    return;
  }
  const long long pitch = (width + 7) / 8;
  const long long bytes = width * rows;
  if (bytes > limit || !growScratch(scratch, rows * pitch)) {
    emptyGlyph(g, 0); // too large to hold: as a glyph that failed to load
    return;
  }
  if (g->capacity < bytes) {
    unsigned char* p = (unsigned char*)realloc(g->bitmap, (size_t)bytes);
    if (!p) {
      emptyGlyph(g, 0);
      return;
    }
    g->bitmap = p;
    g->capacity = (int)bytes;
  }
  memset(scratch->bytes, 0, (size_t)(rows * pitch));
  FT_Bitmap target;
  memset(&target, 0, sizeof target);
  target.rows = (unsigned)rows;
  target.width = (unsigned)width;
  target.pitch = -(int)pitch; // upward flow: the buffer starts with the bottom row
  target.buffer = scratch->bytes;
  target.pixel_mode = FT_PIXEL_MODE_MONO;
  target.num_grays = 2;
  FT_Outline_Translate(&slot->outline, -xmin, -ymin);
  if (FT_Outline_Get_Bitmap(lib, &slot->outline, &target) != 0) {
    emptyGlyph(g, 0);
    return;
  }
  g->width = (int)width;
  g->rows = (int)rows;
  memset(g->bitmap, 0, (size_t)bytes);
  rzsimTtExpandBitmap(g, g->bitmap, scratch->bytes);
  g->verticalOffset = (int)(ymin / 64) + t->lineHeight - t->ascent;
  g->xBearing = (int)(slot->metrics.horiBearingX / 64);
  g->advance = advance;
  if (g->width > t->maxWidth) t->maxWidth = g->width;
  g->valid = 1;
}

// Fills the 256 glyphs and the trailer from a face sized for the canvas.
void rzsimTtBuildGlyphs(RzTtGlyphTable* t, FT_Library lib, FT_Face face, const TT_HoriHeader* hh) {
  const bool charmap = selectCharmap(face);
  const long long U = face->units_per_EM;
  const long long px = face->size->metrics.x_ppem, py = face->size->metrics.y_ppem;
  const long long A = hh->Ascender, D = hh->Descender, G = hh->Line_Gap, M = hh->advance_Width_Max;
  t->ascent = (int)std::trunc((double)A * (double)py / (double)U + 0.5);
  t->descent = (int)std::trunc((double)D * (double)py / (double)U + 0.5);
  t->lineHeight = (int)((A - D + G) * py / U);
  t->maxWidth = (int)(M * px / U);
  Scratch scratch;
  for (int c = 0; c < 256; c++) {
    RzTtGlyph* g = &t->glyphs[c];
    const FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO;
    if (FT_Load_Glyph(face, glyphIndex(face, charmap, c), flags) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
      emptyGlyph(g, 0);
      continue;
    }
    buildGlyph(t, lib, face, g, &scratch, glyphByteLimit(px, py));
  }
  free(scratch.bytes);
}

// The engine's checks of one selection before the table is touched.
int sizeFace(FT_Face face, int size, double xres, double yres, const TT_HoriHeader** hh) {
  if (!FT_IS_SFNT(face) || face->units_per_EM == 0) return FT_Err_Unknown_File_Format;
  *hh = (const TT_HoriHeader*)FT_Get_Sfnt_Table(face, FT_SFNT_HHEA);
  if (!*hh) return FT_Err_Unknown_File_Format;
  const double xdpi = std::trunc(xres * 25.4), ydpi = std::trunc(yres * 25.4);
  if (!(xdpi >= 1 && xdpi <= 65535 && ydpi >= 1 && ydpi <= 65535)) return FT_Err_Invalid_Argument;
  if (size <= 0) return FT_Err_Invalid_Pixel_Size;
  if (int e = FT_Set_Char_Size(face, 0, (FT_F26Dot6)size * 64, (FT_UInt)xdpi, (FT_UInt)ydpi))
    return e;
  const FT_Size_Metrics& m = face->size->metrics;
  if (m.x_ppem > RZ_TT_MAX_PPEM || m.y_ppem > RZ_TT_MAX_PPEM) return FT_Err_Invalid_Pixel_Size;
  return 0;
}

} // namespace

RzTtGlyphTable* rzsimGlyphTableNew() {
  RzTtGlyphTable* t = (RzTtGlyphTable*)calloc(1, sizeof(RzTtGlyphTable));
  if (t) t->notLoaded = 1;
  return t;
}

void rzsimGlyphTableFree(RzTtGlyphTable* t) {
  if (!t) return;
  for (RzTtGlyph& g : t->glyphs)
    free(g.bitmap);
  free(t);
}

void rzsimTtExpandBitmap(const RzTtGlyph* glyph, unsigned char* target,
                         const unsigned char* raster) {
  // Four pixels per nibble, most significant bit first.
  static const unsigned char nibbles[16][4] = {
      {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, 1, 1}, {0, 1, 0, 0}, {0, 1, 0, 1},
      {0, 1, 1, 0}, {0, 1, 1, 1}, {1, 0, 0, 0}, {1, 0, 0, 1}, {1, 0, 1, 0}, {1, 0, 1, 1},
      {1, 1, 0, 0}, {1, 1, 0, 1}, {1, 1, 1, 0}, {1, 1, 1, 1}};
  if (!glyph || !target || !raster || glyph->width <= 0 || glyph->rows <= 0) return;
  const size_t width = (size_t)glyph->width, pitch = (width + 7) / 8;
  for (size_t row = 0; row < (size_t)glyph->rows; row++) {
    const unsigned char* bits = raster + row * pitch;
    unsigned char* out = target + row * width;
    for (size_t x = 0; x + 4 <= width; x += 4) {
      const int nibble = (x & 4) ? bits[x / 8] & 15 : bits[x / 8] >> 4;
      memcpy(out + x, nibbles[nibble], 4);
    }
  }
}

RzTtGlyphTable* rzsimTtOpenFont(RzTtGlyphTable* table, const char* name, int size, double xres,
                                double yres, int* error) {
  if (error) *error = 0;
  char path[RZ_TT_PATH_SIZE];
  if (!table || !name || !rzsimTtFindFile(name, path)) return nullptr;
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  const TT_HoriHeader* hh = nullptr;
  int e = FT_Init_FreeType(&lib);
  if (!e) e = FT_New_Face(lib, path, 0, &face);
  if (!e) e = sizeFace(face, size, xres, yres, &hh);
  if (!e) {
    rzsimTtBuildGlyphs(table, lib, face, hh);
    table->notLoaded = 0;
  }
  if (face) FT_Done_Face(face);
  if (lib) FT_Done_FreeType(lib);
  if (error) *error = e;
  return e ? nullptr : table;
}
