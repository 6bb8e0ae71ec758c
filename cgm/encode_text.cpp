// Clear-text encoding and its comma variant: names, " %ld"/" %lu"/" %g"
// numbers, doubled quotes in strings, and a column count for the layout.
#include <cmath>
#include <cstring>

#include "cgm/cgm_writer.h"

namespace {

// Adds the bytes written to the column, which padToColumn relies on. Code that writes to the file
// without put has to update the column itself, as string and padToColumn do.
void put(CgmWriter* w, const char* text) {
  const size_t n = std::strlen(text);
  fwrite_unlocked(text, 1, n, w->file);
  w->column += static_cast<int>(n);
}

// The last argument is ignored and exists to fit the signature in the encoder table. No space
// follows the name, since the numbers bring their own leading one.
void beginElement(CgmWriter* w, int cls, int id, int) {
  put(w, cgmElementName(cls, id));
}

void unsignedInt(CgmWriter* w, unsigned long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, " %lu", v);
  put(w, buf);
}

void integer(CgmWriter* w, long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, " %ld", v);
  put(w, buf);
}

// %g keeps six significant digits, so 1234567.0 comes out as 1.23457e+06.
void real(CgmWriter* w, double x) {
  char buf[48];
  std::snprintf(buf, sizeof buf, " %g", x);
  put(w, buf);
}

void colorIndex(CgmWriter* w, unsigned long v) {
  unsignedInt(w, v);
}
void index(CgmWriter* w, long v) {
  integer(w, v);
}

// Scales a 0 to 1 component to the full range of the colour precision, where colourPrec 0 means 8
// bits and 3 means 32. With 8 bits, top is 255 and 0.5 gives 127.5, written as 127.
void colorComponent(CgmWriter* w, double c) {
  const int bits = 8 * (w->colourPrec + 1);
  const double top = std::ldexp(1.0, bits) - 1.0;
  double v = top * c;
  // Written as a negated test so that NaN becomes 0 too; converting NaN to an integer would be
  // undefined.
  if (!(v > 0)) v = 0;
  if (v > top) v = top;
  unsignedInt(w, static_cast<unsigned long>(v));
}

void rgb(CgmWriter* w, double r, double g, double b) {
  colorComponent(w, r);
  colorComponent(w, g);
  colorComponent(w, b);
}

// The list must end with a null pointer. A null list counts as empty, which makes enumerated write
// the number.
int nameCount(const char* const* names) {
  int n = 0;
  while (names && names[n])
    ++n;
  return n;
}

void enumerated(CgmWriter* w, int v, const char* const* names) {
  // A value outside its list writes its number rather than reading past it.
  if (v >= 0 && v < nameCount(names)) {
    put(w, " ");
    put(w, names[v]);
  } else {
    integer(w, v);
  }
}

// Writes the text in runs, each ending with a quote that then also starts the next run. For a"b
// the loop writes a" and the last put writes "b, giving "a""b" with the outer quotes.
void string(CgmWriter* w, const char* text) {
  put(w, "\"");
  const char* start = text;
  for (const char* p = text; *p; ++p) {
    if (*p == '"') {
      fwrite_unlocked(start, 1, static_cast<size_t>(p - start + 1), w->file);
      w->column += static_cast<int>(p - start + 1);
      start = p; // the quote is written once more
    }
  }
  put(w, start);
  put(w, "\"");
}

// Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN becomes 0 and the rest is held to
// the 32-bit range, which keeps the cast to long in vdc defined even where long has 32 bits.
double clampInt(double x) {
  double t = std::trunc(x);
  if (std::isnan(t)) return 0;
  if (t > 2147483647.0) return 2147483647.0;
  if (t < -2147483648.0) return -2147483648.0;
  return t;
}

void vdc(CgmWriter* w, double x) {
  if (w->vdcType == 1)
    real(w, x);
  else
    integer(w, static_cast<long>(clampInt(x)));
}

void rawText(CgmWriter* w, const char* text) {
  put(w, " ");
  put(w, text);
}

// Coordinates go through the writer's encoder set, not straight to vdc, so the comma variant can
// share this function and still use commaVdc. Integer coordinates 3 and 4 give " ( 3 , 4 )".
void point(CgmWriter* w, double x, double y) {
  rawText(w, "(");
  w->encoderSet->vdc(w, x);
  rawText(w, ",");
  w->encoderSet->vdc(w, y);
  rawText(w, ")");
}

