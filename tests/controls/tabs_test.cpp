// The tabs control on the headless screen: children in a zbox, names for
// children without one, tab lengths and the strip's depth from the font,
// natural sizes for the four sides, VALUE, changes by mouse, keys, scroll
// buttons and the popup menu with TABCHANGE_CB and its refusal.
#include "controls/tabs/tabs_internal.h"
#include "platform/user.h"
#include "tests/controls/ctl_lib_fixture.h"
#include "toolkit/vok_class.h"

namespace {
using ctl_test::ControlsTest;
using ctl_test::log;

int refuse = 0; // TABCHANGE_CB answers -1 while set
int onChange(VokElement*, VokElement* next, VokElement* old) {
  const char* a = VokNameOf(next);
  const char* b = old ? VokNameOf(old) : nullptr;
  log().push_back(std::string("change ") + (a ? a : "?") + " " + (b ? b : "?"));
  return refuse ? VOK_IGNORE : VOK_DEFAULT;
}

struct TabsTest : ControlsTest {
  VokElement* tabs = nullptr;
  std::vector<VokElement*> pages;

  void SetUp() override {
    ControlsTest::SetUp();
    refuse = 0;
    VokRegisterFunction("t_change", vokFn(onChange));
  }
  VokElement* page(const char* name, const char* title, const char* size = "200x100") {
    VokElement* c = VokCreateCanvas(nullptr);
    VokSetAttribute(c, "RASTERSIZE", size);
    if (title) VokSetAttribute(c, "TABTITLE", title);
    if (name) VokSetName(name, c);
    pages.push_back(c);
    return c;
  }
  void makeThree(const char* type = nullptr) {
    // One at a time: the order of a call's arguments is not fixed.
    VokElement* a = page("p0", "One");
    VokElement* b = page("p1", "Two");
    VokElement* c = page("p2", "Three");
    tabs = VokCreateTabs(a, b, c, nullptr);
    ASSERT_NE(tabs, nullptr);
    if (type) VokSetAttribute(tabs, "TABTYPE", type);
  }
  void makeMany(int n, const char* width) {
    std::vector<VokElement*> list;
    for (int i = 0; i < n; i++) {
      std::string name = "m" + std::to_string(i);
      list.push_back(page(name.c_str(), "A rather long title", i == 0 ? "380x40" : "60x40"));
    }
    list.push_back(nullptr);
    tabs = VokCreateTabsArray(list.data());
    ASSERT_NE(tabs, nullptr);
    VokSetAttribute(tabs, "TABSIZE", width);
  }
  VokTabsData* data() const { return (VokTabsData*)(void*)VokGetAttributeLocal(tabs, "TABS_DATA"); }
  int current() const { return data()->current; }
  std::vector<std::string> take() {
    std::vector<std::string> l = log();
    log().clear();
    return l;
  }
  int textWidth(VokElement* e, const char* text) {
    int w = 0;
    VokTextWidth(e, text, &w);
    return w;
  }
  int charHeight(VokElement* e) {
    int h = 0;
    VokCharSize(e, nullptr, &h);
    return h;
  }
  // Left-button press and release at client pixels (y from the top).
  void click(int x, int y) {
    button("voktabs_button_cb", tabs, '1', 1, x, y, "  1  ");
    button("voktabs_button_cb", tabs, '1', 0, x, y, "     ");
  }
  // A point on tab i of a TOP strip, in client pixels.
  void clickTab(int i) {
    VokTabsData* t = data();
    int p = t->current != 0 ? 1 : 0;
    for (int k = t->scroll.first; k < i; k++)
      p += t->items[k].length;
    if (t->scroll.leftStub) p += t->scroll.leftLength;
    click(p + t->items[i].length / 2, t->depth / 2);
  }
};

TEST_F(TabsTest, CreationNamesChildrenAndHoldsThemInAZbox) {
  VokElement* a = page(nullptr, "A");
  VokElement* b = page("given", "B");
  VokElement* c = page(nullptr, "C");
  tabs = VokCreateTabs(a, b, c, nullptr);
  ASSERT_NE(tabs, nullptr);
  EXPECT_STREQ(VokClassNameOf(tabs), "tabs");
  VokElement* zbox = VokNextChild(tabs, nullptr);
  ASSERT_NE(zbox, nullptr);
  EXPECT_STREQ(VokClassNameOf(zbox), "zbox");
  EXPECT_EQ(VokNextChild(zbox, nullptr), a);
  EXPECT_EQ(VokNextBrother(a), b);
  EXPECT_EQ(VokNextBrother(b), c);
  EXPECT_STREQ(VokNameOf(a), "##$$@TABSNAME0");
  EXPECT_STREQ(VokNameOf(b), "given");
  EXPECT_STREQ(VokNameOf(c), "##$$@TABSNAME1");
  EXPECT_EQ(data()->count, 3);
  const char* const handlers[][2] = {
      {"ACTION", "voktabs_repaint_cb"},       {"MAP_CB", "voktabs_map_cb"},
      {"RESIZE_CB", "voktabs_resize_cb"},     {"BUTTON_CB", "voktabs_button_cb"},
      {"GETFOCUS_CB", "voktabs_getfocus_cb"}, {"KILLFOCUS_CB", "voktabs_killfocus_cb"},
      {"K_ANY", "voktabs_k_any_cb"}};
  for (auto& h : handlers) {
    EXPECT_STREQ(VokGetAttributeLocal(tabs, h[0]), h[1]) << h[0];
    EXPECT_NE(VokFindFunction(h[1]), nullptr) << h[1];
  }
  EXPECT_NE(VokFindFunction("voktabs_popup_menu"), nullptr);
  EXPECT_EQ(element("voktabs_getfocus_cb", tabs), VOK_DEFAULT);
  // ACTION is always the repaint handler.
  VokSetAttribute(tabs, "ACTION", "other");
  EXPECT_STREQ(VokGetAttributeLocal(tabs, "ACTION"), "voktabs_repaint_cb");
  // Destroyed before it was ever mapped: nothing to kill but the record.
  VokDestroy(tabs);
  tabs = nullptr;
}

TEST_F(TabsTest, LengthsDepthAndNaturalSizeAlongTheTop) {
  makeThree();
  show(tabs);
  VokTabsData* t = data();
  const int ch = charHeight(pages[0]);
  ASSERT_GT(ch, 0);
  EXPECT_EQ(t->depth, ch + 7);
  // The current tab 0 is first: +2; tab 1 is next to it: +1; tab 2: +2.
  const int extra[] = {2, 1, 2};
  const char* titles[] = {"One", "Two", "Three"};
  int total = 0;
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(t->items[i].length, textWidth(pages[(size_t)i], titles[i]) + 20 + extra[i]) << i;
    total += t->items[i].length;
  }
  EXPECT_EQ(t->total, total);
  EXPECT_EQ(vokElementNaturalWidth(tabs), 200 + 20);
  EXPECT_EQ(vokElementNaturalHeight(tabs), 100 + t->depth + 20);
  // The zbox, and so the shown child, sits 10 pixels in, below the strip.
  RECT outer{}, inner{};
  GetWindowRect(window(tabs), &outer);
  GetWindowRect(window(pages[0]), &inner);
  EXPECT_EQ(inner.left - outer.left, 10);
  EXPECT_EQ(inner.top - outer.top, t->depth + 10);
  // The middle tab current: +3, its neighbours +1.
  VokSetAttribute(tabs, "VALUE", "p1");
  VokLayout(dialog);
  EXPECT_EQ(t->items[1].length, textWidth(pages[1], "Two") + 23);
  EXPECT_EQ(t->items[0].length, textWidth(pages[0], "One") + 21);
  EXPECT_EQ(t->items[2].length, textWidth(pages[2], "Three") + 21);
}

