// Native fonts of the GDI driver: the font dialog ("-d"), a cancelled
// dialog, and native fonts kept across text orientation changes.
#include <gtest/gtest.h>

#include <string>

#include "graphics/rz.h"
#include "platform/testing.h"
#include "platform/testing_dialogs.h"
#include "support/gdi_canvas.h"

namespace {

struct NativeFont : ::testing::Test {
  RzCanvas* canvas = nullptr;
  void SetUp() override {
    bvTestReset();
    canvas = rzCreateCanvasf(gditest::context(), "%dx%d", 200, 100);
    ASSERT_NE(canvas, nullptr);
    rzActivate(canvas);
  }
  void TearDown() override {
    rzActivate(nullptr);
    rzKillCanvas(canvas);
    bvTestReset();
  }
  static int width(const char* text) {
    int w = 0;
    rzTextSize(text, &w, nullptr);
    return w;
  }
  static std::string description() { return rzNativeFont(nullptr); }
};

constexpr const char* kSample = "Orientation kept";

TEST_F(NativeFont, StaysNativeAcrossOrientationChanges) {
  const char* faces[] = {"Liberation Serif, 14 0", "Courier New, 20 1", "Arial:BOLD,ITALIC:14"};
  for (const char* face : faces) {
    SCOPED_TRACE(face);
    // A face of no typeface of the library keeps the typeface set before.
    rzFont(RZ_TYPEFACE_FIXED, RZ_FONT_PLAIN, 12);
    rzNativeFont(face);
    const int before = width(kSample);
    ASSERT_GT(before, 0);
    rzTextOrientation(30);
    EXPECT_EQ(width(kSample), before); // the extent is along the baseline
    rzTextOrientation(0);
    EXPECT_EQ(width(kSample), before);
    EXPECT_EQ(description(), face);
  }
  // A typeface font is still made from its typeface at the new angle.
  rzFont(RZ_TYPEFACE_SERIF, RZ_FONT_PLAIN, 14);
  const int typefaceWidth = width(kSample);
  rzTextOrientation(45);
  rzTextOrientation(0);
  EXPECT_EQ(width(kSample), typefaceWidth);
  EXPECT_EQ(description(), "");
}

TEST_F(NativeFont, TheDialogChoosesFaceStyleAndSize) {
  struct Row {
    const char* face;
    int points;
    bool bold, italic, underline, strike;
    const char* description;
    int typeface, style;
  };
  // 96 pixels per inch: 14 points are 19 pixels, 10 points 13.
  const Row rows[] = {
      {"Times New Roman", 14, true, false, true, false, "Times New Roman, -19 1 -u", 2, 1},
      {"Courier New", 10, false, true, false, true, "Courier New, -13 2 -k", 1, 2},
      {"Arial", 14, true, true, false, false, "Arial, -19 3", 3, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.face);
    bvTestAnswerFont(r.face, r.points, r.bold, r.italic, r.underline, r.strike);
    rzNativeFont("-d");
    EXPECT_EQ(bvTestPendingAnswers(), 0u);
    EXPECT_EQ(description(), r.description);
    int typeface = -1, style = -1, size = 0;
    rzGetFont(&typeface, &style, &size);
    EXPECT_EQ(typeface, r.typeface);
    EXPECT_EQ(style, r.style);
    EXPECT_EQ(size, -(r.points * 96 + 36) / 72);
    // The same font as its description gives.
    const int chosen = width(kSample);
    rzFont(RZ_TYPEFACE_SYSTEM, RZ_FONT_PLAIN, 30);
    rzNativeFont(r.description);
    EXPECT_EQ(width(kSample), chosen);
  }
}

TEST_F(NativeFont, ACancelledDialogChangesNothing) {
  const char* before[] = {"Liberation Serif, 14 0", nullptr};
  for (const char* face : before) {
    SCOPED_TRACE(face ? face : "typeface font");
    if (face)
      rzNativeFont(face);
    else
      rzFont(RZ_TYPEFACE_FIXED, RZ_FONT_PLAIN, 12);
    const int w = width(kSample);
    const std::string text = description();
    bvTestAnswerButton(IDCANCEL);
    rzNativeFont("-d");
    EXPECT_EQ(bvTestPendingAnswers(), 0u);
    EXPECT_EQ(description(), text);
    EXPECT_EQ(width(kSample), w);
    // Still native (or not) afterwards: an orientation change keeps it.
    rzTextOrientation(30);
    rzTextOrientation(0);
    EXPECT_EQ(width(kSample), w);
  }
}

} // namespace
