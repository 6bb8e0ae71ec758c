// The screen as the shown windows make it, for any backend: the desktop's
// colour, then the shown top-level windows bottom to top, each its surface
// copied at its place, so what it shows is always what the windows hold.
#include <algorithm>

#include "platform/screen/screen.h"
#include "platform/user/wm_state.h"

void bvScreenCompose(std::vector<std::uint32_t>* out) {
  const int sw = bvScreenWidth(), sh = bvScreenHeight();
  DWORD bg = GetSysColor(COLOR_BACKGROUND);
  std::uint32_t desk = (GetRValue(bg) << 16) | (GetGValue(bg) << 8) | GetBValue(bg);
  out->assign(static_cast<std::size_t>(sw) * sh, desk);
  bvwm::State& s = bvwm::state();
  bvwm::Lock g(s.lock);
  for (auto it = s.topLevels.rbegin(); it != s.topLevels.rend(); ++it) {
    bvwm::Window* w = bvwm::find(*it);
    if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE) || !w->surface) continue;
    const BvSurface& sf = *w->surface;
    int x0 = std::max<int>(0, w->rect.left), y0 = std::max<int>(0, w->rect.top);
    int x1 = std::min<int>(sw, w->rect.left + sf.width),
        y1 = std::min<int>(sh, w->rect.top + sf.height);
    for (int y = y0; y < y1; ++y) {
      const std::uint32_t* src = sf.pixels + static_cast<std::size_t>(y - w->rect.top) * sf.stride;
      std::uint32_t* dst = out->data() + static_cast<std::size_t>(y) * sw;
      for (int x = x0; x < x1; ++x)
        dst[x] = src[x - w->rect.left] & 0xFFFFFFu;
    }
  }
}
