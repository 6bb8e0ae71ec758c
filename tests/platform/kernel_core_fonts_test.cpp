// Windows' core font file names stand for the Liberation fonts of the same
// role and style, files the listed packages install.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/kernel.h"
#include "platform/testing.h"

namespace {

// Builds the twelve names from three families and four styles. For example "cour" with "bi" gives
// courbi.ttf, which must lead to LiberationMono-BoldItalic.ttf.
TEST(CoreFontFiles, EveryCoreNameHasAnInstalledStandIn) {
  const char* families[][2] = {{"arial", "Sans"}, {"cour", "Mono"}, {"times", "Serif"}};
  const char* styles[][2] = {
      {"", "Regular"}, {"bd", "Bold"}, {"i", "Italic"}, {"bi", "BoldItalic"}};
  for (auto& f : families) {
    for (auto& s : styles) {
      const std::string name = std::string(f[0]) + s[0] + ".ttf";
      SCOPED_TRACE(name);
      const char* file = bvCoreFontFile(name.c_str());
      // Must stop on null, as a std::string cannot be made from a null pointer below.
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(std::string(file), std::string("/usr/share/fonts/truetype/liberation2/Liberation") +
                                       f[1] + "-" + s[1] + ".ttf");
      EXPECT_TRUE(std::filesystem::is_regular_file(file)) << "fonts-liberation2 is needed";
    }
  }
}

// Apart from case the whole name has to match: a missing extension, a trailing space or a folder
// in front each give null.
TEST(CoreFontFiles, NamesCompareWithoutCaseAndNothingElseStandsIn) {
  ASSERT_NE(bvCoreFontFile("Arial.TTF"), nullptr);
  EXPECT_STREQ(bvCoreFontFile("Arial.TTF"), bvCoreFontFile("arial.ttf"));
  for (const char* other : {"", "arial", "arial.ttf ", "verdana.ttf", "arialblack.ttf",
                            "C:/Windows/Fonts/arial.ttf", "DejaVuSans.ttf"})
    EXPECT_EQ(bvCoreFontFile(other), nullptr) << other;
  EXPECT_EQ(bvCoreFontFile(nullptr), nullptr);
  bvTestCoreFontFiles(false);
  EXPECT_EQ(bvCoreFontFile("arial.ttf"), nullptr);
  bvTestCoreFontFiles(true);
  EXPECT_NE(bvCoreFontFile("arial.ttf"), nullptr);
}

} // namespace
