// Input injection and the US keyboard layout, for the test API and a
// real display's event translation.
#pragma once

#include "platform/wintypes.h"

namespace bvwm {
// `at` is the top-level window a real display says the event came to: the
// point is looked for in it (and what it lets through) before the layer's
// own stacking, which knows nothing of a window manager's raising. Null:
// the layer's stacking alone.
void injectMouseMove(int x, int y, HWND at = nullptr);
void injectMouseButton(int button, bool down, HWND at = nullptr); // 0 left, 1 right, 2 middle
// The wheel goes to the window under the pointer (the capture window while
// there is one), else to the focus.
void injectWheel(int delta, HWND at = nullptr);
// A key goes to the focus; with nothing focused or active, to `at`.
void injectKey(int vk, bool down, HWND at = nullptr);
// The pointer is at (x, y) without having moved there as far as windows
// hear (a press reports where it happened; no move message comes of it).
void placeCursor(int x, int y);
// The modifiers a real display says are down now: each that the layer has
// otherwise goes down or up as a key would (its release may have gone to
// another program's window while ours had no focus).
void syncModifiers(bool shift, bool control, bool alt);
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
// Screen work that must keep its place among the input (activation by the
// keyboard focus, before the keys typed after it): queued with the input of
// the window's thread rather than posted.
void queueScreenWork(HWND hwnd, WPARAM what);
// The character a key gives with the given key state on a US layout, or -1.
int usCharOf(int vk, const BYTE* keys);
// A keyboard scan code for a virtual key (set 1), or 0.
int scanCode(int vk);
} // namespace bvwm
