// The tabs and the split box on the x11 screen (an Xvfb of the test's own):
// what X shows of the mapped controls is what they drew, pixel for pixel,
// with the page's bevel and the bar where they belong; a click from X on a
// tab changes the tab through TABCHANGE_CB, and a drag from X on the split
// box's bar widens its child.
#include <chrono>
#include <string>
#include <thread>

#include "controls/tabs/tabs_internal.h"
#include "platform/user.h"
#include "support/x11_xvfb.h"
#include "tests/controls/ctl_lib_fixture.h"
#include "toolkit/vok_class.h"
#include "toolkit/win/driver_core.h"

namespace {

using x11test::run;

// Frame colours of "200 180 160": light white, dark (72, 52, 32), mid
// (136, 116, 96); the page is the background itself.
constexpr std::uint32_t kBg = 0xC8B4A0, kLight = 0xFFFFFF, kDark = 0x483420;

std::vector<std::string> changes;
int onChange(VokElement*, VokElement* next, VokElement* old) {
  const char* a = VokNameOf(next);
  const char* b = old ? VokNameOf(old) : nullptr;
  changes.push_back(std::string(a ? a : "?") + " " + (b ? b : "?"));
  return VOK_DEFAULT;
}

class ControlsX11 : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server.start()) << "Xvfb (package xvfb) did not start";
    setenv("DISPLAY", server.display.c_str(), 1);
    setenv("BIVISTA_DISPLAY", "x11", 1);
    ASSERT_NE(bvX11Open(), nullptr);
    bvTestReset();
    bvTestUseRealClock();
    vokDriverInstall(nullptr);
    ASSERT_EQ(VokOpen(), 0);
    ASSERT_EQ(VokControlsOpen(), 0);
    changes.clear();
    VokRegisterFunction("x_change", vokFn(onChange));
    dir = std::filesystem::temp_directory_path() / ("bivista_ctl_x11_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    rzActivate(nullptr);
    if (dialog) VokDestroy(dialog);
    VokFlushEvents();
    VokControlsClose();
    VokClose();
    bvX11Close();
    server.stop();
    unsetenv("BIVISTA_DISPLAY");
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  // Flushes the toolkit's events until `done`, up to the fixture's limit
  // for a busy machine.
  template <typename F> static bool flushUntil(F done) {
    auto end = std::chrono::steady_clock::now() + x11test::kLimit;
    while (std::chrono::steady_clock::now() < end) {
      VokFlushEvents();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void show(VokElement* control, const char* bg) {
    ASSERT_NE(control, nullptr);
    dialog = VokCreateDialog(control);
    VokSetAttribute(dialog, "BGCOLOR", bg);
    ASSERT_EQ(VokShowAt(dialog, 40, 30), 0);
    VokFlushEvents();
    bvX11Sync();
    top = vokwinWindowOf(dialog);
    ASSERT_NE(top, nullptr);
    xid = bvX11WindowOf(top);
    ASSERT_NE(xid, 0ul);
    ASSERT_TRUE(flushUntil([&] {
      return run("xwininfo -id " + std::to_string(xid)).find("Map State: IsViewable") !=
             std::string::npos;
    })) << "Xvfb: the dialog was not mapped within "
        << x11test::kLimit.count() << " s";
  }
  static HWND window(VokElement* e) { return (HWND)(const void*)VokGetAttribute(e, "WID"); }
  // What X shows of the dialog's window (xwd, then ImageMagick to PPM).
  void shoot() {
    VokFlushEvents();
    bvX11Sync();
    std::filesystem::path xwd = dir / "shot.xwd", ppm = dir / "shot.ppm";
    std::filesystem::remove(xwd);
    std::string out = run("xwd -silent -id " + std::to_string(xid) + " -out " + xwd.string());
    ASSERT_TRUE(std::filesystem::exists(xwd)) << "xwd (package x11-apps): " << out;
    out = run("convert xwd:" + xwd.string() + " -depth 8 ppm:" + ppm.string());
    ASSERT_TRUE(x11test::readPpm(ppm, &shot, &shotW, &shotH))
        << "convert (package imagemagick): " << out;
  }
  // A pixel of the screenshot at client coordinates of an element's window
  // (y from the top).
  std::uint32_t shotAt(VokElement* e, int x, int y) const {
    RECT outer{};
    GetWindowRect(top, &outer);
    POINT p{x, y};
    ClientToScreen(window(e), &p);
    const int sx = p.x - outer.left, sy = p.y - outer.top;
    EXPECT_TRUE(sx >= 0 && sy >= 0 && sx < shotW && sy < shotH) << sx << "," << sy;
    if (sx < 0 || sy < 0 || sx >= shotW || sy >= shotH) return 0xFF000000u;
    return shot[static_cast<std::size_t>(sy) * shotW + sx];
  }
  POINT screenOf(VokElement* e, int x, int y) const {
    POINT p{x, y};
    ClientToScreen(window(e), &p);
    return p;
  }
  static void clientSize(VokElement* e, int* w, int* h) {
    RECT r{};
    GetClientRect(window(e), &r);
    *w = r.right;
    *h = r.bottom;
  }

  x11test::Xvfb server;
  std::filesystem::path dir;
  VokElement* dialog = nullptr;
  HWND top = nullptr;
  unsigned long xid = 0;
  std::vector<std::uint32_t> shot;
  int shotW = 0, shotH = 0;
};

TEST_F(ControlsX11, TabsShowWhatTheyDrewAndAClickFromXChangesTheTab) {
  const char* titles[] = {"One", "Two", "Three"};
  VokElement* pages[3];
  for (int i = 0; i < 3; i++) {
    pages[i] = VokCreateCanvas(nullptr);
    VokSetAttribute(pages[i], "RASTERSIZE", "240x80");
    VokSetAttribute(pages[i], "TABTITLE", titles[i]);
    VokSetName(("p" + std::to_string(i)).c_str(), pages[i]);
  }
  VokElement* tabs = VokCreateTabs(pages[0], pages[1], pages[2], nullptr);
  ASSERT_NE(tabs, nullptr);
  VokSetAttribute(tabs, "TABCHANGE_CB", "x_change");
  show(tabs, "200 180 160");
  const VokTabsData* t = (const VokTabsData*)(void*)VokGetAttributeLocal(tabs, "TABS_DATA");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->current, 0);

  EXPECT_EQ(x11test::differingPixels(top, xid, dir), 0u);
  ASSERT_NO_FATAL_FAILURE(shoot());
  int W = 0, H = 0;
  clientSize(tabs, &W, &H);
  ASSERT_GT(W, 200);
  const int S = t->depth, l0 = t->items[0].length, l1 = t->items[1].length;
  // The page's lower and right edges dark, its left edge light; inside the
  // page its own colour.
  EXPECT_EQ(shotAt(tabs, W / 2, H - 1), kDark);
  EXPECT_EQ(shotAt(tabs, W - 1, H - 6), kDark);
  EXPECT_EQ(shotAt(tabs, 0, H - 6), kLight);
  EXPECT_EQ(shotAt(tabs, 5, H - 6), kBg);
  // The current first tab is joined to the page: no edge below it, while
  // the second tab's lower edge is the page's light upper edge.
  EXPECT_EQ(shotAt(tabs, l0 / 2, S + 1), kBg);
  EXPECT_EQ(shotAt(tabs, l0 + l1 / 2, S + 1), kLight);
  // Its title is written in it.
  int titlePixels = 0;
  for (int y = 0; y < S; y++)
    for (int x = 0; x < l0; x++)
      titlePixels += shotAt(tabs, x, y) == 0x000000u;
  EXPECT_GT(titlePixels, 10);
  const std::vector<std::uint32_t> before = shot;

  // A click from X on the second tab.
  POINT p = screenOf(tabs, l0 + 1 + l1 / 2, S / 2);
  run("xdotool mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
  ASSERT_TRUE(flushUntil([&] { return t->current == 1; }))
      << "xdotool (package xdotool): the tab did not change";
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], "p1 p0");
  EXPECT_STREQ(VokGetAttribute(tabs, "VALUE"), "p1");

  EXPECT_EQ(x11test::differingPixels(top, xid, dir), 0u);
  ASSERT_NO_FATAL_FAILURE(shoot());
  EXPECT_TRUE(shot != before);
  // Now the second tab is joined to the page and the first is not.
  EXPECT_EQ(shotAt(tabs, l0 + l1 / 2, S + 1), kBg);
  EXPECT_EQ(shotAt(tabs, l0 / 2, S + 1), kLight);
}

