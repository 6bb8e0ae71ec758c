// Pixels of the matrix: grid, titles with raised and sunken frames, marked
// cells, texts, DRAW_CB, inactive lines and the focus frame.
#include "matrix_fixture.h"

using namespace matrix_test;

namespace {

const std::uint32_t kWhite = 0xFFFFFF, kFrame = 0x646464, kGrey = 0x666666, kDialog = 0xC0C0C0;

int drawCode = VOK_DEFAULT;
int drawCb(VokElement*, int, int, int, int, int, int) {
  return drawCode;
}

struct MatrixDraw : MatrixTest {
  // Pixels in the rectangle (window coordinates) that are not 'colour'.
  int others(int x1, int y1, int x2, int y2, std::uint32_t colour) {
    int n = 0;
    for (int y = y1; y <= y2; y++)
      for (int x = x1; x <= x2; x++)
        n += wpx(x, y) != colour;
    return n;
  }
  int count(int x1, int y1, int x2, int y2, std::uint32_t colour) {
    int n = 0;
    for (int y = y1; y <= y2; y++)
      for (int x = x1; x <= x2; x++)
        n += wpx(x, y) == colour;
    return n;
  }
  void repaint() {
    vokFnAs<VokCanvasActionCb>(VokFindFunction("vok_matrix_repaint"))(matrix, 0, 0);
  }
  int w(int i) { return rec(matrix)->columns.sizes[i]; }
  int h(int i) { return rec(matrix)->lines.sizes[i]; }
};

} // namespace

TEST_F(MatrixDraw, GridLinesInTheFrameColourAndEmptySpaceInTheDialogs) {
  make(2, 2, "500x200", "BGCOLOR=\"255 255 255\"");
  showMatrix();
  repaint();
  const int w1 = w(0), h1 = h(0);
  EXPECT_EQ(wpx(w1 - 1, h1 / 2), kFrame);
  EXPECT_EQ(wpx(w1 / 2, h1 - 1), kFrame);
  EXPECT_EQ(wpx(w1 + w(1) - 1, h1 / 2), kFrame);
  // Cell 2:2 (the focus frame is on 1:1): white inside its grid lines.
  EXPECT_EQ(others(w1, h1, w1 + w(1) - 2, h1 + h(1) - 2, kWhite), 0);
  // Beyond the last column and below the last line: the dialog's colour.
  EXPECT_EQ(wpx(w1 + w(1) + 5, 5), kDialog);
  EXPECT_EQ(wpx(5, h1 + h(1) + 5), kDialog);
  set("FRAMECOLOR", "10 20 30");
  repaint();
  EXPECT_EQ(wpx(w1 - 1, h1 / 2), 0x0A141Eu);
}

TEST_F(MatrixDraw, TitlesAreRaisedAndSunkenWhenMarked) {
  make(3, 2, "500x200", "BGCOLOR=\"255 255 255\", MARK_MODE=LIN");
  set("1:0", "a");
  set("2:0", "b");
  set("0:1", "c");
  showMatrix();
  repaint();
  VokMatrixData* m = rec(matrix);
  const int tw = m->columns.titleSize, th = m->lines.titleSize;
  const int y2 = th + h(0) + 2; // inside line 2's title
  const int top2 = th + h(0);
  EXPECT_EQ(wpx(0, y2), kWhite); // raised: light left and top edges
  EXPECT_EQ(wpx(tw / 2, top2), kWhite);
  EXPECT_EQ(wpx(tw / 2, top2 + h(1) - 1), kGrey); // dark bottom edge
  EXPECT_EQ(wpx(tw - 1, y2), kFrame);             // separator line over the right edge
  EXPECT_EQ(wpx(tw - 2, y2), kDialog);            // title background
  set("MARKED", "L010");
  repaint();
  EXPECT_EQ(m->lines.marked[1], 1);
  EXPECT_EQ(wpx(0, y2), kGrey); // sunken: dark left and top edges
  EXPECT_EQ(wpx(tw / 2, top2), kGrey);
  // The marked line's title background is the dialog's colour times 0.8.
  EXPECT_EQ(wpx(tw - 2, y2), 0x999999u);
  EXPECT_EQ(wpx(0, th + 2), kWhite); // line 1 stays raised
  EXPECT_EQ(get("MARKED"), "L010");
}

