// Cell storage and the shape attributes of the matrix, without pixels:
// tables of commands and the texts, titles, marks and sizes they give, and a
// random sequence of commands checked against a plain model.
#include <climits>
#include <cstdio>
#include <random>

#include "matrix_fixture.h"

using namespace matrix_test;

namespace {

// Turns a null answer into an empty string. A std::string can't be built from null, and the model
// below writes a missing title as "".
std::string orEmpty(const char* s) {
  return s ? s : "";
}

struct MatrixStorage : MatrixTest {
  // Lines 1..n titled "L<i>", columns titled "C<j>", cells "<i>.<j>".
  void fill(int lines, int columns) {
    // The texts are set between make() and showMatrix(), so they are stored as attributes under
    // their "l:c" names first and loaded at mapping. Those stored copies stay behind afterwards,
    // which is why lines appended later in these tests can come up with old texts.
    make(lines, columns);
    for (int l = 1; l <= lines; l++) {
      VokSetAttributeLinColFormat(matrix, "", l, 0, "L%d", l);
      for (int c = 1; c <= columns; c++)
        VokSetAttributeLinColFormat(matrix, "", l, c, "%d.%d", l, c);
    }
    for (int c = 1; c <= columns; c++)
      VokSetAttributeLinColFormat(matrix, "", 0, c, "C%d", c);
    showMatrix();
  }
  // Number 0 in the column place addresses the title of a line, and 0 in the line place the title
  // of a column. Real lines and columns count from 1 in attribute names but from 0 in the arrays
  // of the record.
  std::string lineTitle(int l) { return str(VokGetAttributeLinCol(matrix, "", l, 0)); }
};

} // namespace

TEST_F(MatrixStorage, DefaultsAnswerAsTheClassGivesThem) {
  // The matrix is not shown here, so the answers must be right before any mapping has taken place.
  make(1, 1);
  struct Row {
    const char* name;
    const char* value;
  } rows[] = {{"WIDTHDEF", "80"},
              {"HEIGHTDEF", "8"},
              {"ALIGNMENT0", "ALEFT"},
              {"ALIGNMENT5", "ACENTER"},
              {"AREA", "CONTINUOUS"},
              {"MARK_MODE", "NO"},
              {"NUMLIN_VISIBLE", "3"},
              {"NUMCOL_VISIBLE", "4"},
              {"RESIZEMATRIX", "NO"},
              {"FRAMECOLOR", "100 100 100"},
              {"SCROLLBAR", "YES"},
              {"BORDER", "NO"},
              {"Vok_matrix_cursor", "matrx_img_cur_excel"}};
  for (const Row& r : rows)
    EXPECT_EQ(get(r.name), r.value) << r.name;
}

TEST_F(MatrixStorage, CallbacksAreMovedAsideBeforeAndAfterMapping) {
  make(2, 2);
  set("ACTION", "app_action");
  set("KEYPRESS_CB", "app_keys");
  // The matrix keeps its own handler under the public name and stores the application's under the
  // VOK_MATRIX_APP_ prefix. Reading ACTION back therefore gives the class's handler and not what
  // was set.
  EXPECT_EQ(get("ACTION"), "vok_matrix_repaint");
  EXPECT_EQ(get("VOK_MATRIX_APP_ACTION"), "app_action");
  EXPECT_EQ(get("KEYPRESS_CB"), "vok_matrix_tecla");
  EXPECT_EQ(get("VOK_MATRIX_APP_KEYPRESS_CB"), "app_keys");
  showMatrix();
  set("SCROLL_CB", "app_scroll");
  EXPECT_EQ(get("SCROLL_CB"), "vok_matrix_scrollcb");
  EXPECT_EQ(get("VOK_MATRIX_APP_SCROLL_CB"), "app_scroll");
  // An action name passed to the creator must take the same way as one set by attribute.
  VokElement* created = VokCreateMatrix("first_action");
  EXPECT_EQ(str(VokGetAttribute(created, "VOK_MATRIX_APP_ACTION")), "first_action");
  VokDestroy(created);
}

