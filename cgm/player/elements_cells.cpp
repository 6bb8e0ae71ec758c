// Cell arrays, pattern tables and colour tables: the elements whose sizes
// come from the file. A cell count is checked in 64 bits, capped, and held
// against the data that must hold the cells before anything is allocated.
#include <cstdlib>

#include "cgm/player/elements_handlers.h"
#include "cgm/player/reader_binary.h"
#include "cgm/player/reader_text.h"

namespace {

// Bits one packed cell takes at a local precision; 0 for a precision the
// encoding does not have.
int64_t bitsPerCell(int32_t precision) {
  // The result is for a whole cell, so a direct colour counts its three components: precision 8
  // gives 24 bits in direct mode and 8 in indexed mode.
  int64_t bits;
  switch (precision) {
  case 0:
    // Local precision 0 falls back on the metafile's own precision, which is held as a code, so it
    // goes through a byte count: one byte per component gives 8 bits, or 24 for a direct cell.
    bits = 8 * cgmBinBytesOfCode(cgmPlayer.colourMode == 1 ? cgmPlayer.colourPrec
                                                           : cgmPlayer.colourIndexPrec);
    break;
  case 1:
  case 2:
  case 4:
  case 8:
  case 16:
  case 24:
  case 32: bits = precision; break;
  default: return 0;
  }
  return cgmPlayer.colourMode == 1 ? bits * 3 : bits;
}

int64_t paramBytesLeft() {
  // Widened before subtracting, and a position past the end counts as nothing left, so the
  // callers' size checks never see a negative amount.
  const int64_t left = static_cast<int64_t>(cgmPlayer.paramLength) - cgmPlayer.paramPos;
  return left > 0 ? left : 0;
}

int64_t fileBytesLeft() {
  // When the position cannot be told the answer is 0, which makes the callers refuse a table with
  // cells in it.
  const long pos = ftell(cgmPlayer.file);
  return pos < 0 ? 0 : cgmPlayer.fileSize - pos;
}

// Every cell read by colour selection mode, optionally in parentheses.
int readTextColours(CgmColour* cells, int64_t count) {
  cgmTxtGetParen();
  for (int64_t i = 0; i < count; ++i) {
    cells[i] = {0, 0, 0};
    if (cgmTxtGetColor(&cells[i])) return 1;
    cgmTxtGetParen();
  }
  return 0;
}

// Aligns the next row of a binary cell array on 16 bits of the data.
int alignRow(int32_t start) {
  // The offset is counted from the row's own start, not the element's: a row from position 7 to 10
  // took 3 bytes, so one pad byte is read.
  unsigned char pad;
  if (((cgmPlayer.paramPos - start) & 1) != 0) return cgmBinGetByte(&pad);
  return 0;
}

int readPackedRow(CgmColour* row, int32_t nx, int32_t precision) {
  for (int32_t x = 0; x < nx; ++x) {
    row[x] = {0, 0, 0};
    if (cgmBinGetPackedColor(precision, &row[x])) return 1;
  }
  return 0;
}

int readRunRow(const CgmSource& s, CgmColour* row, int32_t nx, int32_t precision) {
  // Each turn reads a count and a colour, even when the count fills nothing. With nx 10 and 8
  // cells filled, a run of 5 is cut to 2 and the row ends.
  int32_t filled = 0;
  while (filled < nx) {
    int32_t run;
    CgmColour c = {0, 0, 0};
    if (s.integer(&run) || cgmBinGetPackedColor(precision, &c)) return 1;
    // A run never reaches past the row, and a count below 1 fills nothing.
    const int64_t take = run < 0 ? 0 : (run > nx - filled ? nx - filled : run);
    for (int64_t i = 0; i < take; ++i)
      row[filled + i] = c;
    filled += static_cast<int32_t>(take);
  }
  return 0;
}

int binaryCells(const CgmSource& s, CgmColour* cells, int32_t nx, int32_t ny, int32_t precision,
                int16_t mode) {
  CgmPlayer& p = cgmPlayer;
  for (int32_t y = 0; y < ny; ++y) {
    const int32_t start = p.paramPos;
    // Every row starts on a fresh byte, so bits left over from the row before are dropped.
    p.bitPos = 0;
    CgmColour* row = cells + static_cast<int64_t>(y) * nx;
    if (mode == 1 ? readPackedRow(row, nx, precision) : readRunRow(s, row, nx, precision)) return 1;
    // The last row is not padded here, since no row follows that would need the alignment.
    if (y < ny - 1 && alignRow(start)) return 1;
    cgmReportProgress();
  }
  return 0;
}

} // namespace

