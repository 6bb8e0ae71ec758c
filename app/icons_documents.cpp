// The document pictures: page, folder, transfer, freeze, printer, preview,
// copy, paste and help.
#include "app/icon_grid.h"
#include "app/icons.h"

namespace {

// A page with a folded upper right corner: outline, paper, fold.
void page(IconGrid& g, int x0, int y0, int x1, int y1, uint8_t ink, uint8_t paper) {
  // The fold takes four pixels each way. For the page from (4, 1) to (18, 21) the second box
  // clears columns 15 to 18 of rows 1 to 4, the diagonal runs from (14, 1) to (18, 5), and the
  // right edge starts at row 5.
  const int fold = 4;
  g.box(x0, y0, x1, y1, paper);
  // The corner is cleared to index 0, so the caller's grid must use 0 as its background; with
  // another background index the corner would show whatever colour 0 has there.
  g.box(x1 - fold + 1, y0, x1, y0 + fold - 1, 0);
  g.line(x0, y0, x1 - fold, y0, ink);
  g.line(x1 - fold, y0, x1, y0 + fold, ink);
  g.line(x1, y0 + fold, x1, y1, ink);
  g.line(x0, y1, x1, y1, ink);
  g.line(x0, y0, x0, y1, ink);
  g.line(x1 - fold, y0, x1 - fold, y0 + fold, ink);
  g.line(x1 - fold, y0 + fold, x1, y0 + fold, ink);
}

// Text lines on a page.
void lines(IconGrid& g, int x0, int y0, int x1, int y1, uint8_t ink) {
  // Every second row is drawn, and y1 itself only when it is an even distance from y0: 6 to 12
  // gives rows 6, 8, 10 and 12. With y1 less than y0 nothing is drawn.
  for (int y = y0; y <= y1; y += 2)
    g.line(x0, y, x1, y, ink);
}

} // namespace

VokElement* appIconNew() {
  IconGrid g(0);
  page(g, 4, 1, 18, 21, 1, 2);
  return appImageSetAndName(appIconImage(g), "icon_lib_new", "0", "BGCOLOR", "1", "000 000 000",
                            "2", "255 255 255", nullptr);
}

VokElement* appIconOpen() {
  IconGrid g(0);
  g.box(1, 6, 15, 19, 5); // the folder's back with its tab
  g.box(1, 4, 6, 6, 5);
  g.frame(1, 4, 6, 6, 1);
  g.frame(1, 6, 15, 19, 1);
  g.box(5, 2, 13, 12, 3); // a sheet standing in it
  g.frame(5, 2, 13, 12, 4);
  for (int y = 10; y <= 19; ++y) { // the front flap, opening to the right
    // The flap leans one pixel to the right for every two rows going up: row 19 has shift 0 and
    // fills columns 5 to 16, row 10 has shift 4 and fills 9 to 20.
    int shift = (19 - y) / 2;
    g.line(2 + shift + 3, y, 18 + shift - 2, y, 2);
  }
  g.line(5, 10, 20, 10, 1);
  g.line(5, 10, 1, 19, 1);
  g.line(20, 10, 15, 19, 1);
  g.line(1, 19, 15, 19, 1);
  for (int y = 11; y <= 18; ++y)
    for (int x = 2; x <= 19; ++x)
      if (x + (y - 10) / 2 < 5 + (19 - y) / 2 - 3) g.dot(x, y, 5);
  g.replace(1, 11, 22, 18, 0, 0);
  return appImageSetAndName(appIconImage(g), "icon_lib_open", "0", "BGCOLOR", "1", "000 000 000",
                            "2", "255 255 000", "3", "255 255 255", "4", "128 128 128", "5",
                            "132 132 000", nullptr);
}

VokElement* appIconTransfer() {
  IconGrid g(0);
  page(g, 2, 1, 16, 20, 1, 4);
  g.box(3, 5, 15, 9, 6);
  g.box(3, 10, 15, 19, 7);
  lines(g, 4, 6, 11, 12, 9);
  g.line(4, 14, 9, 14, 10);
  g.disc(16.5f, 16.5f, 5.3f, 14); // the yellow disc over the corner
  g.disc(16.5f, 16.5f, 4.3f, 13);
  // Palette entries 8, 2, 11, 3, 12, 5 and 15 are used by these single pixels only. They come
  // after the discs, which would otherwise cover those at (15, 15), (18, 17), (17, 19) and (13,
  // 18).
  g.dot(15, 15, 8);
  g.dot(18, 17, 2);
  g.dot(17, 19, 11);
  g.dot(3, 3, 3);
  g.dot(13, 18, 12);
  g.dot(6, 18, 5);
  g.dot(5, 2, 15);
  return appImageSetAndName(appIconImage(g), "icon_lib_transfer", "0", "BGCOLOR", "1",
                            "000 000 000", "2", "020 016 000", "3", "000 000 008", "4",
                            "247 255 247", "5", "204 204 204", "6", "247 247 255", "7",
                            "239 239 247", "8", "247 255 239", "9", "000 000 123", "10",
                            "136 135 175", "11", "000 008 008", "12", "016 004 012", "13",
                            "255 255 000", "14", "008 000 000", "15", "239 247 243", nullptr);
}

