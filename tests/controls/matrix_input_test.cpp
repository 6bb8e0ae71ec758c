// The matrix worked by keys, mouse, scroll bars and the in-place editor, with
// the application's callbacks recorded.
#include "matrix_fixture.h"

using namespace matrix_test;

namespace {

struct MatrixInput : MatrixTest {
  // lines x columns of "l.c" texts, shown, with the keyboard focus and the
  // item, edition and scroll recorders set on the dialog.
  void ready(int lines, int columns, const char* raster = "500x200", const char* extra = nullptr) {
    make(lines, columns, raster, extra);
    for (int l = 1; l <= lines && l <= 50; l++)
      for (int c = 1; c <= columns; c++)
        VokSetAttributeLinColFormat(matrix, "", l, c, "%d.%d", l, c);
    showMatrix();
    VokSetAttribute(dialog, "LEAVEITEM_CB", "t_leave");
    VokSetAttribute(dialog, "ENTERITEM_CB", "t_enter");
    VokSetAttribute(dialog, "EDITION_CB", "t_edition");
    set("SCROLL_CB", "t_scroll");
    focus();
    calls().clear();
  }
  VokElement* text() { return rec(matrix)->editText; }
  int typeInEditor(int key, const char* after) {
    std::string s = after;
    return vokFnAs<VokTextCb>(VokFindFunction("vok_matrix_textcb"))(text(), key, s.data());
  }
  std::string joined() {
    std::string s;
    for (auto& c : calls())
      s += (s.empty() ? "" : ", ") + c;
    return s;
  }
  // Window point inside cell l:c (from 1), titles none.
  void at(int l, int c, int* x, int* y) {
    int px, py, w, h;
    ASSERT_TRUE(vokmatrixCellRect(rec(matrix), l - 1, c - 1, &px, &py, &w, &h));
    *x = px + w / 2;
    *y = py + h / 2;
  }
  void clickCell(int l, int c, const char* status = "  1   ") {
    int x, y;
    at(l, c, &x, &y);
    click(x, y, status);
    release(x, y);
  }
};

} // namespace

TEST_F(MatrixInput, ArrowsMoveTheFocusAndCallTheItemCallbacks) {
  ready(3, 3);
  EXPECT_EQ(keyOn(K_RIGHT), VOK_IGNORE);
  EXPECT_EQ(get("FOCUS_CELL"), "1:2");
  EXPECT_EQ(joined(), "leave 1:1, enter 1:2");
  keyOn(K_DOWN);
  keyOn(K_DOWN);
  keyOn(K_DOWN); // the last line: nowhere to go
  EXPECT_EQ(get("FOCUS_CELL"), "3:2");
  keyOn(K_LEFT);
  keyOn(K_LEFT); // the first column: no move
  EXPECT_EQ(get("FOCUS_CELL"), "3:1");
  set("MARK_MODE", "CELL");
  keyOn(K_LEFT);
  EXPECT_EQ(get("MARKED"), "000000100");
  keyOn(K_UP);
  EXPECT_EQ(get("MARKED"), "000100000");
  calls().clear();
  set("FOCUS_CELL", "1:3");
  keyOn(K_RIGHT); // last column: the same cell is left and entered
  EXPECT_EQ(joined(), "leave 1:3, enter 1:3");
  scripted("leave") = VOK_IGNORE;
  keyOn(K_DOWN);
  EXPECT_EQ(get("FOCUS_CELL"), "1:3");
  scripted("leave") = VOK_DEFAULT;
}

TEST_F(MatrixInput, HomeInThreePresses) {
  ready(30, 6, "400x150");
  set("FOCUS_CELL", "20:5");
  const int firstBefore = rec(matrix)->lines.first;
  keyOn(K_HOME);
  EXPECT_EQ(get("FOCUS_CELL"), "20:1");
  keyOn(K_HOME);
  EXPECT_EQ(get("FOCUS_CELL"), std::to_string(firstBefore + 1) + ":1");
  keyOn(K_HOME);
  EXPECT_EQ(get("FOCUS_CELL"), "1:1");
  EXPECT_EQ(get("ORIGIN"), "1:1");
  calls().clear();
  keyOn(K_HOME); // a fourth press does nothing
  EXPECT_EQ(get("FOCUS_CELL"), "1:1");
  EXPECT_EQ(vokmatrixHomeCount(), 4);
  keyOn(K_DOWN);
  EXPECT_EQ(vokmatrixHomeCount(), 0);
}

