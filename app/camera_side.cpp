// Camera sides. A side is only ever seen in a whole state: connect builds
// the new capture object aside, through the dialogs, and publishes it only
// once it is connected, live and set to 320 x 240; the old object is gone
// before, so the device it held is free for the new one. A side's connect
// runs once at a time: its device list is modal, and a click taken while
// the list is up must not build a second object beside the first.
//
// Recordings stay open while capture is stopped and go on when it plays
// again; they end only where the side stops capturing for good: a new
// connect (the old device goes), a device lost, a failed configuration,
// shut-down.
#include "app/camera_side.h"

#include "app/app_state.h"
#include "app/console.h"
#include "app/idle_step.h"
#include "app/recording.h"
#include "app/window_hooks.h"
#include "imaging/capture/zq_capture.h"
#include "imaging/zq.h"
#include "platform/wintypes.h"
#include "toolkit/vok.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

void showError(const char* text) {
  appShowMessage("Error!", text);
}

void setActive(VokElement* element, int active) {
  VokSetAttribute(element, "ACTIVE", active ? "YES" : "NO");
}

// Marks the side's connect as running for the guard's lifetime.
struct Connecting {
  explicit Connecting(CameraSide* s) : side(s) { side->connecting = 1; }
  ~Connecting() { side->connecting = 0; }
  Connecting(const Connecting&) = delete;
  Connecting& operator=(const Connecting&) = delete;
  CameraSide* side;
};

void freeBuffers(CameraSide* side) {
  std::free(side->raw);
  std::free(side->processed);
  side->raw = side->processed = nullptr;
}

} // namespace

int appSideConnected(const CameraSide* side) {
  return side->capture && zqCaptureConnect(side->capture, -1) != -1;
}

int appSideLive(const CameraSide* side) {
  return side->capture && zqCaptureLive(side->capture, -1) != 0;
}

int appChooseDevice() {
  int count = zqCaptureDeviceCount();
  if (count == 1) return 0;
  const char* names[50];
  int n = 0;
  for (; n < count && n < 50; ++n)
    names[n] = zqCaptureDeviceName(n);
  if (n == 0) return -1;
  return appListDialog("Capture Device Selection", n, names, 1, 40, 10);
}

int appChooseFormat(ZqCapture* capture) {
  int chosen = -1;
  // Without a 320 x 240 mode: the mode at or above it whose aspect is
  // nearest to 4:3, the smallest of those; its frames are cropped and
  // averaged down to 320 x 240 (zqCaptureSetFrameSize).
  int other = -1;
  double otherAspect = 0;
  long otherArea = 0;
  for (int i = 0, n = zqCaptureFormatCount(capture); i < n; ++i) {
    int width = 0, height = 0;
    if (!zqCaptureGetFormat(capture, i, &width, &height, nullptr)) continue;
    if (width == APP_FRAME_WIDTH && height == APP_FRAME_HEIGHT) chosen = i;
    if (width < APP_FRAME_WIDTH || height < APP_FRAME_HEIGHT) continue;
    const double aspect =
        std::fabs(std::log(double(width) * APP_FRAME_HEIGHT / (double(height) * APP_FRAME_WIDTH)));
    const long area = long(width) * height;
    if (other < 0 || aspect < otherAspect - 1e-9 ||
        (aspect < otherAspect + 1e-9 && area < otherArea)) {
      other = i;
      otherAspect = aspect;
      otherArea = area;
    }
  }
  return chosen >= 0 ? chosen : other;
}

int appConnectSide(CameraSide* side) {
  if (side->connecting) return 0;
  Connecting running(side);
  // The old object goes first: its device may be the one chosen again.
  appEndRecordings(side);
  if (side->capture) {
    ZqCapture* old = side->capture;
    side->capture = nullptr;
    zqCaptureDestroy(old);
  }
  ZqCapture* capture = zqCaptureCreate();
  if (!capture) {
    visionPrint("No capture device found.\n");
    showError("No capture device found.");
    appUpdateSideControls(side);
    return 0;
  }
  int device = appChooseDevice();
  const char* failure = nullptr;
  char why[320] = "";
  // The library's words for the step that failed, for the box.
  auto reason = [&why] {
    const char* r = zqFailReason();
    std::snprintf(why, sizeof why, "%s", r && *r ? r : "");
  };
  if (device < 0) {
    failure = "";
  } else if (zqCaptureConnect(capture, device) != 1) {
    failure = "Can not connect to capture device.\n";
    reason();
  } else if (zqCaptureLive(capture, 1) != 1) {
    failure = "Can not activate capturing.\n";
    reason();
  } else {
    int format = appChooseFormat(capture);
    if (format < 0) {
      failure = "Can not capture 320 x 240 frames.\n";
      std::snprintf(why, sizeof why, "the camera offers no mode of at least %d x %d",
                    APP_FRAME_WIDTH, APP_FRAME_HEIGHT);
    } else if (zqCaptureSetFormat(capture, format) != 1 ||
               zqCaptureSetFrameSize(capture, APP_FRAME_WIDTH, APP_FRAME_HEIGHT) != 1) {
      failure = "Can not capture 320 x 240 frames.\n";
      reason();
    } else {
      appCaptureFormat = format;
    }
  }
  if (failure) {
    zqCaptureDestroy(capture);
    if (failure[0]) {
      visionPrint("%s", failure);
      // Said where the user looks too, with the cause in words.
      char text[480];
      std::snprintf(text, sizeof text, "%.*s%s%s", static_cast<int>(std::strlen(failure)) - 1,
                    failure, why[0] ? "\n" : "", why);
      showError(text);
    }
    appUpdateSideControls(side);
    return 0;
  }
  side->capture = capture;
  appAllocFrameBuffers(side);
  appUpdateSideControls(side);
  return 1;
}

