// Element operations of the CGM writer: each begins its element with the
// parameter length the binary header needs, hands the parameters to the
// encoder set and ends the element. Precisions change after their element.
#include <cstdlib>
#include <cstring>

#include "cgm/cgm_writer.h"

// Turns each drawing or state call into one CGM element, passed through the encoder set that
// cgmWriterOpen chose, so the same code serves every encoding. The CgmWriter carries the shared
// state: precisions, modes and the byte sizes derived from them. Precision and mode calls update
// those sizes, and later elements read them to compute their header lengths, so the order of calls
// decides how data is sized. A writer starts with cgmWriterOpen, which writes the opening element,
// and ends with cgmWriterClose, which writes the closing one and frees it. The macro needs a
// variable named w in scope.
#define E (w->encoderSet)

namespace {

// The row number is the real precision code used throughout: 0 and 1 are 32 and 64 bit floating
// point, 2 and 3 are 32 and 64 bit fixed point. Whole and fraction bits add up to the full width,
// and the two limits and the digit count are what clear text writes instead of the bit counts.
const CgmRealPrecision realRows[4] = {
    {0, 9, 23, 6, -3.4028234663852886e+38, 3.4028234663852886e+38},
    {0, 12, 52, 15, -1.7976931348623157e+308, 1.7976931348623157e+308},
    {1, 16, 16, 5, -32768.9999847412109375, 32767.9999847412109375},
    {1, 32, 32, 9, -2147483649.0, 2147483648.0},
};

// In these name tables the position is the enumeration value, and a null pointer ends the list.
const char* const offOn[] = {"OFF", "ON", nullptr};
const char* const finalNames[] = {"NOT_FINAL", "   FINAL", nullptr};

int len(const char* t) {
  return static_cast<int>(std::strlen(t));
}
bool binary(const CgmWriter* w) {
  return w->encodingIndex == CGM_ENCODING_BINARY;
}
bool clearText(const CgmWriter* w) {
  return w->encodingIndex == CGM_ENCODING_TEXT;
}

// Storage size from the row: code 0 gives (9 + 23) / 8 = 4 bytes, code 1 gives (12 + 52) / 8 = 8.
// An unknown code counts as 4 bytes.
int realBytesOf(int code) {
  const CgmRealPrecision* row = cgmRealPrecision(code);
  return row ? (row->wholeBits + row->fractionBits) / 8 : 4;
}

// Clear text states a precision as the lowest and highest value rather than a bit count: 16 bits
// become -32768,32767. Widths that do not come to 1, 2 or 3 bytes get the 32 bit range.
void intRange(CgmWriter* w, int bits) {
  const int bytes = bits / 8;
  long lo = -2147483648L, hi = 2147483647L;
  if (bytes == 1)
    lo = -128, hi = 127;
  else if (bytes == 2)
    lo = -32768, hi = 32767;
  else if (bytes == 3)
    lo = -8388608, hi = 8388607;
  E->integer(w, lo);
  E->rawText(w, ",");
  E->integer(w, hi);
}

// INTEGER_PREC, INDEX_PREC and VDC_INTEGER_PREC share their parameters.
void precisionElement(CgmWriter* w, int cls, int id, int bits) {
  // The length uses the integer size still in force, because the callers store the new precision
  // only after this returns.
  E->beginElement(w, cls, id, w->integerBytes);
  if (binary(w))
    E->integer(w, bits);
  else if (clearText(w))
    intRange(w, bits);
  E->endElement(w);
}

// Binary describes the format by form, whole bits and fraction bits; clear text gives the smallest
// value, the largest value and the number of digits.
void realPrecisionElement(CgmWriter* w, int cls, int id, int code) {
  const CgmRealPrecision* row = cgmRealPrecision(code);
  // Two integers plus a two-byte enumeration: 6 bytes while integers take 2.
  E->beginElement(w, cls, id, 2 * w->integerBytes + 2);
  if (row && binary(w)) {
    static const char* const forms[] = {"floating", "fixed", nullptr};
    E->enumerated(w, row->form, forms);
    E->integer(w, row->wholeBits);
    E->integer(w, row->fractionBits);
  } else if (row && clearText(w)) {
    E->real(w, row->smallest);
    E->rawText(w, ",");
    E->real(w, row->largest);
    E->rawText(w, ",");
    E->integer(w, row->digits);
  }
  E->endElement(w);
}

// Precision of the colours inside a single element. Binary takes the bit count, clear text the
// largest value those bits hold, so 8 becomes 255. Zero is written unchanged in either, and the
// shift stops at 31 bits to stay within an unsigned long of 32 bits.
void localPrecision(CgmWriter* w, int bits) {
  if (binary(w) || bits == 0)
    E->integer(w, bits);
  else if (clearText(w))
    E->integer(w, static_cast<long>((1UL << (bits > 31 ? 31 : bits)) - 1));
}

// Integer precisions are remembered as whole bytes less one: 8 bits is 0, 16 is 1, 32 is 3.
// cgmWriteVdcType adds the one back to get bytes.
int codeOf(int bits) {
  return bits / 8 - 1;
}

// Shared by lines, markers, polygons and rectangles; points holds x and y in turn, so 2 * n floats
// are read.
void pointList(CgmWriter* w, int cls, int id, int n, const float* points) {
  // A negative count or a null array still gives an element, but one with no points.
  if (n < 0 || (n > 0 && !points)) n = 0;
  const long long length = 2LL * n * w->vdcBytes;
  // A binary header has room for lengths up to 30, and 31 marks the long form. With 2-byte
  // coordinates 7 points take 28 bytes and fit, while 8 take 32 and pass 31. The product is a long
  // long so that a large n cannot overflow before the test.
  E->beginElement(w, cls, id, length > 30 ? 31 : static_cast<int>(length));
  for (int i = 0; i < n; ++i) {
    E->newLine(w);
    E->padToColumn(w, 8);
    E->point(w, points[2 * i], points[2 * i + 1]);
  }
  E->endElement(w);
}

void colourElement(CgmWriter* w, int cls, int id, const CgmWriterColour* c) {
  // colourBytes is the size for the current colour mode, an index or a full triple; the colour
  // mode and colour precision calls keep it current.
  E->beginElement(w, cls, id, w->colourBytes);
  E->color(w, c);
  E->endElement(w);
}

void indexElement(CgmWriter* w, int cls, int id, long v) {
  E->beginElement(w, cls, id, w->indexBytes);
  E->index(w, v);
  E->endElement(w);
}

void enumElement(CgmWriter* w, int cls, int id, int v, const char* const* names) {
  // Enumerations take two bytes in the binary encoding, whatever the integer precision.
  E->beginElement(w, cls, id, 2);
  E->enumerated(w, v, names);
  E->endElement(w);
}

void realElement(CgmWriter* w, int cls, int id, double v) {
  E->beginElement(w, cls, id, w->realBytes);
  E->real(w, v);
  E->endElement(w);
}

// Mode 1 means a scale factor, written as a real; otherwise the width is a length in VDC units.
// The caller passes the byte count held for the same mode, so length and value agree.
void widthElement(CgmWriter* w, int cls, int id, int mode, int bytes, double v) {
  E->beginElement(w, cls, id, bytes);
  if (mode == 1)
    E->real(w, v);
  else
    E->vdc(w, v);
  E->endElement(w);
}

// Cell colours row by row: three doubles per cell when direct, else the
// index held in the first double.
void colourList(CgmWriter* w, int nx, int ny, const double* colours, bool padRows) {
  const bool direct = w->colourMode == 1;
  // Cells per text line, counted afresh in each row.
  const int perLine = direct ? 5 : 12;
  E->newLine(w);
  E->rawText(w, "(");
  const long long cells = static_cast<long long>(nx) * ny;
  const long long rowBytes =
      static_cast<long long>(nx) * (direct ? w->directColourBytes : w->colourIndexBytes);
  for (int row = 0; row < ny; ++row) {
    if (row > 0) {
      E->newLine(w);
      E->padToColumn(w, 3);
    }
    for (int col = 0; col < nx; ++col) {
      if (col > 0 && col % perLine == 0) {
        E->newLine(w);
        E->padToColumn(w, 3);
      }
      // Cells lie row after row without gaps; a long long index keeps large arrays from
      // overflowing int.
      const long long k = static_cast<long long>(row) * nx + col;
      CgmWriterColour c{};
      if (direct) {
        c.red = colours[3 * k];
        c.green = colours[3 * k + 1];
        c.blue = colours[3 * k + 2];
      } else {
        c.index = static_cast<long>(colours[k]);
      }
      E->color(w, &c);
      // A comma follows each cell but the very last, so rows are joined by commas too.
      if (k + 1 < cells) E->rawText(w, ",");
    }
    // Packed binary rows start on a 16 bit boundary, so a row of odd length gets a zero byte
    // before the next one. Three direct colours of 3 bytes make 9 and need it; the last row gets
    // none here.
    if (padRows && binary(w) && row + 1 < ny && (rowBytes & 1)) cgmBinaryByte(w, 0);
  }
  E->rawText(w, ")");
}

} // namespace

