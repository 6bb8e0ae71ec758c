// Reading EXIF: IFD 0 then the EXIF IFD, in stored order, each named entry
// becoming one attribute in the block's byte order. libexif's option that
// "fixes" a block on load is turned off, since it invents resolution and
// version entries the file does not hold.
#include "imaging/formats/exif.h"

#include "imaging/zq.h"
#include "imaging/zq_attrib.h"

#include <cstdlib>
#include <cstring>
#include <libexif/exif-data.h>
#include <libexif/exif-tag.h>
#include <libexif/exif-utils.h>

namespace {
// Loads a block into a libexif object, walks the entries of two directories and stores each usable
// one as a typed array under its tag's name. The block's byte order is fetched once and passed
// down to the conversions. One scratch buffer serves all entries: the converter may enlarge it
// through the two pointers it is given, and the walk frees it at the end. A separate lookup steps
// through libexif's tag table by row.
void readEntry(const ExifEntry* e, ExifByteOrder order, ZqAttribTable* table, unsigned char** work,
               std::size_t* work_size) {
  const char* name = exif_tag_get_name(e->tag);
  if (!name || !e->data) return;
  unsigned fsize = exif_format_get_size(e->format);
  if (fsize == 0) return;
  std::size_t count = e->components;
  // The declared count is capped by the bytes really held: 10 shorts declared over 12 bytes become
  // 12 / 2 = 6, which keeps the loops below inside e->data.
  if (count > e->size / fsize) count = e->size / fsize;

  if (e->tag == EXIF_TAG_RESOLUTION_UNIT) {
    if (count < 1 || e->format != EXIF_FORMAT_SHORT) return;
    ExifShort unit = exif_get_short(e->data, order);
    // Length 4 takes in the closing zero. Units other than 2 and 3 set no attribute.
    if (unit == 2) zqAttribTableSet(table, "ResolutionUnit", ZQ_BYTE, 4, "DPI");
    if (unit == 3) zqAttribTableSet(table, "ResolutionUnit", ZQ_BYTE, 4, "DPC");
    return;
  }
  // Eight bytes a value cover the widest result, a 4-byte int or float; the extra one leaves room
  // for the zero added to a text, even an empty one.
  std::size_t need = count * 8 + 1;
  if (need > *work_size) {
    auto* grown = static_cast<unsigned char*>(std::realloc(*work, need));
    // After a failed realloc the old buffer is still valid and owned by *work, so only this entry
    // is lost.
    if (!grown) return;
    *work = grown;
    *work_size = need;
  }
  unsigned char* w = *work;
  int type = ZQ_BYTE;
  std::size_t n = count;
  switch (e->format) {
  case EXIF_FORMAT_ASCII:
    std::memcpy(w, e->data, count);
    // Texts always end in a zero, whether or not the block stored one.
    if (count == 0 || w[count - 1] != 0) w[n++] = 0;
    break;
  case EXIF_FORMAT_BYTE:
  case EXIF_FORMAT_SBYTE:
  case EXIF_FORMAT_UNDEFINED: std::memcpy(w, e->data, count); break;
  case EXIF_FORMAT_SHORT:
  case EXIF_FORMAT_SSHORT:
    type = ZQ_USHORT;
    for (std::size_t i = 0; i < count; ++i) {
      unsigned short v = exif_get_short(e->data + 2 * i, order);
      std::memcpy(w + 2 * i, &v, 2);
    }
    break;
  case EXIF_FORMAT_LONG:
  case EXIF_FORMAT_SLONG:
    type = ZQ_INT;
    for (std::size_t i = 0; i < count; ++i) {
      int v = int(exif_get_long(e->data + 4 * i, order));
      std::memcpy(w + 4 * i, &v, 4);
    }
    break;
  case EXIF_FORMAT_RATIONAL:
    type = ZQ_FLOAT;
    for (std::size_t i = 0; i < count; ++i) {
      ExifRational r = exif_get_rational(e->data + 8 * i, order);
      // Dividing as doubles keeps the 32-bit terms exact until the final rounding: 72/1 gives
      // 72.0, and a zero denominator gives 0.0.
      float v = r.denominator ? float(double(r.numerator) / double(r.denominator)) : 0.0f;
      std::memcpy(w + 4 * i, &v, 4);
    }
    break;
  case EXIF_FORMAT_SRATIONAL:
    type = ZQ_FLOAT;
    for (std::size_t i = 0; i < count; ++i) {
      ExifSRational r = exif_get_srational(e->data + 8 * i, order);
      float v = r.denominator ? float(double(r.numerator) / double(r.denominator)) : 0.0f;
      std::memcpy(w + 4 * i, &v, 4);
    }
    break;
  default:
    // FLOAT and DOUBLE entries: bytes of the entry's count, all zero.
    std::memset(w, 0, count);
    break;
  }
  zqAttribTableSet(table, name, type, int(n), w);
}
} // namespace

void zqJpegReadExif(const unsigned char* data, std::size_t length, ZqAttribTable* table) {
  if (!data || length == 0 || !table) return;
  ExifData* ed = exif_data_new();
  if (!ed) return;
  exif_data_unset_option(ed, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(ed, data, unsigned(length));
  // Asked for after loading, because the block's own header sets the order.
  ExifByteOrder order = exif_data_get_byte_order(ed);
  unsigned char* work = nullptr;
  std::size_t work_size = 0;
  const ExifIfd ifds[] = {EXIF_IFD_0, EXIF_IFD_EXIF};
  for (ExifIfd ifd : ifds) {
    ExifContent* content = ed->ifd[ifd];
    if (!content) continue;
    for (unsigned i = 0; i < content->count; ++i)
      if (content->entries[i]) readEntry(content->entries[i], order, table, &work, &work_size);
  }
  std::free(work);
  exif_data_unref(ed);
}

const char* zqExifTagTableEntry(int index, int* tag) {
  if (index < 0 || index >= int(exif_tag_table_count())) return nullptr;
  const char* name = exif_tag_table_get_name(unsigned(index));
  // *tag stays untouched when null is returned, so callers must test the name first.
  if (name && tag) *tag = int(exif_tag_table_get_tag(unsigned(index)));
  return name;
}
