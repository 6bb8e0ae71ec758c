// The format registry: a process-wide table of factories, the built-ins
// registered on first use, open by trial (extension first, then the rest)
// and creation by exact format name.
#include "imaging/zq_format.h"
#include "imaging/zq_reason.h"

#include "imaging/zq_format_factories.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Finds the format object for a file by making one from each registered factory and asking it.
// Table order is trial order, and entries are only appended. Searches by name and by trial first
// make sure the built-ins are registered, so a factory added before the first search stands ahead
// of them. Objects that do not fit are deleted on the spot, and the one returned belongs to the
// caller.
ZqFormatFactory g_factories[ZQ_MAX_FORMATS];
int g_count = 0;
bool g_internal_done = false;

void registerOnce() {
  if (!g_internal_done) zqFormatRegisterInternal();
}
} // namespace

// ZqFile{} zeroes the shared record. The names, extensions and compression list are kept as
// pointers, so they must outlive the object.
ZqFileFormat::ZqFileFormat(const char* name, const char* desc, const char* exts,
                           const char* const* comps, int comp_count, int several)
    : ZqFile{}, format_name(name), description(desc), extensions(exts), compressions(comps),
      compression_count(comp_count), several_images(several) {}

ZqFileFormat::~ZqFileFormat() = default;

// Duplicates are not detected: a factory registered twice takes two entries.
int zqFormatRegister(ZqFormatFactory factory) {
  if (!factory) return zqFail(ZQ_ERR_DATA, "no format factory");
  if (g_count >= ZQ_MAX_FORMATS) return zqFail(ZQ_ERR_DATA, "the format table is full");
  g_factories[g_count++] = factory;
  return ZQ_ERR_NONE;
}

void zqFormatRegisterInternal() {
  if (g_internal_done) return;
  g_internal_done = true;
  const ZqFormatFactory builtins[] = {
      zqFormatTiffCreate, zqFormatJpegCreate, zqFormatPngCreate, zqFormatGifCreate,
      zqFormatBmpCreate,  zqFormatRasCreate,  zqFormatOmlCreate, zqFormatSgiCreate,
      zqFormatPcxCreate,  zqFormatTgaCreate,  zqFormatPnmCreate, zqFormatIcoCreate,
      zqFormatKrnCreate,
  };
  for (ZqFormatFactory f : builtins)
    zqFormatRegister(f);
}

// Does not trigger the built-ins, so calling it before the first search puts AVI ahead of them,
// and calling it later puts it behind.
void zqFormatAviRegister() {
  zqFormatRegister(zqFormatAviCreate);
}

int zqFormatCount() {
  return g_count;
}
ZqFormatFactory zqFormatFactoryAt(int index) {
  return index >= 0 && index < g_count ? g_factories[index] : nullptr;
}

// A format's name is known only from an object, so one is made for each entry until a name
// matches. The object returned has not opened or created a file yet.
ZqFileFormat* zqFormatFind(const char* format_name) {
  registerOnce();
  if (!format_name) return nullptr;
  for (int i = 0; i < g_count; ++i) {
    ZqFileFormat* object = g_factories[i]();
    if (!object) continue;
    if (zqStrEqual(object->format_name, format_name)) return object;
    delete object;
  }
  return nullptr;
}

ZqFileFormat* zqFormatOpen(const char* file_name, int* error) {
  registerOnce();
  int dummy;
  if (!error) error = &dummy;
  bool tried[ZQ_MAX_FORMATS] = {};
  // Why the first format the extension names refused: the likeliest
  // explanation when no format takes the file.
  char named[200] = "";
  char* ext = file_name ? zqFileNameExtension(file_name) : nullptr;
  if (ext) {
    for (int i = 0; i < g_count; ++i) {
      ZqFileFormat* object = g_factories[i]();
      if (!object) continue;
      // This is a substring test, so "tif" also hits a list holding "tiff". A loose match does no
      // harm, as it only decides which formats go first; Open decides who takes the file.
      if (!object->extensions || !std::strstr(object->extensions, ext)) {
        delete object;
        continue;
      }
      // Keeps the second pass from opening the file again with a format that has refused it.
      tried[i] = true;
      *error = object->Open(file_name);
      if (*error == ZQ_ERR_NONE) {
        std::free(ext);
        zqFailClear();
        return object;
      }
      // The reason is copied with the format's name before the object is deleted. Only the first
      // refusal is kept, cut to fit the buffer.
      const char* why = zqFailReason();
      if (!named[0] && why) std::snprintf(named, sizeof named, "%s: %s", object->format_name, why);
      delete object;
      // Only a format or data refusal lets the search go on; any other error ends it and is
      // returned.
      if (*error != ZQ_ERR_FORMAT && *error != ZQ_ERR_DATA) {
        std::free(ext);
        return nullptr;
      }
    }
    std::free(ext);
  }
  for (int i = 0; i < g_count; ++i) {
    if (tried[i]) continue;
    ZqFileFormat* object = g_factories[i]();
    if (!object) continue;
    *error = object->Open(file_name);
    if (*error == ZQ_ERR_NONE) {
      // Drops the reasons left by formats that refused before this one accepted.
      zqFailClear();
      return object;
    }
    delete object;
    // Failing to open or access the file ends the search; other errors move on to the next format.
    if (*error == ZQ_ERR_OPEN || *error == ZQ_ERR_ACCESS) return nullptr;
  }
  *error = zqFailDetail(ZQ_ERR_FORMAT, "no format recognises the file", named);
  return nullptr;
}

ZqFileFormat* zqFormatNew(const char* file_name, const char* format_name, int* error) {
  int dummy;
  if (!error) error = &dummy;
  ZqFileFormat* object = zqFormatFind(format_name);
  if (!object) {
    *error = zqFail(ZQ_ERR_FORMAT, "no format of that name");
    return nullptr;
  }
  *error = object->New(file_name);
  if (*error != ZQ_ERR_NONE) {
    delete object;
    return nullptr;
  }
  return object;
}

// Scans back from the end and stops at a separator, so "dir.v1/scan" has no extension and
// "scan.TIF" gives "tif". Index 0 is not examined, so ".tif" gives null, while "scan." gives an
// empty string.
char* zqFileNameExtension(const char* file_name) {
  if (!file_name) return nullptr;
  std::size_t n = std::strlen(file_name);
  for (std::size_t i = n; i-- > 1;) {
    char c = file_name[i];
    if (c == '\\' || c == '/') return nullptr;
    if (c == '.') {
      std::size_t len = n - i - 1;
      char* ext = static_cast<char*>(std::malloc(len + 1));
      if (!ext) return nullptr;
      for (std::size_t k = 0; k < len; ++k)
        ext[k] = char(std::tolower(static_cast<unsigned char>(file_name[i + 1 + k])));
      ext[len] = 0;
      return ext;
    }
  }
  return nullptr;
}

// Two null pointers are equal; a null and a string are not.
int zqStrEqual(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

// Reads at most max characters, so the text needs no terminator within them.
int zqStrNLen(const char* text, int max) {
  int n = 0;
  if (!text) return 0;
  while (n < max && text[n])
    ++n;
  return n;
}
