// The monitors of the x11 screen and where a window is first placed among
// them. Monitors are Xinerama's heads when Xinerama joins several, else
// RandR's monitors (1.5), else the whole screen (x11_heads.cpp). A window shown for the
// first time keeps its place unless that place is one no desktop user
// would get: centred on a desktop of several monitors (it is centred on
// the monitor of its owner, else the one holding the pointer, else the
// primary), an owned window off its owner's monitor, or a title bar out of
// the work area (_NET_WORKAREA, else the monitor).
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/screen/x11_state.h"
#include "platform/user.h"

#include "platform/screen/x11_heads.h"

#include <X11/Xatom.h>

namespace bvx11 {
namespace {

// The work area of the current desktop (_NET_WORKAREA); false without one.
bool netWorkArea(X11& x, RECT* out) {
  Display* d = x.display;
  const Window root = DefaultRootWindow(d);
  Atom type;
  int format;
  unsigned long n = 0, after;
  unsigned char* data = nullptr;
  long desktop = 0;
  if (XGetWindowProperty(d, root, XInternAtom(d, "_NET_CURRENT_DESKTOP", False), 0, 1, False,
                         XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
      data && format == 32 && n == 1)
    desktop = *reinterpret_cast<const long*>(data);
  if (data) XFree(data);
  data = nullptr;
  if (desktop < 0 || desktop > 64) desktop = 0;
  bool ok = false;
  if (XGetWindowProperty(d, root, XInternAtom(d, "_NET_WORKAREA", False), desktop * 4, 4, False,
                         XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
      data && format == 32 && n == 4) {
    const long* v = reinterpret_cast<const long*>(data);
    if (v[2] > 0 && v[3] > 0 && v[2] < 65536 && v[3] < 65536 && v[0] > -65536 && v[0] < 65536 &&
        v[1] > -65536 && v[1] < 65536) {
      *out = RECT{fromX(x, static_cast<int>(v[0])), fromX(x, static_cast<int>(v[1])),
                  fromX(x, static_cast<int>(v[0] + v[2])), fromX(x, static_cast<int>(v[1] + v[3]))};
      ok = true;
    }
  }
  if (data) XFree(data);
  return ok;
}

bool holds(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

POINT centreOf(const RECT& r) {
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

} // namespace

std::vector<RECT> monitors(X11& x) {
  std::vector<RECT> all;
  for (int kind = 0; kind < 2 && all.empty(); ++kind) {
    std::vector<BvX11Head> heads =
        kind == 0 ? bvX11XineramaHeads(x.display) : bvX11RandrMonitors(x.display);
    for (const BvX11Head& h : heads)
      all.push_back(
          RECT{fromX(x, h.x), fromX(x, h.y), fromX(x, h.x + h.width), fromX(x, h.y + h.height)});
  }
  if (all.empty())
    all.push_back(RECT{0, 0, fromX(x, DisplayWidth(x.display, DefaultScreen(x.display))),
                       fromX(x, DisplayHeight(x.display, DefaultScreen(x.display)))});
  return all;
}

RECT firstPlace(X11& x, const RECT& outer, const RECT* owner) {
  const std::vector<RECT> heads = monitors(x);
  const RECT screen{0, 0, fromX(x, DisplayWidth(x.display, DefaultScreen(x.display))),
                    fromX(x, DisplayHeight(x.display, DefaultScreen(x.display)))};
  RECT r = outer;
  const int width = r.right - r.left, height = r.bottom - r.top;
  const POINT mid = centreOf(r), desk = centreOf(screen);
  const bool centredOnDesktop =
      heads.size() > 1 && std::abs(mid.x - desk.x) <= 1 && std::abs(mid.y - desk.y) <= 1;
  POINT pointer = mid;
  Window root, child;
  int rx, ry, wx, wy;
  unsigned mask;
  if (XQueryPointer(x.display, DefaultRootWindow(x.display), &root, &child, &rx, &ry, &wx, &wy,
                    &mask))
    pointer = POINT{fromX(x, rx), fromX(x, ry)};
  // The monitor it belongs on: its owner's; for one centred on the whole
  // desktop the pointer's; else the one it is on. One on none of them goes
  // to the pointer's, else the primary (listed first).
  const POINT at = owner ? centreOf(*owner) : centredOnDesktop ? pointer : mid;
  const RECT* head = nullptr;
  for (const POINT p : {at, pointer})
    for (const RECT& h : heads)
      if (!head && holds(h, p)) head = &h;
  if (!head) head = &heads.front();
  const bool offOwners = owner && !holds(*head, mid);
  if (centredOnDesktop || offOwners) {
    const POINT c = centreOf(*head);
    r = RECT{c.x - width / 2, c.y - height / 2, c.x - width / 2 + width, c.y - height / 2 + height};
  }
  return keptInside(x, r, *head);
}

RECT keptInside(X11& x, const RECT& r, const RECT& head) {
  const int width = r.right - r.left, height = r.bottom - r.top;
  // Inside the work area of that monitor; the top left corner (the title
  // bar) first when it is larger.
  RECT area = head, work;
  if (netWorkArea(x, &work)) {
    RECT both;
    if (IntersectRect(&both, &area, &work)) area = both;
  }
  const int left = std::max<LONG>(area.left, std::min<LONG>(r.left, area.right - width));
  const int top = std::max<LONG>(area.top, std::min<LONG>(r.top, area.bottom - height));
  return RECT{left, top, left + width, top + height};
}

RECT insideWorkArea(X11& x, const RECT& outer) {
  const std::vector<RECT> heads = monitors(x);
  const POINT mid = centreOf(outer);
  const RECT* head = &heads.front();
  for (const RECT& h : heads)
    if (holds(h, mid)) {
      head = &h;
      break;
    }
  return keptInside(x, outer, *head);
}

} // namespace bvx11