TEST_F(MatrixStorage, CellTextsBeforeMappingAreStoredAndLoadedAtMapping) {
  make(2, 2);
  set("2:1", "early");
  EXPECT_EQ(cell(2, 1), "early");
  // Before mapping there is no cell storage, and the text read above came from the attribute.
  EXPECT_EQ(rec(matrix)->cells, nullptr);
  showMatrix();
  ASSERT_NE(rec(matrix)->cells, nullptr);
  EXPECT_EQ(str(vokmatrixCellValue(matrix, 1, 0)), "early");
  EXPECT_EQ(cell(1, 1), "");
  set("1:1", "later");
  EXPECT_EQ(cell(1, 1), "later");
  // Out of range reads the table: the toolkit's own value, none here.
  EXPECT_EQ(cell(3, 1), "(null)");
}

TEST_F(MatrixStorage, CountsReadAsNumbersAndNeverBelowZero) {
  // A count of 0 marks the rows where the text holds no usable number. " 3x" gives 3: the leading
  // blank is skipped and reading stops at the first character that is not a digit.
  struct Row {
    const char* value;
    int count;
  } rows[] = {{nullptr, 0}, {"abc", 0}, {"-4", 0}, {"7", 7}, {" 3x", 3}, {"99999999999", 0}};
  for (const Row& r : rows) {
    VokElement* m = VokCreateMatrix(nullptr);
    if (r.value) VokSetAttributeCopy(m, "NUMLIN", r.value);
    int n = vokmatrixReadCount(m, "NUMLIN");
    // The rows with count 0 accept INT32_MAX as well, because a text too large for an int may come
    // back either as nothing or as the largest value.
    if (r.count)
      EXPECT_EQ(n, r.count) << str(r.value);
    else
      EXPECT_TRUE(n == 0 || n == INT32_MAX) << str(r.value);
    VokDestroy(m);
  }
}

TEST_F(MatrixStorage, AnEmptyMatrixAllocatesFiveAndGrowsOneLine) {
  make(0, 0);
  VokSetAttribute(matrix, "NUMLIN", nullptr);
  VokSetAttribute(matrix, "NUMCOL", nullptr);
  showMatrix();
  // Five places are allocated although the count is 0, so allocated and count must not be taken
  // for one another.
  EXPECT_EQ(rec(matrix)->lines.allocated, 5);
  EXPECT_EQ(rec(matrix)->columns.allocated, 5);
  EXPECT_EQ(get("NUMLIN"), "0");
  set("ADDLIN", "0");
  EXPECT_EQ(get("NUMLIN"), "1");
}

TEST_F(MatrixStorage, CellBuffersGrowInStepsOf25) {
  fill(1, 1);
  // The capacity includes the terminating null. 24 characters need 25 bytes and fit the first
  // step, 25 need 26 and take the buffer to 50, and 50 need 51 and take it to 75. The row with 3
  // characters shows that a shorter text keeps the larger buffer.
  struct Row {
    size_t length;
    int capacity;
  } rows[] = {{24, 25}, {25, 50}, {3, 50}, {49, 50}, {50, 75}};
  for (const Row& r : rows) {
    std::string text(r.length, 'x');
    set("1:1", text.c_str());
    EXPECT_EQ(vokmatrixPeekCell(rec(matrix), 0, 0)->capacity, r.capacity) << r.length;
    EXPECT_EQ(cell(1, 1), text);
  }
}

