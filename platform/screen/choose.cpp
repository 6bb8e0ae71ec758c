// Which screen the layer shows its windows on, chosen once per process from
// the environment; the backends themselves know nothing of the choice.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/screen/screen.h"
#include "platform/screen/x11_display.h"

namespace {

// An X server that is starting or is busy accepting many clients can refuse
// a connection for a moment: a few tries over about two seconds before the
// windows go to the virtual screen instead.
constexpr int kX11Tries = 10;
constexpr auto kX11Pause = std::chrono::milliseconds(200);

} // namespace

const BvScreenBackend& bvChooseScreen() {
  const char* asked = std::getenv("BIVISTA_DISPLAY");
  const char* display = std::getenv("DISPLAY");
  bool wantX = asked ? std::strcmp(asked, "x11") == 0 : (display && *display);
  if (wantX) {
    for (int attempt = 0; attempt < kX11Tries; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(kX11Pause);
      if (const BvScreenBackend* b = bvX11Open()) return *b;
    }
    // Not silently: windows on the virtual screen are seen by nobody.
    std::fprintf(stderr,
                 "bivista: the X display \"%s\" cannot be opened; windows are kept on a "
                 "virtual screen and are not shown\n",
                 display ? display : "");
  }
  return bvHeadlessScreen();
}

const BvScreenBackend& bvScreen() {
  static const BvScreenBackend& chosen = bvChooseScreen();
  return chosen;
}

int bvScreenWidth() {
  return bvScreen().width;
}

int bvScreenHeight() {
  return bvScreen().height;
}
