// Renderers of the colour controls' pictures into caller-owned colour
// planes (row 0 at the bottom) and the frame colours they use.
#include "controls/colour/colour.h"

#include "graphics/rz.h"

#include <cmath>
#include <cstdlib>

namespace {

struct Rgb {
  unsigned char r, g, b;
};

// Black until the colour browser sets them.
struct FrameColors {
  Rgb bg, light, dark;
};

// Shared by the renderers below and read at the time of drawing, so a change shows only in
// pictures drawn afterwards.
FrameColors frame;

// A component 0..1 as a byte: times 255, truncated, limited to 0..255 (a
// value that is not a number gives 0).
unsigned char toByte(float c) {
  float v = c * 255.0f;
  if (!(v > 0)) return 0;
  if (v >= 255.0f) return 255;
  // Truncated, not rounded: 0.5 gives 127.5 and so 127.
  return static_cast<unsigned char>(v);
}

void putRgb(unsigned char* r, unsigned char* g, unsigned char* b, int i, float cr, float cg,
            float cb) {
  r[i] = toByte(cr);
  g[i] = toByte(cg);
  b[i] = toByte(cb);
}

void putFrame(unsigned char* r, unsigned char* g, unsigned char* b, int i, Rgb c) {
  r[i] = c.r;
  g[i] = c.g;
  b[i] = c.b;
}

long canvasColor(Rgb c) {
  return rzEncodeColor(c.r, c.g, c.b);
}

} // namespace

void vokcolorSetFrameColors(unsigned char bgR, unsigned char bgG, unsigned char bgB,
                            unsigned char lightR, unsigned char lightG, unsigned char lightB,
                            unsigned char darkR, unsigned char darkG, unsigned char darkB) {
  frame.bg = {bgR, bgG, bgB};
  frame.light = {lightR, lightG, lightB};
  frame.dark = {darkR, darkG, darkB};
}

// Turns both end points by 60 degrees about the centre, in place, so that repeated calls walk
// round the circle. About (50, 50) the point (0, 50) goes to (25, 6.7).
void vokcolorRotateTick(float cx, float cy, float* x1, float* y1, float* x2, float* y2) {
  const float c = 0.5f;        // cos 60
  const float s = 0.86602540f; // sin 60
  float* xs[2] = {x1, x2};
  float* ys[2] = {y1, y2};
  for (int i = 0; i < 2; i++) {
    // Both offsets are taken before either coordinate is overwritten, since the new y still needs
    // the old x.
    float dx = *xs[i] - cx, dy = *ys[i] - cy;
    *xs[i] = cx + dx * c - dy * s;
    *ys[i] = cy + dx * s + dy * c;
  }
}

// Colours the ring pixel by pixel with the hue of its angle, fills the rest of the planes with the
// background, then draws the ticks and circles on top. The radius comes from the width alone.
void vokcolorDrawRing(int w, int h, int ringWidth, unsigned char* r, unsigned char* g,
                      unsigned char* b) {
  if (w <= 0 || h <= 0) return;
  const int R = w / 2;
  const int inner = R - ringWidth;
  // Squares are compared to spare a root per pixel. With w = 100 and ringWidth = 10 the limits are
  // 1600 and 2500, so a pixel at distance 45 (2025) is coloured; one exactly on a limit is
  // background.
  const long outer2 = static_cast<long>(R) * R;
  const long inner2 = static_cast<long>(inner) * inner;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      const int i = y * w + x;
      const long dx = R - x, dy = h / 2 - y;
      const long e = dx * dx + dy * dy;
      if (inner2 < e && e < outer2) {
        // The factor turns radians into degrees. Angles run from -180 to 180 and vokcolorPureHue
        // wraps the negative ones: straight below the centre is -90, which becomes hue 270.
        float hue =
            std::atan2(static_cast<float>(y - h / 2), static_cast<float>(x - R)) * 57.295784f;
        float cr, cg, cb;
        vokcolorHlsToRgb(hue, 0.5f, 1.0f, &cr, &cg, &cb);
        putRgb(r, g, b, i, cr, cg, cb);
      } else {
        putFrame(r, g, b, i, frame.bg);
      }
    }
  }

  // Ticks and the two circles, drawn on a canvas over the planes. The canvas
  // that was active before is active again afterwards.
  RzCanvas* previous = rzActiveCanvas();
  RzCanvas* canvas =
      rzCreateCanvasf(rzContextImageRGB(), "%dx%d %p %p %p", w, h, static_cast<void*>(r),
                      static_cast<void*>(g), static_cast<void*>(b));
  // Without a canvas the coloured ring stands, with no ticks or circles.
  if (!canvas) return;
  if (rzActivate(canvas) == 0) {
    const long dark = canvasColor(frame.dark), light = canvasColor(frame.light);
    // At 180, 240, 300, 0, 60 and 120 degrees.
    const long tickColors[6] = {dark, light, dark, light, dark, dark};
    // The first tick is six pixels long and starts at the left edge; the others are this one
    // turned on by 60 degrees at a time.
    float x1 = 0, y1 = static_cast<float>(h / 2), x2 = 6, y2 = static_cast<float>(h / 2);
    // One value serves as both centre coordinates of the rotation, which suits a square picture.
    const float c = static_cast<float>(w) / 2.0f;
    for (int t = 0; t < 6; t++) {
      if (t > 0) vokcolorRotateTick(c, c, &x1, &y1, &x2, &y2);
      rzForeground(tickColors[t]);
      rzLine(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
             static_cast<int>(y2));
    }
    // The inner circle takes dark and light the other way round from the outer one, so the two
    // rims are shaded in opposite senses.
    const int innerDiameter = w - 2 * ringWidth;
    rzForeground(dark);
    rzArc(R, R, w, w, 45, 225);
    rzForeground(light);
    rzArc(R, R, w, w, 225, 45);
    rzArc(R, R, innerDiameter, innerDiameter, 45, 225);
    rzForeground(dark);
    rzArc(R, R, innerDiameter, innerDiameter, 225, 45);
  }
  rzKillCanvas(canvas);
  if (previous) rzActivate(previous);
}

