// The split box on the headless screen: its element tree and attributes,
// where the bar and the child lie for each side, natural sizes, and drags
// read from the pointer with the dialog laid out again at each step, by
// calling the bar's handlers and by real pointer input through the driver.
#include "platform/user.h"
#include "tests/controls/ctl_lib_fixture.h"
#include "toolkit/vok_class.h"

namespace {
using ctl_test::ControlsTest;

struct Rect {
  int x, y, w, h;
  bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << r.x << "," << r.y << " " << r.w << "x" << r.h;
}

struct SboxTest : ControlsTest {
  VokElement* child = nullptr;
  VokElement* sbox = nullptr;

  void make(const char* direction, const char* childSize = "100x60") {
    child = VokCreateCanvas(nullptr);
    VokSetAttribute(child, "RASTERSIZE", childSize);
    VokSetAttribute(child, "EXPAND", "YES");
    sbox = VokCreateSbox(child);
    ASSERT_NE(sbox, nullptr);
    if (direction) VokSetAttribute(sbox, "DIRECTION", direction);
  }
  VokElement* bar() const { return VokNextChild(sbox, VokNextChild(sbox, nullptr)); }
  // A window's rectangle relative to the split box's window.
  Rect inBox(VokElement* e) const {
    RECT box{}, r{};
    GetWindowRect(window(sbox), &box);
    GetWindowRect(window(e), &r);
    return {r.left - box.left, r.top - box.top, r.right - r.left, r.bottom - r.top};
  }
  Rect size(VokElement* e) const {
    int w = 0, h = 0;
    clientSize(e, &w, &h);
    return {0, 0, w, h};
  }
  int boxWidth() const { return size(sbox).w; }
  int boxHeight() const { return size(sbox).h; }
  int press() { return button("voksbox_button_cb", bar(), '1', 1, 2, 2, "  1  "); }
  int release() { return button("voksbox_button_cb", bar(), '1', 0, 2, 2, "     "); }
  int moveTo(int x, int y, VokElement* over = nullptr) {
    bvTestMouseMove(x, y);
    return motion("voksbox_motion_cb", over ? over : bar(), 1, 1, "  1  ");
  }
};

TEST_F(SboxTest, TreeAttributesAndHandlers) {
  make(nullptr);
  EXPECT_STREQ(VokClassNameOf(sbox), "sbox");
  VokElement* box = VokNextChild(sbox, nullptr);
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(VokClassNameOf(box), "hbox");
  EXPECT_EQ(VokNextChild(box, nullptr), child);
  EXPECT_STREQ(VokClassNameOf(bar()), "canvas");
  EXPECT_EQ(VokNextBrother(bar()), nullptr);
  EXPECT_STREQ(VokGetAttribute(bar(), "BORDER"), "YES");
  EXPECT_STREQ(VokGetAttribute(bar(), "BGCOLOR"), "200 200 200");
  EXPECT_STREQ(VokGetAttributeLocal(sbox, "BORDER"), "NO");
  const char* const handlers[][2] = {{"BUTTON_CB", "voksbox_button_cb"},
                                     {"KILLFOCUS_CB", "voksbox_killfocus_cb"},
                                     {"MOTION_CB", "voksbox_motion_cb"}};
  for (auto& h : handlers) {
    EXPECT_STREQ(VokGetAttributeLocal(bar(), h[0]), h[1]);
    EXPECT_NE(VokFindFunction(h[1]), nullptr) << h[1];
  }
  EXPECT_NE(VokGetAttributeLocal(sbox, "sbox_internal_data"), nullptr);
  // Answers that do not depend on what was set.
  VokSetAttribute(sbox, "EXPAND", "YES");
  const char* const fixed[][2] = {
      {"EXPAND", "NO"}, {"SCROLLBAR", "NO"}, {"GAP", "0"}, {"MARGIN", "0x0"}};
  for (auto& f : fixed)
    EXPECT_STREQ(VokGetAttribute(sbox, f[0]), f[1]) << f[0];
  // COLOR is the bar's colour, kept as the bar's own copy.
  std::string colour = "10 20 30";
  VokSetAttribute(sbox, "COLOR", colour.c_str());
  colour = "xx";
  EXPECT_STREQ(VokGetAttribute(bar(), "BGCOLOR"), "10 20 30");
  VokDestroy(sbox);
  sbox = nullptr;
}

TEST_F(SboxTest, EachSidePlacesTheBarAndTheChild) {
  struct Row {
    const char* direction;
    Rect bar, child;
    int naturalWidth, naturalHeight;
  } rows[] = {
      {"EAST", {100, 0, 5, 60}, {0, 0, 100, 60}, 105, 60},
      {"WEST", {0, 0, 5, 60}, {5, 0, 100, 60}, 105, 60},
      {"NORTH", {0, 0, 100, 5}, {0, 5, 100, 60}, 100, 65},
      {"SOUTH", {0, 60, 100, 5}, {0, 0, 100, 60}, 100, 65},
      {nullptr, {100, 0, 5, 60}, {0, 0, 100, 60}, 105, 60}, // EAST by default
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.direction ? r.direction : "default");
    make(r.direction);
    show(sbox);
    EXPECT_EQ(inBox(bar()), r.bar);
    EXPECT_EQ(inBox(child), r.child);
    EXPECT_EQ(size(sbox), (Rect{0, 0, r.naturalWidth, r.naturalHeight}));
    EXPECT_EQ(vokElementNaturalWidth(sbox), r.naturalWidth);
    EXPECT_EQ(vokElementNaturalHeight(sbox), r.naturalHeight);
    // The bar is drawn in its colour over the whole strip.
    const Rect b = inBox(bar());
    EXPECT_EQ(bvTestWindowPixel(window(bar()), b.w / 2, b.h / 2), 0xC8C8C8u);
    VokDestroy(dialog);
    dialog = nullptr;
  }
}

