// The OpenGL canvas: pixel formats from attributes, contexts per canvas,
// make current and swap, a known triangle read back from the window's
// pixels on the headless screen, and canvases that keep their own state.
#include <cstdio>
#include <string>

#include "driver_fixture.h"
#include "platform/testing_gl.h"
#include "platform/wingl.h"
#include "toolkit/gl/vokgl.h"

#include <GL/gl.h>

namespace {

using drv_test::DriverTest;

class GlCanvasTest : public DriverTest {
protected:
  void SetUp() override {
    DriverTest::SetUp();
    VokGlCanvasOpen();
  }
  void TearDown() override {
    DriverTest::TearDown();
    EXPECT_EQ(bvGlContextCount(), 0) << "contexts left";
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
  }
  // Each canvas (80 x 60 unless given) shown in a dialog of its own, side
  // by side; the first dialog is returned.
  VokElement* showWith(std::initializer_list<VokElement*> canvases) {
    VokElement* first = nullptr;
    int x = 50;
    for (VokElement* c : canvases) {
      if (!VokGetAttribute(c, "RASTERSIZE")) VokSetAttribute(c, "RASTERSIZE", "80x60");
      VokSetAttribute(c, "BORDER", "NO");
      VokElement* d = keep(VokCreateDialog(c));
      EXPECT_EQ(VokShowAt(d, x, 50), 0);
      x += 150;
      if (!first) first = d;
    }
    VokFlushEvents();
    return first;
  }
  static PIXELFORMATDESCRIPTOR formatOf(VokElement* c) {
    PIXELFORMATDESCRIPTOR f{};
    HDC dc = GetDC(win(c));
    DescribePixelFormat(dc, GetPixelFormat(dc), sizeof f, &f);
    ReleaseDC(win(c), dc);
    return f;
  }
  static unsigned pixel(VokElement* c, int x, int y) {
    return bvTestWindowPixel(win(c), x, y) & 0xFFFFFF;
  }
};

// A green triangle on red, over the lower half of the canvas.
void drawTriangle() {
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3f(0, 1, 0);
  glBegin(GL_TRIANGLES);
  glVertex2f(-1, -1);
  glVertex2f(1, -1);
  glVertex2f(0, 0);
  glEnd();
}

TEST_F(GlCanvasTest, RendererIsReal) {
  VokElement* c = VokCreateGlCanvas(nullptr);
  showWith({c});
  VokGlMakeCurrent(c);
  ASSERT_EQ(VokGlIsCurrent(c), 1);
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  ASSERT_NE(renderer, nullptr) << "libGL took the place of OSMesa";
  EXPECT_GT(std::string(renderer).size(), 0u);
}

TEST_F(GlCanvasTest, TriangleReachesTheWindowPixels) {
  VokElement* c = VokCreateGlCanvas(nullptr);
  VokSetAttribute(c, "BUFFER", "DOUBLE");
  showWith({c});
  VokGlMakeCurrent(c);
  drawTriangle();
  // Nothing shows before the swap of a double-buffered canvas.
  EXPECT_NE(pixel(c, 40, 55), 0x00FF00u);
  VokGlSwapBuffers(c);
  // The window's rows run top-down: the triangle sits at the bottom.
  EXPECT_EQ(pixel(c, 40, 58), 0x00FF00u) << "bottom centre";
  EXPECT_EQ(pixel(c, 2, 58), 0x00FF00u) << "bottom left corner";
  EXPECT_EQ(pixel(c, 40, 10), 0xFF0000u) << "top: the clear colour";
  EXPECT_EQ(pixel(c, 5, 35), 0xFF0000u) << "left of the slope";
  // The same pixels reach the composed screen.
  POINT p = at(c, 40, 58);
  EXPECT_EQ(bvTestScreenPixel(p.x, p.y) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(GlCanvasTest, FormatsFromAttributes) {
  struct Row {
    const char* attributes;
    bool doubleBuffer;
    int depth;
  } rows[] = {
      {"", false, 16},
      {"BUFFER=DOUBLE, DEPTH_SIZE=24", true, 24},
      {"DEPTH_SIZE=0", false, 16},
      {"BUFFER=SINGLE, DEPTH_SIZE=32", false, 32},
      {"COLOR=INDEX", false, 16},
  };
  for (const Row& r : rows) {
    VokElement* c = VokCreateGlCanvas(nullptr);
    if (*r.attributes) VokSetAttributes(c, r.attributes);
    VokElement* d = showWith({c});
    PIXELFORMATDESCRIPTOR f = formatOf(c);
    EXPECT_EQ((f.dwFlags & PFD_DOUBLEBUFFER) != 0, r.doubleBuffer) << r.attributes;
    EXPECT_EQ(f.cDepthBits, r.depth) << r.attributes;
    EXPECT_EQ(f.iPixelType, PFD_TYPE_RGBA) << r.attributes;
    EXPECT_GE(f.cColorBits, 24) << r.attributes;
    EXPECT_EQ(VokGetAttribute(c, "ERROR"), nullptr) << r.attributes;
    forget(d);
    VokDestroy(d);
  }
}

TEST_F(GlCanvasTest, StereoIsNotAvailable) {
  VokElement* c = VokCreateGlCanvas(nullptr);
  VokSetAttribute(c, "STEREO", "YES");
  testing::internal::CaptureStderr();
  showWith({c});
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(VokGetAttribute(c, "ERROR"), nullptr);
  EXPECT_STREQ(VokGetAttribute(c, "ERROR"), "Stereo not available.");
  EXPECT_NE(err.find("Stereo not available.\n"), std::string::npos) << err;
}

TEST_F(GlCanvasTest, OnlyOneCanvasIsCurrent) {
  VokElement* a = VokCreateGlCanvas(nullptr);
  VokElement* b = VokCreateGlCanvas(nullptr);
  VokElement* plain = VokCreateCanvas(nullptr);
  showWith({a, b, plain});
  VokGlMakeCurrent(a);
  EXPECT_EQ(VokGlIsCurrent(a), 1);
  EXPECT_EQ(VokGlIsCurrent(b), 0);
  VokGlMakeCurrent(b);
  EXPECT_EQ(VokGlIsCurrent(a), 0);
  EXPECT_EQ(VokGlIsCurrent(b), 1);
  // A canvas without a GL record changes nothing; one with a failed set-up
  // unbinds, so drawing cannot land in the canvas current before.
  VokGlMakeCurrent(plain);
  EXPECT_EQ(VokGlIsCurrent(b), 1);
  EXPECT_EQ(VokGlIsCurrent(plain), 0);
}

TEST_F(GlCanvasTest, FailedSetUpUnbindsTheCanvasBefore) {
  VokElement* good = VokCreateGlCanvas(nullptr);
  VokElement* bad = VokCreateGlCanvas(nullptr);
  VokSetAttribute(bad, "STEREO", "YES"); // keeps its context but fails...
  testing::internal::CaptureStderr();
  showWith({good, bad});
  testing::internal::GetCapturedStderr();
  // ...so make it fail harder: a canvas never mapped has no context at all.
  VokElement* unmapped = keep(VokCreateGlCanvas(nullptr));
  VokGlMakeCurrent(good);
  ASSERT_EQ(VokGlIsCurrent(good), 1);
  VokGlMakeCurrent(unmapped);
  EXPECT_EQ(VokGlIsCurrent(good), 0);
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

TEST_F(GlCanvasTest, CanvasesKeepTheirOwnState) {
  VokElement* a = VokCreateGlCanvas(nullptr);
  VokElement* b = VokCreateGlCanvas(nullptr);
  VokSetAttribute(a, "BUFFER", "DOUBLE");
  VokSetAttribute(b, "BUFFER", "DOUBLE");
  showWith({a, b});
  VokGlMakeCurrent(a);
  glClearColor(0, 0, 1, 1);
  glEnable(GL_DEPTH_TEST);
  glShadeModel(GL_FLAT);
  VokGlMakeCurrent(b);
  glClearColor(1, 1, 0, 1);
  glShadeModel(GL_SMOOTH);
  // Each clears with its own colour, and the other's state stays its own.
  VokGlMakeCurrent(a);
  glClear(GL_COLOR_BUFFER_BIT);
  GLint shade = 0;
  glGetIntegerv(GL_SHADE_MODEL, &shade);
  EXPECT_EQ(shade, GL_FLAT);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  VokGlSwapBuffers(a);
  VokGlMakeCurrent(b);
  glClear(GL_COLOR_BUFFER_BIT);
  glGetIntegerv(GL_SHADE_MODEL, &shade);
  EXPECT_EQ(shade, GL_SMOOTH);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  VokGlSwapBuffers(b);
  EXPECT_EQ(pixel(a, 10, 10), 0x0000FFu);
  EXPECT_EQ(pixel(b, 10, 10), 0xFFFF00u);
  // Swapping a canvas that is not current shows its own last picture.
  VokGlSwapBuffers(a);
  EXPECT_EQ(pixel(a, 10, 10), 0x0000FFu);
  EXPECT_EQ(VokGlIsCurrent(b), 1) << "a swap leaves the current context alone";
}

TEST_F(GlCanvasTest, ResizeSetsTheViewport) {
  VokElement* c = VokCreateGlCanvas(nullptr);
  showWith({c});
  EXPECT_STREQ(VokGetAttribute(c, "RESIZE_CB"), "_VOKGL_defresize");
  SetWindowPos(win(c), nullptr, 0, 0, 50, 30, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_EQ(VokGlIsCurrent(c), 1) << "the default resize makes the canvas current";
  GLint vp[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(vp[2], 50);
  EXPECT_EQ(vp[3], 30);
  // The buffer follows the window: a clear covers the new size exactly
  // (the keyboard elsewhere, so no focus rectangle lies over its edge).
  SetFocus(nullptr);
  glClearColor(0, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  VokGlSwapBuffers(c);
  EXPECT_EQ(pixel(c, 49, 29), 0x00FFFFu);
}

// The canvas with the keyboard shows the dotted focus rectangle along its
// edge over what the swap put there, and loses it with the keyboard; the
// rendered buffer itself holds none of it.
TEST_F(GlCanvasTest, TheCanvasWithTheKeyboardShowsTheFocus) {
  VokElement* c = VokCreateGlCanvas(nullptr);
  VokSetAttributes(c, "RASTERSIZE=40x30");
  showWith({c});
  auto draw = [&] {
    VokGlMakeCurrent(c);
    glClearColor(0, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    VokGlSwapBuffers(c);
  };
  auto edgeShown = [&] {
    int inverted = 0;
    for (int x = 0; x < 40; ++x)
      inverted += pixel(c, x, 0) == 0xFF0000u;
    return inverted;
  };
  VokSetFocus(c);
  VokFlushEvents();
  ASSERT_EQ(GetFocus(), win(c));
  draw();
  EXPECT_GE(edgeShown(), 15) << "the dotted rectangle along the top edge";
  EXPECT_EQ(pixel(c, 20, 15), 0x00FFFFu) << "the picture inside it";
  GLubyte rgba[4] = {};
  glReadPixels(0, 29, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  EXPECT_EQ(rgba[0], 0) << "the buffer read back holds no focus rectangle";
  EXPECT_EQ(rgba[1], 255);
  SetFocus(nullptr);
  VokFlushEvents();
  draw();
  EXPECT_EQ(edgeShown(), 0) << "the rectangle went with the keyboard";
}

TEST_F(GlCanvasTest, DestroyReleasesTheContext) {
  VokElement* c = VokCreateGlCanvas(nullptr);
  VokElement* d = showWith({c});
  EXPECT_EQ(bvGlContextCount(), 1);
  VokGlMakeCurrent(c);
  forget(d);
  VokDestroy(d);
  EXPECT_EQ(bvGlContextCount(), 0);
  EXPECT_EQ(wglGetCurrentContext(), nullptr) << "the destroyed context was current";
}

TEST_F(GlCanvasTest, MappedBeforeTheShowGetsItsContext) {
  VokElement* c = VokCreateGlCanvas(nullptr);
  VokSetAttributes(c, "RASTERSIZE=80x60, BORDER=NO");
  VokElement* d = keep(VokCreateDialog(c));
  ASSERT_EQ(VokMap(d), 0);
  ASSERT_FALSE(IsWindowVisible(win(d))) << "mapped, not shown";
  EXPECT_EQ(VokGetAttribute(c, "ERROR"), nullptr) << "the unshown canvas has a DC to choose on";
  EXPECT_EQ(bvGlContextCount(), 1);
  // Drawn before the show, kept on the surface it shows.
  VokGlMakeCurrent(c);
  ASSERT_EQ(VokGlIsCurrent(c), 1);
  drawTriangle();
  VokGlSwapBuffers(c);
  EXPECT_EQ(pixel(c, 40, 58), 0x00FF00u);
  ASSERT_EQ(VokShowAt(d, 50, 50), 0);
  VokFlushEvents();
  VokGlMakeCurrent(c);
  drawTriangle();
  VokGlSwapBuffers(c);
  EXPECT_EQ(pixel(c, 40, 58), 0x00FF00u);
  EXPECT_EQ(pixel(c, 40, 10), 0xFF0000u);
}

} // namespace
