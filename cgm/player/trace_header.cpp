// Trace headers (GDP -4): four points and up to fifteen numbers read from the
// parameter text in a fixed order; a field the text lacks keeps its value,
// as with a scan that stops at the first mismatch. Numbers are read by a
// scanner of our own so no text can overflow a conversion.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cgm/player/player_internal.h"
#include "cgm/player/trace_state.h"

CgmTraceState cgmTrace;

namespace {

const char* skipBlanks(const char* p) {
  while (*p && std::isspace((unsigned char)*p))
    p++;
  return p;
}

const char* digits(const char* p) {
  while (*p >= '0' && *p <= '9')
    p++;
  return p;
}

} // namespace

void cgmTraceReset() {
  cgmTrace = CgmTraceState{};
}

bool cgmTraceInteger(const char** text, int64_t* out) {
  const char* p = skipBlanks(*text);
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') p++;
  if (!(*p >= '0' && *p <= '9')) return false;
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    if (v < ((int64_t)1 << 59)) v = v * 10 + (*p - '0'); // saturates, never overflows
  }
  *out = negative ? -v : v;
  *text = p;
  return true;
}

bool cgmTraceReal(const char** text, double* out) {
  const char* start = skipBlanks(*text);
  const char* p = start;
  if (*p == '+' || *p == '-') p++;
  const char* whole = p;
  p = digits(p);
  bool any = p > whole;
  if (*p == '.') {
    const char* frac = ++p;
    p = digits(p);
    any = any || p > frac;
  }
  if (!any) return false;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    if (*e == '+' || *e == '-') e++;
    if (*e >= '0' && *e <= '9') p = digits(e);
  }
  char number[512];
  const size_t n = (size_t)(p - start);
  if (n >= sizeof number) return false;
  std::memcpy(number, start, n);
  number[n] = 0;
  const double v = std::strtod(number, nullptr);
  if (!std::isfinite(v)) return false;
  *out = v;
  *text = p;
  return true;
}

void cgmTraceHeader(const CgmPoint* points, int32_t count, const char* text) {
  // A header without its four points, or with points that are not finite,
  // sets nothing up.
  if (!points || count < 4 || !cgmPointsFinite(points, 4)) return;
  CgmTraceState& t = cgmTrace;
  t.origin = points[0];
  t.sampleUnit = points[1].y;
  t.gain = points[2].x;
  t.traceUnit = points[3].x;
  t.traceNumber = 0;
  const char* p = text ? text : "";
  double* reals[] = {&t.sampleInterval, &t.amplitudeScale, &t.traceInterval,
                     &t.unused4,        &t.clipMax,        &t.clipMin};
  for (double* r : reals)
    if (!cgmTraceReal(&p, r)) return;
  int32_t* ints[] = {&t.displayMode, &t.sampleType, &t.sampleCount};
  int64_t v;
  for (int32_t* i : ints) {
    if (!cgmTraceInteger(&p, &v)) return;
    *i = (int32_t)(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
  }
  if (!cgmTraceReal(&p, &t.densityLeft) || !cgmTraceReal(&p, &t.densityRight)) return;
  if (!cgmTraceInteger(&p, &v)) return; // number 12 is skipped
  int32_t* tail[] = {&t.unused13, &t.unused14, &t.unused15};
  for (int32_t* i : tail) {
    if (!cgmTraceInteger(&p, &v)) return;
    *i = (int32_t)(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
  }
}
