// The colour bar on the headless screen: the layout of cells and preview,
// attributes and their refusals, selection by mouse with the callbacks'
// refusals, colours asked for by double click, the transparency checker,
// batched repaints, and more parts than cells.
#include "tests/controls/ctl_lib_fixture.h"

namespace {
using ctl_test::ControlsTest;
using ctl_test::log;

int selectAnswer = VOK_DEFAULT;
int extendedAnswer = VOK_DEFAULT;
char cellColour[32] = "0 0 255";
bool cellGivesNull = false;

int selectCb(VokElement*, int cell, int which) {
  log().push_back("select " + std::to_string(cell) + " " + std::to_string(which));
  return selectAnswer;
}
char* cellCb(VokElement*, int cell) {
  log().push_back("cell " + std::to_string(cell));
  return cellGivesNull ? nullptr : cellColour;
}
int switchCb(VokElement*, int a, int b) {
  log().push_back("switch " + std::to_string(a) + " " + std::to_string(b));
  return selectAnswer;
}
int extendedCb(VokElement*, int cell) {
  log().push_back("extended " + std::to_string(cell));
  return extendedAnswer;
}

struct ColorbarTest : ControlsTest {
  VokElement* b = nullptr;
  void SetUp() override {
    ControlsTest::SetUp();
    selectAnswer = extendedAnswer = VOK_DEFAULT;
    cellGivesNull = false;
    VokRegisterFunction("t_select", vokFn(selectCb));
    VokRegisterFunction("t_cell", vokFn(cellCb));
    VokRegisterFunction("t_switch", vokFn(switchCb));
    VokRegisterFunction("t_extended", vokFn(extendedCb));
  }
  // 16 cells in 2 columns of 8 on 40 x 180: cells 20 x 20 above a preview
  // of 180 / 9 = 20, squared to x 10..30.
  void make() {
    b = VokCreateColorbar();
    ASSERT_NE(b, nullptr);
    VokSetAttribute(b, "RASTERSIZE", "40x180");
    VokSetAttribute(b, "NUM_PARTS", "2");
    show(b);
    VokSetAttribute(dialog, "SELECT_CB", "t_select");
    VokSetAttribute(dialog, "CELL_CB", "t_cell");
    VokSetAttribute(dialog, "SWITCH_CB", "t_switch");
    VokSetAttribute(dialog, "EXTENDED_CB", "t_extended");
    int w, h;
    clientSize(b, &w, &h);
    ASSERT_EQ(w, 40);
    ASSERT_EQ(h, 180);
    log().clear();
  }
  // A press at canvas coordinates (y upwards).
  int click(int buttonCode, int x, int y, const char* status) {
    return button("colorbar_button", b, buttonCode, 1, x, 179 - y, status);
  }
};

TEST_F(ColorbarTest, CellsStackInColumnsAboveASquaredPreview) {
  make();
  EXPECT_EQ(px(b, 10, 30), 0x000000u);  // cell 0: x 0..20, y 20..40
  EXPECT_EQ(px(b, 10, 170), 0xC0C0C0u); // cell 7: x 0..20, y 160..180 (192 grey)
  EXPECT_EQ(px(b, 30, 30), 0x808080u);  // cell 8, second column
  EXPECT_EQ(px(b, 30, 50), 0xFF0000u);  // cell 9
  EXPECT_EQ(px(b, 30, 170), 0xFFFFFFu); // cell 15
  EXPECT_EQ(px(b, 20, 10), 0x000000u);  // preview: primary 0 inside x 15..25
  EXPECT_EQ(px(b, 5, 10), 0xC0C0C0u);   // left of the squared preview
  // Cell borders: the sunken frame's mid edge over the black outline at
  // the inset x 2; without shadows the outline shows.
  EXPECT_EQ(px(b, 2, 30), 0x808080u);
  VokSetAttribute(b, "SHADOWED", "NO");
  EXPECT_EQ(px(b, 22, 30), 0x000000u);
  EXPECT_EQ(px(b, 23, 30), 0x808080u); // cell 8's grey inside
  // Hit tests exclude the borders.
  EXPECT_EQ(click('1', 20, 30, "  1  "), VOK_IGNORE); // on the line between columns
  EXPECT_EQ(click('1', 30, 50, "  1  "), VOK_DEFAULT);
  EXPECT_STREQ(VokGetAttribute(b, "PRIMARY_CELL"), "9");
  EXPECT_EQ(px(b, 20, 10), 0xFF0000u); // the preview shows the new primary
}

TEST_F(ColorbarTest, AttributeTable) {
  make();
  struct {
    const char *name, *value, *read, *expect;
  } cases[] = {
      {"NUM_CELLS", "8", "SECONDARY_CELL", "7"}, // secondary moves down
      {"NUM_CELLS", "0", "NUM_CELLS", "8"},
      {"NUM_CELLS", "257", "NUM_CELLS", "8"},
      {"NUM_CELLS", "x", "NUM_CELLS", "8"},
      {"NUM_CELLS", "16", "NUM_CELLS", "16"},
      {"PRIMARY_CELL", "0", "PRIMARY_CELL", "0"},
      {"PRIMARY_CELL", "5", "PRIMARY_CELL", "5"},
      {"PRIMARY_CELL", "0", "PRIMARY_CELL", "5"}, // 0 refused
      {"PRIMARY_CELL", "16", "PRIMARY_CELL", "5"},
      {"SECONDARY_CELL", "3", "SECONDARY_CELL", "3"},
      {"NUM_PARTS", "0", "NUM_PARTS", "2"},
      {"NUM_PARTS", "4", "NUM_PARTS", "4"},
      {"ORIENTATION", "HORIZONTAL", "ORIENTATION", "HORIZONTAL"},
      {"ORIENTATION", "diagonal", "ORIENTATION", "VERTICAL"},
      {"SHOW_PREVIEW", "NO", "SHOW_PREVIEW", "NO"},
      {"SHOW_PREVIEW", "NO", "PREVIEW_SIZE", "0"},
      {"SHOW_PREVIEW", "YES", "PREVIEW_SIZE", "-9"},
      {"PREVIEW_SIZE", "12", "PREVIEW_SIZE", "12"},
      {"PREVIEW_SIZE", "-3", "PREVIEW_SIZE", "12"},
      {"SQUARED", "NO", "SQUARED", "NO"},
      {"SHADOWED", "maybe", "SHADOWED", "YES"},
      {"SHOW_SECONDARY", "1", "SHOW_SECONDARY", "YES"},
      {"CELL15", "1 2 3", "CELL15", "1 2 3"},
      {"CELL16", "255 0 0", "CELL16", nullptr},
      {"CELL-1", "255 0 0", "CELL-1", nullptr},
      {"CELL3", "red", "CELL3", "128 128 0"},
      {"TRANSPARENCY", "9 8 7", "TRANSPARENCY", "9 8 7"},
  };
  for (auto& c : cases) {
    VokSetAttribute(b, c.name, c.value);
    const char* got = VokGetAttribute(b, c.read);
    if (c.expect)
      EXPECT_STREQ(got, c.expect) << c.name << " " << c.value;
    else
      EXPECT_EQ(got, nullptr) << c.name << " " << c.value;
  }
  VokElement* fresh = VokCreateColorbar();
  EXPECT_EQ(VokGetAttribute(fresh, "TRANSPARENCY"), nullptr);
  EXPECT_STREQ(VokGetAttribute(fresh, "CELL7"), "192 192 192");
  VokSetAttribute(fresh, "NUM_CELLS", "256");
  EXPECT_STREQ(VokGetAttribute(fresh, "CELL200"), "0 0 0"); // cells past 15 start black
  VokDestroy(fresh);
}

TEST_F(ColorbarTest, SelectionByMouseAndRefusals) {
  make();
  // Left press: SELECT_CB (cell, -1); a refusal keeps the primary.
  selectAnswer = VOK_IGNORE;
  EXPECT_EQ(click('1', 30, 50, "  1  "), VOK_IGNORE);
  EXPECT_STREQ(VokGetAttribute(b, "PRIMARY_CELL"), "0");
  selectAnswer = VOK_DEFAULT;
  EXPECT_EQ(click('1', 30, 50, "  1  "), VOK_DEFAULT);
  EXPECT_STREQ(VokGetAttribute(b, "PRIMARY_CELL"), "9");
  // Right press without the secondary shown: nothing.
  EXPECT_EQ(click('3', 10, 30, "    3"), VOK_IGNORE);
  VokSetAttribute(b, "SHOW_SECONDARY", "YES");
  EXPECT_EQ(click('3', 10, 30, "    3"), VOK_DEFAULT);
  EXPECT_STREQ(VokGetAttribute(b, "SECONDARY_CELL"), "0");
  // Shift and right: EXTENDED_CB, shown secondary or not.
  VokSetAttribute(b, "SHOW_SECONDARY", "NO");
  EXPECT_EQ(click('3', 10, 50, "S   3"), VOK_DEFAULT);
  // Releases and the middle button.
  EXPECT_EQ(button("colorbar_button", b, '1', 0, 30, 129, "  1  "), VOK_IGNORE);
  EXPECT_EQ(click('2', 10, 30, "   2 "), VOK_DEFAULT);
  EXPECT_EQ(log(),
            (std::vector<std::string>{"select 9 -1", "select 9 -1", "select 0 -2", "extended 1"}));
}

TEST_F(ColorbarTest, DoubleClicksAskForColoursAndSwap) {
  make();
  EXPECT_EQ(click('1', 30, 50, "  1  D"), VOK_DEFAULT); // on cell 9
  EXPECT_STREQ(VokGetAttribute(b, "CELL9"), "0 0 255");
  EXPECT_EQ(px(b, 30, 50), 0x0000FFu);
  cellGivesNull = true;
  EXPECT_EQ(click('1', 30, 70, "  1  D"), VOK_DEFAULT); // cell 10 keeps its colour
  EXPECT_STREQ(VokGetAttribute(b, "CELL10"), "0 255 0");
  // On the preview's primary square: the primary cell's colour.
  cellGivesNull = false;
  strcpy(cellColour, "10 20 30");
  EXPECT_EQ(click('1', 20, 10, "  1  D"), VOK_DEFAULT);
  EXPECT_STREQ(VokGetAttribute(b, "CELL0"), "10 20 30");
  // Inside the preview but outside the squares with the secondary shown:
  // SWITCH_CB decides the swap.
  VokSetAttribute(b, "SHOW_SECONDARY", "YES");
  VokSetAttribute(b, "PREVIEW_SIZE", "40");
  VokSetAttribute(b, "SQUARED", "NO");
  // Preview x 0..40, y 0..40: dx = dy = 2 x 30 / 3 + 5 = 25; (30, 30) is in neither square.
  selectAnswer = VOK_IGNORE;
  EXPECT_EQ(click('1', 30, 30, "  1  D"), VOK_IGNORE);
  selectAnswer = VOK_DEFAULT;
  EXPECT_EQ(click('1', 30, 30, "  1  D"), VOK_DEFAULT);
  EXPECT_STREQ(VokGetAttribute(b, "PRIMARY_CELL"), "15");
  EXPECT_STREQ(VokGetAttribute(b, "SECONDARY_CELL"), "0");
  EXPECT_EQ(log(), (std::vector<std::string>{"cell 9", "cell 10", "cell 0", "switch 0 15",
                                             "switch 0 15"}));
}

TEST_F(ColorbarTest, TransparentColourIsAChecker) {
  make();
  VokSetAttribute(b, "TRANSPARENCY", "255 255 255");
  // Cell 15: inset x 22..38, y 162..178, split at (30, 170).
  EXPECT_EQ(px(b, 25, 165), 0xEEEEEEu);
  EXPECT_EQ(px(b, 35, 175), 0xEEEEEEu);
  EXPECT_EQ(px(b, 25, 175), 0xCCCCCCu);
  EXPECT_EQ(px(b, 35, 165), 0xCCCCCCu);
}

TEST_F(ColorbarTest, BufferizeBatchesRepaints) {
  make();
  VokSetAttribute(b, "BUFFERIZE", "YES");
  VokSetAttribute(b, "CELL9", "0 0 255");
  VokSetAttribute(b, "CELL8", "0 255 0");
  vokFnAs<VokCanvasActionCb>(VokFindFunction("colorbar_repaint"))(b, 0, 0);
  EXPECT_EQ(px(b, 30, 50), 0xFF0000u); // nothing repainted yet
  VokSetAttribute(b, "BUFFERIZE", "NO");
  EXPECT_EQ(px(b, 30, 50), 0x0000FFu);
  EXPECT_EQ(px(b, 30, 30), 0x00FF00u);
}

TEST_F(ColorbarTest, MorePartsThanCellsAndOddSizesDrawSafely) {
  make();
  VokSetAttribute(b, "NUM_PARTS", "20"); // more parts than the 16 cells
  VokSetAttribute(b, "NUM_CELLS", "1");
  VokSetAttribute(b, "ORIENTATION", "HORIZONTAL");
  EXPECT_STREQ(VokGetAttribute(b, "NUM_PARTS"), "20");
  for (const char* size : {"1x1", "0x0", "3x500", "500x3"}) {
    VokSetAttribute(b, "RASTERSIZE", size);
    VokLayout(dialog);
    VokApplyPositions(dialog);
    vokFnAs<VokCanvasActionCb>(VokFindFunction("colorbar_repaint"))(b, 0, 0);
    click('1', 0, 0, "  1  D");
    click('3', 1, 1, "S   3");
  }
  SUCCEED();
}

} // namespace
