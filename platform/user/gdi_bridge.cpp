// The few drawing calls the window manager makes on the drawing side: the
// device context of a window (GetDC, BeginPaint), filling with a class
// brush (WM_ERASEBKGND) and deleting a class's brush. They are weak
// references so that the window manager links (and works without
// drawing) in programs that carry no drawing code. The declarations are
// the drawing side's own.
#include "platform/surface.h"
#include "platform/user/wm_state.h"

HDC bvGdiCreateWindowDC(HWND hwnd, bool client) __attribute__((weak));
void bvGdiReleaseWindowDC(HDC hdc) __attribute__((weak));
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) __attribute__((weak));
BOOL DeleteObject(HGDIOBJ obj) __attribute__((weak));

namespace bvwm {

HDC windowDC(HWND hwnd, bool client) { return bvGdiCreateWindowDC ? bvGdiCreateWindowDC(hwnd, client) : nullptr; }

void releaseWindowDC(HDC hdc)
{
  if (hdc && bvGdiReleaseWindowDC) bvGdiReleaseWindowDC(hdc);
}

bool fillWithBrush(HDC hdc, const RECT& r, HBRUSH brush) { return hdc && FillRect && FillRect(hdc, &r, brush) != 0; }

}  // namespace bvwm

void bvDeleteClassBrush(HBRUSH brush)
{
  if (DeleteObject) DeleteObject(brush);
}
