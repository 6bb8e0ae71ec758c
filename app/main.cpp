// bivista: live model-based augmented reality with two cameras.
#include "app/idle_step.h"
#include "app/startup.h"
#include "platform/surface.h"
#include "toolkit/vok.h"

namespace {

// While the screen waits for another program (a paste), the views and the
// recordings go on: the idle step runs, never inside itself.
void idleWhileWaiting() {
  static bool running = false;
  if (running || !VokFindFunction("vok-idle")) return;
  running = true;
  appIdleStep();
  running = false;
}

} // namespace

int main() {
  bvScreenSetWaitRoutine(&idleWhileWaiting);
  const int status = appMain();
  bvScreenSetWaitRoutine(nullptr);
  // A program whose display went away ended as File, Exit ends it, but did
  // not end as asked.
  return status == 0 && bvScreenLost() ? 1 : status;
}
