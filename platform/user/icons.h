// The pixels of icons, for whatever shows them outside the layer's own
// drawing (a window manager's frame, the desktop's tray).
#pragma once

#include "platform/screen/host.h"
#include "platform/wintypes.h"

// Gives the shared application icon its picture (LoadIcon).
void bvIconRegisterShared(HICON icon);

// DefWindowProc's WM_SETICON (ICON_SMALL or ICON_BIG: the icon before) and
// WM_GETICON (ICON_SMALL, ICON_BIG, or ICON_SMALL2: the small one, else the
// big one). A top-level window's new icon goes to the screen.
LRESULT bvWindowIconMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
