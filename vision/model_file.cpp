// Model file parsing. Tokens are bounded in length and every number is
// checked, so a hostile file is refused with a reason and never overruns
// the 16-line records.
#include "vision/model_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Longer tokens are no number of ours.
constexpr int tokenMax = 63;

struct Cursor {
  const char* p;
  const char* end;
};

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Next white-space separated token; 0 at the end, -1 when too long.
int nextToken(Cursor& c, char* out) {
  while (c.p < c.end && isSpace(*c.p))
    ++c.p;
  if (c.p >= c.end) return 0;
  int n = 0;
  while (c.p < c.end && !isSpace(*c.p)) {
    if (n == tokenMax) return -1;
    out[n++] = *c.p++;
  }
  out[n] = 0;
  return 1;
}

bool parseInt(const char* s, int* out) {
  if (*s == '+') ++s;
  long v = 0;
  auto r = std::from_chars(s, s + std::strlen(s), v);
  if (r.ec != std::errc() || *r.ptr != 0 || v < -1000000 || v > 1000000) return false;
  *out = int(v);
  return true;
}

bool parseFloat(const char* s, float* out) {
  if (*s == '+' && s[1] != '-') ++s;
  float v = 0;
  auto r = std::from_chars(s, s + std::strlen(s), v);
  if (r.ec != std::errc() || *r.ptr != 0 || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

} // namespace

ModelReadError parseModelText(const char* text, long length, Segment lines[MODEL_MAX_LINES],
                              int* count) {
  if (!text || length < 0) return MODEL_MISSING;
  Cursor c{text, text + length};
  char tok[tokenMax + 1];
  int n = 0;
  if (nextToken(c, tok) != 1 || !parseInt(tok, &n)) return MODEL_BAD_COUNT;
  if (n < MODEL_MIN_LINES || n > MODEL_MAX_LINES) return MODEL_BAD_COUNT;
  for (int i = 0; i < n; ++i) {
    float v[4];
    for (int k = 0; k < 4; ++k) {
      int t = nextToken(c, tok);
      if (t == 0) return MODEL_SHORT;
      if (t < 0 || !parseFloat(tok, &v[k])) return MODEL_BAD_NUMBER;
    }
    lines[i] = Segment{v[0], v[1], v[2], v[3], 0};
  }
  *count = n;
  return MODEL_OK;
}

ModelReadError parseModelFile(const char* path, Segment lines[MODEL_MAX_LINES], int* count) {
  if (!path) return MODEL_MISSING;
  FILE* f = std::fopen(path, "rb");
  if (!f) return MODEL_MISSING;
  // Read the whole file (bounded, so a huge file is refused, not swallowed).
  constexpr size_t limit = size_t(16) << 20;
  std::string text;
  char buf[4096];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) {
    if (text.size() + got > limit) {
      std::fclose(f);
      return MODEL_BAD_NUMBER;
    }
    text.append(buf, got);
  }
  std::fclose(f);
  return parseModelText(text.data(), long(text.size()), lines, count);
}
