// The toolkit-canvas driver on a toolkit canvas mapped on the headless
// screen: creation needs the element's window, the size follows the window
// at every activation, drawing lands in the window, and a double buffer on
// it shows its back image on rzFlush.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gdi_scripts.h"
#include "graphics/drivers/gdi.h"
#include "graphics/rz.h"
#include "graphics/rz_driver.h"
#include "platform/testing.h"
#include "toolkit/vok.h"
#include "toolkit/vok_driver.h"
#include "toolkit/win/driver.h"

namespace {

struct VokCanvasTest : ::testing::Test {
  VokElement* element = nullptr;
  VokElement* dialog = nullptr;
  HWND window = nullptr;

  void SetUp() override {
    bvTestReset();
    vokDriverInstall(nullptr);
    ASSERT_EQ(VokOpen(), 0);
    element = VokCreateCanvas(nullptr);
    ASSERT_NE(element, nullptr);
    VokSetAttribute(element, "RASTERSIZE", "80x60");
    dialog = VokCreateDialog(element);
    ASSERT_EQ(VokMap(dialog), 0);
    // The headless screen gives a window a surface to draw on once its
    // dialog is shown.
    ASSERT_EQ(VokShow(dialog), 0);
    window = (HWND)(const void*)VokGetAttribute(element, "WID");
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    rzActivate(nullptr);
    VokDestroy(dialog);
    VokClose();
  }
  RECT client() const {
    RECT r{};
    GetClientRect(window, &r);
    return r;
  }
  // '#' where the window's client pixel is the colour.
  std::string ascii(std::uint32_t colour, int x0, int y0, int x1, int y1) const {
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(bvTestWindowPixels(window, true, &px, &w, &h));
    std::string s;
    for (int y = y0; y <= y1; y++) {
      for (int x = x0; x <= x1; x++)
        s += x < w && y < h && px[(size_t)y * w + x] == colour ? '#' : '.';
      s += '\n';
    }
    return s;
  }
};

TEST_F(VokCanvasTest, TakesTheWindowsSizeAndTheScreensResolution) {
  RzCanvas* c = rzCreateCanvas(rzContextVokCanvas(), element);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(VokGetAttribute(element, "_RZ_CANVAS"), (const char*)(const void*)c);
  rzActivate(c);
  int w = 0, h = 0;
  double wmm = 0, hmm = 0;
  rzGetCanvasSize(&w, &h, &wmm, &hmm);
  const RECT r = client();
  EXPECT_EQ(w, r.right);
  EXPECT_EQ(h, r.bottom);
  EXPECT_GT(w, 0);
  // The headless screen is 96 pixels per inch, 24 bits deep.
  EXPECT_NEAR(wmm, w / (96 / 25.4), 1e-9);
  EXPECT_NEAR(hmm, h / (96 / 25.4), 1e-9);
  EXPECT_EQ(rzGetColorPlanes(), 24);
  EXPECT_NE(rzGetAttribute("HDC"), nullptr);
  rzActivate(nullptr);
  rzKillCanvas(c);
}

TEST_F(VokCanvasTest, NoCanvasWithoutAWindow) {
  VokElement* unmapped = VokCreateCanvas(nullptr);
  ASSERT_NE(unmapped, nullptr);
  EXPECT_EQ(rzCreateCanvas(rzContextVokCanvas(), unmapped), nullptr);
  EXPECT_EQ(rzCreateCanvas(rzContextVokCanvas(), nullptr), nullptr);
  VokDestroy(unmapped);
}

TEST_F(VokCanvasTest, DrawsIntoTheWindow) {
  RzCanvas* c = rzCreateCanvas(rzContextVokCanvas(), element);
  ASSERT_NE(c, nullptr);
  rzActivate(c);
  rzBackground(0xFFFFFF);
  rzClear();
  rzForeground(0xFF0000);
  rzBox(1, 4, 0, 2); // API rows count from the bottom
  const RECT r = client();
  EXPECT_EQ(ascii(0xFF0000, 0, r.bottom - 4, 6, r.bottom - 1), ".......\n"
                                                               ".####..\n"
                                                               ".####..\n"
                                                               ".####..\n");
  rzActivate(nullptr);
  rzKillCanvas(c);
  EXPECT_EQ(rzwinGetCurrent(), nullptr);
}

// A resized window gives the new size at the next activation, even of the
// active canvas; the clip rectangle keeps its value.
TEST_F(VokCanvasTest, FollowsTheWindowsSizeAtActivation) {
  RzCanvas* c = rzCreateCanvas(rzContextVokCanvas(), element);
  ASSERT_NE(c, nullptr);
  rzActivate(c);
  rzClipArea(2, 9, 3, 7);
  const RECT before = client();
  ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, before.right + 15, before.bottom + 9,
                           SWP_NOMOVE | SWP_NOZORDER));
  const RECT after = client();
  ASSERT_NE(after.right, before.right);
  int w = 0, h = 0;
  rzGetCanvasSize(&w, &h, nullptr, nullptr);
  EXPECT_EQ(w, before.right); // not re-read yet
  rzActivate(c);
  rzGetCanvasSize(&w, &h, nullptr, nullptr);
  EXPECT_EQ(w, after.right);
  EXPECT_EQ(h, after.bottom);
  // The device clip rectangle is the one set at the old height.
  const RzCanvasRecord* rec = c->record;
  EXPECT_EQ(rec->clipXmin, 2);
  EXPECT_EQ(rec->clipXmax, 9);
  EXPECT_EQ(rec->clipYmin, before.bottom - 1 - 7);
  EXPECT_EQ(rec->clipYmax, before.bottom - 1 - 3);
  rzActivate(nullptr);
  rzKillCanvas(c);
}

