// The 2D library's per-thread failure reason: the callers read it through
// rzFailReason, drivers record theirs through rzSetFailReason.
#include "bivista/reason.h"
#include "graphics/rz_driver.h"

const char* rzFailReason(void) {
  return bvReason(BV_REASON_RZ);
}

void rzSetFailReason(const char* reason) {
  // Copied: a driver may pass a text it composed on its stack.
  if (reason) bvFailFormat(BV_REASON_RZ, 0, "%s", reason);
}

void rzSetFailReasonErrno(const char* reason, int error) {
  bvFailErrno(BV_REASON_RZ, 0, reason ? reason : "the driver failed", error);
}
