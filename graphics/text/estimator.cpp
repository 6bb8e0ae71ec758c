// Text-size estimator: font metrics and text sizes from the canvas's
// typeface, style and size alone, for drivers that cannot measure text.
// The state is process-wide and recomputed at every call.
#include <cstdint>

#include "graphics/rz_driver.h"
#include "graphics/simulation/simulation.h"

namespace {
struct Estimate {
  int typeface = 0;
  int style = 0;
  int size = 0;
  double sx = 0;
  int height = 0, ascent = 0, descent = 0, maxWidth = 0;
  // Until a first estimate exists, unknown typefaces are measured as fixed.
  int (*width)(int c) = rzsimEstimateFixedWidth;
};
Estimate state;

// Truncation of v + 0.5 toward zero; huge font sizes saturate.
int roundHalf(double v) {
  v += 0.5;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return (int)v;
}
int styleColumn(int style) {
  return style >= 0 && style <= 3 ? style : 0;
}

void fromActiveCanvas() {
  RzCanvasRecord* r = rzActiveRecord();
  if (r) rzsimEstimateSetFont(r->typeface, r->fontStyle, r->fontSize);
}
} // namespace

void rzsimEstimateSetFont(int typeface, int style, int size) {
  double mmX = 0, mmY = 0;
  rzPixel2MM(1, 1, &mmX, &mmY);
  if (size < 0) size = roundHalf(-(double)size * mmX * 2.84); // pixels to points
  const double sy = mmY > 0 ? 0.35277777777777775 / mmY * size : 0;
  const double sx = mmX > 0 ? 0.35277777777777775 / mmX * size : 0;
  state.typeface = typeface;
  state.style = style;
  state.size = size;
  state.height = roundHalf(1.2 * sy);
  state.ascent = roundHalf(0.75 * state.height);
  state.descent = roundHalf(0.2 * state.height);
  const bool bold = style == 1 || style == 3, slanted = style == 2 || style == 3;
  switch (typeface) {
  case 0:
  case 1:
    state.sx = sx;
    state.maxWidth = roundHalf(sx * (bold ? 0.8 : 0.65));
    state.width = rzsimEstimateFixedWidth;
    break;
  case 2:
  case 3:
    state.sx = sx;
    state.maxWidth = roundHalf(sx * (slanted ? 1.15 : 1.05));
    state.width = typeface == 2 ? rzsimEstimateSerifWidth : rzsimEstimateSansWidth;
    break;
  default:
    state.sx = sx; // width rule and maximum width stay those of the last estimate
    break;
  }
}

void rzsimEstimateFontDim(int* maxWidth, int* height, int* ascent, int* descent) {
  if (maxWidth) *maxWidth = state.maxWidth;
  if (height) *height = state.height;
  if (ascent) *ascent = state.ascent;
  if (descent) *descent = state.descent;
}

void rzsimEstimateTextSize(const char* text, int* w, int* h) {
  long long lines = 1, running = 0, widest = 0;
  for (const unsigned char* p = (const unsigned char*)(text ? text : ""); *p; p++) {
    if (*p == '\n') {
      lines++;
      running = 0;
    } else {
      running += state.width(*p);
      if (running > widest) widest = running;
    }
  }
  if (w) *w = widest > INT32_MAX ? INT32_MAX : (int)widest;
  const long long height = lines * state.height;
  if (h) *h = height > INT32_MAX ? INT32_MAX : (int)height;
}

int rzsimEstimateFixedWidth(int) {
  return roundHalf(0.6 * state.sx);
}

int rzsimEstimateSerifWidth(int c) {
  return roundHalf(rzsimSerifWidths[c & 255][styleColumn(state.style)] * state.sx / 100);
}

int rzsimEstimateSansWidth(int c) {
  return roundHalf(rzsimSansWidths[c & 255][styleColumn(state.style)] * state.sx / 100);
}

void rzsimFontDim(int* maxWidth, int* height, int* ascent, int* descent) {
  fromActiveCanvas();
  rzsimEstimateFontDim(maxWidth, height, ascent, descent);
}

void rzsimTextSize(const char* text, int* w, int* h) {
  fromActiveCanvas();
  rzsimEstimateTextSize(text, w, h);
}
