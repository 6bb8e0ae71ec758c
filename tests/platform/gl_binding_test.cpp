// The OpenGL binding: format choice, contexts current per thread and kept
// apart, swaps landing in the window, and refusals of bad handles.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "platform/gdi.h"
#include "platform/testing.h"
#include "platform/testing_gl.h"
#include "platform/wingl.h"
#include "tests/platform/user_recorder.h"

#include <GL/gl.h>

namespace {

// Drives the OpenGL binding through test windows, from choosing a pixel format to checking the
// pixels a swap leaves in the window. Each test starts with a shown 64 by 48 popup and its DC;
// context() takes that DC, or another window's, through choose, set and create. That order is
// needed because no context can be created before a format is set, and a window keeps the first
// format it gets. Teardown resets the binding before the base class cleans up, so tests may leave
// contexts alive or current, and the count must then be zero.
class GlBinding : public WindowTest {
protected:
  HWND win = nullptr;
  HDC dc = nullptr;
  void SetUp() override {
    WindowTest::SetUp();
    win = top(WS_POPUP | WS_VISIBLE, 0, 0, 64, 48);
    bvTestPump();
    dc = GetDC(win);
    ASSERT_NE(dc, nullptr);
  }
  void TearDown() override {
    bvGlReset();
    EXPECT_EQ(bvGlContextCount(), 0);
    WindowTest::TearDown();
  }
  // Zeroing the record leaves the fields not set here at no request. The bit counts are cut to
  // BYTE, so arguments must stay below 256.
  static PIXELFORMATDESCRIPTOR request(DWORD flags, int depth, int stencil = 0, int accum = 0) {
    PIXELFORMATDESCRIPTOR p{};
    p.nSize = sizeof(p);
    p.nVersion = 1;
    p.dwFlags = flags;
    p.iPixelType = PFD_TYPE_RGBA;
    p.cColorBits = 24;
    p.cDepthBits = static_cast<BYTE>(depth);
    p.cStencilBits = static_cast<BYTE>(stencil);
    p.cAccumBits = static_cast<BYTE>(accum);
    return p;
  }
  // A context of a fresh format on the DC's window.
  static HGLRC context(HDC d,
                       DWORD flags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER) {
    PIXELFORMATDESCRIPTOR p = request(flags, 16);
    int f = ChoosePixelFormat(d, &p);
    // Gives null at the first step that fails. A second call on the same window works only if the
    // same format is chosen again, since a window's format can't be changed.
    if (!f || !SetPixelFormat(d, f, &p)) return nullptr;
    return wglCreateContext(d);
  }
};

// A match needs both flags; the last two cases below drop one each and get no format.
constexpr DWORD kWin = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;

TEST_F(GlBinding, ChoosesTheClosestFormat) {
  struct Case {
    DWORD flags;
    int depth, stencil, accum;
    int wantDepth, wantStencil, wantAccum; // -1 depth: no format
  };
  // Depth 20 goes up to 24 because a larger count beats a smaller one, and 48 falls to 32 because
  // nothing is larger. Asking for 1 in each field gets the smallest nonzero sizes: 16, 8 and 64.
  const Case cases[] = {
      {kWin | PFD_DOUBLEBUFFER, 16, 0, 0, 16, 0, 0},
      {kWin, 24, 8, 0, 24, 8, 0},
      {kWin | PFD_DOUBLEBUFFER, 0, 0, 0, 0, 0, 0},
      {kWin | PFD_DOUBLEBUFFER, 20, 0, 0, 24, 0, 0}, // more bits before fewer
      {kWin, 1, 1, 1, 16, 8, 64},
      {kWin | PFD_DOUBLEBUFFER, 48, 0, 0, 32, 0, 0}, // fewer only when nothing has more
      {kWin, 32, 16, 128, 32, 8, 64},
      {PFD_SUPPORT_OPENGL, 16, 0, 0, -1, 0, 0},
      {PFD_DRAW_TO_WINDOW, 16, 0, 0, -1, 0, 0},
  };
  for (const Case& c : cases) {
    PIXELFORMATDESCRIPTOR p = request(c.flags, c.depth, c.stencil, c.accum);
    int f = ChoosePixelFormat(dc, &p);
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " depth " << c.depth << " stencil "
                                    << c.stencil << " accum " << c.accum);
    if (c.wantDepth < 0) {
      EXPECT_EQ(f, 0);
      continue;
    }
    ASSERT_GT(f, 0);
    PIXELFORMATDESCRIPTOR got{};
    // The return value is the highest format number, not a plain success flag, hence the
    // comparison with 32.
    ASSERT_EQ(DescribePixelFormat(dc, f, sizeof(got), &got), 32);
    EXPECT_EQ((got.dwFlags & PFD_DOUBLEBUFFER) != 0, (c.flags & PFD_DOUBLEBUFFER) != 0);
    EXPECT_EQ(got.cDepthBits, c.wantDepth);
    EXPECT_EQ(got.cStencilBits, c.wantStencil);
    EXPECT_EQ(got.cAccumBits, c.wantAccum);
  }
}

