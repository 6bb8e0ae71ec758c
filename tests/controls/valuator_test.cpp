// The valuator on the headless screen: attributes and their clamping, the
// handle drawn where the value puts it, mouse, wheel and keys with the
// callbacks they raise, focus, the inactive state, and the guarded cases
// (an empty range, a canvas too small for its groove, no type).
#include <cmath>

#include "tests/controls/ctl_lib_fixture.h"

namespace {
using ctl_test::ControlsTest;
using ctl_test::log;

constexpr std::uint32_t kWhite = 0xFFFFFF, kBg = 0xC0C0C0, kMid = 0x808080, kDark = 0x404040;

struct ValuatorTest : ControlsTest {
  VokElement* v = nullptr;
  void make(const char* type = "HORIZONTAL") {
    v = VokCreateValuator(type);
    ASSERT_NE(v, nullptr);
    show(v);
    record();
  }
  double value() const { return VokGetAttributeFloat(v, "VALUE"); }
  int press(int x, int y) { return button("vokvaluator_button", v, '1', 1, x, y, "  1  "); }
  int release(int x, int y) { return button("vokvaluator_button", v, '1', 0, x, y, "  1  "); }
  std::vector<std::string> take() {
    std::vector<std::string> l = log();
    log().clear();
    return l;
  }
};

TEST_F(ValuatorTest, CreationStoresTypeSizeAndHandlers) {
  make();
  EXPECT_STREQ(VokClassNameOf(v), "val");
  EXPECT_STREQ(VokGetAttribute(v, "TYPE"), "HORIZONTAL");
  EXPECT_STREQ(VokGetAttribute(v, "RASTERSIZE"), "124x28");
  EXPECT_STREQ(VokGetAttribute(v, "EXPAND"), "NO");
  int w, h;
  clientSize(v, &w, &h);
  EXPECT_EQ(w, 124);
  EXPECT_EQ(h, 28);
  const char* const handlers[][2] = {
      {"RESIZE_CB", "vokvaluator_resize"},     {"ACTION", "vokvaluator_repaint"},
      {"BUTTON_CB", "vokvaluator_button"},     {"MOTION_CB", "vokvaluator_motion"},
      {"GETFOCUS_CB", "vokvaluator_getfocus"}, {"KILLFOCUS_CB", "vokvaluator_killfocus"},
      {"WHEEL_CB", "vokvaluator_wheel"},       {"KEYPRESS_CB", "vokvaluator_keypress"}};
  for (auto& h2 : handlers) {
    EXPECT_STREQ(VokGetAttribute(v, h2[0]), h2[1]);
    EXPECT_NE(VokFindFunction(h2[1]), nullptr);
  }
  VokElement* vert = VokCreateValuator("VERTICAL");
  EXPECT_STREQ(VokGetAttribute(vert, "RASTERSIZE"), "28x124");
  VokSetAttribute(vert, "TYPE", nullptr); // NULL is not "VERTICAL"
  EXPECT_STREQ(VokGetAttribute(vert, "TYPE"), "HORIZONTAL");
  VokDestroy(vert);
}

struct AttrCase {
  const char* name;
  const char* value;
  const char* expectValue; // VALUE read afterwards
};

TEST_F(ValuatorTest, AttributeTable) {
  make();
  const AttrCase cases[] = {
      {"VALUE", "0.25", "0.250000"},   {"VALUE", "5", "1.000000"},     // clamped to MAX 1
      {"VALUE", "-3", "0.000000"},     {"VALUE", nullptr, "0.000000"}, // NULL gives 0
      {"VALUE", "abc", "0.000000"},    {"VALUE", "nan", "0.000000"},   // no number, NaN: min
      {"VALUE", "0.8", "0.800000"},    {"MAX", "0.5", "0.500000"},     // range shrinks
      {"MAX", nullptr, "0.500000"}, // NULL gives 1; the value stays
      {"MIN", "2", "1.000000"},     // MIN above MAX: MAX wins
      {"MIN", nullptr, "1.000000"},    {"VALUE", "inf", "1.000000"},
      {"VALUE", "-1e300", "0.000000"},
  };
  for (const AttrCase& c : cases) {
    VokSetAttribute(v, c.name, c.value);
    EXPECT_STREQ(VokGetAttribute(v, "VALUE"), c.expectValue)
        << c.name << " " << (c.value ? c.value : "NULL");
  }
}

TEST_F(ValuatorTest, HandlePositionFollowsTheValue) {
  make();
  // Handle frame from e - 12 to e + 11: its light left edge at x = e - 12.
  VokSetAttribute(v, "VALUE", "0");
  EXPECT_EQ(px(v, 1, 14), kWhite);
  EXPECT_EQ(px(v, 0, 14), kBg);
  EXPECT_EQ(px(v, 24, 14), kDark); // right edge of the frame at e + 11 = 24
  VokSetAttribute(v, "VALUE", "1");
  EXPECT_EQ(px(v, 99, 14), kWhite);
  EXPECT_EQ(px(v, 1, 14), kBg);
  EXPECT_EQ(px(v, 122, 14), kDark);
  VokSetAttribute(v, "VALUE", "0.5");
  EXPECT_EQ(px(v, 50, 14), kWhite); // e = 98 * 0.5 + 13 = 62
  // The grip is an etched vertical line at x = e: dark at e - 1, light at e.
  EXPECT_EQ(px(v, 61, 10), kDark);
  EXPECT_EQ(px(v, 62, 10), kWhite);
  // The groove shows left of the handle: its sunken top edge is mid.
  EXPECT_EQ(px(v, 20, 15), kMid);
}

TEST_F(ValuatorTest, VerticalHandleAndTicks) {
  v = VokCreateValuator("VERTICAL");
  VokSetAttribute(v, "SHOWTICKS", "3");
  show(v);
  // Ticks at y = 13, 62 and 111: etched rows, light at y, dark at y + 1.
  std::string col;
  for (int y = 0; y < 124; y++)
    if (px(v, 2, y) == kWhite) col += std::to_string(y) + " ";
  EXPECT_EQ(col, "13 62 111 ");
  VokSetAttribute(v, "SHOWTICKS", "2");
  col.clear();
  for (int y = 0; y < 124; y++)
    if (px(v, 2, y) == kWhite) col += std::to_string(y) + " ";
  EXPECT_EQ(col, "");
  // K_HOME puts the handle at the top: f = 111, frame top at f + 11 = 122.
  key("vokvaluator_keypress", v, K_HOME, 1);
  EXPECT_EQ(px(v, 14, 122), kWhite);
  key("vokvaluator_keypress", v, K_END, 1);
  EXPECT_EQ(px(v, 14, 24), kWhite); // f = 13: top edge at 24
  EXPECT_EQ(px(v, 14, 122), kBg);
}

TEST_F(ValuatorTest, PointerMapsTheGrooveToTheRange) {
  make();
  struct {
    int x;
    const char* value;
  } cases[] = {{12, "0.000000"}, {112, "1.000000"}, {62, "0.500000"},
               {0, "0.000000"},  {500, "1.000000"}, {-40, "0.000000"}};
  for (auto& c : cases) {
    press(c.x, 5);
    EXPECT_STREQ(VokGetAttribute(v, "VALUE"), c.value) << c.x;
    release(c.x, 5);
  }
  // Vertical: y from the top, h - y - 13 over h - 24.
  VokSetAttribute(v, "TYPE", "VERTICAL");
  VokSetAttribute(v, "RASTERSIZE", "28x124");
  VokLayout(dialog);
  VokApplyPositions(dialog);
  int w, h;
  clientSize(v, &w, &h);
  ASSERT_EQ(h, 124);
  press(5, 111);
  EXPECT_STREQ(VokGetAttribute(v, "VALUE"), "0.000000");
  press(5, 11);
  EXPECT_STREQ(VokGetAttribute(v, "VALUE"), "1.000000");
}

TEST_F(ValuatorTest, DragRaisesPressMovesAndRelease) {
  make();
  press(12, 5);
  motion("vokvaluator_motion", v, 62, 5, "  1  ");
  motion("vokvaluator_motion", v, 80, 5, "     "); // button not held: nothing
  release(90, 5);
  motion("vokvaluator_motion", v, 100, 5, "  1  "); // no drag: nothing
  release(90, 5);                                   // no press: ignored
  EXPECT_EQ(take(),
            (std::vector<std::string>{"press 0.000000", "move 0.500000", "release 0.500000"}));
  // Other buttons do nothing.
  button("vokvaluator_button", v, '3', 1, 100, 5, "    3");
  button("vokvaluator_button", v, '2', 1, 100, 5, "   2 ");
  EXPECT_TRUE(take().empty());
  EXPECT_STREQ(VokGetAttribute(v, "VALUE"), "0.500000");
}

TEST_F(ValuatorTest, KeysStepAndHeldKeysRepeat) {
  make();
  key("vokvaluator_keypress", v, K_UP, 1);
  key("vokvaluator_keypress", v, K_UP, 1);
  key("vokvaluator_keypress", v, K_UP, 0);
  EXPECT_EQ(take(),
            (std::vector<std::string>{"press 0.010000", "move 0.020000", "release 0.020000"}));
  struct {
    int code;
    const char* value;
  } cases[] = {{K_PGUP, "0.120000"}, {K_RIGHT, "0.130000"}, {K_LEFT, "0.120000"},
               {K_DOWN, "0.110000"}, {K_PGDN, "0.010000"},  {K_DOWN, "0.000000"},
               {K_DOWN, "0.000000"}, {K_HOME, "1.000000"},  {K_END, "0.000000"},
               {K_PGUP, "0.100000"}, {K_PGDN, "0.000000"}};
  for (auto& c : cases) {
    key("vokvaluator_keypress", v, c.code, 1);
    key("vokvaluator_keypress", v, c.code, 0);
    EXPECT_STREQ(VokGetAttribute(v, "VALUE"), c.value) << c.code;
  }
  take();
  // Other keys are ignored.
  key("vokvaluator_keypress", v, K_TAB, 1);
  key("vokvaluator_keypress", v, 'a', 1);
  EXPECT_TRUE(take().empty());
}

TEST_F(ValuatorTest, WheelStepsAndSnapsToTheMinimum) {
  make();
  VokSetAttribute(v, "VALUE", "0.015");
  wheel("vokvaluator_wheel", v, -1);
  EXPECT_STREQ(VokGetAttribute(v, "VALUE"), "0.000000"); // 0.005 snaps to 0
  wheel("vokvaluator_wheel", v, 3);
  EXPECT_STREQ(VokGetAttribute(v, "VALUE"), "0.030000");
  EXPECT_EQ(take(), (std::vector<std::string>{"press 0.000000", "release 0.000000",
                                              "press 0.030000", "release 0.030000"}));
  // Wheel on a wider range: step x (max - min).
  VokSetAttribute(v, "MAX", "200");
  VokSetAttribute(v, "STEP", "0.1");
  wheel("vokvaluator_wheel", v, 2);
  EXPECT_NEAR(value(), 40.03, 1e-4);
}

TEST_F(ValuatorTest, FocusRectangleComesAndGoes) {
  make();
  std::vector<std::uint32_t> before, focused, after;
  int w, h;
  // A shown dialog may have given the valuator the focus already.
  element("vokvaluator_killfocus", v);
  ASSERT_TRUE(bvTestWindowPixels(window(v), true, &before, &w, &h));
  EXPECT_EQ(element("vokvaluator_getfocus", v), VOK_DEFAULT);
  ASSERT_TRUE(bvTestWindowPixels(window(v), true, &focused, &w, &h));
  EXPECT_NE(focused[0], before[0]); // the dotted frame starts at the corner
  EXPECT_EQ(focused[14 * w + 62], before[14 * w + 62]);
  EXPECT_EQ(element("vokvaluator_killfocus", v), VOK_DEFAULT);
  ASSERT_TRUE(bvTestWindowPixels(window(v), true, &after, &w, &h));
  EXPECT_EQ(after, before);
}

TEST_F(ValuatorTest, InactiveRefusesFocusAndInput) {
  make();
  VokSetAttribute(v, "VALUE", "0");
  VokSetAttribute(v, "ACTIVE", "NO");
  EXPECT_EQ(element("vokvaluator_getfocus", v), VOK_IGNORE);
  press(112, 5);
  key("vokvaluator_keypress", v, K_HOME, 1);
  wheel("vokvaluator_wheel", v, 5);
  EXPECT_STREQ(VokGetAttribute(v, "VALUE"), "0.000000");
  EXPECT_TRUE(take().empty());
  // The handle's light edge is drawn in the mid colour.
  EXPECT_EQ(px(v, 1, 14), kMid);
  VokSetAttribute(v, "ACTIVE", "YES");
  EXPECT_EQ(px(v, 1, 14), kWhite);
}

TEST_F(ValuatorTest, MapReadsRangeAndValueFromAttributes) {
  v = VokCreateValuator("HORIZONTAL");
  VokElement* box = VokCreateHbox(v, nullptr);
  VokSetAttribute(box, "MIN", "10"); // inherited by the valuator
  VokSetAttribute(box, "MAX", "20");
  VokSetAttributeRawCopy(v, "VALUE", "15");
  show(box);
  EXPECT_STREQ(VokGetAttribute(v, "VALUE"), "15.000000");
  press(12, 5);
  EXPECT_STREQ(VokGetAttribute(v, "VALUE"), "10.000000");
  press(112, 5);
  EXPECT_STREQ(VokGetAttribute(v, "VALUE"), "20.000000");
}

TEST_F(ValuatorTest, EmptyRangeAndTinyCanvasStayDefined) {
  make();
  VokSetAttribute(v, "MIN", "0.5");
  VokSetAttribute(v, "MAX", "0.5");
  EXPECT_STREQ(VokGetAttribute(v, "VALUE"), "0.500000");
  // The handle sits at the minimum end; no NaN reaches the drawing.
  EXPECT_EQ(px(v, 1, 14), kWhite);
  press(80, 5);
  wheel("vokvaluator_wheel", v, 1);
  key("vokvaluator_keypress", v, K_UP, 1);
  EXPECT_STREQ(VokGetAttribute(v, "VALUE"), "0.500000");
  VokSetAttribute(v, "MIN", "0");
  VokSetAttribute(v, "MAX", "1");
  // A canvas exactly 24 wide has a groove of no length; 0 x 0 has nothing.
  for (const char* size : {"24x28", "1x1", "0x0"}) {
    VokSetAttribute(v, "RASTERSIZE", size);
    VokLayout(dialog);
    VokApplyPositions(dialog);
    press(13, 5);
    EXPECT_TRUE(std::isfinite(value())) << size;
    press(11, 5);
    EXPECT_STREQ(VokGetAttribute(v, "VALUE"), "0.000000") << size;
    vokFnAs<VokCanvasActionCb>(VokFindFunction("vokvaluator_repaint"))(v, 0, 0);
  }
}

TEST_F(ValuatorTest, WithoutTypeNothingIsDrawnOrDragged) {
  v = VokCreateValuator(nullptr);
  VokSetAttribute(v, "RASTERSIZE", "124x28");
  show(v);
  record();
  EXPECT_EQ(VokGetAttribute(v, "TYPE"), nullptr);
  press(112, 5);
  EXPECT_STREQ(VokGetAttribute(v, "VALUE"), "0.000000");
  EXPECT_TRUE(take().empty());
  VokSetAttribute(v, "TYPE", "HORIZONTAL");
  press(112, 5);
  EXPECT_STREQ(VokGetAttribute(v, "VALUE"), "1.000000");
}

TEST_F(ValuatorTest, GetterBufferIsSharedAndOtherNamesPassThrough) {
  make();
  VokElement* other = VokCreateValuator("HORIZONTAL");
  VokSetAttribute(v, "VALUE", "0.5");
  VokSetAttribute(other, "VALUE", "0.25");
  const char* a = VokGetAttribute(v, "VALUE");
  EXPECT_STREQ(a, "0.500000");
  const char* b = VokGetAttribute(other, "VALUE");
  EXPECT_EQ(a, b); // one buffer, valid until the next read
  EXPECT_STREQ(b, "0.250000");
  VokSetAttribute(v, "STEP", "0.2");
  EXPECT_STREQ(VokGetAttribute(v, "STEP"), "0.2"); // toolkit default answers
  VokDestroy(other);
}

TEST_F(ValuatorTest, InjectedInputReachesTheHandlers) {
  make();
  ASSERT_EQ(VokShow(dialog), 0);
  bvTestPump();
  POINT p{62, 14};
  ClientToScreen(window(v), &p);
  bvTestMouseClick(p.x, p.y);
  bvTestPump();
  EXPECT_STREQ(VokGetAttribute(v, "VALUE"), "0.500000");
  std::vector<std::string> l = take();
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l.front(), "press 0.500000");
  EXPECT_EQ(l.back(), "release 0.500000");
  VokSetFocus(v);
  bvTestPump();
  bvTestKeyPress(VK_HOME);
  bvTestPump();
  EXPECT_STREQ(VokGetAttribute(v, "VALUE"), "1.000000");
}

} // namespace
