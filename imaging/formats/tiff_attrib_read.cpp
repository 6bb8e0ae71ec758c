// TIFF tags to named attributes, for the directory just selected. Arrays
// are taken only in the type and count libtiff reports for the field.
#include "imaging/formats/tiff_format.h"
#include "imaging/formats/tiff_tags.h"

#include "imaging/zq_attrib.h"

#include <cstdlib>
#include <cstring>

namespace {
// Longest array or text taken from one tag.
constexpr std::uint32_t kMaxValues = 1u << 20;

// A field whose length travels with its values: the count and the values,
// when libtiff holds them in the expected type.
const void* countedValues(TIFF* tiff, std::uint32_t tag, TIFFDataType type, std::uint32_t* count) {
  const TIFFField* field = TIFFFindField(tiff, tag, TIFF_ANY);
  // The callers cast the result to the element type they ask for, so another stored type is
  // refused here. The count test matters as much: TIFFGetField is variadic, and a field that
  // passes no count would take &n as the place for its value.
  if (!field || !TIFFFieldPassCount(field) || TIFFFieldDataType(field) != type) return nullptr;
  void* data = nullptr;
  // TIFF_VARIABLE2 fields write a 32-bit count and other counted fields a 16-bit one, so the
  // variable behind the pointer must have exactly that width.
  if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
    std::uint32_t n = 0;
    if (!TIFFGetField(tiff, tag, &n, &data)) return nullptr;
    *count = n;
  } else {
    std::uint16_t n = 0;
    if (!TIFFGetField(tiff, tag, &n, &data)) return nullptr;
    *count = n;
  }
  // The array still belongs to libtiff, so callers copy from it and never free it. An empty array
  // and one above kMaxValues both come back as null, like an absent tag.
  return *count > 0 && *count <= kMaxValues ? data : nullptr;
}

// Copies the text to add a terminator, since text taken by count may have none within its length.
// The stored count includes it: "abc" with length 3 is set as 4 bytes. If memory runs out the
// attribute is left out.
void setText(ZqAttribTable* table, const char* name, const char* text, std::size_t length) {
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (!copy) return;
  std::memcpy(copy, text, length);
  copy[length] = 0;
  zqAttribTableSet(table, name, ZQ_BYTE, int(length + 1), copy);
  std::free(copy);
}

// Doubles are stored as ZQ_FLOAT, so precision beyond a float is lost. The caller keeps count
// within kMaxValues, which limits the temporary array to 4 MiB.
void setDoubles(ZqAttribTable* table, const char* name, const double* values, std::uint32_t count) {
  float* floats = static_cast<float*>(std::malloc(sizeof(float) * count));
  if (!floats) return;
  for (std::uint32_t i = 0; i < count; ++i)
    floats[i] = float(values[i]);
  zqAttribTableSet(table, name, ZQ_FLOAT, int(count), floats);
  std::free(floats);
}

// Turns one table row into an attribute. The row's kind decides which pointers go to the variadic
// TIFFGetField, so each case first rules out fields that would expect others. An unknown tag, a
// missing value or a mismatch sets nothing and is not an error.
void readTag(TIFF* tiff, ZqAttribTable* table, const ZqTiffTag& row) {
  const TIFFField* field = TIFFFindField(tiff, row.tag, TIFF_ANY);
  if (!field) return;
  switch (row.kind) {
  case 0: {
    std::uint32_t v = 0;
    // A field that passes its count would write through two pointers where only one is given,
    // hence the test before the call. The other single-value kinds do the same.
    if (TIFFFieldPassCount(field) || !TIFFGetField(tiff, row.tag, &v)) return;
    int value = int(v);
    zqAttribTableSet(table, row.name, ZQ_INT, 1, &value);
    return;
  }
  case 1: {
    // Text comes in two forms: with a count, or as a bare pointer to a terminated string. In the
    // counted form strnlen stops at the first zero, so 5 stored bytes "abc\0\0" give length 3.
    if (row.count == -1 || TIFFFieldPassCount(field)) {
      std::uint32_t n = 0;
      const char* text = static_cast<const char*>(countedValues(tiff, row.tag, TIFF_ASCII, &n));
      if (text) setText(table, row.name, text, strnlen(text, n));
      return;
    }
    const char* text = nullptr;
    if (TIFFFieldDataType(field) == TIFF_ASCII && TIFFGetField(tiff, row.tag, &text) && text)
      setText(table, row.name, text, strnlen(text, kMaxValues));
    return;
  }
  case 2: {
    std::uint16_t v = 0;
    if (TIFFFieldPassCount(field) || !TIFFGetField(tiff, row.tag, &v)) return;
    zqAttribTableSet(table, row.name, ZQ_USHORT, 1, &v);
    return;
  }
  case 3: {
    std::uint16_t v[2] = {0, 0};
    if (TIFFFieldPassCount(field) || !TIFFGetField(tiff, row.tag, &v[0], &v[1])) return;
    zqAttribTableSet(table, row.name, ZQ_USHORT, 2, v);
    return;
  }
  case 4: {
    if (TIFFFieldPassCount(field)) return;
    // With a positive row count libtiff hands out a pointer to its own array, otherwise it writes
    // a single float into v.
    if (row.count > 0) {
      float* values = nullptr;
      if (TIFFGetField(tiff, row.tag, &values) && values)
        zqAttribTableSet(table, row.name, ZQ_FLOAT, row.count, values);
    } else {
      float v = 0;
      if (TIFFGetField(tiff, row.tag, &v)) zqAttribTableSet(table, row.name, ZQ_FLOAT, 1, &v);
    }
    return;
  }
  case 5: {
    // A row count of -1 marks a counted array of doubles; any other count is read as one double.
    if (row.count == -1) {
      std::uint32_t n = 0;
      const auto* values =
          static_cast<const double*>(countedValues(tiff, row.tag, TIFF_DOUBLE, &n));
      if (values) setDoubles(table, row.name, values, n);
      return;
    }
    double v = 0;
    if (TIFFFieldPassCount(field) || !TIFFGetField(tiff, row.tag, &v)) return;
    setDoubles(table, row.name, &v, 1);
    return;
  }
  default: return;
  }
}
} // namespace

