// The counter: its picture from the digit pictures, its ticks with and
// without pictures, when a tick draws (shown, something new, never two
// drawings without an idle step between them in continuous mode), and the
// window's show and close.
#include "tests/app/app_fixture.h"

#include "app/counter.h"
#include "app/idle_step.h"
#include "support/osmesa_context.h"

#include <cstring>

namespace {

using namespace app_test;

// Pictures that tell the digits apart: digit d is filled with bytes d*20+1,
// except one corner pixel per row so that rows are told apart too.
class Counter : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    for (int d = 0; d < 10; ++d) {
      const size_t n = size_t(APP_DIGIT_WIDTH) * APP_DIGIT_HEIGHT * 3;
      appDigitImages[d] = static_cast<uint8_t*>(std::malloc(n));
      std::memset(appDigitImages[d], d * 20 + 1, n);
      for (int y = 0; y < APP_DIGIT_HEIGHT; ++y)
        appDigitImages[d][size_t(y) * APP_DIGIT_WIDTH * 3] = uint8_t(y);
    }
    AppWindowHooks hooks = appWindowHooks();
    hooks.showAt = [](VokElement* dialog, int x, int y) { showAts.push_back({dialog, x, y}); };
    appSetWindowHooks(&hooks);
    showAts.clear();
  }
  // The digit shown in block i (0 thousands .. 3 units) of a counter picture,
  // -1 when the block is no single digit's picture.
  static int blockDigit(const std::vector<uint8_t>& rgb, int i) {
    int found = -1;
    for (int d = 0; d < 10; ++d) {
      bool same = true;
      for (int y = 0; y < APP_COUNTER_HEIGHT && same; ++y)
        same = std::memcmp(&rgb[(size_t(y) * APP_COUNTER_WIDTH + size_t(i) * 172) * 3],
                           appDigitImages[d] + size_t(y) * 172 * 3, 172 * 3) == 0;
      if (same) found = d;
    }
    return found;
  }
  struct ShowAt {
    VokElement* dialog;
    int x, y;
  };
  static inline std::vector<ShowAt> showAts;
};

TEST_F(Counter, ComposesTheFourDigitsWithLeadingZeros) {
  struct Case {
    int value;
    int digits[4];
  };
  const Case cases[] = {
      {42, {0, 0, 4, 2}}, {0, {0, 0, 0, 0}}, {9999, {9, 9, 9, 9}}, {1203, {1, 2, 0, 3}}};
  std::vector<uint8_t> rgb(APP_COUNTER_BYTES);
  for (const Case& c : cases) {
    ASSERT_EQ(1, appCounterCompose(c.value, rgb.data()));
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(c.digits[i], blockDigit(rgb, i)) << c.value << " block " << i;
  }
  EXPECT_EQ(0, appCounterCompose(10000, rgb.data()));
  EXPECT_EQ(0, appCounterCompose(-1, rgb.data()));
}

TEST_F(Counter, ATickAdvancesAndWrapsAfter9999) {
  appCounter = 9998;
  EXPECT_EQ(-2, appCounterTick(nullptr));
  EXPECT_EQ(9999, appCounter);
  appCounterTick(nullptr);
  EXPECT_EQ(0, appCounter);
  appCounterTick(nullptr);
  EXPECT_EQ(1, appCounter);
}

TEST_F(Counter, WithAPictureMissingNothingIsComposed) {
  std::free(appDigitImages[4]);
  appDigitImages[4] = nullptr;
  std::vector<uint8_t> rgb(APP_COUNTER_BYTES, 7);
  EXPECT_EQ(0, appCounterCompose(4, rgb.data()));
  EXPECT_EQ(7, rgb[0]);
  EXPECT_EQ(1, appCounterCompose(3, rgb.data())); // no 4 needed
  appCounter = 42;
  appCounterTick(nullptr);
  EXPECT_EQ(43, appCounter);
}

TEST_F(Counter, TheWindowIsShownOnceUntilClosed) {
  appCounterDialog = element("Counter");
  EXPECT_EQ(-2, itfShowCounter_cb(nullptr));
  EXPECT_EQ(-2, itfShowCounter_cb(nullptr));
  ASSERT_EQ(1u, showAts.size());
  EXPECT_EQ(appCounterDialog, showAts[0].dialog);
  EXPECT_EQ(-2, showAts[0].x);
  EXPECT_EQ(-2, showAts[0].y);
  EXPECT_EQ(1, appCounterShown);
  EXPECT_EQ(-2, itfCounterClose_cb(nullptr));
  EXPECT_EQ(0, appCounterShown);
  itfShowCounter_cb(nullptr);
  EXPECT_EQ(2u, showAts.size());
}

int noStep() {
  return -2;
}

