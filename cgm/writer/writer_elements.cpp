// Element operations of the CGM writer: each begins its element with the
// parameter length the binary header needs, hands the parameters to the
// encoder set and ends the element. Precisions change after their element.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bivista/reason.h"
#include "cgm/cgm_writer.h"
#include "cgm/writer/encode_text.h"
#include "cgm/writer/writer_file.h"

namespace {

// One row per real precision code, with the code as position: form (0 floating, 1 fixed), whole
// bits, fraction bits, decimal digits, smallest and largest value. The two bit counts add up to
// the stored size, so codes 0 and 2 take 4 bytes and codes 1 and 3 take 8.
const CgmRealPrecision realRows[4] = {
    {0, 9, 23, 6, -3.4028234663852886e+38, 3.4028234663852886e+38},
    {0, 12, 52, 15, -1.7976931348623157e+308, 1.7976931348623157e+308},
    {1, 16, 16, 5, -32768.9999847412109375, 32767.9999847412109375},
    {1, 32, 32, 9, -2147483649.0, 2147483648.0},
};

// Name lists are indexed by the enumerated value and must end in nullptr, which is where the text
// encoders stop looking.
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
// Both clear-text forms write the parameters of the precision elements.
bool anyText(const CgmWriter* w) {
  return !binary(w);
}

// Size in bytes of a real under a precision code: code 1 has 12 + 52 bits and gives 8. A code
// without a row counts as 4 bytes.
int realBytesOf(int code) {
  const CgmRealPrecision* row = cgmRealPrecision(code);
  return row ? (row->wholeBits + row->fractionBits) / 8 : 4;
}

// The text forms state an integer precision as the lowest and highest value instead of a bit
// count: 16 bits become -32768 and 32767. Sizes other than 1, 2 or 3 bytes get the 32-bit range.
void intRange(CgmWriter* w, int bits) {
  const int bytes = bits / 8;
  long lo = -2147483648L, hi = 2147483647L;
  if (bytes == 1)
    lo = -128, hi = 127;
  else if (bytes == 2)
    lo = -32768, hi = 32767;
  else if (bytes == 3)
    lo = -8388608, hi = 8388607;
  w->encoderSet->integer(w, lo);
  w->encoderSet->rawText(w, ",");
  w->encoderSet->integer(w, hi);
}

// INTEGER_PREC, INDEX_PREC and VDC_INTEGER_PREC share their parameters.
void precisionElement(CgmWriter* w, int cls, int id, int bits) {
  // The length is that of one integer at the precision still in force. The callers store the new
  // precision only after this returns, so the element that announces a change is itself written in
  // the old size.
  w->encoderSet->beginElement(w, cls, id, w->integerBytes);
  if (binary(w))
    w->encoderSet->integer(w, bits);
  else
    intRange(w, bits);
  w->encoderSet->endElement(w);
}

void realPrecisionElement(CgmWriter* w, int cls, int id, int code) {
  const CgmRealPrecision* row = cgmRealPrecision(code);
  // Two integers for the bit counts and two bytes for the enumerated form.
  w->encoderSet->beginElement(w, cls, id, 2 * w->integerBytes + 2);
  if (row && binary(w)) {
    static const char* const forms[] = {"floating", "fixed", nullptr};
    w->encoderSet->enumerated(w, row->form, forms);
    w->encoderSet->integer(w, row->wholeBits);
    w->encoderSet->integer(w, row->fractionBits);
  } else if (row && anyText(w)) {
    // The limits need the exact text: the six digits of %g would round them, and the fixed-point
    // limit just below 32768 would read as 32768.
    cgmTextExactReal(w, row->smallest);
    w->encoderSet->rawText(w, ",");
    cgmTextExactReal(w, row->largest);
    w->encoderSet->rawText(w, ",");
    w->encoderSet->integer(w, row->digits);
  }
  w->encoderSet->endElement(w);
}

// A precision of 0 is written as 0 in every encoding. Otherwise binary takes the bit count and the
// text forms the largest value it can hold, so 8 becomes 255.
void localPrecision(CgmWriter* w, int bits) {
  if (binary(w) || bits == 0)
    w->encoderSet->integer(w, bits);
  else
    w->encoderSet->integer(w, static_cast<long>((1UL << (bits > 31 ? 31 : bits)) - 1));
}

// Turns bits into the stored precision code, 8 to 0, 16 to 1, 24 to 2 and 32 to 3. colorComponent
// and clampVdc in the text encoder add the one back.
int codeOf(int bits) {
  return bits / 8 - 1;
}

// Shared by the elements that are a plain list of points. points holds x and y in turn, 2 * n
// floats.
void pointList(CgmWriter* w, int cls, int id, int n, const float* points) {
  // A negative count or a missing array becomes an empty list, so the element is still begun and
  // ended.
  if (n < 0 || (n > 0 && !points)) n = 0;
  const long long length = 2LL * n * w->vdcBytes;
  // A binary CGM header has five bits for the length; 0 to 30 are real lengths and 31 announces
  // the long form. With 2-byte coordinates 7 points give 28, while 8 give 32 and pass 31. The
  // product is formed in long long so that a large n cannot overflow.
  w->encoderSet->beginElement(w, cls, id, length > 30 ? 31 : static_cast<int>(length));
  for (int i = 0; i < n; ++i) {
    w->encoderSet->newLine(w);
    w->encoderSet->padToColumn(w, 8);
    w->encoderSet->point(w, points[2 * i], points[2 * i + 1]);
  }
  w->encoderSet->endElement(w);
}

void colourElement(CgmWriter* w, int cls, int id, const CgmWriterColour* c) {
  // colourBytes follows the colour mode, so the length agrees with what color() picks: an index or
  // three components.
  w->encoderSet->beginElement(w, cls, id, w->colourBytes);
  w->encoderSet->color(w, c);
  w->encoderSet->endElement(w);
}

void indexElement(CgmWriter* w, int cls, int id, long v) {
  w->encoderSet->beginElement(w, cls, id, w->indexBytes);
  w->encoderSet->index(w, v);
  w->encoderSet->endElement(w);
}

void enumElement(CgmWriter* w, int cls, int id, int v, const char* const* names) {
  w->encoderSet->beginElement(w, cls, id, 2);
  w->encoderSet->enumerated(w, v, names);
  w->encoderSet->endElement(w);
}

void realElement(CgmWriter* w, int cls, int id, double v) {
  w->encoderSet->beginElement(w, cls, id, w->realBytes);
  w->encoderSet->real(w, v);
  w->encoderSet->endElement(w);
}

// mode and bytes must come from the same attribute of the writer. Mode 1 (scaled) writes a real
// factor, mode 0 (abstract) a length in VDC, and bytes has to be the size of that very form.
void widthElement(CgmWriter* w, int cls, int id, int mode, int bytes, double v) {
  w->encoderSet->beginElement(w, cls, id, bytes);
  if (mode == 1)
    w->encoderSet->real(w, v);
  else
    w->encoderSet->vdc(w, v);
  w->encoderSet->endElement(w);
}

// Cell colours row by row: three doubles per cell when direct, else the
// index held in the first double.
void colourList(CgmWriter* w, int nx, int ny, const double* colours, bool padRows) {
  const bool direct = w->colourMode == 1;
  const int perLine = direct ? 5 : 12;
  w->encoderSet->newLine(w);
  w->encoderSet->rawText(w, "(");
  // Cell counts and offsets are kept in long long, since nx * ny can exceed an int.
  const long long cells = static_cast<long long>(nx) * ny;
  const long long rowBytes =
      static_cast<long long>(nx) * (direct ? w->directColourBytes : w->colourIndexBytes);
  for (int row = 0; row < ny; ++row) {
    if (row > 0) {
      w->encoderSet->newLine(w);
      w->encoderSet->padToColumn(w, 3);
    }
    for (int col = 0; col < nx; ++col) {
      // Breaks a long row after 5 direct colours or 12 indices. The test on col avoids a second
      // line break at the start of a row, which has already had its own.
      if (col > 0 && col % perLine == 0) {
        w->encoderSet->newLine(w);
        w->encoderSet->padToColumn(w, 3);
      }
      const long long k = static_cast<long long>(row) * nx + col;
      CgmWriterColour c{};
      if (direct) {
        c.red = colours[3 * k];
        c.green = colours[3 * k + 1];
        c.blue = colours[3 * k + 2];
      } else {
        c.index = static_cast<long>(colours[k]);
      }
      w->encoderSet->color(w, &c);
      // A comma follows each cell but the very last, across row ends too.
      if (k + 1 < cells) w->encoderSet->rawText(w, ",");
    }
    // In binary each row of a cell array starts on an even byte: 3 cells of 1 byte make a row of
    // 3, so one zero byte follows. The last row gets none here.
    if (padRows && binary(w) && row + 1 < ny && (rowBytes & 1)) cgmBinaryByte(w, 0);
  }
  w->encoderSet->rawText(w, ")");
}

} // namespace