TEST_F(ControlsX11, SplitBoxShowsItsBarAndADragFromXWidensTheChild) {
  VokElement* child = VokCreateCanvas(nullptr);
  VokSetAttribute(child, "RASTERSIZE", "100x60");
  VokSetAttribute(child, "EXPAND", "YES");
  VokElement* sbox = VokCreateSbox(child);
  ASSERT_NE(sbox, nullptr);
  show(sbox, "192 192 192");
  VokElement* bar = VokNextChild(sbox, VokNextChild(sbox, nullptr));
  ASSERT_NE(bar, nullptr);
  RECT outer{};
  GetWindowRect(window(bar), &outer);
  ASSERT_EQ(outer.right - outer.left, 5);
  ASSERT_EQ(outer.bottom - outer.top, 60);
  int bw = 0, bh = 0, cw = 0, ch = 0;
  clientSize(bar, &bw, &bh); // inside the bar's border
  clientSize(child, &cw, &ch);
  ASSERT_GT(bw, 0);
  ASSERT_GT(bh, 0);
  ASSERT_EQ(cw, 100);

  EXPECT_EQ(x11test::differingPixels(top, xid, dir), 0u);
  ASSERT_NO_FATAL_FAILURE(shoot());
  // The bar drawn in its colour over the whole of it, top to bottom.
  for (int y : {0, bh / 2, bh - 1})
    for (int x = 0; x < bw; x++)
      EXPECT_EQ(shotAt(bar, x, y), 0xC8C8C8u) << x << "," << y;

  // Pressed on the bar, dragged 30 pixels right, released.
  POINT p = screenOf(bar, 2, bh / 2);
  run("xdotool mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y) +
      " mousedown 1");
  ASSERT_TRUE(flushUntil([&] { return GetCapture() == window(bar); }))
      << "xdotool (package xdotool): the press did not reach the bar";
  for (int dx = 10; dx <= 30; dx += 10) {
    run("xdotool mousemove --sync " + std::to_string(p.x + dx) + " " + std::to_string(p.y));
    flushUntil([&] {
      int w = 0, h = 0;
      clientSize(child, &w, &h);
      return w == 100 + dx;
    });
  }
  run("xdotool mouseup 1");
  ASSERT_TRUE(flushUntil([&] {
    int w = 0, h = 0;
    clientSize(child, &w, &h);
    return w == 130;
  })) << "xdotool (package xdotool): the drag did not widen the child";
  VokFlushEvents();
  EXPECT_EQ(x11test::differingPixels(top, xid, dir), 0u);
  ASSERT_NO_FATAL_FAILURE(shoot());
  for (int x = 0; x < bw; x++)
    EXPECT_EQ(shotAt(bar, x, bh / 2), 0xC8C8C8u) << x;
  RECT br{}, cr{};
  GetWindowRect(window(bar), &br);
  GetWindowRect(window(child), &cr);
  EXPECT_EQ(br.left, cr.right) << "the bar follows the child's new edge";
}

} // namespace
