// The tag table, and field descriptions for the tags libtiff lacks.
#include "imaging/formats/tiff_tags.h"

#include <tiffio.h>

// Pairs attribute names with TIFF tag numbers and with the kind and count that say how a value
// travels, and teaches libtiff the six GeoTIFF tags at the table's end. Those six appear again in
// the registration list below, so a number or name changed in one place must change in the other.
// The array's length comes from the header: a row beyond it does not compile, while a missing one
// leaves a zeroed entry with a null name.
const ZqTiffTag kZqTiffTags[ZQ_TIFF_TAG_COUNT] = {
    {"ReferenceBlackWhite", 532, 4, 6},
    {"WhitePoint", 318, 4, 2},
    {"PrimaryChromaticities", 319, 4, 6},
    {"YCbCrCoefficients", 529, 4, 3},
    {"YCbCrSubSampling", 530, 3, 0},
    {"YCbCrPositioning", 531, 2, 0},
    {"DocumentName", 269, 1, 0},
    {"PageNumber", 297, 3, 0},
    {"PageName", 285, 1, 0},
    {"XPosition", 286, 4, 0},
    {"YPosition", 287, 4, 0},
    {"InkSet", 332, 2, 0},
    {"NumberOfInks", 334, 2, 0},
    {"TargetPrinter", 337, 1, 0},
    {"DotRange", 336, 3, 0},
    {"StoNits", 37439, 5, 0},
    {"SMinSampleValue", 340, 5, 0},
    {"SMaxSampleValue", 341, 5, 0},
    {"HalftoneHints", 321, 3, 0},
    {"SubfileType", 254, 0, 0},
    {"Description", 270, 1, 0},
    {"Author", 315, 1, 0},
    {"Copyright", 33432, 1, 0},
    {"DateTime", 306, 1, 0},
    {"Make", 271, 1, 0},
    {"Model", 272, 1, 0},
    {"Software", 305, 1, 0},
    {"HostComputer", 316, 1, 0},
    {"GeoTiePoints", 33922, 5, -1},
    {"GeoTransMatrix", 34264, 5, -1},
    {"IntergraphMatrix", 33920, 5, -1},
    {"GeoPixelScale", 33550, 5, -1},
    {"GeoDoubleParams", 34736, 5, -1},
    {"GeoASCIIParams", 34737, 1, -1},
};

// The merge affects this handle alone, and must come before TIFFSetField is given one of these
// tags.
void zqTiffRegisterTags(TIFF* tiff) {
  // Variable length with the pass-count flag set means that TIFFSetField takes a count before the
  // pointer.
  static const TIFFFieldInfo kGeo[] = {
      {33922, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1,
       const_cast<char*>("GeoTiePoints")},
      {34264, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1,
       const_cast<char*>("GeoTransMatrix")},
      {33920, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1,
       const_cast<char*>("IntergraphMatrix")},
      {33550, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1,
       const_cast<char*>("GeoPixelScale")},
      {34736, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1,
       const_cast<char*>("GeoDoubleParams")},
      {34737, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_ASCII, FIELD_CUSTOM, 1, 1,
       const_cast<char*>("GeoASCIIParams")},
  };
  TIFFMergeFieldInfo(tiff, kGeo, sizeof kGeo / sizeof kGeo[0]);
}