TEST_F(MatrixStorage, InsertingAtTheTopMovesEverythingThatBelongsToALine) {
  fill(3, 2);
  set("BGCOLOR2:*", "1 2 3");
  set("FGCOLOR3:1", "4 5 6");
  set("ACTIVELIN2", "NO");
  set("HEIGHT1", "16");
  set("FOCUS_CELL", "2:1");
  vokmatrixSetCellMark(rec(matrix), 1, 0, 1);
  rec(matrix)->lines.marked[2] = 1;
  const int height1 = rec(matrix)->lines.sizes[0];
  set("ADDLIN", "0-2");
  EXPECT_EQ(get("NUMLIN"), "5");
  for (int l = 1; l <= 5; l++) {
    const char* want[] = {"", "", "L1", "L2", "L3"};
    EXPECT_EQ(lineTitle(l), want[l - 1]) << l;
  }
  EXPECT_EQ(cell(1, 1), "");
  EXPECT_EQ(cell(3, 1), "1.1");
  EXPECT_EQ(cell(5, 2), "3.2");
  EXPECT_EQ(str(VokGetAttributeLocal(matrix, "BGCOLOR4:*")), "1 2 3");
  EXPECT_EQ(VokGetAttributeLocal(matrix, "BGCOLOR2:*"), nullptr);
  EXPECT_EQ(str(VokGetAttributeLocal(matrix, "FGCOLOR5:1")), "4 5 6");
  EXPECT_EQ(rec(matrix)->lines.inactive[3], 1);
  EXPECT_EQ(rec(matrix)->lines.inactive[1], 0);
  EXPECT_TRUE(vokmatrixCellMarked(rec(matrix), 3, 0));
  EXPECT_EQ(rec(matrix)->lines.marked[4], 1);
  EXPECT_EQ(get("FOCUS_CELL"), "4:1");
  // Heights belong to their positions.
  EXPECT_EQ(rec(matrix)->lines.sizes[0], height1);
  EXPECT_EQ(str(VokGetAttributeLocal(matrix, "HEIGHT1")), "16");
}

TEST_F(MatrixStorage, AppendingTakesTheTextsOfTheNewNumbers) {
  fill(3, 2);
  VokSetAttributeRawCopy(matrix, "4:2", "waiting");
  set("ADDLIN", "3");
  EXPECT_EQ(get("NUMLIN"), "4");
  EXPECT_EQ(cell(4, 2), "waiting");
  EXPECT_EQ(cell(4, 1), "");
}

TEST_F(MatrixStorage, DeletingMovesTheFocusOutOfTheBlock) {
  struct Row {
    const char* del;
    const char* focus;
    int count;
    const char* after;
    const char* firstCell;
    // Whether the focus cell ends up marked. This happens when the focus had to leave a deleted
    // line, not when it merely moved up with its own.
    bool toggled;
  } rows[] = {
      {"2-10", "3:1", 1, "1:1", "1.1", true},  {"1", "1:2", 4, "1:2", "2.1", true},
      {"2", "4:1", 4, "3:1", "1.1", false},    {"5", "5:1", 4, "4:1", "1.1", true},
      {"x", "2:1", 5, "2:1", "1.1", false},    {"0", "2:1", 5, "2:1", "1.1", false},
      {"6", "2:1", 5, "2:1", "1.1", false},    {"2-0", "2:1", 5, "2:1", "1.1", false},
      {"2--3", "2:1", 5, "2:1", "1.1", false}, {"1-3", "2:1", 2, "1:1", "4.1", true},
      {"2", "5:1", 4, "4:1", "1.1", false},    {"3-2", "5:1", 3, "3:1", "1.1", false},
  };
  for (const Row& r : rows) {
    fill(5, 2);
    set("FOCUS_CELL", r.focus);
    set("DELLIN", r.del);
    EXPECT_EQ(get("NUMLIN"), std::to_string(r.count)) << r.del;
    EXPECT_EQ(get("FOCUS_CELL"), r.after) << r.del;
    EXPECT_EQ(cell(1, 1), r.firstCell) << r.del;
    const int l = rec(matrix)->lines.focus, c = rec(matrix)->columns.focus;
    EXPECT_EQ((bool)vokmatrixCellMarked(rec(matrix), l, c), r.toggled) << r.del;
    // Each row builds a new dialog, so the pointer is cleared to keep a destroyed one from being
    // used again.
    VokDestroy(dialog);
    dialog = nullptr;
  }
}

