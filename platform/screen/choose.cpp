// Which screen the layer shows its windows on, chosen once per process from
// the environment; the backends themselves know nothing of the choice.
#include <cstdlib>
#include <cstring>

#include "platform/screen/screen.h"
#include "platform/screen/x11_display.h"

const BvScreenBackend& bvChooseScreen() {
  const char* asked = std::getenv("BIVISTA_DISPLAY");
  const char* display = std::getenv("DISPLAY");
  bool wantX = asked ? std::strcmp(asked, "x11") == 0 : (display && *display);
  if (wantX) {
    if (const BvScreenBackend* b = bvX11Open()) return *b;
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