TEST_F(MatrixInput, TypingStartsEditingAndEnterStoresAndMovesDown) {
  ready(3, 2);
  EXPECT_EQ(keyOn('a'), VOK_IGNORE);
  EXPECT_EQ(get("EDIT_MODE"), "YES");
  EXPECT_EQ(str(VokGetAttribute(text(), "VALUE")), "a");
  EXPECT_EQ(str(VokGetAttribute(text(), "CARET")), "2");
  EXPECT_EQ(joined(), "edition 1:1 1");
  VokSetAttribute(text(), "VALUE", "abc");
  EXPECT_EQ(get("1:1"), "abc"); // the editor's text while editing
  typeInEditor(K_CR, "abc");
  EXPECT_EQ(get("EDIT_MODE"), "NO");
  EXPECT_EQ(get("1:1"), "abc");
  EXPECT_EQ(get("FOCUS_CELL"), "2:1");
}

TEST_F(MatrixInput, EditionCallbackRefusesStartAndEnd) {
  ready(3, 2);
  scripted("edition") = VOK_IGNORE;
  set("EDIT_MODE", "yes");
  EXPECT_EQ(get("EDIT_MODE"), "NO");
  scripted("edition") = VOK_DEFAULT;
  set("EDIT_MODE", "on");
  EXPECT_EQ(get("EDIT_MODE"), "YES");
  scripted("edition") = VOK_IGNORE;
  set("EDIT_MODE", "NO");
  EXPECT_EQ(get("EDIT_MODE"), "YES");
  scripted("edition") = VOK_DEFAULT;
  set("EDIT_MODE", "whatever");
  EXPECT_EQ(get("EDIT_MODE"), "NO");
  // An inactive line is not edited and EDITION_CB is not asked.
  set("ACTIVELIN1", "NO");
  calls().clear();
  set("EDIT_MODE", "YES");
  EXPECT_EQ(get("EDIT_MODE"), "NO");
  EXPECT_EQ(joined(), "");
}

// Lines and columns made inactive before mapping are inactive once mapped:
// their cells refuse editing, the others still edit.
TEST_F(MatrixInput, ActiveSetBeforeMappingTakesEffectAtMapping) {
  struct Row {
    const char* extra;
    int line, column, editable;
  } rows[] = {
      {"ACTIVELIN5=NO", 5, 1, 0},
      {"ACTIVELIN5=NO", 4, 1, 1},
      {"ACTIVECOL2=OFF", 3, 2, 0},
      {"ACTIVECOL2=OFF", 3, 1, 1},
      {"ACTIVELIN5=YES", 5, 1, 1},
      {"ACTIVELIN5=on", 5, 2, 1},
      {"ACTIVELIN9=NO, ACTIVECOL9=NO", 5, 2, 1},
  };
  for (const Row& row : rows) {
    ready(6, 3, "500x200", row.extra);
    set("FOCUS_CELL", (std::to_string(row.line) + ":" + std::to_string(row.column)).c_str());
    set("EDIT_MODE", "YES");
    EXPECT_EQ(get("EDIT_MODE"), row.editable ? "YES" : "NO")
        << row.extra << " at " << row.line << ":" << row.column;
    set("EDIT_MODE", "NO");
  }
}

TEST_F(MatrixInput, EscapeInTheFieldKeepsTheOldText) {
  ready(2, 2);
  set("CARET", "3");
  set("EDIT_MODE", "YES");
  EXPECT_EQ(str(VokGetAttribute(text(), "CARET")), "3");
  EXPECT_EQ(VokGetAttributeLocal(matrix, "CARET"), nullptr);
  VokSetAttribute(text(), "VALUE", "changed");
  set("2:2", "other"); // another cell while editing: stored at once
  set("1:1", "into the editor");
  EXPECT_EQ(str(VokGetAttribute(text(), "VALUE")), "into the editor");
  typeInEditor(K_ESC, "into the editor");
  EXPECT_EQ(get("EDIT_MODE"), "NO");
  EXPECT_EQ(get("1:1"), "1.1");
  EXPECT_EQ(get("2:2"), "other");
}