TEST_F(GlBinding, DescribesThirtyTwoDistinctRgbaFormats) {
  EXPECT_EQ(DescribePixelFormat(dc, 0, 0, nullptr), 32) << "count without a record";
  std::set<std::tuple<bool, int, int, int>> seen;
  for (int f = 1; f <= 32; ++f) {
    PIXELFORMATDESCRIPTOR p{};
    ASSERT_EQ(DescribePixelFormat(dc, f, sizeof(p), &p), 32) << f;
    EXPECT_EQ(p.nSize, sizeof(p));
    EXPECT_EQ(p.dwFlags & kWin, kWin);
    EXPECT_EQ(p.dwFlags & PFD_STEREO, 0u);
    EXPECT_EQ(p.iPixelType, PFD_TYPE_RGBA);
    EXPECT_EQ(p.cRedBits, 8);
    EXPECT_EQ(p.cAlphaBits, 8);
    EXPECT_EQ(p.iLayerType, PFD_MAIN_PLANE);
    // A set drops duplicates, so 32 entries at the end prove that no two formats agree in
    // buffering, depth, stencil and accumulation bits.
    seen.insert({(p.dwFlags & PFD_DOUBLEBUFFER) != 0, p.cDepthBits, p.cStencilBits, p.cAccumBits});
  }
  EXPECT_EQ(seen.size(), 32u);
  PIXELFORMATDESCRIPTOR p{};
  // Format 0 yields the count only when no record is passed; with a record, numbers outside 1 to
  // 32 fail.
  EXPECT_EQ(DescribePixelFormat(dc, 0, sizeof(p), &p), 0);
  EXPECT_EQ(DescribePixelFormat(dc, 33, sizeof(p), &p), 0);
  EXPECT_EQ(DescribePixelFormat(dc, 1, sizeof(p) - 1, &p), 0) << "record too small";
}

TEST_F(GlBinding, AWindowsFormatIsSetOnce) {
  EXPECT_EQ(GetPixelFormat(dc), 0);
  ASSERT_TRUE(SetPixelFormat(dc, 5, nullptr));
  EXPECT_EQ(GetPixelFormat(dc), 5);
  HDC other = GetDC(win); // the format is the window's, not the DC's
  EXPECT_EQ(GetPixelFormat(other), 5);
  // Repeating the same number succeeds, even through another DC; a different one is refused and
  // leaves the first in force.
  EXPECT_TRUE(SetPixelFormat(other, 5, nullptr));
  EXPECT_FALSE(SetPixelFormat(other, 6, nullptr));
  EXPECT_EQ(GetPixelFormat(dc), 5);
  ReleaseDC(win, other);
  EXPECT_FALSE(SetPixelFormat(dc, 0, nullptr));
  EXPECT_FALSE(SetPixelFormat(dc, 33, nullptr));
}

TEST_F(GlBinding, MakeCurrentBindsAtTheClientSizeAndNullUnbinds) {
  HGLRC rc = context(dc);
  ASSERT_NE(rc, nullptr);
  EXPECT_EQ(bvGlContextCount(), 1);
  ASSERT_TRUE(wglMakeCurrent(dc, rc));
  EXPECT_EQ(wglGetCurrentContext(), rc);
  EXPECT_EQ(wglGetCurrentDC(), dc);
  EXPECT_NE(glGetString(GL_RENDERER), nullptr);
  GLint view[4] = {};
  glGetIntegerv(GL_VIEWPORT, view);
  // OpenGL sets the viewport to the window's size when a context is first made current. Entries 2
  // and 3 are width and height, and this borderless popup has a client area of the full 64 by 48.
  EXPECT_EQ(view[2], 64);
  EXPECT_EQ(view[3], 48);
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(wglGetCurrentDC(), nullptr);
  EXPECT_TRUE(wglDeleteContext(rc));
  EXPECT_EQ(bvGlContextCount(), 0);
}

