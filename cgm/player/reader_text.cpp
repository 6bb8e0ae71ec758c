// The clear-text tokenizer and element reader. The metafile is read one
// character at a time with one character of push-back. Every path through
// the reader consumes input, so no file can make it loop in place, and the
// keyword and name buffers are filled only up to their size.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cgm/player/elements.h"
#include "cgm/player/reader_binary.h"
#include "cgm/player/reader_text.h"

namespace {

int next() {
  return getc_unlocked(cgmPlayer.file);
}
void back(int c) {
  if (c != EOF) ungetc(c, cgmPlayer.file);
}

bool isSeparator(int c) {
  return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\v' || c == '\f' || c == ',';
}

bool isKeywordChar(int c) {
  return c != EOF && !isSeparator(c) && c != '/' && c != ';' && c != '%' && c != '"' && c != '(' &&
         c != ')';
}

bool isNameChar(int c) {
  return c != EOF && !isSeparator(c) && c != '/' && c != ';' && c != '%' && c != '"' && c != '\'';
}

bool isDigit(int c) {
  return c >= '0' && c <= '9';
}

// Reads the longest run of characters the test accepts into buf of size
// bytes; a longer run is consumed whole and reported by a result of 1.
template <typename Accept> int readRun(char* buf, int size, Accept accept) {
  int n = 0;
  bool tooLong = false;
  int c = next();
  while (accept(c)) {
    if (n < size - 1)
      buf[n++] = static_cast<char>(c);
    else
      tooLong = true;
    c = next();
  }
  back(c);
  buf[n] = '\0';
  return tooLong ? 1 : 0;
}

void skipQuoted(int quote) {
  for (;;) {
    int c = next();
    if (c == EOF) return;
    if (c == quote) {
      c = next();
      if (c != quote) {
        back(c);
        return;
      }
    }
  }
}

void skipToPercent() {
  int c;
  do
    c = next();
  while (c != EOF && c != '%');
}

void skipBlanksAndComments() {
  cgmTxtSkipSeparators();
  cgmTxtSkipComment();
}

// A number's characters, bounded; longer numbers are refused.
constexpr int NUMBER_SIZE = 64;

// Optional sign and a run of digits into buf at *n; answers the digit count.
int takeDigits(char* buf, int* n, bool* tooLong) {
  int digits = 0;
  int c = next();
  while (isDigit(c)) {
    if (*n < NUMBER_SIZE - 1)
      buf[(*n)++] = static_cast<char>(c);
    else
      *tooLong = true;
    ++digits;
    c = next();
  }
  back(c);
  return digits;
}

void takeSign(char* buf, int* n) {
  const int c = next();
  if (c == '+' || c == '-')
    buf[(*n)++] = static_cast<char>(c);
  else
    back(c);
}

} // namespace

void cgmTxtSkipSeparators() {
  int c = next();
  while (isSeparator(c))
    c = next();
  back(c);
}

int cgmTxtSkipSeparatorsComma() {
  int comma = 0;
  int c = next();
  while (isSeparator(c)) {
    if (c == ',') comma = 1;
    c = next();
  }
  back(c);
  return comma;
}

void cgmTxtSkipComment() {
  for (;;) {
    const int c = next();
    if (c != '%') {
      back(c);
      return;
    }
    skipToPercent();
    cgmTxtSkipSeparators();
  }
}

void cgmTxtGetParen() {
  cgmTxtSkipSeparators();
  int c = next();
  while (c == '(' || c == ')')
    c = next();
  back(c);
}

int cgmTxtEndOfElement() {
  cgmTxtSkipComment();
  cgmTxtSkipSeparators();
  const int c = next();
  if (c == ';' || c == '/') return 0;
  back(c);
  return 1;
}

void cgmTxtSkipElement() {
  for (;;) {
    const int c = next();
    if (c == EOF || c == ';' || c == '/') return;
    if (c == '\'' || c == '"')
      skipQuoted(c);
    else if (c == '%')
      skipToPercent();
  }
}

int cgmTxtGetInteger(int32_t* out) {
  skipBlanksAndComments();
  char buf[NUMBER_SIZE];
  int n = 0;
  bool tooLong = false;
  takeSign(buf, &n);
  if (takeDigits(buf, &n, &tooLong) == 0 || tooLong) return 1;
  buf[n] = '\0';
  errno = 0;
  const long long v = std::strtoll(buf, nullptr, 10);
  // Values beyond 32 bits are refused rather than cut.
  if (errno != 0 || v < INT32_MIN || v > INT32_MAX) return 1;
  *out = static_cast<int32_t>(v);
  return 0;
}

int cgmTxtGetColorIndex(int32_t* out) {
  return cgmTxtGetInteger(out);
}
int cgmTxtGetColorComponent(int32_t* out) {
  return cgmTxtGetInteger(out);
}

int cgmTxtGetRgb(CgmColour* out) {
  if (cgmTxtGetInteger(&out->r)) return 1;
  if (cgmTxtGetInteger(&out->g)) return 1;
  return cgmTxtGetInteger(&out->b);
}

