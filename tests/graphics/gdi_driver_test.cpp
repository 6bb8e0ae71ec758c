// The GDI base driver and the server-image and double-buffer drivers on the
// platform's GDI: one drawing script compared with the memory RGB driver,
// the rules of the GDI pixels, and the double buffer under resize.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gdi_scripts.h"
#include "graphics/drivers/imagergb.h"
#include "graphics/rz.h"
#include "support/gdi_canvas.h"

namespace {
constexpr int W = 64, H = 48;

// Each script on the memory RGB driver and on a GDI canvas, a server-image
// canvas on an image of it, and a double buffer of it after rzFlush.
TEST(GdiDriver, DrawsTheScriptOfTheMemoryDriver) {
  for (const gditest::ScriptCase& c : gditest::scripts()) {
    const std::vector<long> memory = gditest::playOnMemory(c.script, W, H);
    RzCanvas* gdi = rzCreateCanvasf(gditest::context(), "%dx%d", W, H);
    ASSERT_NE(gdi, nullptr);
    rzActivate(gdi);
    rzBackground(0xFFFFFF);
    rzClear();
    c.script();
    gditest::expectAgree(c, "gdi", memory, gditest::canvasPixels(W, H), W, H);

    RzImage* image = rzCreateImage(W, H);
    ASSERT_NE(image, nullptr);
    RzCanvas* onImage = rzCreateCanvas(rzContextImage(), image);
    ASSERT_NE(onImage, nullptr);
    rzActivate(onImage);
    rzBackground(0xFFFFFF);
    rzClear();
    c.script();
    gditest::expectAgree(c, "server image", memory, gditest::canvasPixels(W, H), W, H);
    rzActivate(gdi);
    rzClear();
    rzPutImage(image, 0, 0);
    gditest::expectAgree(c, "server image put", memory, gditest::canvasPixels(W, H), W, H);

    RzCanvas* buffer = rzCreateCanvas(rzContextDBuffer(), gdi);
    ASSERT_NE(buffer, nullptr);
    rzActivate(gdi);
    rzClear();
    rzActivate(buffer);
    rzBackground(0xFFFFFF);
    rzClear();
    c.script();
    rzFlush();
    rzActivate(gdi);
    gditest::expectAgree(c, "double buffer", memory, gditest::canvasPixels(W, H), W, H);

    rzActivate(nullptr);
    rzKillCanvas(buffer);
    rzKillCanvas(onImage);
    rzKillImage(image);
    rzKillCanvas(gdi);
  }
}

struct Fixture : ::testing::Test {
  RzCanvas* canvas = nullptr;
  void SetUp() override {
    canvas = rzCreateCanvasf(gditest::context(), "%dx%d", 16, 12);
    ASSERT_NE(canvas, nullptr);
    rzActivate(canvas);
    rzBackground(0xFFFFFF);
    rzClear();
  }
  void TearDown() override {
    rzActivate(nullptr);
    rzKillCanvas(canvas);
  }
  std::string picture() { return gditest::ascii(gditest::pixels(16, 12), 16, 12, 0, 0, 15, 11); }
};

// Rectangle leaves its right and bottom edges out, and a pen-less one a
// further pixel: a box and a rectangle outline cover the same pixels.
TEST_F(Fixture, BoxAndRectangleCoverTheirWholeExtent) {
  rzBox(1, 4, 1, 3);
  rzRect(7, 10, 1, 3);
  EXPECT_EQ(picture(), "................\n"
                       "................\n"
                       "................\n"
                       "................\n"
                       "................\n"
                       "................\n"
                       "................\n"
                       "................\n"
                       ".####..####.....\n"
                       ".####..#..#.....\n"
                       ".####..####.....\n"
                       "................\n");
}

TEST_F(Fixture, LinesSetTheirEndPixelEvenInXorMode) {
  rzWriteMode(RZ_WRITE_XOR);
  rzForeground(0x00FF00);
  rzLine(1, 1, 6, 1);
  rzLine(1, 1, 6, 1);
  // Twice xor gives the white back, but the end pixel is set each time.
  EXPECT_EQ(picture().substr(10 * 17), "......#.........\n"
                                       "................\n");
}

TEST_F(Fixture, HatchedBoxesFollowTheDeviceGrid) {
  rzHatch(RZ_HATCH_HORIZONTAL); // horizontal
  rzBox(0, 7, 0, 7);
  const std::string p = picture();
  int rows = 0;
  for (int y = 0; y < 8; y++)
    rows += p.substr((size_t)(11 - y) * 17, 8) == "########";
  EXPECT_EQ(rows, 1);
}

TEST_F(Fixture, UserLineStylesAreCutToThirtyLengths) {
  std::string value(1, (char)40);
  for (int i = 0; i < 40; i++)
    value += (char)2;
  rzSetAttribute("USERLINESTYLE", value.c_str());
  EXPECT_EQ(rzGetAttribute("USERLINESTYLE")[0], 30);
  const char dash[] = {2, 4, 2, 0};
  rzSetAttribute("USERLINESTYLE", dash);
  const char* back = rzGetAttribute("USERLINESTYLE");
  EXPECT_EQ(std::string(back, 3), std::string(dash, 3));
  rzLine(0, 5, 15, 5);
  EXPECT_EQ(picture().substr(6 * 17, 16), "####..####..####");
}

// Every style the attribute keeps reaches the device: no length count or
// width falls back to the DC's previous (black) pen.
TEST(GdiDriver, UserLineStylesOfAnyKeptLengthDrawInTheForeground) {
  constexpr int w = 48, h = 9;
  for (int count : {2, 16, 17, 30})
    for (int width : {1, 3}) {
      SCOPED_TRACE(::testing::Message() << count << " lengths, width " << width);
      RzCanvas* c = rzCreateCanvasf(gditest::context(), "%dx%d", w, h);
      ASSERT_NE(c, nullptr);
      rzActivate(c);
      rzBackground(0xFFFFFF);
      rzClear();
      std::string value(1, (char)count);
      for (int i = 0; i < count; i++)
        value += (char)(i % 2 ? 8 : 4); // 4 on, 8 off: gaps wider than round ends
      rzSetAttribute("USERLINESTYLE", value.c_str());
      rzForeground(0xFF0000);
      rzLineWidth(width);
      rzLine(4, 4, 43, 4);
      const std::vector<long> px = gditest::pixels(w, h);
      int red = 0, other = 0, gaps = 0;
      for (long p : px) {
        red += p == 0xFF0000;
        other += p != 0xFF0000 && p != 0xFFFFFF;
      }
      for (int x = 4; x <= 43; x++)
        gaps += px[(size_t)4 * w + x] == 0xFFFFFF;
      EXPECT_EQ(other, 0);
      EXPECT_GE(red, 10 * width);
      EXPECT_GE(gaps, 10); // dashed, not a solid line
      rzActivate(nullptr);
      rzKillCanvas(c);
    }
}

TEST_F(Fixture, LongFontDescriptionsAreCutToTheFace) {
  std::string description(400, 'A'); // far beyond a face's 32 characters
  description += "Arial:BOLD,ITALIC:14";
  rzNativeFont(description.c_str());
  int typeface = 0, style = 0, size = 0;
  rzGetFont(&typeface, &style, &size);
  EXPECT_EQ(style, 3);
  EXPECT_EQ(size, 14);
  rzNativeFont("Times New Roman, 12 2 -u");
  rzGetFont(&typeface, &style, &size);
  EXPECT_EQ(typeface, 2);
  EXPECT_EQ(style, 2);
}

TEST_F(Fixture, AKilledActiveCanvasLeavesNoCurrentRecord) {
  RzCanvas* other = rzCreateCanvasf(gditest::context(), "8x8");
  rzActivate(other);
  EXPECT_NE(rzwinGetCurrent(), nullptr);
  rzKillCanvas(other);
  EXPECT_EQ(rzwinGetCurrent(), nullptr);
  rzActivate(canvas);
}

TEST_F(Fixture, ContextsTakeOnlyDataOfGdiCanvases) {
  std::vector<unsigned char> r(64), g(64), b(64);
  char text[128];
  snprintf(text, sizeof text, "8x8 %p %p %p", (void*)r.data(), (void*)g.data(), (void*)b.data());
  RzCanvas* mem = rzCreateCanvas(rzContextImageRGB(), text);
  rzActivate(mem);
  RzImage* foreign = rzCreateImage(4, 4);
  ASSERT_NE(foreign, nullptr);
  EXPECT_EQ(rzCreateCanvas(rzContextImage(), foreign), nullptr);
  EXPECT_EQ(rzCreateCanvas(rzContextDBuffer(), mem), nullptr);
  rzKillImage(foreign);
  rzActivate(canvas);
  RzImage* own = rzCreateImage(4, 3);
  RzCanvas* onImage = rzCreateCanvas(rzContextImage(), own);
  ASSERT_NE(onImage, nullptr);
  int w = 0, h = 0;
  rzActivate(onImage);
  rzGetCanvasSize(&w, &h, nullptr, nullptr);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 3);
  rzActivate(nullptr);
  rzKillCanvas(onImage);
  rzKillImage(own);
  rzKillCanvas(mem);
}