TEST_F(TabsTest, NaturalSizesOfTheFourSides) {
  struct Row {
    const char* type;
    int sideways;
    int childX, childY; // with S the depth
  } rows[] = {{"TOP", 0, 10, 1}, {"BOTTOM", 0, 10, 10}, {"LEFT", 1, 1, 10}, {"RIGHT", 1, 10, 10}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    makeThree(r.type);
    show(tabs);
    VokTabsData* t = data();
    const int S = t->depth, ch = charHeight(pages[0]);
    if (r.sideways) {
      EXPECT_GE(S, 52);
      EXPECT_EQ(vokElementNaturalWidth(tabs), 200 + S + 20);
      EXPECT_EQ(vokElementNaturalHeight(tabs), 120);
      EXPECT_EQ(t->items[1].length, 1 + 4 + ch);
    } else {
      EXPECT_EQ(S, ch + 7);
      EXPECT_EQ(vokElementNaturalWidth(tabs), 220);
      EXPECT_EQ(vokElementNaturalHeight(tabs), 100 + S + 20);
    }
    RECT outer{}, inner{};
    GetWindowRect(window(tabs), &outer);
    GetWindowRect(window(pages[0]), &inner);
    EXPECT_EQ(inner.left - outer.left, r.childX == 1 ? S + 10 : r.childX);
    EXPECT_EQ(inner.top - outer.top, r.childY == 1 ? S + 10 : r.childY);
    VokDestroy(dialog);
    dialog = nullptr;
    pages.clear();
  }
  // Unknown types are TOP.
  makeThree("DIAGONAL");
  EXPECT_EQ(data()->type, kTabsTop);
  VokDestroy(tabs);
}

