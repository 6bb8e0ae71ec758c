// Clear-text encoding and its comma variant: names, " %ld"/" %lu"/" %g"
// numbers, doubled quotes in strings, and a column count for the layout.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cgm/cgm_writer.h"
#include "cgm/writer/encode_text.h"

namespace {

// Most pieces are a few bytes: they go byte by byte into the stream's
// buffer, which costs less than a call through fwrite each.
void put(CgmWriter* w, const char* text, size_t n) {
  // Both branches use the unlocked stdio calls, which take no lock on the stream, so one writer
  // must not be used from two threads at once.
  if (n <= 24) {
    for (size_t i = 0; i < n; ++i)
      putc_unlocked(text[i], w->file);
  } else {
    fwrite_unlocked(text, 1, n, w->file);
  }
  // One byte counts as one column. This stays true as long as no line end passes through here:
  // string() escapes control characters, and newLine() writes its own and resets the count.
  w->column += static_cast<int>(n);
}

void put(CgmWriter* w, const char* text) {
  put(w, text, std::strlen(text));
}

// The number texts below are what " %lu", " %ld", " %lld" and " %g" give;
// each returns its length. Integers are formatted here, as printf would,
// because they are most of what a metafile holds.
constexpr size_t kNumber = 48;

// Writes a space, an optional minus and the decimal digits, and returns the length. No terminating
// zero is written, so callers must pass that length on and not treat the buffer as a C string.
int digitsText(char* out, unsigned long long v, bool negative) {
  char digits[24];
  int n = 0;
  // Digits come out lowest first and are copied back in reverse: 507 is gathered as 7, 0, 5 and
  // written as " 507". The test stands at the end so that 0 still yields one digit.
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  int k = 0;
  out[k++] = ' ';
  if (negative) out[k++] = '-';
  while (n)
    out[k++] = digits[--n];
  return k;
}

int unsignedText(char* out, unsigned long v) {
  return digitsText(out, v, false);
}

int signedText(char* out, long long v) {
  // The magnitude is taken in unsigned arithmetic because negating the smallest long long would
  // overflow; subtracting from 0ULL wraps to the right value for it too.
  const unsigned long long magnitude =
      v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  return digitsText(out, magnitude, v < 0);
}

int realText(char* out, double x) {
  // A clear-text real is a number: never "nan" or "inf".
  return std::snprintf(out, kNumber, " %g", std::isfinite(x) ? x : 0.0);
}

// The unnamed last parameter is the parameter length, which only a binary header needs. A class or
// id without a name writes nothing.
void beginElement(CgmWriter* w, int cls, int id, int) {
  put(w, cgmElementName(cls, id));
}

void unsignedInt(CgmWriter* w, unsigned long v) {
  char buf[kNumber];
  put(w, buf, static_cast<size_t>(unsignedText(buf, v)));
}

void integer(CgmWriter* w, long v) {
  char buf[kNumber];
  put(w, buf, static_cast<size_t>(signedText(buf, v)));
}

void real(CgmWriter* w, double x) {
  char buf[kNumber];
  put(w, buf, static_cast<size_t>(realText(buf, x)));
}

void colorIndex(CgmWriter* w, unsigned long v) {
  unsignedInt(w, v);
}
void index(CgmWriter* w, long v) {
  integer(w, v);
}

void colorComponent(CgmWriter* w, double c) {
  // colourPrec is the byte count less one, so code 0 gives 8 bits and a top of 255, and code 1
  // gives 16 bits and 65535.
  const int bits = 8 * (w->colourPrec + 1);
  const double top = std::ldexp(1.0, bits) - 1.0;
  double v = top * c;
  // Written as a negated test so that a NaN also becomes 0; together with the upper limit this
  // keeps the conversion to an integer in range. The fraction is dropped: 0.5 at 8 bits is 127.5
  // and is written as 127.
  if (!(v > 0)) v = 0;
  if (v > top) v = top;
  unsignedInt(w, static_cast<unsigned long>(v));
}

void rgb(CgmWriter* w, double r, double g, double b) {
  colorComponent(w, r);
  colorComponent(w, g);
  colorComponent(w, b);
}

// A value outside its list writes its number rather than reading past it.
bool inList(const char* const* names, int v) {
  if (!names || v < 0) return false;
  // Each entry up to and including v is tested, so the walk stops at the closing null pointer
  // before it can pass the end. Every list handed in must therefore end in nullptr.
  for (int i = 0; i <= v; ++i)
    if (!names[i]) return false;
  return true;
}

void enumerated(CgmWriter* w, int v, const char* const* names) {
  if (inList(names, v)) {
    put(w, " ", 1);
    put(w, names[v]);
  } else {
    integer(w, v);
  }
}

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Inside a string only the printable characters 0x20 to 0x7E stand as
// themselves; every other octet is written \xHH, and a backslash that would
// read as such an escape is escaped itself. A double quote is doubled.
void string(CgmWriter* w, const char* text) {
  put(w, "\"", 1);
  const char* start = text;
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // The run is written up to and including the quote, and the next run starts at the same quote,
    // which doubles it: a"b goes out as a" and then "b.
    if (c == '"') {
      put(w, start, static_cast<size_t>(p - start + 1));
      start = p; // the quote is written once more
      continue;
    }
    // The tests on p[1] to p[3] run left to right and stop at the first mismatch, so a backslash
    // near the end of the text never reads past the terminating zero. The four characters \x41 are
    // written as \x5Cx41, which reads back as the same four.
    const bool raw =
        c >= 0x20 && c <= 0x7E && !(c == '\\' && p[1] == 'x' && isHex(p[2]) && isHex(p[3]));
    if (raw) continue;
    put(w, start, static_cast<size_t>(p - start));
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", c);
    put(w, escape, 4);
    start = p + 1;
  }
  put(w, start);
  put(w, "\"", 1);
}

