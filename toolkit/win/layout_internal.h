// Pieces shared by the layout's files.
#pragma once

#include "toolkit/win/driver.h"

// VokSizeAttributeToPixels; asUser reads only the stored values of a dialog
// (its natural-size pass), never the size of its window.
int vokwinSizeToPixels(VokElement* element, int* width, int* height, bool asUser);
// Set only while a dialog's current-size pass runs with SHRINK "YES".
extern int vokwinShrink;