// Returns null for a code outside the table. The setters use that to leave the writer unchanged,
// and the pointer otherwise refers to static data the caller must not free.
const CgmRealPrecision* cgmRealPrecision(int code) {
  return code >= 0 && code < 4 ? &realRows[code] : nullptr;
}

// Creates the writer, sets its starting state and writes BEGMF. On failure it returns null with
// the reason recorded; on success the caller owns the writer until cgmWriterClose, which frees it.
CgmWriter* cgmWriterOpen(const char* path, int encodingIndex, const char* name) {
  bvReasonClear(BV_REASON_CGM);
  const CgmEncoderSet* set = cgmEncoderSetOf(encodingIndex);
  if (!path || !*path) {
    bvFail(BV_REASON_CGM, -1, "the metafile has no name");
    return nullptr;
  }
  if (!set) {
    bvFail(BV_REASON_CGM, -1, "the encoding is not one of the three");
    return nullptr;
  }
  // Zeroed memory is part of the starting state: it sets the VDC type to integer, the colour mode
  // to indexed and both colour precisions to code 0, which is 8 bits. These are not assigned again
  // below.
  CgmWriter* w = static_cast<CgmWriter*>(std::calloc(1, sizeof(CgmWriter)));
  if (!w) {
    bvFail(BV_REASON_CGM, -1, "the metafile cannot be created: out of memory");
    return nullptr;
  }
  w->file = cgmWriterCreate(w, path, encodingIndex);
  if (!w->file) {
    // The path may have been stored in the writer before the file failed to open. If it was not,
    // it is still null from calloc and free ignores it.
    std::free(w->path);
    std::free(w);
    return nullptr;
  }
  // A large buffer: elements are many and small.
  std::setvbuf(w->file, nullptr, _IOFBF, 1 << 16);
  w->encoderSet = set;
  w->encodingIndex = encodingIndex;
  // Each precision code and its byte count are kept side by side and must agree: integer code 1
  // with 2 bytes, real code 2 (fixed, 16 + 16 bits) with 4. A wrong pair would put false lengths
  // in the binary headers.
  w->integerPrec = 1;
  w->realPrec = 2;
  w->indexPrec = 1;
  // Mode 1 is scaled, so the three widths are reals and take realBytes, the 4 set below.
  w->lineWidthMode = w->markerSizeMode = w->edgeWidthMode = 1;
  w->vdcIntegerPrec = 1;
  w->vdcRealPrec = 2;
  w->vdcBytes = 2;
  w->integerBytes = 2;
  w->realBytes = 4;
  w->indexBytes = 2;
  // Three components of one byte each. colourBytes starts as the index size because the mode
  // starts as indexed.
  w->directColourBytes = 3;
  w->colourIndexBytes = 1;
  w->colourBytes = 1;
  w->lineWidthBytes = w->markerSizeBytes = w->edgeWidthBytes = 4;
  w->column = 1;
  // -1 means that no element is open; cgmWriterClose ends elements for as long as this is 0 or
  // more.
  w->depth = -1;
  if (!name) name = "";
  // Written last, once the encoder set and sizes are in place and the buffer is installed, since
  // setvbuf has to come before output on the stream. The length is one count byte plus the text.
  w->encoderSet->beginElement(w, 0, 1, len(name) + 1);
  w->encoderSet->string(w, name);
  w->encoderSet->endElement(w);
  return w;
}