// Integer VDC values stay inside the range VDC INTEGER PRECISION declares
// (16 bits: -32768 to 32767), so no coordinate reads outside it.
double clampVdc(const CgmWriter* w, double x) {
  // The code is held to 0 to 3, that is 8 to 32 bits, so the limits below always fit the long long
  // that vdcText converts to. Code 1 gives 2^15 - 1 = 32767 and -32768.
  const int code = w->vdcIntegerPrec < 0 ? 0 : (w->vdcIntegerPrec > 3 ? 3 : w->vdcIntegerPrec);
  const double hi = std::ldexp(1.0, 8 * (code + 1) - 1) - 1.0, lo = -hi - 1.0;
  // Coordinates are cut toward zero, not rounded: 12.9 gives 12 and -12.9 gives -12. NaN becomes
  // 0, and an infinity ends at the nearer limit through the comparisons below.
  double t = std::trunc(x);
  if (std::isnan(t)) return 0;
  if (t > hi) return hi;
  if (t < lo) return lo;
  return t;
}

// The VDC type chooses the form: type 1 is written as a real without a range limit, any other as a
// clamped integer.
int vdcText(char* out, const CgmWriter* w, double x) {
  if (w->vdcType == 1) return realText(out, std::isfinite(x) ? x : 0);
  return signedText(out, static_cast<long long>(clampVdc(w, x)));
}

void vdc(CgmWriter* w, double x) {
  char buf[kNumber];
  put(w, buf, static_cast<size_t>(vdcText(buf, w, x)));
}

void rawText(CgmWriter* w, const char* text) {
  put(w, " ", 1);
  put(w, text);
}

// " ( x , y )", gathered first: a point is written once per vertex.
template <int (*Number)(char*, const CgmWriter*, double)>
void pointOf(CgmWriter* w, double x, double y) {
  // Room for two numbers of kNumber bytes and the six fixed characters around them. A terminating
  // zero left by realText is overwritten by the character that follows it.
  char buf[2 * kNumber + 8];
  int n = 0;
  buf[n++] = ' ';
  buf[n++] = '(';
  n += Number(buf + n, w, x);
  buf[n++] = ' ';
  buf[n++] = ',';
  n += Number(buf + n, w, y);
  buf[n++] = ' ';
  buf[n++] = ')';
  put(w, buf, static_cast<size_t>(n));
}

