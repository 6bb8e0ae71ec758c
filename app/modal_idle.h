// The idle step in the platform's modal loops: while a message box, a file
// or compressor dialog or a device's settings frame is up, the step the
// toolkit's loop runs between messages runs between the dialog's messages
// too, so views, processing and recordings go on. A step never runs inside
// a step (a box the step opens waits as boxes do), and a camera whose
// configuration is being changed is left alone until that is done.
#pragma once

struct CameraSide;

// Lends the function registered under "vok-idle" to the platform's modal
// loops of this thread; the removal takes it back.
void appInstallModalIdle();
void appRemoveModalIdle();
// What the modal loops call: runs the idle function when one is registered
// and no step is running; 1 when it ran.
int appModalIdleStep();

// A side whose device dialogs are up (marked for the guard's lifetime): the
// idle step neither takes, processes nor repaints its frames, nor looks
// whether its device is gone, until the mark goes. Marks nest.
struct AppSideBusy {
  explicit AppSideBusy(CameraSide* side);
  ~AppSideBusy();
  AppSideBusy(const AppSideBusy&) = delete;
  AppSideBusy& operator=(const AppSideBusy&) = delete;
  CameraSide* side;
};
int appSideIsBusy(const CameraSide* side);
