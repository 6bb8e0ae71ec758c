// Sizes, visible range and cell geometry of the matrix, in pixels computed
// from the font's own character size.
#include <cmath>

#include "matrix_fixture.h"

using namespace matrix_test;

namespace {

// The helpers restate the size formulas from the font's character size. That size is 0 until
// showMatrix reads it, so they give usable figures only after that call.
struct MatrixGeometry : MatrixTest {
  // Width units are quarter characters plus 8 pixels of padding: with cw 7, 80 units give 20 * 7 +
  // 8 = 148. Zero hides the column with no padding left, and a negative value stands for ten
  // characters.
  int unitsWidth(int units) {
    return units == 0 ? 0 : units < 0 ? 10 * cw + 8 : (int)(units / 4.0 * cw + 8);
  }
  // Height units are eighths of a character, so 16 units are two text heights plus 6. Only the
  // text part is truncated; the padding is added after the cast.
  int unitsHeight(int units) {
    return units == 0 ? 0 : units < 0 ? ch + 6 : (int)(units / 8.0 * ch) + 6;
  }
};

} // namespace

TEST_F(MatrixGeometry, WidthDefaultsInUnitsOfAQuarterCharacter) {
  // The text "abc" goes through atoi as 0, so it is expected to hide the columns just as "0" does.
  for (const char* def : {"80", "40", "0", "-3", "abc"}) {
    make(2, 3, "600x200");
    set("WIDTHDEF", def);
    showMatrix();
    int units = atoi(def);
    EXPECT_EQ(rec(matrix)->columns.sizes[0], unitsWidth(units)) << def;
    const int s = rec(matrix)->columns.sizes[0];
    // Reading back inverts the formula: 32 is the 8 pixels of padding times four. With cw 7 a
    // width of 148 gives (592 - 32) / 7 = 80. A hidden column must read "0", as the formula would
    // go negative.
    EXPECT_EQ(get("WIDTH1"), s == 0 ? "0" : std::to_string((s * 4 - 32) / cw)) << def;
    VokDestroy(dialog);
    // Cleared so that the next make does not destroy the same dialog again.
    dialog = nullptr;
  }
}

TEST_F(MatrixGeometry, LineHeightsAndMultiLineTitles) {
  make(3, 1);
  set("2:0", "two\nlines");
  set("HEIGHT3", "16");
  showMatrix();
  EXPECT_EQ(rec(matrix)->lines.sizes[0], ch + 6);
  // The two-line title makes its whole line taller: two text heights, a 3 pixel gap between them
  // and 6 of padding.
  EXPECT_EQ(rec(matrix)->lines.sizes[1], 2 * ch + 3 + 6);
  EXPECT_EQ(rec(matrix)->lines.sizes[2], unitsHeight(16));
  EXPECT_EQ(rec(matrix)->lines.totalSize, 3 * ch + 3 + 12 + unitsHeight(16));
  EXPECT_EQ(get("HEIGHT1"), std::to_string(((ch + 6) * 8 - 48) / ch));
  int lines = 0, h = 0, lh = 0, sp = 0;
  // The trailing newline opens a third, empty line, which counts in full: three text heights and
  // two gaps of 3. An empty text has no lines at all.
  lines = vokmatrixTextHeight(rec(matrix), "a\nb\n", &h, &lh, &sp);
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(h, 3 * ch + 6);
  EXPECT_EQ(vokmatrixTextHeight(rec(matrix), "", &h, &lh, &sp), 0);
  EXPECT_EQ(h, 0);
}

TEST_F(MatrixGeometry, TitleSizesComeFromTheTitles) {
  make(2, 2);
  set("1:0", "x");
  set("2:0", "longer");
  set("0:1", "A\nB");
  showMatrix();
  int wx = 0, wl = 0;
  VokTextWidth(matrix, "longer", &wl);
  VokTextWidth(matrix, "x", &wx);
  EXPECT_EQ(rec(matrix)->columns.titleSize, std::max(wl, wx) + 8);
  EXPECT_EQ(rec(matrix)->lines.titleSize, 2 * ch + 3 + 6);
  int w, h;
  clientSize(matrix, &w, &h);
  EXPECT_EQ(rec(matrix)->columns.visibleSize, w - rec(matrix)->columns.titleSize);
  EXPECT_EQ(rec(matrix)->lines.visibleSize, h - rec(matrix)->lines.titleSize);
}

