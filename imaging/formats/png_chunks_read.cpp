// Ancillary PNG chunks to named attributes, after the header is read.
#include "imaging/formats/png_format.h"

#include "imaging/zq_attrib.h"

#include <cstdlib>
#include <cstring>

namespace {
// Turns the optional chunks libpng has already parsed into entries of the format object's
// attribute table. zqPngReadChunks runs at the end of the header read, after libpng's transforms
// are set, and adds nothing for a chunk that is absent. Resolution is handled before the offset,
// because the offset's unit depends on whether a metric resolution was found. Calibration and
// transparency have helpers of their own, and two small setters store single floats and
// zero-terminated text.
void setFloat(ZqAttribTable* table, const char* name, double value) {
  float v = float(value);
  zqAttribTableSet(table, name, ZQ_FLOAT, 1, &v);
}

// The stored count includes the closing zero: "DPI" takes 4 bytes, an empty string 1. The text
// writer tests that last byte.
void setText(ZqAttribTable* table, const char* name, const char* text) {
  zqAttribTableSet(table, name, ZQ_BYTE, int(std::strlen(text) + 1), text);
}

void readCalibration(png_structp png, png_infop info, ZqAttribTable* table) {
  png_charp purpose = nullptr, units = nullptr;
  png_charpp params = nullptr;
  png_int_32 x0 = 0, x1 = 0;
  int type = 0, count = 0;
  if (!png_get_pCAL(png, info, &purpose, &x0, &x1, &type, &count, &units, &params)) return;
  setText(table, "CalibrationName", purpose ? purpose : "");
  int limits[2] = {int(x0), int(x1)};
  zqAttribTableSet(table, "CalibrationLimits", ZQ_INT, 2, limits);
  setText(table, "CalibrationUnits", units ? units : "");
  unsigned char equation = (unsigned char)type;
  zqAttribTableSet(table, "CalibrationEquation", ZQ_BYTE, 1, &equation);
  // Starts at 1 for the closing zero; each parameter adds its length and a newline. "1.5" and "2"
  // give 1 + 4 + 2 = 7 bytes. With no parameters the text is the zero alone.
  std::size_t total = 1;
  for (int i = 0; i < count; ++i)
    total += std::strlen(params[i]) + 1;
  char* joined = static_cast<char*>(std::malloc(total));
  if (!joined) return;
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    std::size_t n = std::strlen(params[i]);
    std::memcpy(joined + at, params[i], n);
    at += n;
    // writeCalibration counts newlines to find the number of parameters, so the last one needs its
    // newline too.
    joined[at++] = '\n';
  }
  joined[at] = 0;
  zqAttribTableSet(table, "CalibrationParam", ZQ_BYTE, int(total), joined);
  std::free(joined);
}

void readTransparency(png_structp png, png_infop info, int depth, ZqAttribTable* table) {
  png_bytep alpha = nullptr;
  int count = 0;
  png_color_16p color = nullptr;
  if (!png_get_tRNS(png, info, &alpha, &count, &color)) return;
  int type = png_get_color_type(png, info);
  // The value as the pixels are delivered: 16-bit samples by their high
  // byte, few-bit gray levels stretched like the samples.
  auto level = [depth](unsigned v) -> unsigned char {
    // Examples: 0x1234 at 16 bits gives 0x12, 10 at 4 bits gives 170, 2 at 2 bits gives 170. The
    // factors 17 and 85 are 255/15 and 255/3, the same as in expandGray.
    if (depth == 16) return (unsigned char)(v >> 8);
    if (depth == 4) return (unsigned char)((v & 15) * 17);
    if (depth == 2) return (unsigned char)((v & 3) * 85);
    if (depth == 1) return (unsigned char)(v & 1);
    return (unsigned char)v;
  };
  if (type == PNG_COLOR_TYPE_PALETTE) {
    if (alpha && count > 0) zqAttribTableSet(table, "TransparencyIndex", ZQ_BYTE, count, alpha);
  } else if (color && type == PNG_COLOR_TYPE_RGB) {
    unsigned char rgb[3] = {level(color->red), level(color->green), level(color->blue)};
    zqAttribTableSet(table, "TransparentColor", ZQ_BYTE, 3, rgb);
  } else if (color && type == PNG_COLOR_TYPE_GRAY) {
    // For gray images this name holds one gray level, not a list of alphas by palette index.
    // writeTransparency tells the two apart by the colour mode.
    unsigned char gray = level(color->gray);
    zqAttribTableSet(table, "TransparencyIndex", ZQ_BYTE, 1, &gray);
  }
}
} // namespace