TEST_F(MatrixDraw, MarkedCellsAreDarkerOnlyWithAMarkMode) {
  make(2, 2, "500x200", "BGCOLOR=\"255 255 255\"");
  showMatrix();
  set("MARKED", "1000");
  repaint();
  EXPECT_EQ(wpx(5, 5), kWhite); // MARK_MODE NO: factor 1
  set("MARK_MODE", "CELL");
  set("MARKED", "1001");
  repaint();
  EXPECT_EQ(get("MARKED"), "1001");
  EXPECT_EQ(wpx(5, 5), 0xCCCCCCu);
  EXPECT_EQ(wpx(w(0) + 5, 5), kWhite);
  EXPECT_EQ(wpx(w(0) + 5, h(0) + 5), 0xCCCCCCu);
}

TEST_F(MatrixDraw, TextsDrawUnlessDrawCbTakesTheCell) {
  make(2, 2, "500x200", "BGCOLOR=\"255 255 255\", FGCOLOR=\"0 0 255\"");
  set("2:2", "WWWW");
  showMatrix();
  repaint();
  const int x1 = w(0), y1 = h(0), x2 = w(0) + w(1) - 2, y2 = h(0) + h(1) - 2;
  EXPECT_GT(count(x1, y1, x2, y2, 0x0000FF), 5);
  VokRegisterFunction("t_draw", vokFn(drawCb));
  set("DRAW_CB", "t_draw");
  drawCode = VOK_DEFAULT;
  repaint();
  EXPECT_EQ(others(x1, y1, x2, y2, kWhite), 0);
  drawCode = VOK_IGNORE;
  repaint();
  EXPECT_GT(count(x1, y1, x2, y2, 0x0000FF), 5);
  set("ACTIVELIN2", "NO");
  EXPECT_EQ(count(x1, y1, x2, y2, 0x0000FF), 0);
  EXPECT_GT(count(x1, y1, x2, y2, kGrey), 5);
}

TEST_F(MatrixDraw, CellColoursByCellLineAndColumn) {
  make(3, 3, "500x200", "BGCOLOR=\"255 255 255\"");
  showMatrix();
  set("BGCOLOR*:2", "0 255 0");
  set("BGCOLOR2:*", "255 0 0");
  set("BGCOLOR3:3", "0 0 255");
  repaint();
  const int x2 = w(0) + 5, x3 = w(0) + w(1) + 5;
  const int y1 = 5, y2 = h(0) + 5, y3 = h(0) + h(1) + 5;
  EXPECT_EQ(wpx(5, y1), kWhite);
  EXPECT_EQ(wpx(x2, y1), 0x00FF00u);
  EXPECT_EQ(wpx(x2, y2), 0xFF0000u); // the line wins over the column
  EXPECT_EQ(wpx(x3, y3), 0x0000FFu); // the cell wins over both
  EXPECT_EQ(get("BGCOLOR2:2"), "255 0 0");
  EXPECT_EQ(get("BGCOLOR1:1"), "255 255 255");
}

TEST_F(MatrixDraw, FocusFrameComesAndGoesWithTheKeyboardFocus) {
  make(2, 2, "500x200", "BGCOLOR=\"255 255 255\", FGCOLOR=\"0 0 0\"");
  showMatrix();
  focus();
  repaint();
  ASSERT_EQ(rec(matrix)->hasFocus, 1);
  EXPECT_EQ(wpx(0, 0), 0x000000u);
  EXPECT_EQ(wpx(1, 1), kWhite);
  EXPECT_EQ(wpx(2, 2), 0x000000u);
  set("FOCUS_CELL", "2:2");
  EXPECT_EQ(wpx(0, 0), kWhite);
  EXPECT_EQ(wpx(w(0), h(0)), 0x000000u);
  set("HIDEFOCUS", "yes");
  repaint();
  EXPECT_EQ(wpx(w(0), h(0)), kWhite);
}

