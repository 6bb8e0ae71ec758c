// Holding what a thread draws outside its paints: the same hold that a
// paint of the queue or UpdateWindow puts on, nesting inside either.
#include "platform/present_hold.h"

#include "platform/user/wm_state.h"

bool bvPresentsHold() {
  const bool was = bvwm::t_holdPresents;
  bvwm::t_holdPresents = true;
  return was;
}

void bvPresentsRelease(bool wasHeld) {
  if (!wasHeld && bvwm::t_holdPresents) bvwm::releaseHeldPresents();
}
