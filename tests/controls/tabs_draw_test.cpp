// Pixels of the tabs control: the page's bevel, the current tab joined to
// the page on each of the four sides, grey titles of disabled children,
// titles kept inside their tabs, the scroll buttons (one against an ASCII
// picture) and the jagged edges of a tab that is cut.
#include <functional>

#include "controls/tabs/tabs_internal.h"
#include "tests/controls/ctl_lib_fixture.h"
#include "toolkit/vok_class.h"

namespace {
using ctl_test::ControlsTest;

// Frame colours of "200 180 160": light white, dark (72, 52, 32), mid
// (136, 116, 96); the page is the background itself.
constexpr std::uint32_t kBg = 0xC8B4A0, kLight = 0xFFFFFF, kDark = 0x483420, kMid = 0x887460;
constexpr std::uint32_t kGrey = 0x808080;

struct TabsDrawTest : ControlsTest {
  VokElement* tabs = nullptr;
  std::vector<VokElement*> pages;

  VokElement* page(const char* title, const char* size = "240x80") {
    VokElement* c = VokCreateCanvas(nullptr);
    VokSetAttribute(c, "RASTERSIZE", size);
    VokSetAttribute(c, "TABTITLE", title);
    pages.push_back(c);
    return c;
  }
  void make(const char* type, int current = 0) {
    VokElement* a = page("One");
    VokElement* b = page("Two");
    VokElement* c = page("Three");
    tabs = VokCreateTabs(a, b, c, nullptr);
    VokSetAttribute(tabs, "TABTYPE", type);
    show(tabs, "200 180 160");
    if (current) VokSetAttribute(tabs, "VALUE", VokNameOf(pages[(size_t)current]));
  }
  VokTabsData* data() const { return (VokTabsData*)(void*)VokGetAttributeLocal(tabs, "TABS_DATA"); }
  // Canvas point of a strip point, worked out here on its own.
  void at(int p, int q, int* x, int* y) const {
    const VokTabsData* t = data();
    const int W = t->width, H = t->height, S = t->depth;
    switch (t->type) {
    case kTabsTop: *x = p, *y = H - S - 1 + q; break;
    case kTabsBottom: *x = p, *y = S - 1 - q; break;
    case kTabsLeft: *x = S - 1 - q, *y = H - 1 - p; break;
    default: *x = W - S - 1 + q, *y = H - 1 - p; break;
    }
  }
  std::uint32_t strip(int p, int q) const {
    int x, y;
    at(p, q, &x, &y);
    return px(tabs, x, y);
  }
};

TEST_F(TabsDrawTest, TopPageEdgesAndTheCurrentFirstTab) {
  make("TOP");
  VokTabsData* t = data();
  const int W = t->width, H = t->height, S = t->depth, l0 = t->items[0].length;
  // The page's lower edge dark with mid above it, its right edge the same
  // turned, its left edge light.
  EXPECT_EQ(px(tabs, W / 2, 0), kDark);
  EXPECT_EQ(px(tabs, W / 2, 1), kMid);
  EXPECT_EQ(px(tabs, W - 1, 5), kDark);
  EXPECT_EQ(px(tabs, W - 2, 5), kMid);
  EXPECT_EQ(px(tabs, 0, 5), kLight);
  EXPECT_EQ(px(tabs, 5, 5), kBg);
  // The strip-side edge runs from the end of the current tab 0 only.
  const int y = H - S - 2;
  EXPECT_EQ(px(tabs, 0, y), kLight); // the left edge's top
  for (int x = 1; x <= l0 - 2; x++)
    ASSERT_EQ(px(tabs, x, y), kBg) << x;
  for (int x = l0 - 1; x < W; x++)
    ASSERT_EQ(px(tabs, x, y), kLight) << x;
  // The current tab is one row deeper than the others: its outer edge is at
  // H - 2, theirs at H - 3 with the surroundings above.
  EXPECT_EQ(px(tabs, l0 / 2, H - 2), kLight);
  EXPECT_EQ(px(tabs, l0 + 10, H - 3), kLight);
  EXPECT_EQ(px(tabs, l0 + 10, H - 2), kBg);
  // Cut corners: the corner pixel is background, the diagonal light.
  EXPECT_EQ(px(tabs, 0, H - 2), kBg);
  EXPECT_EQ(px(tabs, 1, H - 3), kLight);
}

TEST_F(TabsDrawTest, TheCurrentTabIsJoinedToThePageOnEachSide) {
  struct Row {
    const char* type;
    std::uint32_t edge; // the page's strip-side edge colour
  } rows[] = {{"TOP", kLight}, {"BOTTOM", kDark}, {"LEFT", kLight}, {"RIGHT", kDark}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    make(r.type, 1);
    VokTabsData* t = data();
    ASSERT_EQ(t->current, 1);
    ASSERT_EQ(t->scroll.scrolling, 0);
    const int l0 = t->items[0].length, l1 = t->items[1].length;
    // Under the current tab (from l0 + 1 to l0 + l1 - 2): no edge.
    for (int p = l0 + 1; p <= l0 + l1 - 2; p++)
      ASSERT_EQ(strip(p, -1), kBg) << p;
    // Before it and after it: the edge.
    for (int p = 1; p < l0; p++)
      ASSERT_EQ(strip(p, -1), r.edge) << p;
    for (int p = l0 + l1; p < l0 + l1 + t->items[2].length; p++)
      ASSERT_EQ(strip(p, -1), r.edge) << p;
    // The current tab's sides run down to the page, the others' stop a row
    // short: at the base row the neighbour's side is background.
    EXPECT_NE(strip(l0, 0), kBg);
    VokDestroy(dialog);
    dialog = nullptr;
    pages.clear();
  }
}

TEST_F(TabsDrawTest, DisabledTitlesAreGrey) {
  VokElement* a = page("One");
  VokElement* b = page("Disabled");
  VokElement* c = page("Three");
  VokSetAttribute(b, "ACTIVE", "NO");
  tabs = VokCreateTabs(a, b, c, nullptr);
  show(tabs, "200 180 160");
  VokTabsData* t = data();
  const int l0 = t->items[0].length, l1 = t->items[1].length, l2 = t->items[2].length;
  auto count = [&](int from, int to, std::uint32_t colour) {
    int n = 0;
    for (int p = from; p <= to; p++)
      for (int q = 0; q < t->depth; q++)
        n += strip(p, q) == colour;
    return n;
  };
  EXPECT_GT(count(l0 + 2, l0 + l1 - 3, kGrey), 5);
  EXPECT_EQ(count(l0 + 2, l0 + l1 - 3, 0x000000), 0);
  EXPECT_GT(count(2, l0 - 3, 0x000000), 5);
  EXPECT_EQ(count(2, l0 - 3, kGrey), 0);
  EXPECT_EQ(count(l0 + l1 + 2, l0 + l1 + l2 - 3, kGrey), 0);
  // Still grey when it is made current by VALUE.
  VokSetAttribute(tabs, "VALUE", VokNameOf(b));
  EXPECT_GT(count(l0 + 2, l0 + l1 - 3, kGrey), 5);
  // No title pixel lies on or beside a tab's side edge.
  for (int edge : {0, l0, l0 + l1, l0 + l1 + l2 - 1})
    for (int q = 0; q < t->depth; q++)
      for (int p = edge > 0 ? edge - 1 : 0; p <= edge + 1; p++)
        ASSERT_NE(strip(p, q), 0x000000u) << p << " " << q;
}

TEST_F(TabsDrawTest, ScrollButtonsAtTheEndOfTheStrip) {
  std::vector<VokElement*> list;
  for (int i = 0; i < 8; i++)
    list.push_back(page("A long title"));
  list.push_back(nullptr);
  tabs = VokCreateTabsArray(list.data());
  VokSetAttribute(tabs, "TABSIZE", "100");
  show(tabs, "200 180 160");
  VokTabsData* t = data();
  ASSERT_EQ(t->scroll.scrolling, 1);
  const int W = t->width, H = t->height, S = t->depth;
  // The block of three ends at the strip's end when the stubs take the rest.
  const int x = t->scroll.leftLength + t->scroll.rightLength + 7 + [&] {
    int s = 0;
    for (int i = t->scroll.first; i <= t->scroll.last; i++)
      s += t->items[i].length;
    return s;
  }();
  EXPECT_EQ(x, W - 51);
  const int y = H - S;
  // The previous button, '#' where the pixel is black: tip at (4, 8), base
  // from (12, 4) to (12, 12); the rising outline steps two pixels a row.
  EXPECT_EQ(ascii(tabs, 0x000000, x, y, x + 16, y + 16), ".................\n"
                                                         ".................\n"
                                                         ".................\n"
                                                         ".................\n"
                                                         "...........##....\n"
                                                         ".........####....\n"
                                                         ".......######....\n"
                                                         ".....########....\n"
                                                         "....#########....\n"
                                                         "......#######....\n"
                                                         "........#####....\n"
                                                         "..........###....\n"
                                                         "............#....\n"
                                                         ".................\n"
                                                         ".................\n"
                                                         ".................\n"
                                                         ".................\n");
  // The next button points the other way.
  EXPECT_EQ(px(tabs, x + 34 + 12, y + 8), 0x000000u);
  EXPECT_EQ(px(tabs, x + 34 + 4, y + 8), 0x000000u);
  EXPECT_EQ(px(tabs, x + 34 + 4, y + 11), 0x000000u);
  EXPECT_EQ(px(tabs, x + 34 + 12, y + 11), kBg);
  // The menu button's three small squares in mid, and each box's bevel.
  for (int k = 0; k < 3; k++)
    EXPECT_EQ(px(tabs, x + 19 + 5 * k, y + 7), kMid) << k;
  EXPECT_EQ(px(tabs, x + 17 + 8, y + 16), kLight); // upper edge
  EXPECT_EQ(px(tabs, x + 17 + 8, y), kDark);       // lower edge
  EXPECT_EQ(px(tabs, x + 17 + 8, y + 1), kMid);
  // The block's outer corners are cut.
  EXPECT_EQ(px(tabs, x + 50, y + 16), kBg);
  EXPECT_EQ(px(tabs, x, y), kBg);
  // A right stub marks the hidden tabs.
  EXPECT_EQ(t->scroll.rightStub, 1);
}

TEST_F(TabsDrawTest, ACutTabHasJaggedSides) {
  VokElement* a = page("Short");
  VokElement* b = page("Very long");
  VokElement* c = page("Short");
  VokSetAttribute(b, "TABSIZE", "1000");
  tabs = VokCreateTabs(a, b, c, nullptr);
  show(tabs, "200 180 160");
  VokSetAttribute(tabs, "VALUE", VokNameOf(b));
  VokTabsData* t = data();
  ASSERT_EQ(t->scroll.cut, 1);
  ASSERT_EQ(t->scroll.first, 1);
  ASSERT_EQ(t->scroll.last, 1);
  EXPECT_EQ(t->scroll.remainder, t->width - 58);
  const int p2 = t->scroll.remainder - 1, k = (t->depth - 1) / 5;
  ASSERT_GE(k, 2);
  // Trailing side: fifths in place, one left, in place, one right, in place.
  EXPECT_EQ(strip(p2, k / 2), kDark);
  EXPECT_EQ(strip(p2 - 1, k + k / 2 + 1), kDark);
  EXPECT_EQ(strip(p2, k + k / 2 + 1), kMid);
  EXPECT_EQ(strip(p2, 2 * k + k / 2 + 1), kDark);
  EXPECT_EQ(strip(p2 + 1, 3 * k + k / 2 + 1), kDark);
  EXPECT_EQ(strip(p2, 3 * k + k / 2 + 1), kMid);
  // The page's strip edge runs on after the cut tab.
  EXPECT_EQ(strip(p2 + 3, -1), kLight);
}

// A repaint that finds nothing changed copies the picture it drew last; one
// after any change of what the picture is drawn from must give the pixels
// of a picture drawn anew. Each change follows a repaint that left the
// previous look's picture behind.
TEST_F(TabsDrawTest, KeptPictureDrawsAsAFreshPicture) {
  std::vector<VokElement*> list;
  const char* titles[] = {"One", "Second page", "Three", "Four", "Fifth and longest", "Six"};
  for (const char* title : titles)
    list.push_back(page(title, "200x60"));
  list.push_back(nullptr);
  tabs = VokCreateTabsArray(list.data());
  show(tabs, "200 180 160");
  auto repaint = [&] {
    vokFnAs<VokCanvasActionCb>(VokFindFunction("voktabs_repaint_cb"))(tabs, 0, 0);
  };
  auto relayout = [&] {
    VokLayout(dialog);
    VokApplyPositions(dialog);
  };
  auto value = [&](int i) { VokSetAttribute(tabs, "VALUE", VokNameOf(pages[(size_t)i])); };
  struct Step {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"first picture", [] {}},
      {"second tab", [&] { value(1); }},
      {"a title", [&] { VokSetAttribute(pages[0], "TABTITLE", "Uno"); }},
      {"a disabled tab", [&] { VokSetAttribute(pages[0], "ACTIVE", "NO"); }},
      {"text colour", [&] { VokSetAttribute(tabs, "FGCOLOR", "0 0 255"); }},
      {"background", [&] { VokSetAttribute(tabs, "BGCOLOR", "100 50 0"); }},
      {"surroundings", [&] { VokSetAttribute(dialog, "BGCOLOR", "10 200 30"); }},
      {"strip font", [&] { VokSetAttribute(tabs, "WIN_FONT", "Courier::12"); }},
      {"toolkit font",
       [&] {
         VokSetAttribute(tabs, "WIN_FONT", nullptr);
         VokSetAttribute(tabs, "FONT", "HELVETICA_BOLD_10");
       }},
      {"active font", [&] { VokSetAttribute(tabs, "WIN_FONT_ACTIVE", "Times New Roman:BOLD:14"); }},
      {"inactive font", [&] { VokSetAttribute(tabs, "FONT_INACTIVE", "COURIER_ITALIC_8"); }},
      {"narrower pages, scrolling",
       [&] {
         for (VokElement* p : pages)
           VokSetAttribute(p, "RASTERSIZE", "120x60");
         relayout();
       }},
      {"a later tab while scrolling", [&] { value(4); }},
      {"the last tab", [&] { value(5); }},
      {"bottom", [&] { VokSetAttribute(tabs, "TABTYPE", "BOTTOM"); }},
      {"left", [&] { VokSetAttribute(tabs, "TABTYPE", "LEFT"); }},
      {"right", [&] { VokSetAttribute(tabs, "TABTYPE", "RIGHT"); }},
      {"right, first tab", [&] { value(0); }},
      {"top again, wider",
       [&] {
         VokSetAttribute(tabs, "TABTYPE", "TOP");
         for (VokElement* p : pages)
           VokSetAttribute(p, "RASTERSIZE", "400x60");
         relayout();
       }},
  };
  std::vector<std::uint32_t> kept, fresh, before;
  int w = 0, h = 0;
  for (Step& step : steps) {
    before = fresh;
    step.change();
    repaint();
    ASSERT_TRUE(bvTestWindowPixels(window(tabs), true, &kept, &w, &h)) << step.what;
    vokctlSetDrawCache(0);
    repaint();
    vokctlSetDrawCache(1);
    ASSERT_TRUE(bvTestWindowPixels(window(tabs), true, &fresh, &w, &h)) << step.what;
    ASSERT_GT(w * h, 0) << step.what;
    EXPECT_EQ(kept, fresh) << step.what;
    EXPECT_NE(fresh, before) << step.what; // each step shows something new
    repaint();                             // keeps this look's picture for the next change
  }
  // Nothing changed: the kept picture is shown again as it was.
  repaint();
  ASSERT_TRUE(bvTestWindowPixels(window(tabs), true, &kept, &w, &h));
  EXPECT_EQ(kept, fresh);
}

} // namespace
