// The toolbar's small callbacks and the registration of every callback by
// the name the elements hold, typos included.
#include "tests/app/app_fixture.h"

#include "app/camera_side.h"
#include "app/counter.h"
#include "app/recording.h"
#include "app/shutdown.h"
#include "app/toolbar_callbacks.h"
#include "app/views.h"

namespace {

using namespace app_test;

using ToolbarCallbacks = AppTest;

TEST_F(ToolbarCallbacks, TogglesStoreTheirStateInOrder) {
  VokIntCb toggles[7] = {itfButton1_cb, itfButton2_cb, itfButton3_cb, itfButton4_cb,
                         itfButton5_cb, itfButtonA_cb, itfButtonB_cb};
  EXPECT_EQ((std::vector<int>{1, 0, 0, 0, 0, 1, 0}),
            std::vector<int>(appStageButtons, appStageButtons + 7));
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(-2, toggles[i](nullptr, 1 - appStageButtons[i]));
  }
  EXPECT_EQ((std::vector<int>{0, 1, 1, 1, 1, 0, 1}),
            std::vector<int>(appStageButtons, appStageButtons + 7));
  // Choosing view B: the radio turns A off, then B on.
  itfButtonA_cb(nullptr, 1);
  itfButtonB_cb(nullptr, 0);
  itfButtonA_cb(nullptr, 0);
  itfButtonB_cb(nullptr, 1);
  EXPECT_EQ(0, appStageButtons[5]);
  EXPECT_EQ(1, appStageButtons[6]);
}

TEST_F(ToolbarCallbacks, SlidersStoreTheirValues) {
  EXPECT_EQ(-2, itfVal1_cb(nullptr, 0.25));
  EXPECT_EQ(-2, itfVal2_cb(nullptr, 1.0));
  EXPECT_FLOAT_EQ(0.25f, appSliders[0]);
  EXPECT_FLOAT_EQ(1.0f, appSliders[1]);
}

TEST_F(ToolbarCallbacks, EveryNameResolvesToItsFunction) {
  appRegisterCallbacks();
  struct Row {
    const char* name;
    VokFunction function;
  };
  const Row rows[] = {
      {"itfConnectLeft_cb", vokFn(&itfConnectLeft_cb)},
      {"itfConfigureRight_cb", vokFn(&itfConfigureRight_cb)},
      {"itfCapture_cb", vokFn(&itfCapture_cb)},
      {"itfTypeOfCapture_cb", vokFn(&itfTypeOfCapture_cb)},
      {"itfShowCounter_cb", vokFn(&itfShowCounter_cb)},
      {"itfCounterClose_cb", vokFn(&itfCounterClose_cb)},
      {"timer", vokFn(&appCounterTick)},
      {"itfVal2_cb", vokFn(&itfVal2_cb)},
      {"itfButtonB_cb", vokFn(&itfButtonB_cb)},
      {"itfResize_cb", vokFn(&itfResize_cb)},
      {"itfRepaintLoweRight_cb", vokFn(&itfRepaintLoweRight_cb)},
      {"itfRepaintUpperLeft_cb", vokFn(&itfRepaintUpperLeft_cb)},
      {"itfSaveFileRightProcessed_cb", vokFn(&itfSaveFileRightProcessed_cb)},
      {"itfExit_cb", vokFn(&itfExit_cb)},
  };
  for (const Row& r : rows)
    EXPECT_EQ(r.function, VokFindFunction(r.name)) << r.name;
  for (const char* none : {"itfConnect_cb", "itfConfigure_cb", "user1_left_cb", "user_val2_left_cb",
                           "user3_left_cb", "app_counter_repaint_cb"})
    EXPECT_EQ(nullptr, VokFindFunction(none)) << none;
}

} // namespace