// Colour mode 1 writes the components through the active set, which differs between the two
// variants; any other mode writes the index.
void color(CgmWriter* w, const CgmWriterColour* c) {
  if (w->colourMode == 1)
    w->encoderSet->rgb(w, c->red, c->green, c->blue);
  else
    colorIndex(w, static_cast<unsigned long>(c->index));
}

int getColumn(CgmWriter* w) {
  return w->column;
}

// Writes nothing if the column is already reached or passed, so long text is never cut.
void padToColumn(CgmWriter* w, int column) {
  while (w->column < column) {
    putc_unlocked(' ', w->file);
    w->column += 1;
  }
}

// Columns count from 1 and name the position of the next character: padding to column 5 right
// after a new line writes four spaces.
void newLine(CgmWriter* w) {
  putc_unlocked('\n', w->file);
  w->column = 1;
}

// The semicolon need not be counted, because newLine resets the column at once.
void endElement(CgmWriter* w) {
  putc_unlocked(';', w->file);
  newLine(w);
}

// Comma variant.
void commaComponent(CgmWriter* w, double c) {
  // Written as the plain real, without scaling by the colour precision: 0.5 stays " 0.5", where
  // the other variant writes " 127" at 8 bits.
  real(w, c);
}

void commaRgb(CgmWriter* w, double r, double g, double b) {
  real(w, r);
  rawText(w, ",");
  real(w, g);
  rawText(w, ",");
  real(w, b);
}

void commaVdc(CgmWriter* w, double x) {
  if (w->vdcType == 1) {
    real(w, x);
    return;
  }
  // Truncated without clamping, in 64 bits so the conversion itself is defined.
  double t = std::trunc(x);
  // The limit lies just below 2^63, about 9.223e18, so the cast to long long cannot overflow.
  // Infinities take the limit of their sign and NaN, which fails both comparisons, becomes 0. A
  // value of 3e9 is written in full here, whereas vdc would stop at 2147483647.
  if (std::isnan(t) || t > 9.2e18 || t < -9.2e18) t = t > 0 ? 9.2e18 : (t < 0 ? -9.2e18 : 0);
  char buf[32];
  std::snprintf(buf, sizeof buf, " %lld", static_cast<long long>(t));
  put(w, buf);
}

} // namespace

// The initialisers are positional and must follow the member order of CgmEncoderSet. Several
// functions share a signature, such as integer and index, so swapping them would still compile.
const CgmEncoderSet cgmTextEncoder = {
    beginElement, colorIndex,  colorComponent, rgb,         index,   enumerated,
    integer,      unsignedInt, real,           string,      vdc,     point,
    color,        rawText,     getColumn,      padToColumn, newLine, endElement,
};

// Differs from the text set in three entries only: colour component, rgb and vdc.
const CgmEncoderSet cgmCommaEncoder = {
    beginElement, colorIndex,  commaComponent, commaRgb,    index,    enumerated,
    integer,      unsignedInt, real,           string,      commaVdc, point,
    color,        rawText,     getColumn,      padToColumn, newLine,  endElement,
};

// An unknown index yields a null pointer, which callers must check before using the set.
const CgmEncoderSet* cgmEncoderSetOf(int encodingIndex) {
  switch (encodingIndex) {
  case CGM_ENCODING_COMMA: return &cgmCommaEncoder;
  case CGM_ENCODING_BINARY: return &cgmBinaryEncoder;
  case CGM_ENCODING_TEXT: return &cgmTextEncoder;
  default: return nullptr;
  }
}

namespace {
// In these lists the position is the element id, so a new name must go at its id. An empty string
// fills slot 0 where no name belongs to it.
const char* const class0[] = {"", "BEGMF", "ENDMF", "BEG_PIC", "BEG_PIC_BODY", "END_PIC"};
// Unlike the other class lists, this one has a real name at id 0.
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
// Reached through the pseudo class -1 in cgmElementName.
const char* const setNames[] = {"drawing_set", "drawing_plus"};

// N is deduced from the array, so the bound follows the list when names are added. The sign is
// tested before the cast, which would turn -1 into a huge index.
template <size_t N> const char* pick(const char* const (&list)[N], int id) {
  return id >= 0 && static_cast<size_t>(id) < N ? list[id] : "";
}
} // namespace

// Unknown classes and ids give an empty string, never null, so beginElement can pass the result
// straight to put and simply writes nothing.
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
  case -1: return pick(setNames, id);
  default: return "";
  }
}
