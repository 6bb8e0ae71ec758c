// Fonts: face names map through a fixed table onto the DejaVu files, and
// every metric comes from the font's own units scaled to the em size with
// integer rounding, so the numbers are the same on every machine whatever
// the FreeType version. Glyph images are FreeType's monochrome rendering,
// made once per face file, em size, escapement and character and kept in
// the glyph cache (glyph_cache.h) for the fonts made after.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <compare>
#include <cstring>
#include <list>
#include <map>
#include <string>
#include <strings.h>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/glyph_cache.h"

namespace bvgdi {

// Builds Font records and their glyph images. newFont chooses a file from the face name and style,
// and loadFace opens it once and keeps its FaceFile, measured in font units, until resetFonts.
// newFont scales those measures to the em size and takes a GlyphSet from the cache; glyphOf fills
// that set character by character on first use and reports the growth. Fonts share ownership of
// their set, so one the cache drops stays usable by them. The FT_Face is shared as well, so
// glyphOf sets its size before each rendering. newFont, glyphOf and resetFonts take no lock
// themselves.
struct FaceFile {
  FT_Face face = nullptr;
  std::string path;
  long upem = 2048;
  long winAscent = 0, winDescent = 0, xAvg = 0, advMax = 0;
  long hheaAscent = 0, hheaDescent = 0, lineGap = 0;
  long ulPos = 0, ulSize = 0, soPos = 0, soSize = 0;
  bool fixed = false;
  int family = 0;
  long advUnits[256] = {};
};

namespace {

const char* const kFontDir = "/usr/share/fonts/truetype/dejavu/";

FT_Library g_lib = nullptr;
std::map<std::string, FaceFile*>& faces() {
  static auto* m = new std::map<std::string, FaceFile*>;
  return *m;
}

// The values index base[] in fileOf and kFamily[] in newFont, so the three orders must agree.
enum Family { kSans = 0, kMono = 1, kSerif = 2 };

// Only whole names match, ignoring case; every other name falls to the sans family.
int familyOf(const char* face) {
  static const char* const mono[] = {"Courier", "Courier New"};
  static const char* const serif[] = {"Times", "Times New Roman"};
  for (const char* m : mono)
    if (strcasecmp(face, m) == 0) return kMono;
  for (const char* s : serif)
    if (strcasecmp(face, s) == 0) return kSerif;
  return kSans;
}

std::string fileOf(int family, bool bold, bool italic) {
  static const char* const base[] = {"DejaVuSans", "DejaVuSansMono", "DejaVuSerif"};
  std::string name = base[family];
  // The slanted serif files are named Italic, the others Oblique: bold italic serif gives
  // DejaVuSerif-BoldItalic.ttf.
  const char* slant = family == kSerif ? "Italic" : "Oblique";
  if (bold || italic) {
    name += "-";
    if (bold) name += "Bold";
    if (italic) name += slant;
  }
  return std::string(kFontDir) + name + ".ttf";
}

FaceFile* loadFace(const std::string& path, int family) {
  // Only successes are recorded, so a file that did not open is tried again at the next request.
  auto it = faces().find(path);
  if (it != faces().end()) return it->second;
  if (!g_lib && FT_Init_FreeType(&g_lib) != 0) {
    g_lib = nullptr;
    return nullptr;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(g_lib, path.c_str(), 0, &face) != 0) return nullptr;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  if (!os2 || !hhea || !post || face->units_per_EM == 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  auto* f = new FaceFile;
  f->face = face;
  f->path = path;
  f->family = family;
  f->upem = face->units_per_EM;
  f->winAscent = os2->usWinAscent;
  f->winDescent = os2->usWinDescent;
  f->xAvg = os2->xAvgCharWidth;
  f->advMax = hhea->advance_Width_Max;
  f->hheaAscent = hhea->Ascender;
  f->hheaDescent = hhea->Descender;
  f->lineGap = hhea->Line_Gap;
  f->ulPos = post->underlinePosition;
  f->ulSize = post->underlineThickness;
  f->soPos = os2->yStrikeoutPosition;
  f->soSize = os2->yStrikeoutSize;
  f->fixed = FT_IS_FIXED_WIDTH(face);
  // Advances in font units of the Latin-1 characters; a character the font
  // lacks takes the advance of its missing-glyph symbol (glyph 0).
  for (int c = 0; c < 256; ++c) {
    FT_UInt g = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
    // FT_LOAD_NO_SCALE keeps the advance in font units, so no rounding by FreeType enters it; a
    // failed load leaves 0.
    if (FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE) == 0)
      f->advUnits[c] = face->glyph->metrics.horiAdvance;
  }
  faces()[path] = f;
  return f;
}

// v * em / upem rounded half up (v >= 0), and its ceiling.
long scaleRound(long v, long em, long upem) {
  if (v < 0) return -scaleRound(-v, em, upem);
  return (2 * v * em + upem) / (2 * upem);
}
long scaleCeil(long v, long em, long upem) {
  // Integer division cuts toward zero, which is already the ceiling of a negative value: -6.3
  // becomes -6.
  if (v <= 0) return -((-v * em) / upem);
  return (v * em + upem - 1) / upem;
}

// ---- The glyph cache.

struct GlyphKey {
  const FaceFile* face;
  int em;
  long escapement; // as given: angles that differ only by turns are kept apart
  auto operator<=>(const GlyphKey&) const = default;
};

} // namespace

struct GlyphSet {
  Glyph glyphs[256];
  std::size_t bytes = sizeof(GlyphSet);
  bool kept = false; // in the cache, its bytes counted there
};

namespace {

// lru owns the sets, index points into it, and bytes is the sum over its entries, so an entry has
// to join or leave all three together.
struct GlyphCache {
  using Entry = std::pair<GlyphKey, std::shared_ptr<GlyphSet>>;
  std::list<Entry> lru; // most recently used first
  std::map<GlyphKey, std::list<Entry>::iterator> index;
  std::size_t bytes = 0, hits = 0, misses = 0;
  std::size_t limit = kDefaultGlyphCacheLimit;

