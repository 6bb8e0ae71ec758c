// The idle step lent to the platform's modal loops, and the sides left
// alone while their device dialogs are up.
#include "app/modal_idle.h"

#include "app/app_state.h"
#include "app/idle_step.h"
#include "platform/user.h"
#include "toolkit/vok.h"

namespace {

int busy[2] = {0, 0}; // left, right

int* busyOf(const CameraSide* side) {
  if (side == &appLeft) return &busy[0];
  if (side == &appRight) return &busy[1];
  return nullptr;
}

int CALLBACK modalIdle(void*) {
  return appModalIdleStep();
}

} // namespace

int appModalIdleStep() {
  // A box the step itself opened: the step goes on once it is answered.
  if (appIdleStepRunning()) return 0;
  VokFunction f = VokFindFunction("vok-idle");
  if (!f) return 0;
  // A close code ends the dialog and then the loop around it, as the
  // toolkit's loop ends on it.
  if (vokFnAs<VokIdleCb>(f)() == VOK_CLOSE) PostQuitMessage(0);
  return 1;
}

void appInstallModalIdle() {
  bvSetModalIdle(&modalIdle, nullptr);
}

void appRemoveModalIdle() {
  bvSetModalIdle(nullptr, nullptr);
}

AppSideBusy::AppSideBusy(CameraSide* s) : side(s) {
  if (int* b = busyOf(side)) ++*b;
}

AppSideBusy::~AppSideBusy() {
  if (int* b = busyOf(side)) --*b;
}

int appSideIsBusy(const CameraSide* side) {
  const int* b = busyOf(side);
  return b && *b > 0 ? 1 : 0;
}