// Lightness grows with the row, and saturation runs from 0 at the left to nearly 1 at the slanted
// edge. Pixels outside the triangle are left as they are, so the caller supplies the background.
void vokcolorDrawTriangle(int w, int h, float hue, unsigned char* r, unsigned char* g,
                          unsigned char* b) {
  if (w <= 0 || h <= 0) return;
  float pr, pg, pb;
  vokcolorPureHue(hue, &pr, &pg, &pb);
  const float lightnessStep = h > 1 ? 1.0f / static_cast<float>(h - 1) : 0.0f;
  float lightness = 0;
  for (int y = 0; y < h; y++, lightness += lightnessStep) {
    // The triangle's width in this row when the picture is square: with w = h = 100, row 25 gives
    // 50 and row 50 gives 100. Rows of no width get a step of 0 instead of a division by zero.
    const int width = w - std::abs(2 * y - h);
    const float saturationStep = width > 0 ? 1.0f / static_cast<float>(width) : 0.0f;
    float saturation = 0;
    for (int x = 0; x < w; x++, saturation += saturationStep) {
      // The slanted edges move two columns per row. Skipped pixels still advance the saturation,
      // which therefore stays tied to the column.
      if (!(x < 2 * y && x < 2 * h - 2 * y)) continue;
      float cr, cg, cb;
      vokcolorTriangleColor(lightness, saturation, pr, pg, pb, &cr, &cg, &cb);
      putRgb(r, g, b, y * w + x, cr, cg, cb);
    }
  }
  // Edges: light below the right point, dark above it and at the left. Only
  // columns inside the planes are touched when the picture is not square.
  auto edge = [&](int y, int x, Rgb c) {
    if (x >= 0 && x < w) putFrame(r, g, b, y * w + x, c);
  };
  // Two pixels are set per row because the edge moves two columns each time; with h = 100, row 10
  // takes columns 20 and 21 and row 60 takes 80 and 79. The left edge comes last and wins where
  // they meet in row 0.
  for (int y = 0; y < h; y++) {
    if (y < h / 2) {
      edge(y, 2 * y, frame.light);
      edge(y, 2 * y + 1, frame.light);
    } else if (y >= h / 2 + 1) {
      edge(y, 2 * (h - y), frame.dark);
      edge(y, 2 * (h - y) - 1, frame.dark);
    }
    edge(y, 0, frame.dark);
  }
}

// The colour depends on the column alone, so it is computed once per column. The saturation is x /
// w and stops short of 1: 0.99 in the last of 100 columns.
void vokcolorSaturationBar(int w, int h, float hue, float lightness, unsigned char* r,
                           unsigned char* g, unsigned char* b) {
  if (w <= 0 || h <= 0) return;
  for (int x = 0; x < w; x++) {
    float cr, cg, cb;
    vokcolorHlsToRgb(hue, lightness, static_cast<float>(x) / static_cast<float>(w), &cr, &cg, &cb);
    for (int y = 0; y < h; y++)
      putRgb(r, g, b, y * w + x, cr, cg, cb);
  }
  for (int x = 0; x < w; x++) {
    putFrame(r, g, b, x, frame.light);
    putFrame(r, g, b, (h - 1) * w + x, frame.dark);
  }
  // Written after the rows, so the corners take the side colours.
  for (int y = 0; y < h; y++) {
    putFrame(r, g, b, y * w, frame.dark);
    putFrame(r, g, b, y * w + w - 1, frame.light);
  }
}

// The upright counterpart: lightness is y / h, so row 25 of 50 shows the hue at 0.5.
void vokcolorLightnessBar(int w, int h, float hue, float saturation, unsigned char* r,
                          unsigned char* g, unsigned char* b) {
  if (w <= 0 || h <= 0) return;
  for (int y = 0; y < h; y++) {
    float cr, cg, cb;
    vokcolorHlsToRgb(hue, static_cast<float>(y) / static_cast<float>(h), saturation, &cr, &cg, &cb);
    for (int x = 0; x < w; x++)
      putRgb(r, g, b, y * w + x, cr, cg, cb);
    putFrame(r, g, b, y * w, frame.dark);
    putFrame(r, g, b, y * w + w - 1, frame.light);
  }
  // Here the rows come last, so the corners take the row colours, unlike in the saturation bar.
  for (int x = 0; x < w; x++) {
    putFrame(r, g, b, x, frame.light);
    putFrame(r, g, b, (h - 1) * w + x, frame.dark);
  }
}