VokElement* appIconFreeze() {
  IconGrid g(0);
  // A roughly round figure: rings from brown at the rim to pale yellow at
  // the centre, with a few dark marks.
  static const uint8_t kRings[] = {2, 5, 7, 13, 12, 8, 9, 11, 15, 4, 3};
  // The largest disc goes first and each later one covers all but a rim of 0.9: the radii run from
  // 10.0 for the first entry to 1.0 for the eleventh. Painted the other way round, only the first
  // entry's colour would remain.
  for (int i = 0; i < int(sizeof kRings); ++i)
    g.disc(11.0f, 11.5f, 10.0f - float(i) * 0.9f, kRings[i]);
  g.disc(4.0f, 7.0f, 1.6f, 1);
  g.disc(18.0f, 15.0f, 1.6f, 1);
  g.box(8, 8, 9, 9, 6);
  g.box(13, 8, 14, 9, 14);
  g.line(8, 15, 14, 15, 10);
  return appImageSetAndName(appIconImage(g), "icon_lib_freeze", "0", "BGCOLOR", "1", "153 150 158",
                            "2", "127 062 032", "3", "255 239 239", "4", "241 239 209", "5",
                            "129 139 079", "6", "004 000 000", "7", "187 164 039", "8",
                            "255 255 148", "9", "253 244 188", "10", "017 009 000", "11",
                            "255 255 214", "12", "255 206 008", "13", "255 189 008", "14",
                            "002 006 008", "15", "255 255 222", nullptr);
}

VokElement* appIconPrint() {
  IconGrid g(0);
  g.box(6, 1, 16, 8, 3); // the paper going in
  g.frame(6, 1, 16, 8, 1);
  lines(g, 8, 3, 14, 5, 5);
  // The body hides the lower edge of the sheet going in, and the sheet coming out is drawn later
  // to hide part of the body, so these steps cannot be swapped.
  g.box(1, 8, 21, 17, 2); // the body
  g.frame(1, 8, 21, 17, 1);
  g.line(2, 16, 20, 16, 5);
  g.box(17, 10, 19, 11, 4); // its lamp
  g.box(5, 14, 17, 20, 3);  // the paper coming out
  g.frame(5, 14, 17, 20, 1);
  g.line(7, 17, 15, 17, 5);
  return appImageSetAndName(appIconImage(g), "icon_lib_print", "0", "BGCOLOR", "1", "074 074 074",
                            "2", "214 214 214", "3", "255 255 255", "4", "255 255 074", "5",
                            "165 165 165", nullptr);
}

VokElement* appIconPreview() {
  IconGrid g(0);
  page(g, 1, 1, 14, 19, 1, 2);
  lines(g, 3, 6, 10, 16, 3);
  g.disc(13.5f, 12.5f, 5.4f, 1); // the glass over the page
  g.disc(13.5f, 12.5f, 4.2f, 5);
  g.box(11, 10, 12, 11, 2);
  g.line(17, 16, 21, 20, 1);
  g.line(18, 16, 22, 20, 1);
  g.line(17, 17, 21, 21, 4);
  return appImageSetAndName(appIconImage(g), "icon_lib_preview", "0", "BGCOLOR", "1", "074 074 074",
                            "2", "255 255 255", "3", "165 165 165", "4", "214 214 214", "5",
                            "074 255 255", nullptr);
}

VokElement* appIconCopy() {
  IconGrid g(0);
  page(g, 1, 1, 12, 15, 1, 2);
  lines(g, 3, 6, 9, 12, 3);
  // The second page overlaps the first in columns 9 to 12 and rows 6 to 15. Its paper hides the
  // first page there, so it must be drawn second.
  page(g, 9, 6, 20, 21, 1, 2);
  lines(g, 11, 11, 17, 19, 3);
  return appImageSetAndName(appIconImage(g), "icon_lib_copy", "0", "BGCOLOR", "1", "000 000 000",
                            "2", "255 255 255", "3", "000 000 132", nullptr);
}

VokElement* appIconPaste() {
  IconGrid g(0);
  g.box(1, 3, 15, 20, 2); // the board
  g.frame(1, 3, 15, 20, 1);
  g.box(5, 1, 11, 5, 3); // its clip
  g.frame(5, 1, 11, 5, 1);
  g.box(7, 2, 9, 2, 4);
  // Drawn after the board and the clip so that the sheet lies over the board's lower right part.
  // Its paper is index 6 because 2 is the board's colour here.
  page(g, 9, 8, 20, 21, 1, 6);
  lines(g, 11, 13, 17, 19, 5);
  return appImageSetAndName(appIconImage(g), "icon_lib_paste", "0", "BGCOLOR", "1", "000 000 000",
                            "2", "132 132 000", "3", "206 206 206", "4", "255 255 000", "5",
                            "000 000 132", "6", "255 255 255", nullptr);
}

VokElement* appIconHelp() {
  IconGrid g(0);
  g.box(3, 2, 18, 19, 5); // the cover
  g.frame(3, 2, 18, 19, 1);
  g.box(5, 19, 19, 21, 2); // the pages under it
  g.frame(5, 19, 19, 21, 1);
  g.line(6, 20, 18, 20, 6);
  g.line(19, 3, 19, 20, 3);
  g.line(5, 3, 5, 18, 3); // the spine
  // The question mark.
  static const char* const kMark[] = {".###.", "#...#", "....#", "...#.",
                                      "..#..", ".....", "..#.."};
  // Each cell of the mark becomes a 2 x 2 block, so the pattern of 5 by 7 cells covers columns 7
  // to 16 and rows 4 to 17, within the cover's outline.
  g.pattern(7, 4, 2, kMark, 7, 4);
  return appImageSetAndName(appIconImage(g), "icon_lib_help", "0", "BGCOLOR", "1", "074 074 074",
                            "2", "255 255 255", "3", "165 165 165", "4", "255 255 074", "5",
                            "074 074 165", "6", "214 214 214", nullptr);
}