// Null for a code outside 0 to 3. The callers in this group test for it before they use the row.
const CgmRealPrecision* cgmRealPrecision(int code) {
  return code >= 0 && code < 4 ? &realRows[code] : nullptr;
}

CgmWriter* cgmWriterOpen(const char* path, int encodingIndex, const char* name) {
  const CgmEncoderSet* set = cgmEncoderSetOf(encodingIndex);
  if (!path || !set) return nullptr;
  // Zeroed memory supplies the remaining defaults: integer VDC, indexed colour, and no precision
  // code other than those set below.
  CgmWriter* w = static_cast<CgmWriter*>(std::calloc(1, sizeof(CgmWriter)));
  if (!w) return nullptr;
  w->file = std::fopen(path, encodingIndex == CGM_ENCODING_TEXT ? "w" : "w+b");
  if (!w->file) {
    std::free(w);
    return nullptr;
  }
  // A large buffer: elements are many and small.
  std::setvbuf(w->file, nullptr, _IOFBF, 1 << 16);
  w->encoderSet = set;
  w->encodingIndex = encodingIndex;
  // These sizes must match the codes beside them: code 1 is 16 bits, hence 2 bytes, and real code
  // 2 is 32 bit fixed point, hence 4. A reader assumes the standard's defaults until a precision
  // element says otherwise.
  w->integerPrec = 1;
  w->realPrec = 2;
  w->indexPrec = 1;
  // The three width modes start as scaled, which is why their sizes below equal realBytes rather
  // than vdcBytes.
  w->lineWidthMode = w->markerSizeMode = w->edgeWidthMode = 1;
  w->vdcIntegerPrec = 1;
  w->vdcRealPrec = 2;
  w->vdcBytes = 2;
  w->integerBytes = 2;
  w->realBytes = 4;
  w->indexBytes = 2;
  w->directColourBytes = 3;
  w->colourIndexBytes = 1;
  w->colourBytes = 1;
  w->lineWidthBytes = w->markerSizeBytes = w->edgeWidthBytes = 4;
  w->column = 1;
  // Below zero means that no element is open; cgmWriterClose tests this.
  w->depth = -1;
  if (!name) name = "";
  // A string parameter is a count byte followed by its characters, hence the one added: "abc"
  // takes 4.
  E->beginElement(w, 0, 1, len(name) + 1);
  E->string(w, name);
  E->endElement(w);
  return w;
}

