// Pieces shared by the layout's files.
#pragma once

#include "toolkit/win/driver.h"

// VokSizeAttributeToPixels; asUser reads only the stored values of a dialog
// (its natural-size pass), never the size of its window.
int vokwinSizeToPixels(VokElement* element, int* width, int* height, bool asUser);
// The largest size, in pixels, layout gives anything: a size text may say
// more, but windows, rectangles and surfaces add to sizes and must not wrap.
constexpr int kVokwinMostSize = 1 << 24;
// Set only while a dialog's current-size pass runs with SHRINK "YES".
extern int vokwinShrink;
