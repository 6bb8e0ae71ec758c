// Drops made by the layer itself (the test API, a real display's drag and drop).
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace bvshell {
// target or its first ancestor that accepts files; null when none does.
HWND acceptingWindow(HWND target);
// Posts WM_DROPFILES to target or its first ancestor that accepts files,
// with the point in that window's client coordinates; false when none does.
bool postDrop(HWND target, POINT screen, const std::vector<std::string>& files);
} // namespace bvshell
