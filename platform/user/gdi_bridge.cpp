// The few drawing calls the window manager makes on the drawing side: the
// device context of a window (GetDC, BeginPaint), filling with a class
// brush (WM_ERASEBKGND) and deleting a class's brush.
#include <string>

#include "platform/gdi.h"
#include "platform/surface.h"
#include "platform/user/wm_state.h"

namespace bvwm {

HDC windowDC(HWND hwnd, bool client) {
  return bvGdiCreateWindowDC(hwnd, client);
}

void releaseWindowDC(HDC hdc) {
  if (hdc) bvGdiReleaseWindowDC(hdc);
}

bool fillWithBrush(HDC hdc, const RECT& r, HBRUSH brush) {
  return hdc && FillRect(hdc, &r, brush) != 0;
}

} // namespace bvwm

namespace bvwm {

// The caption's title in the GUI font, cut to what fits before the close
// box. Runs without the window manager's lock: drawing takes its own.
void captionText(HWND hwnd) {
  RECT bar{};
  std::string text;
  bool active = false;
  {
    Lock g(state().lock);
    Window* w = find(hwnd);
    if (!w || (w->style & WS_CAPTION) != WS_CAPTION || w->text.empty() || !reallyVisible(w)) return;
    bar = captionBar(w);
    if (IsRectEmpty(&bar)) return; // a window manager's caption shows the title
    text = w->text;
    active = !w->parent && state().active == hwnd;
  }
  HDC dc = windowDC(hwnd, false);
  if (!dc) return;
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  int room = bar.right - bar.left - 4;
  int n = static_cast<int>(text.size());
  SIZE sz{0, 0};
  while (n > 0 && GetTextExtentPoint32A(dc, text.c_str(), n, &sz) && sz.cx > room)
    --n;
  if (n > 0)
    TextOutA(dc, bar.left + 2, bar.top + (bar.bottom - bar.top - sz.cy) / 2, text.c_str(), n);
  if (old) SelectObject(dc, old);
  releaseWindowDC(dc);
}

} // namespace bvwm

void bvDeleteClassBrush(HBRUSH brush) {
  DeleteObject(brush);
}
