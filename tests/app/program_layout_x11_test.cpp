// The real program's window on an Xvfb of its own, under twm, under openbox
// and on a bare server, resized as a user resizes it (through the manager
// when there is one): the processing toolbar spreads its items over the
// whole width and keeps its height at every size, and after the window is
// enlarged and brought back to its natural size every pixel is as it was
// before, nothing of the enlarged views left behind the status line; the
// view with the keyboard shows it. Where things lie comes from the same
// window laid out on the headless screen.
#include "tests/app/x11_program_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kBigWidth = 1000, kBigHeight = 900;

class ProgramLayout : public app_test::X11ProgramTest,
                      public ::testing::WithParamInterface<const char*> {
protected:
  std::string managerName() const override { return GetParam(); }
  std::vector<std::string> serverOptions() const override {
    return {"-screen", "0", "1400x1200x24"}; // room for the enlarged window
  }
  std::vector<const char*> actions() const override { return {"itfConnectLeft_cb"}; }
  const char* folderPrefix() const override { return "bivista_layout_"; }

  // The two processed save toggles (relative to the outer corner) at the
  // natural size and in the window laid out at the enlarged size.
  void measure(HWND w, const RECT& outer) override {
    toggles(outer, &leftSave, &rightSave);
    naturalRightEdge = rightEdge();
    upperLeft = relativeTo(outer, appLeft.upperView);
    upperRight = relativeTo(outer, appRight.upperView);
    RECT client;
    GetClientRect(w, &client);
    naturalClient = client.right;
    const SIZE x = underManager() ? SIZE{client.right, client.bottom + GetSystemMetrics(SM_CYMENU)}
                                  : SIZE{outer.right - outer.left, outer.bottom - outer.top};
    const SIZE natural{outer.right - outer.left, outer.bottom - outer.top};
    naturalX = x;
    SetWindowPos(w, nullptr, 0, 0, kBigWidth + natural.cx - x.cx, kBigHeight + natural.cy - x.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT big;
    GetWindowRect(w, &big);
    bigWindow = SIZE{big.right - big.left, big.bottom - big.top};
    toggles(big, &bigLeftSave, &bigRightSave);
    GetClientRect(w, &client);
    bigClient = client.right;
    bigRightEdge = rightEdge();
    bandHeight = appLeft.lowerView->y - (appLeft.upperView->y + appLeft.upperView->currentHeight);
    SetWindowPos(w, nullptr, 0, 0, natural.cx, natural.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    naturalBand = appLeft.lowerView->y - (appLeft.upperView->y + appLeft.upperView->currentHeight);
  }
  static int rightEdge() {
    VokElement* t = appRight.processedSaveToggle;
    return t->x + t->currentWidth;
  }
  static RECT relativeTo(const RECT& outer, VokElement* e) {
    RECT r;
    GetWindowRect(vokwinWindowOf(e), &r);
    return RECT{r.left - outer.left, r.top - outer.top, r.right - outer.left, r.bottom - outer.top};
  }
  static void toggles(const RECT& outer, RECT* left, RECT* right) {
    *left = relativeTo(outer, appLeft.processedSaveToggle);
    *right = relativeTo(outer, appRight.processedSaveToggle);
  }
  // The pixels of a view's top row that are not the black it is cleared to:
  // those of a focus rectangle, while no camera draws on it.
  int litTopPixels(const RECT& view) {
    int n = 0;
    for (std::uint32_t c : region(RECT{view.left, view.top, view.right, view.top + 1}))
      n += c != 0;
    return n;
  }

  // The X window resized as asked, waited for until X has it so and it
  // stays there; positions measured from the outer corner follow.
  void resizeTo(int width, int height, SIZE outer) {
    x("xdotool windowsize " + mainWindow + " " + std::to_string(width) + " " +
      std::to_string(height));
    RECT r{};
    ASSERT_TRUE(waitUntil(
        "the main window at " + std::to_string(width) + " x " + std::to_string(height), [&] {
          return x11test::xGeometry(mainWindow, &r) && r.right - r.left == width &&
                 r.bottom - r.top == height;
        }));
    ASSERT_TRUE(placed(mainWindow, &r)) << "the resized window never settled";
    window = outer;
    origin = RECT{r.left - frame.x, r.top - frame.y, r.left - frame.x + window.cx,
                  r.top - frame.y + window.cy};
  }
  // The whole X window, the pointer away from it.
  std::vector<std::uint32_t> whole() {
    EXPECT_TRUE(x11test::pointerTo(1, 1));
    int w = 0, h = 0;
    return shot(mainWindow, &w, &h);
  }

  RECT leftSave{}, rightSave{}, bigLeftSave{}, bigRightSave{}, upperLeft{}, upperRight{};
  SIZE bigWindow{}, naturalX{};
  int naturalClient = 0, bigClient = 0, bandHeight = 0, naturalBand = 0;
  int naturalRightEdge = 0, bigRightEdge = 0;
};

TEST_P(ProgramLayout, TheToolbarsSpreadAndAResizeLeavesNothingBehind) {
  ASSERT_TRUE(fs::exists(binary())) << binary();
  // As the layout computes it: the right toggle at the right edge, less the
  // toolbar's margin, and the toolbar's band as high at either size. (The
  // top toolbar reaches that edge too.)
  // The fills share the spare width; what does not divide among the four
  // of them is not given out.
  EXPECT_GE(naturalClient - 2 - naturalRightEdge, 0);
  EXPECT_LT(naturalClient - 2 - naturalRightEdge, 4);
  EXPECT_GE(bigClient - 2 - bigRightEdge, 0);
  EXPECT_LT(bigClient - 2 - bigRightEdge, 4);
  EXPECT_EQ(naturalBand, bandHeight) << "the processing toolbar grew with the window";

  startProgram();
  ASSERT_NO_FATAL_FAILURE(findMainWindow());
  const SIZE natural = window;
  // Both processed save toggles are inactive: the same picture. The right
  // one is where the layout puts it, at the right edge.
  const std::vector<std::uint32_t> before = whole();
  auto same = [&](const RECT& a, const RECT& b) { return region(a) == region(b); };
  ASSERT_TRUE(waitUntil("the processing toolbar drawn", [&] {
    EXPECT_TRUE(x11test::pointerTo(1, 1));
    return same(leftSave, rightSave);
  })) << "the right processed save toggle is not where the layout puts it";
  const std::vector<std::uint32_t> look = region(leftSave);

  // Enlarged: the toggles at their places in the enlarged layout, which
  // keeps the band's height.
  ASSERT_NO_FATAL_FAILURE(resizeTo(kBigWidth, kBigHeight, bigWindow));
  EXPECT_TRUE(waitUntil("the toolbar laid out at " + std::to_string(kBigWidth) + " x " +
                            std::to_string(kBigHeight),
                        [&] {
                          EXPECT_TRUE(x11test::pointerTo(1, 1));
                          return region(bigLeftSave) == look && region(bigRightSave) == look;
                        }))
      << "the enlarged window's processed save toggles are not where the layout puts them";

  // Back at the natural size: every pixel as before the resize.
  ASSERT_NO_FATAL_FAILURE(resizeTo(naturalX.cx, naturalX.cy, natural));
  std::vector<std::uint32_t> after;
  std::size_t differing = 0;
  EXPECT_TRUE(waitUntil("the window drawn again at its natural size",
                        [&] {
                          after = whole();
                          if (after.size() != before.size()) return false;
                          differing = 0;
                          for (std::size_t i = 0; i < after.size(); ++i)
                            differing += after[i] != before[i];
                          return differing == 0;
                        }))
      << differing << " pixels differ from the window before it was enlarged";
  if (differing) {
    // Where they lie, for the reader of the failure.
    int top = window.cy, bottom = -1;
    for (std::size_t i = 0; i < after.size() && i < before.size(); ++i)
      if (after[i] != before[i]) {
        const int row = static_cast<int>(i) / window.cx;
        top = std::min(top, row);
        bottom = std::max(bottom, row);
      }
    ADD_FAILURE() << "differing rows " << top << " to " << bottom << " of " << window.cy;
  }

  EXPECT_EQ(0, quitThroughTheMenu()) << programErrors();
  expectNoSanitizerReport();
}

// The views are tab stops: the one with the keyboard shows it with a dotted
// rectangle along its edge, which goes with the keyboard to the next.
TEST_P(ProgramLayout, AViewWithTheKeyboardShowsIt) {
  ASSERT_TRUE(fs::exists(binary())) << binary();
  startProgram();
  ASSERT_NO_FATAL_FAILURE(findMainWindow());
  ASSERT_TRUE(focusOn(mainWindow));
  const int width = static_cast<int>(upperLeft.right - upperLeft.left);
  EXPECT_EQ(0, litTopPixels(upperLeft)) << "a view shows the focus before it has it";
  // A click gives the view the keyboard.
  click(POINT{(upperLeft.left + upperLeft.right) / 2, (upperLeft.top + upperLeft.bottom) / 2});
  EXPECT_TRUE(waitUntil(
      "the upper-left view to show the focus",
      [&] { return litTopPixels(upperLeft) > width / 4 && litTopPixels(upperRight) == 0; }))
      << litTopPixels(upperLeft) << " lit of " << width;
  // Tab takes it to the upper-right view.
  key("Tab");
  EXPECT_TRUE(waitUntil(
      "the focus to go to the upper-right view",
      [&] { return litTopPixels(upperRight) > width / 4 && litTopPixels(upperLeft) == 0; }))
      << litTopPixels(upperRight) << " lit in the upper-right view, " << litTopPixels(upperLeft)
      << " in the upper-left";

  EXPECT_EQ(0, quitThroughTheMenu()) << programErrors();
  expectNoSanitizerReport();
}

INSTANTIATE_TEST_SUITE_P(Managers, ProgramLayout, ::testing::Values("twm", "openbox", "none"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param);
                         });

} // namespace