void point(CgmWriter* w, double x, double y) {
  pointOf<vdcText>(w, x, y);
}

void color(CgmWriter* w, const CgmWriterColour* c) {
  // The call goes through the encoder set and not straight to rgb(), because both text encoders
  // share this function and the comma one must reach commaRgb().
  if (w->colourMode == 1)
    w->encoderSet->rgb(w, c->red, c->green, c->blue);
  else
    colorIndex(w, static_cast<unsigned long>(c->index));
}

int getColumn(CgmWriter* w) {
  return w->column;
}

void padToColumn(CgmWriter* w, int column) {
  static const char spaces[] = "                        ";
  // The gap is filled in pieces of at most the 24 blanks held in spaces: 30 columns take 24 and
  // then 6. put() advances the column, which ends the loop; a line already at or past the column
  // is left alone.
  while (w->column < column) {
    const int gap = column - w->column;
    put(w, spaces, static_cast<size_t>(gap < 24 ? gap : 24));
  }
}

void newLine(CgmWriter* w) {
  putc_unlocked('\n', w->file);
  // Columns count from 1, so padToColumn(w, 8) on a new line writes seven blanks.
  w->column = 1;
}

void endElement(CgmWriter* w) {
  putc_unlocked(';', w->file);
  newLine(w);
}

// Comma variant.
void commaComponent(CgmWriter* w, double c) {
  real(w, c);
}

void commaRgb(CgmWriter* w, double r, double g, double b) {
  real(w, r);
  rawText(w, ",");
  real(w, g);
  rawText(w, ",");
  real(w, b);
}

} // namespace

void cgmTextExactReal(CgmWriter* w, double x) {
  if (!std::isfinite(x)) x = 0;
  char buf[kNumber];
  int n = 0;
  // The fewest digits that read back as the same double.
  for (int digits = 6; digits <= 17; ++digits) {
    // %g would turn 32767.9999847412109375 into 32768; here the loop goes on to 16 digits,
    // 32767.99998474121, which strtod reads back as the same double. 17 digits are enough for
    // every finite double, so the loop ends with an exact text.
    n = std::snprintf(buf, sizeof buf, " %.*g", digits, x);
    if (std::strtod(buf, nullptr) == x) break;
  }
  put(w, buf, static_cast<size_t>(n));
}

// The entries are matched by position to the members of CgmEncoderSet, so both tables must change
// with the order of that struct.
const CgmEncoderSet cgmTextEncoder = {
    beginElement, colorIndex,  colorComponent, rgb,         index,   enumerated,
    integer,      unsignedInt, real,           string,      vdc,     point,
    color,        rawText,     getColumn,      padToColumn, newLine, endElement,
};

// Differs from cgmTextEncoder only in the colour component and the rgb entries.
const CgmEncoderSet cgmCommaEncoder = {
    beginElement, colorIndex,  commaComponent, commaRgb,    index,   enumerated,
    integer,      unsignedInt, real,           string,      vdc,     point,
    color,        rawText,     getColumn,      padToColumn, newLine, endElement,
};

// Returns null for an unknown index, which cgmWriterOpen turns into a failure before it creates a
// file.
const CgmEncoderSet* cgmEncoderSetOf(int encodingIndex) {
  switch (encodingIndex) {
  case CGM_ENCODING_COMMA: return &cgmCommaEncoder;
  case CGM_ENCODING_BINARY: return &cgmBinaryEncoder;
  case CGM_ENCODING_TEXT: return &cgmTextEncoder;
  default: return nullptr;
  }
}

