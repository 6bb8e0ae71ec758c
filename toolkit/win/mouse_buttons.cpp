// What canvases and buttons report of the mouse alike: the status text of
// their mouse callbacks (one buffer for all, valid until the next mouse
// event) and the button codes of BUTTON_CB.
#include "toolkit/win/driver.h"

namespace {

char status[8];

bool isRelease(UINT message) {
  return message == WM_LBUTTONUP || message == WM_MBUTTONUP || message == WM_RBUTTONUP;
}

} // namespace

char* vokwinStatusText(WPARAM keys, int doubleClick) {
  status[0] = (keys & MK_SHIFT) ? 'S' : ' ';
  status[1] = (keys & MK_CONTROL) ? 'C' : ' ';
  status[2] = (keys & MK_LBUTTON) ? '1' : ' ';
  status[3] = (keys & MK_MBUTTON) ? '2' : ' ';
  status[4] = (keys & MK_RBUTTON) ? '3' : ' ';
  status[5] = doubleClick ? 'D' : '\0';
  status[6] = '\0';
  return status;
}

int vokwinButtonCode(UINT message) {
  switch (message) {
  case WM_LBUTTONDOWN:
  case WM_LBUTTONUP:
  case WM_LBUTTONDBLCLK: return VOKWIN_BUTTON_LEFT;
  case WM_MBUTTONDOWN:
  case WM_MBUTTONUP:
  case WM_MBUTTONDBLCLK: return VOKWIN_BUTTON_MIDDLE;
  default: return VOKWIN_BUTTON_RIGHT;
  }
}

int vokwinIsDoubleClick(UINT message) {
  return message == WM_LBUTTONDBLCLK || message == WM_MBUTTONDBLCLK || message == WM_RBUTTONDBLCLK
             ? 1
             : 0;
}

char* vokwinButtonStatus(UINT message, WPARAM keys) {
  char* text = vokwinStatusText(keys, vokwinIsDoubleClick(message));
  // The key flags of a release no longer hold the released button.
  if (isRelease(message)) {
    int code = vokwinButtonCode(message);
    text[2 + (code - VOKWIN_BUTTON_LEFT)] = static_cast<char>(code);
  }
  return text;
}
