// Input injection and the US keyboard layout, for the test API and a
// real display's event translation.
#pragma once

#include "platform/wintypes.h"

namespace bvwm {
void injectMouseMove(int x, int y);
void injectMouseButton(int button, bool down);  // 0 left, 1 right, 2 middle
void injectWheel(int delta);
void injectKey(int vk, bool down);
void setCursorPos(int x, int y);
// The character a key gives with the given key state on a US layout, or -1.
int usCharOf(int vk, const BYTE* keys);
// A keyboard scan code for a virtual key (set 1), or 0.
int scanCode(int vk);
}  // namespace bvwm