TEST_F(MatrixInput, EscapeOnTheCanvasPassesOnAndDeleteClearsMarkedCells) {
  ready(2, 2, "500x200", "MARK_MODE=CELL");
  EXPECT_EQ(keyOn(K_ESC), VOK_PASS_ON);
  EXPECT_EQ(get("MARKED"), "1000");
  set("MARKED", "1101");
  scripted("edition") = VOK_IGNORE;
  calls().clear();
  keyOn(K_DEL);
  EXPECT_EQ(get("1:1"), "1.1"); // refused by EDITION_CB
  // Marks stay, but the focus cell's is toggled by each key.
  EXPECT_EQ(get("MARKED"), "0101");
  scripted("edition") = VOK_DEFAULT;
  keyOn(K_DEL);
  EXPECT_EQ(get("1:1"), "1.1");
  EXPECT_EQ(get("1:2"), "");
  EXPECT_EQ(get("2:1"), "2.1");
  EXPECT_EQ(get("2:2"), "");
  EXPECT_EQ(get("MARKED"), "1101");
}

TEST_F(MatrixInput, ApplicationKeyCallbacksMayReplaceOrSwallowKeys) {
  ready(3, 2);
  static int actionCode;
  actionCode = K_DOWN;
  VokRegisterFunction("t_action", vokFn(+[](VokElement*, int key, int, int, int, char*) {
                        note("action " + std::to_string(key));
                        return key == K_CR ? actionCode : VOK_DEFAULT;
                      }));
  set("ACTION", "t_action");
  keyOn(K_CR);
  EXPECT_EQ(get("EDIT_MODE"), "NO");
  EXPECT_EQ(get("FOCUS_CELL"), "2:1");
  actionCode = VOK_IGNORE;
  EXPECT_EQ(keyOn(K_CR), VOK_IGNORE);
  EXPECT_EQ(get("FOCUS_CELL"), "2:1");
  VokRegisterFunction("t_keypress", vokFn(+[](VokElement*, int, int) { return (int)K_UP; }));
  set("KEYPRESS_CB", "t_keypress");
  actionCode = VOK_DEFAULT;
  keyOn(K_LEFT); // KEYPRESS_CB turns it into K_UP, ACTION keeps the key as delivered
  EXPECT_EQ(get("FOCUS_CELL"), "2:1");
}

TEST_F(MatrixInput, ScrollBarCodesRunTheirOperationsAndReportOnlyMoves) {
  ready(40, 10, "400x150");
  VokMatrixData* m = rec(matrix);
  scroll(2);
  EXPECT_EQ(m->lines.first, 1);
  EXPECT_EQ(joined(), "scroll 2:1");
  EXPECT_EQ(get("FOCUS_CELL"), "1:1"); // the scroll bars leave the focus
  calls().clear();
  scroll(1);
  scroll(1); // at the top: no move, no call
  EXPECT_EQ(joined(), "scroll 1:1");
  scroll(4);
  const int afterPage = m->lines.first;
  EXPECT_GT(afterPage, 1);
  scroll(3);
  EXPECT_EQ(m->lines.first, 0);
  scroll(9);
  EXPECT_EQ(m->columns.first, 1);
  scroll(7);
  EXPECT_GT(m->columns.first, 1);
  // The thumb at the end leaves the last line whole at the bottom.
  VokSetAttribute(matrix, "POSY", "0.99");
  scroll(12);
  EXPECT_EQ(m->lines.last, 39);
  EXPECT_EQ(m->lines.lastVisibleSize, m->lines.sizes[39]);
  calls().clear();
  scroll(2); // already at the end
  EXPECT_EQ(joined(), "");
  VokSetAttribute(matrix, "POSY", "0");
  scroll(5);
  EXPECT_EQ(m->lines.first, 0);
}

