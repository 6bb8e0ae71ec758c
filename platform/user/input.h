// Input injection and the US keyboard layout, for the test API and a
// real display's event translation.
#pragma once

#include "platform/wintypes.h"

namespace bvwm {
void injectMouseMove(int x, int y);
void injectMouseButton(int button, bool down); // 0 left, 1 right, 2 middle
void injectWheel(int delta);
void injectKey(int vk, bool down);
// The modifiers a real display says are down now: each that the layer has
// otherwise goes down or up as a key would (its release may have gone to
// another program's window while ours had no focus).
void syncModifiers(bool shift, bool control, bool alt);
void setCursorPos(int x, int y);
// A popup menu or an opened drop-down list is up in (the top-level window
// of) `hwnd`: presses and keys anywhere on the screen come to the layer
// until releaseInput, so a click outside or Escape can close it.
void grabInput(HWND hwnd);
void releaseInput();
// The pointer is at (x, y) over something that is not the layer's (another
// program's window, the desktop): the tracked window hears that the mouse
// left, and no window of the layer is under the cursor any more.
void injectMouseOutside(int x, int y);

// Work a real display hands to a window's own thread: it posts
// kScreenWork to the window, and DispatchMessage calls the one handler the
// display set, on that thread, in place of the window procedure.
constexpr UINT kScreenWork = 0x03F0;
using ScreenWork = void (*)(HWND hwnd, WPARAM wp, LPARAM lp);
void setScreenWork(ScreenWork handler);
// The character a key gives with the given key state on a US layout, or -1.
int usCharOf(int vk, const BYTE* keys);
// A keyboard scan code for a virtual key (set 1), or 0.
int scanCode(int vk);
} // namespace bvwm