TEST_F(TabsTest, MissingTitlesAndSizesAreFilledIn) {
  VokElement* a = page("a", "Alpha");
  VokElement* b = page("b", nullptr);
  tabs = VokCreateTabs(a, b, nullptr);
  show(tabs);
  EXPECT_STREQ(VokGetAttribute(b, "TABTITLE"), "   ");
  EXPECT_STREQ(VokGetAttribute(a, "TABSIZE"), "0");
  // TABSIZE widens a tab whose title is shorter.
  VokSetAttribute(a, "TABSIZE", "150");
  VokLayout(dialog);
  EXPECT_EQ(data()->items[0].length, 150 + 22);
}

TEST_F(TabsTest, ValueShowsAChildWithoutTheCallback) {
  makeThree();
  show(tabs);
  VokSetAttribute(dialog, "TABCHANGE_CB", "t_change");
  VokSetAttribute(tabs, "VALUE", "p2");
  EXPECT_EQ(current(), 2);
  EXPECT_STREQ(VokGetAttribute(tabs, "VALUE"), "p2");
  EXPECT_TRUE(take().empty());
  bvTestPump();
  EXPECT_TRUE(IsWindowVisible(window(pages[2])));
  EXPECT_FALSE(IsWindowVisible(window(pages[0])));
  // Names that are no child, and NULL, change nothing.
  VokElement* stranger = page("stranger", "X");
  VokSetAttribute(tabs, "VALUE", "stranger");
  VokSetAttribute(tabs, "VALUE", "nobody");
  VokSetAttribute(tabs, "VALUE", nullptr);
  EXPECT_EQ(current(), 2);
  EXPECT_STREQ(VokGetAttribute(tabs, "VALUE"), "p2");
  VokDestroy(stranger);
}

