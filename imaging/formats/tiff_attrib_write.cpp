// Named attributes to TIFF tags, for the directory being written. Every
// attribute is taken only in the type and with at least the count the tag
// needs.
#include "imaging/formats/tiff_format.h"
#include "imaging/formats/tiff_tags.h"

#include "imaging/zq_attrib.h"

#include <cstdlib>
#include <cstring>

namespace {
// The reverse of readTag, using the same row kinds. TIFFSetField is variadic and cannot convert
// its arguments, so each case passes exactly the type libtiff will fetch. A missing attribute, or
// one of the wrong type or too short, leaves the tag unset.
void writeTag(TIFF* tiff, const ZqAttribTable* table, const ZqTiffTag& row) {
  int count = 0;
  switch (row.kind) {
  case 0: {
    int v = 0;
    if (zqAttribTableGetInt(table, row.name, &v)) TIFFSetField(tiff, row.tag, std::uint32_t(v));
    return;
  }
  case 1: {
    // Counted rows are written as raw bytes with their 32-bit length in front, other rows as a
    // terminated string without a length.
    if (row.count == -1) {
      const void* data = zqAttribTableGetTyped(table, row.name, ZQ_BYTE, 1, &count);
      if (data) TIFFSetField(tiff, row.tag, std::uint32_t(count), data);
      return;
    }
    const char* text = zqAttribTableGetText(table, row.name);
    if (text) TIFFSetField(tiff, row.tag, text);
    return;
  }
  case 2: {
    const auto* v = static_cast<const std::uint16_t*>(
        zqAttribTableGetTyped(table, row.name, ZQ_USHORT, 1, &count));
    // Variadic calls promote 16-bit values to int, and the cast spells that out.
    if (v) TIFFSetField(tiff, row.tag, int(v[0]));
    return;
  }
  case 3: {
    const auto* v = static_cast<const std::uint16_t*>(
        zqAttribTableGetTyped(table, row.name, ZQ_USHORT, 2, &count));
    if (!v) return;
    TIFFSetField(tiff, row.tag, int(v[0]), int(v[1]));
    return;
  }
  case 4: {
    if (row.count > 0) {
      // No count is passed to libtiff here, so the lookup has to ensure at least row.count floats
      // behind the pointer.
      const void* v = zqAttribTableGetTyped(table, row.name, ZQ_FLOAT, row.count, &count);
      if (v) TIFFSetField(tiff, row.tag, v);
    } else {
      float v = 0;
      // Single floats travel through variadic arguments as double.
      if (zqAttribTableGetFloat(table, row.name, &v)) TIFFSetField(tiff, row.tag, double(v));
    }
    return;
  }
  case 5: {
    if (row.count == -1) {
      const auto* v =
          static_cast<const float*>(zqAttribTableGetTyped(table, row.name, ZQ_FLOAT, 1, &count));
      if (!v) return;
      // The attribute holds floats but the tag takes doubles, so the values are widened in a
      // temporary array. libtiff copies the array while setting the field, so it can be freed
      // straight after.
      double* d = static_cast<double*>(std::malloc(sizeof(double) * std::size_t(count)));
      if (!d) return;
      for (int i = 0; i < count; ++i)
        d[i] = v[i];
      TIFFSetField(tiff, row.tag, std::uint32_t(count), d);
      std::free(d);
    } else {
      float v = 0;
      if (zqAttribTableGetFloat(table, row.name, &v)) TIFFSetField(tiff, row.tag, double(v));
    }
    return;
  }
  default: return;
  }
}
} // namespace

// Sets tags on the directory being written. SamplesPerPixel, ExtraSamples and BitsPerSample must
// already be set, and f->bits must agree with the last, because the transfer function's size and
// number of tables depend on them.
void zqTiffWriteAttributes(ZqFormatTiff* f) {
  TIFF* tiff = f->tiff;
  const ZqAttribTable* table = f->attributes;

  const char* unit = zqAttribTableGetText(table, "ResolutionUnit");
  float xres = 0, yres = 0;
  if (unit && zqAttribTableGetFloat(table, "XResolution", &xres) &&
      zqAttribTableGetFloat(table, "YResolution", &yres)) {
    // Any unit text other than "DPI" is written as centimeters.
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT,
                 std::strcmp(unit, "DPI") == 0 ? RESUNIT_INCH : RESUNIT_CENTIMETER);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, double(xres));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, double(yres));
  }

  // Tables of 2^bits entries; attributes shorter than that are not used.
  if (f->bits <= 16) {
    // For 8 bits n is 256, for 16 bits 65536; libtiff reads that many entries from each table
    // without being told a length.
    int n = 1 << f->bits, count = 0;
    const void* t0 = zqAttribTableGetTyped(table, "TransferFunction0", ZQ_USHORT, n, &count);
    const void* t1 = zqAttribTableGetTyped(table, "TransferFunction1", ZQ_USHORT, n, &count);
    const void* t2 = zqAttribTableGetTyped(table, "TransferFunction2", ZQ_USHORT, n, &count);
    std::uint16_t samples = 1, extra = 0;
    std::uint16_t* types = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extra, &types);
    // libtiff makes this same test to decide whether to fetch three pointers or one, so the number
    // passed must match it. With several colour samples all three tables are needed, or none is
    // written.
    if (t0 && samples - extra > 1) {
      if (t1 && t2) TIFFSetField(tiff, TIFFTAG_TRANSFERFUNCTION, t0, t1, t2);
    } else if (t0) {
      TIFFSetField(tiff, TIFFTAG_TRANSFERFUNCTION, t0);
    }
  }

  int count = 0;
  const void* inks = zqAttribTableGetTyped(table, "InkNames", ZQ_BYTE, 1, &count);
  // libtiff walks the names as terminated strings, so the last byte has to be zero. The lookup
  // asks for at least one byte, which keeps count - 1 from going negative.
  if (inks && count <= 65535 && static_cast<const char*>(inks)[count - 1] == 0)
    TIFFSetField(tiff, TIFFTAG_INKNAMES, count, inks);

  const void* profile = zqAttribTableGetTyped(table, "ICCProfile", ZQ_BYTE, 1, &count);
  if (profile) TIFFSetField(tiff, TIFFTAG_ICCPROFILE, std::uint32_t(count), profile);

  for (const ZqTiffTag& row : kZqTiffTags)
    writeTag(tiff, table, row);
}
