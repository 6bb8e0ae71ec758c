// The generalised drawing primitive. Identifiers -4 and -5 carry the
// sampled-trace header and samples of this system's own traces: the binary
// handler turns their numbers into the text the trace drawing reads; the
// clear-text handler passes the data record on as written.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cgm/player/elements_handlers.h"
#include "cgm/player/reader_binary.h"
#include "cgm/player/reader_text.h"

int32_t gdpSampleType = 0;
int32_t gdpSampleCount = 0;

namespace {

struct GdpText {
  char* text;
  size_t used, capacity;
};

// Appends the piece and one blank; the capacity doubles until it fits.
int cgmAppendText(const char* piece, GdpText* t) {
  const size_t n = std::strlen(piece);
  size_t capacity = t->capacity ? t->capacity : 500;
  while (t->used + n + 2 > capacity)
    capacity *= 2;
  if (capacity != t->capacity || !t->text) {
    char* grown = static_cast<char*>(std::realloc(t->text, capacity));
    if (!grown) return 1;
    t->text = grown;
    t->capacity = capacity;
  }
  std::memcpy(t->text + t->used, piece, n);
  t->used += n;
  t->text[t->used++] = ' ';
  t->text[t->used] = '\0';
  return 0;
}

int appendReal(GdpText* t, double v) {
  char piece[40];
  std::snprintf(piece, sizeof piece, "%g", v);
  return cgmAppendText(piece, t);
}

int appendInteger(GdpText* t, long v) {
  char piece[24];
  std::snprintf(piece, sizeof piece, "%ld", v);
  return cgmAppendText(piece, t);
}

int cgmBinGdpHeaderText() {
  CgmPoint points[4];
  for (CgmPoint& p : points)
    if (cgmBinGetPoint(&p)) return 1;
  unsigned char skip;
  if (cgmBinGetByte(&skip) || cgmBinGetByte(&skip)) return 1;
  GdpText t = {nullptr, 0, 0};
  int bad = cgmAppendText("", &t);
  t.used = 0;
  if (!bad) t.text[0] = '\0';
  // Six reals, three integers, two reals, four integers.
  static const char kLayout[] = "rrrrrriiirriiii";
  int32_t type = 0, count = 0;
  for (int i = 0; kLayout[i] && !bad; ++i) {
    if (kLayout[i] == 'r') {
      double v;
      bad = cgmBinGetReal(&v) || appendReal(&t, v);
    } else {
      int32_t v;
      bad = cgmBinGetInteger(&v) || appendInteger(&t, v);
      if (i == 7) type = v;
      if (i == 8) count = v;
    }
  }
  if (!bad) {
    gdpSampleType = type;
    gdpSampleCount = count;
    cgmDrawGdp(-4, points, 4, t.text);
  }
  std::free(t.text);
  return bad ? 1 : 0;
}

int readSample(int type, GdpText* t) {
  int32_t v;
  switch (type) {
  case 0:
  case 4:
    if (cgmBinGetS16(&v)) return 1;
    break;
  case 1:
    if (cgmBinGetS32(&v)) return 1;
    break;
  case 2: {
    float f;
    if (cgmBinGetFloat32(&f) || !std::isfinite(f)) return 1;
    return appendReal(t, f);
  }
  default:
    if (cgmBinGetS8(&v)) return 1;
    break;
  }
  if (appendInteger(t, v)) return 1;
  if (type == 4 || type == 5) {
    int32_t colour;
    if (cgmBinGetColorIndex(&colour) || appendInteger(t, static_cast<uint32_t>(colour))) return 1;
  }
  return 0;
}

int cgmBinGdpSamplesText() {
  // Only the six sample formats exist; any other type reads nothing.
  if (gdpSampleType < 0 || gdpSampleType > 5) return 1;
  static const int kBytes[6] = {2, 4, 4, 1, 3, 2};
  const int64_t count = gdpSampleCount < 0 ? 0 : gdpSampleCount;
  const int64_t left = static_cast<int64_t>(cgmPlayer.paramLength) - cgmPlayer.paramPos;
  if (count * kBytes[gdpSampleType] > left) return 1;
  GdpText t = {nullptr, 0, 0};
  if (cgmAppendText("", &t)) return 1;
  t.used = 0;
  t.text[0] = '\0';
  for (int64_t i = 0; i < count; ++i) {
    if (readSample(gdpSampleType, &t)) {
      std::free(t.text);
      return 1;
    }
  }
  cgmBinSkipRest();
  cgmDrawGdp(-5, nullptr, 0, t.text);
  std::free(t.text);
  return 0;
}

int binaryGdp(int32_t identifier) {
  if (identifier == -4) return cgmBinGdpHeaderText();
  if (identifier == -5) return cgmBinGdpSamplesText();
  // Other primitives are read and dropped; the count sizes nothing.
  int32_t n;
  if (cgmBinGetInteger(&n)) return 1;
  for (int64_t i = 0; i < n; ++i) {
    CgmPoint p;
    if (cgmBinGetPoint(&p)) return 1;
  }
  char* record;
  if (cgmBinGetString(&record)) return 1;
  std::free(record);
  return 0;
}

int textGdp(const CgmSource& s, int32_t identifier) {
  CgmPlayer& p = cgmPlayer;
  int32_t n = 0;
  while (!cgmTxtSkipSeparatorsComma()) {
    if (n >= p.pointCapacity) {
      const int64_t c = static_cast<int64_t>(p.pointCapacity) * 2 + 1;
      if (c > INT32_MAX / 2) return 1;
      void* grown = std::realloc(p.points, static_cast<size_t>(c) * sizeof(CgmPoint));
      if (!grown) return 1;
      p.points = static_cast<CgmPoint*>(grown);
      p.pointCapacity = static_cast<int32_t>(c);
    }
    if (s.point(&p.points[n])) return 1;
    ++n;
  }
  // A trace header is four points; fewer would leave them undefined.
  if (identifier == -4 && n < 4) return 1;
  char* record;
  if (s.string(&record)) return 1;
  cgmDrawGdp(identifier, p.points, n, record);
  std::free(record);
  return s.end();
}

} // namespace

int cgmHandleGdp(const CgmElement&, const CgmSource& s) {
  int32_t identifier;
  if (s.integer(&identifier)) return 1;
  return s.encoding == 1 ? binaryGdp(identifier) : textGdp(s, identifier);
}
