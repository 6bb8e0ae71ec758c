// The headless screen: a virtual 1280 x 1024 display at 96 DPI with 24 bits
// per pixel. It keeps no pixels of its own and is told nothing it keeps:
// what it shows is composed from the windows' surfaces when asked
// (bvScreenCompose).
#include "platform/screen/screen.h"

namespace {

void noWindowChange(HWND) {}
void noSurfaceChange(HWND, const RECT&) {}

const BvScreenBackend kHeadless = {
    "headless",      1280,    1024,    24,      96,      noWindowChange, noWindowChange,
    noSurfaceChange, nullptr, nullptr, nullptr, nullptr, nullptr,        nullptr,
    nullptr,         nullptr, nullptr, nullptr, nullptr,
};

} // namespace

const BvScreenBackend& bvHeadlessScreen() {
  return kHeadless;
}
