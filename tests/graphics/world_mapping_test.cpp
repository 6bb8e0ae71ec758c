// World coordinates on the recording context: the transform as a table, the
// choice between the driver's world slots and the integer primitives with
// the mode notices around them, clipping in world units, and the sizes
// converted between millimetres and pixels.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "graphics/wd.h"
#include "recording_canvas.h"

using Log = std::vector<std::string>;

namespace {
// Window and viewport both run xmin, xmax, ymin, ymax. cx and cy are the pixel expected for the
// world point x, y.
struct MappingCase {
  double window[4];
  int viewport[4];
  double x, y;
  int cx, cy;
};

// Pixel = viewport start + (world - window start) * viewport width / window width, cut toward
// zero. In the upside-down row y = 2.55 gives 100 - 25.5 = 74.5, so 74. The last row has a million
// pixels per unit: 1e12 leaves the int range and must stop at its ends instead of wrapping round.
const MappingCase kMappings[] = {
    {{0, 10, 0, 5}, {0, 50, 0, 25}, 2, 2, 10, 10},
    {{0, 10, 0, 5}, {0, 50, 0, 25}, -0.3, -0.1, -1, 0},  // truncation toward zero
    {{0, 10, 0, 10}, {0, 100, 100, 0}, 3, 2.55, 30, 74}, // viewport turned upside down
    {{-5, 5, -5, 5}, {10, 30, 20, 40}, 0, 0, 20, 30},
    {{-5, 5, -5, 5}, {10, 30, 20, 40}, -5, -5, 10, 20},
    {{-5, 5, -5, 5}, {10, 30, 20, 40}, 1.25, -2.7, 22, 24},
    {{0, 3, 0, 3}, {0, 10, 0, 10}, 2.99, 0.31, 9, 1},
    {{0, 1e-3, 0, 1e-3}, {0, 1000, 0, 1000}, 1e12, -1e12, 2147483647, -2147483647 - 1},
};
} // namespace

// The rows share one canvas, so each pair of wdWindow and wdViewport calls must fully replace the
// transform of the row before.
TEST_F(RecordingCanvas, WorldPointsMapOntoTheViewportAndBack) {
  open();
  for (const MappingCase& c : kMappings) {
    wdWindow(c.window[0], c.window[1], c.window[2], c.window[3]);
    wdViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
    int cx = 0, cy = 0;
    wdWorld2Canvas(c.x, c.y, &cx, &cy);
    EXPECT_EQ(cx, c.cx) << c.x;
    EXPECT_EQ(cy, c.cy) << c.y;
    // Back through the inverse: within one pixel's worth of world units.
    double x = 0, y = 0;
    // The inverse starts from the truncated pixel, not from the exact position, so the result can
    // differ from the input by up to one pixel's share of the window.
    wdCanvas2World(cx, cy, &x, &y);
    // World units per pixel. The upside-down viewport makes py negative, -0.1 there, which is why
    // the limits below take the absolute value.
    const double px = (c.window[1] - c.window[0]) / (c.viewport[1] - c.viewport[0]);
    const double py = (c.window[3] - c.window[2]) / (c.viewport[3] - c.viewport[2]);
    // A saturated pixel no longer says where the point was, so the last row has no way back.
    if (cx != 2147483647) {
      EXPECT_LE(std::abs(x - c.x), std::abs(px)) << c.x;
      EXPECT_LE(std::abs(y - c.y), std::abs(py)) << c.y;
    }
  }
  double w[4];
  // The third pointer is null to show that a caller may leave out a value. The window is still the
  // one of the last table row.
  wdGetWindow(w, w + 1, nullptr, w + 3);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[3], 1e-3);
}

namespace {
// A canvas with window 0..10 x 0..8 on viewport 0..100 x 0..80: ten pixels
// per world unit, so transformed points are easy to read in the log.
class WorldCanvas : public RecordingCanvas {
protected:
  // The window and viewport need an open canvas, and setting them is logged too. The clear comes
  // last so that a test sees just its own calls.
  void openTen() {
    open();
    wdWindow(0, 10, 0, 8);
    wdViewport(0, 100, 0, 80);
    rec.clear();
  }
};

// One world call and the exact log it must leave, mode notice included.
struct SlotCase {
  const char* what;
  int missingSlot; // -1: every world slot present
  std::function<void()> draw;
  Log expected;
};
} // namespace