// Fills the attribute table from the directory libtiff has selected. Fields that depend on other
// tags, or need their length worked out, are handled one by one; the rest follow from kZqTiffTags.
void zqTiffReadAttributes(ZqFormatTiff* f) {
  TIFF* tiff = f->tiff;
  ZqAttribTable* table = f->attributes;

  std::uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  float xres = 0, yres = 0;
  // Resolution is all or nothing: without a unit, or with either value missing or zero, none of
  // the three attributes is set.
  if (unit != RESUNIT_NONE && TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xres) &&
      TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &yres) && xres != 0 && yres != 0) {
    // The count of 4 covers three letters and the terminator.
    zqAttribTableSet(table, "ResolutionUnit", ZQ_BYTE, 4, unit == RESUNIT_INCH ? "DPI" : "DPC");
    zqAttribTableSet(table, "XResolution", ZQ_FLOAT, 1, &xres);
    zqAttribTableSet(table, "YResolution", ZQ_FLOAT, 1, &yres);
  }

  std::uint16_t samples = 1, extra = 0, bits = 1;
  std::uint16_t* extra_types = nullptr;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extra, &extra_types);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  std::uint16_t* transfer[3] = {nullptr, nullptr, nullptr};
  // libtiff holds 2^bits entries per table; wider samples have none.
  if (bits <= 16 &&
      TIFFGetField(tiff, TIFFTAG_TRANSFERFUNCTION, &transfer[0], &transfer[1], &transfer[2])) {
    int n = 1 << bits;
    // Extra samples have no table of their own. RGB with alpha gives 4 - 1 = 3 and so three
    // tables, gray with alpha gives 2 - 1 = 1 and so one.
    int tables = samples - extra > 1 ? 3 : 1;
    static const char* const kNames[3] = {"TransferFunction0", "TransferFunction1",
                                          "TransferFunction2"};
    for (int i = 0; i < tables; ++i)
      if (transfer[i]) zqAttribTableSet(table, kNames[i], ZQ_USHORT, n, transfer[i]);
  }

  // libtiff keeps NumberOfInks equal to the names its text holds.
  char* inks = nullptr;
  std::uint16_t ink_count = 0;
  if (TIFFGetField(tiff, TIFFTAG_INKNAMES, &inks) && inks &&
      TIFFGetField(tiff, TIFFTAG_NUMBEROFINKS, &ink_count)) {
    // InkNames is a run of zero-terminated names, so its length is found by walking them: "Cyan"
    // and "Red" take 5 + 4 = 9 bytes. The terminators stay in the attribute, as they separate the
    // names.
    std::size_t total = 0;
    for (int i = 0; i < ink_count && i < 256 && total < 65535; ++i)
      total += std::strlen(inks + total) + 1;
    if (total > 0) zqAttribTableSet(table, "InkNames", ZQ_BYTE, int(total), inks);
  }

  std::uint32_t profile_length = 0;
  void* profile = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &profile_length, &profile) && profile &&
      profile_length > 0 && profile_length <= 0x7FFFFFFFu)
    zqAttribTableSet(table, "ICCProfile", ZQ_BYTE, int(profile_length), profile);

  for (const ZqTiffTag& row : kZqTiffTags)
    readTag(tiff, table, row);
}
