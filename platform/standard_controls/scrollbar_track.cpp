// Mouse tracking of a window scroll bar, a modal loop from the press to the
// release. Arrows and page parts send their request at once and then again
// on the layer's clock (a first delay, then a steady repeat) while the
// pointer stays on the part; the thumb sends SB_THUMBTRACK at each new
// position and SB_THUMBPOSITION at the release. SB_ENDSCROLL ends every
// tracking. The window sets the position itself in answer, as on Windows.
#include <algorithm>

#include "platform/standard_controls/scrollbar.h"

namespace bvscroll {
namespace {

const UINT_PTR kRepeatTimer = 0xB5C0; // private to the loop, killed at its end
const UINT kFirstDelay = 350;
const UINT kRepeat = 50;

int requestOf(Part p) {
  switch (p) {
  case Part::Arrow1: return SB_LINEUP;
  case Part::Arrow2: return SB_LINEDOWN;
  case Part::Page1: return SB_PAGEUP;
  case Part::Page2: return SB_PAGEDOWN;
  default: return -1;
  }
}

POINT toWindow(HWND hwnd, POINT screen) {
  RECT wr{};
  GetWindowRect(hwnd, &wr);
  return POINT{screen.x - wr.left, screen.y - wr.top};
}

struct Tracking {
  HWND hwnd;
  int bar;
  UINT msg;
  Part part;
  int grab = 0; // pointer offset inside the thumb along the bar
  int pos = 0;  // the thumb's position while dragged
  bool pressedShown = false;
};

void send(const Tracking& t, int code, int pos = 0) {
  SendMessageA(t.hwnd, t.msg, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
}

bool onPart(const Tracking& t, POINT screen) {
  Geometry g;
  return geometry(t.hwnd, t.bar, &g) && partAt(g, toWindow(t.hwnd, screen)) == t.part;
}

void dragTo(Tracking& t, POINT screen) {
  Geometry g;
  Values v;
  if (!geometry(t.hwnd, t.bar, &g) || !values(t.hwnd, t.bar, &v) || !g.hasThumb) return;
  POINT p = toWindow(t.hwnd, screen);
  int lead = (g.vertical ? p.y - g.track.top : p.x - g.track.left) - t.grab;
  int pos = posForThumb(g, v, lead);
  if (pos == t.pos) return;
  t.pos = pos;
  setTrack(t.hwnd, t.bar, pos, true);
  drawBar(t.hwnd, t.bar, Part::Thumb);
  send(t, SB_THUMBTRACK, pos);
}

void showPressed(Tracking& t, bool on) {
  if (t.pressedShown == on) return;
  t.pressedShown = on;
  drawBar(t.hwnd, t.bar, on ? t.part : Part::None);
}

void repeat(Tracking& t) {
  POINT cur;
  GetCursorPos(&cur);
  // The next tick counts from here, whatever the window does in answer.
  SetTimer(t.hwnd, kRepeatTimer, kRepeat, nullptr);
  // A page part stops once the thumb has come under the pointer.
  if (onPart(t, cur)) {
    send(t, requestOf(t.part));
    showPressed(t, true);
  }
}

} // namespace

void track(HWND hwnd, int bar, POINT screenPt) {
  Geometry g;
  Values v;
  if (!geometry(hwnd, bar, &g) || !values(hwnd, bar, &v)) return;
  Tracking t{hwnd, bar, static_cast<UINT>(bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL),
             partAt(g, toWindow(hwnd, screenPt))};
  if (t.part == Part::None) return;
  if ((t.part == Part::Arrow1 && (v.disabled & ESB_DISABLE_UP)) ||
      (t.part == Part::Arrow2 && (v.disabled & ESB_DISABLE_DOWN)))
    return;
  if (!g.hasThumb) return; // a bar that cannot scroll answers nothing
  SetCapture(hwnd);
  if (t.part == Part::Thumb) {
    POINT p = toWindow(hwnd, screenPt);
    t.grab = g.vertical ? p.y - g.thumb.top : p.x - g.thumb.left;
    t.pos = v.pos;
    setTrack(hwnd, bar, v.pos, true);
    drawBar(hwnd, bar, Part::Thumb);
  } else {
    SetTimer(hwnd, kRepeatTimer, kFirstDelay, nullptr);
    send(t, requestOf(t.part));
    showPressed(t, true);
  }
  for (;;) {
    if (!IsWindow(hwnd) || GetCapture() != hwnd) break;
    MSG m;
    // The program's idle work goes on while a scroll bar is dragged.
    const int next = bvModalNext(&m);
    if (next == 0) continue;
    if (next < 0) break;
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      if (t.part == Part::Thumb)
        dragTo(t, m.pt);
      else
        showPressed(t, onPart(t, m.pt));
      continue;
    }
    if (m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == kRepeatTimer) {
      if (t.part != Part::Thumb) repeat(t);
      continue;
    }
    // Other input waits out the drag; everything else goes on as usual.
    if ((m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ||
        (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
        (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK))
      continue;
    DispatchMessageA(&m);
  }
  if (!IsWindow(hwnd)) return;
  KillTimer(hwnd, kRepeatTimer);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (t.part == Part::Thumb) {
    send(t, SB_THUMBPOSITION, t.pos);
    setTrack(hwnd, bar, t.pos, false);
  }
  send(t, SB_ENDSCROLL);
  drawBar(hwnd, bar);
}

} // namespace bvscroll
