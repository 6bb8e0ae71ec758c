// Writing EXIF: every attribute named after a row of libexif's tag table
// becomes an entry, initialised by libexif for its tag and filled from the
// attribute. Texts and byte arrays are written whole; numeric entries take
// at most the values the attribute holds; an attribute of another data
// type than the entry's format needs is treated as absent.
#include "imaging/formats/exif.h"

#include "imaging/zq.h"
#include "imaging/zq_attrib.h"
#include "imaging/zq_byteorder.h"
#include "imaging/zq_rational.h"

#include <cstdlib>
#include <cstring>
#include <libexif/exif-data.h>
#include <libexif/exif-tag.h>
#include <libexif/exif-utils.h>
#include <string_view>
#include <unordered_set>

namespace {
// The attribute data type each entry format is filled from; -1 for the
// formats whose entries keep libexif's initial value.
int attributeTypeFor(ExifFormat format) {
  switch (format) {
  case EXIF_FORMAT_BYTE:
  case EXIF_FORMAT_ASCII:
  case EXIF_FORMAT_UNDEFINED: return ZQ_BYTE;
  case EXIF_FORMAT_SHORT: return ZQ_USHORT;
  case EXIF_FORMAT_LONG:
  case EXIF_FORMAT_SLONG: return ZQ_INT;
  case EXIF_FORMAT_RATIONAL:
  case EXIF_FORMAT_SRATIONAL: return ZQ_FLOAT;
  default: return -1;
  }
}

bool resizeEntry(ExifMem* mem, ExifEntry* e, unsigned count) {
  unsigned fsize = exif_format_get_size(e->format);
  auto* data = static_cast<unsigned char*>(exif_mem_alloc(mem, count * fsize));
  if (!data) return false;
  exif_mem_free(mem, e->data);
  e->data = data;
  e->size = count * fsize;
  e->components = count;
  return true;
}

// Fills an initialised entry; false when it must be dropped.
bool fillEntry(ExifMem* mem, ExifEntry* e, ExifByteOrder order, int type, int count,
               const void* data) {
  if (e->tag == EXIF_TAG_RESOLUTION_UNIT) {
    if (e->format != EXIF_FORMAT_SHORT || e->components < 1 || !e->data) return false;
    const char* text = (type == ZQ_BYTE && count > 0 && std::memchr(data, 0, std::size_t(count)))
                           ? static_cast<const char*>(data)
                           : "";
    exif_set_short(e->data, order, std::strcmp(text, "DPI") == 0 ? 2 : 3);
    return true;
  }
  int wanted = attributeTypeFor(e->format);
  if (wanted < 0) return true;
  if (wanted != type || count <= 0) return false;
  if (wanted == ZQ_BYTE || e->components == 0) {
    if (!resizeEntry(mem, e, unsigned(count))) return false;
  }
  unsigned n = e->components < unsigned(count) ? e->components : unsigned(count);
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (unsigned i = 0; i < n; ++i) {
    switch (e->format) {
    case EXIF_FORMAT_BYTE:
    case EXIF_FORMAT_ASCII:
    case EXIF_FORMAT_UNDEFINED: e->data[i] = bytes[i]; break;
    case EXIF_FORMAT_SHORT: {
      unsigned short v;
      std::memcpy(&v, bytes + 2 * i, 2);
      exif_set_short(e->data + 2 * i, order, v);
      break;
    }
    case EXIF_FORMAT_LONG:
    case EXIF_FORMAT_SLONG: {
      int v;
      std::memcpy(&v, bytes + 4 * i, 4);
      exif_set_long(e->data + 4 * i, order, ExifLong(v));
      break;
    }
    case EXIF_FORMAT_RATIONAL:
    case EXIF_FORMAT_SRATIONAL: {
      float v;
      std::memcpy(&v, bytes + 4 * i, 4);
      std::int64_t num;
      std::uint32_t den;
      // Signed entries keep negative fractions: the magnitude is converted
      // and the sign put back.
      bool negative = e->format == EXIF_FORMAT_SRATIONAL && v < 0;
      zqJpegFloatToRational(negative ? -v : v, &num, &den);
      if (negative) num = -num;
      if (e->format == EXIF_FORMAT_RATIONAL) {
        ExifRational r = {ExifLong(num < 0 ? 0 : num), den};
        exif_set_rational(e->data + 8 * i, order, r);
      } else {
        ExifSRational r = {ExifSLong(num), ExifSLong(den > 0x7FFFFFFFu ? 0x7FFFFFFF : den)};
        exif_set_srational(e->data + 8 * i, order, r);
      }
      break;
    }
    default: break;
    }
  }
  return true;
}

// Whether an attribute is named after a row of the tag table. Most images
// carry none, and then neither libexif's data nor the walk of the whole
// table over the attributes is needed to find out that no block results.
bool namesAnyTag(const ZqAttribTable* table) {
  static const std::unordered_set<std::string_view> names = [] {
    std::unordered_set<std::string_view> rows;
    int tag = 0;
    for (int row = 0; const char* name = zqExifTagTableEntry(row, &tag); ++row)
      rows.insert(name);
    return rows;
  }();
  bool found = false;
  zqAttribTableForEach(table, &found,
                       [](void* user, int, const char* name, int, int, const void*) -> int {
                         if (!names.count(name)) return 1;
                         *static_cast<bool*>(user) = true;
                         return 0;
                       });
  return found;
}
} // namespace