// Accepts null and then does nothing. Otherwise the writer is freed, and the pointer must not be
// used again.
int cgmWriterClose(CgmWriter* w) {
  if (!w) return 0;
  while (w->depth >= 0)
    E->endElement(w); // a defaults block left open is closed
  E->beginElement(w, 0, 2, 0);
  E->endElement(w);
  std::fclose(w->file);
  std::free(w);
  return 0;
}

void cgmWriteBegPic(CgmWriter* w, const char* name) {
  E->beginElement(w, 0, 3, len(name) + 1);
  E->string(w, name);
  E->endElement(w);
}
void cgmWriteBegPicBody(CgmWriter* w) {
  E->beginElement(w, 0, 4, 0);
  E->endElement(w);
}
void cgmWriteEndPic(CgmWriter* w) {
  E->beginElement(w, 0, 5, 0);
  E->endElement(w);
}

void cgmWriteMfVersion(CgmWriter* w, int version) {
  E->beginElement(w, 1, 1, w->integerBytes);
  E->integer(w, version);
  E->endElement(w);
}

void cgmWriteMfDesc(CgmWriter* w, const char* text) {
  E->beginElement(w, 1, 2, len(text) + 1);
  E->string(w, text);
  E->endElement(w);
}

void cgmWriteVdcType(CgmWriter* w, int type) {
  static const char* const names[] = {"integer", "real", nullptr};
  enumElement(w, 1, 3, type, names);
  w->vdcType = type;
  // The size comes from the precision last remembered for the chosen type, so precisions may be
  // set before or after the type. With integer code 1 it is 2 bytes.
  w->vdcBytes = type == 1 ? realBytesOf(w->vdcRealPrec) : w->vdcIntegerPrec + 1;
}

