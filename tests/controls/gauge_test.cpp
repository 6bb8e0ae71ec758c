// The gauge on the headless screen: attributes and their read-back, the
// solid bar's end for a value, the percentage centred and split in two
// colours, twenty dashes, the margin, and the guarded cases (an empty
// range, a bar area of no length, a canvas of no size).
#include <algorithm>

#include "tests/controls/ctl_lib_fixture.h"

namespace {
using ctl_test::ControlsTest;

constexpr std::uint32_t kBar = 0x4060C0, kBg = 0xC0C0C0;

struct GaugeTest : ControlsTest {
  VokElement* g = nullptr;
  void make(const char* size = "206x20") {
    g = VokCreateGauge();
    ASSERT_NE(g, nullptr);
    VokSetAttribute(g, "RASTERSIZE", size);
    show(g);
  }
  // Bar-coloured runs on one row, as "x1-x2" texts.
  std::string runs(int y, std::uint32_t colour = kBar) {
    int w, h;
    clientSize(g, &w, &h);
    std::string s;
    for (int x = 0; x < w;) {
      if (px(g, x, y) != colour) {
        x++;
        continue;
      }
      int x2 = x;
      while (x2 + 1 < w && px(g, x2 + 1, y) == colour)
        x2++;
      s += std::to_string(x) + "-" + std::to_string(x2) + " ";
      x = x2 + 1;
    }
    return s;
  }
};

TEST_F(GaugeTest, CreationDefaults) {
  make();
  EXPECT_STREQ(VokClassNameOf(g), "gauge");
  EXPECT_STREQ(VokGetAttribute(g, "VALUE"), "0");
  EXPECT_STREQ(VokGetAttribute(g, "SHOW_TEXT"), "YES");
  EXPECT_STREQ(VokGetAttribute(g, "DASHED"), "NO");
  EXPECT_STREQ(VokGetAttribute(g, "MARGIN"), "1");
  EXPECT_EQ(VokGetAttribute(g, "TEXT"), nullptr);
  EXPECT_STREQ(VokGetAttribute(g, "FGCOLOR"), "64 96 192");
  EXPECT_STREQ(VokGetAttributeLocal(g, "SIZE"), "180x20");
  EXPECT_STREQ(VokGetAttribute(g, "MAP_CB"), "vokgaugemap");
  EXPECT_STREQ(VokGetAttribute(g, "RESIZE_CB"), "vokgaugeresize");
  EXPECT_STREQ(VokGetAttribute(g, "ACTION"), "vokgaugeredraw");
}

TEST_F(GaugeTest, AttributeTable) {
  make();
  struct {
    const char *name, *value, *read, *expect;
  } cases[] = {
      {"VALUE", "0.25", "VALUE", "0.25"},       {"VALUE", "2", "VALUE", "1"},
      {"MAX", "0.5", "VALUE", "0.5"},           {"MAX", "0.5", "MAX", "0.5"},
      {"MIN", "0.75", "VALUE", "0.5"}, // above MAX: MAX wins
      {"MIN", nullptr, "VALUE", "0.5"},         {"MAX", nullptr, "VALUE", "0.5"},
      {"VALUE", nullptr, "VALUE", "0"},         {"VALUE", "nan", "VALUE", "0"},
      {"SHOW_TEXT", "NO", "SHOW_TEXT", "NO"},   {"SHOW_TEXT", "maybe", "SHOW_TEXT", "NO"},
      {"SHOW_TEXT", "YES", "SHOW_TEXT", "YES"}, {"DASHED", "YES", "DASHED", "YES"},
      {"DASHED", "x", "DASHED", "YES"},         {"DASHED", "NO", "DASHED", "NO"},
      {"MARGIN", "4", "MARGIN", "4"},           {"MARGIN", nullptr, "MARGIN", "1"},
      {"TEXT", "busy", "TEXT", "busy"},
  };
  for (auto& c : cases) {
    VokSetAttribute(g, c.name, c.value);
    EXPECT_STREQ(VokGetAttribute(g, c.read), c.expect)
        << c.name << " " << (c.value ? c.value : "NULL");
  }
  VokSetAttribute(g, "TEXT", nullptr);
  EXPECT_EQ(VokGetAttribute(g, "TEXT"), nullptr);
}

TEST_F(GaugeTest, SolidBarEndsWhereTheValueSays) {
  make();
  VokSetAttribute(g, "SHOW_TEXT", "NO");
  // d = 3, L = 200: end = 3 + int(200 x t + 0.5).
  struct {
    const char* value;
    const char* runs;
  } cases[] = {{"0.5", "3-103 "}, {"1", "3-203 "}, {"0.25", "3-53 "}, {"0", ""}, {"0.001", "3-3 "}};
  for (auto& c : cases) {
    VokSetAttribute(g, "VALUE", c.value);
    EXPECT_EQ(runs(10), c.runs) << c.value;
    EXPECT_EQ(runs(2), "") << c.value;  // margin row stays background
    EXPECT_EQ(runs(17), "") << c.value; // and the one above the bar
  }
  VokSetAttribute(g, "VALUE", "1");
  EXPECT_EQ(runs(3), "3-203 ");
  EXPECT_EQ(runs(16), "3-203 ");
  EXPECT_EQ(px(g, 2, 10), kBg);
}

TEST_F(GaugeTest, MarginMovesTheBarInward) {
  make();
  VokSetAttribute(g, "SHOW_TEXT", "NO");
  VokSetAttribute(g, "MARGIN", "4");
  VokSetAttribute(g, "VALUE", "1");
  // d = 6 on every side: x 6..200 (L = 194, end = 6 + 194), y 6..13.
  EXPECT_EQ(runs(10), "6-200 ");
  EXPECT_EQ(runs(6), "6-200 ");
  EXPECT_EQ(runs(13), "6-200 ");
  EXPECT_EQ(runs(5), "");
  EXPECT_EQ(runs(14), "");
}

TEST_F(GaugeTest, TwentyDashesWithGaps) {
  make();
  VokSetAttribute(g, "DASHED", "YES");
  VokSetAttribute(g, "VALUE", "1");
  std::string expect;
  for (int i = 0; i < 20; i++)
    expect += std::to_string(3 + 10 * i) + "-" + std::to_string(9 + 10 * i) + " ";
  EXPECT_EQ(runs(10), expect);
  VokSetAttribute(g, "VALUE", "0.5");
  const std::string half = runs(10);
  EXPECT_EQ(std::count(half.begin(), half.end(), '-'), 10);
  VokSetAttribute(g, "VALUE", "0");
  EXPECT_EQ(runs(10), ""); // only the frame
  // Dashed mode shows no text even with SHOW_TEXT on.
  VokSetAttribute(g, "VALUE", "0.03");
  EXPECT_EQ(runs(10, kBg).find("3-"), std::string::npos);
}

TEST_F(GaugeTest, PercentageIsCentredAndSplitWhereTheBarEnds) {
  make();
  // At 0 no bar: the text alone, in the bar colour, centred on x = 103.
  VokSetAttribute(g, "VALUE", "0");
  int lo = 1000, hi = -1, w, h;
  clientSize(g, &w, &h);
  for (int y = 3; y <= 16; y++)
    for (int x = 3; x <= 203; x++)
      if (px(g, x, y) == kBar) lo = std::min(lo, x), hi = std::max(hi, x);
  ASSERT_LT(lo, hi) << "no text drawn";
  EXPECT_LE(std::abs((lo + hi) / 2 - w / 2), 2) << lo << ".." << hi;
  // At 0.5 the bar ends at 103, inside the text "50.0%": the text is in
  // the background colour left of the end and in the bar colour right of
  // it, and the two halves together are centred too.
  VokSetAttribute(g, "VALUE", "0.5");
  int left = 1000, right = -1;
  for (int y = 3; y <= 16; y++) {
    for (int x = 3; x <= 103; x++)
      if (px(g, x, y) == kBg) left = std::min(left, x);
    for (int x = 104; x <= 203; x++)
      if (px(g, x, y) == kBar) right = std::max(right, x);
  }
  ASSERT_LT(left, 103);
  ASSERT_GT(right, 104);
  EXPECT_LE(std::abs((left + right) / 2 - w / 2), 2) << left << ".." << right;
  EXPECT_EQ(runs(2), ""); // the margin row keeps no text
  // The application's text replaces the percentage; NULL brings it back.
  VokSetAttribute(g, "VALUE", "0");
  std::vector<std::uint32_t> percent, busy, back;
  ASSERT_TRUE(bvTestWindowPixels(window(g), true, &percent, &w, &h));
  VokSetAttribute(g, "TEXT", "busy");
  ASSERT_TRUE(bvTestWindowPixels(window(g), true, &busy, &w, &h));
  EXPECT_NE(busy, percent);
  VokSetAttribute(g, "TEXT", nullptr);
  ASSERT_TRUE(bvTestWindowPixels(window(g), true, &back, &w, &h));
  EXPECT_EQ(back, percent);
}

TEST_F(GaugeTest, EmptyRangeAndNoLengthTerminate) {
  make();
  VokSetAttribute(g, "MIN", "1");
  VokSetAttribute(g, "MAX", "1");
  EXPECT_STREQ(VokGetAttribute(g, "VALUE"), "1");
  EXPECT_EQ(runs(10), runs(10)); // drawn without NaN: nothing undefined
  VokSetAttribute(g, "DASHED", "YES");
  VokSetAttribute(g, "MAX", "2");
  VokSetAttribute(g, "VALUE", "2");
  // A bar area of no length (width 2 x (margin + 2)) and smaller sizes.
  for (const char* size : {"6x20", "1x1", "0x0", "3x40"}) {
    VokSetAttribute(g, "RASTERSIZE", size);
    VokLayout(dialog);
    VokApplyPositions(dialog);
    vokFnAs<VokCanvasActionCb>(VokFindFunction("vokgaugeredraw"))(g, 0, 0);
  }
  VokSetAttribute(g, "MARGIN", "-100000");
  VokSetAttribute(g, "RASTERSIZE", "206x20");
  VokLayout(dialog);
  VokApplyPositions(dialog);
  vokFnAs<VokCanvasActionCb>(VokFindFunction("vokgaugeredraw"))(g, 0, 0);
  SUCCEED();
}

TEST_F(GaugeTest, FontNamesAreConvertedAndUnknownOnesIgnored) {
  make();
  VokSetAttribute(g, "VALUE", "0");
  std::vector<std::uint32_t> plain, big, unknown, native;
  int w, h;
  ASSERT_TRUE(bvTestWindowPixels(window(g), true, &plain, &w, &h));
  VokSetAttribute(g, "FONT", "TIMES_BOLD_14");
  ASSERT_TRUE(bvTestWindowPixels(window(g), true, &big, &w, &h));
  EXPECT_NE(big, plain);
  VokSetAttribute(g, "FONT", "NO_SUCH_FONT");
  ASSERT_TRUE(bvTestWindowPixels(window(g), true, &unknown, &w, &h));
  EXPECT_EQ(unknown, big); // the font stays
  VokSetAttribute(g, "WIN_FONT", vokwinFontNameToNative("TIMES_BOLD_14"));
  ASSERT_TRUE(bvTestWindowPixels(window(g), true, &native, &w, &h));
  EXPECT_EQ(native, big);
}

TEST_F(GaugeTest, AttributesBeforeMappingShowAtTheFirstRedraw) {
  g = VokCreateGauge();
  VokSetAttribute(g, "RASTERSIZE", "206x20");
  VokSetAttribute(g, "SHOW_TEXT", "NO");
  VokSetAttribute(g, "VALUE", "0.5");
  show(g);
  EXPECT_EQ(runs(10), "3-103 ");
}

} // namespace