unsigned char* zqJpegBuildExif(const ZqAttribTable* table, std::size_t* size) {
  *size = 0;
  if (!namesAnyTag(table)) return nullptr;
  ExifMem* mem = exif_mem_new_default();
  if (!mem) return nullptr;
  ExifData* ed = exif_data_new_mem(mem);
  if (!ed) {
    exif_mem_unref(mem);
    return nullptr;
  }
  exif_data_unset_option(ed, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  ExifByteOrder order = zqBinCPUByteOrder() == 0 ? EXIF_BYTE_ORDER_INTEL : EXIF_BYTE_ORDER_MOTOROLA;
  exif_data_set_byte_order(ed, order);

  int tag = 0;
  for (int row = 0; const char* name = zqExifTagTableEntry(row, &tag); ++row) {
    int type = 0, count = 0;
    const void* data = zqAttribTableGet(table, name, &type, &count);
    if (!data) continue;
    ExifIfd ifd = tag <= 33432 ? EXIF_IFD_0 : EXIF_IFD_EXIF;
    ExifContent* content = ed->ifd[ifd];
    // Tags libexif does not record for that directory (GPS and
    // interoperability ones), and a tag already written, are skipped.
    if (!exif_tag_get_name_in_ifd(ExifTag(tag), ifd) ||
        exif_content_get_entry(content, ExifTag(tag)))
      continue;
    ExifEntry* e = exif_entry_new_mem(mem);
    if (!e) continue;
    exif_content_add_entry(content, e);
    exif_entry_initialize(e, ExifTag(tag));
    exif_entry_unref(e);
    if (e->format == 0 || !fillEntry(mem, e, order, type, count, data))
      exif_content_remove_entry(content, e);
  }

  unsigned char* saved = nullptr;
  unsigned int saved_size = 0;
  // No entry, no block: an empty EXIF directory says nothing.
  if (ed->ifd[EXIF_IFD_0]->count || ed->ifd[EXIF_IFD_EXIF]->count)
    exif_data_save_data(ed, &saved, &saved_size);
  unsigned char* block = nullptr;
  if (saved && saved_size) {
    block = static_cast<unsigned char*>(std::malloc(saved_size));
    if (block) {
      std::memcpy(block, saved, saved_size);
      *size = saved_size;
    }
  }
  if (saved) exif_mem_free(mem, saved);
  exif_data_unref(ed);
  exif_mem_unref(mem);
  return block;
}