TEST_F(SboxTest, DirectionOtherThanTheFourIsIgnored) {
  make("WEST");
  VokSetAttribute(sbox, "DIRECTION", "UP");
  VokSetAttribute(sbox, "DIRECTION", nullptr);
  VokSetAttribute(sbox, "DIRECTION", "west"); // exact words only
  show(sbox);
  EXPECT_EQ(inBox(bar()), (Rect{0, 0, 5, 60}));
  EXPECT_STREQ(VokGetAttribute(sbox, "DIRECTION"), "WEST");
}

// DIRECTION reads back the direction in force, never a refused word.
TEST_F(SboxTest, DirectionReadsBackWhatIsInForce) {
  struct Row {
    const char *first, *then, *read;
  } rows[] = {{nullptr, "UP", "EAST"},     {nullptr, nullptr, "EAST"}, {"SOUTH", "UP", "SOUTH"},
              {"NORTH", "north", "NORTH"}, {"WEST", "EAST", "EAST"},   {"EAST", "SOUTH", "SOUTH"}};
  for (const Row& r : rows) {
    make(r.first);
    VokSetAttribute(sbox, "DIRECTION", r.then);
    EXPECT_STREQ(VokGetAttribute(sbox, "DIRECTION"), r.read)
        << (r.first ? r.first : "(none)") << " then " << (r.then ? r.then : "(null)");
    VokDestroy(sbox);
  }
}

TEST_F(SboxTest, WestDragWidensAndStopsAtTheNaturalSize) {
  make("WEST");
  show(sbox);
  ASSERT_EQ(boxWidth(), 105);
  bvTestMouseMove(500, 300);
  press();
  EXPECT_EQ(GetCapture(), window(bar()));
  // Each row: pointer x, then the split box's width, the child's width and
  // the dialog's width, all laid out again at that step.
  struct Step {
    int x, width;
  } steps[] = {{470, 135}, {480, 125}, {560, 105}, {600, 105}, {490, 115}, {500, 105}};
  for (const Step& s : steps) {
    moveTo(s.x, 300);
    EXPECT_EQ(boxWidth(), s.width) << s.x;
    EXPECT_EQ(size(child).w, s.width - 5) << s.x;
    EXPECT_EQ(inBox(child).x, 5);
    EXPECT_EQ(inBox(bar()), (Rect{0, 0, 5, 60}));
    EXPECT_EQ(size(dialog).w, s.width) << s.x;
  }
  // The vertical motion changes nothing on a sideways bar.
  moveTo(440, 900);
  EXPECT_EQ(boxWidth(), 165);
  EXPECT_EQ(boxHeight(), 60);
  release();
  EXPECT_EQ(GetCapture(), nullptr);
  // The size reached stays for later layouts; motion now only sets the cursor.
  moveTo(100, 300);
  VokLayout(dialog);
  VokApplyPositions(dialog);
  EXPECT_EQ(boxWidth(), 165);
  EXPECT_STREQ(VokGetAttribute(bar(), "CURSOR"), "RESIZE_W");
}

