// The one rule for where drawing on a window lands: the parts of a
// rectangle of a surface that lie inside the rectangles the window may
// paint and inside the surface's edges; and taking a rectangle out of a
// list of them (what a window may paint, what is left to paint).
#pragma once

#include <algorithm>
#include <vector>

#include "platform/surface.h"
#include "platform/user.h"

namespace bvwm {

// Calls use(part) for each non-empty part of r (surface coordinates) that
// lies in one of `allowed` and on the surface.
template <typename Use>
void forVisibleParts(const BvSurface& s, const std::vector<RECT>& allowed, const RECT& r,
                     Use&& use) {
  for (const RECT& a : allowed) {
    RECT i;
    if (!IntersectRect(&i, &r, &a)) continue;
    i.left = std::max<LONG>(i.left, 0);
    i.top = std::max<LONG>(i.top, 0);
    i.right = std::min<LONG>(i.right, s.width);
    i.bottom = std::min<LONG>(i.bottom, s.height);
    if (i.left < i.right && i.top < i.bottom) use(i);
  }
}

// Removes r from every rectangle of the list, splitting where needed.
inline void subtractRect(std::vector<RECT>& list, const RECT& r) {
  std::vector<RECT> out;
  out.reserve(list.size() + 4);
  for (const RECT& a : list) {
    RECT i;
    if (!IntersectRect(&i, &a, &r)) {
      out.push_back(a);
      continue;
    }
    if (a.top < i.top) out.push_back(RECT{a.left, a.top, a.right, i.top});
    if (i.bottom < a.bottom) out.push_back(RECT{a.left, i.bottom, a.right, a.bottom});
    if (a.left < i.left) out.push_back(RECT{a.left, i.top, i.left, i.bottom});
    if (i.right < a.right) out.push_back(RECT{i.right, i.top, a.right, i.bottom});
  }
  list.swap(out);
}

} // namespace bvwm
