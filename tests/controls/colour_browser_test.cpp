// The colour browser: the RGB attribute, the markers and pictures on the
// screen, drags on the ring and in the triangle through its handlers and
// through injected pointer input, the arrow keys, DRAG_CB and CHANGE_CB,
// and the background taken from the dialogs' colour.
#include <cmath>
#include <string>
#include <vector>

#include "controls/colour/colour.h"
#include "platform/user.h"
#include "tests/controls/ctl_lib_fixture.h"

namespace {
using ctl_test::ControlsTest;
using ctl_test::log;

template <const char* Name>
int colourCb(VokElement*, unsigned char r, unsigned char g, unsigned char b) {
  log().push_back(std::string(Name) + " " + std::to_string(r) + " " + std::to_string(g) + " " +
                  std::to_string(b));
  return VOK_DEFAULT;
}
constexpr char kDrag[] = "drag";
constexpr char kChange[] = "change";

struct ColorBrowserTest : ControlsTest {
  VokElement* browser = nullptr;
  void SetUp() override {
    ControlsTest::SetUp();
    VokRegisterFunction("t_drag", vokFn(colourCb<kDrag>));
    VokRegisterFunction("t_change", vokFn(colourCb<kChange>));
    browser = VokCreateColorBrowser();
    ASSERT_NE(browser, nullptr);
    VokSetAttribute(browser, "DRAG_CB", "t_drag");
    VokSetAttribute(browser, "CHANGE_CB", "t_change");
  }
  void TearDown() override {
    if (browser && !dialog) VokDestroy(browser);
    ControlsTest::TearDown();
  }
  std::vector<std::string> take() {
    std::vector<std::string> l = log();
    log().clear();
    return l;
  }
  std::string rgb() { return VokGetAttribute(browser, "RGB"); }
  // The handlers with the toolkit's pointer position (y downwards) of a
  // point given in canvas coordinates (y upwards).
  void press(int x, int y) { button("vok_hls_button_cb", browser, '1', 1, x, 180 - y, "  1  "); }
  void release(int x, int y) { button("vok_hls_button_cb", browser, '1', 0, x, 180 - y, "     "); }
  void move(int x, int y) { motion("vok_hls_motion_cb", browser, x, 180 - y, "  1  "); }
  void showBrowser() {
    show(browser);
    element("vok_hls_map_cb", browser);
    vokFnAs<VokCanvasActionCb>(VokFindFunction("vok_hls_repaint_cb"))(browser, 0, 0);
  }
  // A point of the canvas on the screen.
  POINT screen(int x, int y) {
    POINT p{x, 180 - y};
    ClientToScreen(window(browser), &p);
    return p;
  }
};

std::uint32_t inverse(std::uint32_t c) {
  return ~c & 0xFFFFFF;
}

TEST_F(ColorBrowserTest, CreatedRedWithItsCanvasAttributes) {
  EXPECT_EQ(rgb(), "255 0 0");
  EXPECT_STREQ(VokClassNameOf(browser), "colorbrowser");
  EXPECT_STREQ(VokGetAttribute(browser, "RASTERSIZE"), "181x181");
  EXPECT_STREQ(VokGetAttribute(browser, "BUTTON_CB"), "vok_hls_button_cb");
  EXPECT_STREQ(VokGetAttribute(browser, "MOTION_CB"), "vok_hls_motion_cb");
  EXPECT_STREQ(VokGetAttribute(browser, "K_ANY"), "vok_hls_k_any");
  EXPECT_STREQ(VokGetAttribute(browser, "ACTION"), "vok_hls_repaint_cb");
  // Other attributes are the toolkit's.
  VokSetAttribute(browser, "TIP", "cor");
  EXPECT_STREQ(VokGetAttribute(browser, "TIP"), "cor");
}

TEST_F(ColorBrowserTest, SettingRgb) {
  struct Row {
    const char* set;
    const char* read;
  };
  const Row rows[] = {
      {"0 0 0", "0 0 0"},          {"300 -5 128", "255 0 128"},
      {"  0 255   0", "0 255 0"},  {"junk", "0 255 0"},
      {"1 2", "0 255 0"},          {nullptr, "0 255 0"},
      {"12 34 56 78", "12 34 56"}, {"2147483647 0 -2147483647", "255 0 0"},
  };
  for (const Row& r : rows) {
    VokSetAttribute(browser, "RGB", r.set);
    EXPECT_EQ(rgb(), r.read) << (r.set ? r.set : "(null)");
  }
  EXPECT_TRUE(take().empty()) << "setting RGB calls no callback";
}

TEST_F(ColorBrowserTest, MarkersAndPicturesOnTheScreen) {
  showBrowser();
  // The ring picture as the helpers render it with the browser's colours.
  std::vector<unsigned char> rr(181 * 181), rg(181 * 181), rb(181 * 181);
  vokcolorDrawRing(181, 181, 18, rr.data(), rg.data(), rb.data());
  auto ring = [&](int x, int y) {
    const int i = y * 181 + x;
    return (std::uint32_t(rr[i]) << 16) | (std::uint32_t(rg[i]) << 8) | rb[i];
  };
  int ringPixels = 0;
  for (int y = 0; y < 181; y++)
    for (int x = 0; x < 181; x++) {
      if (x >= 50 && x < 158 && y >= 36 && y < 144) continue;      // the triangle's block
      if (std::abs(x - 171) < 5 && std::abs(y - 90) < 5) continue; // the ring marker
      if (std::abs(x - 158) < 5 && std::abs(y - 90) < 5) continue; // the triangle marker
      ASSERT_EQ(px(browser, x, y), ring(x, y)) << x << "," << y;
      ringPixels++;
    }
  EXPECT_GT(ringPixels, 20000);
  EXPECT_EQ(ring(14, 90) & 0xFF00FF, 0x0000FFu) << "cyan at hue 180";
  // The markers invert what lies under them: the ring at (171, 90), the
  // pure red at the triangle's point (158, 90).
  for (int dy = -2; dy <= 2; dy++)
    EXPECT_EQ(px(browser, 171, 90 + dy), inverse(ring(171, 90 + dy))) << dy;
  EXPECT_EQ(px(browser, 171, 90), inverse(0xFF0000));
  // Inside the triangle, away from the marker, the picture of hue 0.
  std::vector<unsigned char> r(108 * 108), g(108 * 108), b(108 * 108);
  vokcolorDrawTriangle(108, 108, 0, r.data(), g.data(), b.data());
  int compared = 0;
  for (int y = 0; y < 108; y++)
    for (int x = 0; x < 108; x++) {
      if (!(x < 2 * y && x < 216 - 2 * y)) continue;
      if (std::abs(x + 50 - 158) < 5 && std::abs(y + 36 - 90) < 5) continue;
      const std::uint32_t want = (std::uint32_t(r[y * 108 + x]) << 16) |
                                 (std::uint32_t(g[y * 108 + x]) << 8) | b[y * 108 + x];
      ASSERT_EQ(px(browser, x + 50, y + 36), want) << x << "," << y;
      compared++;
    }
  EXPECT_GT(compared, 5000);
  // A new colour moves both markers: the old places show the pictures again.
  VokSetAttribute(browser, "RGB", "0 255 0");
  EXPECT_EQ(px(browser, 171, 90), ring(171, 90));
  // Hue 120 on the ring at (90 + 81 cos 120, 90 + 81 sin 120).
  const int mx = (int)(std::cos(120 / 57.295784) * 81 + 90);
  const int my = (int)(std::sin(120 / 57.295784) * 81 + 90);
  const std::uint32_t marked = px(browser, mx, my);
  // Black has hue 0 and lightness 0: the triangle marker on the black
  // corner (50, 36), the ring marker back at hue 0.
  VokSetAttribute(browser, "RGB", "0 0 0");
  EXPECT_EQ(marked, inverse(px(browser, mx, my)));
  EXPECT_EQ(px(browser, 171, 90), inverse(0xFF0000));
  const std::uint32_t under =
      (std::uint32_t(r[108 + 1]) << 16) | (std::uint32_t(g[108 + 1]) << 8) | b[108 + 1];
  EXPECT_EQ(px(browser, 51, 37), inverse(under));
}

TEST_F(ColorBrowserTest, PressesStartDragsOnlyInsideTheRingOrTriangle) {
  struct Row {
    const char* name;
    int x, y; // canvas coordinates
    bool drags;
  };
  const Row rows[] = {
      {"distance 80 at the top", 90, 170, true},  {"distance 72 (inner edge)", 162, 90, false},
      {"distance 90 (outer edge)", 0, 90, false}, {"inside the triangle", 100, 90, true},
      {"left of the triangle", 46, 90, false},    {"above the triangle", 100, 121, false},
      {"centre-left gap", 30, 90, false},
  };
  for (const Row& r : rows) {
    VokSetAttribute(browser, "RGB", "255 0 0");
    take();
    press(r.x, r.y);
    move(r.x, r.y);
    release(r.x, r.y);
    const std::vector<std::string> calls = take();
    EXPECT_EQ(calls.size(), r.drags ? 2u : 0u) << r.name;
  }
}

TEST_F(ColorBrowserTest, RingDragReportsEveryMotionAndChangesOnceAtTheRelease) {
  showBrowser();
  press(90, 170);
  EXPECT_TRUE(take().empty()) << "a press alone moves nothing";
  move(20, 90);  // hue 180, on the ring by its direction
  move(90, 90);  // the centre has no direction: nothing moves
  move(160, 90); // hue 0
  release(90, 170);
  // atan2 of a point straight left, in degrees of single precision, lies a
  // hair above 180: green falls one level short.
  EXPECT_EQ(take(), (std::vector<std::string>{"drag 0 254 255", "drag 0 254 255", "drag 255 0 0",
                                              "change 127 255 0"}));
  EXPECT_EQ(rgb(), "127 255 0");
  // The ring marker is at the top, on the marker circle.
  EXPECT_EQ(px(browser, 90, 171), inverse(0x7FFF00));
  EXPECT_EQ(px(browser, 171, 90), 0xFF0000u) << "the old place shows the ring again";
  // Not a drag any more.
  move(20, 90);
  EXPECT_TRUE(take().empty());
}

TEST_F(ColorBrowserTest, TriangleDragLimitsThePointAndKeepsTheHue) {
  VokSetAttribute(browser, "RGB", "0 0 255"); // hue 240
  press(100, 90);
  move(50, 36);  // black corner
  move(50, 144); // white corner
  move(0, 300);  // far away: limited to the white corner
  release(158, 90);
  EXPECT_EQ(take(), (std::vector<std::string>{"drag 0 0 0", "drag 255 255 255", "drag 255 255 255",
                                              "change 0 0 255"}));
  // Saturation 0 at lightness 0.5 is middle grey of any hue.
  press(100, 90);
  release(51, 90);
  const std::vector<std::string> calls = take();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "change 126 126 128");
}

