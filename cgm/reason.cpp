// The CGM library's failure reason: the per-thread record its writer,
// driver and player fill.
#include "bivista/reason.h"
#include "cgm/cgm.h"

const char* cgmFailReason(void) {
  return bvReason(BV_REASON_CGM);
}
