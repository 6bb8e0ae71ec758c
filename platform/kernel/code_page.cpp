// Latin-1 and UTF-8 (see platform/code_page.h).
#include "platform/code_page.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The character at `at` and how many bytes it takes (at least 1).
char32_t decode(std::string_view s, std::size_t at, std::size_t* used) {
  const auto c = static_cast<unsigned char>(s[at]);
  *used = 1;
  if (c < 0x80) return c;
  // 110xxxxx, 1110xxxx and 11110xxx lead 1, 2 or 3 bytes 10xxxxxx.
  const std::size_t more = c >= 0xF8 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (more == 0 || at + more >= s.size()) return kReplacement;
  char32_t cp = c & (0x3Fu >> more);
  for (std::size_t k = 1; k <= more; ++k) {
    const auto n = static_cast<unsigned char>(s[at + k]);
    if ((n & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (n & 0x3Fu);
  }
  // The shortest form only, and no surrogate halves.
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  *used = more + 1;
  return cp;
}

} // namespace

std::string bvUtf8OfLatin1(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (const char ch : latin1) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u32string bvCharsOfUtf8(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t used;
    out += decode(utf8, i, &used);
    i += used;
  }
  return out;
}

bool bvLatin1OfUtf8(std::string_view utf8, std::string* latin1) {
  latin1->clear();
  latin1->reserve(utf8.size());
  bool whole = true;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t used;
    const char32_t c = decode(utf8, i, &used);
    i += used;
    // U+FFFD itself is no Latin-1 character either.
    const bool held = c <= 0xFF;
    whole = whole && held;
    *latin1 += held ? static_cast<char>(c) : '?';
  }
  return whole;
}