// The element itself still goes out in the old precision; only what follows uses the new one.
void cgmWriteIntegerPrec(CgmWriter* w, int bits) {
  precisionElement(w, 1, 4, bits);
  w->integerPrec = codeOf(bits);
  w->integerBytes = bits / 8;
}

void cgmWriteRealPrec(CgmWriter* w, int code) {
  realPrecisionElement(w, 1, 5, code);
  // An unknown code leaves the remembered precision and all sizes as they were.
  if (!cgmRealPrecision(code)) return;
  w->realPrec = code;
  w->realBytes = realBytesOf(code);
  // Only widths in scaled mode are stored as reals; those in abstract mode follow the VDC size
  // instead.
  if (w->lineWidthMode == 1) w->lineWidthBytes = w->realBytes;
  if (w->markerSizeMode == 1) w->markerSizeBytes = w->realBytes;
  if (w->edgeWidthMode == 1) w->edgeWidthBytes = w->realBytes;
}

void cgmWriteIndexPrec(CgmWriter* w, int bits) {
  precisionElement(w, 1, 6, bits);
  w->indexPrec = codeOf(bits);
  w->indexBytes = bits / 8;
}

void cgmWriteColrPrec(CgmWriter* w, int bits) {
  E->beginElement(w, 1, 7, w->integerBytes);
  if (binary(w))
    E->integer(w, bits);
  else if (clearText(w))
    E->integer(w, static_cast<long>((1UL << (bits > 31 ? 31 : bits)) - 1));
  E->endElement(w);
  w->colourPrec = codeOf(bits);
  // Three components per colour: 8 bits give 3 bytes, 16 bits give 6. This size is kept even in
  // indexed mode, since the background colour and the colour table are direct there as well.
  w->directColourBytes = 3 * (bits / 8);
  if (w->colourMode == 1) w->colourBytes = w->directColourBytes;
}

void cgmWriteColrIndexPrec(CgmWriter* w, int bits) {
  E->beginElement(w, 1, 8, w->integerBytes);
  if (binary(w))
    E->integer(w, bits);
  else if (clearText(w))
    E->integer(w, static_cast<long>((1UL << (bits > 31 ? 31 : bits)) - 1));
  E->endElement(w);
  w->colourIndexPrec = codeOf(bits);
  w->colourIndexBytes = bits / 8;
  // Touches the current colour size only in indexed mode; in direct mode the new index size waits
  // for cgmWriteColrMode.
  if (w->colourMode == 0) w->colourBytes = w->colourIndexBytes;
}

void cgmWriteMaxColrIndex(CgmWriter* w, unsigned long max) {
  E->beginElement(w, 1, 9, w->colourIndexBytes);
  E->colorIndex(w, max);
  E->endElement(w);
}

void cgmWriteColrValueExt(CgmWriter* w, const double low[3], const double high[3]) {
  E->beginElement(w, 1, 10, 2 * w->directColourBytes);
  E->rgb(w, low[0], low[1], low[2]);
  E->newLine(w);
  E->padToColumn(w, 15);
  E->rgb(w, high[0], high[1], high[2]);
  E->endElement(w);
}

// Binary lists a count and then class and id pairs as indexes; the other encodings pass each entry
// through beginElement instead.
void cgmWriteMfElemList(CgmWriter* w, int count, const int* classes, const int* ids) {
  if (count < 0) count = 0;
  E->beginElement(w, 1, 11, 31);
  E->rawText(w, "\"");
  if (binary(w)) E->integer(w, count);
  for (int i = 0; i < count; ++i) {
    if (binary(w)) {
      E->index(w, classes[i]);
      E->index(w, ids[i]);
    } else {
      E->beginElement(w, classes[i], ids[i], 0);
      E->rawText(w, "");
    }
  }
  E->rawText(w, "\"");
  E->endElement(w);
}

// In binary the defaults are parameters of this element, so it stays open and the elements written
// next nest inside it. Other encodings end it at once and mark the end of the block with an
// element of its own. Each call needs a matching cgmWriteEndMfDefaults.
void cgmWriteBegMfDefaults(CgmWriter* w) {
  E->beginElement(w, 1, 12, 31);
  if (!binary(w)) E->endElement(w);
}

void cgmWriteEndMfDefaults(CgmWriter* w) {
  if (!binary(w)) E->beginElement(w, 1, 0, 0);
  E->endElement(w);
}

