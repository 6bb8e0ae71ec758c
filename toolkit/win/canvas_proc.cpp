// The canvas window procedure: painting, resizing, focus, keys, mouse,
// wheel, scroll bars, wave-out notices and dropped files turned into the
// canvas's callbacks. The capture flag and the status text (mouse_buttons.cpp)
// are shared by every canvas; one mouse event is handled at a time.
#include <cstdio>
#include <cstring>

#include "toolkit/win/driver.h"

// Finds the canvas behind each window message and hands the event to the callback set on it, or to
// a default when there is none. Most input goes through a small helper that looks up the callback
// first and does little or nothing without one. A button press takes the mouse capture and sets
// the shared flag; a release, a move with no button down or an opening menu gives both back.
// VOK_CLOSE from a key or button callback ends the loop.
int vokwinIsDescendantWindow(HWND ancestor, HWND window) {
  for (HWND w = window; w; w = GetParent(w))
    if (w == ancestor) return 1;
  return 0;
}

// Leaves the focus alone when the canvas or a child inside it already has it, so a click on the
// canvas does not take it from a nested control.
void vokwinFocusCanvas(VokElement* canvas) {
  HWND w = vokwinWindowOf(canvas);
  if (w && !vokwinIsDescendantWindow(w, GetFocus())) SetFocus(w);
}

namespace {

// Windows sends no WM_SETCURSOR while the mouse is captured, so one is sent by hand to refresh the
// cursor at once.
void showCursorNow(HWND window) {
  SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

// The scroll position in full precision: the repaint receives doubles.
double positionOf(VokElement* canvas, const char* name) {
  const char* text = VokGetAttribute(canvas, name);
  double value = 0;
  // A missing or unreadable value counts as 0.
  if (!text || sscanf(text, "%lf", &value) != 1) return 0;
  return value;
}

void paint(HWND window, VokElement* canvas) {
  PAINTSTRUCT ps;
  // BeginPaint runs even without a callback: it validates the update region, and otherwise
  // WM_PAINT would keep coming.
  HDC dc = BeginPaint(window, &ps);
  VokFunction f = vokwinCallback(canvas, "ACTION");
  if (f) {
    VokSetAttributeRaw(canvas, "HDC_WMPAINT", &dc);
    vokFnAs<VokCanvasActionCb>(f)(canvas, positionOf(canvas, "POSX"), positionOf(canvas, "POSY"));
    // The attribute was given the address of a local variable, so it is cleared before EndPaint
    // releases the DC and the function returns.
    VokSetAttributeRaw(canvas, "HDC_WMPAINT", nullptr);
  }
  EndPaint(window, &ps);
}

LRESULT erase(HWND window, VokElement* canvas, HDC dc) {
  const char* action = VokGetAttribute(canvas, "ACTION");
  // With a registered action other than this one, nothing is filled and 1 tells Windows the
  // background is done, so the callback's drawing does not flicker.
  if (action && VokFindFunction(action) && strcmp(action, "voklua3_canvas_action") != 0) return 1;
  COLORREF colour;
  RECT r;
  GetClientRect(window, &r);
  HBRUSH brush = vokwinGetColorRef(canvas, "BGCOLOR", &colour) ? vokwinBrushFor(colour) : nullptr;
  FillRect(dc, &r, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
  return 1;
}

// Auto-repeat sends WM_KEYDOWN again, so a held key calls back repeatedly with pressed 1. Keys
// without a code are dropped.
void key(HWND window, VokElement* canvas, WPARAM vk, int pressed) {
  VokFunction f = vokwinCallback(canvas, "KEYPRESS_CB");
  if (!f) return;
  int code = vokwinKeyFromVirtual(static_cast<int>(vk));
  if (!code) return;
  if (vokFnAs<VokKeypressCb>(f)(canvas, code, pressed) == VOK_CLOSE) vokwinEndLoop(window);
}

void motion(HWND window, VokElement* canvas, WPARAM wp, LPARAM lp) {
  vokwinEnterLeave(canvas, 1);
  if (!GetClassLongPtrA(window, GCL_HCURSOR)) SetCursor(nullptr);
  VokFunction f = vokwinCallback(canvas, "MOTION_CB");
  if (!f) return;
  char* text = vokwinStatusText(wp, 0);
  // Coordinates are signed because a captured mouse can leave the window: a low word of 0xFFFB is
  // -5, not 65531.
  vokFnAs<VokMotionCb>(f)(canvas, static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)),
                          text);
  // The flag is set but no button is down, so the release never arrived here; the capture is
  // dropped now.
  if (vokwinCapture && !(wp & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON))) {
    vokwinCapture = 0;
    ReleaseCapture();
  }
}

void buttonDown(HWND window, VokElement* canvas, UINT message, WPARAM wp, LPARAM lp) {
  vokwinFocusCanvas(canvas);
  VokFunction f = vokwinCallback(canvas, "BUTTON_CB");
  if (!f) return;
  char* text = vokwinButtonStatus(message, wp);
  SetCapture(window);
  vokwinCapture = 1;
  if (vokFnAs<VokButtonCb>(f)(canvas, vokwinButtonCode(message), 1, static_cast<short>(LOWORD(lp)),
                              static_cast<short>(HIWORD(lp)), text) == VOK_CLOSE) {
    vokwinEndLoop(window);
    ReleaseCapture();
    vokwinCapture = 0;
  }
  // The flag is tested again because the callback may have cleared it, for instance by opening a
  // menu.
  if (vokwinCapture) showCursorNow(window);
}

