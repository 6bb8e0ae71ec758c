// The seam between windows (user/screen) and drawing (gdi): what a device
// context of a window draws on. Every top-level window owns one 32-bit
// surface; children draw into their top-level's surface through an origin
// and a visible region.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/wintypes.h"

// Pixels are 0x00RRGGBB in a 32-bit word, rows top-down, `stride` words per
// row. A surface belongs to its top-level window and lives as long as it.
// A screen may hold the pixels itself (`storage`, freed with the surface),
// so it can show them without a copy; `shown` is its own record of them.
struct BvSurface {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  std::shared_ptr<void> storage;
  void* shown = nullptr;
};

// Where a window's device context draws: the surface, the position of the
// DC's (0,0) on it, and the rectangles of the surface the window may paint
// (its area less clipped children and siblings), in surface coordinates.
struct BvWindowTarget {
  BvSurface* surface = nullptr;
  int origin_x = 0;
  int origin_y = 0;
  std::vector<RECT> visible;
};

// Provided by the user component. `client` chooses the client area (GetDC,
// BeginPaint) or the whole window (GetWindowDC). False for a dead handle or
// a window with no surface (not yet shown or zero-sized).
bool bvWindowTarget(HWND hwnd, bool client, BvWindowTarget* out);

// The target a device context draws on: as bvWindowTarget, but a top-level
// window not shown yet gets its surface now and is drawn as if shown, so
// drawing before the show is on the surface then. True for any live window;
// `surface` is null when there is none (a zero-sized window).
bool bvWindowTargetToDraw(HWND hwnd, bool client, BvWindowTarget* out);

// Moves on whenever a window's place, size, client area, style, stacking,
// parent or surface changes, or a window goes: a target got while it stays
// the same is still the one bvWindowTargetToDraw would give, so a device
// context may keep it rather than walk the windows at every operation.
std::uint64_t bvWindowLayoutSerial();

// Called by gdi after drawing on a window's surface, so the screen backend
// can present the changed rectangle (surface coordinates).
void bvSurfaceChanged(HWND hwnd, const RECT& changed);

// Provided by the gdi component: a device context drawing on a window's
// target (client area or whole window), for GetDC and BeginPaint, and its
// release. Null for a dead window or one with no surface.
HDC bvGdiCreateWindowDC(HWND hwnd, bool client);
void bvGdiReleaseWindowDC(HDC hdc);

#include "bivista/export.h"

extern "C" {

// The display the windows are shown on went away (its server ended, the
// connection broke or its reader had to stop). The screen says so once on
// the error output; from then on nothing is shown and no input comes, and
// the windows live on as on a screen nobody looks at. The routine, when one
// is set, is called once then, on whichever thread met the loss and maybe
// with locks of the layer held: it may post messages, nothing more.
typedef void (*BvScreenLostRoutine)(void);
BIVISTA_API void bvScreenSetLostRoutine(BvScreenLostRoutine routine);
// Whether the display has been lost.
BIVISTA_API bool bvScreenLost(void);

// While the screen waits for another program on the caller's behalf (a
// paste from another program's clipboard) it repaints and runs the timers
// and the screen's own work, and the idle routine the modal loops run
// (bvSetModalIdle, user.h), so that the program's idle work goes on.
}