void zqPngReadChunks(ZqFormatPng* f) {
  png_structp png = f->png;
  png_infop info = f->info;
  ZqAttribTable* table = f->attributes;

  double gamma = 0;
  if (png_get_valid(png, info, PNG_INFO_gAMA) && png_get_gAMA(png, info, &gamma))
    setFloat(table, "Gamma", gamma);

  png_uint_32 xppm = 0, yppm = 0;
  int unit = 0;
  bool metric = png_get_pHYs(png, info, &xppm, &yppm, &unit) && unit == PNG_RESOLUTION_METER;
  if (metric) {
    // Pixels per metre become pixels per centimetre: 11811 gives 118.11.
    setFloat(table, "XResolution", xppm * 0.01);
    setFloat(table, "YResolution", yppm * 0.01);
    zqAttribTableSet(table, "ResolutionUnit", ZQ_BYTE, 4, "DPC");
  }

  png_int_32 xoff = 0, yoff = 0;
  int offset_unit = 0;
  if (png_get_oFFs(png, info, &xoff, &yoff, &offset_unit)) {
    double x = 0, y = 0;
    bool known = true;
    if (!metric) {
      // Without a metric resolution, only pixel offsets are kept, unconverted. The writer likewise
      // takes a position without a resolution as pixels.
      known = offset_unit == PNG_OFFSET_PIXEL;
      x = xoff;
      y = yoff;
    } else if (offset_unit == PNG_OFFSET_PIXEL) {
      // Centimetres, like the resolution.
      x = xppm ? double(xoff) / xppm * 100.0 : 0.0;
      // A zero density yields 0 instead of a division by zero, and the test below then drops both
      // positions.
      y = yppm ? double(yoff) / yppm * 100.0 : 0.0;
    } else {
      // Micrometres to centimetres: 15000 becomes 1.5.
      x = xoff * 0.0001;
      y = yoff * 0.0001;
    }
    if (known && x != 0 && y != 0) {
      setFloat(table, "YPosition", y);
      setFloat(table, "XPosition", x);
    }
  }

  int intent = 0;
  if (png_get_sRGB(png, info, &intent) && intent != 0)
    zqAttribTableSet(table, "sRGBIntent", ZQ_INT, 1, &intent);

  double c[8];
  if (png_get_cHRM(png, info, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7])) {
    // libpng returns the white point first, then red, green and blue as x, y pairs.
    float white[2] = {float(c[0]), float(c[1])};
    float primaries[6] = {float(c[2]), float(c[3]), float(c[4]),
                          float(c[5]), float(c[6]), float(c[7])};
    zqAttribTableSet(table, "WhitePoint", ZQ_FLOAT, 2, white);
    zqAttribTableSet(table, "PrimaryChromaticities", ZQ_FLOAT, 6, primaries);
  }

  readCalibration(png, info, table);
  // The depth saved from the header is passed, because after png_set_packing and
  // png_read_update_info libpng reports 8 for few-bit samples.
  readTransparency(png, info, f->stored_depth, table);

  png_textp texts = nullptr;
  int text_count = 0;
  png_get_text(png, info, &texts, &text_count);
  for (int i = 0; i < text_count; ++i) {
    if (!texts[i].key || !texts[i].text || !texts[i].text[0]) continue;
    const char* key = std::strcmp(texts[i].key, "Creation Time") == 0 ? "DateTime" : texts[i].key;
    setText(table, key, texts[i].text);
  }

  png_timep when = nullptr;
  char stamp[29];
  // A time that is not a calendar date is skipped.
  if (png_get_tIME(png, info, &when) && when && png_convert_to_rfc1123_buffer(stamp, when))
    setText(table, "DateTimeModified", stamp);

  png_charp profile_name = nullptr;
  int profile_compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profile_length = 0;
  // The upper limit keeps the conversion of the length to int from overflowing.
  if (png_get_iCCP(png, info, &profile_name, &profile_compression, &profile, &profile_length) &&
      profile && profile_length > 0 && profile_length <= 0x7FFFFFFFu)
    zqAttribTableSet(table, "ICCProfile", ZQ_BYTE, int(profile_length), profile);

  int scale_unit = 0;
  double sx = 0, sy = 0;
  if (png_get_sCAL(png, info, &scale_unit, &sx, &sy) && (scale_unit == 1 || scale_unit == 2)) {
    setFloat(table, "XScale", sx);
    setFloat(table, "YScale", sy);
    // The counts 7 and 8 include the closing zero.
    if (scale_unit == 1)
      zqAttribTableSet(table, "ScaleUnit", ZQ_BYTE, 7, "meters");
    else
      zqAttribTableSet(table, "ScaleUnit", ZQ_BYTE, 8, "radians");
  }
}