// The whole block drawn at once (backgrounds, then texts, then grid lines)
// gives the very picture of the cell-by-cell drawing, which any DRAW_CB
// brings back; DRAW_CB returning -1 leaves every cell as it would be.
TEST_F(MatrixDraw, BlockDrawnAtOnceMatchesCellByCell) {
  struct Case {
    const char* what;
    const char* attributes;
    const char* marked;
  };
  const Case cases[] = {
      {"one colour", "BGCOLOR=\"255 255 255\"", nullptr},
      {"looks, marks, hidden and inactive",
       "BGCOLOR=\"255 255 255\", \"BGCOLOR2:*\"=\"200 0 0\", \"BGCOLOR*:3\"=\"0 200 0\", "
       "\"BGCOLOR4:4\"=\"0 0 200\", \"FGCOLOR3:2\"=\"255 255 0\", ALIGNMENT1=ALEFT, "
       "ALIGNMENT2=ARIGHT, WIDTH4=0, HEIGHT6=0, ACTIVELIN7=NO, MARK_MODE=CELL",
       "0000001100000000010000000000000000000011"},
  };
  VokRegisterFunction("t_draw", vokFn(drawCb));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    make(8, 5, "400x200", k.attributes);
    VokSetAttribute(matrix, "0:1", "Wide title");
    VokSetAttribute(matrix, "1:0", "L1");
    showMatrix();
    for (int l = 1; l <= 8; l++)
      for (int c = 1; c <= 5; c++)
        VokSetAttributeLinColFormat(matrix, "", l, c, l == 5 && c == 1 ? "a\nb" : "t%d.%d", l, c);
    if (k.marked) set("MARKED", k.marked);
    drawCode = VOK_IGNORE;
    VokSetAttribute(matrix, "DRAW_CB", nullptr);
    repaint();
    const HWND hwnd = window(matrix);
    RECT r{};
    GetClientRect(hwnd, &r);
    std::vector<std::uint32_t> atOnce, oneByOne;
    for (int y = 0; y < r.bottom; y++)
      for (int x = 0; x < r.right; x++)
        atOnce.push_back(wpx(x, y));
    VokSetAttribute(matrix, "DRAW_CB", "t_draw");
    repaint();
    for (int y = 0; y < r.bottom; y++)
      for (int x = 0; x < r.right; x++)
        oneByOne.push_back(wpx(x, y));
    ASSERT_GT(atOnce.size(), 0u);
    int differ = 0;
    for (size_t i = 0; i < atOnce.size(); i++)
      differ += atOnce[i] != oneByOne[i];
    EXPECT_EQ(differ, 0);
    // Both pictures hold texts: not just backgrounds and grid.
    EXPECT_GT(count(0, 0, r.right - 1, r.bottom - 1, 0x000000), 20);
    VokSetAttribute(matrix, "DRAW_CB", nullptr);
  }
}

namespace {

int drawCalls = 0;
int countingDrawCb(VokElement*, int, int, int, int, int, int) {
  drawCalls++;
  return VOK_IGNORE;
}

struct MatrixScrollPicture : MatrixDraw {
  std::vector<std::uint32_t> shot() {
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(bvTestWindowPixels(window(matrix), true, &px, &w, &h));
    EXPECT_GT(w * h, 0);
    return px;
  }
  static int differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); i++)
      n += a[i] != b[i];
    return n;
  }
  // A matrix of varied sizes, looks and marks, its last line and column
  // cut by the window's edges, with the keyboard focus.
  void build(const char* extra, bool focused = true) {
    make(60, 14, "430x233",
         "BGCOLOR=\"255 255 255\", \"BGCOLOR3:*\"=\"250 220 200\", \"BGCOLOR*:4\"=\"200 230 250\", "
         "\"FGCOLOR6:2\"=\"0 0 200\", ALIGNMENT2=ALEFT, ALIGNMENT3=ACENTER, WIDTH5=0, "
         "WIDTH3=50, HEIGHT4=0, HEIGHT7=20, ACTIVELIN9=NO, MARK_MODE=CELL");
    if (extra) VokSetAttributes(matrix, extra);
    VokSetAttribute(matrix, "0:1", "Wide title here");
    VokSetAttribute(matrix, "0:2", "B");
    for (int l = 1; l <= 60; l++)
      VokSetAttributeLinColFormat(matrix, "", l, 0, "L%d", l);
    showMatrix();
    for (int l = 1; l <= 60; l++)
      for (int c = 1; c <= 14; c++)
        VokSetAttributeLinColFormat(matrix, "", l, c, l == 8 && c == 2 ? "a\nb" : "t%d.%d", l, c);
    // Marked cells, the focus cell 2:3 among them.
    set("MARKED", std::string(60 * 14, '0')
                      .replace(0, 1, "1")
                      .replace(16, 1, "1")
                      .replace(20, 3, "111")
                      .c_str());
    set("FOCUS_CELL", "2:3");
    if (focused) focus();
    repaint();
  }
};

} // namespace

