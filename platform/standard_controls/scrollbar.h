// Window scroll bars in the non-client area: their values as the tracking
// sees them, their geometry (arrows, track, thumb sized by the page) in
// window coordinates, drawing, and the mouse tracking loop.
#pragma once

#include "platform/menus.h"

namespace bvscroll {

struct Values {
  int min = 0, max = 100;
  UINT page = 0;
  int pos = 0, track = 0;
  UINT disabled = 0; // ESB_DISABLE_ bits
  bool tracking = false;
};

// The values of a window's bar (defaults when never set); false for a dead
// window or a bar kind other than SB_HORZ and SB_VERT.
bool values(HWND hwnd, int bar, Values* out);
// The thumb position while it is dragged; tracking false ends the drag.
void setTrack(HWND hwnd, int bar, int pos, bool tracking);

enum class Part { None, Arrow1, Page1, Thumb, Page2, Arrow2 };

struct Geometry {
  bool vertical = true;
  RECT bar{}, arrow1{}, arrow2{}, track{}, thumb{};
  bool hasThumb = false;
};

// Geometry of the bar as shown (the thumb at the drag position while
// tracking); false when the window does not show that bar.
bool geometry(HWND hwnd, int bar, Geometry* out);
Part partAt(const Geometry& g, POINT windowPt);
// The position a thumb whose leading edge is at `lead` (pixels along the
// track from its start) stands for.
int posForThumb(const Geometry& g, const Values& v, int lead);

// Draws the bar; `pressed` is the part held down by the tracking loop.
void drawBar(HWND hwnd, int bar, Part pressed = Part::None);
// Tracks the mouse from a press on the bar at a screen point.
void track(HWND hwnd, int bar, POINT screenPt);

} // namespace bvscroll
