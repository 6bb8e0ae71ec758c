// The application's process-wide state: the two camera sides, the toolbar
// state and slider values handed to the vision pipeline, the capture and
// mode flags, the counter and its pictures, the frame-rate counters and the
// elements later callbacks change. Everything here belongs to the main
// thread; nothing is locked.
#pragma once

#include <cstdint>

struct VokElement;
struct ZqCapture;
struct ZqFile;

// The one frame size the program works with (the vision pipeline's).
constexpr int APP_FRAME_WIDTH = 320;
constexpr int APP_FRAME_HEIGHT = 240;
constexpr int APP_FRAME_BYTES = APP_FRAME_WIDTH * APP_FRAME_HEIGHT * 3;

// One camera: its capture object, its frame buffers (packed RGB, first row
// at the bottom), its two recordings and the elements that follow it.
struct CameraSide {
  ZqCapture* capture;
  uint8_t* raw;
  uint8_t* processed;
  int width, height;
  int recordingRaw, recordingProcessed;
  ZqFile* rawFile;
  ZqFile* processedFile;
  VokElement* upperView;
  VokElement* lowerView;
  VokElement* configureButton;
  VokElement* configureItem; // left side only
  VokElement* startStopItem; // left side only
  VokElement* rawSaveToggle;
  VokElement* processedSaveToggle;
  // 1 while the side's connect runs (its device list is up): a second
  // click on the side's Connect then does nothing.
  int connecting;
  // While live: the clock (timeGetTime) at the last new frame, 0 before the
  // first wait; noPictures is 1 once none has come for APP_NO_PICTURES_MS
  // (a loopback camera whose producer stopped), and the status line says so.
  unsigned int lastPicture;
  int noPictures;
};

extern CameraSide appLeft, appRight;
extern int appStageButtons[7];
extern float appSliders[2];
extern char appStatusText[128];
extern int appLive;
extern int appOneFrame;
extern VokElement* appTimer;
extern int appCounter;
extern int appCounterShown;
extern uint8_t* appDigitImages[10];
extern int appFrameCount;
extern unsigned int appLastFpsTime;
extern int appCaptureFormat;
extern VokElement* appFpsLabel;
extern VokElement* appStatusLabel;
extern VokElement* appTypeToggle;
extern VokElement* appCaptureToggle;
extern VokElement* appShowCounterButton;
extern VokElement* appCounterDialog;
extern VokElement* appCounterCanvas;
// 0 when the line model could not be read at start-up: the pipeline then
// refuses every frame, and each side is handed one frame only, so that it
// says so once rather than at every step.
extern int appModelLoaded;
extern int appModelRefused[2]; // left, right: the one frame was handed over

// Puts every variable back to its initial value without releasing anything
// (the caller has released what the state owned); for a second start in
// one process.
void appResetState();
