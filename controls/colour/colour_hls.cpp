// The HLS model: a pure colour of the hue on the six edges of the RGB cube,
// moved towards middle grey by the saturation and then towards black or
// white by the lightness.
#include "controls/colour/colour.h"

#include <cmath>

void vokcolorPureHue(float hue, float* r, float* g, float* b) {
  float h = std::fmod(hue, 360.0f);
  if (h < 0) h += 360.0f;
  // A tiny negative hue rounds up to 360 when 360 is added; it is red, not
  // the black of a seventh sector.
  if (h >= 360.0f) h -= 360.0f;
  *r = *g = *b = 0;
  if (!(h >= 0 && h < 360.0f)) return; // not a number
  switch (static_cast<int>(h / 60.0f)) {
  case 0: *r = 1, *g = h / 60.0f, *b = 0; break;
  case 1: *r = (120.0f - h) / 60.0f, *g = 1, *b = 0; break;
  case 2: *r = 0, *g = 1, *b = (h - 120.0f) / 60.0f; break;
  case 3: *r = 0, *g = (240.0f - h) / 60.0f, *b = 1; break;
  case 4: *r = (h - 240.0f) / 60.0f, *g = 0, *b = 1; break;
  case 5: *r = 1, *g = 0, *b = (360.0f - h) / 60.0f; break;
  default: break;
  }
}

void vokcolorTriangleColor(float lightness, float saturation, float pr, float pg, float pb,
                           float* r, float* g, float* b) {
  float c[3] = {pr, pg, pb};
  for (float& v : c) {
    v = v * saturation + (1.0f - saturation) * 0.5f;
    if (lightness > 0.5f) {
      float t = (lightness - 0.5f) * 2.0f;
      v = (1.0f - t) * v + t;
    } else {
      v = v * (lightness * 2.0f);
    }
  }
  *r = c[0], *g = c[1], *b = c[2];
}

void vokcolorHlsToRgb(float hue, float lightness, float saturation, float* r, float* g, float* b) {
  float pr, pg, pb;
  vokcolorPureHue(hue, &pr, &pg, &pb);
  vokcolorTriangleColor(lightness, saturation, pr, pg, pb, r, g, b);
}

void vokcolorRgbToHls(float r, float g, float b, float* hue, float* lightness, float* saturation) {
  float max = std::fmax(r, std::fmax(g, b));
  float min = std::fmin(r, std::fmin(g, b));
  *lightness = (max + min) / 2.0f;
  if (max == min) {
    *saturation = 0;
    *hue = 0;
    return;
  }
  float d = max - min;
  *saturation = *lightness < 0.5f ? d / (max + min) : d / (2.0f - max - min);
  float h;
  if (r == max)
    h = (g - b) / d;
  else if (g == max)
    h = (b - r) / d + 2.0f;
  else
    h = (r - g) / d + 4.0f;
  h *= 60.0f;
  if (h < 0) h += 360.0f;
  if (h >= 360.0f) h -= 360.0f; // as for the pure colour: the hue stays below 360
  *hue = h;
}

unsigned char vokcolorToByte(float c) {
  float v = c * 255.0f;
  if (!(v > 0)) return 0;
  if (v >= 255.0f) return 255;
  return (unsigned char)v;
}

void vokcolorHlsToBytes(float hue, float lightness, float saturation, unsigned char* r,
                        unsigned char* g, unsigned char* b) {
  float fr, fg, fb;
  vokcolorHlsToRgb(hue, lightness, saturation, &fr, &fg, &fb);
  *r = vokcolorToByte(fr);
  *g = vokcolorToByte(fg);
  *b = vokcolorToByte(fb);
}

void vokcolorBytesToHls(unsigned char r, unsigned char g, unsigned char b, float* hue,
                        float* lightness, float* saturation) {
  vokcolorRgbToHls(r / 255.0f, g / 255.0f, b / 255.0f, hue, lightness, saturation);
}
