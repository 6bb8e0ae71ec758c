// Mouse messages of notification-area icons, from whatever shows them.
#pragma once

#include "platform/wintypes.h"

namespace bvshell {
// Posts the icon's callback message with mouseMessage in lParam; false
// when there is no such icon or it has no callback message.
bool trayMouse(HWND hwnd, UINT id, UINT mouseMessage);
} // namespace bvshell
