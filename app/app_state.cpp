// The application state's variables and their initial values.
#include "app/app_state.h"

#include "app/counter.h"
#include "app/idle_step.h"

#include <cstring>

// Holds the storage for the globals that the camera, counter and digit code share, and one
// function that puts them back to their start-up values. Variables without an initialiser start at
// zero or null, as static storage does. The starting values stand both here and in appResetState,
// so a change to one needs the same change in the other.
CameraSide appLeft, appRight;
int appStageButtons[7] = {1, 0, 0, 0, 0, 1, 0};
float appSliders[2] = {1.0f, 1.0f};
char appStatusText[128];
int appLive = 1;
int appOneFrame = 0;
VokElement* appTimer;
int appCounter;
int appCounterShown;
uint8_t* appDigitImages[10];
int appFrameCount = 1;
unsigned int appLastFpsTime;
int appCaptureFormat;
VokElement* appFpsLabel;
VokElement* appStatusLabel;
VokElement* appTypeToggle;
VokElement* appCaptureToggle;
VokElement* appShowCounterButton;
VokElement* appCounterDialog;
VokElement* appCounterCanvas;
int appModelLoaded = 1;
int appModelRefused[2];

void appResetState() {
  appLeft = CameraSide{};
  appRight = CameraSide{};
  static const int buttons[7] = {1, 0, 0, 0, 0, 1, 0};
  std::memcpy(appStageButtons, buttons, sizeof buttons);
  appSliders[0] = appSliders[1] = 1.0f;
  appStatusText[0] = 0;
  appLive = 1;
  appOneFrame = 0;
  appTimer = nullptr;
  appCounter = 0;
  appCounterShown = 0;
  for (uint8_t*& d : appDigitImages)
    d = nullptr;
  appFrameCount = 1;
  appLastFpsTime = 0;
  appCaptureFormat = 0;
  appFpsLabel = appStatusLabel = nullptr;
  appTypeToggle = appCaptureToggle = appShowCounterButton = nullptr;
  appCounterDialog = appCounterCanvas = nullptr;
  appModelLoaded = 1;
  appModelRefused[0] = appModelRefused[1] = 0;
  // The counter remembers the value on its canvas privately; left at 0, it would keep the next
  // run's tick from drawing 0.
  appCounterForgetShown();
  appFrameRateForget();
}