TEST_F(MatrixStorage, DeletingEveryLineLeavesAnEmptyConsistentTable) {
  for (const char* del : {"1-5", "1-99", "1"}) {
    // "1" deletes a single line, so that case starts from a table of one line to end empty like
    // the others.
    fill(std::string(del) == "1" ? 1 : 5, 3);
    set("FOCUS_CELL", "1:2");
    set("DELLIN", del);
    EXPECT_EQ(get("NUMLIN"), "0") << del;
    // With no lines left the focus index rests at 0, so code that uses it as an index must check
    // the count first.
    EXPECT_EQ(rec(matrix)->lines.focus, 0) << del;
    EXPECT_EQ(rec(matrix)->lines.totalSize, 0) << del;
    EXPECT_EQ(get("MARKED"), "(null)") << del;
    // An appended line takes the text still set under its number.
    set("ADDLIN", "0");
    // In an empty table place 0 is also the end, so this counts as appending and the text stored
    // as "1:1" before mapping is taken. The same command on a table with lines inserts a blank one
    // at the top.
    EXPECT_EQ(cell(1, 1), "1.1") << del;
    VokDestroy(dialog);
    dialog = nullptr;
  }
}

TEST_F(MatrixStorage, CountsBelowOneChangeNothing) {
  fill(3, 3);
  // The first three have a count of 0 or -2; "4" lies past the last of three lines or columns, and
  // "-1" before the first.
  for (const char* v : {"0-0", "0--2", "1-0", "4", "-1"}) {
    set("ADDLIN", v);
    set("ADDCOL", v);
    EXPECT_EQ(get("NUMLIN"), "3") << v;
    EXPECT_EQ(get("NUMCOL"), "3") << v;
  }
  set("ADDLIN", "junk");
  // Text without a number reads as place 0 with the default count of one, so a blank line appears
  // at the top and the old first line becomes the second.
  EXPECT_EQ(get("NUMLIN"), "4");
  EXPECT_EQ(cell(1, 1), "");
  EXPECT_EQ(cell(2, 1), "1.1");
}

TEST_F(MatrixStorage, ShrinkingMovesTheViewAndKeepsTheFocusInTheTable) {
  fill(6, 1);
  set("HEIGHTDEF", "8");
  // View and focus are written straight into the record to get a scrolled state without scrolling.
  // The first visible line, index 3, disappears when two lines remain, so the view returns to the
  // top and the focus goes to 1:1.
  rec(matrix)->lines.first = 3;
  rec(matrix)->lines.focus = 4;
  set("NUMLIN", "2");
  EXPECT_EQ(rec(matrix)->lines.first, 0);
  EXPECT_EQ(get("FOCUS_CELL"), "1:1");
  set("NUMLIN", "6");
  // This time the view starts at a line that survives, and only the focus, index 4, is gone. It is
  // pulled back to the last remaining line instead of the first.
  rec(matrix)->lines.first = 0;
  rec(matrix)->lines.focus = 4;
  set("NUMLIN", "2");
  // The focus never stays on a line that is gone.
  EXPECT_EQ(get("FOCUS_CELL"), "2:1");
  int total = 0;
  for (int i = 0; i < 2; i++)
    total += rec(matrix)->lines.sizes[i];
  EXPECT_EQ(rec(matrix)->lines.totalSize, total);
}

TEST_F(MatrixStorage, ColumnWidthsTravelWithTheirColumns) {
  make(2, 3);
  set("WIDTH2", "20");
  set("WIDTH3", "40");
  showMatrix();
  const int w2 = rec(matrix)->columns.sizes[1], w3 = rec(matrix)->columns.sizes[2];
  set("ADDCOL", "1");
  // Unlike line heights, column sizes move with their columns: the one inserted after column 1
  // pushes sizes 1 and 2 to 2 and 3.
  EXPECT_EQ(rec(matrix)->columns.sizes[2], w2);
  EXPECT_EQ(rec(matrix)->columns.sizes[3], w3);
  // The attribute text keeps its number although the size has moved on, so the stored WIDTH2 and
  // the size of column 2 can differ from here.
  EXPECT_EQ(str(VokGetAttributeLocal(matrix, "WIDTH2")), "20");
  set("DELCOL", "2");
  EXPECT_EQ(rec(matrix)->columns.sizes[1], w2);
  int total = 0;
  for (int i = 0; i < 3; i++)
    total += rec(matrix)->columns.sizes[i];
  EXPECT_EQ(rec(matrix)->columns.totalSize, total);
}

