// Text bounding boxes at the current alignment and orientation, and the
// canvas colour encoding (red, green, blue in the low bytes; 255 minus the
// alpha value in the top byte, so a plain 0x00RRGGBB colour is opaque).
#include <climits>
#include <cmath>

#include "graphics/rz_driver.h"
#include "graphics/text/text_anchor.h"

namespace {
// Truncation toward zero, saturated to the int range.
long long trunc0(double v) {
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return (long long)v;
}

// Finds the box centre from the anchor point. Here y grows upwards, so a top anchor puts the
// centre h / 2 below y.
void centreUnrotated(int a, long long x, long long y, long long w, long long h, long long d,
                     long long* cx, long long* cy) {
  const RzAnchor anchor = rzTextAnchor(a);
  switch (anchor.x) {
  case RzAnchorX::centre: *cx = x; break;
  case RzAnchorX::left: *cx = x + w / 2; break;
  case RzAnchorX::right: *cx = x - w / 2; break;
  }
  switch (anchor.y) {
  case RzAnchorY::top: *cy = y - h / 2; break;
  case RzAnchorY::bottom: *cy = y + h / 2; break;
  case RzAnchorY::middle: *cy = y; break;
  // The box bottom lies d below the baseline: with h = 20 and d = 5 the centre is y + 5 and the
  // rows run from y - 5 to y + 14.
  case RzAnchorY::baseline: *cy = y + h / 2 - d; break;
  }
}

// Turns the unrotated offset (u, v) from anchor to centre into (u * c - v * s, u * s + v * c),
// written out per alignment.
void centreRotated(int a, long long x, long long y, long long w, long long h, long long d, double c,
                   double s, long long* cx, long long* cy) {
  // The halves are integer divisions, as in centreUnrotated: a width of 25 gives 12.
  const double hw = w / 2, hh = h / 2, m = h / 2 - d;
  switch (a) {
  case 0:
    *cx = x + trunc0(hh * s);
    *cy = y - trunc0(hh * c);
    break;
  case 1:
    *cx = x - trunc0(hh * s);
    *cy = y + trunc0(hh * c);
    break;
  case 2:
    *cx = x - trunc0(hw * c);
    *cy = y - trunc0(hw * s);
    break;
  case 3:
    *cx = x + trunc0(hw * c);
    *cy = y + trunc0(hw * s);
    break;
  case 4:
    *cx = x + trunc0(hh * s - hw * c);
    *cy = y - trunc0(hh * c + hw * s);
    break;
  case 5:
    *cx = x + trunc0(hh * s + hw * c);
    *cy = y - trunc0(hh * c - hw * s);
    break;
  case 6:
    *cx = x - trunc0(hh * s + hw * c);
    *cy = y + trunc0(hh * c - hw * s);
    break;
  case 7:
    *cx = x - trunc0(hh * s - hw * c);
    *cy = y + trunc0(hh * c + hw * s);
    break;
  case 8:
    *cx = x;
    *cy = y;
    break;
  // With w = 100, h = 20, d = 5, c = 0 and s = 1, the offset (50, 5) becomes (-5, 50).
  case 9:
    *cx = x + trunc0(hw * c - m * s);
    *cy = y + trunc0(hw * s + m * c);
    break;
  case 10:
    *cx = x - trunc0(m * s);
    *cy = y + trunc0(m * c);
    break;
  // Only 11 arrives here, since rzTextBox has already turned values outside 0..11 into 9.
  default:
    *cx = x - trunc0(hw * c + m * s);
    *cy = y + trunc0(m * c - hw * s);
    break;
  }
}
} // namespace

// Without an active canvas the outputs are left untouched. Each output pointer may be null, and
// the limits are inclusive.
void rzTextBox(int x, int y, const char* text, int* xmin, int* xmax, int* ymin, int* ymax) {
  RzCanvasRecord* r = rzActiveRecord();
  if (!r) return;
  int w = 0, h = 0, fh = 0, fa = 0;
  r->table.textSize(text ? text : "", &w, &h);
  r->table.fontDim(nullptr, &fh, &fa, nullptr);
  // Height less ascent can differ from the reported descent: the estimator gives ascent 15 and
  // descent 4 for height 20, so d is 5.
  const int d = fh - fa;
  int a = r->textAlignment;
  if (a < 0 || a > 11) a = 9; // the box is defined for 0..11 only
  long long cx = x, cy = y;
  if (r->textOrientation == 0.0) {
    centreUnrotated(a, x, y, w, h, d, &cx, &cy);
  } else {
    // The divisor is 180 / pi rounded, so the cosine at 90 degrees is tiny but not zero.
    const double rad = r->textOrientation / 57.296;
    const double c = cos(rad), s = sin(rad);
    centreRotated(a, x, y, w, h, d, c, s, &cx, &cy);
    // The extents of the turned box use the magnitudes, so angles beyond a
    // quarter turn still give the whole box.
    const double ac = fabs(c), as = fabs(s);
    // Both sizes need the unturned w and h, which are overwritten only afterwards. For w = 100, h
    // = 20, ac = 0.6 and as = 0.8 they are 76 and 92.
    const long long W = trunc0(w * ac + h * as), H = trunc0(h * ac + w * as);
    w = (int)W;
    h = (int)H;
  }
  const long long x0 = (long long)cx - w / 2, y0 = (long long)cy - h / 2;
  auto fit = [](long long v) { return (int)(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v); };
  if (xmin) *xmin = fit(x0);
  if (ymin) *ymin = fit(y0);
  // A width of 10 centred on 50 covers 45 to 54; a width of 0 gives an xmax one below xmin.
  if (xmax) *xmax = fit(x0 + w - 1);
  if (ymax) *ymax = fit(y0 + h - 1);
}

long rzEncodeColor(int r, int g, int b) {
  // Components wrap instead of saturating: 256 is stored as 0.
  return (long)(((unsigned long)(r & 255) << 16) | ((unsigned long)(g & 255) << 8) |
                (unsigned long)(b & 255));
}

void rzDecodeColor(long colour, unsigned char* r, unsigned char* g, unsigned char* b) {
  if (r) *r = (unsigned char)((colour >> 16) & 255);
  if (g) *g = (unsigned char)((colour >> 8) & 255);
  if (b) *b = (unsigned char)(colour & 255);
}

unsigned char rzDecodeAlpha(long colour) {
  // The mask drops the sign bits that the shift brings in when colour is negative.
  return (unsigned char)(255 - ((colour >> 24) & 255));
}

long rzEncodeAlpha(long colour, unsigned char alpha) {
  // The old top byte is cleared first, so a repeated call replaces the alpha; 255 stores 0 there.
  return (long)(((unsigned long)colour & 0xFFFFFFul) | ((unsigned long)(255 - alpha) << 24));
}