TEST_F(MatrixInput, PagesAndHiddenLines) {
  ready(4, 1, "400x100");
  VokMatrixData* m = rec(matrix);
  for (int i = 0; i < 4; i++)
    m->lines.sizes[i] = 20;
  m->lines.totalSize = 80;
  m->lines.visibleSize = 50;
  vokmatrixVisibleRange(m, VOKMATRIX_LINES);
  scroll(4);
  EXPECT_EQ(m->lines.first, 2);
  scroll(3);
  EXPECT_EQ(m->lines.first, 0);
  m->lines.first = 1;
  m->lines.sizes[2] = m->lines.sizes[3] = 0;
  vokmatrixPosToFirst(m, 30, VOKMATRIX_LINES); // halfway through line 2: the next
  EXPECT_EQ(m->lines.first, 2);
}

TEST_F(MatrixInput, ClicksMarkInEachMode) {
  struct Row {
    const char* extra;
    const char* status; // of the second click, on 2:3
    const char* marked;
    const char* focus;
  } rows[] = {
      {"MARK_MODE=NO", "  1   ", "(null)", "2:3"},
      {"MARK_MODE=CELL", "  1   ", "000001", "2:3"},
      {"MARK_MODE=CELL", " C1   ", "000001", "2:3"},               // continuous: control ignored
      {"MARK_MODE=CELL, AREA=NOTCONT", " C1   ", "100001", "2:3"}, // toggles, keeps the rest
      {"MARK_MODE=CELL", "S 1   ", "111111", "1:1"},               // rectangle, focus stays
      {"MARK_MODE=CELL, MULTIPLE=NO", "S 1   ", "000001", "2:3"},
  };
  for (const Row& r : rows) {
    ready(2, 3, "500x200", r.extra);
    clickCell(1, 1);
    clickCell(2, 3, r.status);
    EXPECT_EQ(get("MARKED"), r.marked) << r.extra << " " << r.status;
    EXPECT_EQ(get("FOCUS_CELL"), r.focus) << r.extra << " " << r.status;
    VokDestroy(dialog);
    dialog = nullptr;
  }
}

TEST_F(MatrixInput, TitleClicksMarkLinesAndColumns) {
  ready(4, 3, "500x200", "MARK_MODE=LIN, 1:0=a, 4:0=d, 0:1=x");
  VokMatrixData* m = rec(matrix);
  ASSERT_GT(m->columns.titleSize, 0);
  int x, y;
  at(4, 1, &x, &y);
  click(2, y);
  release(2, y);
  EXPECT_EQ(get("MARKED"), "L0001");
  EXPECT_EQ(m->lines.marked[3], 1);
  clickCell(2, 2); // a cell marks nothing in LIN mode
  EXPECT_EQ(get("MARKED"), "(null)");
  set("MARK_MODE", "LINCOL");
  at(1, 2, &x, &y);
  click(x, 2);
  release(x, 2);
  EXPECT_EQ(get("MARKED"), "C010");
  at(3, 1, &x, &y);
  click(2, y, "S 1   "); // shift continues only column marking
  release(2, y);
  EXPECT_EQ(get("MARKED"), "(null)");
}

TEST_F(MatrixInput, DraggingMarksAndShrinksTheBlock) {
  ready(5, 6, "700x300", "MARK_MODE=CELL");
  int x, y;
  at(2, 2, &x, &y);
  click(x, y);
  at(4, 5, &x, &y);
  motion("vok_matrix_move", matrix, x, y, "  1");
  VokMatrixData* m = rec(matrix);
  int n = 0;
  for (int l = 0; l < 5; l++)
    for (int c = 0; c < 6; c++)
      n += vokmatrixCellMarked(m, l, c);
  EXPECT_EQ(n, 12);
  EXPECT_TRUE(vokmatrixCellMarked(m, 3, 4));
  at(3, 3, &x, &y);
  motion("vok_matrix_move", matrix, x, y, "  1");
  release(x, y);
  EXPECT_EQ(get("MARKED"), std::string("000000") + "011000" + "011000" + "000000" + "000000");
}

