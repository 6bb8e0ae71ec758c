// The dial on the headless screen: types and their stored attributes, the
// relative turn of the linear types and the absolute angle of the circular
// one, keys, wheel and snap, units, density shown at the next resize, focus
// and the inactive state, and values that must draw in bounded time.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "controls/internal.h"
#include "tests/controls/ctl_lib_fixture.h"

namespace {
using ctl_test::ControlsTest;
using ctl_test::log;

struct DialTest : ControlsTest {
  VokElement* d = nullptr;
  void make(const char* type, const char* size) {
    d = VokCreateDial(type);
    ASSERT_NE(d, nullptr);
    VokSetAttribute(d, "RASTERSIZE", size);
    show(d);
    record();
  }
  std::vector<std::string> take() {
    std::vector<std::string> l = log();
    log().clear();
    return l;
  }
  const char* motionName() const { return VokGetAttribute(d, "MOTION_CB"); }
  // Rows of the band where the etched ticks put a light (white) pixel.
  int whiteRows(int x) {
    int w, h, n = 0;
    clientSize(d, &w, &h);
    for (int y = 0; y < h; y++)
      n += px(d, x, y) == 0xFFFFFF;
    return n;
  }
};

TEST_F(DialTest, TypesStoreTheirHandlerSizeAndName) {
  struct {
    const char *type, *stored, *motion, *size;
  } cases[] = {{"VERTICAL", "VERTICAL", "vokctldialmotionv", "16x80"},
               {"CIRCULAR", "CIRCULAR", "vokctldialmotionc", "40x35"},
               {"HORIZONTAL", "HORIZONTAL", "vokctldialmotionh", "80x16"},
               {"SIDEWAYS", "HORIZONTAL", "vokctldialmotionh", "80x16"}};
  for (auto& c : cases) {
    VokElement* e = VokCreateDial(c.type);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(VokGetAttribute(e, "TYPE"), c.stored);
    EXPECT_STREQ(VokGetAttribute(e, "MOTION_CB"), c.motion);
    EXPECT_STREQ(VokGetAttributeLocal(e, "SIZE"), c.size);
    EXPECT_STREQ(VokGetAttribute(e, "UNIT"), "RADIANS");
    EXPECT_STREQ(VokGetAttribute(e, "DENSITY"), "0.2");
    VokDestroy(e);
  }
}

TEST_F(DialTest, VerticalDragAddsPixelsOverTheRadius) {
  make("VERTICAL", "16x80");
  // radius (80 - 8) / 2 = 36: 36 pixels upwards add 1 rad.
  button("vokctldialbutton", d, '1', 1, 8, 60, "  1  ");
  motion(motionName(), d, 8, 24, "  1");
  motion(motionName(), d, 8, 10, "   "); // button not held: nothing
  button("vokctldialbutton", d, '1', 0, 8, 24, "  1  ");
  EXPECT_EQ(take(),
            (std::vector<std::string>{"press 0.000000", "move 1.000000", "release 1.000000"}));
  EXPECT_STREQ(VokGetAttribute(d, "VALUE"), "1.000000");
  // A linear dial starts every drag at 0.
  button("vokctldialbutton", d, '1', 1, 8, 40, "  1  ");
  EXPECT_EQ(take(), (std::vector<std::string>{"press 0.000000"}));
  motion(motionName(), d, 8, 58, "  1");
  EXPECT_NEAR(VokGetAttributeFloat(d, "VALUE"), -0.5, 1e-6);
}

TEST_F(DialTest, HorizontalDragAndDegrees) {
  make("HORIZONTAL", "80x16");
  VokSetAttribute(d, "UNIT", "DEGREES");
  button("vokctldialbutton", d, '1', 1, 10, 8, "  1  ");
  motion(motionName(), d, 46, 8, "  1  ");
  EXPECT_EQ(take(), (std::vector<std::string>{"press 0.000000", "move 57.296000"}));
  EXPECT_STREQ(VokGetAttribute(d, "VALUE"), "1.000000"); // radians, not degrees
}

TEST_F(DialTest, CircularKeepsItsAngleAcrossDrags) {
  make("CIRCULAR", "40x35");
  // Centre (20, 17); canvas y' = 34 - y. From (30, 17) to (20, 27) is a
  // quarter turn counter-clockwise.
  VokSetAttribute(d, "VALUE", "0");
  for (int turn = 1; turn <= 2; turn++) {
    button("vokctldialbutton", d, '1', 1, 30, 34 - 17, "  1  ");
    motion(motionName(), d, 20, 34 - 27, "  1  ");
    button("vokctldialbutton", d, '1', 0, 20, 34 - 27, "  1  ");
    EXPECT_NEAR(VokGetAttributeFloat(d, "VALUE"), turn * M_PI / 2, 1e-5) << turn;
  }
  // Clockwise back, and through the centre: no change there.
  button("vokctldialbutton", d, '1', 1, 20, 34 - 27, "  1  ");
  motion(motionName(), d, 30, 34 - 17, "  1  ");
  EXPECT_NEAR(VokGetAttributeFloat(d, "VALUE"), M_PI / 2, 1e-5);
  motion(motionName(), d, 20, 34 - 17, "  1  ");
  EXPECT_NEAR(VokGetAttributeFloat(d, "VALUE"), M_PI / 2, 1e-5);
}

TEST_F(DialTest, KeysCountEachStepAtTheNextEvent) {
  make("VERTICAL", "16x80");
  key("vokctldialkeypress", d, K_UP, 1);
  key("vokctldialkeypress", d, K_UP, 0);
  EXPECT_EQ(take(), (std::vector<std::string>{"press 0.000000", "release 0.314160"}));
  key("vokctldialkeypress", d, K_LEFT, 1);
  key("vokctldialkeypress", d, K_LEFT, 1);
  key("vokctldialkeypress", d, K_LEFT, 1);
  key("vokctldialkeypress", d, K_LEFT, 0);
  EXPECT_EQ(take(), (std::vector<std::string>{"press 0.000000", "move -0.314160", "move -0.628320",
                                              "release -0.942480"}));
  key("vokctldialkeypress", d, K_PGUP, 1); // not one of the four
  EXPECT_TRUE(take().empty());
}

TEST_F(DialTest, WheelStepsAndSnapsToZero) {
  make("HORIZONTAL", "80x16");
  wheel("vokctldialwheel", d, 1);
  wheel("vokctldialwheel", d, -0.99f); // leaves 0.0031: snapped
  wheel("vokctldialwheel", d, 2);
  EXPECT_EQ(take(), (std::vector<std::string>{"move 0.314160", "move 0.000000", "move 0.628320"}));
  EXPECT_STREQ(VokGetAttribute(d, "VALUE"), "0.628320"); // the wheel keeps the value
}

TEST_F(DialTest, DensityShowsAtTheNextResize) {
  make("VERTICAL", "16x80");
  const int before = whiteRows(8);
  EXPECT_GT(before, 1); // the frame's top edge and some ticks
  VokSetAttribute(d, "DENSITY", "0.6");
  EXPECT_EQ(whiteRows(8), before);
  VokSetAttribute(d, "RASTERSIZE", "16x81");
  VokLayout(dialog);
  VokApplyPositions(dialog);
  vokFnAs<VokCanvasActionCb>(VokFindFunction("vokctldialredraw"))(d, 0, 0);
  EXPECT_GT(whiteRows(8), before);
  // No ticks at all with a density of 0, after a resize.
  VokSetAttribute(d, "DENSITY", "0");
  VokSetAttribute(d, "RASTERSIZE", "16x80");
  VokLayout(dialog);
  VokApplyPositions(dialog);
  vokFnAs<VokCanvasActionCb>(VokFindFunction("vokctldialredraw"))(d, 0, 0);
  EXPECT_EQ(whiteRows(8), 1); // only the frame's top edge
}

TEST_F(DialTest, InactiveIgnoresInputAndRefusesFocus) {
  make("VERTICAL", "16x80");
  VokSetAttribute(d, "ACTIVE", "NO");
  EXPECT_EQ(element("vokctldialgetfocus", d), VOK_IGNORE);
  button("vokctldialbutton", d, '1', 1, 8, 60, "  1  ");
  motion(motionName(), d, 8, 24, "  1");
  key("vokctldialkeypress", d, K_UP, 1);
  wheel("vokctldialwheel", d, 1);
  EXPECT_TRUE(take().empty());
  EXPECT_STREQ(VokGetAttribute(d, "VALUE"), "0.000000");
  VokSetAttribute(d, "ACTIVE", "YES");
  EXPECT_EQ(element("vokctldialgetfocus", d), VOK_DEFAULT);
  EXPECT_EQ(element("vokctldialkillfocus", d), VOK_DEFAULT);
}

TEST_F(DialTest, HugeAndOddValuesDrawInBoundedTime) {
  for (const char* type : {"VERTICAL", "HORIZONTAL", "CIRCULAR"}) {
    VokElement* e = VokCreateDial(type);
    VokSetAttribute(e, "RASTERSIZE", "40x40");
    show(e);
    for (const char* v : {"1e12", "-1e12", "1e300", "inf", "nan", "-0.31416"})
      VokSetAttribute(e, "VALUE", v); // each redraws
    for (const char* size : {"8x8", "1x1", "0x0", "9x200"}) {
      VokSetAttribute(e, "RASTERSIZE", size);
      VokLayout(dialog);
      VokApplyPositions(dialog);
      vokFnAs<VokCanvasActionCb>(VokFindFunction("vokctldialredraw"))(e, 0, 0);
      motion(VokGetAttribute(e, "MOTION_CB"), e, 3, 3, "  1  ");
    }
    VokSetAttribute(e, "DENSITY", "1e9");
    VokSetAttribute(e, "RASTERSIZE", "40x40");
    VokLayout(dialog);
    VokApplyPositions(dialog);
    vokFnAs<VokCanvasActionCb>(VokFindFunction("vokctldialredraw"))(e, 0, 0);
    VokDestroy(dialog);
    dialog = nullptr;
  }
  SUCCEED();
}

// The ticks of a cylinder, worked out here from the value: each an etched
// line across the band, dark one pixel before the light one (after it on
// the vertical type), drawn in the order of their angles, so where ticks lie
// one pixel apart the later tick's dark line covers the earlier light one.
// Checked away from the band's ends, with and without the kept face.
TEST_F(DialTest, TicksAreEtchedLinesInTheOrderOfTheirAngles) {
  constexpr std::uint32_t kLight = 0xFFFFFF, kDark = 0x404040;
  struct Case {
    const char* type;
    const char* density;
    const char* value;
  } cases[] = {
      {"HORIZONTAL", "0.2", "0"},   {"HORIZONTAL", "0.2", "-2.5"}, {"HORIZONTAL", "1.5", "0.05"},
      {"HORIZONTAL", "1.5", "1.3"}, {"VERTICAL", "0.2", "0.7"},    {"VERTICAL", "1.5", "0"},
      {"VERTICAL", "1.5", "-0.4"},
  };
  for (const Case& k : cases)
    for (int cache : {1, 0}) {
      const bool vertical = strcmp(k.type, "VERTICAL") == 0;
      d = VokCreateDial(k.type);
      VokSetAttribute(d, "DENSITY", k.density);
      VokSetAttribute(d, "RASTERSIZE", vertical ? "40x300" : "300x40");
      show(d);
      vokctlSetDrawCache(cache);
      VokSetAttribute(d, "VALUE", k.value); // redraws
      vokctlSetDrawCache(1);
      int w, h;
      clientSize(d, &w, &h);
      const int length = vertical ? h : w, across = vertical ? w : h;
      const double radius = (length - 8) / 2.0, c = length / 2.0;
      const int ticks = (int)(strtod(k.density, nullptr) * (length - 8));
      const double step = 6.2832 / ticks;
      double p = std::fmod(strtod(k.value, nullptr), step);
      if (strtod(k.value, nullptr) < 0 ? p < 0 : p <= 0) p += step;
      std::vector<std::uint32_t> line((size_t)length, 0);
      for (; p < 3.1416; p += step) {
        const int t = p < 1.5708 ? (int)(c - std::cos(p) * radius)
                                 : (int)(std::fabs(std::cos(p)) * radius + c);
        line[(size_t)(t + (vertical ? 1 : -1))] = kDark;
        line[(size_t)t] = kLight;
      }
      int checked = 0;
      for (int t = 12; t < length - 12; t++) {
        if (!line[(size_t)t]) continue;
        checked++;
        // Across the band: x 4 to w - 6 (vertical), y 5 to h - 5.
        for (int a = vertical ? 4 : 5; a <= (vertical ? across - 6 : across - 5); a++)
          ASSERT_EQ(vertical ? px(d, a, t) : px(d, t, a), line[(size_t)t])
              << k.type << " " << k.density << " " << k.value << " cache " << cache << " at " << t
              << " across " << a;
      }
      EXPECT_GT(checked, 2 * (ticks / 4)) << k.type << " " << k.density;
      VokDestroy(dialog);
      dialog = nullptr;
    }
}

// The cached face with the ticks, pointer and knobs over it must give the
// pixels of a drawing made whole, after every change of what the face is
// drawn from and of what moves over it; each change comes after a redraw
// that left a face of the previous look behind.
TEST_F(DialTest, CachedFaceDrawsAsAFreshDrawing) {
  make("HORIZONTAL", "90x24");
  auto redraw = [&] { vokFnAs<VokCanvasActionCb>(VokFindFunction("vokctldialredraw"))(d, 0, 0); };
  auto resize = [&](const char* size) {
    VokSetAttribute(d, "RASTERSIZE", size);
    VokLayout(dialog);
    VokApplyPositions(dialog);
  };
  struct Step {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"first drawing", [] {}},
      {"value", [&] { VokSetAttribute(d, "VALUE", "0.7"); }},
      {"negative value", [&] { VokSetAttribute(d, "VALUE", "-2.5"); }},
      {"foreground", [&] { VokSetAttribute(d, "FGCOLOR", "200 30 90"); }},
      {"inactive", [&] { VokSetAttribute(d, "ACTIVE", "NO"); }},
      {"active again", [&] { VokSetAttribute(d, "ACTIVE", "YES"); }},
      {"dialog colour", [&] { VokSetAttribute(dialog, "BGCOLOR", "40 120 200"); }},
      {"own colour", [&] { VokSetAttribute(d, "BGCOLOR", "0 0 0"); }},
      {"black and inactive", [&] { VokSetAttribute(d, "ACTIVE", "NO"); }},
      {"own colour back, active",
       [&] {
         VokSetAttribute(d, "BGCOLOR", "230 230 230");
         VokSetAttribute(d, "ACTIVE", "YES");
       }},
      {"wider", [&] { resize("150x30"); }},
      // Ticks a pixel apart near the band's ends: there the order of the
      // lines decides the pixels.
      {"dense ticks",
       [&] {
         VokSetAttribute(d, "DENSITY", "1.5");
         resize("151x30");
       }},
      {"dense ticks turned", [&] { VokSetAttribute(d, "VALUE", "0.05"); }},
      {"vertical", [&] { VokSetAttribute(d, "TYPE", "VERTICAL"); }},
      {"vertical resized", [&] { resize("24x120"); }},
      {"vertical value", [&] { VokSetAttribute(d, "VALUE", "1.3"); }},
      {"circular", [&] { VokSetAttribute(d, "TYPE", "CIRCULAR"); }},
      {"circular resized",
       [&] {
         VokSetAttribute(d, "DENSITY", "0.2");
         resize("70x60");
       }},
      {"circular value", [&] { VokSetAttribute(d, "VALUE", "2.2"); }},
      {"circular focused", [&] { element("vokctldialgetfocus", d); }},
      {"horizontal again", [&] { VokSetAttribute(d, "TYPE", "HORIZONTAL"); }},
      {"unfocused", [&] { element("vokctldialkillfocus", d); }},
  };
  std::vector<std::uint32_t> cached, fresh, before;
  int w = 0, h = 0;
  for (Step& step : steps) {
    before = fresh;
    step.change();
    redraw();
    ASSERT_TRUE(bvTestWindowPixels(window(d), true, &cached, &w, &h)) << step.what;
    vokctlSetDrawCache(0);
    redraw();
    vokctlSetDrawCache(1);
    ASSERT_TRUE(bvTestWindowPixels(window(d), true, &fresh, &w, &h)) << step.what;
    ASSERT_GT(w * h, 0) << step.what;
    EXPECT_EQ(cached, fresh) << step.what;
    // Every step shows something new, so none of them passes by chance.
    EXPECT_NE(fresh, before) << step.what;
    redraw(); // the cached face of this look stays for the next change
  }
}

TEST_F(DialTest, WithoutTypeDrawsBackgroundOnly) {
  d = VokCreateDial(nullptr);
  VokSetAttribute(d, "RASTERSIZE", "30x30");
  show(d);
  std::vector<std::uint32_t> before, after;
  int w, h;
  element("vokctldialkillfocus", d); // a shown dialog may have focused the dial
  ASSERT_TRUE(bvTestWindowPixels(window(d), true, &before, &w, &h));
  for (std::uint32_t p : before)
    ASSERT_EQ(p, 0xC0C0C0u);
  EXPECT_EQ(VokGetAttribute(d, "MOTION_CB"), nullptr);
  VokSetAttribute(d, "TYPE", "CIRCULAR");
  ASSERT_TRUE(bvTestWindowPixels(window(d), true, &after, &w, &h));
  EXPECT_NE(after, before);
  EXPECT_EQ(px(d, 13, 14), 0xFFFFFFu); // the centre knob's light edge at (cx - 2, cy - 1)
}

} // namespace