int cgmTxtGetReal(double* out) {
  skipBlanksAndComments();
  char buf[NUMBER_SIZE + 2];
  int n = 0;
  bool tooLong = false;
  takeSign(buf, &n);
  int digits = takeDigits(buf, &n, &tooLong);
  int c = next();
  if (c == '.') {
    buf[n++] = '.';
    digits += takeDigits(buf, &n, &tooLong);
    c = next();
  }
  if (digits == 0) {
    back(c);
    return 1;
  }
  if (c == 'e' || c == 'E') {
    if (n < NUMBER_SIZE - 2)
      buf[n++] = 'e';
    else
      tooLong = true;
    takeSign(buf, &n);
    if (takeDigits(buf, &n, &tooLong) == 0) return 1;
  } else {
    back(c);
  }
  if (tooLong) return 1;
  buf[n] = '\0';
  const double v = std::strtod(buf, nullptr);
  // A number too large for a double reads as infinity: refused.
  if (!std::isfinite(v)) return 1;
  *out = v;
  return 0;
}

int cgmTxtGetEnum(int16_t* out, const char* const* names) {
  skipBlanksAndComments();
  char name[CGM_TXT_NAME_SIZE];
  if (readRun(name, CGM_TXT_NAME_SIZE, isNameChar) || name[0] == '\0') return 1;
  cgmTxtNormalise(name);
  for (int i = 0; names && names[i]; ++i) {
    if (std::strcmp(name, names[i]) == 0) {
      *out = static_cast<int16_t>(i);
      return 0;
    }
  }
  return 1;
}

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The writer puts an octet that may not stand raw in a string (a control
// character, one above 0x7E) as \xHH; a \x without two hex digits stays
// as it is.
void unescape(char* text) {
  char* out = text;
  for (const char* in = text; *in;) {
    if (in[0] == '\\' && in[1] == 'x' && hexValue(in[2]) >= 0 && hexValue(in[3]) >= 0) {
      *out++ = static_cast<char>(hexValue(in[2]) * 16 + hexValue(in[3]));
      in += 4;
    } else {
      *out++ = *in++;
    }
  }
  *out = '\0';
}

} // namespace

int cgmTxtGetString(char** out) {
  skipBlanksAndComments();
  const int quote = next();
  if (quote != '\'' && quote != '"') {
    back(quote);
    return 1;
  }
  size_t capacity = 80, used = 0;
  char* text = static_cast<char*>(std::malloc(capacity));
  if (!text) return 1;
  for (;;) {
    int c = next();
    if (c == EOF) {
      std::free(text);
      return 1;
    }
    if (c == quote) {
      c = next();
      if (c != quote) {
        back(c);
        break;
      }
    }
    if (used + 2 > capacity) {
      char* grown = static_cast<char*>(std::realloc(text, capacity * 2));
      if (!grown) {
        std::free(text);
        return 1;
      }
      text = grown;
      capacity *= 2;
    }
    text[used++] = static_cast<char>(c);
  }
  text[used] = '\0';
  unescape(text);
  *out = text;
  return 0;
}

int cgmTxtGetVdc(double* out) {
  if (cgmPlayer.vdcType == 1) return cgmTxtGetReal(out);
  int32_t v;
  if (cgmTxtGetInteger(&v)) return 1;
  *out = v;
  return 0;
}

int cgmTxtGetPoint(CgmPoint* out) {
  cgmTxtGetParen();
  if (cgmTxtGetVdc(&out->x)) return 1;
  if (cgmTxtGetVdc(&out->y)) return 1;
  cgmTxtGetParen();
  return 0;
}

int cgmTxtGetColor(CgmColour* out) {
  if (cgmPlayer.colourMode == 1) return cgmTxtGetRgb(out);
  return cgmTxtGetInteger(&out->r);
}

void cgmLowercase(char* text) {
  for (; *text; ++text)
    if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
}

void cgmTxtNormalise(char* text) {
  char* in = text;
  char* out = text;
  while (*in == '_' || *in == '$')
    *out++ = *in++;
  for (; *in; ++in)
    if (*in != '_' && *in != '$') *out++ = *in;
  *out = '\0';
  cgmLowercase(text);
}

int cgmTxtReadElement() {
  cgmTxtSkipSeparators();
  cgmTxtSkipComment();
  const int c = next();
  if (c == EOF) return 1;
  back(c);
  char keyword[CGM_TXT_KEYWORD_SIZE];
  const int tooLong = readRun(keyword, CGM_TXT_KEYWORD_SIZE, isKeywordChar);
  if (keyword[0] == '\0' || tooLong) {
    // Nothing here can start a keyword, or it is longer than any keyword:
    // the element is skipped whole, and at least one character is consumed.
    if (keyword[0] == '\0' && (c == '"' || c == '\'')) {
      next();
      skipQuoted(c);
    }
    if (keyword[0] == '\0' && (c == ';' || c == '/')) {
      next();
      return 0;
    }
    cgmTxtSkipElement();
    return 0;
  }
  cgmTxtNormalise(keyword);
  const CgmElement* e = cgmElementByKeyword(keyword);
  if (!e || !e->run) {
    cgmTxtSkipElement();
    return 0;
  }
  const int result = e->run(*e, cgmTextSource);
  cgmReportProgress();
  if (result == -1) cgmPlayer.stopped = 1;
  if (result == 1 && !cgmPlayer.sawEnd) {
    char what[CGM_TXT_KEYWORD_SIZE + 48];
    std::snprintf(what, sizeof what, "the element %s could not be read", keyword);
    cgmPlayBroken(what);
  }
  return result;
}