TEST_F(MatrixInput, ColumnBordersResizeWithTheMouse) {
  ready(2, 3, "600x200", "RESIZEMATRIX=YES, 0:1=a");
  VokMatrixData* m = rec(matrix);
  const int th = m->lines.titleSize;
  ASSERT_GT(th, 0);
  const int edge = m->columns.titleSize + m->columns.sizes[0] + m->columns.sizes[1];
  EXPECT_EQ(vokmatrixResizeStart(matrix, edge + 3, 2), 0);
  EXPECT_EQ(vokmatrixResizeStart(matrix, edge, th + 2), 0);
  const int left = m->columns.titleSize + m->columns.sizes[0];
  click(edge - 2, 2);
  ASSERT_EQ(vokmatrixResizing(), 1);
  motion("vok_matrix_move", matrix, left + 60, 5, "  1");
  release(left + 60, 5);
  EXPECT_EQ(vokmatrixResizing(), 0);
  EXPECT_EQ(m->columns.sizes[1], 60);
  EXPECT_EQ(get("WIDTH2"), std::to_string((60 * 4 - 32) / cw));
  // Released left of the column: one character plus 8 pixels.
  click(left + 60, 2);
  release(left - 20, 2);
  EXPECT_EQ(m->columns.sizes[1], cw + 8);
  set("RESIZEMATRIX", "NO");
  EXPECT_EQ(vokmatrixResizeStart(matrix, left + cw + 8, 2), 0);
}

TEST_F(MatrixInput, ALineDeletedWhileItIsEditedStoresTheTextFirst) {
  ready(3, 2);
  set("FOCUS_CELL", "2:1");
  set("EDIT_MODE", "YES");
  VokSetAttribute(text(), "VALUE", "edited");
  set("DELLIN", "2");
  EXPECT_EQ(get("EDIT_MODE"), "NO");
  EXPECT_EQ(get("NUMLIN"), "2");
  EXPECT_EQ(get("FOCUS_CELL"), "1:1");
  EXPECT_EQ(get("1:1"), "1.1");
  EXPECT_EQ(get("2:1"), "3.1");
  set("ADDLIN", "1");
  EXPECT_EQ(get("2:1"), "");
}

TEST_F(MatrixInput, FocusLossEndsEditingAndCallsLeave) {
  ready(2, 2);
  set("EDIT_MODE", "YES");
  VokSetAttribute(text(), "VALUE", "kept");
  calls().clear();
  vokFnAs<VokElementCb>(VokFindFunction("vok_matrix_edit_killfocus"))(text());
  EXPECT_EQ(get("EDIT_MODE"), "NO");
  EXPECT_EQ(get("1:1"), "kept");
  EXPECT_EQ(joined(), "edition 1:1 0, leave 1:1");
  // A refused loss keeps the focus: KILLFOCUS_CB -1.
  VokRegisterFunction("t_refuse", vokFn(+[](VokElement*, int) { return (int)VOK_IGNORE; }));
  focus();
  set("KILLFOCUS_CB", "t_refuse");
  rec(matrix)->hasFocus = 1;
  EXPECT_EQ(element("vok_matrix_killfocus", matrix), VOK_IGNORE);
  EXPECT_EQ(rec(matrix)->hasFocus, 1);
}

