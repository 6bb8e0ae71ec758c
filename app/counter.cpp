// The counter. Its picture is composed in memory and shown in one transfer;
// a tick with a picture missing shows nothing and only counts, so nothing
// is drawn into whichever view's context happens to be current.
#include "app/counter.h"

#include "app/app_state.h"
#include "app/digits.h"
#include "app/views.h"
#include "app/window_hooks.h"
#include "toolkit/vok.h"

#include <cstring>

int appCounterCompose(int value, uint8_t* rgb) {
  if (!rgb || value < 0 || value > 9999) return 0;
  const int digits[4] = {value / 1000, value / 100 % 10, value / 10 % 10, value % 10};
  for (int d : digits)
    if (!appDigitImages[d]) return 0;
  const size_t digitRow = size_t(APP_DIGIT_WIDTH) * 3;
  const size_t row = size_t(APP_COUNTER_WIDTH) * 3;
  for (int i = 0; i < 4; ++i) {
    const uint8_t* picture = appDigitImages[digits[i]];
    for (int y = 0; y < APP_COUNTER_HEIGHT; ++y)
      std::memcpy(rgb + y * row + i * digitRow, picture + y * digitRow, digitRow);
  }
  return 1;
}

namespace {

int shownValue = -1; // on the canvas
bool stepRan = true; // an idle step since the last drawing

bool mayDraw() {
  if (!appCounterShown || appCounter == shownValue) return false;
  if (!appOneFrame && !stepRan && VokFindFunction("vok-idle")) return false;
  return true;
}

} // namespace

int appCounterTick(VokElement*) {
  static uint8_t picture[APP_COUNTER_BYTES];
  if (mayDraw() && appCounterCompose(appCounter, picture) &&
      appShowPicture(appCounterCanvas, picture, APP_COUNTER_WIDTH, APP_COUNTER_HEIGHT)) {
    shownValue = appCounter;
    stepRan = false;
  }
  appCounter = appCounter >= 9999 ? 0 : appCounter + 1;
  return -2;
}

int appCounterRepaint(VokElement*, float, float) {
  static uint8_t picture[APP_COUNTER_BYTES];
  const int value = shownValue >= 0 ? shownValue : appCounter;
  if (appCounterShown && appCounterCompose(value, picture) &&
      appShowPicture(appCounterCanvas, picture, APP_COUNTER_WIDTH, APP_COUNTER_HEIGHT))
    shownValue = value;
  return -2;
}

void appCounterStepRan() {
  stepRan = true;
}

int appCounterShownValue() {
  return shownValue;
}

void appCounterForgetShown() {
  shownValue = -1;
  stepRan = true;
}

int itfShowCounter_cb(VokElement*) {
  if (appCounterShown == 0) {
    appCounterShown = 1;
    appCounterForgetShown(); // a window shown again is drawn afresh
    if (appWindowHooks().showAt) appWindowHooks().showAt(appCounterDialog, -2, -2);
  }
  return -2;
}

int itfCounterClose_cb(VokElement*) {
  appCounterShown = 0;
  return -2;
}
