// The rename field opens on the row as drawn, inside the canvas, whether F2
// or a double click on the name opens it, and covers the drawn name: its
// size on the screen, and the pixels the name had.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/controls/tree_fixture.h"
#include "toolkit/vok_element.h"
#include "toolkit/vok_keys.h"

namespace {
using tree_test::TreeTest;

struct TreeRenameScrolled : TreeTest {
  int keyPress(int code) { return vokFnAs<VokIntCb>(VokFindFunction("vok_tree_key"))(tree, code); }
  // Opens the field for the focus node the way named.
  void open(const char* way) {
    VokTreeData* t = voktree::dataOf(tree);
    if (way[0] == 'F') {
      keyPress(K_F2);
    } else {
      // On the drawn name of the focus row.
      const int x = 20 * t->nodes[t->focus]->depth + 2 + 16 + 6;
      button("vok_tree_button", tree, '1', 1, x, bottom + 1 - (t->focusRow + 5), "  1  D");
    }
    VokFlushEvents();
  }
  void close() {
    VokTreeData* t = voktree::dataOf(tree);
    vokFnAs<VokTextCb>(VokFindFunction("vok_tree_textcb"))(t->renameField, K_ESC,
                                                           const_cast<char*>(""));
    VokFlushEvents();
  }
  // The tree's pixels of one colour inside a rectangle of its window.
  int count(std::uint32_t colour, const RECT& r) {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(bvTestWindowPixels(window(tree), true, &pixels, &w, &h));
    int n = 0;
    for (int y = std::max(0, (int)r.top); y < std::min(h, (int)r.bottom); y++)
      for (int x = std::max(0, (int)r.left); x < std::min(w, (int)r.right); x++)
        n += pixels[(size_t)y * w + x] == colour;
    return n;
  }
  // The field's rectangle in the tree's window coordinates.
  RECT fieldRect() {
    VokElement* field = voktree::dataOf(tree)->renameField;
    RECT r{};
    HWND f = vokwinWindowOf(field);
    EXPECT_NE(f, nullptr);
    if (!f) return r;
    GetWindowRect(f, &r);
    MapWindowPoints(nullptr, vokwinWindowOf(tree), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
};

TEST_F(TreeRenameScrolled, TheFieldOpensOnTheDrawnRow) {
  map();
  for (int i = 0; i < 60; i++)
    set("ADDLEAF0", "folha");
  set("SHOWRENAME", "YES");
  set("REDRAW", "YES");
  const char* ways[] = {"F2", "double click"};
  const int scrolls[] = {K_PGDN, K_END};
  for (int s : scrolls) {
    keyPress(s);
    // The drawing brings the focus into view; the next one draws it there.
    set("REDRAW", "YES");
    set("REDRAW", "YES");
    ASSERT_GT(atof(get("POSY").c_str()), 0.0) << "the tree did not scroll";
    VokTreeData* t = voktree::dataOf(tree);
    const int row = t->focusRow; // drawn, y upwards
    ASSERT_GE(row, 0);
    ASSERT_LE(row, bottom);
    for (const char* way : ways) {
      SCOPED_TRACE(way);
      open(way);
      ASSERT_STREQ(VokGetAttribute(t->renameField, "VISIBLE"), "YES");
      const RECT r = fieldRect();
      // The drawn row spans y = row - 1 .. row + 16 upwards.
      EXPECT_EQ(r.top, bottom - row - 16) << "the field is not on its row";
      EXPECT_GE(r.left, 0);
      EXPECT_LE(r.right, right + 1) << "the field runs out of the canvas";
      EXPECT_GT(r.right - r.left, 0) << "the field has no width";
      EXPECT_EQ(r.bottom - r.top, 18);
      close();
      ASSERT_STREQ(VokGetAttribute(t->renameField, "VISIBLE"), "NO");
    }
  }
}

TEST_F(TreeRenameScrolled, TheFieldCoversTheDrawnName) {
  const struct {
    const char* size;
    const char* name;
    bool narrow; // the field stops at the canvas's right side
  } rows[] = {
      {"300x200", "folha", false},
      {"120x200", "uma folha de nome comprido", true},
  };
  const char* ways[] = {"F2", "double click"};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.size);
    set("ADDLEAF0", row.name);
    set("SHOWRENAME", "YES");
    set("COLOR1", "0 0 255"); // the marked name shows on a blue box
    set("VALUE", "1");
    map(row.size);
    const int w = right + 1;
    set("REDRAW", "YES");
    VokTreeData* t = voktree::dataOf(tree);
    ASSERT_EQ(t->focus, 1);
    // The row of the marked name as drawn, y downwards.
    const int x = 20 * 1 + 2, top = bottom - t->focusRow - 16;
    const std::uint32_t blue = 0x0000FF;
    ASSERT_GT(count(blue, RECT{0, top, w, top + 18}), 0) << "the marked name is not drawn";
    int tw = 0, th = 0;
    rzActivate(t->buffer);
    rzTextSize(row.name, &tw, &th);
    rzActivate(nullptr);
    ASSERT_GT(tw, 0);
    // A name wider than the canvas leaves the field at its right side.
    const int width = row.narrow ? right - x - 16 : tw + 42;
    ASSERT_EQ(row.narrow, right < x + tw + 58);
    const RECT rowRect{0, top, x + 16 + width, top + 18};
    for (const char* way : ways) {
      SCOPED_TRACE(way);
      open(way);
      ASSERT_STREQ(VokGetAttribute(t->renameField, "VISIBLE"), "YES");
      const RECT r = fieldRect();
      EXPECT_EQ(r.left, x + 16);
      EXPECT_EQ(r.top, top);
      EXPECT_EQ(r.right - r.left, width);
      EXPECT_EQ(r.bottom - r.top, 18);
      // Nothing of the drawn name shows beside or under the field.
      EXPECT_EQ(count(blue, rowRect), 0);
      // The field shows the name on its own white ground.
      std::vector<std::uint32_t> field;
      int fw = 0, fh = 0;
      ASSERT_TRUE(bvTestWindowPixels(vokwinWindowOf(t->renameField), true, &field, &fw, &fh));
      ASSERT_GT(fw * fh, 0);
      int white = 0, ink = 0;
      for (std::uint32_t p : field) {
        white += p == 0xFFFFFF;
        ink += (p & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p >> 16) < 0x80;
      }
      EXPECT_GT(white, fw * fh / 2) << "the field's ground is not white";
      EXPECT_GT(ink, 10) << "the field shows no text";
      close();
      ASSERT_STREQ(VokGetAttribute(t->renameField, "VISIBLE"), "NO");
      EXPECT_GT(count(blue, rowRect), 0) << "the name is not drawn again";
    }
    VokDestroy(dialog);
    dialog = nullptr;
    tree = VokCreateTree();
    ASSERT_NE(tree, nullptr);
  }
}

} // namespace