TEST_F(MatrixGeometry, VisibleRangeTable) {
  make(3, 1);
  showMatrix();
  VokMatrixData* m = rec(matrix);
  struct Row {
    int visible, first;
    int wantFirst, last, lastVisible, scrollPos;
  } rows[] = {
      {50, 0, 0, 2, 10, -1}, {60, 0, 0, 2, 20, -1}, {100, 2, 0, 2, 20, 0},
      {30, 1, 1, 2, 10, -1}, {0, 0, 0, 0, 0, -1},
  };
  for (const Row& r : rows) {
    for (int i = 0; i < 3; i++)
      m->lines.sizes[i] = 20;
    m->lines.totalSize = 60;
    m->lines.visibleSize = r.visible;
    m->lines.first = r.first;
    m->lines.scrollPos = -1;
    vokmatrixVisibleRange(m, VOKMATRIX_LINES);
    EXPECT_EQ(m->lines.first, r.wantFirst) << r.visible;
    EXPECT_EQ(m->lines.last, r.last) << r.visible;
    EXPECT_EQ(m->lines.lastVisibleSize, r.lastVisible) << r.visible;
    EXPECT_EQ(m->lines.scrollPos, r.scrollPos) << r.visible;
  }
}

TEST_F(MatrixGeometry, CellUnderAPointAndCellRectangles) {
  make(3, 3, "500x200");
  set("1:0", "t");
  set("0:1", "c");
  set("WIDTH2", "0");
  showMatrix();
  VokMatrixData* m = rec(matrix);
  const int tw = m->columns.titleSize, th = m->lines.titleSize;
  const int w1 = m->columns.sizes[0], h1 = m->lines.sizes[0];
  EXPECT_EQ(m->columns.sizes[1], 0);
  struct Row {
    int x, y, ok, l, c;
  } rows[] = {
      {tw - 1, th + 1, 1, 0, -1},     // title column
      {tw + 1, th - 1, 1, -1, 0},     // title line
      {tw + w1, th + h1, 1, 0, 0},    // exactly on the right and bottom edges
      {tw + w1 + 1, th + 1, 1, 0, 2}, // column 2 is hidden: never returned
      {499, 199, 0, 0, 0},            // beyond both
      {tw + 1, 199, 1, -2, 0},        // beyond the last line
  };
  // Lines and columns are zero-based here, -1 is the title and -2 lies beyond the last line. The
  // outputs start at 99, so a result left unwritten fails the comparison.
  for (const Row& r : rows) {
    int l = 99, c = 99;
    EXPECT_EQ(vokmatrixCellAt(m, r.x, r.y, &l, &c), r.ok) << r.x << "," << r.y;
    if (r.ok) {
      EXPECT_EQ(l, r.l) << r.x << "," << r.y;
      EXPECT_EQ(c, r.c) << r.x << "," << r.y;
    }
  }
  int x, y, w, h;
  // The hidden column before this one adds nothing to x. Width and height are one pixel short of
  // the entry's size, which leaves out the grid line.
  ASSERT_EQ(vokmatrixCellRect(m, 1, 2, &x, &y, &w, &h), 1);
  EXPECT_EQ(x, tw + w1);
  EXPECT_EQ(y, th + h1);
  EXPECT_EQ(w, m->columns.sizes[2] - 1);
  EXPECT_EQ(h, m->lines.sizes[1] - 1);
}