TEST_F(SboxTest, SouthDragHeightens) {
  make("SOUTH");
  show(sbox);
  ASSERT_EQ(boxHeight(), 65);
  bvTestMouseMove(300, 300);
  press();
  moveTo(340, 320);
  EXPECT_EQ(boxHeight(), 85);
  EXPECT_EQ(boxWidth(), 100);
  EXPECT_EQ(inBox(bar()), (Rect{0, 80, 100, 5}));
  EXPECT_EQ(size(child).h, 80);
  moveTo(300, 200); // inward: held at the natural height
  EXPECT_EQ(boxHeight(), 65);
  release();
  moveTo(0, 0);
  EXPECT_STREQ(VokGetAttribute(bar(), "CURSOR"), "RESIZE_N");
}

TEST_F(SboxTest, NorthAndEastDragAwayFromTheChild) {
  make("NORTH");
  show(sbox);
  bvTestMouseMove(300, 300);
  press();
  moveTo(300, 290); // up, away from the child below
  EXPECT_EQ(boxHeight(), 75);
  EXPECT_EQ(inBox(child).y, 5);
  EXPECT_EQ(size(child).h, 70);
  release();
  VokDestroy(dialog);
  dialog = nullptr;
  make("EAST");
  show(sbox);
  bvTestMouseMove(300, 300);
  press();
  moveTo(312, 300);
  EXPECT_EQ(boxWidth(), 117);
  EXPECT_EQ(inBox(bar()).x, 112);
  release();
}

TEST_F(SboxTest, RasterSizeBeforeAndAfterMapping) {
  make("EAST");
  VokSetAttribute(sbox, "RASTERSIZE", "300x200"); // no window yet: natural size applies
  show(sbox);
  EXPECT_EQ(size(sbox), (Rect{0, 0, 105, 60}));
  VokSetAttribute(sbox, "RASTERSIZE", "300x200");
  // Laid out again at once; only the bar's axis keeps more than the natural size.
  EXPECT_EQ(size(sbox), (Rect{0, 0, 300, 60}));
  EXPECT_EQ(inBox(bar()).x, 295);
  EXPECT_EQ(size(dialog).w, 300);
  VokSetAttribute(sbox, "RASTERSIZE", nullptr); // back to the natural size
  VokLayout(dialog);
  VokApplyPositions(dialog);
  EXPECT_EQ(boxWidth(), 105);
  VokSetAttribute(sbox, "RASTERSIZE", "50x50"); // below natural: natural wins
  EXPECT_EQ(boxWidth(), 105);
}

TEST_F(SboxTest, SizeAfterMappingInCharacters) {
  make("SOUTH");
  show(sbox);
  int cw = 0, ch = 0;
  VokCharSize(sbox, &cw, &ch);
  ASSERT_GT(ch, 0);
  VokSetAttribute(sbox, "SIZE", "10x160"); // 160 eighths: twenty character heights
  EXPECT_EQ(boxHeight(), 20 * ch > 65 ? 20 * ch : 65);
  EXPECT_EQ(boxWidth(), 100);
}