// The array ends at a null pointer; a null array gives an empty list.
void cgmWriteFontList(CgmWriter* w, const char* const* names) {
  E->beginElement(w, 1, 13, 31);
  for (int i = 0; names && names[i]; ++i) {
    E->newLine(w);
    E->padToColumn(w, 10);
    E->string(w, names[i]);
  }
  E->endElement(w);
}

void cgmWriteScaleMode(CgmWriter* w, int mode, float factor) {
  static const char* const names[] = {"abstract", "metric", nullptr};
  // Two bytes for the mode and four for the factor, which binary stores as a 32 bit float whatever
  // the real precision.
  E->beginElement(w, 2, 1, 6);
  E->enumerated(w, mode, names);
  if (binary(w))
    cgmBinaryFloat32(w, factor);
  else
    E->real(w, factor);
  E->endElement(w);
}

void cgmWriteColrMode(CgmWriter* w, int mode) {
  static const char* const names[] = {"indexed", "direct", nullptr};
  enumElement(w, 2, 2, mode, names);
  w->colourMode = mode;
  // Later colour elements take their length from this, so the mode must be written before the
  // colours that depend on it.
  w->colourBytes = mode == 1 ? w->directColourBytes : w->colourIndexBytes;
}

namespace {
const char* const widthModes[] = {"abstract", "scaled", nullptr};
}

void cgmWriteLineWidthMode(CgmWriter* w, int mode) {
  enumElement(w, 2, 3, mode, widthModes);
  w->lineWidthMode = mode;
  w->lineWidthBytes = mode == 1 ? w->realBytes : w->vdcBytes;
}

void cgmWriteMarkerSizeMode(CgmWriter* w, int mode) {
  enumElement(w, 2, 4, mode, widthModes);
  w->markerSizeMode = mode;
  w->markerSizeBytes = mode == 1 ? w->realBytes : w->vdcBytes;
}

void cgmWriteEdgeWidthMode(CgmWriter* w, int mode) {
  enumElement(w, 2, 5, mode, widthModes);
  w->edgeWidthMode = mode;
  w->edgeWidthBytes = mode == 1 ? w->realBytes : w->vdcBytes;
}

void cgmWriteVdcExt(CgmWriter* w, double x1, double y1, double x2, double y2) {
  E->beginElement(w, 2, 6, 4 * w->vdcBytes);
  E->vdc(w, x1);
  E->vdc(w, y1);
  E->vdc(w, x2);
  E->vdc(w, y2);
  E->endElement(w);
}

void cgmWriteBackColr(CgmWriter* w, double r, double g, double b) {
  // Always a direct triple, even in indexed mode, hence directColourBytes rather than colourBytes.
  E->beginElement(w, 2, 7, w->directColourBytes);
  E->rgb(w, r, g, b);
  E->endElement(w);
}

void cgmWriteVdcIntegerPrec(CgmWriter* w, int bits) {
  precisionElement(w, 3, 1, bits);
  w->vdcIntegerPrec = codeOf(bits);
  // While VDCs are real only the code is remembered, and cgmWriteVdcType applies it later.
  // Otherwise the coordinate size changes now, and with it the widths given in VDC units.
  if (w->vdcType == 0) {
    w->vdcBytes = bits / 8;
    if (w->lineWidthMode == 0) w->lineWidthBytes = w->vdcBytes;
    if (w->markerSizeMode == 0) w->markerSizeBytes = w->vdcBytes;
    if (w->edgeWidthMode == 0) w->edgeWidthBytes = w->vdcBytes;
  }
}

void cgmWriteVdcRealPrec(CgmWriter* w, int code) {
  realPrecisionElement(w, 3, 2, code);
  if (!cgmRealPrecision(code)) return;
  w->vdcRealPrec = code;
  if (w->vdcType == 1) {
    w->vdcBytes = realBytesOf(code);
    if (w->lineWidthMode == 0) w->lineWidthBytes = w->vdcBytes;
    if (w->markerSizeMode == 0) w->markerSizeBytes = w->vdcBytes;
    if (w->edgeWidthMode == 0) w->edgeWidthBytes = w->vdcBytes;
  }
}

void cgmWriteAuxColr(CgmWriter* w, const CgmWriterColour* c) {
  colourElement(w, 3, 3, c);
}
void cgmWriteTransparency(CgmWriter* w, int on) {
  enumElement(w, 3, 4, on, offOn);
}

void cgmWriteClipRect(CgmWriter* w, double x1, double y1, double x2, double y2) {
  E->beginElement(w, 3, 5, 4 * w->vdcBytes);
  E->vdc(w, x1);
  E->vdc(w, y1);
  E->vdc(w, x2);
  E->vdc(w, y2);
  E->endElement(w);
}

