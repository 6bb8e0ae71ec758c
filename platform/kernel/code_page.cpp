// Latin-1 and UTF-8 (see platform/code_page.h).
#include "platform/code_page.h"

#include <cstdio>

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

// A stray byte or a character the code page lacks, in a layer's name.
constexpr char kEscape = '\x7F';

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
std::size_t escapeAt(std::string_view layer, std::size_t i, bool* raw, char32_t* value) {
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

std::string bvLayerName(std::string_view disk) {
  std::string out;
  for (std::size_t i = 0; i < disk.size();) {
    std::size_t used;
    const char32_t c = decode(disk, i, &used);
    char hex[16];
    // A malformed byte decodes as U+FFFD of one byte; a real U+FFFD takes 3.
    if (c == kReplacement && used == 1) {
      std::snprintf(hex, sizeof hex, "%cx%02x;", kEscape, static_cast<unsigned char>(disk[i]));
      out += hex;
    } else if (c <= 0xFF && c != 0x7F) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "%c%x;", kEscape, static_cast<unsigned>(c));
      out += hex;
    }
    i += used;
  }
  return out;
}

std::string bvDiskName(std::string_view layer) {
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

std::string bvShownName(std::string_view layer) {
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
