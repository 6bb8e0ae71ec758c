// The procedure of text controls in its first form: every message goes on
// to the edit control, which does its own typing. Offering each change to
// ACTION, masks and caret callbacks come with the work on text controls.
#include <cstdlib>
#include <cstring>

#include "toolkit/win/driver.h"

LRESULT CALLBACK vokwinTextProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (vokwinIsCreationMessage(message)) return DefWindowProcA(window, message, wp, lp);
  VokElement* e = VokElementOfWindow(window);
  if (!e) return DefWindowProcA(window, message, wp, lp);
  auto proc = reinterpret_cast<WNDPROC>(
      const_cast<char*>(VokGetAttributeLocal(e, "__VOKWIN_TEXTOLDPROC__")));
  return proc ? CallWindowProcA(proc, window, message, wp, lp) : 0;
}

char* vokwinLfToCrLf(const char* text) {
  if (!text) return nullptr;
  size_t extra = 0, n = 0;
  for (; text[n]; ++n)
    if (text[n] == '\n' && (n == 0 || text[n - 1] != '\r')) ++extra;
  char* out = static_cast<char*>(malloc(n + extra + 1));
  if (!out) return nullptr;
  size_t j = 0;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out[j++] = '\r';
    out[j++] = text[i];
  }
  out[j] = '\0';
  return out;
}