void cgmWriteClip(CgmWriter* w, int on) {
  enumElement(w, 3, 6, on, offOn);
}

void cgmWriteLine(CgmWriter* w, int n, const float* p) {
  pointList(w, 4, 1, n, p);
}
void cgmWriteMarker(CgmWriter* w, int n, const float* p) {
  pointList(w, 4, 3, n, p);
}
void cgmWritePolygon(CgmWriter* w, int n, const float* p) {
  pointList(w, 4, 7, n, p);
}
// Two opposite corners, sent as a list of two points.
void cgmWriteRect(CgmWriter* w, const float p[4]) {
  pointList(w, 4, 11, 2, p);
}

void cgmWriteText(CgmWriter* w, int final, double x, double y, const char* text) {
  if (!text) text = "";
  size_t left = std::strlen(text);
  // The point, two bytes for the final flag and one for the string's count: "Hi" with 2-byte
  // coordinates gives 2 + 4 + 3 = 9.
  const long long length = static_cast<long long>(left) + 2LL * w->vdcBytes + 3;
  E->beginElement(w, 4, 4, length > 30 ? 31 : static_cast<int>(length));
  E->point(w, x, y);
  E->newLine(w);
  E->padToColumn(w, 10);
  char piece[51];
  if (clearText(w)) {
    // Clear text cuts long strings into pieces of 50, each marked not final and continued by an
    // append text element (class 4, id 6). A string of 120 goes out as 50, 50 and 20, while one of
    // exactly 50 stays whole. The caller's final flag goes on the last piece only.
    while (left > 50) {
      std::memcpy(piece, text, 50);
      piece[50] = 0;
      E->enumerated(w, 0, finalNames);
      E->string(w, piece);
      E->endElement(w);
      text += 50;
      left -= 50;
      const long long rest = static_cast<long long>(left) + 2LL * w->vdcBytes + 1;
      E->beginElement(w, 4, 6, rest > 30 ? 31 : static_cast<int>(rest));
    }
  }
  E->enumerated(w, final ? 1 : 0, finalNames);
  E->string(w, text);
  E->endElement(w);
}

void cgmWriteCellArray(CgmWriter* w, const float p[2], const float q[2], const float r[2], int nx,
                       int ny, int precision, const double* colours) {
  // One bad argument empties the array in both directions, so colourList never reads a null
  // pointer.
  if (nx < 0 || ny < 0 || !colours) nx = ny = 0;
  E->beginElement(w, 4, 9, 31);
  E->point(w, p[0], p[1]);
  E->point(w, q[0], q[1]);
  E->point(w, r[0], r[1]);
  E->newLine(w);
  E->integer(w, nx);
  E->integer(w, ny);
  localPrecision(w, precision);
  if (binary(w)) {
    static const char* const modes[] = {"run lenght", "packed", nullptr};
    // Value 1 declares the packed form, matching the cell by cell output and row padding of
    // colourList. Only binary has this parameter.
    E->enumerated(w, 1, modes);
  }
  colourList(w, nx, ny, colours, true);
  E->endElement(w);
}

namespace {
// Centre, two diameter end points, then the start and end vectors: ten VDC values, the 10 *
// vdcBytes both callers count.
void ellipHead(CgmWriter* w, const float c[2], const float d1[2], const float d2[2], double sx,
               double sy, double ex, double ey) {
  E->point(w, c[0], c[1]);
  E->point(w, d1[0], d1[1]);
  E->point(w, d2[0], d2[1]);
  E->vdc(w, sx);
  E->vdc(w, sy);
  E->vdc(w, ex);
  E->vdc(w, ey);
}
} // namespace

void cgmWriteEllipArc(CgmWriter* w, const float c[2], const float d1[2], const float d2[2],
                      double sx, double sy, double ex, double ey) {
  const int length = 10 * w->vdcBytes;
  E->beginElement(w, 4, 18, length > 30 ? 31 : length);
  ellipHead(w, c, d1, d2, sx, sy, ex, ey);
  E->endElement(w);
}

void cgmWriteEllipArcClose(CgmWriter* w, const float c[2], const float d1[2], const float d2[2],
                           double sx, double sy, double ex, double ey, int close) {
  static const char* const names[] = {"pie", "chord", nullptr};
  // The closing type adds two bytes: 22 with 2-byte coordinates. With 4-byte ones the 42 passes
  // the short limit and becomes 31.
  const int length = 10 * w->vdcBytes + 2;
  E->beginElement(w, 4, 19, length > 30 ? 31 : length);
  ellipHead(w, c, d1, d2, sx, sy, ex, ey);
  E->enumerated(w, close, names);
  E->endElement(w);
}