// With its slot present a primitive reaches the driver in unchanged world units after a mode
// notice. Without it, the integer primitive gets truncated pixels and no notice, since the canvas
// is still in integer mode. An arc 0.05 units wide is 0.5 pixels, cut to 0, and draws nothing.
TEST_F(WorldCanvas, EachPrimitiveUsesTheWorldSlotOrTheIntegerPath) {
  const SlotCase cases[] = {
      {"line", -1, [] { wdLine(1, 1, 2, 2.5); }, {"worldMode(1)", "worldLine(1,1,2,2.5)"}},
      {"rect", -1, [] { wdRect(1, 2, 1, 3); }, {"worldMode(1)", "worldRect(1,2,1,3)"}},
      {"box", -1, [] { wdBox(1, 2, 1, 3); }, {"worldMode(1)", "worldBox(1,2,1,3)"}},
      {"hollow box",
       -1,
       [] {
         // A hollow box is just its outline, so the rectangle slot is expected although the box
         // slot is there. The style belongs to this case's canvas and goes when the loop kills it.
         rzInteriorStyle(RZ_INTERIOR_HOLLOW);
         wdBox(1, 2, 1, 3);
       },
       {"worldMode(1)", "worldRect(1,2,1,3)"}},
      {"arc", -1, [] { wdArc(5, 4, 2, 1, 0, 90); }, {"worldMode(1)", "worldArc(5,4,2,1,0,90)"}},
      {"sector",
       -1,
       [] { wdSector(5, 4, 2, 1, 0, 90); },
       {"worldMode(1)", "worldSector(5,4,2,1,0,90)"}},
      {"text", -1, [] { wdText(1, 1, "hi"); }, {"worldMode(1)", "worldText(1,1,\"hi\")"}},
      {"mark", -1, [] { wdMark(1, 1); }, {"worldMode(1)", "worldMark(1,1)"}},
      {"pixel", -1, [] { wdPixel(1.55, 2.5, 0); }, {"pixel(15,25,000000)"}},
      {"line without slot", 19, [] { wdLine(1, 1, 2, 2.5); }, {"line(10,10,20,25)"}},
      {"rect without slot", 21, [] { wdRect(1, 2, 1, 3); }, {"rect(10,20,10,30)"}},
      {"box without slot", 22, [] { wdBox(1, 2, 1, 3); }, {"box(10,20,10,30)"}},
      {"arc without slot", 23, [] { wdArc(5, 4, 2, 1, 0, 90); }, {"arc(50,40,20,10,0,90)"}},
      {"arc under a pixel", 23, [] { wdArc(5, 4, 0.05, 1, 0, 90); }, {}},
      {"sector without slot",
       24,
       [] { wdSector(5, 4, 2, 1, 0, 90); },
       {"sector(50,40,20,10,0,90)"}},
      {"text without slot", 25, [] { wdText(1, 1, "hi"); }, {"text(10,10,\"hi\")"}},
      {"mark without slot", 18, [] { wdMark(1, 1); }, {"mark(10,10)"}},
  };
  for (const SlotCase& c : cases) {
    // A fresh recorder drops the slot bits and log of the case before. The missing slot is marked
    // before the canvas is opened.
    rec = RzRecorder();
    if (c.missingSlot >= 0) rec.config.keepDefault.set(c.missingSlot);
    openTen();
    c.draw();
    EXPECT_EQ(rec.log, c.expected) << c.what;
    // Each case has a canvas of its own. The pointer is cleared so that the fixture doesn't hold
    // on to a destroyed canvas.
    rzKillCanvas(canvas);
    canvas = nullptr;
  }
}