TEST_F(GlBinding, TwoContextsKeepTheirOwnState) {
  HWND win2 = top(WS_POPUP | WS_VISIBLE, 100, 0, 32, 32);
  bvTestPump();
  HDC dc2 = GetDC(win2);
  HGLRC a = context(dc), b = context(dc2);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(wglMakeCurrent(dc, a));
  glClearColor(1, 0, 0, 1);
  ASSERT_TRUE(wglMakeCurrent(dc2, b));
  glClearColor(0, 0, 1, 1);
  GLint view[4] = {};
  glGetIntegerv(GL_VIEWPORT, view);
  EXPECT_EQ(view[2], 32);
  ASSERT_TRUE(wglMakeCurrent(dc, a));
  GLfloat clear[4] = {};
  // Context b has set blue in the meantime; reading red back shows that the clear colour stays
  // with its context.
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(clear[0], 1.0f);
  EXPECT_EQ(clear[2], 0.0f);
  // A context belongs to its window: another window's DC is refused, and
  // nothing stays current after the refusal.
  EXPECT_FALSE(wglMakeCurrent(dc2, a));
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  ReleaseDC(win2, dc2);
}

TEST_F(GlBinding, SwapShowsThePictureInTheWindowUpright) {
  HGLRC rc = context(dc);
  ASSERT_TRUE(wglMakeCurrent(dc, rc));
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The bottom-left quarter green: OpenGL's origin is the bottom row.
  glEnable(GL_SCISSOR_TEST);
  // In window coordinates this covers columns 0 to 31 and rows 24 to 47, because the picture is
  // turned over on its way to the window. Without that turn, green would show at (5, 5) and red at
  // (5, 40).
  glScissor(0, 0, 32, 24);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  EXPECT_NE(bvTestWindowPixel(win, 50, 5), 0xFF0000u) << "shown before the swap";
  ASSERT_TRUE(SwapBuffers(dc));
  EXPECT_EQ(bvTestWindowPixel(win, 50, 5), 0xFF0000u);
  EXPECT_EQ(bvTestWindowPixel(win, 5, 40), 0x00FF00u);
  EXPECT_EQ(bvTestWindowPixel(win, 5, 5), 0xFF0000u);
  EXPECT_EQ(bvTestWindowPixel(win, 50, 40), 0xFF0000u);
}

