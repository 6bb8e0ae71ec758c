// Simulated TrueType text on a canvas of another driver (the recording
// context under RZ_SIM_TEXT): the text box is composed in planes and put in
// one call at the aligned corner, with the canvas beneath or the background,
// the glyphs FreeType draws, and the write mode restored before the put.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "graphics/rz.h"
#include "graphics/simulation/simulation.h"
#include "recording_canvas.h"
#include "truetype_fonts.h"

namespace {

class TtSimText : public RecordingCanvas {
protected:
  TtFontDir fonts;
  // The recording context's 4 pixels per millimetre are 101 dots per inch.
  static constexpr int kDpi = 101;
  bool linked = false;
  void start() {
    if (!linked) fonts.linkAll();
    linked = true;
    open();
    ASSERT_EQ(rzSimulate(RZ_SIM_TEXT), 0);
    ASSERT_EQ(record()->sim->glyphs->notLoaded, 0);
    rzForeground(0xFFFFFF);
    rzBackground(0x102030);
    rec.clear();
  }
  const RzTtGlyphTable* table() { return record()->sim->glyphs; }
  // Expected plane bytes of the red channel: ink 0xFF on 'under'.
  std::vector<unsigned char> composed(const char* text, int w, int h, unsigned char under) {
    std::vector<unsigned char> red((size_t)w * h, under);
    FtJudge judge(dejavu("DejaVuSansMono.ttf"), 12, kDpi);
    EXPECT_TRUE(judge.ok());
    const int base = table()->lineHeight - table()->ascent;
    int pen = 0;
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
      EXPECT_TRUE(judge.render(*p));
      for (auto [x, y] : judge.inked())
        if (pen + x >= 0 && pen + x < w && base + y >= 0 && base + y < h)
          red[(size_t)(base + y) * w + pen + x] = 0xFF;
      pen += judge.advance();
    }
    return red;
  }
};

TEST_F(TtSimText, OpaqueTextIsOnePutOfTheComposedBox) {
  start();
  int w = 0, h = 0;
  rzTextSize("Hi!", &w, &h);
  ASSERT_EQ(h, table()->lineHeight);
  rzBackOpacity(RZ_OPAQUE);
  rzWriteMode(RZ_WRITE_XOR);
  rzTextAlignment(RZ_ALIGN_BOTTOM_LEFT);
  rec.clear();
  rzText(10, 20, "Hi!");
  const std::vector<std::string> want = {
      "writeMode(0)", "writeMode(1)",
      "putImageRectRGB(" + std::to_string(w) + "," + std::to_string(h) + ",10,20," +
          std::to_string(w) + "," + std::to_string(h) + ",0," + std::to_string(w - 1) + ",0," +
          std::to_string(h - 1) + ")"};
  EXPECT_EQ(rec.log, want);
  EXPECT_EQ(rec.lastImage.r, composed("Hi!", w, h, 0x10));
  EXPECT_EQ(rec.lastImage.g.front(), 0x20);
  EXPECT_EQ(rec.lastImage.b.front(), 0x30);
}

TEST_F(TtSimText, TransparentTextComposesOnTheCanvasBeneath) {
  start();
  int w = 0, h = 0;
  rzTextSize("ok", &w, &h);
  rzBackOpacity(RZ_TRANSPARENT);
  rzTextAlignment(RZ_ALIGN_BASELINE_LEFT);
  rec.clear();
  rzText(30, 40, "ok");
  const int y0 = 40 - (table()->lineHeight - table()->ascent);
  ASSERT_EQ(rec.calls("getImageRGB").size(), 1u);
  EXPECT_EQ(rec.calls("getImageRGB")[0], "getImageRGB(30," + std::to_string(y0) + "," +
                                             std::to_string(w) + "," + std::to_string(h) + ")");
  EXPECT_EQ(rec.lastImage.r, composed("ok", w, h, rec.config.backdrop[0]));
}

TEST_F(TtSimText, AlignmentCornersBothWays) {
  // Corner offsets from the anchor: x as a multiple of -w/2, y as the rows
  // subtracted on upward canvases (added where rows grow downwards).
  struct Row {
    int alignment, xHalves;
    char y; // 'H' line height, 'h' half of it, 'd' H - ascent, '0'
  };
  const Row rows[] = {{0, 1, 'H'}, {1, 1, '0'}, {2, 2, 'h'},  {3, 0, 'h'},
                      {4, 2, 'H'}, {5, 0, 'H'}, {6, 2, '0'},  {7, 0, '0'},
                      {8, 1, 'h'}, {9, 0, 'd'}, {10, 1, 'd'}, {11, 2, 'd'}};
  for (int flipped : {0, 1}) {
    rec.config.invertY = flipped;
    start();
    const int H = table()->lineHeight, A = table()->ascent;
    int w = 0;
    rzTextSize("Wide", &w, nullptr);
    for (const Row& row : rows) {
      int x0 = 0, y0 = 0;
      rzTextAlignment(row.alignment);
      rzsimTextAlignOffset(&x0, &y0, 50, 40, w);
      const int dy = row.y == 'H' ? H : row.y == 'h' ? H / 2 : row.y == 'd' ? H - A : 0;
      EXPECT_EQ(x0, 50 - (row.xHalves == 1 ? w / 2 : row.xHalves == 2 ? w : 0)) << row.alignment;
      EXPECT_EQ(y0, flipped ? 40 + dy : 40 - dy) << row.alignment << " flipped " << flipped;
    }
    rzKillCanvas(canvas);
    canvas = nullptr;
  }
}

TEST_F(TtSimText, OnlyThePartOnTheCanvasIsComposed) {
  start();
  int w = 0, h = 0;
  rzTextSize("Clip me", &w, &h);
  rzBackOpacity(RZ_OPAQUE);
  rzTextAlignment(RZ_ALIGN_BOTTOM_LEFT);
  rzText(10, 20, "Clip me");
  const std::vector<unsigned char> whole = rec.lastImage.r;
  rec.clear();
  rzText(-5, 20, "Clip me"); // five columns hang off the left edge
  ASSERT_EQ(rec.calls("putImageRectRGB").size(), 1u);
  EXPECT_EQ(rec.calls("putImageRectRGB")[0],
            "putImageRectRGB(" + std::to_string(w - 5) + "," + std::to_string(h) + ",0,20," +
                std::to_string(w - 5) + "," + std::to_string(h) + ",0," + std::to_string(w - 6) +
                ",0," + std::to_string(h - 1) + ")");
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w - 5; x++)
      ASSERT_EQ(rec.lastImage.r[(size_t)y * (w - 5) + x], whole[(size_t)y * w + x + 5])
          << x << "," << y;
  rec.clear();
  rzText(INT_MAX, 20, "Clip me");
  rzText(10, -1000, "Clip me");
  std::string lengthy(100000, 'm');
  rzText(-300000, 20, lengthy.c_str()); // covers the canvas: one canvas-wide put
  EXPECT_EQ(rec.calls("putImageRectRGB"),
            std::vector<std::string>{"putImageRectRGB(100," + std::to_string(h) + ",0,20,100," +
                                     std::to_string(h) + ",0,99,0," + std::to_string(h - 1) + ")"});
}

TEST_F(TtSimText, NoFontNoDrawing) {
  open(); // RZDIR is empty: no font can be found
  ASSERT_EQ(rzSimulate(RZ_SIM_TEXT), 0);
  rec.clear();
  rzText(10, 10, "nothing");
  EXPECT_TRUE(rec.calls("putImageRectRGB").empty());
  EXPECT_TRUE(rec.calls("getImageRGB").empty());
}

} // namespace