// The driver hears of the mode just when it changes: the integer line in the middle costs one
// notice on the way out and one on the way back.
TEST_F(WorldCanvas, NoticesSwitchBetweenWorldAndIntegerDrawing) {
  openTen();
  wdLine(0, 0, 1, 1);
  wdLine(1, 1, 2, 2); // still world mode: no second notice
  rzLine(0, 0, 5, 5);
  wdRect(0, 1, 0, 1);
  EXPECT_EQ(rec.log, Log({"worldMode(1)", "worldLine(0,0,1,1)", "worldLine(1,1,2,2)",
                          "worldMode(0)", "line(0,0,5,5)", "worldMode(1)", "worldRect(0,1,0,1)"}));
}

// Once the library cuts lines itself it needs pixels, so the line takes the integer path although
// the driver has a world slot. A mark is kept or dropped whole, so it is tested against the
// rectangle and may still go out in world units.
TEST_F(WorldCanvas, LibraryClippingSendsWorldDrawingThroughTheIntegerPath) {
  openTen();
  rzSimulate(RZ_SIM_CLIPAREA);
  rzClipArea(0, 50, 0, 50);
  rzClip(RZ_CLIP_AREA);
  rec.clear();
  wdLine(1, 1, 2, 2.5);
  wdSector(5, 4, 0.05, 1, 0, 90); // world slot kept, but under a pixel wide
  EXPECT_EQ(rec.log, Log({"line(10,10,20,25)"}));
  rec.clear();
  wdMark(6, 1); // (60, 10): outside the clip rectangle, dropped
  wdMark(1, 1);
  EXPECT_EQ(rec.log, Log({"worldMode(1)", "worldMark(1,1)"}));
  rec.clear();
  wdText(1, 1, "hi"); // the library cuts text itself under a simulated rectangle clip
  // The two names are looked up separately instead of comparing the whole log, which may also hold
  // notices, as the mark before left the canvas in world mode.
  EXPECT_TRUE(rec.calls("worldText").empty());
  EXPECT_EQ(rec.calls("text"), Log({"text(10,10,\"hi\")"}));
}

// The rectangle is stored in pixels as well as handed to the driver, so later integer clipping
// agrees with it: 1..2 by 1..3 becomes 10..20 by 10..30.
TEST_F(WorldCanvas, ClipAreaInWorldUnits) {
  openTen();
  wdClipArea(1, 2, 1, 3);
  EXPECT_EQ(rec.log, Log({"worldMode(1)", "worldClipArea(1,2,1,3)"})); // no integer slot
  EXPECT_EQ(record()->clipXmin, 10);
  EXPECT_EQ(record()->clipXmax, 20);
  EXPECT_EQ(record()->clipYmin, 10);
  EXPECT_EQ(record()->clipYmax, 30);
  double v[4];
  // Reading back gives world units again, not the stored pixels.
  EXPECT_EQ(wdGetClipArea(v, v + 1, v + 2, v + 3), 0);
  EXPECT_EQ(std::vector<double>(v, v + 4), std::vector<double>({1, 2, 1, 3}));

  // The second half needs a canvas without the world clip slot 55, so the recorder and canvas are
  // replaced. The integer slot then gets 2.55 as 25, cut from 25.5.
  rzKillCanvas(canvas);
  rec = RzRecorder();
  rec.config.keepDefault.set(55);
  openTen();
  wdClipArea(1, 2.55, 1, 3);
  EXPECT_EQ(rec.log, Log({"clipArea(10,25,10,30)"}));
}

// Four vertices come back as x, y pairs. With 101 the result is null, yet n still reports the true
// number, so a caller must test the pointer and not the count.
TEST_F(WorldCanvas, WorldClipPolygonIsReturnedUpToTheStaticBuffer) {
  openTen();
  rzBegin(RZ_POLY_CLIP);
  for (int i = 0; i < 4; i++)
    wdVertex(i, i * 0.5);
  rzEnd();
  int n = 0;
  double* p = wdGetClipPoly(&n);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(std::vector<double>(p, p + 8), std::vector<double>({0, 0, 1, 0.5, 2, 1, 3, 1.5}));
  rzBegin(RZ_POLY_CLIP);
  for (int i = 0; i < 101; i++)
    wdVertex(i % 7, i % 5);
  rzEnd();
  EXPECT_EQ(wdGetClipPoly(&n), nullptr);
  EXPECT_EQ(n, 101);
}

