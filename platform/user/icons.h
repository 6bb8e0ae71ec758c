// The pixels of icons, for whatever shows them outside the layer's own
// drawing (a window manager's frame, the desktop's tray).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/wintypes.h"

// Rows top-down, 0xAARRGGBB with alpha 0 (transparent) or 255.
struct BvIconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
};

// The pixels of an icon or cursor; null for a handle that has none. The
// image stays valid after the icon is destroyed.
std::shared_ptr<const BvIconImage> bvIconImage(HICON icon);
// Gives the shared application icon its picture (LoadIcon).
void bvIconRegisterShared(HICON icon);

// DefWindowProc's WM_SETICON (ICON_SMALL or ICON_BIG: the icon before) and
// WM_GETICON (ICON_SMALL, ICON_BIG, or ICON_SMALL2: the small one, else the
// big one). A top-level window's new icon goes to the screen.
LRESULT bvWindowIconMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