// The element functions return nothing and do not check their output, so this is where a caller
// learns of a failed write. The stream's error flag stays set once raised, so asking after many
// elements still finds an early failure. A null writer counts as not failed.
int cgmWriterFailed(CgmWriter* w) {
  if (!w) return 0;
  if (std::ferror(w->file)) cgmWriterFail(w, errno);
  return w->failed;
}

// Writes ENDMF, finishes the file and frees the writer whatever the result, so the pointer must
// not be used afterwards. Null is accepted and gives 0.
int cgmWriterClose(CgmWriter* w) {
  bvReasonClear(BV_REASON_CGM);
  if (!w) return 0;
  // Relies on endElement of the encoder set to lower depth. The text encoders never change depth,
  // so for them it stays at -1 and the loop does not run.
  while (w->depth >= 0)
    w->encoderSet->endElement(w); // a defaults block left open is closed
  w->encoderSet->beginElement(w, 0, 2, 0);
  w->encoderSet->endElement(w);
  // A metafile the disk did not take is not reported as written, nor left
  // under its name.
  const int result = cgmWriterFinish(w);
  std::free(w);
  return result;
}

// name must not be null: its length is taken with strlen, without the replacement by an empty
// string that cgmWriterOpen makes.
void cgmWriteBegPic(CgmWriter* w, const char* name) {
  w->encoderSet->beginElement(w, 0, 3, len(name) + 1);
  w->encoderSet->string(w, name);
  w->encoderSet->endElement(w);
}
void cgmWriteBegPicBody(CgmWriter* w) {
  w->encoderSet->beginElement(w, 0, 4, 0);
  w->encoderSet->endElement(w);
}
void cgmWriteEndPic(CgmWriter* w) {
  w->encoderSet->beginElement(w, 0, 5, 0);
  w->encoderSet->endElement(w);
}

