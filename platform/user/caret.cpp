// The caret: one per thread's focus as on Windows (here one for the layer),
// a solid block drawn by inverting the client pixels under it. It does not
// blink, so what a test reads does not depend on time. BeginPaint takes it
// off the window and EndPaint puts it back, so painting never smears it.
#include "platform/kernel.h"
#include "platform/user/wm_state.h"

using namespace bvwm;

namespace {

struct Caret {
  HWND hwnd = nullptr;
  int width = 0;
  int height = 0;
  POINT pos{0, 0};
  int hidden = 1; // a new caret is hidden until shown
  bool drawn = false;
};

Caret g_caret;

// Inverts the caret's pixels when its drawn state is not `on`; lock held.
void paint(bool on) {
  if (g_caret.drawn == on) return;
  Window* w = find(g_caret.hwnd);
  if (!w) {
    g_caret.drawn = false;
    return;
  }
  invertClient(w, RECT{g_caret.pos.x, g_caret.pos.y, g_caret.pos.x + g_caret.width,
                       g_caret.pos.y + g_caret.height});
  g_caret.drawn = on;
}

bool owns(HWND hwnd) {
  return g_caret.hwnd && (!hwnd || hwnd == g_caret.hwnd);
}

} // namespace

namespace bvwm {

void caretOff(HWND hwnd, bool* wasOn) {
  Lock g(state().lock);
  *wasOn = g_caret.hwnd == hwnd && g_caret.drawn;
  if (*wasOn) paint(false);
}

void caretBack(HWND hwnd) {
  Lock g(state().lock);
  if (g_caret.hwnd == hwnd && g_caret.hidden == 0) paint(true);
}

void caretForget(HWND hwnd) {
  if (g_caret.hwnd == hwnd) g_caret = Caret{};
}

} // namespace bvwm

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
  Lock g(state().lock);
  Window* w = find(hwnd);
  if (!w || w->thread != GetCurrentThreadId()) {
    SetLastError(w ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  paint(false);
  g_caret = Caret{};
  g_caret.hwnd = hwnd;
  g_caret.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
  g_caret.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
  return TRUE;
}

BOOL DestroyCaret() {
  Lock g(state().lock);
  if (!g_caret.hwnd) return FALSE;
  paint(false);
  g_caret = Caret{};
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  Lock g(state().lock);
  if (!g_caret.hwnd) return FALSE;
  bool on = g_caret.drawn;
  paint(false);
  g_caret.pos = POINT{x, y};
  if (on) paint(true);
  return TRUE;
}

BOOL GetCaretPos(LPPOINT pt) {
  Lock g(state().lock);
  if (!g_caret.hwnd || !pt) return FALSE;
  *pt = g_caret.pos;
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  Lock g(state().lock);
  if (!owns(hwnd) || g_caret.hidden == 0) return FALSE;
  if (--g_caret.hidden == 0) paint(true);
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  Lock g(state().lock);
  if (!owns(hwnd)) return FALSE;
  ++g_caret.hidden;
  paint(false);
  return TRUE;
}