// Which path a polygon takes is settled at rzEnd, when it is known whether every vertex was given
// in world units.
TEST_F(WorldCanvas, VerticesGoToTheWorldPolygonSlotOrAreTransformed) {
  openTen();
  rzBegin(RZ_POLY_OPEN);
  wdVertex(1, 1);
  wdVertex(2, 2.5);
  rzEnd();
  EXPECT_EQ(rec.log, Log({"worldMode(1)", "worldPoly(1,2:1,1 2,2.5)"}));
  rec.clear();
  rzBegin(RZ_POLY_OPEN); // a world vertex followed by an integer one: an integer polyline
  wdVertex(1, 1);
  rzVertex(30, 40);
  rzEnd();
  EXPECT_EQ(rec.log, Log({"worldMode(0)", "poly(1,2:10,10 30,40)"}));

  // Without the world polygon slot 20 the same calls must yield integer vertices.
  rzKillCanvas(canvas);
  rec = RzRecorder();
  rec.config.keepDefault.set(20);
  openTen();
  rzBegin(RZ_POLY_FILL);
  for (int i = 0; i < 250; i++)
    wdVertex(i % 3, i % 2); // grows past two steps
  rzEnd();
  ASSERT_EQ(rec.calls("poly").size(), 1u);
  // Finding the text at position 0 makes this a prefix test. The first vertices (0,0), (1,1),
  // (2,0) turn into 0,0 10,10 20,0, and the leading 0 marks the filled kind.
  EXPECT_EQ(rec.calls("poly")[0].rfind("poly(0,250:0,0 10,10 20,0 ", 0), 0u);
}

// The clip rectangle covers the whole viewport, so nothing is cut off and the three vertices must
// give exactly two lines in pixels.
TEST_F(WorldCanvas, PolygonsTheLibraryDrawsGetTheTransformedVertices) {
  openTen();
  rzSimulate(RZ_SIM_CLIPAREA); // world polygon slot kept, polygon simulated
  rzClipArea(0, 99, 0, 79);
  rzClip(RZ_CLIP_AREA);
  rec.clear();
  rzBegin(RZ_POLY_OPEN);
  wdVertex(1, 1);
  wdVertex(2, 1);
  wdVertex(2, 3);
  rzEnd();
  EXPECT_TRUE(rec.calls("worldPoly").empty());
  EXPECT_EQ(rec.calls("line"), Log({"line(10,10,20,10)", "line(20,10,20,30)"}));
}

// Setters take millimetres, store whole pixels and return the previous size in millimetres, so the
// returned values are pixel counts divided by 3.78.
TEST_F(RecordingCanvas, SizesInMillimetres) {
  rec.config.xRes = rec.config.yRes = 3.78;
  open();
  // 0.01 mm is 0.0378 pixels, raised to one pixel. The result is the size before the call, 10
  // pixels.
  EXPECT_DOUBLE_EQ(wdMarkSize(0.01), 10 / 3.78);
  EXPECT_EQ(record()->markSize, 1);
  EXPECT_TRUE(rec.log.empty()); // stored without the slot
  EXPECT_DOUBLE_EQ(wdMarkSize(-1), 1 / 3.78);

  // 2 mm is 7.56 pixels, cut to 7.
  EXPECT_DOUBLE_EQ(wdLineWidth(2.0), 1 / 3.78);
  EXPECT_EQ(rec.log, Log({"lineWidth(7)"}));
  EXPECT_EQ(record()->lineWidth, 7);
  rec.clear();
  wdLineWidth(0.0); // never thinner than one pixel
  EXPECT_EQ(rec.log, Log({"lineWidth(1)"}));

  rec.clear();
  wdFont(2, 0, 4.2); // 11.928 points, truncated
  EXPECT_EQ(rec.log, Log({"font(2,0,11)"}));
  int typeface = -1, style = -1;
  double size = 0;
  wdGetFont(&typeface, &style, &size);
  EXPECT_EQ(typeface, 2);
  // The size read back comes from the stored 11 points, not from the 4.2 mm asked for.
  EXPECT_DOUBLE_EQ(size, 11 / 2.84);
  // A negative size counts pixels, so it is converted with the resolution instead of the 2.84
  // points per millimetre.
  rzFont(RZ_TYPEFACE_FIXED, RZ_FONT_BOLD, -20); // pixels
  wdGetFont(nullptr, nullptr, &size);
  EXPECT_DOUBLE_EQ(size, 20 / 3.78);
}

