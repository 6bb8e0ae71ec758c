/*
 * Renders OpenGL off screen into a byte buffer that the object owns, four bytes a pixel, and reads
 * results straight from that memory. The constructor binds the buffer to the context; the drawing
 * methods then issue plain GL calls on whichever context is current. Each reader calls glFinish
 * first, so that pending drawing has landed in the buffer.
 */
#include "support/osmesa_context.h"

#include <GL/osmesa.h>

#include <cstdlib>

OsmesaContext::OsmesaContext() : buffer_(size_t(kWidth) * kHeight * 4, 0) {
  OSMesaContext c = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
  ctx_ = c;
  ok_ = c && OSMesaMakeCurrent(c, buffer_.data(), GL_UNSIGNED_BYTE, kWidth, kHeight);
  // Pixel store settings apply to the current context, hence after the bind; row 0 is the bottom
  // one, matching GL's y.
  if (ok_) OSMesaPixelStore(OSMESA_Y_UP, 1);
}

OsmesaContext::~OsmesaContext() {
  if (ctx_) {
    // Unbound first, since buffer_ is freed right after this body.
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    OSMesaDestroyContext(static_cast<OSMesaContext>(ctx_));
  }
}

void OsmesaContext::begin2D(float r, float g, float b) {
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kWidth, 0, kHeight, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(r, g, b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void OsmesaContext::drawPicture(const uint8_t* rgb) {
  // The raster position goes through the current matrices: under begin2D's projection it is the
  // bottom left pixel.
  glRasterPos2i(0, 0);
  glDrawPixels(kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}

void OsmesaContext::applicationInitialState() {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  const GLfloat position[4] = {-10, -10, -10, 1};
  // GL transforms the position by the modelview matrix in force at this call.
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glShadeModel(GL_FLAT);
}

Rgba OsmesaContext::pixel(int x, int y) {
  glFinish();
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return {-1, -1, -1, -1};
  const uint8_t* p = &buffer_[(size_t(y) * kWidth + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

PixelBox OsmesaContext::boxNot(Rgba bg) {
  glFinish();
  PixelBox box;
  box.minX = kWidth, box.minY = kHeight;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = &buffer_[(size_t(y) * kWidth + x) * 4];
      if (p[0] == bg.r && p[1] == bg.g && p[2] == bg.b) continue;
      ++box.count;
      if (x < box.minX) box.minX = x;
      if (x > box.maxX) box.maxX = x;
      if (y < box.minY) box.minY = y;
      if (y > box.maxY) box.maxY = y;
    }
  // With nothing found the minimums still hold kWidth and kHeight, so the default box replaces
  // them.
  if (!box.count) box = PixelBox{};
  return box;
}

int OsmesaContext::countNear(Rgba c, int tol) {
  glFinish();
  int n = 0;
  // The tolerance is inclusive per channel, alpha ignored: red 100 with tol 2 accepts 98 to 102.
  for (size_t i = 0; i < buffer_.size(); i += 4)
    if (std::abs(buffer_[i] - c.r) <= tol && std::abs(buffer_[i + 1] - c.g) <= tol &&
        std::abs(buffer_[i + 2] - c.b) <= tol)
      ++n;
  return n;
}
