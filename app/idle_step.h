// The idle step: while capture runs, each step takes a frame from each
// connected camera, runs it through the vision pipeline, repaints the
// side's views, appends to the active recordings and, once a second, shows
// the frame rate and the pipeline's status.
#pragma once

struct CameraSide;

// Registered as "vok-idle"; returns -2. Called again while a step runs (from
// a dialog the step opened) it does nothing.
int appIdleStep();
// 1 while a step runs.
int appIdleStepRunning();
// Takes the side's next frame (continuous: waits a bounded time; one-frame:
// a one-shot grab); 1 when the side has a whole 320 x 240 frame to process,
// new or the last one.
int appTakeFrame(CameraSide* side);
// The four recordings' appends of one step, in their order.
void appRecordStep();
// The once-a-second labels; now is the multimedia clock in milliseconds.
// The status text is shown as written (an "&" is no mnemonic).
void appFrameRateStep(unsigned int now);
// Time in which no step could run (a modal dialog was up, capture was
// stopped): it is not counted in the rate.
void appFrameRateHeldUp(unsigned int ms);
// Forgets when the last step ended (a new start).
void appFrameRateForget();
