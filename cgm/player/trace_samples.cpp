// Trace samples (GDP -5): the next trace's samples read from the text,
// normalised and drawn by the bits of the display mode, highest bit first.
// A trace never holds more samples than its text gives numbers (and never
// more than CGM_MAX_TRACE_SAMPLES); a zero or non-finite gain, scale or
// spacing draws nothing.
#include <cmath>
#include <cstdlib>

#include "cgm/player/player_internal.h"
#include "cgm/player/trace_state.h"

namespace {

double typeMaximum(int32_t type) {
  switch (type) {
  case 0:
  case 4: return 32767.0;
  case 1: return 2147483647.0;
  case 2: return 3.4028234663852886e38;
  case 3:
  case 5: return 127.0;
  default: return 1.0;
  }
}

// Repeating a display draws the same pixels again, so a mode of 128 or more
// is drawn as one pass of each display it names.
int32_t boundedMode(int32_t mode) {
  if (mode <= 0) return 0;
  return mode > CGM_MAX_TRACE_MODE ? 64 + mode % 64 : mode;
}

bool usable(const CgmTraceState& t) {
  const double values[] = {t.origin.x,  t.origin.y,      t.sampleUnit,     t.sampleInterval,
                           t.traceUnit, t.traceInterval, t.amplitudeScale, t.gain,
                           t.clipMax,   t.clipMin,       t.densityLeft,    t.densityRight};
  for (double v : values)
    if (!cgmFinite(v)) return false;
  return t.gain != 0.0;
}

void drawDisplays(const CgmTraceDraw& d, int32_t mode) {
  static const int kBits[] = {64, 32, 16, 8, 4, 2, 1};
  for (int bit : kBits) {
    if (mode < bit) continue;
    mode -= bit;
    switch (bit) {
    case 64: cgmTraceArea(d, -1, true); break;
    case 32: cgmTraceArea(d, 1, true); break;
    case 16:
    case 8: cgmTraceDensity(d); break;
    case 4:
    case 2: cgmTraceArea(d, 1, false); break;
    default: cgmTraceWiggle(d); break;
    }
  }
}

} // namespace

double cgmTraceSign(double gain) {
  return gain < 0 ? -1.0 : 1.0;
}

double cgmTraceNormalise(double value) {
  const CgmTraceState& t = cgmTrace;
  // The gain's sign and its signed value multiply, so only |gain| remains.
  const double gain = cgmTraceSign(t.gain) * t.gain;
  return value * gain * t.amplitudeScale / typeMaximum(t.sampleType);
}

void cgmTraceSamples(const char* text) {
  CgmTraceState& t = cgmTrace;
  t.traceNumber++;
  const int32_t mode = boundedMode(t.displayMode);
  if (mode == 0 || !usable(t) || t.sampleCount <= 0) return;
  const bool pairs = t.displayMode > 7;
  const int32_t wanted =
      t.sampleCount > CGM_MAX_TRACE_SAMPLES ? CGM_MAX_TRACE_SAMPLES : t.sampleCount;
  double* amplitude = (double*)std::malloc(sizeof(double) * (size_t)wanted);
  int32_t* colour = pairs ? (int32_t*)std::malloc(sizeof(int32_t) * (size_t)wanted) : nullptr;
  if (!amplitude || (pairs && !colour)) {
    std::free(amplitude);
    std::free(colour);
    return;
  }
  const char* p = text ? text : "";
  int32_t n = 0;
  for (; n < wanted; n++) {
    if (pairs) {
      int64_t value, index;
      if (!cgmTraceInteger(&p, &value) || !cgmTraceInteger(&p, &index)) break;
      amplitude[n] = (double)value;
      colour[n] =
          (int32_t)(index < INT32_MIN ? INT32_MIN : (index > INT32_MAX ? INT32_MAX : index));
    } else if (!cgmTraceReal(&p, &amplitude[n])) {
      break;
    }
  }
  bool finite = true;
  for (int32_t i = 0; i < n; i++) {
    amplitude[i] = cgmTraceNormalise(amplitude[i]);
    finite = finite && cgmFinite(amplitude[i]);
  }
  CgmTraceDraw d;
  d.amplitude = amplitude;
  d.colour = colour;
  d.count = n;
  d.dy = t.sampleUnit * t.sampleInterval;
  d.axisX = t.origin.x + (double)(t.traceNumber - 1) * (t.traceUnit * t.traceInterval);
  d.y0 = t.origin.y;
  d.cmax = t.clipMax * t.amplitudeScale;
  d.cmin = t.clipMin * t.amplitudeScale;
  if (n > 0 && finite && cgmFinite(d.dy) && cgmFinite(d.axisX) && cgmFinite(d.cmax) &&
      cgmFinite(d.cmin))
    drawDisplays(d, mode);
  std::free(amplitude);
  std::free(colour);
}