  void drop(std::list<Entry>::iterator it) {
    it->second->kept = false;
    bytes -= it->second->bytes;
    // The index entry goes first, because its key is read from the list node that the next line
    // frees.
    index.erase(it->first);
    lru.erase(it);
  }
  void trim() {
    while (bytes > limit && !lru.empty())
      drop(std::prev(lru.end()));
  }
  std::shared_ptr<GlyphSet> take(const GlyphKey& key) {
    auto found = index.find(key);
    if (found != index.end()) {
      ++hits;
      // splice moves the node without invalidating its iterator, so index needs no update.
      lru.splice(lru.begin(), lru, found->second);
      return found->second->second;
    }
    ++misses;
    auto set = std::make_shared<GlyphSet>();
    if (set->bytes > limit) return set; // the font keeps it alone
    lru.emplace_front(key, set);
    index[key] = lru.begin();
    set->kept = true;
    bytes += set->bytes;
    // Sets are dropped from the back, and the new one fits the limit alone, so it survives this
    // call.
    trim();
    return set;
  }
  // A set grew by the image of one more glyph.
  void grew(GlyphSet& set, std::size_t more) {
    // The set's own count grows even outside the cache, while the cache total follows only for
    // kept sets; drop() thus subtracts exactly what was added. trim() may drop this very set if it
    // has outgrown the limit.
    set.bytes += more;
    if (!set.kept) return;
    bytes += more;
    trim();
  }
  void clear() {
    while (!lru.empty())
      drop(lru.begin());
  }
};

GlyphCache& glyphCache() {
  static auto* c = new GlyphCache;
  return *c;
}

} // namespace

GlyphCacheStats glyphCacheStats() {
  BV_GDI_LOCK;
  const GlyphCache& c = glyphCache();
  return GlyphCacheStats{c.bytes, c.lru.size(), c.hits, c.misses, c.limit};
}

void setGlyphCacheLimit(std::size_t bytes) {
  BV_GDI_LOCK;
  glyphCache().limit = bytes;
  glyphCache().trim();
}

Font* newFont(const LOGFONTA& lf) {
  char name[LF_FACESIZE + 1];
  // The name may fill all LF_FACESIZE bytes without a terminator, hence the extra byte.
  std::memcpy(name, lf.lfFaceName, LF_FACESIZE);
  name[LF_FACESIZE] = 0;
  int family = familyOf(name);
  bool bold = lf.lfWeight >= FW_SEMIBOLD;
  bool italic = lf.lfItalic != 0;
  FaceFile* ff = loadFace(fileOf(family, bold, italic), family);
  if (!ff) return nullptr;
  auto* f = new Font;
  f->lf = lf;
  f->face = ff;
  long upem = ff->upem;
  // With 2048 units per em and a cell of 2384, a requested height of 16 gives an em of (32768 +
  // 1192) / 2384 = 14.
  long cell = ff->winAscent + ff->winDescent;
  long h = lf.lfHeight;
  // Negative heights ask for the em size, positive ones for the cell
  // height (ascent plus descent), 0 for the default of 13 pixels.
  long em = h < 0 ? -h : h > 0 ? (cell > 0 ? std::max(1L, (h * upem + cell / 2) / cell) : h) : 13;
  if (em > 4096) em = 4096; // keeps glyph images and products bounded
  f->em = static_cast<int>(em);
  TEXTMETRICA& tm = f->tm;
  // Ascent and descent are rounded up separately, so the height can exceed the one requested: at
  // em 14, 1901 and 483 units of 2048 become 13 and 4 rows, 17 in all.
  tm.tmAscent = scaleCeil(ff->winAscent, em, upem);
  tm.tmDescent = scaleCeil(ff->winDescent, em, upem);
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = tm.tmHeight > em ? tm.tmHeight - em : 0;
  // hheaDescent is negative below the baseline, so subtracting it adds the depth. Only line gap
  // that the win cell has not already taken up becomes leading.
  long gap = ff->lineGap - (cell - (ff->hheaAscent - ff->hheaDescent));
  tm.tmExternalLeading = gap > 0 ? scaleRound(gap, em, upem) : 0;
  tm.tmAveCharWidth = scaleRound(ff->xAvg, em, upem);
  tm.tmMaxCharWidth = scaleRound(ff->advMax, em, upem);
  // Reports the weight of the file in use, not the one requested: 600 comes back as 700.
  tm.tmWeight = bold ? FW_BOLD : FW_NORMAL;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x20;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = italic ? 1 : 0;
  tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  static const BYTE kFamily[] = {FF_SWISS, FF_MODERN, FF_ROMAN};
  // Despite its name, TMPF_FIXED_PITCH marks a variable-pitch font, so a fixed-width face leaves
  // it clear.
  tm.tmPitchAndFamily = static_cast<BYTE>(TMPF_VECTOR | TMPF_TRUETYPE |
                                          (ff->fixed ? 0 : TMPF_FIXED_PITCH) | kFamily[family]);
  tm.tmCharSet = ANSI_CHARSET;
  for (int c = 0; c < 256; ++c)
    f->advance[c] = static_cast<int>(scaleRound(ff->advUnits[c], em, upem));
  f->underlineSize = static_cast<int>(std::max(1L, scaleRound(ff->ulSize, em, upem)));
  f->underlinePos = static_cast<int>(std::max(1L, scaleRound(-ff->ulPos, em, upem)));
  // Pulls the underline up into the descent where there is room: descent 4, thickness 1 and
  // position 4 give position 3.
  if (f->underlinePos + f->underlineSize > tm.tmDescent)
    f->underlinePos =
        static_cast<int>(std::max(1L, static_cast<long>(tm.tmDescent) - f->underlineSize));
  f->strikeSize = static_cast<int>(std::max(1L, scaleRound(ff->soSize, em, upem)));
  f->strikePos = static_cast<int>(scaleRound(ff->soPos, em, upem));
  f->glyphs = glyphCache().take(GlyphKey{ff, f->em, static_cast<long>(lf.lfEscapement)});
  return f;
}

const Glyph& glyphOf(Font* font, unsigned char c) {
  GlyphSet& set = *font->glyphs;
  Glyph& g = set.glyphs[c];
  if (g.ready) return g;
  // Set before the work, so a glyph that fails stays blank and is not tried again.
  g.ready = true;
  FT_Face face = font->face->face;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(font->em)) != 0) return g;
  bool rotated = font->lf.lfEscapement % 3600 != 0;
  if (rotated) {
    // Escapement counts tenths of a degree counter-clockwise; 900 gives the 16.16 matrix 0,
    // -65536, 65536, 0.
    double a = font->lf.lfEscapement * 3.14159265358979323846 / 1800.0;
    FT_Matrix m;
    m.xx = static_cast<FT_Fixed>(std::lround(std::cos(a) * 65536.0));
    m.xy = static_cast<FT_Fixed>(std::lround(-std::sin(a) * 65536.0));
    m.yx = static_cast<FT_Fixed>(std::lround(std::sin(a) * 65536.0));
    m.yy = static_cast<FT_Fixed>(std::lround(std::cos(a) * 65536.0));
    FT_Set_Transform(face, &m, nullptr);
  }
  FT_Error err = FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
  // Reset before the error check, because the transform stays on the shared face and would turn
  // the next unrotated glyph.
  if (rotated) FT_Set_Transform(face, nullptr, nullptr);
  if (err != 0) return g;
  // This bitmap belongs to the face's glyph slot and is replaced by the next load, so the image is
  // copied into runs.
  const FT_Bitmap& bm = face->glyph->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO) return g;
  g.left = face->glyph->bitmap_left;
  g.top = face->glyph->bitmap_top;
  g.w = static_cast<int>(bm.width);
  g.h = static_cast<int>(bm.rows);
  for (int y = 0; y < g.h; ++y) {
    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    auto on = [row](int x) { return (row[x / 8] >> (7 - x % 8)) & 1; };
    // A row with the bits 01101100 becomes the runs [1, 3) and [4, 6).
    for (int x = 0; x < g.w;) {
      if (!on(x)) {
        ++x;
        continue;
      }
      int start = x;
      while (x < g.w && on(x))
        ++x;
      g.runs.push_back(GlyphRun{y, start, x});
    }
  }
  g.runs.shrink_to_fit();
  // This may drop the set from the cache, but the font still holds it, so g stays valid.
  glyphCache().grew(set, g.runs.capacity() * sizeof(GlyphRun));
  return g;
}

void resetFonts() {
  glyphCache().clear(); // its keys name the faces closed here
  for (auto& [path, f] : faces()) {
    FT_Done_Face(f->face);
    delete f;
  }
  faces().clear();
  if (g_lib) FT_Done_FreeType(g_lib);
  g_lib = nullptr;
}

} // namespace bvgdi

using namespace bvgdi;

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return nullptr;
  BV_GDI_LOCK;
  Font* f = newFont(*lf);
  if (!f) return nullptr;
  return static_cast<HFONT>(adopt(f, BvHandleKind::Font));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Compared with 0 before the cast, since 256 cut to a BYTE would read as off.
  lf.lfItalic = static_cast<BYTE>(italic != 0);
  lf.lfUnderline = static_cast<BYTE>(underline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face) {
    // Stopping one byte short leaves the last zero of the cleared record as the terminator.
    std::size_t n = strnlen(face, LF_FACESIZE - 1);
    std::memcpy(lf.lfFaceName, face, n);
  }
  return CreateFontIndirectA(&lf);
}
