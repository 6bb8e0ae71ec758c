// The signals that end a program (Ctrl+C's SIGINT, SIGTERM, SIGHUP) end
// this one as its File, Exit does: the platform hands them over as console
// control events, the main thread is told through a posted message, closes
// every recording complete, cancels what is modal and then closes the main
// dialog. A second such signal before the window is up, or while the first
// has not been taken yet, ends the program the signal's default way.
// The display's loss ends the program the same way as SIGHUP does, and
// main then returns 1.
#pragma once

#include "platform/wintypes.h"

// Takes the signals over; first thing in the program, before any thread
// is started. Until appEndSignalsTo names a window they end it the default
// way (there is nothing to complete yet).
void appWatchEndSignals();
// From now on each first signal posts `message` to `window` (the main
// thread's); null when the program is ending anyway: signals are then let
// pass.
void appEndSignalsTo(HWND window, UINT message);
// What the main thread does with the posted message: every recording
// closed at once, then the program ended as File, Exit ends it: the main
// dialog closed once no modal dialog is up (those are cancelled first).
// `retry` is the window that gets a timer to try again meanwhile.
void appEndOnSignal(HWND retry);
