// On the X11 screen (an Xvfb of the test's own), an OpenGL canvas's swap
// reaches the X window by the same road as every other window pixel: the
// screenshot of the dialog's X window equals its surface, triangle included.
#include <string>

#include "driver_fixture.h"
#include "support/x11_xvfb.h"
#include "toolkit/gl/vokgl.h"

#include <GL/gl.h>

namespace {

class GlCanvasX11 : public x11test::Session {};

TEST_F(GlCanvasX11, SwappedTriangleShowsInTheXWindow) {
  open();
  vokDriverInstall(nullptr);
  ASSERT_EQ(VokOpen(), 0);
  VokGlCanvasOpen();
  VokElement* c = VokCreateGlCanvas(nullptr);
  VokSetAttributes(c, "RASTERSIZE=80x60, BORDER=NO, BUFFER=DOUBLE");
  VokElement* d = VokCreateDialog(c);
  VokSetAttribute(d, "TITLE", "gl on x11");
  ASSERT_EQ(VokShowAt(d, 60, 60), 0);
  VokFlushEvents();
  bvX11Sync();
  HWND top = vokwinWindowOf(d);
  unsigned long xid = bvX11WindowOf(top);
  ASSERT_NE(xid, 0u);
  VokGlMakeCurrent(c);
  ASSERT_EQ(VokGlIsCurrent(c), 1);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3f(0, 1, 0);
  glBegin(GL_TRIANGLES);
  glVertex2f(-1, -1);
  glVertex2f(1, -1);
  glVertex2f(0, 0);
  glEnd();
  VokGlSwapBuffers(c);
  VokFlushEvents();
  EXPECT_EQ(bvTestWindowPixel(vokwinWindowOf(c), 40, 58) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(bvTestWindowPixel(vokwinWindowOf(c), 40, 5) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(x11test::differingPixels(top, xid, dir), 0u);
  VokDestroy(d);
  VokFlushEvents();
  VokClose();
}

} // namespace