void cgmWriteLineIndex(CgmWriter* w, long v) {
  indexElement(w, 5, 1, v);
}
void cgmWriteLineType(CgmWriter* w, long v) {
  indexElement(w, 5, 2, v);
}
// The value is read as a scale factor or a VDC length by the mode set last, so
// cgmWriteLineWidthMode has to come first.
void cgmWriteLineWidth(CgmWriter* w, double v) {
  widthElement(w, 5, 3, w->lineWidthMode, w->lineWidthBytes, v);
}
void cgmWriteLineColr(CgmWriter* w, const CgmWriterColour* c) {
  colourElement(w, 5, 4, c);
}
void cgmWriteMarkerIndex(CgmWriter* w, long v) {
  indexElement(w, 5, 5, v);
}
void cgmWriteMarkerType(CgmWriter* w, long v) {
  indexElement(w, 5, 6, v);
}
void cgmWriteMarkerSize(CgmWriter* w, double v) {
  widthElement(w, 5, 7, w->markerSizeMode, w->markerSizeBytes, v);
}
void cgmWriteMarkerColr(CgmWriter* w, const CgmWriterColour* c) {
  colourElement(w, 5, 8, c);
}
void cgmWriteTextIndex(CgmWriter* w, long v) {
  indexElement(w, 5, 9, v);
}
void cgmWriteTextFontIndex(CgmWriter* w, long v) {
  indexElement(w, 5, 10, v);
}
void cgmWriteTextPrec(CgmWriter* w, int v) {
  static const char* const names[] = {"STRING", "CHAR", "STROKE", nullptr};
  enumElement(w, 5, 11, v, names);
}
void cgmWriteCharExpan(CgmWriter* w, double v) {
  realElement(w, 5, 12, v);
}
void cgmWriteCharSpace(CgmWriter* w, double v) {
  realElement(w, 5, 13, v);
}
void cgmWriteTextColr(CgmWriter* w, const CgmWriterColour* c) {
  colourElement(w, 5, 14, c);
}
void cgmWriteCharHeight(CgmWriter* w, double v) {
  E->beginElement(w, 5, 15, w->vdcBytes);
  E->vdc(w, v);
  E->endElement(w);
}

namespace {
// Writes two VDC pairs in class 5. The labels between percent signs are comments in clear text,
// and the length counts only the four values.
void twoVectors(CgmWriter* w, int id, const char* c1, const char* c2, double a, double b, double c,
                double d) {
  E->beginElement(w, 5, id, 4 * w->vdcBytes);
  E->rawText(w, c1);
  E->vdc(w, a);
  E->rawText(w, ",");
  E->vdc(w, b);
  E->newLine(w);
  E->padToColumn(w, 8);
  E->rawText(w, c2);
  E->vdc(w, c);
  E->rawText(w, ",");
  E->vdc(w, d);
  E->endElement(w);
}
} // namespace

void cgmWriteCharOri(CgmWriter* w, double ux, double uy, double bx, double by) {
  twoVectors(w, 16, "% char up   %", "% char base %", ux, uy, bx, by);
}
void cgmWriteTextPath(CgmWriter* w, int v) {
  static const char* const names[] = {"RIGHT", "LEFT", "UP", "DOWN", nullptr};
  enumElement(w, 5, 17, v, names);
}
void cgmWriteTextAlign(CgmWriter* w, int h, int v, double ch, double cv) {
  static const char* const hn[] = {"NORMHORIZ", "LEFT", "CTR", "RIGHT", "CONTHORIZ", nullptr};
  static const char* const vn[] = {"NORMVERT", "TOP",    "CAP",      "HALF",
                                   "BASE",     "BOTTOM", "CONTVERT", nullptr};
  // Two enumerations of 2 bytes and two reals: 12 bytes with 4-byte reals.
  E->beginElement(w, 5, 18, 2 * w->realBytes + 4);
  E->enumerated(w, h, hn);
  E->enumerated(w, v, vn);
  E->real(w, ch);
  E->real(w, cv);
  E->endElement(w);
}
void cgmWriteFillIndex(CgmWriter* w, long v) {
  indexElement(w, 5, 21, v);
}
void cgmWriteIntStyle(CgmWriter* w, int v) {
  static const char* const names[] = {"HOLLOW", "SOLID", "PAT", "HATCH", "EMPTY", nullptr};
  enumElement(w, 5, 22, v, names);
}
void cgmWriteFillColr(CgmWriter* w, const CgmWriterColour* c) {
  colourElement(w, 5, 23, c);
}
void cgmWriteHatchIndex(CgmWriter* w, long v) {
  indexElement(w, 5, 24, v);
}
void cgmWritePatIndex(CgmWriter* w, long v) {
  indexElement(w, 5, 25, v);
}
void cgmWriteEdgeWidth(CgmWriter* w, double v) {
  widthElement(w, 5, 28, w->edgeWidthMode, w->edgeWidthBytes, v);
}
void cgmWriteEdgeColr(CgmWriter* w, const CgmWriterColour* c) {
  colourElement(w, 5, 29, c);
}
void cgmWriteEdgeVis(CgmWriter* w, int on) {
  enumElement(w, 5, 30, on, offOn);
}
void cgmWriteFillRefPt(CgmWriter* w, double x, double y) {
  E->beginElement(w, 5, 31, 2 * w->vdcBytes);
  E->point(w, x, y);
  E->endElement(w);
}

