// The global attributes the driver answers live: the pointer position and
// the state of Shift and Control. They are read at each question, so a
// stored CURSORPOS text never stands in for where the pointer is now.
#include <cstdio>
#include <cstring>

#include "toolkit/win/driver.h"

namespace {

// The answer for CURSORPOS, valid until the next one.
char cursorText[32];

// Held as of the message being handled, the way a callback sees its event.
const char* heldText(int virtualKey) {
  return (GetKeyState(virtualKey) & 0x8000) ? "ON" : "OFF";
}

} // namespace

const char* vokwinGetGlobal(const char* name) {
  if (!name) return nullptr;
  if (strcmp(name, "CURSORPOS") == 0) {
    POINT pt;
    if (!GetCursorPos(&pt)) return nullptr;
    snprintf(cursorText, sizeof cursorText, "%dx%d", static_cast<int>(pt.x),
             static_cast<int>(pt.y));
    return cursorText;
  }
  if (strcmp(name, "SHIFTKEY") == 0) return heldText(VK_SHIFT);
  if (strcmp(name, "CONTROLKEY") == 0) return heldText(VK_CONTROL);
  return nullptr;
}

void vokwinSetGlobal(const char* name, const char* value) {
  if (!name || !value || strcmp(name, "CURSORPOS") != 0) return;
  int x, y;
  char rest;
  // Only a whole "XxY" text moves the pointer.
  if (sscanf(value, "%dx%d%c", &x, &y, &rest) == 2) SetCursorPos(x, y);
}
