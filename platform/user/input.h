// Input injection and the US keyboard layout, for the test API and a
// real display's event translation (the display's calls: screen/host.h).
#pragma once

#include "platform/screen/host.h"
#include "platform/wintypes.h"

namespace bvwm {
void setCursorPos(int x, int y);
// A window is shown or activated: the modifiers are read from the display
// and the calling thread's key state follows them at once, as a thread's
// key state is brought up to date when it becomes the foreground one.
void readModifierState();
// A popup menu or an opened drop-down list is up in (the top-level window
// of) `hwnd`: presses and keys anywhere on the screen come to the layer
// until releaseInput, so a click outside or Escape can close it.
void grabInput(HWND hwnd);
void releaseInput();
// The character a key gives with the given key state on a US layout, or -1.
int usCharOf(int vk, const BYTE* keys);
// A keyboard scan code for a virtual key (set 1), or 0.
int scanCode(int vk);
// How many times MessageBeep sounded (tests).
int beepsSounded();
} // namespace bvwm