TEST_F(Fixture, DoubleBufferShowsOnlyWhatIsFlushed) {
  RzCanvas* buffer = rzCreateCanvas(rzContextDBuffer(), canvas);
  ASSERT_NE(buffer, nullptr);
  rzActivate(buffer);
  rzBackground(0xFFFFFF);
  rzClear();
  rzForeground(0);
  rzBox(2, 5, 2, 4);
  const std::vector<long> back = gditest::pixels(16, 12);
  rzActivate(canvas);
  for (long v : gditest::pixels(16, 12))
    ASSERT_EQ(v, 0xFFFFFF); // nothing shows before the flush
  rzActivate(buffer);
  rzFlush();
  rzActivate(canvas);
  EXPECT_EQ(gditest::pixels(16, 12), back);
  rzActivate(nullptr);
  rzKillCanvas(buffer);
}

TEST_F(Fixture, DoubleBufferFollowsItsTargetsSizeWithItsState) {
  RzCanvas* buffer = rzCreateCanvas(rzContextDBuffer(), canvas);
  ASSERT_NE(buffer, nullptr);
  rzActivate(buffer);
  rzForeground(0x00FF00);
  rzClipArea(1, 6, 1, 6);
  rzClip(RZ_CLIP_AREA);
  gditest::resize(canvas, 20, 15);
  rzActivate(buffer); // re-activation rebuilds the back image
  int w = 0, h = 0;
  rzGetCanvasSize(&w, &h, nullptr, nullptr);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 15);
  rzBackground(0xFFFFFF);
  rzClear();
  rzBox(0, 19, 0, 14); // the clip rectangle came along
  const std::vector<long> px = gditest::pixels(20, 15);
  int green = 0;
  for (long v : px)
    green += v == 0x00FF00;
  EXPECT_EQ(green, 36);
  rzFlush();
  rzActivate(canvas);
  EXPECT_EQ(gditest::pixels(20, 15), px);
  rzActivate(nullptr);
  rzKillCanvas(buffer);
}

