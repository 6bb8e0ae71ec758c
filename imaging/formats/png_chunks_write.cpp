// Named attributes to ancillary PNG chunks, before the header is written.
// Values that libpng would refuse as a whole-file error (a pCAL whose
// parameters do not fit its equation, a text key it cannot store) are left
// out instead.
#include "imaging/formats/png_format.h"

#include "imaging/zq_attrib.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {
// Fills libpng's info structure with optional chunks built from the attribute table, so that they
// go out with the header. The image header must already be set in that structure, since
// transparency takes the bit depth from it, and the file's colour mode and palette count must be
// known. zqPngWriteChunks handles resolution first because it fixes the unit of the position, and
// later walks the whole table for free text. Memory handed to libpng hangs on the format object,
// where FreeScratch releases it even if a libpng error jumps out of these functions.
png_int_32 toInt32(double v) {
  // Only NaN differs from itself; converting it to an integer would be undefined.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  // The lower limit is -2147483647 because PNG's signed integers exclude -2147483648.
  if (v <= -2147483647.0) return -2147483647;
  return png_int_32(v);
}

png_uint_32 toUInt31(double v) {
  // Written as a negated test so that NaN, as well as zero and negatives, gives 0.
  if (!(v > 0)) return 0;
  if (v >= 2147483647.0) return 2147483647u;
  return png_uint_32(v);
}

bool excludedFromText(const char* name) {
  // These names must not become text chunks. ICCProfile is binary data that may happen to end in a
  // zero byte, and the calibration and scale names have pCAL and sCAL to carry them.
  static const char* const kNames[] = {"ResolutionUnit",  "InkNames",         "CalibrationUnits",
                                       "CalibrationName", "CalibrationParam", "ICCProfile",
                                       "ScaleUnit"};
  for (const char* n : kNames)
    if (std::strcmp(n, name) == 0) return true;
  return false;
}

struct TextWalk {
  png_textp texts;
  int count;
};

bool isText(const char* name, int data_type, int count, const void* data) {
  // The count includes the closing zero, so the shortest text written has three characters.
  if (data_type != ZQ_BYTE || count < 4 || static_cast<const char*>(data)[count - 1] != 0)
    return false;
  std::size_t key = std::strlen(name);
  // PNG limits a text keyword to 1 to 79 bytes.
  return key >= 1 && key <= 79 && !excludedFromText(name);
}

// Called once per attribute, in two walks: with texts null it only counts, and with the array in
// place it fills the next slot. Both walks must see the same table, or the array would not match
// the count. Returning 1 in both cases keeps an unsuitable attribute from ending the walk.
int collectText(void* user, int, const char* name, int data_type, int count, const void* data) {
  auto* walk = static_cast<TextWalk*>(user);
  if (!isText(name, data_type, count, data)) return 1;
  if (walk->texts) {
    png_text& t = walk->texts[walk->count];
    std::memset(&t, 0, sizeof t);
    // Key and text are borrowed from the table, not copied, which is why FreeScratch frees only
    // the array.
    t.key = const_cast<char*>(name);
    t.text = const_cast<char*>(static_cast<const char*>(data));
    t.text_length = std::strlen(t.text);
    // The count includes the closing zero, so 998 characters stay plain and 999 are compressed.
    t.compression = count < 1000 ? PNG_TEXT_COMPRESSION_NONE : PNG_TEXT_COMPRESSION_zTXt;
  }
  walk->count++;
  return 1;
}

// The decimal form libpng accepts for a pCAL parameter.
bool isDecimal(const char* s) {
  if (*s == '+' || *s == '-') ++s;
  int digits = 0;
  while (*s >= '0' && *s <= '9')
    ++s, ++digits;
  if (*s == '.') {
    ++s;
    while (*s >= '0' && *s <= '9')
      ++s, ++digits;
  }
  // Digits on either side of the point are enough: "1." and ".5" pass, while "", "-" and "e3" fail
  // here.
  if (digits == 0) return false;
  if (*s == 'e' || *s == 'E') {
    ++s;
    if (*s == '+' || *s == '-') ++s;
    if (!(*s >= '0' && *s <= '9')) return false;
    while (*s >= '0' && *s <= '9')
      ++s;
  }
  return *s == 0;
}

