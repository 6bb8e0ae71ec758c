// Line transfer between the file's layout (one line in the file record's
// line buffer) and the caller's buffer: line order, packing of components,
// alpha, sub-byte packing, signed and double samples, data type and colour
// space. Formats call these once per line of their data loops.
#pragma once

#include "imaging/zq.h"

// 1 when the caller's colour mode and data type convert to or from the file's.
int zqFileCheckConversion(const ZqFile* file);
// Sizes the line for the file's layout and grows the buffer (never shrinks
// it). 0, 4 when the line is too long, 2 when memory runs out.
int zqFileLineBufferInit(ZqFile* file);
int zqFileLineBufferCount(const ZqFile* file);
void zqFileLineBufferInc(const ZqFile* file, int* line, int* plane);
void zqFileLineBufferRead(ZqFile* file, void* data, int line, int plane);
void zqFileLineBufferWrite(ZqFile* file, const void* data, int line, int plane);

// Where the file's line `line` can be decoded straight into the caller's
// buffer, when the transfer would be a plain copy (same layout up to line
// order, nothing to unpack, switch or map); null otherwise. A format that
// uses it skips zqFileLineBufferRead for that line.
unsigned char* zqFileLineBufferDirect(ZqFile* file, void* data, int line, int plane);

// Where line `line` of the caller's buffer can be written from as it is,
// when zqFileLineBufferWrite would only copy it (same layout up to line
// order, nothing to pack or switch); null otherwise. A format that uses it
// skips zqFileLineBufferWrite for that line.
const unsigned char* zqFileLineBufferSource(const ZqFile* file, const void* data, int line,
                                            int plane);

// Copies `width` pixels of `step` bytes (3 or 4) from in to out with the
// first and third bytes exchanged (RGB to BGR and back); in may be out.
void zqLineSwapRedBlue(const unsigned char* in, unsigned char* out, int width, int step);

// The steps of a transfer, on the line buffer.
void zqFileLineBufferUnpackBits(ZqFile* file);
void zqFileLineBufferPackBits(ZqFile* file);
void zqFileLineSwitchRead(ZqFile* file);
void zqFileLineSwitchWrite(ZqFile* file);
// Gray levels of a gray palette for the current read (see ZqFile::gray_map).
void zqFilePrepareGrayMap(ZqFile* file);
