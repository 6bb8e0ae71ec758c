// Reader of stroke-font text files: an optional name line, the four
// metrics (top, cap, half, bottom), then glyph records (slot, advance, half
// advance, stroke count, and that many strokes "m|l x y") until the end of
// the text or the first item that is not a number. Every value is checked
// before it is used; a font that could draw outside its own records (a zero
// top, a stroke count the text cannot hold, a glyph not starting with a
// move, coordinates beyond a signed byte, strokes past a glyph's count) is
// refused as a whole.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "graphics/text/vectortext.h"

namespace {
constexpr long long kNumberLimit = 1000000000; // magnitude of any value read
constexpr int kStrokeMinChars = 4;             // "m1 2"

struct Reader {
  const char* text;
  size_t size, pos;

  bool atEnd() const { return pos >= size; }
  void skipSpace() {
    while (pos < size && isspace((unsigned char)text[pos]))
      pos++;
  }
  bool numberAhead() {
    skipSpace();
    size_t p = pos;
    if (p < size && (text[p] == '+' || text[p] == '-')) p++;
    return p < size && isdigit((unsigned char)text[p]);
  }
  // An integer after white space; false (position kept) when none or when
  // it is too large to be a font value.
  bool integer(int* value) {
    if (!numberAhead()) return false;
    size_t p = pos;
    bool negative = false;
    if (text[p] == '+' || text[p] == '-') negative = text[p++] == '-';
    long long v = 0;
    while (p < size && isdigit((unsigned char)text[p])) {
      v = v * 10 + (text[p++] - '0');
      if (v > kNumberLimit) return false;
    }
    *value = (int)(negative ? -v : v);
    pos = p;
    return true;
  }
  // A command character after white space, or 0 at the end.
  char command() {
    skipSpace();
    return atEnd() ? 0 : text[pos++];
  }
  // A stroke ("m" or "l" and a number) where a glyph record should begin.
  bool strokeAhead() {
    skipSpace();
    if (atEnd() || (text[pos] != 'm' && text[pos] != 'l')) return false;
    Reader probe = *this;
    probe.pos++;
    return probe.numberAhead();
  }
};

bool readName(Reader* in, char* name, size_t capacity) {
  in->skipSpace();
  if (in->atEnd()) return false;
  if (in->numberAhead()) {
    strcpy(name, "Unknown");
    return true;
  }
  size_t end = in->pos;
  while (end < in->size && in->text[end] != '\n' && in->text[end] != '\0')
    end++;
  size_t n = end - in->pos;
  while (n > 0 && (in->text[in->pos + n - 1] == '\r' || in->text[in->pos + n - 1] == ' '))
    n--;
  if (n >= capacity) n = capacity - 1;
  memcpy(name, in->text + in->pos, n);
  name[n] = '\0';
  in->pos = end;
  return true;
}

bool readGlyph(Reader* in, RzVectorGlyph* glyphs, int slot) {
  int advance, half, count;
  if (!in->integer(&advance) || !in->integer(&half) || !in->integer(&count)) return false;
  if (slot < 0 || slot > 255 || count < 0) return false;
  in->skipSpace();
  const size_t left = in->size - in->pos;
  if ((long long)count * kStrokeMinChars > (long long)left + kStrokeMinChars) return false;
  signed char* strokes = nullptr;
  if (count > 0) {
    strokes = (signed char*)malloc((size_t)count * 3);
    if (!strokes) return false;
  }
  for (int i = 0; i < count; i++) {
    const char c = in->command();
    int x, y;
    const bool valid = (c == 'm' || (c == 'l' && i > 0)) && in->integer(&x) && in->integer(&y) &&
                       x >= -128 && x <= 127 && y >= -128 && y <= 127;
    if (!valid) {
      free(strokes);
      return false;
    }
    strokes[3 * i] = (signed char)c;
    strokes[3 * i + 1] = (signed char)x;
    strokes[3 * i + 2] = (signed char)y;
  }
  RzVectorGlyph& g = glyphs[slot];
  free(const_cast<signed char*>(g.strokes)); // a slot given twice keeps the last
  g.advance = advance;
  g.halfAdvance = half;
  g.strokeCount = count;
  g.strokes = strokes;
  return true;
}
} // namespace

void vtFreeGlyphTable(RzVectorGlyph* glyphs) {
  if (!glyphs) return;
  for (int i = 0; i < 256; i++)
    free(const_cast<signed char*>(glyphs[i].strokes));
  free(glyphs);
}

int vtParseFont(const char* text, size_t size, RzVectorFontData* out) {
  if (!text || !out) return 0;
  Reader in{text, size, 0};
  RzVectorFontData font;
  memset(&font, 0, sizeof font);
  if (!readName(&in, font.name, sizeof font.name)) return 0;
  if (!in.integer(&font.top) || !in.integer(&font.cap) || !in.integer(&font.half) ||
      !in.integer(&font.bottom))
    return 0;
  if (font.top <= 0) return 0; // the font's size: every scale divides by it
  font.glyphs = (RzVectorGlyph*)calloc(256, sizeof(RzVectorGlyph));
  if (!font.glyphs) return 0;
  bool ok = true;
  for (;;) {
    in.skipSpace();
    if (in.atEnd()) break;
    int slot;
    if (!in.integer(&slot)) {
      // A number too large, or a stroke past the last glyph's count, is a
      // fault; any other item ends the glyph records.
      ok = !in.numberAhead() && !in.strokeAhead();
      break;
    }
    if (!readGlyph(&in, font.glyphs, slot)) {
      ok = false;
      break;
    }
  }
  if (ok) {
    *out = font;
    return 1;
  }
  vtFreeGlyphTable(font.glyphs);
  return 0;
}
