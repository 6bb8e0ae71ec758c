// Parser of attribute lists: NAME = value pairs separated by commas, a value
// optionally in double quotes. One token of at most 255 characters at a
// time; longer tokens are read to their end and cut.
#include <cstdlib>
#include <cstring>

#include "toolkit/vok_attributes.h"

namespace {

enum Token { kEnd = -1, kWord = 5, kEquals = 7, kComma = 8 };

constexpr size_t kTokenSize = 257;

struct Lexer {
  const char* cursor;
  char text[kTokenSize];
  size_t length;

  void keep(char c) {
    if (length < kTokenSize - 2) text[length++] = c;
  }

  static bool endsPlainWord(char c) {
    return c == '\0' || c == '=' || c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r' ||
           c == '\f' || c == '\v';
  }

  Token next() {
    length = 0;
    text[0] = '\0';
    // Blanks and control characters are skipped; bytes of 128 and above
    // belong to words (accented Latin-1 letters).
    while (*cursor && static_cast<unsigned char>(*cursor) <= 32)
      cursor++;
    char c = *cursor;
    if (c == '\0') return kEnd;
    if (c == ',') {
      cursor++;
      return kComma;
    }
    if (c == '=') {
      cursor++;
      return kEquals;
    }
    if (c == '"') {
      cursor++;
      while (*cursor && *cursor != '"')
        keep(*cursor++);
      if (*cursor == '"') cursor++;
      text[length] = '\0';
      return kWord;
    }
    while (!endsPlainWord(*cursor))
      keep(*cursor++);
    text[length] = '\0';
    return kWord;
  }
};

void replace(char** slot, const char* text) {
  free(*slot);
  *slot = strdup(text);
}

} // namespace

void vokParseAttributeList(VokElement* element, const char* text) {
  if (!element || !text) return;
  Lexer lexer{text, {0}, 0};
  char* name = nullptr;
  char* value = nullptr;
  bool expectingValue = false;
  for (;;) {
    Token token = lexer.next();
    if (token == kWord) {
      replace(expectingValue ? &value : &name, lexer.text);
    } else if (token == kEquals) {
      expectingValue = true;
    } else {
      // A name without a value removes the attribute, so the table agrees
      // with what the setter is told.
      if (name) VokSetAttributeCopy(element, name, value);
      free(name);
      free(value);
      name = value = nullptr;
      expectingValue = false;
      if (token == kEnd) return;
    }
  }
}