void cgmWriteMfVersion(CgmWriter* w, int version) {
  w->encoderSet->beginElement(w, 1, 1, w->integerBytes);
  w->encoderSet->integer(w, version);
  w->encoderSet->endElement(w);
}

void cgmWriteMfDesc(CgmWriter* w, const char* text) {
  w->encoderSet->beginElement(w, 1, 2, len(text) + 1);
  w->encoderSet->string(w, text);
  w->encoderSet->endElement(w);
}

void cgmWriteVdcType(CgmWriter* w, int type) {
  static const char* const names[] = {"integer", "real", nullptr};
  enumElement(w, 1, 3, type, names);
  // From here on vdc() and point() write the other form, so vdcBytes is recomputed from the
  // precision stored for that type, which may have been set while the type was not in use. Integer
  // code 1 gives 2 bytes and real code 2 gives 4.
  w->vdcType = type;
  w->vdcBytes = type == 1 ? realBytesOf(w->vdcRealPrec) : w->vdcIntegerPrec + 1;
}

void cgmWriteIntegerPrec(CgmWriter* w, int bits) {
  precisionElement(w, 1, 4, bits);
  // Code and byte count change together, and only after the element, whose own parameter still has
  // the old size.
  w->integerPrec = codeOf(bits);
  w->integerBytes = bits / 8;
}

void cgmWriteRealPrec(CgmWriter* w, int code) {
  realPrecisionElement(w, 1, 5, code);
  // An unknown code leaves the precision and all sizes as they were.
  if (!cgmRealPrecision(code)) return;
  w->realPrec = code;
  w->realBytes = realBytesOf(code);
  // Widths in scaled mode are written as reals, so their sizes follow the real precision; those in
  // abstract mode follow the VDC size and are left alone.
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
  w->encoderSet->beginElement(w, 1, 7, w->integerBytes);
  if (binary(w))
    w->encoderSet->integer(w, bits);
  else
    w->encoderSet->integer(w, static_cast<long>((1UL << (bits > 31 ? 31 : bits)) - 1));
  w->encoderSet->endElement(w);
  w->colourPrec = codeOf(bits);
  // Three components at the new size. It is kept even in indexed mode, because the background
  // colour, the colour table and the value extent are written as direct colours in either mode.
  w->directColourBytes = 3 * (bits / 8);
  if (w->colourMode == 1) w->colourBytes = w->directColourBytes;
}

