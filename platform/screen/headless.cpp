// The headless screen: a virtual 1280 x 1024 display at 96 DPI with 24 bits
// per pixel. It keeps no pixels of its own; composing walks the shown
// top-level windows bottom to top and copies their surfaces, so what it
// shows is always what the windows hold.
#include <algorithm>

#include "platform/screen/screen.h"
#include "platform/user/wm_state.h"

namespace {

void noWindowChange(HWND) {}
void noSurfaceChange(HWND, const RECT&) {}

const BvScreenBackend kHeadless = {
    "headless",      1280,    1024,    24,      96,      noWindowChange, noWindowChange,
    noSurfaceChange, nullptr, nullptr, nullptr, nullptr, nullptr,        nullptr,
    nullptr,         nullptr, nullptr, nullptr,
};

} // namespace

const BvScreenBackend& bvHeadlessScreen() {
  return kHeadless;
}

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

int bvScreenDefaultWidth() {
  return bvScreenWidth() / 2;
}
int bvScreenDefaultHeight() {
  return bvScreenHeight() / 2;
}