TEST_F(GlBinding, SwapIsClippedAsTheWindowsDrawing) {
  // A GL child under a sibling above it (clipped by it), inside a parent
  // whose children it must not paint over.
  HWND parent = top(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 200, 0, 100, 80);
  HWND above = child(parent, 1, 0, 0, 20, 80);
  // In parent coordinates this spans columns 10 to 69 and rows 10 to 49, with columns 10 to 19
  // hidden by the sibling. Its pixel (5, 20) is parent (15, 30), under the sibling, while parent
  // (75, 20) and (30, 55) lie outside it.
  HWND gl = child(parent, 2, 10, 10, 60, 40, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
  bvTestPump();
  HDC d = GetDC(gl);
  HGLRC rc = context(d);
  ASSERT_TRUE(wglMakeCurrent(d, rc));
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(SwapBuffers(d));
  EXPECT_EQ(bvTestWindowPixel(gl, 30, 20), 0x0000FFu);
  EXPECT_EQ(bvTestWindowPixel(gl, 59, 39), 0x0000FFu) << "the last pixel of the buffer";
  EXPECT_NE(bvTestWindowPixel(gl, 5, 20), 0x0000FFu) << "under the sibling above";
  EXPECT_NE(bvTestWindowPixel(parent, 75, 20), 0x0000FFu) << "beyond the child";
  EXPECT_NE(bvTestWindowPixel(parent, 30, 55), 0x0000FFu) << "below the child";
  EXPECT_EQ(bvTestWindowPixel(above, 15, 20), bvTestWindowPixel(above, 5, 5)) << "untouched";
  wglMakeCurrent(nullptr, nullptr);
  ReleaseDC(gl, d);
}

TEST_F(GlBinding, SwapBeforeTheShowIsKept) {
  HWND hidden = top(WS_POPUP, 300, 100, 40, 30);
  HDC d = GetDC(hidden);
  ASSERT_NE(d, nullptr) << "an unshown window has a DC to choose a format on";
  HGLRC rc = context(d);
  ASSERT_NE(rc, nullptr);
  ASSERT_TRUE(wglMakeCurrent(d, rc));
  glClearColor(0, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(SwapBuffers(d));
  // Answering 1 says that the background is already erased, so showing the window doesn't paint
  // over the picture swapped in earlier. It has to be set before ShowWindow.
  rec.answer[WM_ERASEBKGND] = [](HWND, WPARAM, LPARAM) -> LRESULT { return 1; };
  ShowWindow(hidden, SW_SHOWNA);
  bvTestPump();
  EXPECT_EQ(bvTestWindowPixel(hidden, 20, 15), 0x00FFFFu);
  EXPECT_EQ(bvTestScreenPixel(300 + 20, 100 + 15) & 0xFFFFFF, 0x00FFFFu);
  wglMakeCurrent(nullptr, nullptr);
  ReleaseDC(hidden, d);
}

TEST_F(GlBinding, SwapOfANonCurrentContextLeavesTheCurrentOne) {
  HWND win2 = top(WS_POPUP | WS_VISIBLE, 100, 0, 32, 32);
  bvTestPump();
  HDC dc2 = GetDC(win2);
  HGLRC a = context(dc), b = context(dc2);
  ASSERT_TRUE(wglMakeCurrent(dc2, b));
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Makes a current while b's cleared picture is still unswapped, so the swap below has to reach
  // b's buffer and then put a back.
  ASSERT_TRUE(wglMakeCurrent(dc, a));
  ASSERT_TRUE(SwapBuffers(dc2));
  EXPECT_EQ(bvTestWindowPixel(win2, 3, 3), 0x0000FFu);
  EXPECT_EQ(wglGetCurrentContext(), a);
  GLint view[4] = {};
  glGetIntegerv(GL_VIEWPORT, view);
  EXPECT_EQ(view[2], 64) << "the current context is bound to its own buffer again";
  ReleaseDC(win2, dc2);
}

TEST_F(GlBinding, BadHandlesFail) {
  PIXELFORMATDESCRIPTOR p = request(kWin, 16);
  EXPECT_EQ(ChoosePixelFormat(nullptr, &p), 0);
  EXPECT_EQ(ChoosePixelFormat(dc, nullptr), 0);
  HDC mem = CreateCompatibleDC(nullptr);
  EXPECT_EQ(ChoosePixelFormat(mem, &p), 0) << "a memory DC has no window";
  EXPECT_FALSE(SetPixelFormat(mem, 1, &p));
  EXPECT_EQ(wglCreateContext(mem), nullptr);
  DeleteDC(mem);
  // Has to run before context(dc) sets a format on this window, as that can't be undone.
  EXPECT_EQ(wglCreateContext(dc), nullptr) << "no format set yet";
  EXPECT_FALSE(SwapBuffers(dc)) << "no context";
  EXPECT_FALSE(SwapBuffers(nullptr));
  EXPECT_FALSE(wglDeleteContext(nullptr));
  EXPECT_FALSE(wglDeleteContext(reinterpret_cast<HGLRC>(dc))) << "a DC is no context";
  EXPECT_FALSE(wglMakeCurrent(dc, reinterpret_cast<HGLRC>(dc)));
  HGLRC rc = context(dc);
  ASSERT_NE(rc, nullptr);
  ASSERT_TRUE(wglMakeCurrent(dc, rc));
  EXPECT_TRUE(wglDeleteContext(rc)) << "deleting the current context unbinds it";
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_FALSE(wglDeleteContext(rc)) << "deleted twice";
  EXPECT_FALSE(wglMakeCurrent(dc, rc)) << "a dead context";
  // The DC is not released and the request stays the same, so the failure comes from the missing
  // window.
  DestroyWindow(win);
  EXPECT_EQ(ChoosePixelFormat(dc, &p), 0) << "the window is gone";
}

} // namespace
