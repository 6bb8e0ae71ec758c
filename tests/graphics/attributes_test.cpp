// Attribute setters and their rules, stipples and patterns, fonts, text
// boxes and the colour encoding.
#include <cmath>
#include <string>
#include <vector>

#include "recording_canvas.h"

using Log = std::vector<std::string>;

// Each setter answers with the previous value, and -1 is a query that stores nothing. The loop
// asks first, then sets the value already held, and the log must stay empty after both. Only then
// does 4 go in, chosen to differ from all the initial values in the table, so exactly one driver
// call named after the slot must appear.
TEST_F(RecordingCanvas, PlainSettersReturnPreviousAndSkipUnchangedValues) {
  open();
  struct Case {
    const char* slot;
    int (*set)(int);
    int initial;
  };
  const Case cases[] = {
      {"backOpacity", rzBackOpacity, 1},     {"writeMode", rzWriteMode, 0},
      {"lineStyle", rzLineStyle, 0},         {"lineWidth", rzLineWidth, 1},
      {"markType", rzMarkType, 1},           {"markSize", rzMarkSize, 10},
      {"textAlignment", rzTextAlignment, 9},
  };
  for (const Case& c : cases) {
    rec.clear();
    EXPECT_EQ(c.set(-1), c.initial) << c.slot;
    EXPECT_EQ(c.set(c.initial), c.initial) << c.slot;
    EXPECT_TRUE(rec.log.empty()) << c.slot;
    EXPECT_EQ(c.set(4), c.initial) << c.slot;
    EXPECT_EQ(rec.log, Log({std::string(c.slot) + "(4)"})) << c.slot;
    EXPECT_EQ(c.set(-1), 4) << c.slot;
  }
}

// The record keeps the driver's reply, not the requested value: width 9 is asked for, 3 comes
// back, and the following query reads 3. The replies are set before open(), yet the first calls
// still answer with the defaults 1 and 0.
TEST_F(RecordingCanvas, SettersStoreWhatTheDriverAnswers) {
  rec.config.reply["lineWidth"] = 3;
  rec.config.reply["foreground"] = 0x0000FF;
  open();
  EXPECT_EQ(rzLineWidth(9), 1);
  EXPECT_EQ(rzLineWidth(-1), 3);
  EXPECT_EQ(rzForeground(0xFF0000), 0);
  EXPECT_EQ(rzForeground(-1), 0x0000FF);
}

TEST_F(RecordingCanvas, ColourSetters) {
  open();
  EXPECT_EQ(rzForeground(-1), 0);
  EXPECT_EQ(rzForeground(0), 0);
  EXPECT_TRUE(rec.log.empty());
  EXPECT_EQ(rzBackground(0x102030), 0xFFFFFF);
  EXPECT_EQ(rec.log, Log({"background(102030)"}));
  // A negative angle is a query here: the next call still reports 0 as the previous angle. Setting
  // 30 twice reaches the driver once, as with the integer setters.
  EXPECT_DOUBLE_EQ(rzTextOrientation(-1.0), 0.0);
  EXPECT_DOUBLE_EQ(rzTextOrientation(30.0), 0.0);
  EXPECT_DOUBLE_EQ(rzTextOrientation(30.0), 30.0);
  EXPECT_EQ(rec.calls("textOrientation"), Log({"textOrientation(30)"}));
}

