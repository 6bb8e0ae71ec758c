// The mapped tree on the headless screen: its named images, the pixels of
// pictures, boxes, names and dotted lines, the scroll values, clicks, drag
// and drop, renaming and keys with the callbacks they raise.
#include "tests/controls/tree_fixture.h"
#include "toolkit/vok_element.h"
#include "toolkit/vok_keys.h"

namespace {
using ctl_test::log;
using tree_test::dump;
using tree_test::TreeTest;
using Log = std::vector<std::string>;

struct TreeView : TreeTest {
  void map(const char* size = "300x200") {
    TreeTest::map(size);
    callbacks();
  }
  void redraw() { set("REDRAW", "YES"); }
  std::uint32_t at(int x, int y) { return px(tree, x, y); }
  // Row layout without scrolling: the k-th shown node (from 1).
  int rowY(int k) const { return bottom - 18 * k; }
  // Window coordinates of a point of that layout.
  int winY(int ly) const { return bottom + 1 - ly; }
  void press(int lx, int ly, const char* status = "  1  ", int b = '1') {
    button("vok_tree_button", tree, b, 1, lx, winY(ly), status);
  }
  void release(int lx, int ly, const char* status = "     ", int b = '1') {
    button("vok_tree_button", tree, b, 0, lx, winY(ly), status);
  }
  void clickAt(int lx, int ly, const char* status = "     ") {
    press(lx, ly);
    release(lx, ly, status);
  }
  void doubleAt(int lx, int ly) { press(lx, ly, "  1  D"); }
  int keyPress(int code) { return vokFnAs<VokIntCb>(VokFindFunction("vok_tree_key"))(tree, code); }
  int nameWidth(int id) {
    VokTreeData* t = voktree::dataOf(tree);
    int w = 0, h = 0;
    RzCanvas* previous = rzActiveCanvas();
    rzActivate(t->buffer);
    rzTextSize(VokGetAttributeId(tree, "NAME", id), &w, &h);
    if (previous) rzActivate(previous);
    return w;
  }
};

std::uint32_t rgb(int r, int g, int b) {
  return (std::uint32_t)((r << 16) | (g << 8) | b);
}

TEST_F(TreeTest, NamedImagesAsDrawn) {
  struct Probe {
    const char* image;
    int width, height, row, column;
    const char* colour;
  };
  // Rows from the top; the colour text of the pixel's index.
  const Probe probes[] = {
      {"treeDragCursor", 16, 24, 0, 0, "0 0 0"},       {"treeDragCursor", 16, 24, 0, 2, "BGCOLOR"},
      {"treeDragCursor", 16, 24, 9, 5, "255 255 255"}, {"treeDragCursor", 16, 24, 23, 3, "0 0 0"},
      {"IMGLEAF", 16, 16, 4, 5, "128 128 128"},        {"IMGLEAF", 16, 16, 5, 8, "222 222 222"},
      {"IMGLEAF", 16, 16, 0, 0, "255 255 255"},        {"IMGCOLLAPSED", 16, 16, 1, 7, "0 0 0"},
      {"IMGCOLLAPSED", 16, 16, 4, 14, "0 0 0"},        {"IMGCOLLAPSED", 16, 16, 3, 1, "206 206 99"},
      {"IMGEXPANDED", 16, 16, 6, 0, "156 156 0"},      {"IMGEXPANDED", 16, 16, 13, 15, "0 0 0"},
      {"IMGBLANK", 16, 16, 15, 2, "000 000 000"},      {"IMGBLANK", 16, 16, 4, 3, "255 255 255"},
      {"IMGPAPER", 16, 16, 4, 3, "255 255 255"},       {"IMGPAPER", 16, 16, 4, 4, "136 136 136"},
      {"IMGPAPER", 16, 16, 6, 4, "119 119 119"},       {"IMGPAPER", 16, 16, 14, 3, "187 187 187"},
  };
  for (const Probe& p : probes) {
    VokElement* image = VokFindByName(p.image);
    ASSERT_NE(image, nullptr) << p.image;
    EXPECT_EQ(VokGetAttributeInt(image, "WIDTH"), p.width);
    EXPECT_EQ(VokGetAttributeInt(image, "HEIGHT"), p.height);
    const auto* pixels = (const unsigned char*)vokElementData(image);
    char index[8];
    snprintf(index, sizeof index, "%d", pixels[p.row * p.width + p.column]);
    EXPECT_STREQ(VokGetAttribute(image, index), p.colour)
        << p.image << " row " << p.row << " column " << p.column;
  }
  EXPECT_STREQ(VokGetAttribute(VokFindByName("treeDragCursor"), "HOTSPOT"), "0:0");
  VokControlsClose();
  EXPECT_EQ(VokFindByName("IMGPAPER"), nullptr);
  VokControlsOpen();
}

TEST_F(TreeTest, NaturalSize) {
  const int thick = std::max(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
  struct Row {
    const char* scrollbar;
    int w, h;
  } rows[] = {{nullptr, 400 + thick, 200 + thick},
              {"VERTICAL", 400 + thick, 200},
              {"HORIZONTAL", 400, 200 + thick},
              {"NO", 400, 200}};
  for (const Row& r : rows) {
    VokDestroy(tree);
    tree = VokCreateTree();
    if (r.scrollbar) set("SCROLLBAR", r.scrollbar);
    EXPECT_EQ(vokCallSetNaturalSize(tree), 3);
    EXPECT_EQ(vokElementNaturalWidth(tree), r.w) << (r.scrollbar ? r.scrollbar : "unset");
    EXPECT_EQ(vokElementNaturalHeight(tree), r.h);
  }
}

TEST_F(TreeView, RootAloneShowsTheOpenFolderMarked) {
  map();
  redraw();
  const int y = rowY(1);
  // Row 6 from the top of the open folder, column 0: index 2, blue-tinted
  // while marked; index 1 keeps its white.
  EXPECT_EQ(at(2, y + 15 - 6), rgb(156, 156, 255));
  EXPECT_EQ(at(2, y + 15 - 1), rgb(255, 255, 255));
  EXPECT_EQ(at(2 + 15, y + 15 - 13), rgb(0, 0, 255));
  EXPECT_EQ(get("DY"), "1.000000");
  // Unmarked, the picture has its own colours.
  set("MARKED0", "NO");
  redraw();
  EXPECT_EQ(at(2, y + 15 - 6), rgb(156, 156, 0));
}

TEST_F(TreeView, MarkedNameIsWhiteOnItsColour) {
  map();
  set("ADDLEAF0", "a");
  set("COLOR1", "0 0 128");
  set("VALUE", "1");
  redraw();
  const int x = 22, y = rowY(2), tw = nameWidth(1);
  EXPECT_EQ(at(x + 17, y + 1), rgb(0, 0, 128));
  EXPECT_EQ(at(x + tw + 25, y + 15), rgb(0, 0, 128));
  int white = 0;
  for (int yy = y; yy <= y + 15; yy++)
    for (int xx = x + 19; xx <= x + tw + 22; xx++)
      white += at(xx, yy) == rgb(255, 255, 255);
  EXPECT_GT(white, 0);
  // The leaf picture, tinted: IMGLEAF row 4 column 5 is "128 128 128".
  EXPECT_EQ(at(x + 5, y + 15 - 4), rgb(128, 128, 255));
  set("VALUE", "0");
  redraw();
  EXPECT_EQ(at(x + 17, y + 1), rgb(255, 255, 255));
  EXPECT_EQ(at(x + 5, y + 15 - 4), rgb(128, 128, 128));
}

TEST_F(TreeView, BoxesAndDottedLines) {
  map();
  set("ADDLEAF0", "z");   // 1
  set("ADDBRANCH1", "f"); // f becomes node 4: closed, with a child
  set("ADDLEAF2", "g");
  set("ADDBRANCH1", "e"); // e becomes node 3: no children
  set("ADDBRANCH1", "b"); // 2: open, with its child c (3)
  set("ADDLEAF2", "c");
  set("STATE5", "COLLAPSED");
  ASSERT_EQ(dump(tree), "B0*|L1z|B1b|L2c|B1e|B1f-|L2g f0 a0");
  redraw();
  // The box of the k-th row at (x - 17, y + 3) with x = 22; its middle row is y + 7.
  auto middle = [&](int k, int column) { return at(22 - 17 + column, rowY(k) + 7); };
  EXPECT_EQ(middle(3, 2), rgb(0, 0, 0)); // "-"
  EXPECT_EQ(middle(3, 1), rgb(255, 255, 255));
  EXPECT_EQ(at(22 - 13, rowY(3) + 9), rgb(255, 255, 255));
  EXPECT_EQ(middle(5, 2), rgb(255, 255, 255)); // empty box
  EXPECT_EQ(middle(5, 0), rgb(0x88, 0x88, 0x88));
  EXPECT_EQ(middle(6, 2), rgb(0, 0, 0)); // "+": its bar and its upright
  EXPECT_EQ(at(22 - 13, rowY(6) + 9), rgb(0, 0, 0));
  // The box's corner pixels: row 0 column 1 is 0x777777.
  EXPECT_EQ(at(22 - 17 + 1, rowY(6) + 3 + 8), rgb(0x77, 0x77, 0x77));
  // The leaf c's horizontal connector at y + 7 from x - 13: grey, white, ...
  const int lx = 42, ly = rowY(4) + 7;
  EXPECT_EQ(at(lx - 13, ly), rgb(128, 128, 128));
  EXPECT_EQ(at(lx - 12, ly), rgb(255, 255, 255));
  EXPECT_EQ(at(lx - 11, ly), rgb(128, 128, 128));
  // The closed branch hides its child: six rows drawn, not seven.
  for (int x = 0; x < 100; x++)
    EXPECT_EQ(at(x, rowY(8) + 8), rgb(255, 255, 255)) << x;
  EXPECT_NE(at(22 + 8, rowY(6) + 8), rgb(255, 255, 255));
}

TEST_F(TreeView, ScrollValuesStayUsable) {
  map();
  for (int i = 0; i < 60; i++)
    set("ADDLEAF0", "n");
  redraw();
  const double dy = atof(get("DY").c_str());
  EXPECT_NEAR(dy, (bottom / 18.0) / 61.3, 1e-5);
  set("VALUE", "LAST");
  EXPECT_NEAR(atof(get("POSY").c_str()), 1 - dy, 1e-5);
  // Everything deleted: everything fits and POSY goes back to 0.
  set("DELNODE0", "CHILDREN");
  redraw();
  EXPECT_EQ(get("DY"), "1.000000");
  EXPECT_DOUBLE_EQ(atof(get("POSY").c_str()), 0.0);
}

TEST_F(TreeView, TinyCanvasKeepsPositiveFractions) {
  map("12x6");
  for (int i = 0; i < 5; i++)
    set("ADDLEAF0", "a long name");
  redraw();
  EXPECT_GT(atof(get("DX").c_str()), 0.0);
  EXPECT_GT(atof(get("DY").c_str()), 0.0);
  EXPECT_EQ(keyPress(K_PGDN), VOK_IGNORE);
  EXPECT_EQ(keyPress(K_END), VOK_IGNORE);
  clickAt(3, 3);
}

TEST_F(TreeView, ClickOnEmptySpaceClearsMarksAndKeepsFocus) {
  map();
  set("ADDLEAF0", "a");
  set("VALUE", "MARKALL");
  log().clear();
  clickAt(250, 20);
  EXPECT_EQ(dump(tree), "B0|L1a f0 a0");
  EXPECT_EQ(log(), (Log{"sel 0 0", "sel 1 0"}));
}

TEST_F(TreeView, ClickOnANameFocusesAndMarksIt) {
  map();
  set("ADDLEAF0", "a");
  set("ADDLEAF0", "b");
  log().clear();
  clickAt(22 + 20, rowY(3) + 5);
  EXPECT_EQ(dump(tree), "B0|L1b|L1a* f2 a2");
  EXPECT_EQ(log(), (Log{"sel 0 0", "sel 2 1"}));
}

TEST_F(TreeView, BoxClickCollapsesAndFocusMovesUp) {
  map();
  set("ADDBRANCH0", "b");
  set("ADDLEAF1", "c");
  set("VALUE", "2");
  log().clear();
  clickAt(22 - 13, rowY(2) + 7);
  EXPECT_EQ(get("STATE1"), "COLLAPSED");
  EXPECT_EQ(get("VALUE"), "1");
  EXPECT_EQ(dump(tree), "B0|B1b*-|L2c f1 a0");
  EXPECT_EQ(log(), (Log{"close 1", "sel 2 0", "sel 1 1"}));
  // Open again by the box.
  clickAt(22 - 13, rowY(2) + 7);
  EXPECT_EQ(get("STATE1"), "EXPANDED");
}

TEST_F(TreeView, DoubleClicks) {
  map();
  set("ADDBRANCH0", "b");
  set("ADDLEAF1", "c");
  set("STATE1", "COLLAPSED");
  log().clear();
  doubleAt(22 + 8, rowY(2) + 8);
  EXPECT_EQ(get("STATE1"), "EXPANDED");
  EXPECT_EQ(log(), (Log{"open 1"}));
  // The root has no box: its picture opens and closes it.
  doubleAt(2 + 8, rowY(1) + 8);
  EXPECT_EQ(get("STATE0"), "COLLAPSED");
  doubleAt(2 + 8, rowY(1) + 8);
  EXPECT_EQ(get("STATE0"), "EXPANDED");
  // A leaf's picture executes the focus.
  set("VALUE", "2");
  log().clear();
  doubleAt(42 + 8, rowY(3) + 8);
  EXPECT_EQ(log(), (Log{"exec 2", "sel 2 0", "sel 2 1"}));
  // A name without SHOWRENAME asks RENAMENODE_CB.
  set("RENAMENODE_CB", "t_renamenode");
  log().clear();
  doubleAt(42 + 22, rowY(3) + 5);
  EXPECT_EQ(log(), (Log{"renamenode 2 c", "sel 2 0", "sel 2 1"}));
}

TEST_F(TreeView, ControlAndShiftClicks) {
  map();
  for (const char* n : {"d", "c", "b", "a"})
    set("ADDLEAF0", n);
  set("CTRL", "YES");
  set("SHIFT", "YES");
  clickAt(42, rowY(2) + 5);
  clickAt(42, rowY(4) + 5, " C   ");
  EXPECT_EQ(dump(tree), "B0|L1a*|L1b|L1c*|L1d f3 a3");
  clickAt(42, rowY(4) + 5, " C   ");
  EXPECT_EQ(dump(tree), "B0|L1a*|L1b|L1c|L1d f3 a3");
  clickAt(42, rowY(5) + 5, "S    ");
  EXPECT_EQ(dump(tree), "B0|L1a*|L1b|L1c*|L1d* f4 a3");
  // Without CTRL the Control key is only a plain click.
  set("CTRL", "NO");
  clickAt(42, rowY(3) + 5, " C   ");
  EXPECT_EQ(dump(tree), "B0|L1a|L1b*|L1c|L1d f2 a2");
}

TEST_F(TreeView, DragANameOntoAnother) {
  map();
  for (const char* n : {"5", "4", "3", "2", "1"})
    set("ADDLEAF0", n);
  set("SHOWDRAGDROP", "YES");
  log().clear();
  press(42, rowY(4) + 5);
  motion("vok_tree_motion", tree, 42, winY(rowY(4) + 5), "  1  ");
  EXPECT_NE(get("CURSOR"), "treeDragCursor");
  motion("vok_tree_motion", tree, 45, winY(rowY(5) + 5), "  1  ");
  EXPECT_EQ(get("CURSOR"), "treeDragCursor");
  release(42, rowY(6) + 5);
  EXPECT_EQ(get("CURSOR"), "ARROW");
  EXPECT_EQ(log(), (Log{"drop 3 5 0 0", "sel 0 0", "sel 5 1"}));
  EXPECT_EQ(get("VALUE"), "5");
  // Onto empty space: nothing is called, and the release is a click there.
  log().clear();
  press(42, rowY(4) + 5);
  release(250, 20);
  EXPECT_EQ(log(), (Log{"sel 5 0"}));
}

TEST_F(TreeView, DragOfADeletedNodeDropsNothing) {
  map();
  for (const char* n : {"5", "4", "3", "2", "1"})
    set("ADDLEAF0", n);
  set("SHOWDRAGDROP", "YES");
  press(42, rowY(4) + 5);
  set("DELNODE3", "SELECTED");
  log().clear();
  release(42, rowY(5) + 5);
  for (const std::string& entry : log())
    EXPECT_EQ(entry.rfind("drop", 0), std::string::npos) << entry;
  // A node added before the dragged one renumbers it.
  press(42, rowY(4) + 5); // node 3, "4"
  set("ADDLEAF0", "0");
  log().clear();
  release(42, rowY(2) + 5); // node 1, "0"
  ASSERT_FALSE(log().empty());
  EXPECT_EQ(log()[0], "drop 4 1 0 0");
}

TEST_F(TreeView, RightClicks) {
  map();
  set("ADDLEAF0", "a");
  button("vok_tree_button", tree, '3', 0, 250, 20, "    3 ");
  button("vok_tree_button", tree, '3', 0, 42 + 8, winY(rowY(2) + 8), "S   3 ");
  EXPECT_EQ(log(), (Log{"right 0 [    3 ]", "right 1 [S   3 ]"}));
}

TEST_F(TreeView, RenameInTheField) {
  map();
  set("ADDLEAF0", "old");
  set("VALUE", "1");
  set("SHOWRENAME", "YES");
  VokElement* field = voktree::dataOf(tree)->renameField;
  doubleAt(42, rowY(2) + 5);
  ASSERT_STREQ(VokGetAttribute(field, "VISIBLE"), "YES");
  EXPECT_STREQ(VokGetAttribute(field, "VALUE"), "old");
  auto text = [&](int key, const char* value) {
    std::string v = value;
    return vokFnAs<VokTextCb>(VokFindFunction("vok_tree_textcb"))(field, key, v.data());
  };
  // Without RENAME_CB Enter keeps the field open and the name.
  text(K_CR, "new");
  EXPECT_STREQ(VokGetAttribute(field, "VISIBLE"), "YES");
  EXPECT_EQ(get("NAME1"), "old");
  text(K_ESC, "new");
  EXPECT_STREQ(VokGetAttribute(field, "VISIBLE"), "NO");
  // With RENAME_CB accepting, Enter renames and closes.
  set("RENAME_CB", "t_rename");
  keyPress(K_F2);
  EXPECT_STREQ(VokGetAttribute(field, "VISIBLE"), "YES");
  log().clear();
  text(K_CR, "new");
  EXPECT_EQ(log(), (Log{"rename 1 new"}));
  EXPECT_EQ(get("NAME1"), "new");
  EXPECT_STREQ(VokGetAttribute(field, "VISIBLE"), "NO");
  // SHOWRENAME_CB may keep the field hidden.
  set("SHOWRENAME_CB", "t_showrename");
  tree_test::showRenameAnswer = VOK_IGNORE;
  keyPress(K_F2);
  EXPECT_STREQ(VokGetAttribute(field, "VISIBLE"), "NO");
}

TEST_F(TreeView, DeletingTheRenamedNodeCancelsTheRename) {
  map();
  set("ADDLEAF0", "a");
  set("ADDLEAF0", "b");
  set("VALUE", "2");
  set("SHOWRENAME", "YES");
  set("RENAME_CB", "t_rename");
  keyPress(K_F2);
  VokElement* field = voktree::dataOf(tree)->renameField;
  ASSERT_STREQ(VokGetAttribute(field, "VISIBLE"), "YES");
  VokSetAttribute(field, "VALUE", "typed");
  set("DELNODE2", "SELECTED");
  EXPECT_STREQ(VokGetAttribute(field, "VISIBLE"), "NO");
  log().clear();
  press(250, 20); // a press finishes a rename in progress: none is left
  EXPECT_EQ(get("NAME1"), "b");
  for (const std::string& entry : log())
    EXPECT_EQ(entry.rfind("rename", 0), std::string::npos) << entry;
}

TEST_F(TreeView, Keys) {
  map();
  for (const char* n : {"c", "b", "a"})
    set("ADDLEAF0", n);
  struct Row {
    const char* ctrl;
    const char* shift;
    int key;
    int result;
    const char* list;
  };
  const Row rows[] = {
      {"NO", "NO", K_DOWN, VOK_IGNORE, "B0|L1a*|L1b|L1c f1 a1"},
      {"NO", "NO", K_sDOWN, VOK_IGNORE, "B0|L1a*|L1b|L1c f1 a1"},
      {"NO", "YES", K_sDOWN, VOK_IGNORE, "B0|L1a*|L1b*|L1c f2 a1"},
      {"NO", "NO", K_cHOME, VOK_IGNORE, "B0|L1a*|L1b*|L1c f2 a1"},
      {"YES", "NO", K_cDOWN, VOK_IGNORE, "B0|L1a*|L1b*|L1c f3 a1"},
      {"YES", "NO", K_cSP, VOK_IGNORE, "B0|L1a*|L1b*|L1c* f3 a3"},
      // On the last shown node: no mark changes.
      {"NO", "NO", K_DOWN, VOK_IGNORE, "B0|L1a*|L1b*|L1c* f3 a3"},
      {"NO", "NO", K_HOME, VOK_IGNORE, "B0*|L1a|L1b|L1c f0 a0"},
      {"NO", "NO", K_END, VOK_IGNORE, "B0|L1a|L1b|L1c* f3 a3"},
      {"NO", "NO", K_UP, VOK_IGNORE, "B0|L1a|L1b*|L1c f2 a2"},
      {"NO", "NO", K_LEFT, VOK_IGNORE, "B0|L1a|L1b*-|L1c f2 a2"},
      {"NO", "NO", K_RIGHT, VOK_IGNORE, "B0|L1a|L1b*|L1c f2 a2"},
      {"NO", "NO", 'x', VOK_PASS_ON, "B0|L1a|L1b*|L1c f2 a2"},
  };
  for (const Row& r : rows) {
    set("CTRL", r.ctrl);
    set("SHIFT", r.shift);
    EXPECT_EQ(keyPress(r.key), r.result) << r.key;
    EXPECT_EQ(dump(tree), r.list) << r.key;
  }
  // Enter on a leaf executes it, on a branch toggles it.
  log().clear();
  keyPress(K_CR);
  keyPress(K_HOME);
  log().clear();
  tree_test::branchAnswer = VOK_IGNORE;
  keyPress(K_CR);
  EXPECT_EQ(get("STATE0"), "EXPANDED");
  EXPECT_EQ(log(), (Log{"close 0"}));
}

int everyKeyIsEnter(VokElement*, int) {
  return K_CR;
}
int blockEveryKey(VokElement*, int) {
  return VOK_IGNORE;
}

TEST_F(TreeView, ApplicationKeyCallbackComesFirst) {
  map();
  set("ADDLEAF0", "a");
  VokRegisterFunction("t_enter", vokFn(everyKeyIsEnter));
  VokRegisterFunction("t_block", vokFn(blockEveryKey));
  set("K_ANY", "t_enter");
  EXPECT_EQ(get("K_ANY"), "vok_tree_key");
  set("VALUE", "1");
  log().clear();
  EXPECT_EQ(keyPress('q'), VOK_IGNORE);
  EXPECT_EQ(log(), (Log{"exec 1"}));
  set("K_ANY", "t_block");
  EXPECT_EQ(keyPress(K_HOME), VOK_IGNORE);
  EXPECT_EQ(get("VALUE"), "1");
}

TEST_F(TreeView, PagesAndTheFocusInView) {
  map();
  for (int i = 0; i < 100; i++)
    set("ADDLEAF0", "n");
  redraw();
  const int page = bottom / 18;
  keyPress(K_PGDN);
  redraw();
  EXPECT_EQ(atoi(get("VALUE").c_str()), page);
  EXPECT_GT(atof(get("POSY").c_str()), 0.0);
  keyPress(K_END);
  redraw();
  EXPECT_EQ(get("VALUE"), "100");
  // The focus row is inside the canvas after the scroll.
  VokTreeData* t = voktree::dataOf(tree);
  EXPECT_GE(t->focusRow, 0);
  EXPECT_LE(t->focusRow, bottom);
  keyPress(K_PGUP);
  redraw();
  EXPECT_EQ(atoi(get("VALUE").c_str()), 100 - page);
  keyPress(K_HOME);
  EXPECT_DOUBLE_EQ(atof(get("POSY").c_str()), 0.0);
}

// Scrolled into a long tree with closed branches, the row at the top is the
// shown node of that rank, by the tree's own hit test, and its picture is
// drawn there.
TEST_F(TreeView, ScrolledRowsSkipClosedBranches) {
  map();
  set("ADDEXPANDED", "YES");
  constexpr int kBranches = 40, kLeaves = 5;
  int last = 0;
  for (int b = 0; b < kBranches; b++) {
    VokSetAttributeId(tree, "ADDBRANCH", last, "b");
    const int branch = last + 1;
    VokSetAttributeId(tree, "DEPTH", branch, "1");
    for (int l = 0; l < kLeaves; l++)
      VokSetAttributeId(tree, "ADDLEAF", branch, "l");
    last = branch + kLeaves;
  }
  ASSERT_EQ(VokGetAttributeIdInt(tree, "DEPTH", last), 2);
  std::vector<int> shown = {0};
  for (int b = 0; b < kBranches; b++) {
    const int branch = 1 + b * (kLeaves + 1);
    shown.push_back(branch);
    if (b % 2) {
      VokSetAttributeId(tree, "STATE", branch, "COLLAPSED");
      continue;
    }
    for (int l = 1; l <= kLeaves; l++)
      shown.push_back(branch + l);
  }
  redraw();
  ASSERT_EQ(voktree::dataOf(tree)->shown, (int)shown.size());
  const int page = bottom / 18;
  for (int top : {0, 1, 7, 50, (int)shown.size() - page}) {
    const double dy = atof(get("DY").c_str());
    char pos[64];
    snprintf(pos, sizeof pos, "%f", 18.0 * top * dy / bottom);
    VokSetAttributeCopy(tree, "POSY", pos);
    vokFnAs<VokScrollCb>(VokFindFunction("vok_tree_scroll"))(tree, 4, 0, 0);
    log().clear();
    button("vok_tree_button", tree, '3', 0, 45, 9, "    3 ");
    EXPECT_EQ(log(), (Log{"right " + std::to_string(shown[top]) + " [    3 ]"})) << top;
    // The top row's picture: a leaf's ball or a branch's folder, at its indent.
    const int id = shown[top];
    const bool leaf = get(("KIND" + std::to_string(id)).c_str()) == "LEAF";
    const int depth = VokGetAttributeIdInt(tree, "DEPTH", id);
    const int x = 2 + 20 * depth, y = bottom - 18;
    if (leaf) {
      EXPECT_EQ(at(x + 5, y + 11), rgb(128, 128, 128)) << top; // IMGLEAF row 4, column 5
    } else if (id) {
      // A folder: IMGEXPANDED and IMGCOLLAPSED have dark edges.
      int dark = 0;
      for (int yy = y; yy < y + 16; yy++)
        for (int xx = x; xx < x + 16; xx++)
          dark += at(xx, yy) == rgb(156, 156, 0);
      EXPECT_GT(dark, 10) << top;
    }
  }
}

} // namespace