TEST_F(ColorBrowserTest, ArrowKeysMoveTheTriangleMarker) {
  struct Row {
    int key;
    const char* change;
  };
  // From pure red at the triangle's point (158, 90).
  const Row rows[] = {
      {K_RIGHT, "change 255 0 0"}, // limited to x 158: still reported
      {K_LEFT, "change 253 1 1"},
      {K_UP, "change 255 4 4"},
      {K_DOWN, "change 253 1 1"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(key("vok_hls_k_any", browser, r.key, 1), VOK_DEFAULT);
    EXPECT_EQ(take(), std::vector<std::string>{r.change});
  }
  EXPECT_EQ(vokFnAs<VokIntCb>(VokFindFunction("vok_hls_k_any"))(browser, 'a'), VOK_DEFAULT);
  EXPECT_TRUE(take().empty()) << "other keys do nothing";
  EXPECT_EQ(rgb(), "253 1 1");
}

TEST_F(ColorBrowserTest, OtherButtonsAreIgnored) {
  button("vok_hls_button_cb", browser, '3', 1, 90, 10, "    3");
  button("vok_hls_button_cb", browser, '3', 0, 90, 10, "     ");
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(rgb(), "255 0 0");
}

// The user's pointer on the shown browser: the toolkit's canvas delivers
// the press, the motions and the release.
TEST_F(ColorBrowserTest, DraggedByThePointer) {
  show(browser);
  bvTestPump();
  POINT a = screen(90, 170), b = screen(130, 159), c = screen(171, 90);
  bvTestMouseMove(a.x, a.y);
  bvTestPump();
  bvTestMouseButton(0, true);
  bvTestPump();
  bvTestMouseMove(b.x, b.y);
  bvTestPump();
  bvTestMouseMove(c.x, c.y);
  bvTestPump();
  bvTestMouseButton(0, false);
  bvTestPump();
  const std::vector<std::string> calls = take();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.back(), "change 255 0 0");
  EXPECT_EQ(calls[0].rfind("drag ", 0), 0u) << calls[0];
  EXPECT_EQ(rgb(), "255 0 0");
}

TEST_F(ColorBrowserTest, BackgroundFollowsTheDialogsColour) {
  VokDestroy(browser);
  browser = nullptr;
  VokControlsClose();
  VokSetGlobal("DLGBGCOLOR", "10 200 30");
  ASSERT_EQ(VokControlsOpen(), 0);
  browser = VokCreateColorBrowser();
  ASSERT_NE(browser, nullptr);
  EXPECT_STREQ(VokGetAttribute(browser, "BGCOLOR"), "10 200 30");
  showBrowser();
  EXPECT_EQ(px(browser, 2, 2), 0x0AC81Eu);
  EXPECT_EQ(px(browser, 30, 90), 0x0AC81Eu) << "inside the ring, left of the triangle";
  // Reserved palette colours: background, light (c + 255) / 2, dark 2 (c / 3).
  long* reserved = nullptr;
  int count = 0;
  vokcolorReservedSlots(&reserved, &count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(reserved[0], 0x0AC81EL);
  EXPECT_EQ(reserved[1], (132L << 16) | (227L << 8) | 142L);
  EXPECT_EQ(reserved[2], (6L << 16) | (132L << 8) | 20L);
}

} // namespace
