// The sampled-trace display set up by a trace header (GDP -4) and used by
// every later samples element (GDP -5). Process-wide; it survives from one
// play to the next, as a header's values do.
#pragma once

#include <cstdint>

#include "cgm/player/player_state.h"

struct CgmTraceState {
  CgmPoint origin;   // start of the first trace's axis
  double sampleUnit; // multiplies sampleInterval
  double gain;       // amplitude gain
  double traceUnit;  // multiplies traceInterval
  double sampleInterval;
  double amplitudeScale; // VDC x per unit of normalised amplitude
  double traceInterval;
  double unused4;
  double clipMax, clipMin; // amplitude limits, normalised units
  int32_t displayMode;     // bits 1 wiggle, 2/4 area, 8/16 density, 32/64 coloured areas
  int32_t sampleType;      // 0 16-bit, 1 32-bit, 2 real, 3 8-bit, 4 and 5 with colour
  int32_t sampleCount;
  double densityLeft, densityRight;
  int32_t unused13, unused14, unused15;
  int32_t traceNumber; // 0 after a header; each samples element adds 1
};

extern CgmTraceState cgmTrace;

// Resets the trace state to zero (as at the start of the process).
void cgmTraceReset();

// One trace being drawn: amplitudes already normalised to VDC x units.
struct CgmTraceDraw {
  const double* amplitude;
  const int32_t* colour; // colour index per sample, or null
  int32_t count;
  double axisX;      // VDC x of the trace's axis
  double y0, dy;     // sample i lies at y0 + i * dy
  double cmax, cmin; // limits in VDC x units
};

// Height where the straight line from (v, yi) to (w, yj) reaches L.
double cgmTraceInterpolate(double L, double v, double w, double yi, double yj);
// -1 for a negative gain, else 1.
double cgmTraceSign(double gain);
// value * |gain| * amplitudeScale / the maximum of the sample type.
double cgmTraceNormalise(double value);
void cgmTraceWiggle(const CgmTraceDraw& t);
// side +1 positive lobes, -1 negative; coloured takes each piece's colour.
void cgmTraceArea(const CgmTraceDraw& t, int side, bool coloured);
void cgmTraceDensity(const CgmTraceDraw& t);

// Numbers of a trace text: sign and digits for integers, the decimal form
// for reals; infinities, NaN and hexadecimal forms are not numbers here.
// Each answers false without moving *text when no number is next.
bool cgmTraceInteger(const char** text, int64_t* out);
bool cgmTraceReal(const char** text, double* out);
