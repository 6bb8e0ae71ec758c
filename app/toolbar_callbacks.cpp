// Toolbar callbacks and the name registrations.
#include "app/toolbar_callbacks.h"

#include "app/app_state.h"
#include "app/camera_side.h"
#include "app/counter.h"
#include "app/modal_idle.h"
#include "app/recording.h"
#include "app/shutdown.h"
#include "app/views.h"
#include "toolkit/vok.h"

namespace {

// Entries 0 to 4 hold the stage toggles, 5 and 6 the view toggles A and B. The index is not
// checked, so callers pass one of those constants; stage 4 with view A gives {0, 0, 0, 1, 0, 1,
// 0}.
int store(int entry, int state) {
  appStageButtons[entry] = state;
  return -2;
}

// A side's configuration has its camera to itself: the idle steps that run
// while its dialogs are up leave that side alone until they are done.
int configureLeft(VokElement* element) {
  // The guard has to be a named local: it lives until the dialog call has returned, while an
  // unnamed temporary would be destroyed before the call began.
  AppSideBusy busy(&appLeft);
  return itfConfigureLeft_cb(element);
}
int configureRight(VokElement* element) {
  AppSideBusy busy(&appRight);
  return itfConfigureRight_cb(element);
}

} // namespace

int itfButton1_cb(VokElement*, int state) {
  return store(0, state);
}
int itfButton2_cb(VokElement*, int state) {
  return store(1, state);
}
int itfButton3_cb(VokElement*, int state) {
  return store(2, state);
}
int itfButton4_cb(VokElement*, int state) {
  return store(3, state);
}
int itfButton5_cb(VokElement*, int state) {
  return store(4, state);
}
int itfButtonA_cb(VokElement*, int state) {
  return store(5, state);
}
int itfButtonB_cb(VokElement*, int state) {
  return store(6, state);
}

int itfVal1_cb(VokElement*, double value) {
  // The value is stored unclamped, so its range is whatever the slider element delivers.
  appSliders[0] = float(value);
  return -2;
}
int itfVal2_cb(VokElement*, double value) {
  appSliders[1] = float(value);
  return -2;
}

// Elements refer to callbacks by text, so an entry's spelling must match the attribute exactly,
// itfRepaintLoweRight_cb included; the compiler cannot catch a mismatch.
void appRegisterCallbacks() {
  struct Entry {
    const char* name;
    VokFunction function;
  };
  // The two configure names lead to the guarded wrappers above, not to the functions of the same
  // name; registering those directly would let the idle steps touch a side during its dialogs.
  const Entry entries[] = {
      {"itfConnectLeft_cb", vokFn(&itfConnectLeft_cb)},
      {"itfConfigureLeft_cb", vokFn(&configureLeft)},
      {"itfConnectRight_cb", vokFn(&itfConnectRight_cb)},
      {"itfConfigureRight_cb", vokFn(&configureRight)},
      {"itfCapture_cb", vokFn(&itfCapture_cb)},
      {"itfTypeOfCapture_cb", vokFn(&itfTypeOfCapture_cb)},
      {"itfShowCounter_cb", vokFn(&itfShowCounter_cb)},
      {"itfCounterClose_cb", vokFn(&itfCounterClose_cb)},
      {"app_counter_repaint_cb", vokFn(&appCounterRepaint)},
      {"timer", vokFn(&appCounterTick)},
      {"itfVal1_cb", vokFn(&itfVal1_cb)},
      {"itfVal2_cb", vokFn(&itfVal2_cb)},
      {"itfButton1_cb", vokFn(&itfButton1_cb)},
      {"itfButton2_cb", vokFn(&itfButton2_cb)},
      {"itfButton3_cb", vokFn(&itfButton3_cb)},
      {"itfButton4_cb", vokFn(&itfButton4_cb)},
      {"itfButton5_cb", vokFn(&itfButton5_cb)},
      {"itfButtonA_cb", vokFn(&itfButtonA_cb)},
      {"itfButtonB_cb", vokFn(&itfButtonB_cb)},
      {"itfResize_cb", vokFn(&itfResize_cb)},
      {"itfRepaintUpperLeft_cb", vokFn(&itfRepaintUpperLeft_cb)},
      {"itfRepaintUpperRight_cb", vokFn(&itfRepaintUpperRight_cb)},
      {"itfRepaintLowerLeft_cb", vokFn(&itfRepaintLowerLeft_cb)},
      {"itfRepaintLoweRight_cb", vokFn(&itfRepaintLoweRight_cb)},
      {"itfSaveFileLeft_cb", vokFn(&itfSaveFileLeft_cb)},
      {"itfSaveFileRight_cb", vokFn(&itfSaveFileRight_cb)},
      {"itfSaveFileLeftProcessed_cb", vokFn(&itfSaveFileLeftProcessed_cb)},
      {"itfSaveFileRightProcessed_cb", vokFn(&itfSaveFileRightProcessed_cb)},
      {"itfExit_cb", vokFn(&itfExit_cb)},
  };
  // The table ends with this function; the names are string literals and outlive it.
  for (const Entry& e : entries)
    VokRegisterFunction(e.name, e.function);
}
