// Stroke-font files not found under their own name are looked up in the
// RZDIR folder, which is read once per process: this program sets it before
// the first lookup.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "graphics/text/vectortext.h"
#include "memrgb_canvas.h"

namespace {
std::string fontDir() {
  static std::string dir = [] {
    char pattern[] = "/tmp/vtrzdirXXXXXX";
    const char* made = mkdtemp(pattern);
    std::string d = made ? made : "/tmp";
    setenv("RZDIR", d.c_str(), 1);
    return d;
  }();
  return dir;
}
} // namespace

TEST_F(MemRgbCanvas, FontFilesAreFoundInTheRzdirFolder) {
  const std::string dir = fontDir();
  std::ofstream(dir + "/thin.vft") << "Thin\n10 10 5 -2\n65 4 2 2 m 0 0 l 4 10\n";
  open(20, 20);
  EXPECT_STREQ(vtFontDir(), dir.c_str());
  RzVectorFont* s = rzVectorFont("thin.vft");
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->name, "Thin");
  EXPECT_STREQ(s->file, "thin.vft"); // the name asked for, not the path found
  EXPECT_EQ(rzVectorFont("missing.vft"), nullptr);
  EXPECT_STREQ(s->name, "Simplex II");
  // A path through the folder longer than 511 characters counts as not
  // found: "./" steps make the name as long as needed.
  std::ofstream(dir + "/thin9.vft") << "10 10 5 -2\n";
  const size_t room = 511 - dir.size() - 1; // characters left for the name
  const std::string file = room % 2 == 0 ? "thin.vft" : "thin9.vft";
  std::string fits;
  while (fits.size() + file.size() < room)
    fits += "./";
  fits += file;
  ASSERT_EQ(dir.size() + 1 + fits.size(), 511u);
  EXPECT_NE(rzVectorFont(fits.c_str()), nullptr);
  EXPECT_EQ(rzVectorFont(("./" + fits).c_str()), nullptr);
  EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}
