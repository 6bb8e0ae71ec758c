// The real display: each shown top-level window is an X window showing its
// surface, and X input becomes the layer's input.
#pragma once

#include <string>

#include "platform/screen/screen.h"

// Opens the X connection and starts reading its events; null on failure,
// with the reason in `why` when the server answered but cannot be drawn
// on (left alone when no connection could be made).
const BvScreenBackend* bvX11Open(std::string* why = nullptr);
// Stops the event reader, destroys the X windows and closes the connection
// (before the X server goes away; a later open starts again).
void bvX11Close();
// The X window showing a top-level window, or 0.
unsigned long bvX11WindowOf(HWND hwnd);
// The X window of a notification-area icon, or 0.
unsigned long bvX11TrayWindowOf(HWND hwnd, UINT id);
// Puts what painting held back, then waits until the X server has done
// every request sent so far.
void bvX11Sync();
// Whether some drawing is held back, not sent to the server yet (tests).
bool bvX11HeldPending();
// How long a put may wait for a later write before the reader sends it
// (1 ms), and the longest the reader sleeps with nothing to read (100 ms).
// Tests lengthen them to see which path sends a put.
void bvX11SetFlushTimes(int delayMs, int readerIdleMs);
// Whether surfaces go to the server through shared memory (MIT-SHM).
bool bvX11SharedMemory();
