// The idle step. A side takes part only when it is connected and has whole
// frame buffers; a frame the device delivers in any size other than the
// buffers' is never handed to the pipeline.
#include "app/idle_step.h"

#include "app/app_state.h"
#include "app/camera_side.h"
#include "app/console.h"
#include "app/counter.h"
#include "app/modal_idle.h"
#include "app/recording.h"
#include "app/views.h"
#include "app/window_hooks.h"
#include "imaging/capture/zq_capture.h"
#include "imaging/zq.h"
#include "platform/kernel.h"
#include "toolkit/vok.h"
#include "vision/vision.h"

#include <string>

namespace {

// Longer than this between one step's end and the next one's start, the
// loop was held up: a step itself may be slow, the time between steps is
// the events' and normally short.
constexpr unsigned int kHeldUpMs = 500;
unsigned int lastStepEnd = 0;
bool stepEnded = false;

// The device's frames are of the buffers' size (a configuration dialog may
// have switched it to another).
bool framesFit(CameraSide* side) {
  int width = 0, height = 0;
  zqCaptureGetImageSize(side->capture, &width, &height);
  return width == side->width && height == side->height;
}

// A step in progress: the dialogs it opens do not run another.
bool stepRunning = false;

void stepSide(CameraSide* side, bool left) {
  // A side whose device dialogs are up keeps its last frame and views; its
  // capture object is the dialog's until it closes.
  if (!side->capture || appSideIsBusy(side) || appSideLostCheck(side) || !appTakeFrame(side))
    return;
  int& refused = appModelRefused[left ? 0 : 1];
  if (!appModelLoaded && refused) {
    // The pipeline said once that it has no model; the views still show
    // the camera.
    appRepaintLive(side, side->upperView);
    appRepaintProcessed(side, side->lowerView);
    return;
  }
  if (!appModelLoaded) refused = 1;
  if (left)
    processLeft(side->width, side->height, side->raw, appStageButtons, appSliders, side->processed,
                appStatusText);
  else
    processRight(side->width, side->height, side->raw, appStageButtons, appSliders,
                 side->processed);
  appRepaintLive(side, side->upperView);
  appRepaintProcessed(side, side->lowerView);
}

} // namespace

int appTakeFrame(CameraSide* side) {
  if (!appSideConnected(side) || !side->raw || !side->processed || side->width != APP_FRAME_WIDTH ||
      side->height != APP_FRAME_HEIGHT || !framesFit(side))
    return 0;
  if (appOneFrame) {
    zqCaptureOneFrame(side->capture, side->raw, APP_FRAME_BYTES, ZQ_RGB | ZQ_PACKED);
  } else if (appSideLive(side)) {
    const bool fresh = zqCaptureFrame(side->capture, side->raw, APP_FRAME_BYTES, ZQ_RGB | ZQ_PACKED,
                                      APP_FRAME_WAIT_MS) != 0;
    const unsigned int now = timeGetTime();
    if (fresh || !side->lastPicture) {
      side->lastPicture = now ? now : 1;
      side->noPictures = 0;
    } else if (now - side->lastPicture >= APP_NO_PICTURES_MS && !side->noPictures) {
      side->noPictures = 1;
      visionPrint("%s capture device gives no pictures.\n", side == &appLeft ? "Left" : "Right");
    }
  } else {
    side->lastPicture = 0;
    side->noPictures = 0;
  }
  // A frame not copied leaves the last one, which is processed again.
  return 1;
}

void appRecordStep() {
  // The left live buffer holds the upper-left view as read back by its
  // repaint, overlay included.
  appAppendRecording(&appLeft, 0);
  appAppendRecording(&appRight, 0);
  appAppendRecording(&appLeft, 1);
  appAppendRecording(&appRight, 1);
  // Every stream whose file failed ends first, then one box says it of
  // all of them: the box's own loop runs steps, and none of those finds a
  // failed stream still recording.
  std::string said;
  for (int processed : {0, 1})
    for (CameraSide* side : {&appLeft, &appRight}) {
      std::string one;
      if (appEndFailedRecording(side, processed, &one)) said += (said.empty() ? "" : "\n\n") + one;
    }
  if (!said.empty()) appShowMessage("Error!", said.c_str());
}

void appFrameRateStep(unsigned int now) {
  unsigned int elapsed = now - appLastFpsTime;
  if (elapsed > 1000) {
    VokSetAttributeFormat(appFpsLabel, "TITLE", "fps: %3.2f",
                          double(appFrameCount * 1000) / double(elapsed));
    // A label takes "&" for a mnemonic; "&&" shows one.
    // A side that gives no pictures is said before the pipeline's text,
    // which is then about a frame that does not change.
    std::string status;
    for (const CameraSide* side : {&appLeft, &appRight})
      if (side->noPictures)
        status += side == &appLeft ? "Left capture device gives no pictures. "
                                   : "Right capture device gives no pictures. ";
    status += appStatusText;
    char shown[2 * sizeof appStatusText + 64];
    size_t n = 0;
    for (const char* c = status.c_str(); *c && n + 2 < sizeof shown; ++c) {
      if (*c == '&') shown[n++] = '&';
      shown[n++] = *c;
    }
    shown[n] = 0;
    VokSetAttributeCopy(appStatusLabel, "TITLE", shown);
    appFrameCount = 0;
    appLastFpsTime = now;
  }
  ++appFrameCount;
}

void appFrameRateHeldUp(unsigned int ms) {
  appLastFpsTime += ms;
}

void appFrameRateForget() {
  stepEnded = false;
  lastStepEnd = 0;
}

int appIdleStepRunning() {
  return stepRunning ? 1 : 0;
}

int appIdleStep() {
  if (stepRunning) return -2;
  const unsigned int start = timeGetTime();
  if (stepEnded && start - lastStepEnd > kHeldUpMs) {
    appFrameRateHeldUp(start - lastStepEnd);
    appRecordingsHeldUp(start - lastStepEnd);
  }
  struct EndOfStep {
    EndOfStep() { stepRunning = true; }
    ~EndOfStep() {
      lastStepEnd = timeGetTime();
      stepEnded = true;
      stepRunning = false;
    }
  } endOfStep;
  appCounterStepRan();
  if (appOneFrame) appCounterTick(nullptr);
  stepSide(&appLeft, true);
  stepSide(&appRight, false);
  appRecordStep();
  if (!appLeft.capture && !appRight.capture) return -2;
  appFrameRateStep(timeGetTime());
  return -2;
}
