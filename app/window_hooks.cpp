// The installed window hooks and the calls through them.
#include "app/window_hooks.h"

namespace {
AppWindowHooks g_hooks{};
}

void appSetWindowHooks(const AppWindowHooks* hooks) {
  g_hooks = hooks ? *hooks : AppWindowHooks{};
}

// The reference is to the live table, so a later appSetWindowHooks shows through it; to change
// single slots, copy it and install the copy.
const AppWindowHooks& appWindowHooks() {
  return g_hooks;
}

void appShowMessage(const char* title, const char* text) {
  if (g_hooks.message) g_hooks.message(title, text);
}

// initial counts from 1 but the answer from 0: with count 3, answers 0 to 2 pass and 3 becomes -1.
int appListDialog(const char* title, int count, const char** items, int initial, int columns,
                  int lines) {
  if (!g_hooks.listDialog) return -1;
  int chosen = g_hooks.listDialog(title, count, items, initial, columns, lines);
  // An answer outside the list counts as a cancel, so callers index safely.
  return chosen >= 0 && chosen < count ? chosen : -1;
}

// The name is emptied first and terminated last, whatever the hook writes. A status of 0 or 1 with
// an empty name still returns -1.
int appFileDialog(int type, const char* title, const char* filter, const char* filterInfo,
                  const char* file, char* name, std::size_t size) {
  if (!name || size == 0) return -1;
  name[0] = 0;
  if (!g_hooks.fileDialog) return -1;
  int status = g_hooks.fileDialog(type, title, filter, filterInfo, file, name, size);
  name[size - 1] = 0;
  if (status != 0 && status != 1) return -1;
  return name[0] ? status : -1;
}

int appMakeCurrent(VokElement* canvas) {
  return canvas && g_hooks.makeCurrent && g_hooks.makeCurrent(canvas) ? 1 : 0;
}

void appSwapBuffers(VokElement* canvas) {
  if (canvas && g_hooks.swapBuffers) g_hooks.swapBuffers(canvas);
}
