// The scroll model of canvases: XMIN, XMAX, DX, POSX (and the Y set) on a
// native bar of positions 1 to 30000. Every position is worked out in
// signed arithmetic and kept in [1, 30000 - page], the page in [1, 30000],
// so no model value can wrap the bar round or move a bar that cannot scroll.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "toolkit/win/driver.h"

namespace {

constexpr int kScale = 30000;

struct Axis {
  int bar;
  const char *min, *max, *size, *pos, *other;
  double defaultMin, defaultMax, defaultSize;
  // Operations of SCROLL_CB: line back, line on, page back, page on,
  // thumb track, end of scroll.
  int lineBack, lineOn, pageBack, pageOn, track, end;
};

const Axis horizontal{SB_HORZ, "XMIN", "XMAX", "DX", "POSX", "POSY", 0.0, 1.0,
                      0.1,     8,      9,      6,    7,      11,     10};
const Axis vertical{SB_VERT, "YMIN", "YMAX", "DY", "POSY", "POSX", 0.0, 1.0,
                    0.1,     1,      2,      3,    4,      12,     5};

double number(VokElement* e, const char* name, double otherwise) {
  const char* v = VokGetAttribute(e, name);
  return v ? strtod(v, nullptr) : otherwise;
}

struct Model {
  double min, max, size;
  double range() const { return max - min; }
  // The page in native units: the whole bar for an empty or reversed
  // range, so such a bar cannot scroll.
  int page() const {
    if (!(range() > 0)) return kScale;
    double p = size / range() * kScale;
    if (!(p >= 1)) return 1; // also NaN
    return p > kScale ? kScale : static_cast<int>(p);
  }
  double value(int n) const { return min + n * range() / kScale; }
};

Model modelOf(VokElement* e, const Axis& a) {
  return Model{number(e, a.min, a.defaultMin), number(e, a.max, a.defaultMax),
               number(e, a.size, a.defaultSize)};
}

int clampPosition(int n, int page) {
  int top = kScale - page;
  if (n > top) n = top;
  if (n < 1) n = 1;
  return n;
}

void setPos(VokElement* e, const Axis& a, double value) {
  char text[64];
  snprintf(text, sizeof text, "%f", value);
  VokSetAttributeCopy(e, a.pos, text);
}

void scroll(VokElement* canvas, WPARAM wp, const Axis& a) {
  HWND w = vokwinWindowOf(canvas);
  if (!w) return;
  Model m = modelOf(canvas, a);
  int p = m.page();
  int step = static_cast<int>(p * 0.1);
  float other = static_cast<float>(number(canvas, a.other, 0.0));
  VokFunction f = vokwinCallback(canvas, "SCROLL_CB");
  int at = GetScrollPos(w, a.bar);
  auto call = [&](int op, int n) {
    if (!f) return;
    float v = static_cast<float>(m.value(n));
    bool h = a.bar == SB_HORZ;
    vokFnAs<VokScrollCb>(f)(canvas, op, h ? v : other, h ? other : v);
  };
  int n = 0, op = 0;
  switch (LOWORD(wp)) {
  case SB_LINEUP: n = at - step, op = a.lineBack; break;
  case SB_LINEDOWN: n = at + step, op = a.lineOn; break;
  case SB_PAGEUP: n = at - p, op = a.pageBack; break;
  case SB_PAGEDOWN: n = at + p, op = a.pageOn; break;
  case SB_THUMBTRACK: {
    n = HIWORD(wp);
    SetScrollPos(w, a.bar, n, TRUE);
    if (!f) {
      InvalidateRect(w, nullptr, FALSE);
      return;
    }
    n = clampPosition(n, p);
    setPos(canvas, a, m.value(n));
    call(a.track, n);
    return;
  }
  case SB_ENDSCROLL:
    n = clampPosition(at, p);
    setPos(canvas, a, m.value(n));
    if (f)
      call(a.end, n);
    else
      InvalidateRect(w, nullptr, FALSE);
    return;
  default: return; // thumb position, top and bottom
  }
  n = clampPosition(n, p);
  SetScrollPos(w, a.bar, n, TRUE);
  call(op, n);
}

void setUp(VokElement* canvas, const Axis& a) {
  HWND w = vokwinWindowOf(canvas);
  if (!w) return;
  Model m = modelOf(canvas, a);
  if (m.size == 0) m.size = 1;
  int p = m.page();
  double pos = number(canvas, a.pos, 0.0);
  // Rounded, so a position written back as "%f" lands on the same unit.
  double nd = m.range() > 0 ? std::floor(kScale * (pos - m.min) / m.range() + 0.5) : 1;
  int n = !(nd >= 1) ? 1 : nd > kScale ? kScale : static_cast<int>(nd);
  if (p >= kScale) n = 1;
  n = clampPosition(n, p);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMin = 1;
  info.nMax = kScale;
  info.nPage = static_cast<UINT>(p);
  info.nPos = n;
  SetScrollInfo(w, a.bar, &info, TRUE);
}

} // namespace

void vokwinCanvasHScroll(VokElement* canvas, WPARAM wp) {
  if (canvas) scroll(canvas, wp, horizontal);
}

void vokwinCanvasVScroll(VokElement* canvas, WPARAM wp) {
  if (canvas) scroll(canvas, wp, vertical);
}

void vokwinCanvasHScrollInfo(VokElement* canvas) {
  if (canvas) setUp(canvas, horizontal);
}

void vokwinCanvasVScrollInfo(VokElement* canvas) {
  if (canvas) setUp(canvas, vertical);
}

void vokwinCanvasWheelScroll(VokElement* canvas, int delta) {
  HWND w = vokwinWindowOf(canvas);
  if (!w) return;
  int p = modelOf(canvas, vertical).page();
  int n = GetScrollPos(w, SB_VERT) - static_cast<int>(p * 0.1 * delta / 120.0);
  n = clampPosition(n, p);
  vokwinCanvasVScroll(canvas, MAKEWPARAM(SB_THUMBTRACK, n));
}
