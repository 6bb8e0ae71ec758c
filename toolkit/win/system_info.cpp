// What the system tells the driver: the common-controls version and its
// flag, and the texts published as global attributes at open (platform
// name and version, screen, computer and user). A failed query answers
// NULL, so its attribute stays unset.
#include <cstdio>
#include <cstring>

#include "toolkit/vok_attributes.h"
#include "toolkit/win/driver.h"

namespace {

char screenSize[32];
char screenDepth[16];

} // namespace

int vokwinCommonControls6 = 0;

DWORD vokwinDllVersion(const char* library) {
  // The layer's common controls answer the version of the controls it draws.
  if (!library || VokCompareNoCase(library, "comctl32.dll") != 0) return 0;
  return (5u << 16) | 82u;
}

int vokwinWindowsMajor(void) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  return GetVersionExA(&info) ? static_cast<int>(info.dwMajorVersion) : 0;
}

const char* vokwinSystemName(void) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExA(&info)) return nullptr;
  char* out = vokwinScratch(200);
  if (!out) return nullptr;
  out[0] = '\0';
  unsigned major = info.dwMajorVersion, minor = info.dwMinorVersion;
  char service = info.szCSDVersion[0] ? info.szCSDVersion[1] : '\0';
  switch (info.dwPlatformId) {
  case VER_PLATFORM_WIN32s: strcpy(out, "Win32s"); break;
  case VER_PLATFORM_WIN32_WINDOWS:
    if (major == 4 && minor == 0)
      strcpy(out, service == 'B' || service == 'C' ? "Win95 OSR2" : "Win95");
    else if (major == 4 && minor == 10)
      strcpy(out, service == 'A' ? "Win98 SE" : "Win98");
    else if (major == 4 && minor == 90)
      strcpy(out, "WinMe");
    break;
  case VER_PLATFORM_WIN32_NT:
    if (major <= 4)
      strcpy(out, "WinNT");
    else if (major == 5 && minor == 0)
      strcpy(out, "Win2K");
    else if (major == 5)
      strcpy(out, "WinXP");
    break;
  default: break;
  }
  return out;
}

const char* vokwinSystemVersion(void) {
  OSVERSIONINFOEXA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  bool extended = GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)) != 0;
  if (!extended) {
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) return nullptr;
  }
  char* out = vokwinScratch(300);
  if (!out) return nullptr;
  char service[129];
  snprintf(service, sizeof service, "%.128s", info.szCSDVersion);
  int n = snprintf(out, 300, "%u.%u.%u", static_cast<unsigned>(info.dwMajorVersion),
                   static_cast<unsigned>(info.dwMinorVersion),
                   static_cast<unsigned>(info.dwBuildNumber));
  if (service[0]) n += snprintf(out + n, static_cast<size_t>(300 - n), " %s", service);
  if (extended && info.dwPlatformId == VER_PLATFORM_WIN32_NT && n < 300) {
    const char* edition = info.wProductType != VER_NT_WORKSTATION  ? " Server"
                          : (info.wSuiteMask & VER_SUITE_PERSONAL) ? " Home Edition"
                                                                   : " Professional";
    snprintf(out + n, static_cast<size_t>(300 - n), "%s", edition);
  }
  return out;
}

const char* vokwinScreenSize(void) {
  RECT area{};
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) return nullptr;
  snprintf(screenSize, sizeof screenSize, "%dx%d", static_cast<int>(area.right - area.left),
           static_cast<int>(area.bottom - area.top));
  return screenSize;
}

const char* vokwinScreenDepth(void) {
  HDC dc = GetDC(nullptr);
  if (!dc) return nullptr;
  int bits = GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(nullptr, dc);
  snprintf(screenDepth, sizeof screenDepth, "%d", bits);
  return screenDepth;
}

const char* vokwinSystemLanguage(void) {
  return nullptr;
}

namespace {

// A name the system writes into the result buffer of `length` characters
// and the terminator; NULL when the query fails or the name is empty.
const char* nameQuery(BOOL (*query)(LPSTR, DWORD*), int length) {
  char* out = vokwinScratch(length);
  if (!out) return nullptr;
  DWORD size = static_cast<DWORD>(length) + 1;
  if (!query(out, &size) || !out[0]) return nullptr;
  return out;
}

} // namespace

const char* vokwinComputerName(void) {
  // The buffer of the Windows call: 15 characters and the terminator. A
  // longer name makes the call fail, so the attribute stays unset.
  return nameQuery(GetComputerNameA, MAX_COMPUTERNAME_LENGTH);
}

const char* vokwinUserName(void) {
  return nameQuery(GetUserNameA, UNLEN);
}

int vokwinExeHeaderProbe(void) {
  // Nothing asks for the program file's subsystem version; the answer for
  // an unreadable header.
  return 3;
}
