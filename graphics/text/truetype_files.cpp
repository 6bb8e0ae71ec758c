// Where font files are found: the name as given, then the RZDIR folder
// (read once per process), then the current user's font folder from the
// registry, where Windows' core font names stand for the fonts that share
// their metrics. Every path is built in a fixed buffer and one that would not
// fit is never tried, so a long name cannot reach a different file.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/text/truetype.h"

namespace {
constexpr const char kShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

char fontDir[RZ_TT_PATH_SIZE];
bool fontDirRead = false;
bool fontDirUsable = false; // false when RZDIR is longer than any path

bool exists(const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  fclose(f);
  return true;
}

// An empty folder is not searched: it would stand for the root folder.
bool tryIn(const char* folder, const char* name, char* path) {
  if (!folder || !*folder) return false;
  const int n = snprintf(path, RZ_TT_PATH_SIZE, "%s/%s", folder, name);
  return n > 0 && n < RZ_TT_PATH_SIZE && exists(path);
}
} // namespace

const char* rzsimFontDir() {
  if (!fontDirRead) {
    fontDirRead = true;
    const char* v = getenv("RZDIR");
    if (!v) v = ".";
    const size_t n = strnlen(v, RZ_TT_PATH_SIZE);
    fontDirUsable = n < RZ_TT_PATH_SIZE;
    if (fontDirUsable)
      memcpy(fontDir, v, n + 1);
    else
      fontDir[0] = '\0';
  }
  return fontDirUsable ? fontDir : nullptr;
}

void rzsimTtForgetSettings() {
  fontDirRead = false;
  fontDirUsable = false;
  fontDir[0] = '\0';
}

int rzsimRegQueryString(HKEY key, const char* subKey, const char* value, char* buffer) {
  if (!buffer) return 0;
  buffer[0] = '\0';
  HKEY opened = nullptr;
  if (RegOpenKeyExA(key, subKey, 0, KEY_READ, &opened) != ERROR_SUCCESS) return 0;
  DWORD type = 0, size = RZ_TT_PATH_SIZE;
  const LSTATUS status = RegQueryValueExA(opened, value, nullptr, &type, (BYTE*)buffer, &size);
  RegCloseKey(opened);
  if (status != ERROR_SUCCESS || type != REG_SZ || size > RZ_TT_PATH_SIZE) {
    buffer[0] = '\0';
    return 0;
  }
  // A value that fills the whole buffer without its end would be cut.
  if (!memchr(buffer, '\0', size)) {
    if (size == RZ_TT_PATH_SIZE) {
      buffer[0] = '\0';
      return 0;
    }
    buffer[size] = '\0';
  }
  return 1;
}

const char* rzsimFontFolder() {
  static char folder[RZ_TT_PATH_SIZE];
  if (!rzsimRegQueryString(HKEY_CURRENT_USER, kShellFolders, "Fonts", folder)) folder[0] = '\0';
  for (char* p = folder; *p; p++)
    if (*p == '\\') *p = '/';
  return folder;
}

bool rzsimTtFindFile(const char* name, char* path) {
  if (!name || !path || !*name) return false;
  const size_t n = strnlen(name, RZ_TT_PATH_SIZE);
  if (n >= RZ_TT_PATH_SIZE) return false;
  memcpy(path, name, n + 1);
  if (exists(path)) return true;
  if (tryIn(rzsimFontDir(), name, path) || tryIn(rzsimFontFolder(), name, path)) return true;
  const char* core = bvCoreFontFile(name);
  if (!core || strlen(core) >= RZ_TT_PATH_SIZE || !exists(core)) return false;
  memcpy(path, core, strlen(core) + 1);
  return true;
}
