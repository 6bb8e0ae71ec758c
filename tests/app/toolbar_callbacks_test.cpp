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
  // Listed in the order of the slots in appStageButtons: the five numbered buttons are 0 to 4, A
  // is 5 and B is 6. The loop below relies on toggles[i] writing slot i.
  VokIntCb toggles[7] = {itfButton1_cb, itfButton2_cb, itfButton3_cb, itfButton4_cb,
                         itfButton5_cb, itfButtonA_cb, itfButtonB_cb};
  // Pins the state at the start, with the first button and A on, because the expected values after
  // the loop are its exact inverse.
  EXPECT_EQ((std::vector<int>{1, 0, 0, 0, 0, 1, 0}),
            std::vector<int>(appStageButtons, appStageButtons + 7));
  for (int i = 0; i < 7; ++i) {
    // Passes the opposite of the stored state, so a callback that wrote nothing or wrote another
    // slot would spoil the comparison below. The element is null, as the state comes from the
    // argument.
    EXPECT_EQ(-2, toggles[i](nullptr, 1 - appStageButtons[i]));
  }
  EXPECT_EQ((std::vector<int>{0, 1, 1, 1, 1, 0, 1}),
            std::vector<int>(appStageButtons, appStageButtons + 7));
  // Choosing view B: the radio turns A off, then B on.
  itfButtonA_cb(nullptr, 1);
  // The loop left A off and B on. These first two calls restore A on and B off, so that the next
  // two are a real change from A to B.
  itfButtonB_cb(nullptr, 0);
  itfButtonA_cb(nullptr, 0);
  itfButtonB_cb(nullptr, 1);
  EXPECT_EQ(0, appStageButtons[5]);
  EXPECT_EQ(1, appStageButtons[6]);
}

TEST_F(ToolbarCallbacks, SlidersStoreTheirValues) {
  EXPECT_EQ(-2, itfVal1_cb(nullptr, 0.25));
  EXPECT_EQ(-2, itfVal2_cb(nullptr, 1.0));
  // The callbacks take a double and the value is compared as a float; 0.25 and 1.0 are exact in
  // both.
  EXPECT_FLOAT_EQ(0.25f, appSliders[0]);
  EXPECT_FLOAT_EQ(1.0f, appSliders[1]);
}

TEST_F(ToolbarCallbacks, TheElementsNamesReachTheirCallbacks) {
  // Has to come before any lookup, since the names are found only once they are registered.
  appRegisterCallbacks();
  // Called as the toolkit calls them, by name and with their event's type.
  vokFnAs<VokIntCb>(VokFindFunction("itfButtonB_cb"))(nullptr, 1);
  EXPECT_EQ(1, appStageButtons[6]);
  // The type given to vokFnAs must be the callback's own: this one takes a double where the
  // toggles take an int, and a call through the wrong function type is undefined.
  vokFnAs<VokValueCb>(VokFindFunction("itfVal2_cb"))(nullptr, 0.5);
  EXPECT_FLOAT_EQ(0.5f, appSliders[1]);
  vokFnAs<VokElementCb>(VokFindFunction("timer"))(nullptr);
  // One call of the timer moves the counter from 0 to 1.
  EXPECT_EQ(1, appCounter);
  vokFnAs<VokElementCb>(VokFindFunction("itfShowCounter_cb"))(nullptr);
  vokFnAs<VokElementCb>(VokFindFunction("itfCounterClose_cb"))(nullptr);
  EXPECT_EQ(0, appCounterShown);
  // The last callback to be run, because it shuts the program down; after it names are only looked
  // up.
  EXPECT_EQ(-3, vokFnAs<VokElementCb>(VokFindFunction("itfExit_cb"))(nullptr));
  // The rest by name only, typos as the elements hold them.
  for (const char* name : {"itfConnectLeft_cb",
                           "itfConfigureLeft_cb",
                           "itfConnectRight_cb",
                           "itfConfigureRight_cb",
                           "itfCapture_cb",
                           "itfTypeOfCapture_cb",
                           "itfVal1_cb",
                           "itfButton1_cb",
                           "itfButton2_cb",
                           "itfButton3_cb",
                           "itfButton4_cb",
                           "itfButton5_cb",
                           "itfButtonA_cb",
                           "itfResize_cb",
                           "itfRepaintUpperLeft_cb",
                           "itfRepaintUpperRight_cb",
                           "itfRepaintLowerLeft_cb",
                           "itfRepaintLoweRight_cb",
                           "itfSaveFileLeft_cb",
                           "itfSaveFileRight_cb",
                           "itfSaveFileLeftProcessed_cb",
                           "itfSaveFileRightProcessed_cb",
                           "app_counter_repaint_cb"})
    EXPECT_NE(nullptr, VokFindFunction(name)) << name;
  // An unregistered name gives null, so a name that is close but wrong does not reach some other
  // callback.
  for (const char* none :
       {"itfConnect_cb", "itfConfigure_cb", "user1_left_cb", "user_val2_left_cb", "user3_left_cb"})
    EXPECT_EQ(nullptr, VokFindFunction(none)) << none;
}

} // namespace