int appAllocFrameBuffers(CameraSide* side) {
  int width = 0, height = 0;
  if (side->capture) zqCaptureGetImageSize(side->capture, &width, &height);
  // Frames of any other size would overrun the pipeline's images.
  if (width != APP_FRAME_WIDTH || height != APP_FRAME_HEIGHT) {
    showError("Invalid image size.");
    return 0;
  }
  if (side->raw && side->processed && side->width == width && side->height == height) return 1;
  freeBuffers(side);
  side->raw = static_cast<uint8_t*>(std::calloc(APP_FRAME_BYTES, 1));
  side->processed = static_cast<uint8_t*>(std::calloc(APP_FRAME_BYTES, 1));
  if (!side->raw || !side->processed) {
    freeBuffers(side);
    side->width = side->height = 0;
    showError("Invalid image size.");
    return 0;
  }
  side->width = width;
  side->height = height;
  return 1;
}

void appConfigureSide(CameraSide* side) {
  if (!side->capture) return;
  int count = zqCaptureDialogCount(side->capture);
  if (count <= 0) {
    // Nothing to show: the device goes on as it was.
    showError("Could not set configuration.");
    return;
  }
  int dialog = 0;
  if (count >= 2) {
    const char* names[ZQ_CAPTURE_MAX_DIALOGS];
    int n = 0;
    for (; n < count && n < ZQ_CAPTURE_MAX_DIALOGS; ++n)
      names[n] = zqCaptureDialogName(side->capture, n);
    dialog = appListDialog("Configuration Dialog Selection", n, names, 1, 20, 10);
    if (dialog < 0) return;
  }
  int wasLive = appSideLive(side);
  if (wasLive) zqCaptureLive(side->capture, 0);
  const int format = zqCaptureSetFormat(side->capture, -1);
  // "WID" holds the main dialog's native window as a pointer value.
  const char* wid = VokGetAttribute(VokFindByName("app_dialog"), "WID");
  HWND owner = reinterpret_cast<HWND>(const_cast<char*>(wid));
  if (zqCaptureShowDialog(side->capture, dialog, owner) == 1) {
    // A size the program cannot work with is refused: the device goes back
    // to the format it had, and capture goes on.
    if (!appKeepFrameSize(side, format)) appEndRecordings(side);
    if (wasLive) zqCaptureLive(side->capture, 1);
  } else {
    showError("Could not set configuration.");
    appEndRecordings(side);
  }
  appUpdateSideControls(side);
}

int appKeepFrameSize(CameraSide* side, int format) {
  int width = 0, height = 0;
  zqCaptureGetImageSize(side->capture, &width, &height);
  if (width == APP_FRAME_WIDTH && height == APP_FRAME_HEIGHT) return appAllocFrameBuffers(side);
  // Back to the format in use before, else to any of 320 x 240.
  int back = format >= 0 ? format : appChooseFormat(side->capture);
  if (back >= 0 && zqCaptureSetFormat(side->capture, back) != 1) {
    back = appChooseFormat(side->capture);
    if (back >= 0 && zqCaptureSetFormat(side->capture, back) != 1) back = -1;
  }
  int now = 0, nowHeight = 0;
  zqCaptureGetImageSize(side->capture, &now, &nowHeight);
  char text[400];
  if (back >= 0 && now == APP_FRAME_WIDTH && nowHeight == APP_FRAME_HEIGHT) {
    appCaptureFormat = back;
    std::snprintf(text, sizeof text,
                  "Frames of %d x %d cannot be processed: the program works with %d x %d frames "
                  "only. The camera goes on at %d x %d.",
                  width, height, APP_FRAME_WIDTH, APP_FRAME_HEIGHT, APP_FRAME_WIDTH,
                  APP_FRAME_HEIGHT);
    showError(text);
    return appAllocFrameBuffers(side);
  }
  std::snprintf(text, sizeof text,
                "Frames of %d x %d cannot be processed: the program works with %d x %d frames "
                "only, and the camera cannot go back to them.",
                width, height, APP_FRAME_WIDTH, APP_FRAME_HEIGHT);
  showError(text);
  return 0;
}

