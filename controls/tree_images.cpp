// The tree's named images: the drag cursor and five 16 x 16 pictures, kept
// as rows of characters (rows from the top, one character per pixel, the
// digit the palette index, '.' the index the row set calls blank).
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "controls/internal.h"
#include "controls/tree.h"

namespace {

// Holds the tree's cursor and pictures as text and turns them into named toolkit images.
// makeImages hands each table to make, which decodes the characters into one palette index per
// pixel, creates the image, sets its colours and finally registers the name. A name that already
// exists is left as it is, so calling makeImages again adds nothing. Each table must give as many
// rows as its height and as many characters per row as its width, because the decoding reads
// exactly that many and checks nothing.
struct Picture {
  const char* name;
  int width, height;
  char blank;              // the index '.' stands for
  const char* palette[10]; // colour texts of indices 0.., null ends
  const char* rows[24];
};

// Sixteen dots, so it fits only pictures 16 wide. Its colour is not fixed: each picture's blank
// index decides it.
const char* const kBlankRow = "................";

// The one table that uses palette index 0, here BGCOLOR, as its blank. The arrow's tip is the
// first character of the first row, which agrees with the hotspot 0:0 set in make.
const Picture kCursor = {
    "treeDragCursor",
    16,
    24,
    '0',
    {"BGCOLOR", "0 0 0", "255 255 255", nullptr},
    {"11..............", "121.............", "1221............", "12221...........",
     "122221..........", "1222221.........", "12222221........", "122222221.......",
     "1222222221......", "12222222221.....", "122222211111....", "12222221........",
     "12211221........", "121..1221.......", "11...1221.......", "1..12.1221212121",
     "...2121221.21212", "...12..1221...21", "...21..1211...12", "...12...1.....21",
     "...21.........12", "...12.........21", "...2121212121212", "...1212121212121"}};

// Index 0 has no colour and the blank is index 1, white. The null after index 7 ends the palette.
const Picture kLeaf = {"IMGLEAF",
                       16,
                       16,
                       '1',
                       {nullptr, "255 255 255", "56 56 56", "99 99 99", "128 128 128",
                        "161 161 161", "192 192 192", "222 222 222", nullptr},
                       {kBlankRow, kBlankRow, kBlankRow, kBlankRow, ".....44555......",
                        "....4556765.....", "...344556765....", "...344455665....",
                        "...234445554....", "...233444544....", "....2334444.....",
                        ".....22333......", kBlankRow, kBlankRow, kBlankRow, kBlankRow}};

// Fills all ten palette places: the unused 0, eight colours and the closing null. Since a pixel is
// one digit, 9 is the highest index a table could use.
const Picture kCollapsed = {"IMGCOLLAPSED",
                            16,
                            16,
                            '1',
                            {nullptr, "255 255 255", "156 156 0", "0 0 0", "206 206 99",
                             "255 255 206", "255 206 156", "255 255 156", "247 247 247", nullptr},
                            {kBlankRow, "..222223........", ".28557723.......", "24444444222222..",
                             "255555555555743.", "257777777777643.", "257777777676743.",
                             "257777777767643.", "257777767676743.", "257777776767643.",
                             "257776767676643.", "256767676766643.", "244444444444443.",
                             ".33333333333333.", kBlankRow, kBlankRow}};

// The digits are not interchangeable with those of kCollapsed: index 3 is pale yellow here and
// black there, so rows copied between the two would change colour.
const Picture kExpanded = {"IMGEXPANDED",
                           16,
                           16,
                           '1',
                           {nullptr, "255 255 255", "156 156 0", "255 255 156", "0 0 0",
                            "255 206 156", "206 206 99", nullptr},
                           {kBlankRow, "...22222........", "..2.....2.......", ".2.33333.222222.",
                            ".2.3333333....64", ".2.3333333333364", "2222222222226364",
                            "2.33333353564664", "2.33335335364664", ".2.3333353552424",
                            ".2.3353535556424", "..2.535355556244", "..22222222222244",
                            "...4444444444444", kBlankRow, kBlankRow}};

// A page: its sixteen rows are the blank top row, the four rows of its top
// edge and corner, nine body rows alternating from the first, and the two
// rows of its bottom edge.
const Picture kBlank = {"IMGBLANK",
                        16,
                        16,
                        '1',
                        {nullptr, "255 255 255", "000 000 000", "119 119 119", "136 136 136",
                         "187 187 187", "255 255 255", nullptr},
                        {kBlankRow, "..4343434343....", "..36666666654...", "..466666666564..",
                         "..3666666662222.", "..4666666666652.", "..3666666666652.",
                         "..4666666666652.", "..3666666666652.", "..4666666666652.",
                         "..3666666666652.", "..4666666666652.", "..3666666666652.",
                         "..4666666666652.", "..3555555555552.", "..2222222222222."}};

// The page of kBlank with the same palette, but with lines of alternating 3 and 4 in every second
// body row. The blank surround is index 1 and the page index 6; both are white, yet they can be
// recoloured separately.
const Picture kPaper = {"IMGPAPER",
                        16,
                        16,
                        '1',
                        {nullptr, "255 255 255", "000 000 000", "119 119 119", "136 136 136",
                         "187 187 187", "255 255 255", nullptr},
                        {kBlankRow, "..4343434343....", "..36666666654...", "..466666666564..",
                         "..3643434342222.", "..4666666666652.", "..3634343434652.",
                         "..4666666666652.", "..3643434343652.", "..4666666666652.",
                         "..3634343434652.", "..4666666666652.", "..3643434343652.",
                         "..4666666666652.", "..3555555555552.", "..2222222222222."}};

// An image already registered under the name wins, so one that was set up earlier is not replaced.
void make(const Picture& p) {
  if (VokFindByName(p.name)) return;
  // Room for the largest table, the cursor with 16 x 24 = 384 pixels. A larger picture needs a
  // larger array here and more rows in Picture.
  unsigned char pixels[16 * 24];
  for (int r = 0; r < p.height; r++)
    for (int c = 0; c < p.width; c++) {
      const char ch = p.rows[r][c];
      // With blank '1' a dot becomes 1, and the digit '7' becomes 7. Pixels run row by row from
      // the top, so row 2, column 3 of a picture 16 wide is entry 35.
      pixels[r * p.width + c] = (unsigned char)((ch == '.' ? p.blank : ch) - '0');
    }
  VokElement* image = VokCreateImage(p.width, p.height, pixels);
  // No image means no name either; the other pictures are still tried.
  if (!image) return;
  for (int i = 0; i < 10; i++) {
    // A null at 0 is a gap, and a null further on is the end. For kLeaf this sets the colours 1 to
    // 7.
    if (!p.palette[i]) {
      if (i > 0) break;
      continue; // index 0 unused by the pictures
    }
    char index[12];
    // A colour's attribute name is its index as text, such as 3.
    snprintf(index, sizeof index, "%d", i);
    VokSetAttributeCopy(image, index, p.palette[i]);
  }
  // The height of 24 is what singles out the cursor; another picture of that height would get a
  // hotspot too.
  if (p.height == 24) VokSetAttribute(image, "HOTSPOT", "0:0");
  // Named last, so whoever finds the image by name finds it with its colours set.
  VokSetName(p.name, image);
}

} // namespace

namespace voktree {
void makeImages() {
  // A new table is not picked up until it is added to this list.
  for (const Picture* p : {&kCursor, &kLeaf, &kCollapsed, &kExpanded, &kBlank, &kPaper})
    make(*p);
}
} // namespace voktree