TEST_F(MatrixStorage, ValueCallbackModeAsksEveryText) {
  make(4, 3);
  set("1:1", "ignored");
  set("VALUE_CB", "t_value");
  set("VALUE_EDIT_CB", "t_valueedit");
  showMatrix();
  // With VALUE_CB set at mapping no cells are allocated, so code that reaches into cells must
  // allow for null rows.
  EXPECT_EQ(rec(matrix)->cells[0], nullptr);
  EXPECT_EQ(cell(1, 1), "v1.1");
  EXPECT_EQ(str(vokmatrixCellValue(matrix, -1, 1)), "v0.2");
  set("2:3", "new");
  // A text set in this mode is handed to VALUE_EDIT_CB and not kept. The next read asks VALUE_CB
  // again and gets its answer, not "new".
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0], "valueedit 2:3 new");
  EXPECT_EQ(cell(2, 3), "v2.3");
}

TEST_F(MatrixStorage, LinColHelpersBuildTheNames) {
  make(3, 3);
  VokSetAttributeLinColCopy(matrix, "BGCOLOR", 2, 3, "9 9 9");
  EXPECT_EQ(str(VokGetAttributeLocal(matrix, "BGCOLOR2:3")), "9 9 9");
  VokSetAttributeLinColFormat(matrix, "", 1, 2, "%d-%s", 7, "x");
  EXPECT_EQ(cell(1, 2), "7-x");
  VokSetAttributeLinColCopy(matrix, "N", 1, 1, "12");
  EXPECT_EQ(VokGetAttributeLinColInt(matrix, "N", 1, 1), 12);
  EXPECT_FLOAT_EQ(VokGetAttributeLinColFloat(matrix, "N", 1, 1), 12.0f);
  // Names are bounded: a long prefix is cut, never overruns.
  std::string prefix(200, 'P');
  VokSetAttributeLinColCopy(matrix, prefix.c_str(), 1, 1, "v");
}

// Cell names are made and read by hand: they must be what "%s%d:%d" prints
// (cut to 63 bytes) and what "%d:%d" reads, clamped, for every number.
TEST_F(MatrixStorage, NamesAreMadeAndReadAsTheFormatsDo) {
  // The lengths sit around the 63-byte limit. Two INT_MIN values and the colon take 11 + 1 + 11 =
  // 23 characters: a prefix of 40 just fits, one of 41 loses the last digit, and one of 70 is cut
  // before any number is written.
  const std::string prefixes[] = {"", "BGCOLOR", std::string(40, 'P'), std::string(41, 'Q'),
                                  std::string(70, 'R')};
  // INT_MIN is here because its positive counterpart doesn't fit an int, so digits can't be made
  // by simply negating the number.
  const int numbers[] = {0, 7, -1, 10, 123456789, 1234567890, INT_MAX, INT_MIN};
  for (const std::string& p : prefixes)
    for (int l : numbers)
      for (int c : numbers) {
        char ours[64], printed[64];
        snprintf(printed, sizeof printed, "%s%d:%d", p.c_str(), l, c);
        EXPECT_STREQ(vokmatrixName(ours, p.c_str(), l, c), printed) << p.size() << " " << l;
      }
  // The result is how many numbers were read. Blanks and a sign may stand before either one, and
  // clamping goes by value and not by digit count: "000000000012" is still 12.
  struct Read {
    const char* text;
    int parts, a, b;
  } reads[] = {
      {"12:3", 2, 12, 3},
      {" 7: 8", 2, 7, 8},
      {"+5:-2", 2, 5, -2},
      {"1234567890:1", 2, 1234567890, 1},
      {"000000000012:5", 2, 12, 5},
      {"99999999999:1", 2, INT_MAX, 1},
      {"-99999999999:-4", 2, INT_MIN, -4},
      {"12", 1, 12, 0},
      {"12:x", 1, 12, 0},
      {"x:1", 0, 0, 0},
      {"-:1", 0, 0, 0},
  };
  for (const Read& r : reads) {
    // Both start at 0 and the rows expect 0 for a number that was not read, so a failed part must
    // leave its output alone or set it to 0.
    int a = 0, b = 0;
    EXPECT_EQ(vokmatrixScanPair(r.text, ':', &a, &b), r.parts) << r.text;
    EXPECT_EQ(a, r.a) << r.text;
    EXPECT_EQ(b, r.b) << r.text;
  }
}

