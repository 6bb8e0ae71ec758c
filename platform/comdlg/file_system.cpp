// The file system as the dialogs list it, over POSIX: names in the code
// page here, in UTF-8 on disk, with the escape of file_system.h for what
// the code page lacks.
#include "platform/comdlg/file_system.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace bvdlg {
namespace {

constexpr char kEscape = '\x7F';

bool lessShown(const std::string& a, const std::string& b) {
  const std::string sa = shownNameOf(a), sb = shownNameOf(b);
  int c = strcasecmp(sa.c_str(), sb.c_str());
  return c != 0 ? c < 0 : a < b;
}

// The well-formed UTF-8 sequence at s[i] (no overlong form, no surrogate,
// at most U+10FFFF): its length and code point, or 0.
std::size_t sequenceAt(const std::string& s, std::size_t i, char32_t* cp) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  if (b < 0x80) {
    *cp = b;
    return 1;
  }
  std::size_t n = b >= 0xC2 && b <= 0xDF   ? 2
                  : b >= 0xE0 && b <= 0xEF ? 3
                  : b >= 0xF0 && b <= 0xF4 ? 4
                                           : 0;
  if (n == 0 || i + n > s.size()) return 0;
  char32_t c = b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    c = c << 6 | (byte(i + k) & 0x3F);
  }
  const char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *cp = c;
  return n;
}

void appendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | c >> 6);
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | c >> 12);
    *out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | c >> 18);
    *out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    *out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The escape at layer[i] (DEL, "x" and two digits or one to six digits,
// ';'): its length, and the byte or the code point it stands for; 0 when
// none is there.
std::size_t escapeAt(const std::string& layer, std::size_t i, bool* raw, char32_t* value) {
  if (layer[i] != kEscape) return 0;
  std::size_t k = i + 1;
  *raw = k < layer.size() && layer[k] == 'x';
  if (*raw) ++k;
  char32_t v = 0;
  std::size_t digits = 0;
  for (; k < layer.size() && hexValue(layer[k]) >= 0 && digits < 6; ++k, ++digits)
    v = v << 4 | static_cast<char32_t>(hexValue(layer[k]));
  if (digits == 0 || (*raw && digits != 2) || k >= layer.size() || layer[k] != ';') return 0;
  if (!*raw && (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))) return 0;
  *value = v;
  return k + 1 - i;
}

} // namespace

std::string layerNameOf(const std::string& disk) {
  std::string out;
  for (std::size_t i = 0; i < disk.size();) {
    char32_t c = 0;
    std::size_t n = sequenceAt(disk, i, &c);
    char hex[16];
    if (n == 0) {
      std::snprintf(hex, sizeof hex, "%cx%02x;", kEscape, static_cast<unsigned char>(disk[i]));
      out += hex;
      ++i;
      continue;
    }
    if (c <= 0xFF && c != 0x7F) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "%c%x;", kEscape, static_cast<unsigned>(c));
      out += hex;
    }
    i += n;
  }
  return out;
}

std::string diskNameOf(const std::string& layer) {
  std::string out;
  for (std::size_t i = 0; i < layer.size();) {
    bool raw = false;
    char32_t v = 0;
    if (std::size_t n = escapeAt(layer, i, &raw, &v)) {
      if (raw)
        out += static_cast<char>(v);
      else
        appendUtf8(v, &out);
      i += n;
      continue;
    }
    appendUtf8(static_cast<unsigned char>(layer[i]), &out);
    ++i;
  }
  return out;
}

std::string shownNameOf(const std::string& layer) {
  std::string out;
  for (std::size_t i = 0; i < layer.size();) {
    bool raw = false;
    char32_t v = 0;
    if (std::size_t n = escapeAt(layer, i, &raw, &v)) {
      out += '?';
      i += n;
      continue;
    }
    out += layer[i++];
  }
  return out;
}

bool listFolder(const std::string& path, FolderListing* out) {
  out->folders.clear();
  out->files.clear();
  const std::string disk = diskNameOf(path);
  DIR* d = opendir(disk.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) {
    const std::string onDisk = e->d_name;
    if (onDisk.empty() || onDisk[0] == '.') continue;
    const std::string name = layerNameOf(onDisk);
    struct stat st;
    if (stat((disk + "/" + onDisk).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      out->folders.push_back(name);
    else
      out->files.push_back(name);
  }
  closedir(d);
  std::sort(out->folders.begin(), out->folders.end(), lessShown);
  std::sort(out->files.begin(), out->files.end(), lessShown);
  return true;
}

bool pathExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(diskNameOf(path).c_str(), &st) == 0;
}

bool isFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(diskNameOf(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string currentFolder() {
  std::string buf(4096, '\0');
  if (!getcwd(&buf[0], buf.size())) return "/";
  buf.resize(buf.find('\0'));
  return layerNameOf(buf);
}

bool setCurrentFolder(const std::string& path) {
  return !path.empty() && chdir(diskNameOf(path).c_str()) == 0;
}

std::string resolvePath(const std::string& folder, const std::string& name) {
  std::string whole = !name.empty() && name[0] == '/' ? name : folder + "/" + name;
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= whole.size()) {
    std::size_t j = whole.find('/', i);
    if (j == std::string::npos) j = whole.size();
    std::string p = whole.substr(i, j - i);
    if (p == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!p.empty() && p != ".") {
      parts.push_back(p);
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& p : parts)
    out += "/" + p;
  return out.empty() ? "/" : out;
}

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string lastPart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace bvdlg
