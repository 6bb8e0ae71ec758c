// Surfaces put on X windows through MIT-SHM: the pixels go to the X server
// through a shared segment instead of the connection. Used only when the
// extension is there and the connection is local; every failure on the
// way leaves the caller to XPutImage.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include "platform/surface.h"

struct BvX11Shared {
  XShmSegmentInfo info{};
  XImage* image = nullptr;
  bool busy = false; // the server may still be reading the last put
};

// Whether this display can take shared images.
bool bvX11ShmStart(Display* d);
void bvX11ShmStop();
// For the connection's error handler: true when the error is a refused
// shared-memory request, which is then remembered as a refusal.
bool bvX11ShmError(const XErrorEvent* e);
// A shared image of width x height attached to the server, its segment
// already marked for removal (it goes when both sides detach); false and
// nothing held when the segment cannot be made or the server refuses it.
bool bvX11ShmMake(Display* d, Visual* v, int depth, int width, int height, BvX11Shared* out);
// Detaches and frees a shared image (nothing for an empty one).
void bvX11ShmFree(Display* d, BvX11Shared* s);
// Frees a shared image whose connection is gone, asking the server nothing.
void bvX11ShmForget(BvX11Shared* s);
// Puts the part r of a shared image on the window at (r.left - dx,
// r.top - dy) and sends it at once: the server copies the whole part, far
// longer than the wake-up costs it, and starts sooner than if the request
// waited for the connection's next write.
void bvX11ShmShow(Display* d, Window w, GC gc, XImage* image, const RECT& r, int dx, int dy);
// Copies part of a surface into the shared image and shows it as above.
void bvX11ShmPut(Display* d, Window w, GC gc, BvX11Shared* s, const BvSurface& sf, const RECT& r,
                 int dx, int dy);
