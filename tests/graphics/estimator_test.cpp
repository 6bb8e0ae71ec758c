// The text-size estimator behind the default fontDim and textSize slots,
// and its width tables, regenerated here from the committed script.
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "graphics/simulation/simulation.h"
#include "recording_canvas.h"

// The resolution and the kept defaults go into the configuration in SetUp, before each test calls
// open(). At 3.78 pixels per mm a 12 point font measures 12 x 25.4 / 72 x 3.78 = 16.002 pixels,
// the number behind the expected sizes below.
class EstimatorCanvas : public RecordingCanvas {
protected:
  void SetUp() override {
    rec.config.xRes = rec.config.yRes = 3.78;
    rec.config.keepDefault.set(11); // fontDim and textSize from the library
    rec.config.keepDefault.set(12);
  }
};

TEST_F(EstimatorCanvas, FixedPitchTwelvePoints) {
  open();
  int mw = 0, h = 0, a = 0, d = 0;
  rzFontDim(&mw, &h, &a, &d);
  EXPECT_EQ((std::array<int, 4>{mw, h, a, d}), (std::array<int, 4>{10, 19, 14, 4}));
  int w = 0;
  rzTextSize("abc", &w, &h);
  // Fixed pitch takes 10 pixels a character, the same as the maximum width, so three characters
  // give 30.
  EXPECT_EQ(w, 30);
  // The width is that of the longest line, "ab" with 2 x 10, and the height is two lines of 19.
  rzTextSize("ab\nc", &w, &h);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 38);
  // Empty text has no width but still the height of one line.
  rzTextSize("", &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 19);
  rzFontDim(nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(rec.log.empty()); // the estimate needs nothing of the driver
}

TEST_F(EstimatorCanvas, StylesAndTypefaces) {
  open();
  struct Case {
    int typeface, style;
    const char* text;
    int width, maxWidth;
  };
  // Each width is the table's percentage of 16.002, rounded: 90 % is 14.4 and gives 14, 75 % is
  // 12.0 and gives 12. In the bold fixed-pitch case only the maximum grows to 13, while the three
  // characters stay at 10 each.
  const Case cases[] = {
      {2, 2, "A", 10, 18},   // trunc(60 x 16.002 / 100 + 0.5)
      {2, 0, "M", 14, 17},   // 90 %
      {3, 1, "m", 14, 17},   // 90 %
      {3, 3, "A", 12, 18},   // 75 %
      {1, 1, "xyz", 30, 13}, // fixed pitch, bold maximum
      {3, 0, "\xe9", rzsimEstimateSansWidth(0xe9), 17},
  };
  for (const Case& c : cases) {
    rzFont(c.typeface, c.style, 12);
    int w = 0, mw = 0;
    rzTextSize(c.text, &w, nullptr);
    rzFontDim(&mw, nullptr, nullptr, nullptr);
    if (c.typeface == 3 && c.text[0] == '\xe9') {
      // The expected width is worked out from column 0, the plain style. The character has to
      // index the table as 0xe9 = 233, although a plain char may be negative.
      EXPECT_EQ(w, (int)(rzsimSansWidths[0xe9][0] * 16.002 / 100 + 0.5));
      EXPECT_GT(w, 0); // upper Latin-1 codes have their own widths
    } else {
      EXPECT_EQ(w, c.width) << c.typeface << "/" << c.style << " " << c.text;
    }
    EXPECT_EQ(mw, c.maxWidth) << c.typeface << "/" << c.style;
  }
}

TEST_F(EstimatorCanvas, PixelSizesBecomePoints) {
  open();
  rzFont(RZ_TYPEFACE_SYSTEM, RZ_FONT_PLAIN, -16); // 16 px at 3.78 px/mm = 4.23 mm = 12 pt
  int h = 0;
  rzFontDim(nullptr, &h, nullptr, nullptr);
  EXPECT_EQ(h, 19);
}

TEST_F(EstimatorCanvas, UnknownTypefaceKeepsThePreviousRule) {
  open();
  // Serif is chosen first so that the unknown typeface 9 has a rule to fall back on.
  rzFont(RZ_TYPEFACE_SERIF, RZ_FONT_PLAIN, 12);
  int serifMax = 0, w = 0;
  rzFontDim(&serifMax, nullptr, nullptr, nullptr);
  rzFont(9, RZ_FONT_PLAIN, 12);
  int mw = 0;
  rzFontDim(&mw, nullptr, nullptr, nullptr);
  rzTextSize("M", &w, nullptr);
  EXPECT_EQ(mw, serifMax);
  // Serif "M" is 90 % and gives 14; sans at 80 % would give 13 and fixed pitch 10, so the number
  // tells which rule was kept.
  EXPECT_EQ(w, 14);
}

TEST(EstimatorTables, HoldTheFixedRowsExactly) {
  struct Row {
    int code;
    int serif[4];
    int sans[4];
  };
  const Row rows[] = {
      {32, {25, 25, 25, 25}, {30, 30, 30, 30}},  {48, {50, 55, 55, 55}, {55, 55, 55, 55}},
      {65, {70, 70, 60, 70}, {65, 70, 70, 75}},  {73, {35, 40, 35, 40}, {25, 30, 30, 30}},
      {77, {90, 95, 85, 90}, {80, 85, 85, 90}},  {105, {25, 30, 30, 30}, {25, 30, 25, 30}},
      {109, {75, 85, 75, 80}, {85, 90, 85, 90}},
  };
  // The column is the style number given to rzFont, so "A" in serif style 2 is the 60 used in the
  // width cases above.
  for (const Row& r : rows)
    for (int s = 0; s < 4; s++) {
      EXPECT_EQ(rzsimSerifWidths[r.code][s], r.serif[s]) << r.code << "/" << s;
      EXPECT_EQ(rzsimSansWidths[r.code][s], r.sans[s]) << r.code << "/" << s;
    }
  // Plausible elsewhere: printable characters between 10 and 130 percent.
  for (int c = 33; c < 127; c++)
    for (int s = 0; s < 4; s++) {
      EXPECT_GE(rzsimSerifWidths[c][s], 10) << c;
      EXPECT_LE(rzsimSansWidths[c][s], 130) << c;
    }
}

TEST(EstimatorTables, AreWhatTheGeneratorWrites) {
  const std::string script =
      std::string(BIVISTA_SOURCE_DIR) + "/graphics/tools/gen_estimator_tables.py";
  const std::string command = "/usr/bin/python3 " + script;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string generated;
  char buffer[4096];
  size_t n;
  // Reads to the end before pclose, since a generator still writing could otherwise be cut off and
  // report failure.
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    generated.append(buffer, n);
  ASSERT_EQ(pclose(pipe), 0) << "the generator needs Pillow and the DejaVu fonts";
  std::ifstream committed(std::string(BIVISTA_SOURCE_DIR) + "/graphics/text/estimator_tables.cpp");
  std::stringstream text;
  text << committed.rdbuf();
  // The whole text is compared, so even a change of spacing in the committed tables fails until
  // they are generated again.
  EXPECT_EQ(generated, text.str());
}
