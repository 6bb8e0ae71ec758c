// text/uri-list to Latin-1 paths. Everything that cannot be read as one
// local path is skipped, never guessed at: a drop then gives the window
// fewer names, not wrong ones.
#include "platform/shell/uri_list.h"

#include "platform/code_page.h"

#include <unistd.h>

#include <cstdint>

namespace {

bool equalNoCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != y) return false;
  }
  return i == a.size() && !b[i];
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool localHost(const std::string& host) {
  if (host.empty() || equalNoCase(host, "localhost")) return true;
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return false;
  std::string mine = name;
  if (host.size() != mine.size()) return false;
  for (std::size_t i = 0; i < host.size(); ++i) {
    char a = host[i], b = mine[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// One URI to a path; false when it is not a readable local file URI.
bool pathOf(const std::string& uri, std::string* path) {
  const std::size_t colon = uri.find(':');
  if (colon == std::string::npos || !equalNoCase(uri.substr(0, colon), "file")) return false;
  std::string rest = uri.substr(colon + 1);
  if (rest.compare(0, 2, "//") == 0) {
    const std::size_t slash = rest.find('/', 2);
    if (slash == std::string::npos || !localHost(rest.substr(2, slash - 2))) return false;
    rest.erase(0, slash);
  }
  if (rest.empty() || rest[0] != '/') return false;
  std::string bytes;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const auto c = static_cast<unsigned char>(rest[i]);
    if (c <= 0x20 || c == 0x7F || c == '?' || c == '#') return false;
    if (c != '%') {
      bytes.push_back(static_cast<char>(c));
      continue;
    }
    if (i + 2 >= rest.size()) return false;
    const int hi = hexValue(rest[i + 1]), lo = hexValue(rest[i + 2]);
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
    bytes.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  // Strict: a name the code page cannot hold (or malformed) is no file of ours.
  return bvLatin1OfUtf8(bytes, path);
}

} // namespace

namespace bvshell {

std::vector<std::string> filesOfUriList(const std::string& list) {
  std::vector<std::string> files;
  if (list.size() > kMaxUriList) return files;
  std::size_t at = 0;
  while (at < list.size()) {
    std::size_t end = list.find('\n', at);
    if (end == std::string::npos) end = list.size();
    std::string line = list.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::string path;
    if (pathOf(line, &path)) files.push_back(path);
  }
  return files;
}

} // namespace bvshell