namespace {
// In this table and those below the position is the element id, so an entry may not be dropped or
// inserted without shifting the names after it. Ids without a name hold an empty string.
const char* const class0[] = {"", "BEGMF", "ENDMF", "BEG_PIC", "BEG_PIC_BODY", "END_PIC"};
// Slot 0 is in use here: cgmWriteEndMfDefaults asks for class 1, id 0 to close the defaults block
// in the text forms.
const char* const class1[] = {"END_MF_DEFAULTS", "MF_VERSION",     "MF_DESC",        "VDC_TYPE",
                              "INTEGER_PREC",    "REAL_PREC",      "INDEX_PREC",     "COLR_PREC",
                              "COLR_INDEX_PREC", "MAX_COLR_INDEX", "COLR_VALUE_EXT", "MF_ELEM_LIST",
                              "BEG_MF_DEFAULTS", "FONT_LIST",      "CHAR_SET_LIST",  "CHAR_CODING"};
const char* const class2[] = {
    "",        "SCALE_MODE", "COLR_MODE", "LINE_WIDTH_MODE", "MARKER_SIZE_MODE", "EDGE_WIDTH_MODE",
    "VDC_EXT", "BACK_COLR"};
const char* const class3[] = {
    "", "VDC_INTEGER_PREC", "VDC_REAL_PREC", "AUX_COLR", "TRANSPARENCY", "CLIP_RECT", "CLIP"};
const char* const class4[] = {
    "",           "LINE",          "DISJT_LINE", "MARKER",      "TEXT",
    "RESTR_TEXT", "APND_TEXT",     "POLYGON",    "POLYGON_SET", "CELL_ARRAY",
    "GDP",        "RECT",          "CIRCLE",     "ARC_3_PT",    "ARC_3_PT_CLOSE",
    "ARC_CTR",    "ARC_CTR_CLOSE", "ELLIPSE",    "ELLIP_ARC",   "ELLIP_ARC_CLOSE"};
const char* const class5[] = {"",
                              "LINE_INDEX",
                              "LINE_TYPE",
                              "LINE_WIDTH",
                              "LINE_COLR",
                              "MARKER_INDEX",
                              "MARKER_TYPE",
                              "MARKER_SIZE",
                              "MARKER_COLR",
                              "TEXT_INDEX",
                              "TEXT_FONT_INDEX",
                              "TEXT_PREC",
                              "CHAR_EXPAN",
                              "CHAR_SPACE",
                              "TEXT_COLR",
                              "CHAR_HEIGHT",
                              "CHAR_ORI",
                              "TEXT_PATH",
                              "TEXT_ALIGN",
                              "CHAR_SET_INDEX",
                              "ALT_CHAR_SET_INDEX",
                              "FILL_INDEX",
                              "INT_STYLE",
                              "FILL_COLR",
                              "HATCH_INDEX",
                              "PAT_INDEX",
                              "EDGE_INDEX",
                              "EDGE_TYPE",
                              "EDGE_WIDTH",
                              "EDGE_COLR",
                              "EDGE_VIS",
                              "FILL_REF_PT",
                              "PAT_TABLE",
                              "PAT_SIZE",
                              "COLR_TABLE",
                              "ASF"};
const char* const class6[] = {"", "ESCAPE", "DOMAIN_RING"};
const char* const class7[] = {"", "MESSAGE", "APPL_DATA"};
const char* const setNames[] = {"drawing_set", "drawing_plus"};

// The list length is deduced from the array, so the bound follows a table when it grows. The sign
// is tested before the cast, which would turn a negative id into a huge one.
template <size_t N> const char* pick(const char* const (&list)[N], int id) {
  return id >= 0 && static_cast<size_t>(id) < N ? list[id] : "";
}
} // namespace

const char* cgmElementName(int cls, int id) {
  switch (cls) {
  case 0: return pick(class0, id);
  case 1: return pick(class1, id);
  case 2: return pick(class2, id);
  case 3: return pick(class3, id);
  case 4: return pick(class4, id);
  case 5: return pick(class5, id);
  case 6: return pick(class6, id);
  case 7: return pick(class7, id);
  // Class -1 stands for the shorthand set names, which cgmWriteMfElemList can pass through
  // beginElement like any other class and id.
  case -1: return pick(setNames, id);
  default: return "";
  }
}
