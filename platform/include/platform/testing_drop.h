// Test API of dropped files: files let go at a screen point.
#pragma once

#include <string>
#include <vector>

// Posts WM_DROPFILES to the window under (x, y), or to its first ancestor,
// that accepts files; false when none does. Names are Latin-1.
bool bvTestDropFiles(int x, int y, const std::vector<std::string>& files);
// Live drop handles.
std::size_t bvTestCountDrops();
