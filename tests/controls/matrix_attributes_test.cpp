// The matrix's attributes by name: what each reads back after it is set,
// before the matrix has a window (the element's table) and once it is shown
// (the class's own answers), and where names that only resemble the
// class's go.
#include "matrix_fixture.h"

using namespace matrix_test;

namespace {

// A name and a value it reads back once set.
struct RoundTrip {
  const char* name;
  const char* value;
};

struct MatrixAttributes : MatrixTest {
  // Four lines, three columns, cells marked one at a time.
  void ready(bool shown) {
    make(4, 3, "400x200", "MARK_MODE=CELL, MULTIPLE=YES");
    if (shown) showMatrix();
  }
};

// Every name the class handles whose value can be read back, in the order
// it is set: the count rows first, so the cells named after them exist.
// CARET and SELECTION are kept for the editor while no cell is edited.
const RoundTrip kRoundTrips[] = {
    {"NUMLIN", "6"},
    {"NUMCOL", "5"},
    {"3:2", "cell"},
    {"3:0", "line title"},
    {"0:2", "column title"},
    {"FOCUS_CELL", "2:3"},
    {"VALUE", "focus text"},
    {"MARKED", "000001000000000000000000000000"},
    {"ORIGIN", "1:1"},
    {"EDIT_MODE", "NO"},
    {"CARET", "2"},
    {"SELECTION", "1:2"},
    {"FGCOLOR", "10 20 30"},
    {"BGCOLOR", "200 210 220"},
    {"ACTIVE", "YES"},
    {"CURSOR", "ARROW"},
    {"MARK_MODE", "CELL"},
    {"AREA", "NOT_CONTINUOUS"},
    {"MULTIPLE", "YES"},
    {"WIDTH2", "40"},
    {"HEIGHT3", "16"},
    {"ALIGNMENT2", "ARIGHT"},
    {"ACTIVELIN2", "NO"},
    {"ACTIVECOL3", "NO"},
    {"FGCOLOR2:3", "1 2 3"},
    {"BGCOLOR4:1", "4 5 6"},
    {"FONT2:2", "Courier, 10"},
    {"FGCOLOR*:2", "7 8 9"},
    {"BGCOLOR5:*", "9 8 7"},
    {"FONT*:4", "Times, 12"},
};

} // namespace

TEST_F(MatrixAttributes, EveryNameReadsBackWhatWasSetBeforeAndAfterMapping) {
  for (bool shown : {false, true}) {
    ready(shown);
    for (const RoundTrip& r : kRoundTrips) {
      set(r.name, r.value);
      EXPECT_EQ(get(r.name), r.value) << r.name << (shown ? " shown" : " unmapped");
    }
  }
}

TEST_F(MatrixAttributes, LooksOfALineOrColumnFallBackToTheMatrix) {
  ready(true);
  set("FGCOLOR", "1 1 1");
  set("FONT", "Courier, 9");
  struct Row {
    const char* name;
    const char* reads;
  } rows[] = {
      {"FGCOLOR*:2", "1 1 1"}, {"FGCOLOR3:*", "1 1 1"},   {"FONT2:*", "Courier, 9"},
      {"FGCOLOR2:2", "1 1 1"}, {"FONT1:3", "Courier, 9"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(get(r.name), r.reads) << r.name;
  // A column's own colour reaches its cells, not the column's neighbours.
  set("FGCOLOR*:2", "5 5 5");
  EXPECT_EQ(get("FGCOLOR3:2"), "5 5 5");
  EXPECT_EQ(get("FGCOLOR3:1"), "1 1 1");
}

TEST_F(MatrixAttributes, NamesThatOnlyResembleTheClassesAreKeptAsTheyAre) {
  ready(true);
  const int width = rec(matrix)->columns.sizes[0];
  const int lines = rec(matrix)->lines.count;
  // Without the number or cell a family reads, the name is a plain one.
  for (const char* name : {"WIDTHX", "HEIGHT", "ALIGNMENTS", "ACTIVELINE", "FGCOLOR2", "FONTS",
                           "BGCOLOR*2", "FONT1:", "NUMLINES"}) {
    set(name, "kept");
    EXPECT_EQ(get(name), "kept") << name;
  }
  EXPECT_EQ(rec(matrix)->columns.sizes[0], width);
  EXPECT_EQ(rec(matrix)->lines.count, lines);
  // A cell read beyond the table is the table's own, none here.
  EXPECT_EQ(get("9:9"), "(null)");
  // The cursor over the cells follows CURSOR; without one, the matrix's own.
  set("CURSOR", "CROSS");
  EXPECT_EQ(get("Vok_matrix_cursor"), "CROSS");
  VokSetAttribute(matrix, "CURSOR", nullptr);
  EXPECT_EQ(get("Vok_matrix_cursor"), "matrx_img_cur_excel");
}