// A cell text set through the helper on a shown matrix lives in the cell
// only; a copy stored before mapping goes, and one for a cell beyond the
// table stays in the table as any attribute does.
TEST_F(MatrixStorage, CellTextsOfALiveMatrixKeepNoCopyInTheTable) {
  make(3, 3);
  VokSetAttributeCopy(matrix, "2:2", "before");
  showMatrix();
  ASSERT_EQ(cell(2, 2), "before");
  VokSetAttributeLinColCopy(matrix, "", 2, 2, "after");
  EXPECT_EQ(cell(2, 2), "after");
  // The copy stored before mapping would otherwise be a stale second text for the cell; the
  // ordinary read below still answers, from the cell itself.
  EXPECT_EQ(VokGetAttributeLocal(matrix, "2:2"), nullptr);
  EXPECT_EQ(str(VokGetAttribute(matrix, "2:2")), "after");
  VokSetAttributeLinColCopy(matrix, "", 4, 1, "beyond");
  EXPECT_EQ(str(VokGetAttributeLocal(matrix, "4:1")), "beyond");
  set("ADDLIN", "3");
  EXPECT_EQ(cell(4, 1), "beyond");
}

// A plain model of the table: texts by line and column, titles of lines and
// columns; the matrix must agree after every command.
TEST_F(MatrixStorage, RandomCommandsAgreeWithAPlainModel) {
  // The fixed seed repeats the same commands on every run with a given standard library, so a
  // failing step number can be reproduced.
  std::mt19937 rng(1234);
  fill(4, 3);
  std::vector<std::vector<std::string>> model(4, std::vector<std::string>(3));
  std::vector<std::string> lineTitles(4), colTitles(3);
  for (int l = 0; l < 4; l++) {
    lineTitles[l] = "L" + std::to_string(l + 1);
    for (int c = 0; c < 3; c++)
      model[l][c] = std::to_string(l + 1) + "." + std::to_string(c + 1);
  }
  for (int c = 0; c < 3; c++)
    colTitles[c] = "C" + std::to_string(c + 1);
  // Texts set under "%d:%d" before mapping, or for a cell that does not
  // exist yet, stay with their numbers; appended lines and columns take
  // them. A text set for an existing cell is held by the cell alone.
  std::map<std::pair<int, int>, std::string> attrs;
  for (int l = 0; l < 4; l++)
    for (int c = 0; c < 3; c++)
      attrs[{l + 1, c + 1}] = model[l][c];
  // Gives the text waiting under a number pair counted from 1, or an empty one. The entry is not
  // removed when it is used: if the line is deleted and appended again, the same text comes back.
  auto initial = [&](int l, int c) {
    auto it = attrs.find({l, c});
    return it == attrs.end() ? std::string() : it->second;
  };
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int step = 0; step < 400; step++) {
    // Columns are counted from their titles, because a model without lines has no row to measure.
    const int lines = (int)model.size(), cols = (int)colTitles.size();
    char v[32];
    switch (pick(0, 4)) {
    case 0: { // insert lines
      // The range includes lines itself, which is the place after the last line. Anywhere else the
      // new lines stay blank; there they take waiting texts.
      int p = pick(0, lines), k = pick(1, 3);
      snprintf(v, sizeof v, "%d-%d", p, k);
      set("ADDLIN", v);
      for (int i = 0; i < k; i++) {
        model.insert(model.begin() + p, std::vector<std::string>(cols));
        lineTitles.insert(lineTitles.begin() + p, "");
      }
      if (p == lines) {
        // Appended lines take the titles already set for their numbers.
        for (int i = 0; i < k; i++)
          lineTitles[p + i] = orEmpty(VokGetAttributeLinCol(matrix, "", p + i + 1, 0));
        for (int i = 0; i < k; i++)
          for (int c = 0; c < cols; c++)
            model[p + i][c] = initial(p + i + 1, c + 1);
      }
      break;
    }
    case 1: { // delete lines
      // An empty table has no line to pick, and the distribution requires its lower bound not to
      // exceed the upper.
      if (lines == 0) break;
      int l = pick(1, lines), k = pick(1, 3);
      snprintf(v, sizeof v, "%d-%d", l, k);
      set("DELLIN", v);
      int kk = std::min(k, lines - l + 1);
      model.erase(model.begin() + (l - 1), model.begin() + (l - 1 + kk));
      lineTitles.erase(lineTitles.begin() + (l - 1), lineTitles.begin() + (l - 1 + kk));
      break;
    }
    case 2: { // insert columns
      int p = pick(0, cols), k = pick(1, 2);
      snprintf(v, sizeof v, "%d-%d", p, k);
      set("ADDCOL", v);
      for (auto& row : model)
        row.insert(row.begin() + p, k, "");
      colTitles.insert(colTitles.begin() + p, k, "");
      if (p == cols)
        for (int i = 0; i < k; i++)
          colTitles[p + i] = orEmpty(VokGetAttributeLinCol(matrix, "", 0, p + i + 1));
      if (p == cols)
        for (int i = 0; i < k; i++)
          for (int l = 0; l < lines; l++)
            model[l][p + i] = initial(l + 1, p + i + 1);
      break;
    }
    case 3: { // delete columns
      if (cols == 0) break;
      int c = pick(1, cols), k = pick(1, 2);
      snprintf(v, sizeof v, "%d-%d", c, k);
      set("DELCOL", v);
      int kk = std::min(k, cols - c + 1);
      for (auto& row : model)
        row.erase(row.begin() + (c - 1), row.begin() + (c - 1 + kk));
      colTitles.erase(colTitles.begin() + (c - 1), colTitles.begin() + (c - 1 + kk));
      break;
    }
    case 4: { // set a cell, now and then one beyond the last line or column
      // Going up to two past the end produces texts that wait for lines or columns appended in a
      // later step.
      int l = pick(1, lines + 2), c = pick(1, cols + 2);
      std::string text = "s" + std::to_string(step);
      VokSetAttributeLinColCopy(matrix, "", l, c, text.c_str());
      if (l <= lines && c <= cols) {
        model[l - 1][c - 1] = text;
        attrs.erase({l, c});
        EXPECT_EQ(
            VokGetAttributeLocal(matrix, (std::to_string(l) + ":" + std::to_string(c)).c_str()),
            nullptr)
            << "step " << step;
      } else {
        attrs[{l, c}] = text;
      }
      break;
    }
    }
    // A step adds at most 3 lines, so the model reaches 15 at most here and 11 after the cut. The
    // same deletion must be made on both sides, and before the comparison below.
    if (model.size() > 12) { // keep it small
      set("DELLIN", "1-4");
      model.erase(model.begin(), model.begin() + 4);
      lineTitles.erase(lineTitles.begin(), lineTitles.begin() + 4);
    }
    if (colTitles.size() > 8) {
      set("DELCOL", "1-3");
      for (auto& row : model)
        row.erase(row.begin(), row.begin() + 3);
      colTitles.erase(colTitles.begin(), colTitles.begin() + 3);
    }
    ASSERT_EQ(get("NUMLIN"), std::to_string(model.size())) << "step " << step;
    ASSERT_EQ(get("NUMCOL"), std::to_string(colTitles.size())) << "step " << step;
    VokMatrixData* m = rec(matrix);
    // The bound is at least 1 because the focus index stays 0 in an empty table.
    ASSERT_LT(m->lines.focus, std::max<int>(1, (int)model.size()));
    ASSERT_LT(m->columns.focus, std::max<int>(1, (int)colTitles.size()));
    int64_t total = 0;
    for (int i = 0; i < m->columns.count; i++)
      total += m->columns.sizes[i];
    ASSERT_EQ(m->columns.totalSize, total) << "step " << step;
    for (size_t l = 0; l < model.size(); l++) {
      // A title that was never set reads as "(null)" while the model holds "", so the two are
      // treated as equal.
      ASSERT_EQ(lineTitle((int)l + 1) == "(null)" ? "" : lineTitle((int)l + 1), lineTitles[l])
          << "step " << step << " title " << l + 1;
      for (size_t c = 0; c < colTitles.size(); c++) {
        const char* t = vokmatrixCellValue(matrix, (int)l, (int)c);
        ASSERT_EQ(t ? t : "", model[l][c]) << "step " << step << " cell " << l + 1 << ":" << c + 1;
      }
    }
    for (size_t c = 0; c < colTitles.size(); c++) {
      std::string t = str(VokGetAttributeLinCol(matrix, "", 0, (int)c + 1));
      ASSERT_EQ(t == "(null)" ? "" : t, colTitles[c]) << "step " << step << " column " << c + 1;
    }
  }
}