void buttonUp(HWND window, VokElement* canvas, UINT message, WPARAM wp, LPARAM lp) {
  VokFunction f = vokwinCallback(canvas, "BUTTON_CB");
  if (!f) return;
  int code = vokwinButtonCode(message);
  char* text = vokwinButtonStatus(message, wp);
  // Capture goes before the callback, so a dialog opened there does not start with the mouse held
  // by the canvas.
  if (vokwinCapture) {
    ReleaseCapture();
    vokwinCapture = 0;
  }
  if (vokFnAs<VokButtonCb>(f)(canvas, code, 0, static_cast<short>(LOWORD(lp)),
                              static_cast<short>(HIWORD(lp)), text) == VOK_CLOSE)
    vokwinEndLoop(window);
  showCursorNow(window);
}

void wheel(VokElement* canvas, WPARAM wp, LPARAM lp) {
  VokFunction f = vokwinCallback(canvas, "WHEEL_CB");
  short delta = static_cast<short>(HIWORD(wp));
  if (!f) {
    // Without a callback the wheel moves the vertical scroll bar.
    vokwinCanvasWheelScroll(canvas, delta);
    return;
  }
  char* text = vokwinStatusText(LOWORD(wp), 0);
  // One notch is 120: a delta of -240 gives -2.0, and a fine wheel's 30 gives 0.25.
  vokFnAs<VokWheelCb>(f)(canvas, static_cast<float>(delta / 120.0), static_cast<short>(LOWORD(lp)),
                         static_cast<short>(HIWORD(lp)), text);
}

void wom(VokElement* canvas, int what) {
  VokFunction f = vokwinCallback(canvas, "WOM_CB");
  if (f) vokFnAs<VokIntCb>(f)(canvas, what);
}

} // namespace

LRESULT CALLBACK vokwinCanvasProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  VokElement* canvas = vokwinProcElement(window, message);
  if (!canvas) return DefWindowProcA(window, message, wp, lp);
  switch (message) {
  case WM_SIZE: {
    // While mapping, the map callback runs before the resize callback.
    if (VokGetAttributeBool(canvas, "VOKWIN_IS_MAPPING") == 1) vokwinCallMapCb(canvas);
    VokFunction f = vokwinCallback(canvas, "RESIZE_CB");
    RECT r;
    GetClientRect(window, &r);
    if (f) vokFnAs<VokSizeCb>(f)(canvas, r.right - r.left, r.bottom - r.top);
    return 0;
  }
  case WM_SETFOCUS: vokwinGotFocus(canvas); return 0;
  case WM_KILLFOCUS: vokwinLostFocus(canvas); return 0;
  case WM_PAINT: paint(window, canvas); return 0;
  case WM_ERASEBKGND: return erase(window, canvas, reinterpret_cast<HDC>(wp));
  case WM_DRAWITEM: return vokwinDrawItem(lp);
  // Without this a dialog's keyboard handling would take the arrow keys for itself.
  case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
  case WM_KEYDOWN: key(window, canvas, wp, 1); return 0;
  case WM_KEYUP: key(window, canvas, wp, 0); return 0;
  case WM_COMMAND:
    // Commands that arrive during mapping are ignored.
    if (VokGetAttributeBool(canvas, "VOKWIN_IS_MAPPING") == 1) return 0;
    vokwinCommand(window, wp, lp);
    return 0;
  case WM_INITMENU:
    if (vokwinCapture) {
      vokwinCapture = 0;
      ReleaseCapture();
    }
    return 0;
  case WM_CTLCOLOREDIT:
  case WM_CTLCOLORLISTBOX:
  case WM_CTLCOLORBTN:
  case WM_CTLCOLORSTATIC: return vokwinControlColorMessage(window, wp, lp);
  case WM_MOUSEMOVE: motion(window, canvas, wp, lp); return 0;
  case WM_LBUTTONDOWN:
  case WM_MBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
  case WM_MBUTTONDBLCLK:
  case WM_RBUTTONDBLCLK: buttonDown(window, canvas, message, wp, lp); return 0;
  case WM_LBUTTONUP:
  case WM_MBUTTONUP:
  case WM_RBUTTONUP: buttonUp(window, canvas, message, wp, lp); return 0;
  case WM_MOUSEWHEEL: wheel(canvas, wp, lp); return 0;
  case WM_DROPFILES: vokwinDropFiles(reinterpret_cast<HDROP>(wp), canvas); return 0;
  case WM_MOUSELEAVE: vokwinEnterLeave(canvas, 0); return 0;
  case WM_HSCROLL: vokwinCanvasHScroll(canvas, wp); return 0;
  case WM_VSCROLL: vokwinCanvasVScroll(canvas, wp); return 0;
  case MM_WOM_OPEN: wom(canvas, 1); return 0;
  case MM_WOM_CLOSE: wom(canvas, -1); return 0;
  case MM_WOM_DONE: wom(canvas, 0); return 0;
  default: return DefWindowProcA(window, message, wp, lp);
  }
}