TEST_F(VokCanvasTest, DoubleBufferOnTheWindowFollowsItAndFlushes) {
  RzCanvas* c = rzCreateCanvas(rzContextVokCanvas(), element);
  ASSERT_NE(c, nullptr);
  rzActivate(c);
  rzBackground(0xFFFFFF);
  rzClear();
  RzCanvas* buffer = rzCreateCanvas(rzContextDBuffer(), c);
  ASSERT_NE(buffer, nullptr);
  const RECT before = client();
  // Smaller: the dialog around it keeps its size and would hide a growth.
  ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, before.right - 10, before.bottom - 8,
                           SWP_NOMOVE | SWP_NOZORDER));
  const RECT r = client();
  rzActivate(buffer);
  int w = 0, h = 0;
  rzGetCanvasSize(&w, &h, nullptr, nullptr);
  EXPECT_EQ(w, r.right);
  EXPECT_EQ(h, r.bottom);
  rzBackground(0xFFFFFF);
  rzClear();
  rzForeground(0x0000FF);
  rzBox(w - 3, w - 1, h - 2, h - 1); // top right corner
  EXPECT_EQ(ascii(0x0000FF, r.right - 4, 0, r.right - 1, 2), "....\n....\n....\n");
  rzFlush();
  EXPECT_EQ(ascii(0x0000FF, r.right - 4, 0, r.right - 1, 2), ".###\n.###\n....\n");
  rzActivate(nullptr);
  rzKillCanvas(buffer);
  rzKillCanvas(c);
}

// The drawing scripts on the toolkit canvas and on a double buffer of it
// agree with the memory RGB driver as the other GDI canvases do.
TEST_F(VokCanvasTest, DrawsTheScriptsOfTheMemoryDriver) {
  const RECT r = client();
  ASSERT_GE(r.right, 64);
  ASSERT_GE(r.bottom, 48);
  for (const gditest::ScriptCase& sc : gditest::scripts()) {
    // Fresh canvases: a script's attributes must not reach the next one.
    RzCanvas* c = rzCreateCanvas(rzContextVokCanvas(), element);
    ASSERT_NE(c, nullptr);
    RzCanvas* buffer = rzCreateCanvas(rzContextDBuffer(), c);
    ASSERT_NE(buffer, nullptr);
    const std::vector<long> memory = gditest::playOnMemory(sc.script, r.right, r.bottom);
    rzActivate(c);
    rzBackground(0xFFFFFF);
    rzClear();
    sc.script();
    gditest::expectAgree(sc, "toolkit canvas", memory, gditest::canvasPixels(r.right, r.bottom),
                         r.right, r.bottom);
    rzActivate(nullptr);
    rzKillCanvas(buffer); // the target outlives its double buffer
    rzKillCanvas(c);
    c = rzCreateCanvas(rzContextVokCanvas(), element);
    ASSERT_NE(c, nullptr);
    buffer = rzCreateCanvas(rzContextDBuffer(), c);
    ASSERT_NE(buffer, nullptr);
    rzActivate(c);
    rzClear();
    rzActivate(buffer);
    rzBackground(0xFFFFFF);
    rzClear();
    sc.script();
    rzFlush();
    rzActivate(c);
    gditest::expectAgree(sc, "double buffer", memory, gditest::canvasPixels(r.right, r.bottom),
                         r.right, r.bottom);
    rzActivate(nullptr);
    rzKillCanvas(buffer);
    rzKillCanvas(c);
  }
}

TEST(VokCanvasContext, AlternativeSevenReplacesIt) {
  RzContext** builtIn = rzContextVokCanvas();
  const int was = rzwinUseAltContexts(1);
  EXPECT_EQ(rzContextVokCanvas(), builtIn); // entry 7 is null
  RzContext** mine[8] = {};
  mine[7] = rzContextImage();
  rzwinSetAltContexts(mine);
  EXPECT_EQ(rzContextVokCanvas(), rzContextImage());
  rzwinUseAltContexts(0);
  EXPECT_EQ(rzContextVokCanvas(), builtIn);
  rzwinUseAltContexts(was);
}
} // namespace
