// dialog [--close-after SECONDS]: a toolkit dialog holding a canvas drawn
// through the 2D library and a valuator of the extra controls; moving the
// valuator moves the bar drawn on the canvas. With --close-after the
// dialog ends itself after that many seconds, and the program says whether
// the canvas showed what was drawn.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/controls.h"
#include "graphics/rz.h"
#include "toolkit/vok.h"

namespace {

RzCanvas* canvas = nullptr; // the 2D library's canvas on the toolkit's, made at its first repaint
VokElement* area = nullptr;
double level = 0.5; // the valuator's value, 0 to 1
long shown = -1;    // the colour read back from the bar's middle

void draw() {
  if (!canvas || rzActivate(canvas) != 0) return;
  int width = 0, height = 0;
  rzGetCanvasSize(&width, &height, nullptr, nullptr);
  rzBackground(rzEncodeColor(255, 255, 255));
  rzClear();
  const int top = 1 + int(level * (height - 2));
  rzForeground(rzEncodeColor(0, 96, 192));
  rzBox(width / 4, 3 * width / 4, 0, top);
  rzForeground(rzEncodeColor(0, 0, 0));
  rzLine(0, top, width - 1, top);
  rzFlush();
  unsigned char r = 0, g = 0, b = 0;
  rzGetImageRGB(&r, &g, &b, width / 2, top / 2, 1, 1);
  shown = rzEncodeColor(r, g, b);
}

int repaint(VokElement* element, double, double) {
  if (!canvas) canvas = rzCreateCanvas(rzContextVokCanvas(), element);
  draw();
  return VOK_DEFAULT;
}

int moved(VokElement*, double value) {
  level = value;
  draw();
  return VOK_DEFAULT;
}

int timeUp(VokElement*) {
  return VOK_CLOSE;
}

} // namespace

int main(int argc, char** argv) {
  const char* closeAfter = nullptr;
  if (argc == 3 && std::strcmp(argv[1], "--close-after") == 0)
    closeAfter = argv[2];
  else if (argc != 1) {
    std::fprintf(stderr, "usage: dialog [--close-after SECONDS]\n");
    return 2;
  }
  if (VokOpen() != 0) {
    const char* why = VokFailReason();
    std::fprintf(stderr, "dialog: the toolkit cannot be opened: %s\n", why ? why : "unknown");
    return 1;
  }
  if (VokControlsOpen() != 0) {
    std::fprintf(stderr, "dialog: the controls cannot be opened\n");
    return 1;
  }
  VokRegisterFunction("repaint", vokFn(&repaint));
  VokRegisterFunction("moved", vokFn(&moved));
  VokRegisterFunction("time_up", vokFn(&timeUp));

  area = VokCreateCanvas("repaint");
  VokSetAttribute(area, "RASTERSIZE", "200x150");
  VokElement* valuator = VokCreateValuator("HORIZONTAL");
  VokSetAttribute(valuator, "VALUE", "0.5");
  VokSetAttribute(valuator, "MOUSEMOVE_CB", "moved");
  VokSetAttribute(valuator, "BUTTON_PRESS_CB", "moved");
  VokElement* dialog = VokCreateDialog(VokCreateVbox(area, valuator, nullptr));
  VokSetAttribute(dialog, "TITLE", "Bivista example");
  VokShow(dialog);

  VokElement* timer = nullptr;
  if (closeAfter) {
    timer = VokCreateTimer();
    VokSetAttributeFormat(timer, "TIME", "%d", int(std::atof(closeAfter) * 1000));
    VokSetAttribute(timer, "ACTION_CB", "time_up");
    VokSetAttribute(timer, "RUN", "YES");
  }
  VokMainLoop();

  const bool drawn = shown == rzEncodeColor(0, 96, 192);
  if (timer) {
    VokSetAttribute(timer, "RUN", "NO");
    VokDestroy(timer);
  }
  if (canvas) rzKillCanvas(canvas);
  VokDestroy(dialog);
  VokControlsClose();
  VokClose();
  if (closeAfter) {
    std::printf("dialog: %s\n", drawn ? "the canvas showed the bar" : "the bar was not drawn");
    return drawn ? 0 : 1;
  }
  return 0;
}
