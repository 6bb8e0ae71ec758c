// Test API of dropped files: files let go at a screen point.
#pragma once

#include <string>
#include <vector>

// Posts WM_DROPFILES to the window under (x, y), or to the first window up
// its parents (a popup's owner) that accepts files (WS_EX_ACCEPTFILES),
// with a new drop handle holding the names and the point; the receiver
// frees it with DragFinish. False when no window accepts files or the post
// fails (the handle is then freed). Names are Latin-1.
bool bvTestDropFiles(int x, int y, const std::vector<std::string>& files);
// Live drop handles (ones no DragFinish has freed yet).
std::size_t bvTestCountDrops();