void cgmWriteColrIndexPrec(CgmWriter* w, int bits) {
  w->encoderSet->beginElement(w, 1, 8, w->integerBytes);
  if (binary(w))
    w->encoderSet->integer(w, bits);
  else
    w->encoderSet->integer(w, static_cast<long>((1UL << (bits > 31 ? 31 : bits)) - 1));
  w->encoderSet->endElement(w);
  w->colourIndexPrec = codeOf(bits);
  w->colourIndexBytes = bits / 8;
  // Only indexed mode takes its colour size from the index precision; in direct mode the new size
  // is kept until cgmWriteColrMode needs it.
  if (w->colourMode == 0) w->colourBytes = w->colourIndexBytes;
}

void cgmWriteMaxColrIndex(CgmWriter* w, unsigned long max) {
  w->encoderSet->beginElement(w, 1, 9, w->colourIndexBytes);
  w->encoderSet->colorIndex(w, max);
  w->encoderSet->endElement(w);
}

// Both colours go through rgb, so in clear text they are fractions of the full range: 0 and 1
// become 0 and 255 at 8 bits.
void cgmWriteColrValueExt(CgmWriter* w, const double low[3], const double high[3]) {
  w->encoderSet->beginElement(w, 1, 10, 2 * w->directColourBytes);
  w->encoderSet->rgb(w, low[0], low[1], low[2]);
  w->encoderSet->newLine(w);
  w->encoderSet->padToColumn(w, 15);
  w->encoderSet->rgb(w, high[0], high[1], high[2]);
  w->encoderSet->endElement(w);
}

void cgmWriteMfElemList(CgmWriter* w, int count, const int* classes, const int* ids) {
  if (count < 0) count = 0;
  // 31 asks for the long form at once, because the length of the list is not worked out
  // beforehand.
  w->encoderSet->beginElement(w, 1, 11, 31);
  w->encoderSet->rawText(w, "\"");
  if (binary(w)) w->encoderSet->integer(w, count);
  for (int i = 0; i < count; ++i) {
    if (binary(w)) {
      w->encoderSet->index(w, classes[i]);
      w->encoderSet->index(w, ids[i]);
    } else {
      // Used for the element name alone: in the text forms beginElement writes just that, so no
      // endElement belongs to it. The empty raw text adds the blank between names.
      w->encoderSet->beginElement(w, classes[i], ids[i], 0);
      w->encoderSet->rawText(w, "");
    }
  }
  w->encoderSet->rawText(w, "\"");
  w->encoderSet->endElement(w);
}

void cgmWriteBegMfDefaults(CgmWriter* w) {
  w->encoderSet->beginElement(w, 1, 12, 31);
  // In binary the element stays open, so the default settings written next become its contents.
  // The text forms end it at once and mark the end of the block by a name of its own.
  if (!binary(w)) w->encoderSet->endElement(w);
}

void cgmWriteEndMfDefaults(CgmWriter* w) {
  // Counterpart of cgmWriteBegMfDefaults: the text forms write a separate closing element, while
  // binary only ends the one left open. Call it once for each opened block.
  if (!binary(w)) w->encoderSet->beginElement(w, 1, 0, 0);
  w->encoderSet->endElement(w);
}

void cgmWriteFontList(CgmWriter* w, const char* const* names) {
  w->encoderSet->beginElement(w, 1, 13, 31);
  // The list ends at the first null pointer; a null list gives an element without names.
  for (int i = 0; names && names[i]; ++i) {
    w->encoderSet->newLine(w);
    w->encoderSet->padToColumn(w, 10);
    w->encoderSet->string(w, names[i]);
  }
  w->encoderSet->endElement(w);
}

void cgmWriteScaleMode(CgmWriter* w, int mode, float factor) {
  static const char* const names[] = {"abstract", "metric", nullptr};
  // Two bytes for the mode and four for the factor. The factor is a 32-bit float in binary
  // whatever real precision is set, which is why realBytes plays no part here.
  w->encoderSet->beginElement(w, 2, 1, 6);
  w->encoderSet->enumerated(w, mode, names);
  if (binary(w))
    cgmBinaryFloat32(w, factor);
  else
    w->encoderSet->real(w, factor);
  w->encoderSet->endElement(w);
}