TEST_F(TabsTest, ClickingATabAsksTheApplication) {
  makeThree();
  show(tabs);
  VokSetAttribute(dialog, "TABCHANGE_CB", "t_change");
  clickTab(2);
  EXPECT_EQ(current(), 2);
  EXPECT_EQ(take(), (std::vector<std::string>{"change p2 p0"}));
  EXPECT_STREQ(VokGetAttribute(tabs, "VALUE"), "p2");
  // A click on the current tab asks nothing.
  clickTab(2);
  EXPECT_TRUE(take().empty());
  // Refused by the callback: the press asks, and so does the release,
  // since no scroll button press is pending.
  refuse = 1;
  clickTab(1);
  EXPECT_EQ(current(), 2);
  EXPECT_EQ(take(), (std::vector<std::string>{"change p1 p2", "change p1 p2"}));
  EXPECT_STREQ(VokGetAttribute(tabs, "VALUE"), "p2");
  refuse = 0;
  // Refused by the child itself, without asking.
  VokSetAttribute(pages[0], "ACTIVE", "NO");
  clickTab(0);
  EXPECT_EQ(current(), 2);
  EXPECT_TRUE(take().empty());
  // Other buttons, and points off the strip, do nothing.
  button("voktabs_button_cb", tabs, '3', 1, 5, data()->depth / 2, "    3 ");
  click(5, data()->depth + 30);
  EXPECT_EQ(current(), 2);
}

TEST_F(TabsTest, ArrowKeysByOrientation) {
  makeThree();
  show(tabs);
  VokSetAttribute(dialog, "TABCHANGE_CB", "t_change");
  struct Step {
    int key, result, current;
  } top[] = {{K_RIGHT, VOK_IGNORE, 1}, {K_RIGHT, VOK_IGNORE, 2}, {K_RIGHT, VOK_IGNORE, 0},
             {K_LEFT, VOK_IGNORE, 2},  {K_DOWN, VOK_PASS_ON, 2}, {'a', VOK_PASS_ON, 2}};
  for (const Step& s : top) {
    EXPECT_EQ(vokFnAs<VokIntCb>(VokFindFunction("voktabs_k_any_cb"))(tabs, s.key), s.result);
    EXPECT_EQ(current(), s.current) << s.key;
  }
  EXPECT_EQ(take().size(), 4u);
  // Refused changes still use the key.
  VokSetAttribute(pages[0], "ACTIVE", "NO");
  EXPECT_EQ(vokFnAs<VokIntCb>(VokFindFunction("voktabs_k_any_cb"))(tabs, K_RIGHT), VOK_IGNORE);
  EXPECT_EQ(current(), 2);
  // A key of another element is passed on.
  EXPECT_EQ(vokFnAs<VokIntCb>(VokFindFunction("voktabs_k_any_cb"))(pages[0], K_RIGHT), VOK_PASS_ON);
  VokSetAttribute(tabs, "TABTYPE", "LEFT");
  EXPECT_EQ(vokFnAs<VokIntCb>(VokFindFunction("voktabs_k_any_cb"))(tabs, K_RIGHT), VOK_PASS_ON);
  EXPECT_EQ(vokFnAs<VokIntCb>(VokFindFunction("voktabs_k_any_cb"))(tabs, K_UP), VOK_IGNORE);
  EXPECT_EQ(current(), 1);
  EXPECT_EQ(vokFnAs<VokIntCb>(VokFindFunction("voktabs_k_any_cb"))(tabs, K_DOWN), VOK_IGNORE);
  EXPECT_EQ(current(), 2);
}

TEST_F(TabsTest, LongTitlesScrollWithStubsAndButtons) {
  makeMany(10, "120");
  show(tabs);
  VokTabsData* t = data();
  ASSERT_EQ(t->width, 400);
  EXPECT_EQ(t->scroll.scrolling, 1);
  EXPECT_EQ(t->scroll.first, 0);
  EXPECT_EQ(t->scroll.rightStub, 1);
  // Walk through every tab with the keys: the current one is always shown.
  for (int k = 0; k < 12; k++) {
    vokFnAs<VokIntCb>(VokFindFunction("voktabs_k_any_cb"))(tabs, K_RIGHT);
    const VoktabsScroll& s = t->scroll;
    EXPECT_LE(s.first, t->current);
    EXPECT_GE(s.last, t->current);
    EXPECT_EQ(s.leftStub, s.first > 0 ? 1 : 0);
  }
}

