// The few drawing calls the window manager makes on the drawing side: the
// device context of a window (GetDC, BeginPaint), filling with a class
// brush (WM_ERASEBKGND) and deleting a class's brush.
#include "platform/gdi.h"
#include "platform/surface.h"
#include "platform/user/wm_state.h"

namespace bvwm {

HDC windowDC(HWND hwnd, bool client) { return bvGdiCreateWindowDC(hwnd, client); }

void releaseWindowDC(HDC hdc)
{
  if (hdc) bvGdiReleaseWindowDC(hdc);
}

bool fillWithBrush(HDC hdc, const RECT& r, HBRUSH brush) { return hdc && FillRect(hdc, &r, brush) != 0; }

}  // namespace bvwm

void bvDeleteClassBrush(HBRUSH brush) { DeleteObject(brush); }