void cgmWriteColrMode(CgmWriter* w, int mode) {
  static const char* const names[] = {"indexed", "direct", nullptr};
  enumElement(w, 2, 2, mode, names);
  w->colourMode = mode;
  // Both sizes have been kept up to date by the precision setters, so switching only selects one.
  // Colours written after this must be given in the new mode.
  w->colourBytes = mode == 1 ? w->directColourBytes : w->colourIndexBytes;
}

namespace {
const char* const widthModes[] = {"abstract", "scaled", nullptr};
}

void cgmWriteLineWidthMode(CgmWriter* w, int mode) {
  enumElement(w, 2, 3, mode, widthModes);
  w->lineWidthMode = mode;
  // Chosen together with the mode, so that widthElement writes as many bytes as the header
  // announces. The marker and edge setters below keep the same pairing.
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
  w->encoderSet->beginElement(w, 2, 6, 4 * w->vdcBytes);
  w->encoderSet->vdc(w, x1);
  w->encoderSet->vdc(w, y1);
  w->encoderSet->vdc(w, x2);
  w->encoderSet->vdc(w, y2);
  w->encoderSet->endElement(w);
}

void cgmWriteBackColr(CgmWriter* w, double r, double g, double b) {
  // The background is given as a direct colour in either mode, hence directColourBytes and rgb
  // instead of colourBytes and color.
  w->encoderSet->beginElement(w, 2, 7, w->directColourBytes);
  w->encoderSet->rgb(w, r, g, b);
  w->encoderSet->endElement(w);
}

void cgmWriteVdcIntegerPrec(CgmWriter* w, int bits) {
  precisionElement(w, 3, 1, bits);
  w->vdcIntegerPrec = codeOf(bits);
  // With a real VDC type only the code is stored; cgmWriteVdcType works out vdcBytes from it if
  // the type changes later. With an integer type the coordinates change size now, and abstract
  // widths with them.
  if (w->vdcType == 0) {
    w->vdcBytes = bits / 8;
    if (w->lineWidthMode == 0) w->lineWidthBytes = w->vdcBytes;
    if (w->markerSizeMode == 0) w->markerSizeBytes = w->vdcBytes;
    if (w->edgeWidthMode == 0) w->edgeWidthBytes = w->vdcBytes;
  }
}