void cgmWritePatTable(CgmWriter* w, long index, int nx, int ny, int precision,
                      const double* colours) {
  if (nx < 0 || ny < 0 || !colours) nx = ny = 0;
  E->beginElement(w, 5, 32, 31);
  E->index(w, index);
  E->integer(w, nx);
  E->integer(w, ny);
  localPrecision(w, precision);
  // Unlike a cell array, the rows follow one another without padding.
  colourList(w, nx, ny, colours, false);
  E->endElement(w);
}

void cgmWritePatSize(CgmWriter* w, double hx, double hy, double wx, double wy) {
  twoVectors(w, 33, "% height %", "% width  %", hx, hy, wx, wy);
}

void cgmWriteColrTable(CgmWriter* w, unsigned long start, int count, const double* colours) {
  if (count < 0 || !colours) count = 0;
  const long long length =
      static_cast<long long>(count < 31 ? count : 31) * w->directColourBytes + w->colourIndexBytes;
  E->beginElement(w, 5, 34, length > 30 ? 31 : static_cast<int>(length));
  E->colorIndex(w, start);
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      E->newLine(w);
      E->padToColumn(w, 18);
    }
    E->rgb(w, colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]);
  }
  E->endElement(w);
}

void cgmWriteAsf(CgmWriter* w, int count, const int* types, const int* values) {
  static const char* const flags[] = {
      "LINE_TYPE",   "LINE_WIDTH",      "LINE_COLR", "MARKER_TYPE", "MARKER_SIZE",
      "MARKER_COLR", "TEXT_FONT_INDEX", "TEXT_PREC", "CHAR_EXP",    "CHAR_SPACE",
      "TEXT_COLR",   "INT_STYLE",       "FILL_COLR", "HATCH_INDEX", "PAT_INDEX",
      "EDGE_TYPE",   "EDGE_WIDTH",      "EDGE_COLR", "ALL",         "ALL_LINE",
      "ALL_MARKER",  "ALL_TEXT",        "ALL_FILL",  "ALL_EDGE",    nullptr};
  static const char* const kinds[] = {"INDIV", "BUNDLED", nullptr};
  if (count < 0 || !types || !values) count = 0;
  // Each pair is two enumerations of 2 bytes, so 7 pairs (28 bytes) still fit the short header and
  // 8 do not.
  const long long length = 4LL * count;
  E->beginElement(w, 5, 35, length > 30 ? 31 : static_cast<int>(length));
  for (int i = 0; i < count; ++i) {
    E->newLine(w);
    E->padToColumn(w, 4);
    E->enumerated(w, types[i], flags);
    E->enumerated(w, values[i], kinds);
  }
  E->endElement(w);
}

void cgmWriteMessage(CgmWriter* w, int action, const char* text) {
  static const char* const names[] = {"NOACTION", "ACTION", nullptr};
  if (!text) text = "";
  // Two bytes for the action flag and one for the string's count; a null text is written as an
  // empty string.
  const long long length = static_cast<long long>(std::strlen(text)) + 3;
  E->beginElement(w, 7, 1, length > 30 ? 31 : static_cast<int>(length));
  E->enumerated(w, action, names);
  E->string(w, text);
  E->endElement(w);
}