void writeCalibration(ZqFormatPng* f) {
  ZqAttribTable* table = f->attributes;
  const char* name = zqAttribTableGetText(table, "CalibrationName");
  const char* units = zqAttribTableGetText(table, "CalibrationUnits");
  const char* text = zqAttribTableGetText(table, "CalibrationParam");
  int count = 0;
  const auto* limits =
      static_cast<const int*>(zqAttribTableGetTyped(table, "CalibrationLimits", ZQ_INT, 2, &count));
  const auto* equation = static_cast<const unsigned char*>(
      zqAttribTableGetTyped(table, "CalibrationEquation", ZQ_BYTE, 1, &count));
  // A pCAL chunk needs all five attributes; if one is missing, none is written.
  if (!name || !units || !text || !limits || !equation) return;
  int type = (signed char)equation[0];
  // Indexed by equation type. Type 3 needs four parameters, so a text with three newlines is left
  // out.
  static const int kParamsOfType[4] = {2, 3, 3, 4};
  if (type < 0 || type > 3) return;
  // Each piece that ends with a newline is one parameter.
  int pieces = 0;
  for (const char* p = text; *p; ++p)
    if (*p == '\n') ++pieces;
  if (pieces != kParamsOfType[type]) return;
  f->params = static_cast<char**>(std::calloc(std::size_t(pieces), sizeof(char*)));
  if (!f->params) return;
  const char* start = text;
  for (int i = 0; i < pieces; ++i) {
    // Cannot be null, because the loop runs once per newline counted above. Text after the last
    // newline is ignored.
    const char* end = std::strchr(start, '\n');
    std::size_t n = std::size_t(end - start);
    f->params[i] = static_cast<char*>(std::malloc(n + 1));
    if (!f->params[i]) return;
    // Raised only after the allocation succeeds, so FreeScratch frees exactly the strings that
    // exist, including after an early return below.
    f->param_count = i + 1;
    std::memcpy(f->params[i], start, n);
    f->params[i][n] = 0;
    if (!isDecimal(f->params[i])) return;
    start = end + 1;
  }
  png_set_pCAL(f->png, f->info, const_cast<char*>(name), limits[0], limits[1], type, pieces,
               const_cast<char*>(units), f->params);
}

void writeTransparency(ZqFormatPng* f) {
  ZqAttribTable* table = f->attributes;
  int space = f->file_color_mode & 0xFF;
  int depth = png_get_bit_depth(f->png, f->info);
  auto sample = [depth](unsigned char v) -> png_uint_16 {
    // The reader keeps the high byte of a 16-bit sample, so 18 is written as 4608 and reads back
    // as 18.
    if (depth == 16) return png_uint_16(v * 256);
    if (depth == 1) return png_uint_16(v != 0);
    return v;
  };
  int count = 0;
  const auto* index = static_cast<const unsigned char*>(
      zqAttribTableGetTyped(table, "TransparencyIndex", ZQ_BYTE, 1, &count));
  if (index && space == ZQ_MAP) {
    // A tRNS chunk may not hold more entries than the palette: 256 alphas with 16 colours are cut
    // to 16.
    int n = count < f->palette_count ? count : f->palette_count;
    png_set_tRNS(f->png, f->info, index, n, nullptr);
  } else if (index && (space == ZQ_GRAY || space == ZQ_BINARY) &&
             !(f->file_color_mode & ZQ_ALPHA)) {
    png_color_16 c;
    std::memset(&c, 0, sizeof c);
    c.gray = sample(index[0]);
    png_set_tRNS(f->png, f->info, nullptr, 0, &c);
  }
  const auto* rgb = static_cast<const unsigned char*>(
      zqAttribTableGetTyped(table, "TransparentColor", ZQ_BYTE, 3, &count));
  // PNG forbids tRNS in images with an alpha channel, hence the ZQ_ALPHA test here and for gray.
  if (rgb && space == ZQ_RGB && !(f->file_color_mode & ZQ_ALPHA)) {
    png_color_16 c;
    std::memset(&c, 0, sizeof c);
    c.red = sample(rgb[0]);
    c.green = sample(rgb[1]);
    c.blue = sample(rgb[2]);
    png_set_tRNS(f->png, f->info, nullptr, 0, &c);
  }
}
} // namespace