int cgmHandleCellArray(const CgmElement&, const CgmSource& s) {
  CgmPoint P, Q, R;
  int32_t nx, ny, precision;
  // Only the binary form carries the representation mode; 1 means packed cells, and any other
  // value is read as runs.
  int16_t mode = 1;
  if (s.point(&P) || s.point(&Q) || s.point(&R) || s.integer(&nx) || s.integer(&ny) ||
      s.integer(&precision))
    return 1;
  if (s.encoding == 1 && s.enumerated(&mode, nullptr)) return 1;
  const int64_t count = cgmCellCount(nx, ny);
  if (count < 0) return 1;
  if (s.encoding == 1) {
    // For example, 100 x 100 direct cells at precision 8 need 240000 bits, so fewer than 30000
    // bytes left refuses the array before the allocation.
    const int64_t bits = bitsPerCell(precision);
    if (bits == 0) return 1;
    // Packed cells must all be in the data; run-length rows need a run each.
    if (mode == 1 ? count * bits > paramBytesLeft() * 8 : ny > paramBytesLeft()) return 1;
  } else if (count > fileBytesLeft()) {
    return 1;
  }
  CgmColour* cells =
      static_cast<CgmColour*>(std::malloc(static_cast<size_t>(count) * sizeof(CgmColour)));
  if (!cells) return 1;
  int result;
  if (s.encoding == 1) {
    result = binaryCells(s, cells, nx, ny, precision, mode);
  } else {
    result = 0;
    cgmTxtGetParen();
    for (int32_t y = 0; y < ny && result == 0; ++y) {
      result = readTextColours(cells + static_cast<int64_t>(y) * nx, nx);
      cgmReportProgress();
    }
  }
  // Nothing is drawn unless every cell was read. The element's end is checked after drawing, so a
  // failure there is returned with the array already on the canvas.
  if (result == 0) {
    if (cgmPlayer.colourMode == 0) cgmResolveIndexedCells(cells, count);
    cgmDrawCellArray(P, Q, R, nx, ny, precision, cells);
    result = s.end();
  }
  std::free(cells);
  return result;
}

// Unlike a cell array, the binary cells run on from row to row without padding, so the bit
// position is reset just once. Indexed cells are stored as read, not resolved here.
int cgmHandlePatTable(const CgmElement&, const CgmSource& s) {
  int32_t index, nx, ny, precision;
  if (s.index(&index) || s.integer(&nx) || s.integer(&ny) || s.integer(&precision)) return 1;
  const int64_t count = cgmCellCount(nx, ny);
  if (count < 0) return 1;
  if (s.encoding == 1) {
    const int64_t bits = bitsPerCell(precision);
    if (bits == 0 || count * bits > paramBytesLeft() * 8) return 1;
  } else if (count > fileBytesLeft()) {
    return 1;
  }
  CgmColour* colours =
      static_cast<CgmColour*>(std::malloc(static_cast<size_t>(count) * sizeof(CgmColour)));
  if (!colours) return 1;
  int result = 0;
  if (s.encoding == 1) {
    cgmPlayer.bitPos = 0;
    for (int64_t i = 0; i < count && result == 0; ++i) {
      colours[i] = {0, 0, 0};
      result = cgmBinGetPackedColor(precision, &colours[i]);
    }
  } else {
    result = readTextColours(colours, count);
  }
  // The end is checked before the pattern is registered, so an element that fails at any point
  // adds no pattern.
  if (result == 0) result = s.end();
  if (result != 0) {
    std::free(colours);
    return result;
  }
  CgmPattern* pattern = static_cast<CgmPattern*>(std::malloc(sizeof(CgmPattern)));
  if (!pattern) {
    std::free(colours);
    return 1;
  }
  *pattern = {index, nx, ny, colours};
  // From here neither the pattern nor its colours are freed by this handler; both are left to the
  // pattern list.
  cgmAddPattern(pattern);
  return 0;
}

int cgmHandleColourTable(const CgmElement&, const CgmSource& s) {
  int32_t start;
  if (s.colourIndex(&start)) return 1;
  if (s.encoding == 1) {
    // The start index is taken as unsigned, so one with its top bit set becomes a large index
    // instead of a negative one.
    const int64_t first = static_cast<uint32_t>(start);
    const int64_t triple = 3 * cgmBinBytesOfCode(cgmPlayer.colourPrec);
    // The entry count comes from the bytes left: with one-byte components, 20 bytes give 6 entries
    // and the last 2 bytes are not read as a colour.
    const int64_t n = paramBytesLeft() / triple;
    for (int64_t i = 0; i < n; ++i) {
      CgmColour c;
      if (s.rgb(&c)) return 1;
      cgmSetColourTableEntry(first + i, c);
    }
    return 0;
  }
  // No end check follows this loop because the source consumes the terminator when it says there
  // is no more. Entries set before a failed read stay set.
  for (int64_t i = 0; s.more(); ++i) {
    CgmColour c;
    if (s.rgb(&c)) return 1;
    cgmSetColourTableEntry(static_cast<int64_t>(start) + i, c);
  }
  return 0;
}