void cgmWriteVdcRealPrec(CgmWriter* w, int code) {
  realPrecisionElement(w, 3, 2, code);
  // Same rule as for the real precision: an unknown code changes nothing. A valid one is
  // remembered even while the VDC type is integer, and alters sizes only when it is real.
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
  w->encoderSet->beginElement(w, 3, 5, 4 * w->vdcBytes);
  w->encoderSet->vdc(w, x1);
  w->encoderSet->vdc(w, y1);
  w->encoderSet->vdc(w, x2);
  w->encoderSet->vdc(w, y2);
  w->encoderSet->endElement(w);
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
// Two opposite corners as x, y, x, y, written as a list of two points.
void cgmWriteRect(CgmWriter* w, const float p[4]) {
  pointList(w, 4, 11, 2, p);
}

// final tells whether more text is to be appended by the caller; it is written only with the last
// piece. A null text is taken as empty.
void cgmWriteText(CgmWriter* w, int final, double x, double y, const char* text) {
  if (!text) text = "";
  size_t left = std::strlen(text);
  // Clear text is cut into pieces of 50 characters; the other encodings
  // are not cut.
  const size_t most = clearText(w) ? 50 : left;
  const size_t first = left > most ? most : left;
  // The first piece, its position, two bytes for the final flag and one for the string's count: 10
  // characters with 2-byte coordinates give 10 + 4 + 3 = 17.
  const long long length = static_cast<long long>(first) + 2LL * w->vdcBytes + 3;
  w->encoderSet->beginElement(w, 4, 4, length > 30 ? 31 : static_cast<int>(length));
  w->encoderSet->point(w, x, y);
  w->encoderSet->newLine(w);
  w->encoderSet->padToColumn(w, 10);
  char piece[51];
  // 120 characters in clear text become TEXT with 50, APND_TEXT with 50 and APND_TEXT with 20; the
  // first two carry NOT_FINAL. In the other encodings most equals left, so the loop never runs and
  // piece, sized for 50 characters and a zero, is not filled.
  while (left > most) {
    std::memcpy(piece, text, most);
    piece[most] = 0;
    w->encoderSet->enumerated(w, 0, finalNames);
    w->encoderSet->string(w, piece);
    w->encoderSet->endElement(w);
    text += most;
    left -= most;
    const size_t next = left > most ? most : left;
    const long long rest = static_cast<long long>(next) + 3;
    w->encoderSet->beginElement(w, 4, 6, rest > 30 ? 31 : static_cast<int>(rest));
  }
  w->encoderSet->enumerated(w, final ? 1 : 0, finalNames);
  w->encoderSet->string(w, text);
  w->encoderSet->endElement(w);
}

void cgmWriteCellArray(CgmWriter* w, const float p[2], const float q[2], const float r[2], int nx,
                       int ny, int precision, const double* colours) {
  // Negative sizes or missing colours become an empty array, so the element keeps its form and
  // nothing is read through colours.
  if (nx < 0 || ny < 0 || !colours) nx = ny = 0;
  w->encoderSet->beginElement(w, 4, 9, 31);
  w->encoderSet->point(w, p[0], p[1]);
  w->encoderSet->point(w, q[0], q[1]);
  w->encoderSet->point(w, r[0], r[1]);
  w->encoderSet->newLine(w);
  w->encoderSet->integer(w, nx);
  w->encoderSet->integer(w, ny);
  localPrecision(w, precision);
  // Only binary names the way the cells are stored, and it is always value 1, packed, which is
  // what colourList writes.
  if (binary(w)) {
    static const char* const modes[] = {"run lenght", "packed", nullptr};
    w->encoderSet->enumerated(w, 1, modes);
  }
  colourList(w, nx, ny, colours, true);
  w->encoderSet->endElement(w);
}

namespace {
// The part both elliptical arcs share: centre, two diameter end points and the start and end
// vectors. Three points and four single values make the ten VDC values counted in the callers'
// lengths.
void ellipHead(CgmWriter* w, const float c[2], const float d1[2], const float d2[2], double sx,
               double sy, double ex, double ey) {
  w->encoderSet->point(w, c[0], c[1]);
  w->encoderSet->point(w, d1[0], d1[1]);
  w->encoderSet->point(w, d2[0], d2[1]);
  w->encoderSet->vdc(w, sx);
  w->encoderSet->vdc(w, sy);
  w->encoderSet->vdc(w, ex);
  w->encoderSet->vdc(w, ey);
}
} // namespace

void cgmWriteEllipArc(CgmWriter* w, const float c[2], const float d1[2], const float d2[2],
                      double sx, double sy, double ex, double ey) {
  const int length = 10 * w->vdcBytes;
  w->encoderSet->beginElement(w, 4, 18, length > 30 ? 31 : length);
  ellipHead(w, c, d1, d2, sx, sy, ex, ey);
  w->encoderSet->endElement(w);
}

void cgmWriteEllipArcClose(CgmWriter* w, const float c[2], const float d1[2], const float d2[2],
                           double sx, double sy, double ex, double ey, int close) {
  static const char* const names[] = {"pie", "chord", nullptr};
  // Ten VDC values and two bytes for the closure: 22 with 2-byte coordinates, while 4-byte ones
  // give 42 and take the long form.
  const int length = 10 * w->vdcBytes + 2;
  w->encoderSet->beginElement(w, 4, 19, length > 30 ? 31 : length);
  ellipHead(w, c, d1, d2, sx, sy, ex, ey);
  w->encoderSet->enumerated(w, close, names);
  w->encoderSet->endElement(w);
}

void cgmWriteLineIndex(CgmWriter* w, long v) {
  indexElement(w, 5, 1, v);
}
void cgmWriteLineType(CgmWriter* w, long v) {
  indexElement(w, 5, 2, v);
}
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
  w->encoderSet->beginElement(w, 5, 15, w->vdcBytes);
  w->encoderSet->vdc(w, v);
  w->encoderSet->endElement(w);
}