void zqPngWriteChunks(ZqFormatPng* f) {
  png_structp png = f->png;
  png_infop info = f->info;
  ZqAttribTable* table = f->attributes;
  float v = 0;
  // The test also rejects NaN.
  if (zqAttribTableGetFloat(table, "Gamma", &v) && v > 0) png_set_gAMA(png, info, v);

  // Position unit: 0 pixels, 1 inches, 2 centimetres.
  int position_unit = 0;
  const char* unit = zqAttribTableGetText(table, "ResolutionUnit");
  float xres = 0, yres = 0;
  if (unit && zqAttribTableGetFloat(table, "XResolution", &xres) &&
      zqAttribTableGetFloat(table, "YResolution", &yres)) {
    bool inch = std::strcmp(unit, "DPI") == 0;
    // Inches or centimetres in a metre. 300 DPI becomes 11811.02, cut to 11811; any unit other
    // than "DPI" is taken as per centimetre.
    double factor = inch ? 39.370078740157474 : 100.0;
    png_set_pHYs(png, info, toUInt31(xres * factor), toUInt31(yres * factor), PNG_RESOLUTION_METER);
    position_unit = inch ? 1 : 2;
  }
  float xpos = 0, ypos = 0;
  if (zqAttribTableGetFloat(table, "XPosition", &xpos) &&
      zqAttribTableGetFloat(table, "YPosition", &ypos)) {
    if (position_unit == 0) {
      png_set_oFFs(png, info, toInt32(xpos), toInt32(ypos), PNG_OFFSET_PIXEL);
    } else {
      // Micrometres in an inch or a centimetre: 2 inches become 50800, 1.5 centimetres 15000.
      double factor = position_unit == 1 ? 25400.0 : 10000.0;
      png_set_oFFs(png, info, toInt32(xpos * factor), toInt32(ypos * factor),
                   PNG_OFFSET_MICROMETER);
    }
  }
  int intent = 0;
  if (zqAttribTableGetInt(table, "sRGBIntent", &intent) && intent >= 0 && intent < 4)
    png_set_sRGB(png, info, intent);

  int count = 0;
  const auto* primaries = static_cast<const float*>(
      zqAttribTableGetTyped(table, "PrimaryChromaticities", ZQ_FLOAT, 6, &count));
  const auto* white =
      static_cast<const float*>(zqAttribTableGetTyped(table, "WhitePoint", ZQ_FLOAT, 2, &count));
  // One cHRM chunk carries both, so either attribute alone writes nothing.
  if (primaries && white)
    png_set_cHRM(png, info, white[0], white[1], primaries[0], primaries[1], primaries[2],
                 primaries[3], primaries[4], primaries[5]);

  writeCalibration(f);
  writeTransparency(f);

  TextWalk walk{nullptr, 0};
  zqAttribTableForEach(table, &walk, collectText);
  if (walk.count > 0) {
    f->texts = static_cast<png_textp>(std::calloc(std::size_t(walk.count), sizeof(png_text)));
    if (f->texts) {
      walk.texts = f->texts;
      // The counting walk left the total here; the filling walk uses it as the index and must
      // start at 0.
      walk.count = 0;
      zqAttribTableForEach(table, &walk, collectText);
      f->text_count = walk.count;
      png_set_text(png, info, f->texts, f->text_count);
    }
  }

  // Only the attribute's presence matters: the chunk gets the time of writing, not the stored
  // text.
  if (zqAttribTableGet(table, "DateTimeModified", nullptr, nullptr)) {
    png_time now;
    png_convert_from_time_t(&now, std::time(nullptr));
    png_set_tIME(png, info, &now);
  }

  const void* profile = zqAttribTableGetTyped(table, "ICCProfile", ZQ_BYTE, 1, &count);
  if (profile)
    png_set_iCCP(png, info, "ICC Profile", 0, static_cast<png_const_bytep>(profile),
                 png_uint_32(count));

  const char* scale_unit = zqAttribTableGetText(table, "ScaleUnit");
  float xs = 0, ys = 0;
  if (scale_unit && zqAttribTableGetFloat(table, "XScale", &xs) &&
      zqAttribTableGetFloat(table, "YScale", &ys)) {
    // An unknown unit gives 0, and no sCAL is written.
    int u = std::strcmp(scale_unit, "meters") == 0    ? 1
            : std::strcmp(scale_unit, "radians") == 0 ? 2
                                                      : 0;
    if (u && xs > 0 && ys > 0) png_set_sCAL(png, info, u, xs, ys);
  }
}