// A pattern or stipple style is refused until its data has been given once, because there would be
// nothing to fill with. Refusal leaves the old style in the record and makes no driver call.
TEST_F(RecordingCanvas, InteriorStyleRules) {
  open();
  EXPECT_EQ(rzInteriorStyle(RZ_INTERIOR_PATTERN), 0); // no pattern ever set
  EXPECT_EQ(rzInteriorStyle(RZ_INTERIOR_STIPPLE), 0); // no stipple ever set
  EXPECT_EQ(rzInteriorStyle(-1), 0);
  EXPECT_TRUE(rec.log.empty());
  EXPECT_EQ(rzInteriorStyle(RZ_INTERIOR_HOLLOW), 0); // hollow never reaches the driver
  EXPECT_TRUE(rec.log.empty());
  // The previous value 4 shows that hollow was stored in the record although the driver was never
  // told, so the two can differ.
  EXPECT_EQ(rzInteriorStyle(RZ_INTERIOR_HATCH), 4);
  EXPECT_EQ(rec.log, Log({"interiorStyle(1)"}));
  const long colours[4] = {1, 2, 3, 4};
  rzPattern(2, 2, colours);
  // Giving a pattern or a stipple also selects its style, 3 and 2, without a separate
  // interiorStyle call from the program.
  EXPECT_EQ(rzInteriorStyle(-1), 3);
  const unsigned char bytes[6] = {1, 0, 1, 0, 1, 0};
  rzStipple(3, 2, bytes);
  EXPECT_EQ(rzInteriorStyle(-1), 2);
  rec.clear();
  EXPECT_EQ(rzInteriorStyle(RZ_INTERIOR_PATTERN), 2); // a pattern was set once: allowed
  EXPECT_EQ(rec.log, Log({"interiorStyle(3)"}));
}

// Unlike the plain setters, a repeated hatch is sent again. Skipping it would be wrong after
// another interior style, since setting the hatch is also what selects hatching (style 1).
TEST_F(RecordingCanvas, HatchAlwaysReachesTheDriverAndSelectsHatching) {
  open();
  EXPECT_EQ(rzHatch(RZ_HATCH_HORIZONTAL), 0);
  EXPECT_EQ(rzHatch(RZ_HATCH_HORIZONTAL), 0);
  EXPECT_EQ(rec.log, Log({"hatch(0)", "hatch(0)"}));
  EXPECT_EQ(rzInteriorStyle(-1), 1);
  EXPECT_EQ(rzHatch(-1), 0);
  EXPECT_EQ(rzHatch(RZ_HATCH_DIAGONAL_CROSS), 0);
  EXPECT_EQ(rzHatch(-1), 5);
}

TEST_F(RecordingCanvas, StippleAndPatternCopies) {
  open();
  unsigned char bytes[4] = {1, 0, 0, 1};
  // A zero or negative size and null data are each dropped before the driver and the record see
  // them, so the getter still has nothing to return.
  rzStipple(0, 2, bytes);
  rzStipple(2, -1, bytes);
  rzStipple(2, 2, nullptr);
  EXPECT_TRUE(rec.log.empty());
  EXPECT_EQ(rzGetStipple(nullptr, nullptr), nullptr);
  rzStipple(2, 2, bytes);
  bytes[0] = 7; // the record keeps its own copy
  int w = 0, h = 0;
  unsigned char* copy = rzGetStipple(&w, &h);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(copy[0], 1);
  EXPECT_EQ(rec.log, Log({"stipple(2,2)"}));
  // Large sizes whose product leaves the int range are refused.
  rzStipple(70000, 70000, bytes);
  // 70000 * 70000 is 4,900,000,000, above the int limit of 2,147,483,647. The count stays at the
  // one earlier call; accepting the size would also read far past the four bytes passed in.
  EXPECT_EQ(rec.calls("stipple").size(), 1u);
  const long colours[6] = {1, 2, 3, 4, 5, 6};
  rzPattern(3, 2, colours);
  long* p = rzGetPattern(&w, &h);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::vector<long>(p, p + 6), std::vector<long>(colours, colours + 6));
  EXPECT_EQ(w, 3);
  rzPattern(1, 1, colours + 5); // smaller: reuses the buffer
  EXPECT_EQ(rzGetPattern(nullptr, nullptr)[0], 6);
  // Capacity counts the elements allocated, not those in use: it stays 6 from the 3 x 2 pattern
  // although the current one is 1 x 1.
  EXPECT_EQ(record()->patternCapacity, 6);
}