TEST_F(SboxTest, OneDragAtATime) {
  VokElement* a = VokCreateCanvas(nullptr);
  VokElement* b = VokCreateCanvas(nullptr);
  VokSetAttribute(a, "RASTERSIZE", "50x50");
  VokSetAttribute(b, "RASTERSIZE", "50x50");
  VokElement* sa = VokCreateSbox(a);
  VokElement* sb = VokCreateSbox(b);
  show(VokCreateHbox(sa, sb, nullptr));
  VokElement* barA = VokNextChild(sa, VokNextChild(sa, nullptr));
  VokElement* barB = VokNextChild(sb, VokNextChild(sb, nullptr));
  int w, h;
  bvTestMouseMove(200, 200);
  button("voksbox_button_cb", barA, '1', 1, 0, 0, "  1  ");
  // A press on the other bar is ignored, and its motion does nothing.
  button("voksbox_button_cb", barB, '1', 1, 0, 0, "  1  ");
  bvTestMouseMove(230, 200);
  motion("voksbox_motion_cb", barB, 0, 0, "  1  ");
  clientSize(sa, &w, &h);
  EXPECT_EQ(w, 55);
  clientSize(sb, &w, &h);
  EXPECT_EQ(w, 55);
  EXPECT_EQ(VokGetAttribute(barB, "CURSOR"), VokGetAttribute(barA, "CURSOR"));
  motion("voksbox_motion_cb", barA, 0, 0, "  1  ");
  clientSize(sa, &w, &h);
  EXPECT_EQ(w, 85);
  // Losing the focus ends the drag and gives the capture back.
  EXPECT_EQ(GetCapture(), window(barA));
  element("voksbox_killfocus_cb", barA);
  EXPECT_EQ(GetCapture(), nullptr);
  bvTestMouseMove(260, 200);
  motion("voksbox_motion_cb", barA, 0, 0, "  1  ");
  clientSize(sa, &w, &h);
  EXPECT_EQ(w, 85);
  // Now the second bar can drag.
  button("voksbox_button_cb", barB, '1', 1, 0, 0, "  1  ");
  bvTestMouseMove(270, 200);
  motion("voksbox_motion_cb", barB, 0, 0, "  1  ");
  clientSize(sb, &w, &h);
  EXPECT_EQ(w, 65);
  button("voksbox_button_cb", barB, '1', 0, 0, 0, "     ");
}

TEST_F(SboxTest, DestroyedDuringADragLeavesNoDrag) {
  make("EAST");
  show(sbox);
  bvTestMouseMove(300, 300);
  press();
  VokDestroy(dialog);
  dialog = nullptr;
  EXPECT_EQ(GetCapture(), nullptr);
  // A new split box is not taken for the one being dragged.
  make("EAST");
  show(sbox);
  bvTestMouseMove(350, 300);
  moveTo(350, 300);
  EXPECT_EQ(boxWidth(), 105);
  press();
  moveTo(360, 300);
  EXPECT_EQ(boxWidth(), 115);
  release();
}

TEST_F(SboxTest, WithoutAChildOrARecord) {
  VokElement* empty = VokCreateByClassArray("sbox", nullptr);
  ASSERT_NE(empty, nullptr);
  show(empty);
  int w, h;
  clientSize(empty, &w, &h);
  EXPECT_EQ(w, 5);
  // Handlers on a canvas outside any split box do nothing.
  VokElement* stray = VokCreateCanvas(nullptr);
  EXPECT_EQ(button("voksbox_button_cb", stray, '1', 1, 0, 0, "  1  "), VOK_DEFAULT);
  EXPECT_EQ(GetCapture(), nullptr);
  const std::string cursor =
      VokGetAttribute(stray, "CURSOR") ? VokGetAttribute(stray, "CURSOR") : "";
  EXPECT_EQ(motion("voksbox_motion_cb", stray, 0, 0, "     "), VOK_DEFAULT);
  EXPECT_EQ(VokGetAttributeLocal(stray, "CURSOR"), nullptr);
  EXPECT_NE(cursor, "RESIZE_W");
  VokDestroy(stray);
}

// The whole path: pointer input on the screen, delivered by the driver to
// the bar's callbacks, with the capture keeping the motion on the bar once
// the pointer leaves it.
TEST_F(SboxTest, RealPointerDragThroughTheDriver) {
  make("EAST");
  show(sbox);
  RECT r{};
  GetWindowRect(window(bar()), &r);
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  bvTestMouseMove(x, y);
  bvTestPump();
  EXPECT_STREQ(VokGetAttribute(bar(), "CURSOR"), "RESIZE_W");
  bvTestMouseButton(0, true);
  bvTestPump();
  EXPECT_EQ(GetCapture(), window(bar()));
  for (int dx = 10; dx <= 40; dx += 10) {
    bvTestMouseMove(x + dx, y);
    bvTestPump();
    EXPECT_EQ(boxWidth(), 105 + dx);
  }
  bvTestMouseButton(0, false);
  bvTestPump();
  EXPECT_EQ(GetCapture(), nullptr);
  bvTestMouseMove(x + 80, y);
  bvTestPump();
  EXPECT_EQ(boxWidth(), 145);
}

} // namespace
