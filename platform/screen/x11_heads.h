// Monitors as the X server's extensions list them (x11_heads.cpp).
#pragma once

#include <X11/Xlib.h>

#include <vector>

struct BvX11Head {
  int x, y, width, height;
};

// Xinerama's heads; empty when it is not active or joins one screen only.
std::vector<BvX11Head> bvX11XineramaHeads(Display* dpy);
// RandR's active monitors, the primary first; empty without RandR 1.5.
std::vector<BvX11Head> bvX11RandrMonitors(Display* dpy);