TEST_F(RecordingCanvas, FontsAndNativeFonts) {
  rec.config.reply["fontSize"] = -15;
  open();
  int t, s, z;
  rzGetFont(&t, &s, &z);
  EXPECT_EQ(z, -15); // the creation push stored the driver's answer
  // Typeface, style and size must all match the record for the call to be skipped. The size to
  // compare with is the driver's -15, not the 12 pushed at creation.
  rzFont(RZ_TYPEFACE_SYSTEM, RZ_FONT_PLAIN, -15);
  EXPECT_TRUE(rec.log.empty());
  EXPECT_STREQ(rzNativeFont("Arial:BOLD:14"), "");
  EXPECT_EQ(rec.log, Log({"nativeFont(\"Arial:BOLD:14\")"}));
  // Both the empty text and null only ask for the current description; neither clears it nor
  // reaches the driver.
  EXPECT_STREQ(rzNativeFont(""), "Arial:BOLD:14");
  EXPECT_STREQ(rzNativeFont(nullptr), "Arial:BOLD:14");
  EXPECT_EQ(rec.log.size(), 1u);
  rzFont(RZ_TYPEFACE_FIXED, RZ_FONT_ITALIC, 12);
  EXPECT_EQ(rec.calls("font"), Log({"font(1,2,12)"}));
  rzGetFont(&t, &s, &z);
  // The request for size 12 is stored as -15, the driver's reply again. Setting an ordinary font
  // also empties the native description, so the two ways of naming a font do not stay in force
  // together.
  EXPECT_EQ(std::vector<int>({t, s, z}), std::vector<int>({1, 2, -15}));
  EXPECT_STREQ(record()->nativeFont, "");
  // A description longer than the record holds is cut at 511 characters.
  std::string huge(900, 'f');
  rzNativeFont(huge.c_str());
  EXPECT_EQ(std::string(record()->nativeFont), std::string(511, 'f'));
}

TEST_F(RecordingCanvas, PaletteOnlyOnFewColourPlanes) {
  open();
  const long colours[2] = {0, 0xFFFFFF};
  rzPalette(2, colours, 1);
  EXPECT_TRUE(rec.log.empty());
  EXPECT_EQ(rzGetColorPlanes(), 24);
  // Writes the depth straight into the record, since the recorder opens with 24 planes, where
  // palettes are ignored. Even at 8 planes a palette of zero colours is dropped, which leaves one
  // call in the log.
  record()->bpp = 8;
  rzPalette(0, colours, 1);
  rzPalette(2, colours, 1);
  EXPECT_EQ(rec.log, Log({"palette(2,1)"}));
}

TEST(Colours, EncodingAndAlpha) {
  EXPECT_EQ(rzEncodeColor(255, 0, 0), 0x00FF0000);
  // Each component keeps only its low eight bits: 0x1FF gives FF, 0x102 gives 02 and -1 gives FF.
  EXPECT_EQ(rzEncodeColor(0x1FF, 0x102, -1), 0xFF02FF);
  // Alpha is held inverted in the top byte, so a plain colour with zero there reads as 255, and
  // encoding alpha 0 fills the byte with FF.
  EXPECT_EQ(rzDecodeAlpha(0x00FF0000), 255);
  EXPECT_EQ(rzEncodeAlpha(0x00FF0000, 0), 0xFFFF0000L);
  EXPECT_EQ(rzDecodeAlpha(rzEncodeAlpha(0x123456, 77)), 77);
  unsigned char r, g, b;
  rzDecodeColor(0xFFA1B2C3L, &r, &g, &b);
  EXPECT_EQ(r, 0xA1);
  EXPECT_EQ(g, 0xB2);
  EXPECT_EQ(b, 0xC3);
  rzDecodeColor(0x010203, nullptr, nullptr, nullptr);
}

