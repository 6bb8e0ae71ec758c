// The tree's pictures: the committed tables are what the generator makes of
// the rows file, faulty rows files are refused, and every pixel of the named
// images and the boxes has a colour.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/controls/tree_fixture.h"

namespace {

using tree_test::TreeTest;

// Checks the tree's pictures from two sides. The generator is run as a child process: its output
// must equal the table in the source tree byte for byte, and a rows file with a fault must end it
// with status 1 and leave no output file. These tests work in a Scratch directory of their own and
// go through generate and readFile. The TreeTest cases and the box test instead read the pictures
// built into the program, through the image elements' pixel data and voktree's box arrays, and run
// no generator.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A temporary directory that lives as long as the test's local variable, so it is also removed
// when an ASSERT leaves the test early. dir stays empty when the directory could not be made;
// tests assert on that before building paths from it.
struct Scratch {
  std::string dir;
  Scratch() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/treeimgXXXXXX";
    if (mkdtemp(pattern)) dir = pattern;
  }
  ~Scratch() {
    if (!dir.empty()) {
      const std::string cmd = "rm -rf '" + dir + "'";
      if (system(cmd.c_str()) != 0) perror("rm");
    }
  }
};

// Runs the generator from the source root; its exit status.
int generate(const std::string& out, const std::string& rows = "") {
  // The script's path is relative, so the cd must come first, and && turns a failed cd into a
  // failing status. The output path is resolved after the cd, so callers pass an absolute one.
  std::string cmd = std::string("cd '") + BIVISTA_SOURCE_DIR +
                    "' && /usr/bin/python3 controls/tools/gen_tree_images.py '" + out + "'";
  if (!rows.empty()) cmd += " '" + rows + "'";
  // Refusals are expected here, so the generator's messages are dropped and only the status is
  // judged.
  cmd += " 2>/dev/null";
  const int rc = system(cmd.c_str());
  // system returns a wait status, not an exit code. A child ended by a signal gives -1, which
  // equals neither the 0 nor the 1 the tests expect.
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(TreeImages, GeneratorReproducesTheCommittedTables) {
  // Asked first, so that a machine without python3 gets this message and not just a bad status
  // from generate.
  ASSERT_EQ(access("/usr/bin/python3", X_OK), 0)
      << "python3 is needed (scripts/packages/base.list)";
  Scratch s;
  ASSERT_FALSE(s.dir.empty());
  const std::string out = s.dir + "/tree_images.cpp";
  ASSERT_EQ(generate(out), 0);
  const std::string committed =
      readFile(std::string(BIVISTA_SOURCE_DIR) + "/controls/tree/tree_images.cpp");
  // readFile returns an empty string for a file it cannot open, so a wrong source path is caught
  // here and not reported as a stale table.
  ASSERT_FALSE(committed.empty());
  EXPECT_EQ(readFile(out), committed)
      << "controls/tree/tree_images.cpp is stale: run controls/tools/gen_tree_images.py";
}

// A good rows file with one picture and the three boxes, into which each
// case below puts its fault.
std::string rowsFile(const std::string& image, const std::string& boxes) {
  return image + "\n" + boxes + "\n";
}

// With "dot 1" a dot stands for index 1 and "blank" for a row of dots, so these rows come out as
// 1221 and 1111.
const char* const kGoodImage = "image X 4x2\n"
                               "  palette 1 255 255 255\n"
                               "  palette 2 0 0 0\n"
                               "  dot 1\n"
                               "  rows .22., blank\n";
// "like" starts a box from the pixels of an earlier one of the same size; "cell 0 0 1" then sets
// row 0, column 0 to index 1. A line appended to this text belongs to the plus box, which is how
// the last case gives it a different palette.
const char* const kGoodBoxes = "box empty 2x2\n"
                               "  palette 0 0x000000\n"
                               "  palette 1 0xFFFFFF\n"
                               "  rows 0 1 / 1 0\n"
                               "box minus 2x2\n"
                               "  like empty\n"
                               "box plus 2x2\n"
                               "  like empty\n"
                               "  cell 0 0 1\n";

TEST(TreeImages, FaultyRowsFilesWriteNothing) {
  // The text is a std::string because several cases are joined from the good parts at run time;
  // what names the case in a failure message.
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"a row too narrow",
       rowsFile("image X 4x2\n palette 1 1 1 1\n dot 1\n rows ..., blank\n", kGoodBoxes)},
      {"a row too wide",
       rowsFile("image X 4x2\n palette 1 1 1 1\n dot 1\n rows ....., blank\n", kGoodBoxes)},
      {"too few rows",
       rowsFile("image X 4x2\n palette 1 1 1 1\n dot 1\n rows blank\n", kGoodBoxes)},
      {"too many rows",
       rowsFile("image X 4x2\n palette 1 1 1 1\n dot 1\n rows blank, blank, blank\n", kGoodBoxes)},
      {"an index without colour",
       rowsFile("image X 4x2\n palette 1 1 1 1\n dot 1\n rows .3.., blank\n", kGoodBoxes)},
      {"a dot without its index",
       rowsFile("image X 4x2\n palette 1 1 1 1\n rows 1..1, 1111\n", kGoodBoxes)},
      {"a letter for a pixel",
       rowsFile("image X 4x2\n palette 1 1 1 1\n dot 1\n rows .a.., blank\n", kGoodBoxes)},
      {"an unknown directive", rowsFile(std::string(kGoodImage) + " colour 3 red\n", kGoodBoxes)},
      {"a directive before any picture", rowsFile("dot 1\n" + std::string(kGoodImage), kGoodBoxes)},
      {"like an unknown picture", rowsFile("image X 4x2\n like Y\n", kGoodBoxes)},
      {"like a picture of another size",
       rowsFile(std::string(kGoodImage) + "image Y 2x2\n like X\n", kGoodBoxes)},
      {"a row past the end", rowsFile(std::string(kGoodImage) + " row 2 ....\n", kGoodBoxes)},
      {"a cell past the width", rowsFile(std::string(kGoodImage) + " cell 0 4 2\n", kGoodBoxes)},
      {"a picture twice", rowsFile(std::string(kGoodImage) + kGoodImage, kGoodBoxes)},
      {"a box missing",
       rowsFile(kGoodImage, "box empty 2x2\n palette 0 0x000000\n rows 0 0 / 0 0\n")},
      {"boxes of two palettes",
       rowsFile(kGoodImage, std::string(kGoodBoxes) + " palette 1 0x00FF00\n")},
  };
  Scratch s;
  ASSERT_FALSE(s.dir.empty());
  // The good file itself passes, so each refusal below is its fault's.
  {
    const std::string rows = s.dir + "/good.txt", out = s.dir + "/good.cpp";
    // The temporary stream is destroyed at the end of the statement, which writes out and closes
    // the file before the generator reads it.
    std::ofstream(rows) << rowsFile(kGoodImage, kGoodBoxes);
    ASSERT_EQ(generate(out, rows), 0);
    EXPECT_NE(readFile(out).find("\"1221\"\n     \"1111\"}"), std::string::npos) << readFile(out);
  }
  int n = 0;
  for (const Case& c : cases) {
    const std::string rows = s.dir + "/rows" + std::to_string(n) + ".txt";
    // The number goes up only after both names are made, so a case's two files share it and no
    // case can find the output of another.
    const std::string out = s.dir + "/out" + std::to_string(n++) + ".cpp";
    std::ofstream(rows) << c.text;
    EXPECT_EQ(generate(out, rows), 1) << c.what;
    EXPECT_NE(access(out.c_str(), F_OK), 0) << c.what << ": wrote " << out;
  }
}

