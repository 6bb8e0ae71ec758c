// Filters, patterns, typed names and the result buffer of the file dialogs.
#include "platform/comdlg/file_names.h"

#include <cctype>
#include <cstring>

namespace bvdlg {
namespace {

// Blanks here are spaces and tabs. A text of nothing else gives "", which splitPatterns and
// splitTyped use to drop empty pieces.
std::string trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  std::size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// Iterative matcher with one backtrack point: linear in practice, never
// exponential on many stars.
bool globNoCase(const char* p, const char* s) {
  // star is the last '*' met and resume is where in s its match is being tried to end. A later '*'
  // replaces both, so earlier stars are not tried again.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*s) {
    if (*p == '*') {
      star = p++;
      resume = s;
    } else if (*p == '?' || (*p && std::tolower(static_cast<unsigned char>(*p)) ==
                                       std::tolower(static_cast<unsigned char>(*s)))) {
      ++p;
      ++s;
    } else if (star) {
      // A mismatch lets the last '*' take one more character and retries what follows it. With
      // "*.avi" and "a.b.avi", the first '.' matches but 'a' against 'b' does not, so the search
      // moves on until ".avi" meets the end.
      p = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  // Stars left over match the empty rest; anything else left in the pattern means the name was too
  // short.
  while (*p == '*')
    ++p;
  return *p == '\0';
}

} // namespace

std::vector<std::string> splitPatterns(const std::string& text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  // The bound includes text.size() so the piece after the last ';' is read as well; i then becomes
  // size + 1 and ends the loop.
  while (i <= text.size()) {
    std::size_t j = text.find(';', i);
    if (j == std::string::npos) j = text.size();
    std::string p = trim(text.substr(i, j - i));
    if (!p.empty()) out.push_back(p);
    i = j + 1;
  }
  return out;
}

std::vector<Filter> parseFilters(const char* list, std::size_t limit) {
  std::vector<Filter> out;
  if (!list) return out;
  std::size_t at = 0;
  for (;;) {
    if (at >= limit || list[at] == '\0') break;
    std::size_t textLen = strnlen(list + at, limit - at);
    // No NUL before the limit means the text was cut short. The pairs read so far are kept and
    // reading stops.
    if (at + textLen >= limit) break;
    std::string text(list + at, textLen);
    at += textLen + 1;
    if (at >= limit) break;
    std::size_t patLen = strnlen(list + at, limit - at);
    if (at + patLen >= limit) break;
    std::string pats(list + at, patLen);
    at += patLen + 1;
    Filter f{text, splitPatterns(pats)};
    if (!f.patterns.empty()) out.push_back(f);
    if (patLen == 0) break; // "text\0\0": the list ends
  }
  return out;
}

bool matchPattern(const std::string& pattern, const std::string& name) {
  // Without this case "*.*" would demand a dot, and a name such as "README" would not match.
  if (pattern == "*.*" || pattern == "*") return true;
  return globNoCase(pattern.c_str(), name.c_str());
}

bool matchAny(const std::vector<std::string>& patterns, const std::string& name) {
  for (const std::string& p : patterns)
    if (matchPattern(p, name)) return true;
  return false;
}

bool hasWildcard(const std::string& text) {
  return text.find_first_of("*?") != std::string::npos;
}

std::vector<std::string> splitTyped(const std::string& text) {
  std::vector<std::string> out;
  if (text.find('"') == std::string::npos) {
    std::string t = trim(text);
    if (!t.empty()) out.push_back(t);
    return out;
  }
  std::size_t i = 0;
  while ((i = text.find('"', i)) != std::string::npos) {
    std::size_t j = text.find('"', i + 1);
    // A quote that is not closed takes the rest of the text as its name. Text outside quotes is
    // skipped: in "a" x "b" the x is lost.
    if (j == std::string::npos) j = text.size();
    std::string n = trim(text.substr(i + 1, j - i - 1));
    if (!n.empty()) out.push_back(n);
    i = j + 1;
    if (i >= text.size()) break;
  }
  return out;
}

std::string joinTyped(const std::vector<std::string>& names) {
  if (names.size() == 1) return names[0];
  std::string out;
  for (const std::string& n : names) {
    if (!out.empty()) out += ' ';
    out += '"' + n + '"';
  }
  return out;
}

std::string resultBuffer(const std::string& folder, const std::vector<std::string>& names) {
  std::string out;
  if (names.size() == 1) {
    // The root already ends in '/', so joining it the usual way would give "//name".
    out = folder == "/" ? "/" + names[0] : folder + "/" + names[0];
    out += '\0';
    return out;
  }
  // Folder "/d" with names "a" and "b" gives 3 + 2 + 2 bytes and the closing NUL, 8 in all.
  out = folder;
  out += '\0';
  for (const std::string& n : names) {
    out += n;
    out += '\0';
  }
  out += '\0';
  return out;
}

std::size_t extensionOffset(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = path.rfind('.');
  // A dot in a folder's name does not count, nor does one that starts the last part: "/a.b/c" and
  // "/.rc" have no extension. In "/d/a.txt" the dot is at 4 and the result is 5.
  if (dot == std::string::npos || dot < start || dot == start) return path.size();
  return dot + 1;
}

} // namespace bvdlg
