// Windows' core font file names: with nothing but the listed packages each
// of them loads the Liberation font of its role, and text measured in
// arial.ttf is as wide as FreeType makes it in Liberation Sans.
#include <gtest/gtest.h>

#include <string>

#include "graphics/drivers/imagergb.h"
#include "graphics/rz.h"
#include "graphics/simulation/simulation.h"
#include "truetype_fonts.h"

namespace {

constexpr const char kLiberation[] = "/usr/share/fonts/truetype/liberation2/";

class TtCoreFontNames : public ::testing::Test {
protected:
  TtFontDir fonts; // an empty RZDIR: the names are found nowhere else
  RzCanvas* canvas = nullptr;
  void SetUp() override {
    bvTestCoreFontFiles(true);
    canvas = rzCreateCanvas(rzContextImageRGB(), (void*)"32x32 (nil) (nil) (nil)");
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(rzActivate(canvas), 0);
  }
  void TearDown() override {
    if (canvas) rzKillCanvas(canvas);
    rzActivate(nullptr);
  }
  RzTtGlyphTable* table() { return canvas->record->sim->glyphs; }
};

TEST_F(TtCoreFontNames, EachNameLoadsItsLiberationFont) {
  struct Row {
    const char* name;
    const char* file;
  };
  const Row rows[] = {
      {"arial.ttf", "LiberationSans-Regular.ttf"},
      {"arialbd.ttf", "LiberationSans-Bold.ttf"},
      {"ariali.ttf", "LiberationSans-Italic.ttf"},
      {"arialbi.ttf", "LiberationSans-BoldItalic.ttf"},
      {"cour.ttf", "LiberationMono-Regular.ttf"},
      {"courbd.ttf", "LiberationMono-Bold.ttf"},
      {"couri.ttf", "LiberationMono-Italic.ttf"},
      {"courbi.ttf", "LiberationMono-BoldItalic.ttf"},
      {"times.ttf", "LiberationSerif-Regular.ttf"},
      {"timesbd.ttf", "LiberationSerif-Bold.ttf"},
      {"timesi.ttf", "LiberationSerif-Italic.ttf"},
      {"TIMESBI.TTF", "LiberationSerif-BoldItalic.ttf"}, // Windows names have no case
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    char path[RZ_TT_PATH_SIZE];
    ASSERT_TRUE(rzsimTtFindFile(r.name, path)) << "fonts-liberation2 is needed";
    EXPECT_EQ(std::string(path), std::string(kLiberation) + r.file);
    rzNativeFont((std::string(r.name) + ", 14").c_str());
    ASSERT_EQ(table()->notLoaded, 0);
    // The glyphs are the Liberation font's: every advance as FreeType gives it.
    FtJudge judge(std::string(kLiberation) + r.file, 14, 96);
    ASSERT_TRUE(judge.ok());
    for (int c : {'i', 'W', 'm', '0'}) {
      ASSERT_TRUE(judge.render(c));
      EXPECT_EQ(table()->glyphs[c].advance, judge.advance()) << static_cast<char>(c);
    }
  }
  char path[RZ_TT_PATH_SIZE];
  EXPECT_FALSE(rzsimTtFindFile("verdana.ttf", path));     // not one of the core names
  EXPECT_FALSE(rzsimTtFindFile("fonts/arial.ttf", path)); // only bare names stand in
}

TEST_F(TtCoreFontNames, TextInArialIsAsWideAsLiberationSans) {
  const char text[] = "Calibra\xe7\xe3o da c\xe2mara esquerda: 320 x 240"; // Latin-1
  for (int points : {9, 12, 20}) {
    SCOPED_TRACE(points);
    rzNativeFont(("arial.ttf, " + std::to_string(points)).c_str());
    ASSERT_EQ(table()->notLoaded, 0);
    int width = -1, height = -1;
    rzTextSize(text, &width, &height);
    FtJudge judge(std::string(kLiberation) + "LiberationSans-Regular.ttf", points, 96);
    ASSERT_TRUE(judge.ok());
    int want = 0;
    for (const char* p = text; *p; ++p) {
      ASSERT_TRUE(judge.render(static_cast<unsigned char>(*p)));
      want += judge.advance();
    }
    EXPECT_EQ(width, want);
  }
}

} // namespace