TEST_F(MatrixGeometry, NaturalSizeCountsFourColumnsAndTheScrollBar) {
  // This matrix is local to the test and never shown, so the fixture does not know it and the test
  // destroys it itself.
  VokElement* m = VokCreateMatrix(nullptr);
  VokSetAttribute(m, "NUMCOL", "6");
  VokSetAttribute(m, "NUMLIN", "6");
  VokSetAttribute(m, "1:0", "title");
  vokCallSetNaturalSize(m);
  int cwm = 0, chm = 0, tw = 0;
  VokCharSize(m, &cwm, &chm);
  VokTextWidth(m, "title", &tw);
  const int bar = std::max(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
  // Only four of the six columns count, each at the default 80 units, and three of the six lines.
  EXPECT_EQ(vokElementNaturalWidth(m), tw + 8 + 4 * (int)(80 / 4.0 * cwm + 8) + bar);
  EXPECT_EQ(vokElementNaturalHeight(m), 3 * (chm + 6) + bar);
  VokSetAttribute(m, "SCROLLBAR", "NO");
  vokCallSetNaturalSize(m);
  EXPECT_EQ(vokElementNaturalHeight(m), 3 * (chm + 6));
  VokDestroy(m);
}

TEST_F(MatrixGeometry, SizeAttributesAfterMappingNeverGoNegative) {
  make(3, 3, "500x200");
  set("1:0", "t");
  set("0:1", "c");
  showMatrix();
  VokMatrixData* m = rec(matrix);
  set("WIDTH1", "-20");
  EXPECT_EQ(m->columns.sizes[0], 10 * cw + 8);
  set("WIDTH1", "0");
  EXPECT_EQ(m->columns.sizes[0], 0);
  VokSetAttribute(matrix, "WIDTH1", nullptr);
  EXPECT_EQ(m->columns.sizes[0], unitsWidth(80));
  set("WIDTH9", "30");
  set("HEIGHT-1", "30");
  // WIDTH9 names a column the matrix does not have, so the total must still be the sum of the
  // three real ones.
  int total = 0;
  for (int i = 0; i < 3; i++)
    total += m->columns.sizes[i];
  EXPECT_EQ(m->columns.totalSize, total);
  // A title line taller than the canvas is bounded by the canvas's height.
  set("HEIGHT0", "10000");
  EXPECT_EQ(m->lines.titleSize, m->yMax);
  EXPECT_GE(m->lines.visibleSize, 0);
  set("WIDTH0", "100000");
  EXPECT_EQ(m->columns.titleSize, m->xMax);
  // The scroll state stays a short number whatever the sizes.
  vokmatrixPublish(m, VOKMATRIX_LINES);
  EXPECT_LT(strlen(m->dyText), sizeof m->dyText);
}

TEST_F(MatrixGeometry, ScrollStateIsPublishedAsFractions) {
  make(40, 2, "400x200");
  showMatrix();
  VokMatrixData* m = rec(matrix);
  char want[32];
  snprintf(want, sizeof want, "%.5f", (float)m->lines.visibleSize / (float)m->lines.totalSize);
  EXPECT_EQ(get("DY"), want);
  EXPECT_EQ(get("POSY"), "0.00000");
  set("ORIGIN", "5:1");
  snprintf(want, sizeof want, "%.5f", (float)(4 * (ch + 6)) / (float)m->lines.totalSize);
  EXPECT_EQ(get("POSY"), want);
  EXPECT_EQ(get("ORIGIN"), "5:1");
}

// The scroll position and the first entry for a thumb position are found
// from whichever end is nearer; against plain sums from the start, over
// random sizes with hidden entries, every position and every first entry.
TEST_F(MatrixGeometry, ScrollPositionAndThumbLookupFromEitherEnd) {
  make(200, 1);
  showMatrix();
  VokMatrixData* m = rec(matrix);
  // A fixed seed makes every run use the same sizes, so a failure can be repeated.
  unsigned seed = 12345;
  auto next = [&]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 4; round++) {
    // The count stays within 1 to 200, the number of lines the matrix was made with, so the writes
    // to sizes stay inside the array.
    const int n = 1 + (int)(next() % 200);
    m->lines.count = n;
    int64_t total = 0;
    for (int i = 0; i < n; i++) {
      m->lines.sizes[i] = next() % 4 == 0 ? 0 : 1 + (int)(next() % 30);
      total += m->lines.sizes[i];
    }
    m->lines.totalSize = (int32_t)total;
    for (int first = 0; first <= n; first++) {
      m->lines.first = first;
      vokmatrixScrollPos(m, VOKMATRIX_LINES);
      int64_t want = 0;
      for (int i = 0; i < first; i++)
        want += m->lines.sizes[i];
      ASSERT_EQ(m->lines.scrollPos, want) << "first " << first << " of " << n;
    }
    for (int p = 0; p <= total + 2; p++) {
      int64_t start = 0;
      int i = 0;
      // Comparing with <= steps over hidden entries and over an entry that ends exactly at p.
      while (i < n && start + m->lines.sizes[i] <= p)
        start += m->lines.sizes[i++];
      // The nearer edge of the entry under p wins, and a tie goes to the next entry. For an entry
      // from 40 to 60, position 49 gives its own start, 40, while 50 gives the following entry at
      // 60. At or past the total, first equals the count.
      int wantFirst, wantPos;
      if (i == n) {
        wantFirst = n, wantPos = (int)total;
      } else if (p - start < start + m->lines.sizes[i] - p) {
        wantFirst = i, wantPos = (int)start;
      } else {
        wantFirst = i + 1, wantPos = (int)(start + m->lines.sizes[i]);
      }
      vokmatrixPosToFirst(m, p, VOKMATRIX_LINES);
      ASSERT_EQ(m->lines.first, wantFirst) << "position " << p << " of " << total;
      ASSERT_EQ(m->lines.scrollPos, wantPos) << "position " << p << " of " << total;
    }
  }
  // The rounds leave a random count behind; the matrix gets its real one back before the fixture
  // tears it down.
  m->lines.count = 200;
}
