// One offscreen OpenGL context per test: 320 x 240 RGBA with a depth
// buffer, made current on construction, set up the way the application
// repaints a view (viewport over the frame, 2D projection in frame pixels,
// modelview the identity).
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <vector>

struct Rgba {
  int r, g, b, a;
};

// Pixel box of every pixel that differs from a colour; empty when none.
struct PixelBox {
  int count = 0;
  int minX = 0, minY = 0, maxX = -1, maxY = -1;
};

class OsmesaContext {
public:
  static constexpr int kWidth = 320, kHeight = 240;
  OsmesaContext();
  ~OsmesaContext();
  OsmesaContext(const OsmesaContext&) = delete;
  OsmesaContext& operator=(const OsmesaContext&) = delete;

  bool ok() const { return ok_; }
  // The 2D set-up of a repaint and a clear to the given colour.
  void begin2D(float r = 0, float g = 0, float b = 0);
  // The frame picture as the application draws it: packed RGB rows, row 0
  // at the bottom, at the raster position (0, 0).
  void drawPicture(const uint8_t* rgb);
  // The state the application gives the upper-left view's context at
  // start-up: depth test "less", lighting with light 0 at (-10, -10, -10).
  void applicationInitialState();
  // Pixel (x, y) with y up from the bottom row; finishes drawing first.
  Rgba pixel(int x, int y);
  PixelBox boxNot(Rgba background);
  // Pixels within tol of a colour.
  int countNear(Rgba colour, int tol = 8);

private:
  void* ctx_ = nullptr;
  std::vector<uint8_t> buffer_;
  bool ok_ = false;
};