// When the back image for a new size cannot be made, the buffer keeps its
// old image and record: drawing and flushing go on, nothing dangles.
TEST_F(Fixture, DoubleBufferKeepsItsImageWhenARebuildFails) {
  RzCanvas* buffer = rzCreateCanvas(rzContextDBuffer(), canvas);
  ASSERT_NE(buffer, nullptr);
  gditest::Surface* s = gditest::surfaceOf(canvas);
  s->width = s->height = 0; // no image of 0 x 0 can be made
  EXPECT_EQ(rzActivate(buffer), 0);
  int w = 0, h = 0;
  rzGetCanvasSize(&w, &h, nullptr, nullptr);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 12);
  EXPECT_NE(rzwinGetCurrent(), nullptr);
  rzBackground(0xFFFFFF);
  rzClear();
  rzForeground(0x0000FF);
  rzBox(1, 3, 1, 2);
  s->width = 16;
  s->height = 12;
  rzFlush();
  rzActivate(canvas);
  EXPECT_EQ(picture().substr(9 * 17), ".###............\n"
                                      ".###............\n"
                                      "................\n");
  rzActivate(nullptr);
  rzKillCanvas(buffer);
}

// The platform's dashes: PS_DASH is 18 on and 6 off, PS_DOT 3 and 3,
// starting at the line's first pixel; the end pixel is always set.
TEST(GdiDriver, LineStylesGiveTheDeviceDashes) {
  const struct {
    int style;
    const char* row;
  } rows[] = {
      {1, "##################......##################......##"},
      {2, "###...###...###...###...###...###...###...###...##"},
  };
  for (const auto& r : rows) {
    RzCanvas* c = rzCreateCanvasf(gditest::context(), "%dx%d", 50, 3);
    ASSERT_NE(c, nullptr);
    rzActivate(c);
    rzBackground(0xFFFFFF);
    rzClear();
    rzLineStyle(r.style);
    rzLine(0, 1, 49, 1);
    EXPECT_EQ(gditest::ascii(gditest::pixels(50, 3), 50, 3, 0, 1, 49, 1), std::string(r.row) + "\n")
        << r.style;
    rzActivate(nullptr);
    rzKillCanvas(c);
  }
}

TEST(GdiDriver, AlternativeContextsReplaceTheBuiltInOnes) {
  RzContext** builtIn = rzContextDBuffer();
  RzContext** mine[8] = {};
  mine[2] = gditest::context();
  rzwinSetAltContexts(mine);
  EXPECT_EQ(rzContextDBuffer(), builtIn); // not enabled yet
  EXPECT_EQ(rzwinUseAltContexts(1), 0);
  EXPECT_EQ(rzContextDBuffer(), gditest::context());
  EXPECT_EQ(rzContextImage() != gditest::context(), true); // entry 1 is null
  EXPECT_EQ(rzwinGetAltContext(8), nullptr);
  rzwinUseAltContexts(0);
  EXPECT_EQ(rzContextDBuffer(), builtIn);
}
} // namespace