TEST_F(WorldCanvas, TextMetricsComeBackInWorldUnits) {
  openTen();
  double m[4];
  wdFontDim(m, m + 1, m + 2, m + 3); // the recorder answers 9, 14, 11, 3 pixels
  EXPECT_DOUBLE_EQ(m[0], 0.9);
  EXPECT_DOUBLE_EQ(m[1], 1.4);
  EXPECT_DOUBLE_EQ(m[2], 1.1);
  EXPECT_DOUBLE_EQ(m[3], 0.3);
  double w = 0, h = 0;
  wdTextSize("abc", &w, &h); // 21 x 14 pixels
  EXPECT_DOUBLE_EQ(w, 2.1);
  EXPECT_DOUBLE_EQ(h, 1.4);

  int box[4];
  // Both boxes start at the same spot, (2,3) being pixel (20,30), so each world corner must be a
  // tenth of the pixel corner.
  rzTextBox(20, 30, "abc", box, box + 1, box + 2, box + 3);
  double wbox[4];
  wdTextBox(2, 3, "abc", wbox, wbox + 1, wbox + 2, wbox + 3);
  for (int i = 0; i < 4; i++)
    EXPECT_DOUBLE_EQ(wbox[i], box[i] / 10.0) << i;
}

TEST_F(RecordingCanvas, PatternCellsCoverTheirMillimetres) {
  open(); // 4 pixels per millimetre
  const long colours[2] = {0x111111, 0x222222};
  // 1.0 mm is 4 pixels over two cells, and 0.5 mm is 2 pixels over one cell: factor 2 each way.
  wdPattern(2, 1, colours, 1.0, 0.5); // 4 x 2 pixels: each cell doubled both ways
  EXPECT_EQ(rec.log, Log({"pattern(4,2)"}));
  int w = 0, h = 0;
  long* p = rzGetPattern(&w, &h);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(w * h, 8);
  EXPECT_EQ(std::vector<long>(p, p + 8),
            std::vector<long>(
                {0x111111, 0x111111, 0x222222, 0x222222, 0x111111, 0x111111, 0x222222, 0x222222}));
  rec.clear();
  const unsigned char bytes[4] = {1, 0, 0, 1};
  wdStipple(2, 2, bytes, 0.1, 3.0); // under a pixel across: factor 1; 12 pixels high: 6
  EXPECT_EQ(rec.log, Log({"stipple(2,12)"}));
  unsigned char* s = rzGetStipple(&w, &h);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(s, s + 4), std::vector<unsigned char>({1, 0, 1, 0}));
  // Rows are two bytes wide, so bytes 20 to 23 are the last two of the twelve rows, both copies of
  // the second source row.
  EXPECT_EQ(std::vector<unsigned char>(s + 20, s + 24), std::vector<unsigned char>({0, 1, 0, 1}));
}