TEST_F(MatrixStorage, CountsTooLargeForMemoryAreRefused) {
  make(2147483647, 3);
  showMatrix();
  // There is no earlier count to fall back on at mapping, so a refused one leaves the table empty.
  // Later refusals keep the count that was there.
  EXPECT_EQ(get("NUMLIN"), "0");
  set("NUMLIN", "4");
  EXPECT_EQ(get("NUMLIN"), "4");
  // The first asks for more than can be allocated; in the second even the sum, 4 + 2147483647, no
  // longer fits an int, so it must be caught before the new count is computed.
  for (const char* v : {"0-100000000", "4-2147483647"}) {
    set("ADDLIN", v);
    EXPECT_EQ(get("NUMLIN"), "4") << v;
  }
  set("NUMLIN", "2000000000");
  EXPECT_EQ(get("NUMLIN"), "4");
  set("ADDCOL", "0-50000000");
  EXPECT_EQ(get("NUMCOL"), "3");
}

TEST_F(MatrixStorage, ShortMarkedTextsMarkOnlyWhatTheyName) {
  make(2, 3);
  set("MARK_MODE", "CELL");
  showMatrix();
  // Each character after the mode letter stands for one cell, line or column in order. A missing
  // one counts as unmarked, those past the end are ignored, and one other than '1' marks nothing
  // but still takes its place: "xx1" marks the third cell.
  struct Row {
    const char* mode;
    const char* set;
    const char* get;
  } rows[] = {{"CELL", "1", "100000"}, {"CELL", "", "(null)"},   {"CELL", "0000011111", "000001"},
              {"COL", "C1", "C100"},   {"COL", "c", "(null)"},   {"LIN", "L01", "L01"},
              {"LIN", "L1", "L10"},    {"CELL", "xx1", "001000"}};
  for (const Row& r : rows) {
    set("MARK_MODE", r.mode);
    set("MARKED", r.set);
    // The marks as the class reads them (no marks: no text of its own).
    EXPECT_EQ(str(vokmatrixGetMarked(matrix)), r.get) << r.mode << " " << r.set;
  }
}

TEST_F(MatrixStorage, SizesSetBeforeMappingTakeEffectAtMapping) {
  make(2, 3);
  set("WIDTH2", "20");
  set("HEIGHT1", "0");
  EXPECT_EQ(get("WIDTH2"), "20"); // only stored yet
  showMatrix();
  // The size is computed in floating point and then truncated. With cw at 7, a width of 20 gives 5
  // * 7 + 8 = 43 pixels, and reading it back gives (43 * 4 - 32) / 7 = 20. For other values the
  // integer division may round, so the check below repeats the formula.
  EXPECT_EQ(rec(matrix)->columns.sizes[1], (int)(20 / 4.0 * cw + 8));
  EXPECT_EQ(rec(matrix)->lines.sizes[0], 0);
  EXPECT_EQ(get("WIDTH2"), std::to_string(((int)(20 / 4.0 * cw + 8) * 4 - 32) / cw));
  EXPECT_EQ(get("HEIGHT1"), "0");
  // There are three columns and nothing was set under this name, so there is no value to give.
  EXPECT_EQ(get("WIDTH4"), "(null)");
}