void appUpdateSideControls(CameraSide* side) {
  if (!appSideConnected(side)) {
    setActive(side->configureButton, 0);
    setActive(side->configureItem, 0);
    setActive(side->startStopItem, 0);
    setActive(side->rawSaveToggle, 0);
    setActive(side->processedSaveToggle, 0);
    return;
  }
  setActive(side->startStopItem, 1);
  setActive(side->configureButton, 1);
  setActive(side->configureItem, 1);
  setActive(side->rawSaveToggle, 1);
  setActive(side->processedSaveToggle, 1);
  if (appSideLive(side)) VokRegisterFunction("vok-idle", vokFn(&appIdleStep));
  if (!appLeft.capture && !appRight.capture) {
    VokRegisterFunction("vok-idle", nullptr);
    setActive(appCaptureToggle, 0);
  } else {
    setActive(appCaptureToggle, 1);
  }
}

int appSideLostCheck(CameraSide* side) {
  if (!side->capture || !zqCaptureDeviceLost(side->capture)) return 0;
  const char* said = side == &appLeft ? "Left capture device lost." : "Right capture device lost.";
  visionPrint("%s\n", said);
  appEndRecordings(side);
  ZqCapture* capture = side->capture;
  side->capture = nullptr;
  zqCaptureDestroy(capture);
  appUpdateSideControls(side);
  if (!appLeft.capture && !appRight.capture) {
    // Nothing left to step: the loop waits for events instead of spinning.
    VokRegisterFunction("vok-idle", nullptr);
    setActive(appCaptureToggle, 0);
  }
  // Said in the window too, once: the side is gone, so this is not reached
  // again until it is connected anew.
  showError(said);
  return 1;
}

void appReleaseSide(CameraSide* side) {
  // The capture object stops its streaming before the buffers go; frames are
  // only ever copied on this thread, into buffers that still exist.
  if (side->capture) {
    ZqCapture* capture = side->capture;
    side->capture = nullptr;
    zqCaptureDestroy(capture);
  }
  freeBuffers(side);
  side->width = side->height = 0;
}

int itfConnectLeft_cb(VokElement*) {
  appConnectSide(&appLeft);
  return -2;
}
int itfConnectRight_cb(VokElement*) {
  appConnectSide(&appRight);
  return -2;
}
int itfConfigureLeft_cb(VokElement*) {
  appConfigureSide(&appLeft);
  return -2;
}
int itfConfigureRight_cb(VokElement*) {
  appConfigureSide(&appRight);
  return -2;
}

int itfCapture_cb(VokElement*, int) {
  appLive = !appLive;
  VokSetAttribute(appCaptureToggle, "VALUE", appLive ? "ON" : "OFF");
  for (CameraSide* side : {&appRight, &appLeft}) {
    if (appSideConnected(side) && zqCaptureLive(side->capture, appLive) != 1)
      showError("Could not change live state!");
    appUpdateSideControls(side);
  }
  if (!appLive) {
    VokSetAttribute(appTimer, "RUN", "NO");
    VokRegisterFunction("vok-idle", nullptr);
  } else {
    if (!appOneFrame) VokSetAttribute(appTimer, "RUN", "YES");
    VokRegisterFunction("vok-idle", vokFn(&appIdleStep));
  }
  return -2;
}

int itfTypeOfCapture_cb(VokElement*, int) {
  if (!appOneFrame) {
    appOneFrame = 1;
    for (CameraSide* side : {&appLeft, &appRight})
      if (appSideConnected(side) && zqCaptureLive(side->capture, 1) != 1)
        showError("Failure while toggling mode.");
    VokSetAttribute(appTypeToggle, "IMAGE", "icon_lib_capture_one_frame");
    VokSetAttribute(appTimer, "RUN", "NO");
  } else {
    appOneFrame = 0;
    for (CameraSide* side : {&appLeft, &appRight}) {
      if (!appSideConnected(side)) continue;
      zqCaptureLive(side->capture, 1);
      appAllocFrameBuffers(side);
    }
    VokSetAttribute(appTypeToggle, "IMAGE", "icon_lib_capture_n_frames");
    if (appLive) VokSetAttribute(appTimer, "RUN", "YES");
  }
  return -2;
}
