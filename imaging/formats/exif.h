// EXIF blocks (APP1 markers) to attributes and back, through libexif.
// Attribute names are libexif's tag names; tag 296 is the library's own
// "ResolutionUnit" text ("DPI" or "DPC").
#pragma once

#include <cstddef>

struct ZqAttribTable;

// Turns one APP1 marker's contents into attributes; a block that is not
// EXIF adds nothing. Reading never invents entries the block lacks.
void zqJpegReadExif(const unsigned char* data, std::size_t length, ZqAttribTable* table);
// Builds a block from the attributes named after EXIF tags; a malloc'd
// block (free() it) with its size, or null when libexif made none.
unsigned char* zqJpegBuildExif(const ZqAttribTable* table, std::size_t* size);
// Tag number and name of a row of libexif's tag table; null past its end.
const char* zqExifTagTableEntry(int index, int* tag);