TEST_F(TreeTest, EveryPixelOfTheNamedImagesHasAColour) {
  for (const char* name :
       {"treeDragCursor", "IMGLEAF", "IMGCOLLAPSED", "IMGEXPANDED", "IMGBLANK", "IMGPAPER"}) {
    VokElement* image = VokFindByName(name);
    ASSERT_NE(image, nullptr) << name;
    const int w = VokGetAttributeInt(image, "WIDTH"), h = VokGetAttributeInt(image, "HEIGHT");
    const auto* pixels = (const unsigned char*)vokElementData(image);
    for (int i = 0; i < w * h; i++) {
      // An image keeps a colour under its index written as a decimal attribute name, so pixel
      // value 3 asks for attribute "3". A byte needs at most three digits and the ending zero.
      char index[8];
      snprintf(index, sizeof index, "%d", pixels[i]);
      EXPECT_NE(VokGetAttribute(image, index), nullptr) << name << " pixel " << i;
    }
  }
}

// IMGPAPER is IMGBLANK with lines on rows 4, 6, 8, 10 and 12 only.
TEST_F(TreeTest, PaperDiffersFromBlankOnItsLinedRows) {
  const auto* blank = (const unsigned char*)vokElementData(VokFindByName("IMGBLANK"));
  const auto* paper = (const unsigned char*)vokElementData(VokFindByName("IMGPAPER"));
  ASSERT_NE(blank, nullptr);
  ASSERT_NE(paper, nullptr);
  for (int r = 0; r < 16; r++) {
    int differ = 0;
    for (int c = 0; c < 16; c++)
      differ += blank[r * 16 + c] != paper[r * 16 + c];
    const bool lined = r >= 4 && r <= 12 && r % 2 == 0;
    EXPECT_EQ(differ > 0, lined) << "row " << r;
  }
  // Rows 8 and 12 are alike, and 6 and 10, the two kinds offset by one.
  EXPECT_EQ(0, memcmp(paper + 8 * 16, paper + 12 * 16, 16));
  EXPECT_EQ(0, memcmp(paper + 6 * 16, paper + 10 * 16, 16));
  // The two kinds must also differ from each other, or the equalities above would hold for five
  // identical lines.
  EXPECT_NE(0, memcmp(paper + 6 * 16, paper + 8 * 16, 16));
}

TEST(TreeImages, BoxesDifferOnlyWhereTheirSignsAre) {
  // Index 3 (black) marks the sign: none in the empty box, the bar in "-",
  // the bar and the upright in "+".
  auto black = [](int kind) {
    std::string s;
    for (int r = 8; r >= 0; r--)
      for (int c = 0; c < 9; c++)
        s += voktree::boxPictures[kind][r * 9 + c] == 3 ? '#' : '.';
    return s;
  };
  EXPECT_EQ(black(0), std::string(81, '.'));
  // Four empty rows of 9, the bar on columns 2 to 6 of the middle row, four empty rows: 36 + 9 +
  // 36 = 81.
  EXPECT_EQ(black(1), std::string(36, '.') + "..#####.." + std::string(36, '.'));
  // The upright adds column 4 on the two rows above the bar and the two below it, leaving two
  // empty rows at either end.
  EXPECT_EQ(black(2), std::string(18, '.') + "....#........#...." + "..#####.." +
                          "....#........#...." + std::string(18, '.'));
  // Ties index 3 to black, which the comparison above takes for granted.
  EXPECT_EQ(voktree::boxPalette[3], 0x000000);
  EXPECT_EQ(voktree::boxPalette[0], 0x888888);
}

} // namespace