TEST_F(TabsTest, ScrollButtonsActOnlyWhenPressAndReleaseAgree) {
  makeMany(10, "120");
  show(tabs);
  VokTabsData* t = data();
  ASSERT_EQ(t->scroll.scrolling, 1);
  const int y = t->depth / 2; // on the strip, inside the buttons' 17 rows
  const int next = 400 - 8, menu = 400 - 25, prev = 400 - 42;
  click(next, y);
  EXPECT_EQ(current(), 1);
  click(prev, y);
  EXPECT_EQ(current(), 0);
  click(prev, y); // wraps to the last
  EXPECT_EQ(current(), 9);
  button("voktabs_button_cb", tabs, '1', 1, next, y, "  1  ");
  button("voktabs_button_cb", tabs, '1', 0, prev, y, "     ");
  EXPECT_EQ(current(), 9);
  EXPECT_EQ(t->buttonState, 0);
  // The menu button opens the titles; keys chosen in advance pick the third.
  for (int k = 0; k < 3; k++)
    bvTestKeyPress(VK_DOWN);
  bvTestKeyPress(VK_RETURN);
  click(menu, y);
  EXPECT_EQ(current(), 2);
  // Escape chooses nothing.
  bvTestKeyPress(VK_ESCAPE);
  click(menu, y);
  EXPECT_EQ(current(), 2);
}

TEST_F(TabsTest, MenuItemsCarryTheirIndex) {
  makeThree();
  show(tabs);
  VokSetAttribute(dialog, "TABCHANGE_CB", "t_change");
  VokElement* item = VokCreateItem("Three", "voktabs_popup_menu");
  VokSetAttribute(item, "VOKTABS_ID", "   2");
  VokSetAttributeRaw(item, "TABS_DATA", data());
  auto choose = vokFnAs<VokIntCb>(VokFindFunction("voktabs_popup_menu"));
  choose(item, 0);
  EXPECT_EQ(current(), 2);
  EXPECT_EQ(take(), (std::vector<std::string>{"change p2 p0"}));
  choose(item, 1); // the current child: nothing
  EXPECT_TRUE(take().empty());
  VokSetAttribute(item, "VOKTABS_ID", "x");
  VokSetAttribute(item, "VOKTABS_ID", "   0");
  VokSetAttribute(pages[0], "ACTIVE", "NO");
  choose(item, 0);
  EXPECT_EQ(current(), 2);
  VokDestroy(item);
}

TEST_F(TabsTest, FontsAndColoursAreKept) {
  makeThree();
  VokSetAttribute(tabs, "WIN_FONT", "Courier:12");
  VokSetAttribute(tabs, "FONT_ACTIVE", "NOT_A_FONT_NAME");
  VokSetAttribute(tabs, "BGCOLOR", "100 50 0");
  VokSetAttribute(tabs, "FGCOLOR", "0 0 255");
  VokTabsData* t = data();
  EXPECT_STREQ(t->font, "Courier:12");
  EXPECT_EQ(t->activeFont, nullptr);
  EXPECT_EQ(t->background, 0x643200);
  EXPECT_EQ(t->light, 0xFFCD9B);
  EXPECT_EQ(t->dark, 0x000000);
  EXPECT_EQ(t->mid, 0x321900);
  EXPECT_EQ(t->text, 0x0000FF);
  VokSetAttribute(tabs, "FONT", "HELVETICA_NORMAL_8");
  ASSERT_NE(t->font, nullptr);
  EXPECT_STRNE(t->font, "Courier:12");
  VokSetAttribute(tabs, "WIN_FONT", nullptr);
  EXPECT_EQ(t->font, nullptr);
  show(tabs);
  // The first map keeps a colour set before it.
  EXPECT_EQ(t->background, 0x643200);
}

} // namespace