namespace {
// Writes two vectors of VDC values on two lines. c1 and c2 are labels between percent signs, which
// clear text treats as comments, so they add nothing to the length.
void twoVectors(CgmWriter* w, int id, const char* c1, const char* c2, double a, double b, double c,
                double d) {
  w->encoderSet->beginElement(w, 5, id, 4 * w->vdcBytes);
  w->encoderSet->rawText(w, c1);
  w->encoderSet->vdc(w, a);
  w->encoderSet->rawText(w, ",");
  w->encoderSet->vdc(w, b);
  w->encoderSet->newLine(w);
  w->encoderSet->padToColumn(w, 8);
  w->encoderSet->rawText(w, c2);
  w->encoderSet->vdc(w, c);
  w->encoderSet->rawText(w, ",");
  w->encoderSet->vdc(w, d);
  w->encoderSet->endElement(w);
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
  // Two enumerated values of two bytes each and two reals: 12 bytes with 4-byte reals.
  w->encoderSet->beginElement(w, 5, 18, 2 * w->realBytes + 4);
  w->encoderSet->enumerated(w, h, hn);
  w->encoderSet->enumerated(w, v, vn);
  w->encoderSet->real(w, ch);
  w->encoderSet->real(w, cv);
  w->encoderSet->endElement(w);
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
  w->encoderSet->beginElement(w, 5, 31, 2 * w->vdcBytes);
  w->encoderSet->point(w, x, y);
  w->encoderSet->endElement(w);
}

void cgmWritePatTable(CgmWriter* w, long index, int nx, int ny, int precision,
                      const double* colours) {
  if (nx < 0 || ny < 0 || !colours) nx = ny = 0;
  w->encoderSet->beginElement(w, 5, 32, 31);
  w->encoderSet->index(w, index);
  w->encoderSet->integer(w, nx);
  w->encoderSet->integer(w, ny);
  localPrecision(w, precision);
  // Pattern rows follow one another without the even-byte padding a cell array has.
  colourList(w, nx, ny, colours, false);
  w->encoderSet->endElement(w);
}

void cgmWritePatSize(CgmWriter* w, double hx, double hy, double wx, double wy) {
  twoVectors(w, 33, "% height %", "% width  %", hx, hy, wx, wy);
}

void cgmWriteColrTable(CgmWriter* w, unsigned long start, int count, const double* colours) {
  if (count < 0 || !colours) count = 0;
  // The length only has to be right up to 30, so counting more than 31 entries is pointless. With
  // 3-byte colours and a 1-byte index 9 entries give 28; 10 give 31 and take the long form.
  const long long length =
      static_cast<long long>(count < 31 ? count : 31) * w->directColourBytes + w->colourIndexBytes;
  w->encoderSet->beginElement(w, 5, 34, length > 30 ? 31 : static_cast<int>(length));
  w->encoderSet->colorIndex(w, start);
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      w->encoderSet->newLine(w);
      w->encoderSet->padToColumn(w, 18);
    }
    // Table entries are always direct colours, three doubles each, whatever the colour mode.
    w->encoderSet->rgb(w, colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]);
  }
  w->encoderSet->endElement(w);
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
  // Each pair is two enumerated values of two bytes, so 7 pairs give 28 and 8 already need the
  // long form.
  const long long length = 4LL * count;
  w->encoderSet->beginElement(w, 5, 35, length > 30 ? 31 : static_cast<int>(length));
  for (int i = 0; i < count; ++i) {
    w->encoderSet->newLine(w);
    w->encoderSet->padToColumn(w, 4);
    w->encoderSet->enumerated(w, types[i], flags);
    w->encoderSet->enumerated(w, values[i], kinds);
  }
  w->encoderSet->endElement(w);
}

void cgmWriteMessage(CgmWriter* w, int action, const char* text) {
  static const char* const names[] = {"NOACTION", "ACTION", nullptr};
  if (!text) text = "";
  // The text, two bytes for the action and one for the string's count: 27 characters give 30, the
  // longest short form.
  const long long length = static_cast<long long>(std::strlen(text)) + 3;
  w->encoderSet->beginElement(w, 7, 1, length > 30 ? 31 : static_cast<int>(length));
  w->encoderSet->enumerated(w, action, names);
  w->encoderSet->string(w, text);
  w->encoderSet->endElement(w);
}