// Scrolling moves the part of the picture that stays and draws only what
// comes into view; the window then shows exactly what a full redraw shows,
// after a line, a column, a page and jumps, by scroll bar and keys.
TEST_F(MatrixScrollPicture, PictureAfterScrollsEqualsAFullRedraw) {
  struct Step {
    const char* what;
    int code;        // scroll-bar code, or 0
    int key;         // key, or 0
    const char* pos; // POSX or POSY for a thumb, or null
    bool fewerDrawn; // drew fewer cells than a full redraw
  };
  const Step steps[] = {
      {"line down", 2, 0, nullptr, true},
      {"line down again", 2, 0, nullptr, true},
      {"over the hidden line", 2, 0, nullptr, true},
      {"line up", 1, 0, nullptr, true},
      {"column right", 9, 0, nullptr, true},
      {"column right over the hidden one", 9, 0, nullptr, true},
      {"column left", 8, 0, nullptr, true},
      {"page down", 4, 0, nullptr, false},
      {"page up", 3, 0, nullptr, false},
      {"page right", 7, 0, nullptr, false},
      {"page left", 6, 0, nullptr, false},
      {"thumb dragged a little", 12, 0, "0.05", true},
      {"thumb dragged back", 12, 0, "0.02", true},
      {"thumb to the end", 12, 0, "1.0", false},
      {"thumb to the top", 5, 0, "0", false},
      {"horizontal thumb dragged", 11, 0, "0.3", false},
      {"horizontal thumb home", 10, 0, "0", false},
  };
  VokRegisterFunction("t_countdraw", vokFn(countingDrawCb));
  // Without the keyboard focus no frame is drawn again over the marked
  // focus cell once the frame's removal painted it.
  struct Setting {
    const char* extra;
    bool focused;
  };
  for (const Setting& setting :
       {Setting{"", true}, Setting{"DRAW_CB=t_countdraw", true}, Setting{"", false}}) {
    const char* extra = setting.extra;
    SCOPED_TRACE(std::string(extra) + (setting.focused ? " focused" : " unfocused"));
    build(extra, setting.focused);
    drawCalls = 0;
    repaint();
    const int fullDraws = drawCalls;
    VokMatrixData* m = rec(matrix);
    for (const Step& s : steps) {
      SCOPED_TRACE(s.what);
      const int firstL = m->lines.first, firstC = m->columns.first;
      if (s.pos) set(s.code == 10 || s.code == 11 ? "POSX" : "POSY", s.pos);
      drawCalls = 0;
      scroll(s.code);
      const int drawn = drawCalls;
      ASSERT_TRUE(m->lines.first != firstL || m->columns.first != firstC) << "did not move";
      const std::vector<std::uint32_t> moved = shot();
      repaint();
      const std::vector<std::uint32_t> full = shot();
      ASSERT_EQ(moved.size(), full.size());
      int differ = 0;
      for (size_t i = 0; i < moved.size(); i++)
        differ += moved[i] != full[i];
      EXPECT_EQ(differ, 0);
      if (*extra && s.fewerDrawn) {
        EXPECT_LT(drawn, fullDraws / 2);
      }
    }
  }
}

// Keys move the focus with the view: Down at the bottom edge steps the cut
// last line into view, Up at the top brings one line back; each leaves the
// picture of a full redraw, focus frame included.
TEST_F(MatrixScrollPicture, KeysThatScrollLeaveTheFullPicture) {
  build(nullptr);
  VokMatrixData* m = rec(matrix);
  int scrolled = 0;
  for (int i = 0; i < 16; i++) {
    const int first = m->lines.first;
    keyOn(K_DOWN);
    scrolled += m->lines.first != first;
    const std::vector<std::uint32_t> moved = shot();
    repaint();
    EXPECT_EQ(differing(moved, shot()), 0) << "after Down " << i + 1;
  }
  EXPECT_GT(scrolled, 2);
  for (int i = 0; i < 4; i++)
    keyOn(K_RIGHT);
  for (int i = 0; i < 20; i++) {
    const int first = m->lines.first;
    keyOn(K_UP);
    scrolled += m->lines.first != first;
    const std::vector<std::uint32_t> moved = shot();
    repaint();
    EXPECT_EQ(differing(moved, shot()), 0) << "after Up " << i + 1;
  }
  EXPECT_EQ(m->lines.first, 0);
}

// The focus frame moving on and off a cell of two text lines (they run to
// its edges), and on past it, leaves the picture a full redraw gives, with
// no scroll between.
TEST_F(MatrixScrollPicture, FocusFrameOverAMultiLineCellLeavesTheFullPicture) {
  build(nullptr);
  VokMatrixData* m = rec(matrix);
  set("FOCUS_CELL", "7:2");
  repaint();
  const int first = m->lines.first;
  const int keys[] = {K_DOWN, K_DOWN, K_UP, K_RIGHT, K_LEFT, K_LEFT, K_RIGHT, K_UP, K_UP};
  int i = 0;
  for (int k : keys) {
    const std::string before = get("FOCUS_CELL");
    keyOn(k);
    const std::vector<std::uint32_t> moved = shot();
    repaint();
    EXPECT_EQ(differing(moved, shot()), 0)
        << "key " << ++i << " from " << before << " to " << get("FOCUS_CELL");
  }
  EXPECT_EQ(first, m->lines.first) << "a key scrolled";
}