// Masks on cells, worked by real key presses into the in-place editor: the
// cell's own mask takes or refuses each key (the field undoes a refused
// one), the limits of integer and real masks hold for every text on the
// way, and Enter stores what the field kept. A cell without a mask takes
// anything; a first key typed on the canvas is judged before editing starts.
TEST_F(MatrixInput, MasksOnCellsJudgeTheKeysTypedIntoTheEditor) {
  ready(4, 3);
  ASSERT_EQ(VokMaskMatSet(matrix, "/d/d-/d/d", 0, 0, 1, 1), 1);
  ASSERT_EQ(VokMaskMatSetInt(matrix, 0, -5, 20, 1, 2), 1);
  ASSERT_EQ(VokMaskMatSetFloat(matrix, 0, 0.5f, 2.5f, 1, 3), 1);
  const int kMinus = VK_OEM_MINUS, kDot = VK_OEM_PERIOD;
  struct Case {
    const char* what;
    int l, c;
    std::vector<int> keys;
    const char* stored;
  };
  const Case cases[] = {
      {"pattern: letters and a misplaced dash refused",
       1,
       1,
       {'1', 'A', kMinus, '2', kMinus, '3', '4', '5'},
       "12-34"},
      {"integer: above the maximum refused", 1, 2, {'1', '5', '9'}, "15"},
      {"integer: below the minimum refused", 1, 2, {kMinus, '7', '3'}, "-3"},
      {"integer: a dash after digits refused", 1, 2, {'2', kMinus, '0'}, "20"},
      // "0" is kept: it can still become 0.5.
      {"real: above the maximum refused, a start of a value in range kept",
       1,
       3,
       {'3', '0', '1', kDot, '5', 'A'},
       "01.5"},
      {"no mask: anything goes", 2, 1, {'A', kMinus, '9'}, "a-9"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    VokSetAttributeLinCol(matrix, "", k.l, k.c, "");
    VokSetAttributeFormat(matrix, "FOCUS_CELL", "%d:%d", k.l, k.c);
    set("EDIT_MODE", "YES");
    ASSERT_EQ(get("EDIT_MODE"), "YES");
    for (int vk : k.keys) {
      bvTestKeyPress(vk);
      bvTestPump();
    }
    bvTestKeyPress(VK_RETURN);
    bvTestPump();
    EXPECT_EQ(get("EDIT_MODE"), "NO");
    EXPECT_EQ(cell(k.l, k.c), k.stored);
  }
  EXPECT_EQ(VokMaskMatCheck(matrix, 1, 1), 1);
  int n = 0;
  EXPECT_EQ(VokMaskMatGetInt(matrix, &n, 1, 2), 1);
  EXPECT_EQ(n, 20);
  // On the canvas: a refused first key starts no editing, a taken one does.
  set("FOCUS_CELL", "1:2");
  focus();
  EXPECT_EQ(keyOn('x'), VOK_IGNORE);
  EXPECT_EQ(get("EDIT_MODE"), "NO");
  keyOn('7');
  EXPECT_EQ(get("EDIT_MODE"), "YES");
  EXPECT_EQ(str(VokGetAttribute(text(), "VALUE")), "7");
}

namespace {

int dropCb(VokElement*, VokElement* list, int l, int c) {
  note("drop " + std::to_string(l) + ":" + std::to_string(c));
  if (l != 1 || c != 2) return VOK_IGNORE;
  VokSetAttribute(list, "1", "red");
  VokSetAttribute(list, "2", "green");
  VokSetAttribute(list, "VALUE", "2");
  return VOK_DEFAULT;
}
int dropSelectCb(VokElement*, int l, int c, VokElement*, char* text, int item, int state) {
  note("dropselect " + std::to_string(l) + ":" + std::to_string(c) + " " + text + " " +
       std::to_string(item) + " " + std::to_string(state));
  return scripted("dropselect");
}
VokElement* fieldEditor = nullptr;
int fieldCb(VokElement*, VokElement** field, int l, int c) {
  note("field " + std::to_string(l) + ":" + std::to_string(c) + (*field ? " set" : " null"));
  if (l != 2) return VOK_IGNORE;
  *field = fieldEditor;
  return VOK_DEFAULT;
}

} // namespace

// DROP_CB makes the dropdown the editor of the cells it takes, with the old
// text kept aside and its VALUE as the callback left it; DROPSELECT_CB hears
// each choice and ends editing with -4, which stores the chosen item.
TEST_F(MatrixInput, DropCallbacksChooseTheListAndEndEditing) {
  ready(3, 2);
  VokRegisterFunction("t_drop", vokFn(dropCb));
  VokRegisterFunction("t_dropselect", vokFn(dropSelectCb));
  set("DROP_CB", "t_drop");
  set("DROPSELECT_CB", "t_dropselect");
  VokMatrixData* m = rec(matrix);
  set("FOCUS_CELL", "1:1");
  set("EDIT_MODE", "YES");
  EXPECT_EQ(m->editor, m->editText); // refused by DROP_CB: the text field
  EXPECT_EQ(joined(), "edition 1:1 1, drop 1:1");
  set("EDIT_MODE", "NO");
  set("FOCUS_CELL", "1:2");
  calls().clear();
  set("EDIT_MODE", "YES");
  ASSERT_EQ(m->editor, m->editList);
  EXPECT_EQ(joined(), "edition 1:2 1, drop 1:2");
  EXPECT_EQ(str(VokGetAttribute(m->editList, "PREVIOUSVALUE")), "1.2");
  EXPECT_EQ(str(VokGetAttribute(m->editList, "VALUE")), "2");
  EXPECT_EQ(VokGetAttributeBool(m->editList, "VISIBLE"), 1);
  EXPECT_EQ(get("1:2"), "green"); // the list's item while editing
  auto choose = [&](const char* text, int item) {
    std::string t = text;
    return vokFnAs<VokListActionCb>(VokFindFunction("vok_matrix_dropcb"))(m->editList, t.data(),
                                                                          item, 1);
  };
  calls().clear();
  scripted("dropselect") = VOK_DEFAULT;
  EXPECT_EQ(choose("red", 1), VOK_DEFAULT);
  EXPECT_EQ(joined(), "dropselect 1:2 red 1 1");
  EXPECT_EQ(get("EDIT_MODE"), "YES");
  VokSetAttribute(m->editList, "VALUE", "1");
  scripted("dropselect") = VOK_PASS_ON;
  EXPECT_EQ(choose("red", 1), VOK_PASS_ON);
  EXPECT_EQ(get("EDIT_MODE"), "NO");
  EXPECT_EQ(get("1:2"), "red");
  scripted("dropselect") = VOK_DEFAULT;
}

// FIELD_CB gives an element of the application's as the editor: mapped once
// as the matrix's child, told the handler names, laid over the cell at the
// matrix's position plus that of every enclosing tabs element.
TEST_F(MatrixInput, FieldCallbackEditorSitsOverTheCellShiftedByTabs) {
  matrix = VokCreateMatrix(nullptr);
  loose = true;
  VokSetAttribute(matrix, "NUMLIN", "3");
  VokSetAttribute(matrix, "NUMCOL", "2");
  VokSetAttribute(matrix, "RASTERSIZE", "300x150");
  for (int l = 1; l <= 3; l++)
    for (int c = 1; c <= 2; c++)
      VokSetAttributeLinColFormat(matrix, "", l, c, "%d.%d", l, c);
  VokElement* tabs = VokCreateTabs(matrix, nullptr);
  VokElement* box = VokCreateVbox(VokCreateFill(), tabs, nullptr);
  VokSetAttribute(box, "MARGIN", "30x20");
  show(box);
  loose = false;
  focus();
  VokRegisterFunction("t_field", vokFn(fieldCb));
  fieldEditor = VokCreateText(nullptr);
  set("FIELD_CB", "t_field");
  VokMatrixData* m = rec(matrix);
  set("FOCUS_CELL", "2:2");
  calls().clear();
  set("EDIT_MODE", "YES");
  ASSERT_EQ(m->editor, fieldEditor);
  EXPECT_EQ(joined(), "field 2:2 null");
  EXPECT_NE(VokGetAttribute(fieldEditor, "WID"), nullptr);
  EXPECT_EQ(str(VokGetAttributeLocal(fieldEditor, "VOK_MATRIX_KEY_CB")), "vok_matrix_textcb");
  EXPECT_EQ(str(VokGetAttributeLocal(fieldEditor, "VOK_MATRIX_KILLFOCUS_CB")),
            "vok_matrix_killfocus");
  EXPECT_EQ(str(VokGetAttributeLocal(fieldEditor, "VOK_MATRIX_GETFOCUS_CB")),
            "vok_matrix_getfocus");
  EXPECT_EQ(VokGetAttributeLocal(fieldEditor, "MATRIX_HANDLE"), (const char*)(void*)matrix);
  EXPECT_EQ(str(VokGetAttribute(fieldEditor, "VALUE")), "2.2");
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(vokmatrixCellRect(m, 1, 1, &x, &y, &w, &h));
  ASSERT_GT(vokElementX(tabs), 0);
  ASSERT_GT(vokElementY(tabs), 0);
  EXPECT_EQ(vokElementX(fieldEditor), vokElementX(matrix) + x + vokElementX(tabs));
  EXPECT_EQ(vokElementY(fieldEditor), vokElementY(matrix) + y + vokElementY(tabs));
  // A cell the callback refuses gets the matrix's own text field.
  set("EDIT_MODE", "NO");
  set("FOCUS_CELL", "1:1");
  set("EDIT_MODE", "YES");
  EXPECT_EQ(m->editor, m->editText);
  set("EDIT_MODE", "NO");
  set("FIELD_CB", nullptr);
  VokDestroy(fieldEditor);
  fieldEditor = nullptr;
}