// Position and size are scaled and truncated, 0.25 high giving 2 pixels. The last four numbers
// pick source pixels and must pass unchanged.
TEST_F(WorldCanvas, ImagePutsScaleTheirSizeAndKeepTheSubRectangle) {
  openTen();
  const unsigned char plane[6] = {1, 2, 3, 4, 5, 6};
  wdPutImageRectRGB(3, 2, plane, plane, plane, 1, 2, 0.3, 0.25, 0, 2, 0, 1);
  EXPECT_EQ(rec.log, Log({"putImageRectRGB(3,2,10,20,3,2,0,2,0,1)"}));
  rec.clear();
  // The plane's bytes serve as indices up to 6 here, so the table needs seven entries.
  const long colours[7] = {0, 1, 2, 3, 4, 5, 6};
  wdPutImageRectMap(3, 2, plane, colours, 0.5, 0.5, 0.6, 0.4, 1, 2, 0, 1);
  EXPECT_EQ(rec.log, Log({"putImageRectMap(3,2,5,5,6,4,1,2,0,1)"}));
  rec.clear();
  wdPutImageRectRGBA(3, 2, plane, plane, plane, plane, 2, 1, 0.3, 0.2, 0, 2, 0, 1);
  EXPECT_EQ(rec.log, Log({"putImageRectRGBA(3,2,20,10,3,2,0,2,0,1)"}));

  RzImage* image = rzCreateImage(4, 3);
  ASSERT_NE(image, nullptr);
  rec.clear();
  wdPutImageRect(image, 0.25, 0.75, 1, 2, 0, 1); // no size to scale: the position only
  EXPECT_EQ(rec.log, Log({"putImageRect(4x3,2,7,1,2,0,1)"}));
  rzKillImage(image);

  RzBitmap* bitmap = rzCreateBitmap(3, 2, RZ_BITMAP_RGB);
  ASSERT_NE(bitmap, nullptr);
  rec.clear();
  // A bitmap names no sub-rectangle, so the whole source, 0..2 by 0..1, is sent.
  wdPutBitmap(bitmap, 1, 1, 0.6, 0.4);
  EXPECT_EQ(rec.log, Log({"putImageRectRGB(3,2,10,10,6,4,0,2,0,1)"}));
  rzKillBitmap(bitmap);
}

// Both marks lie at x = 10, inside the rectangle, so the row alone decides. API row 10 is device
// row 69: testing that against the API bounds 60..79 without turning it round would wrongly keep
// the mark.
TEST_F(RecordingCanvas, MarksAreTestedAgainstTheClipOnYDownCanvases) {
  rec.config.invertY = 1; // 80 rows: API row y is device row 79 - y
  open();
  wdWindow(0, 10, 0, 8);
  wdViewport(0, 100, 0, 80);
  rzSimulate(RZ_SIM_CLIPAREA);
  rzClipArea(0, 99, 60, 79); // the top 20 API rows, device rows 0..19
  rzClip(RZ_CLIP_AREA);
  rec.clear();
  wdMark(1, 1); // API row 10: below the clip rectangle
  EXPECT_TRUE(rec.log.empty());
  wdMark(1, 7); // API row 70, device row 9: inside
  EXPECT_EQ(rec.log, Log({"worldMode(1)", "worldMark(1,7)"}));
}

// Slots 19, 20 and 22 are left out so that lines, polygons and boxes must pass through the
// conversion to pixels, where infinite and undefined values have to be caught.
TEST_F(RecordingCanvas, DegenerateWindowsAndHostileNumbersDrawNothingWild) {
  // A window without width makes the transform infinite; callers must not
  // give one, but drawing through it only ever reaches saturated pixels.
  rec.config.keepDefault.set(19);
  rec.config.keepDefault.set(22);
  rec.config.keepDefault.set(20);
  open();
  const double nan = std::nan(""), inf = 1.0 / 0.0;
  wdWindow(3, 3, 0, 0);
  rec.clear();
  wdLine(3, 0, 4, 1);
  wdLine(nan, nan, inf, -inf);
  wdBox(-inf, inf, nan, 1e300);
  rzBegin(RZ_POLY_OPEN);
  wdVertex(nan, 1);
  wdVertex(1e300, -1e300);
  rzEnd();
  EXPECT_FALSE(rec.log.empty());
  // Just integer primitives may appear, not which ones or where, since the pixels reached through
  // such a transform aren't fixed by this test.
  for (const std::string& call : rec.log)
    EXPECT_TRUE(call.find("line(") == 0 || call.find("box(") == 0 || call.find("poly(") == 0 ||
                call.find("pixel(") == 0)
        << call;
  int cx = 1, cy = 1;
  wdWorld2Canvas(nan, inf, &cx, &cy); // undefined results come out as 0
  EXPECT_EQ(cx, 0);
  EXPECT_EQ(cy, 0);
  // A proper window must bring the transform back completely, with nothing infinite or undefined
  // left over from the one before.
  wdWindow(0, 10, 0, 8);
  wdViewport(0, 100, 0, 80);
  rec.clear();
  wdLine(1, 1, 2, 2);
  EXPECT_EQ(rec.log, Log({"line(10,10,20,20)"}));
}
