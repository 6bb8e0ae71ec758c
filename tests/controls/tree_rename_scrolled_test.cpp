// The rename field of a scrolled tree opens on the row as drawn, inside
// the canvas, whether F2 or a double click on the name opens it.
#include "tests/controls/tree_fixture.h"
#include "toolkit/vok_element.h"
#include "toolkit/vok_keys.h"

namespace {
using tree_test::TreeTest;

struct TreeRenameScrolled : TreeTest {
  int bottom = 0, right = 0;
  void map() {
    set("RASTERSIZE", "300x200");
    set("SCROLLBAR", "NO");
    show(tree);
    int w, h;
    clientSize(tree, &w, &h);
    bottom = h - 1;
    right = w - 1;
  }
  int keyPress(int code) { return vokFnAs<VokIntCb>(VokFindFunction("vok_tree_key"))(tree, code); }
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
      if (way[0] == 'F') {
        keyPress(K_F2);
      } else {
        // On the drawn name of the focus row.
        const int x = 20 * t->nodes[t->focus]->depth + 2 + 16 + 6;
        button("vok_tree_button", tree, '1', 1, x, bottom + 1 - (row + 5), "  1  D");
      }
      VokFlushEvents();
      ASSERT_STREQ(VokGetAttribute(t->renameField, "VISIBLE"), "YES");
      const RECT r = fieldRect();
      // The drawn row spans y = row - 1 .. row + 16 upwards.
      EXPECT_EQ(r.top, bottom - row - 16) << "the field is not on its row";
      EXPECT_GE(r.left, 0);
      EXPECT_LE(r.right, right + 1) << "the field runs out of the canvas";
      vokFnAs<VokTextCb>(VokFindFunction("vok_tree_textcb"))(t->renameField, K_ESC,
                                                             const_cast<char*>("folha"));
      ASSERT_STREQ(VokGetAttribute(t->renameField, "VISIBLE"), "NO");
    }
  }
}

} // namespace