// Boxes worked out by hand: text "abcde" is 35 x 14 pixels (7 per
// character), the font 14 high with ascent 11, so d = 3.
TEST_F(RecordingCanvas, TextBoxAtEveryAlignmentUnrotated) {
  open();
  struct Case {
    int alignment, xmin, xmax, ymin, ymax;
  };
  // Bounds are inclusive. Entry 8 centres both ways: x runs from 100 - 17 = 83 to 83 + 34 = 117, y
  // from 50 - 7 = 43 to 56. Entries 9 to 11 rest on the baseline, so ymin is 50 - d = 47 and ymax
  // 47 + 13 = 60.
  const Case cases[] = {
      {0, 83, 117, 36, 49}, {1, 83, 117, 50, 63},  {2, 66, 100, 43, 56},  {3, 100, 134, 43, 56},
      {4, 66, 100, 36, 49}, {5, 100, 134, 36, 49}, {6, 66, 100, 50, 63},  {7, 100, 134, 50, 63},
      {8, 83, 117, 43, 56}, {9, 100, 134, 47, 60}, {10, 83, 117, 47, 60}, {11, 66, 100, 47, 60},
  };
  for (const Case& c : cases) {
    rzTextAlignment(c.alignment);
    int x0, x1, y0, y1;
    rzTextBox(100, 50, "abcde", &x0, &x1, &y0, &y1);
    EXPECT_EQ(std::vector<int>({x0, x1, y0, y1}),
              std::vector<int>({c.xmin, c.xmax, c.ymin, c.ymax}))
        << "alignment " << c.alignment;
  }
}

TEST_F(RecordingCanvas, TextBoxTopLeftCornerOnOddHeights) {
  rec.config.fontDim[1] = 15;
  open();
  rzTextAlignment(RZ_ALIGN_TOP_LEFT);
  int x0, x1, y0, y1;
  rzTextBox(20, 40, "ab", &x0, &x1, &y0, &y1);
  EXPECT_EQ(x0, 20);
  // Half of 15 truncates to 7, so the centre is 40 - 7 = 33, the box starts at 26 and ends at 26 +
  // 14 = 40. An even height would end one pixel lower, at 39.
  EXPECT_EQ(y1, 40 - 1 + 1);
}

TEST_F(RecordingCanvas, TextBoxRotatedKeepsTheWholeExtent) {
  open();
  rzTextAlignment(RZ_ALIGN_CENTRE);
  rzTextOrientation(90.0);
  int x0, x1, y0, y1;
  rzTextBox(100, 50, "abcde", &x0, &x1, &y0, &y1);
  // A quarter turn swaps the extents: 14 wide, 35 high (within rounding).
  EXPECT_NEAR(x1 - x0 + 1, 14, 1);
  EXPECT_NEAR(y1 - y0 + 1, 35, 1);
  rzTextOrientation(180.0);
  rzTextBox(100, 50, "abcde", &x0, &x1, &y0, &y1);
  EXPECT_NEAR(x1 - x0 + 1, 35, 1);
  EXPECT_NEAR(y1 - y0 + 1, 14, 1);
  rzTextOrientation(30.0);
  rzTextAlignment(RZ_ALIGN_MIDDLE_LEFT);
  rzTextBox(0, 0, "abcde", &x0, &x1, &y0, &y1);
  // hw = 17: centre (trunc(17 cos 30), trunc(17 sin 30)) = (14, 8).
  const double c = cos(30 / 57.296), s = sin(30 / 57.296);
  // The enclosing box of the turned text: W = trunc(30.3 + 7.0) = 37 and H = trunc(12.1 + 17.5) =
  // 29. Around the centre (14, 8) this gives x from -4 to 32 and y from -6 to 22.
  const int W = (int)(35 * c + 14 * s), H = (int)(14 * c + 35 * s);
  EXPECT_EQ(x0, 14 - W / 2);
  EXPECT_EQ(y0, 8 - H / 2);
  EXPECT_EQ(x1 - x0 + 1, W);
  EXPECT_EQ(y1 - y0 + 1, H);
}
