// Shut-down. The idle step goes first, and every released pointer is
// cleared, so an event dispatched between this and the loop's end finds
// nothing freed to draw from.
#include "app/shutdown.h"

#include "app/app_state.h"
#include "app/camera_side.h"
#include "app/recording.h"
#include "toolkit/vok.h"
#include "vision/vision.h"

int itfExit_cb(VokElement*) {
  VokRegisterFunction("vok-idle", nullptr);
  appEndRecordings(&appLeft);
  appEndRecordings(&appRight);
  appReleaseSide(&appLeft);
  appReleaseSide(&appRight);
  if (appTimer) {
    VokElement* timer = appTimer;
    appTimer = nullptr;
    VokSetAttribute(timer, "RUN", "NO");
    VokDestroy(timer);
  }
  visionFree();
  return -3;
}
