// A program written from the public headers of the toolkit, the extra
// controls and the 2D library alone, built with only those libraries'
// include folders on its include path: a dialog with a canvas drawn through the 2D library and
// a valuator, a timer whose ticks end the loop, and the live globals.
// Prints what went wrong and exits 1; exits 0 when everything ran.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "controls/controls.h"
#include "graphics/rz.h"
#include "toolkit/vok.h"

namespace {

int ticks = 0, paints = 0;
double paintedX = -1, paintedY = -1;
RzCanvas* canvas = nullptr;
long paintedPixel = -1;
int width = 0, height = 0;
std::chrono::steady_clock::time_point deadline;

int tick(VokElement*) {
  return ++ticks >= 3 && paints > 0 ? VOK_CLOSE : VOK_DEFAULT;
}

int paint(VokElement* element, double x, double y) {
  paintedX = x, paintedY = y;
  if (!canvas) canvas = rzCreateCanvas(rzContextVokCanvas(), element);
  if (!canvas || rzActivate(canvas) != 0) return VOK_DEFAULT;
  rzForeground(rzEncodeColor(0, 0, 255));
  rzBox(0, 19, 0, 19);
  // Read back through the library: what the canvas shows at (10, 10).
  unsigned char r = 0, g = 0, b = 0;
  rzGetImageRGB(&r, &g, &b, 10, 10, 1, 1);
  paintedPixel = rzEncodeColor(r, g, b);
  rzGetCanvasSize(&width, &height, nullptr, nullptr);
  ++paints;
  return VOK_DEFAULT;
}

// Ends a loop that the timer never ends.
int idle() {
  return std::chrono::steady_clock::now() > deadline ? VOK_CLOSE : VOK_DEFAULT;
}

int failures = 0;
void expect(bool ok, const char* what) {
  if (ok) return;
  fprintf(stderr, "faces program: %s\n", what);
  ++failures;
}

} // namespace

int main() {
  if (VokOpen() != 0) {
    fprintf(stderr, "faces program: VokOpen failed\n");
    return 1;
  }
  expect(VokControlsOpen() == 0, "VokControlsOpen failed");
  VokRegisterFunction("paint", vokFn(&paint));
  VokRegisterFunction("tick", vokFn(&tick));
  VokRegisterFunction("vok-idle", vokFn(&idle));

  VokElement* area = VokCreateCanvas("paint");
  VokSetAttributes(area, "RASTERSIZE=80x60, SCROLLBAR=YES, DX=0.5, POSX=0.25, DY=0.5, POSY=0.1");
  VokElement* valuator = VokCreateValuator("HORIZONTAL");
  expect(valuator != nullptr, "no valuator");
  VokElement* dialog =
      VokCreateDialog(VokCreateVbox(area, VokCreateLabel("Faces"), valuator, nullptr));
  VokSetAttribute(dialog, "TITLE", "Faces");
  expect(VokShowAt(dialog, 100, 100) == 0, "VokShowAt failed");

  VokElement* timer = VokCreateTimer();
  VokSetAttribute(timer, "TIME", "10");
  VokSetAttribute(timer, "ACTION_CB", "tick");
  VokSetAttribute(timer, "RUN", "YES");

  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  VokMainLoop();
  VokSetAttribute(timer, "RUN", "NO");

  expect(ticks >= 3, "the timer's ticks did not arrive within 60 seconds");
  expect(paints > 0, "the canvas was never painted");
  expect(paintedX == 0.25 && paintedY == 0.1, "the repaint did not get POSX and POSY as doubles");
  expect(paintedPixel == rzEncodeColor(0, 0, 255), "the 2D library did not draw on the canvas");
  expect(width >= 20 && height >= 20, "the canvas reports no room for what was drawn");

  VokSetGlobal("CURSORPOS", "300x200");
  const char* at = VokGetGlobal("CURSORPOS");
  expect(at && strcmp(at, "300x200") == 0, "CURSORPOS did not move the pointer");
  const char* shift = VokGetGlobal("SHIFTKEY");
  expect(shift && strcmp(shift, "OFF") == 0, "SHIFTKEY did not read OFF");

  expect(VokHide(dialog) == 0, "VokHide failed");
  if (canvas) rzKillCanvas(canvas);
  VokDestroy(timer);
  VokDestroy(dialog);
  VokControlsClose();
  VokClose();
  if (failures) return 1;
  printf("faces program: dialog, timer and canvas ran\n");
  return 0;
}
