// The parts of a window's frame that menus and scroll bars own, drawn after
// the frame and caption whenever the frame is painted.
#include "platform/menus/menu_internal.h"
#include "platform/standard_controls/scrollbar.h"

void bvDrawNonClientParts(HWND hwnd) {
  if (!IsWindowVisible(hwnd)) return;
  bvmenu::drawBar(hwnd);
  bvscroll::drawBar(hwnd, SB_VERT);
  bvscroll::drawBar(hwnd, SB_HORZ);
}