// Ticks on a canvas with a context (drawings counted by its swaps).
class CounterDrawing : public Counter {
protected:
  void SetUp() override {
    Counter::SetUp();
    ASSERT_TRUE(gl.ok());
    gl.begin2D(); // the canvas's projection in pixels, as its resize sets it
    AppWindowHooks hooks = appWindowHooks();
    hooks.makeCurrent = [](VokElement*) { return 1; };
    hooks.swapBuffers = [](VokElement*) { ++swaps; };
    appSetWindowHooks(&hooks);
    swaps = 0;
    appCounterCanvas = element("canvas");
    appCounterDialog = element("Counter");
  }
  void TearDown() override {
    VokRegisterFunction("vok-idle", nullptr);
    Counter::TearDown();
  }
  // The hundreds digit on the canvas (the context is 320 pixels wide, so
  // the thousands and the hundreds are on it), from a pixel's colour.
  int hundredsOnCanvas() {
    Rgba p = gl.pixel(172 + 20, 5);
    return (p.r - 1) / 20;
  }
  OsmesaContext gl;
  static inline int swaps = 0;
};

TEST_F(CounterDrawing, AHiddenCounterOnlyCounts) {
  appCounter = 698;
  for (int i = 0; i < 3; ++i)
    appCounterTick(nullptr);
  EXPECT_EQ(0, swaps);
  EXPECT_EQ(701, appCounter);
  EXPECT_EQ(-1, appCounterShownValue());
  // Shown, the next tick draws the value it has reached.
  itfShowCounter_cb(nullptr);
  appCounterTick(nullptr);
  EXPECT_EQ(1, swaps);
  EXPECT_EQ(701, appCounterShownValue());
  EXPECT_EQ(7, hundredsOnCanvas());
  // Closed, it stops drawing; shown again it is drawn afresh at once.
  itfCounterClose_cb(nullptr);
  appCounterTick(nullptr);
  EXPECT_EQ(1, swaps);
  itfShowCounter_cb(nullptr);
  appCounterTick(nullptr);
  EXPECT_EQ(2, swaps);
  EXPECT_EQ(703, appCounterShownValue());
}

// Exposed while no tick comes (capture stopped, a modal dialog up), the
// window is drawn again with the value it showed, and nothing advances.
TEST_F(CounterDrawing, AnExposedCounterIsDrawnAgainWithoutAdvancing) {
  appCounter = 523;
  appCounterRepaint(appCounterCanvas, 0, 0); // hidden: nothing to draw
  EXPECT_EQ(0, swaps);
  itfShowCounter_cb(nullptr);
  appCounterTick(nullptr);
  ASSERT_EQ(1, swaps);
  EXPECT_EQ(524, appCounter);
  glClearColor(1, 1, 1, 1); // as a window exposed blank
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(-2, appCounterRepaint(appCounterCanvas, 0, 0));
  EXPECT_EQ(2, swaps);
  EXPECT_EQ(5, hundredsOnCanvas());
  EXPECT_EQ(523, appCounterShownValue());
  EXPECT_EQ(524, appCounter);
  // Shown before any tick, it shows the value it has reached.
  itfCounterClose_cb(nullptr);
  appCounter = 777;
  itfShowCounter_cb(nullptr);
  appCounterRepaint(appCounterCanvas, 0, 0);
  EXPECT_EQ(7, hundredsOnCanvas());
  EXPECT_EQ(777, appCounter);
}

TEST_F(CounterDrawing, WithoutTheIdleStepEveryTickDraws) {
  itfShowCounter_cb(nullptr);
  for (int i = 0; i < 4; ++i) {
    appCounter = 100 * i + 99;
    appCounterTick(nullptr);
    EXPECT_EQ(i + 1, swaps);
    EXPECT_EQ(i, hundredsOnCanvas());
  }
}

TEST_F(CounterDrawing, WhileTheIdleStepRunsTicksLeaveItRoom) {
  itfShowCounter_cb(nullptr);
  VokRegisterFunction("vok-idle", vokFn(&noStep));
  // Ticks one after another (each drawing slower than the timer's period):
  // only the first draws, the count goes on.
  for (int i = 0; i < 5; ++i)
    appCounterTick(nullptr);
  EXPECT_EQ(1, swaps);
  EXPECT_EQ(5, appCounter);
  EXPECT_EQ(0, appCounterShownValue());
  // Each idle step lets the next tick draw, with the count reached.
  for (int round = 0; round < 3; ++round) {
    appIdleStep();
    appCounterTick(nullptr);
    appCounterTick(nullptr);
    EXPECT_EQ(2 + round, swaps);
    EXPECT_EQ(5 + 2 * round, appCounterShownValue());
  }
}

TEST_F(CounterDrawing, InOneFrameModeEachStepDrawsItsTick) {
  itfShowCounter_cb(nullptr);
  VokRegisterFunction("vok-idle", vokFn(&noStep));
  appOneFrame = 1;
  for (int i = 0; i < 4; ++i) {
    appIdleStep();
    EXPECT_EQ(i + 1, swaps);
    EXPECT_EQ(i, appCounterShownValue());
  }
  EXPECT_EQ(4, appCounter);
}

TEST_F(CounterDrawing, ANewStartForgetsWhatWasShown) {
  itfShowCounter_cb(nullptr);
  appCounterTick(nullptr);
  ASSERT_EQ(0, appCounterShownValue());
  appFreeDigits();
  appResetState();
  EXPECT_EQ(-1, appCounterShownValue());
}

} // namespace
