// System information: computer and user names, the version the layer
// reports, and the one registry value there is, the current user's font
// folder (the folder of the DejaVu fonts on this system).
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>

#include "platform/handles.h"
#include "platform/kernel.h"

namespace {

// Copies a name into a caller's buffer: when it is too small, *size becomes
// the length needed with the NUL; on success it is the length without the
// NUL for the computer name and with it for the user name, as Windows does.
BOOL copyName(const std::string& text, LPSTR buf, DWORD* size, bool countsNul) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::size_t need = text.size() + 1;
  if (!buf || *size < need) {
    *size = static_cast<DWORD>(need);
    SetLastError(countsNul ? ERROR_INSUFFICIENT_BUFFER : ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  std::memcpy(buf, text.c_str(), need);
  *size = static_cast<DWORD>(countsNul ? need : text.size());
  return TRUE;
}

constexpr const char kShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char kFontFolder[] = "/usr/share/fonts/truetype/dejavu";

} // namespace

BOOL GetComputerNameA(LPSTR buf, DWORD* size) {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // NetBIOS names: at most 15 characters, upper case, up to the first dot.
  std::string name(host);
  name = name.substr(0, name.find('.'));
  if (name.size() > MAX_COMPUTERNAME_LENGTH) name.resize(MAX_COMPUTERNAME_LENGTH);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return copyName(name, buf, size, false);
}

BOOL GetUserNameA(LPSTR buf, DWORD* size) {
  std::string name;
  struct passwd pw;
  struct passwd* res = nullptr;
  char tmp[1024];
  if (getpwuid_r(getuid(), &pw, tmp, sizeof tmp, &res) == 0 && res && res->pw_name)
    name = res->pw_name;
  if (name.empty()) {
    const char* env = getenv("USER");
    if (env) name = env;
  }
  if (name.empty() || name.size() > UNLEN) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return copyName(name, buf, size, true);
}

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // An NT-family workstation, version 5.1 build 2600, service pack 2.
  info->dwMajorVersion = 5;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 2600;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  std::strcpy(info->szCSDVersion, "Service Pack 2");
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA)) {
    auto* ex = reinterpret_cast<OSVERSIONINFOEXA*>(info);
    ex->wServicePackMajor = 2;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = 0;
    ex->wProductType = VER_NT_WORKSTATION;
    ex->wReserved = 0;
  }
  return TRUE;
}

namespace {
// The one key that opens: its handle kind is Other, its object a marker.
int g_shellFoldersKey;

bool sameNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return *a == *b;
}
} // namespace

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, DWORD, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (key != HKEY_CURRENT_USER || !subKey || !sameNoCase(subKey, kShellFolders))
    return ERROR_FILE_NOT_FOUND;
  *result = static_cast<HKEY>(bvHandleNew(BvHandleKind::Other, &g_shellFoldersKey));
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  if (bvHandleGet(key, BvHandleKind::Other) != &g_shellFoldersKey) return ERROR_INVALID_HANDLE;
  if (!name || !sameNoCase(name, "Fonts")) return ERROR_FILE_NOT_FOUND;
  DWORD need = sizeof kFontFolder;
  if (type) *type = REG_SZ;
  if (!data) {
    if (size) *size = need;
    return ERROR_SUCCESS;
  }
  if (!size) return ERROR_INVALID_PARAMETER;
  if (*size < need) {
    *size = need;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, kFontFolder, need);
  *size = need;
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
  if (bvHandleGet(key, BvHandleKind::Other) != &g_shellFoldersKey) return ERROR_INVALID_HANDLE;
  bvHandleFree(key);
  return ERROR_SUCCESS;
}

HMODULE GetModuleHandleA(LPCSTR name) {
  if (name) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // One handle for the life of the process.
  static int program;
  static HMODULE module = static_cast<HMODULE>(bvHandleNew(BvHandleKind::Module, &program));
  return module;
}
