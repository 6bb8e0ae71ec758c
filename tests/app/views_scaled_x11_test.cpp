// The real program's window on an Xvfb of its own, under twm, under openbox
// and on a bare server, made larger by the test as a tiling manager makes
// it: the left camera's live view then shows its picture scaled to the
// view, its aspect kept and centred between black bars, where a picture
// left at its own size would fill only the view's lower-left corner. Where
// the view lies in the larger window comes from the same window laid out
// on the headless screen.
#include "app/views.h"
#include "tests/app/x11_program_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// About twice the natural size, on a screen with room for it.
constexpr int kBigWidth = 1250, kBigHeight = 1150;

class ScaledViews : public app_test::X11ProgramTest,
                    public ::testing::WithParamInterface<const char*> {
protected:
  std::string managerName() const override { return GetParam(); }
  std::vector<std::string> serverOptions() const override {
    return {"-screen", "0", "1600x1400x24"};
  }
  std::vector<const char*> actions() const override { return {"itfConnectLeft_cb"}; }
  const char* folderPrefix() const override { return "bivista_scaled_"; }

  void measure(HWND w, const RECT& outer) override {
    RECT client;
    GetClientRect(w, &client);
    const SIZE x = underManager() ? SIZE{client.right, client.bottom + GetSystemMetrics(SM_CYMENU)}
                                  : SIZE{outer.right - outer.left, outer.bottom - outer.top};
    const SIZE natural{outer.right - outer.left, outer.bottom - outer.top};
    naturalView = relativeTo(outer, appLeft.upperView);
    SetWindowPos(w, nullptr, 0, 0, kBigWidth + natural.cx - x.cx, kBigHeight + natural.cy - x.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT big;
    GetWindowRect(w, &big);
    bigWindow = SIZE{big.right - big.left, big.bottom - big.top};
    bigView = relativeTo(big, appLeft.upperView);
    SetWindowPos(w, nullptr, 0, 0, natural.cx, natural.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  static RECT relativeTo(const RECT& outer, VokElement* e) {
    RECT r;
    GetWindowRect(vokwinWindowOf(e), &r);
    return RECT{r.left - outer.left, r.top - outer.top, r.right - outer.left, r.bottom - outer.top};
  }
  // The X window resized as a manager would, waited for until X has it so
  // and it stays there; positions measured from the outer corner follow.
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
  // In a view's rectangle (top-down, relative to the outer corner): the
  // pixels of the picture's place that are not black, and the pixels
  // beyond it (a pixel's margin left for its edges) that are not black.
  struct Look {
    long picture = 0, placeSize = 0, beyond = 0;
  };
  Look look(const RECT& view, const AppPicturePlace& place) {
    int w = 0, h = 0;
    const std::vector<std::uint32_t> px = shot(mainWindow, &w, &h);
    Look l;
    const int vw = view.right - view.left, vh = view.bottom - view.top;
    // The view's edge may show the keyboard focus: left out.
    for (int row = 1; row < vh - 1; ++row)
      for (int col = 1; col < vw - 1; ++col) {
        const int sx = view.left + col, sy = view.top + row;
        if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
        const bool lit = px[static_cast<std::size_t>(sy) * w + sx] != 0;
        const int up = vh - 1 - row; // rows counted from the view's bottom
        const bool inside = col >= place.x && col < place.x + place.width && up >= place.y &&
                            up < place.y + place.height;
        const bool near = col >= place.x - 1 && col <= place.x + place.width && up >= place.y - 1 &&
                          up <= place.y + place.height;
        if (inside) {
          ++l.placeSize;
          l.picture += lit;
        } else if (!near) {
          l.beyond += lit;
        }
      }
    return l;
  }

  RECT naturalView{}, bigView{};
  SIZE bigWindow{};
};

TEST_P(ScaledViews, ALargerWindowShowsTheCameraScaledToTheView) {
  ASSERT_TRUE(fs::exists(binary())) << binary();
  const int vw = bigView.right - bigView.left, vh = bigView.bottom - bigView.top;
  ASSERT_EQ(320, naturalView.right - naturalView.left);
  ASSERT_EQ(240, naturalView.bottom - naturalView.top);
  const AppPicturePlace place = appPlacePicture(vw, vh, 320, 240);
  ASSERT_EQ(1, place.scaled) << vw << " x " << vh;
  ASSERT_GT(place.zoom, 1.5f) << "the view did not grow enough to tell";

  startProgram();
  ASSERT_NO_FATAL_FAILURE(findMainWindow());
  const SIZE x11Natural = xwindow, naturalOuter = window;
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectLeft_cb", 0));
  ASSERT_TRUE(viewChanges("itfConnectLeft_cb"));
  // The camera's picture fills its view at the natural size.
  const AppPicturePlace own = appPlacePicture(320, 240, 320, 240);
  Look natural = look(naturalView, own);
  EXPECT_GT(natural.picture, natural.placeSize * 9 / 10);

  // Made larger, as a tiling manager makes it: the picture fills its place
  // in the larger view, and only the bars beside it stay black.
  ASSERT_NO_FATAL_FAILURE(resizeTo(kBigWidth, kBigHeight, bigWindow));
  Look big;
  EXPECT_TRUE(waitUntil("the camera's picture scaled to the larger view",
                        [&] {
                          EXPECT_TRUE(x11test::pointerTo(1, 1));
                          big = look(bigView, place);
                          return big.picture > big.placeSize * 9 / 10 && big.beyond == 0;
                        }))
      << big.picture << " of " << big.placeSize << " pixels of the picture's place lit, "
      << big.beyond << " beyond it";
  std::printf("view %d x %d, picture at %d,%d %d x %d (zoom %.3f): %ld of %ld lit\n", vw, vh,
              place.x, place.y, place.width, place.height, double(place.zoom), big.picture,
              big.placeSize);
  // At its own size it would have lit 320 x 240 pixels of them at most.
  EXPECT_GT(big.picture, 2L * 320 * 240);

  // Back at the natural size, the picture is as it was drawn there.
  ASSERT_NO_FATAL_FAILURE(resizeTo(x11Natural.cx, x11Natural.cy, naturalOuter));
  EXPECT_TRUE(waitUntil("the camera's picture at its own size again", [&] {
    natural = look(naturalView, own);
    return natural.picture > natural.placeSize * 9 / 10;
  }));

  EXPECT_EQ(0, quitThroughTheMenu()) << programErrors();
  expectNoSanitizerReport();
}

INSTANTIATE_TEST_SUITE_P(Managers, ScaledViews, ::testing::Values("twm", "openbox", "none"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param);
                         });

} // namespace
