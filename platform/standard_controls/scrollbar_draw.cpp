// Geometry and drawing of window scroll bars: an arrow button at each end,
// the track between them, and a thumb whose length follows the page (a
// fixed length without a page). A bar that cannot scroll, or whose arrows
// are both disabled, shows no thumb and grey arrows.
#include <algorithm>

#include "platform/gdi.h"
#include "platform/standard_controls/scrollbar.h"

namespace bvscroll {
namespace {

const int kMinThumb = 8;

// Where the bar's values leave the thumb free to go: positions min..top.
long long topPos(const Values& v) {
  return static_cast<long long>(v.max) - (v.page ? static_cast<long long>(v.page) - 1 : 0);
}

bool scrollable(const Values& v) {
  return topPos(v) > v.min;
}

void fill(HDC dc, RECT r, int colour) {
  FillRect(dc, &r, GetSysColorBrush(colour));
}

// A solid triangle pointing along the bar, centred in the button.
void glyph(HDC dc, const RECT& r, bool vertical, bool forward, int colour) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  for (int i = 0; i < 4; ++i) {
    int k = forward ? 3 - i : i; // row of the tip first when pointing back
    if (vertical)
      fill(dc, RECT{cx - k, cy - 2 + i, cx + k + 1, cy - 1 + i}, colour);
    else
      fill(dc, RECT{cx - 2 + i, cy - k, cx - 1 + i, cy + k + 1}, colour);
  }
}

void button(HDC dc, RECT r, bool pressed) {
  fill(dc, r, COLOR_BTNFACE);
  if (pressed)
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_FLAT);
  else
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
}

} // namespace

bool geometry(HWND hwnd, int bar, Geometry* g) {
  Values v;
  if (!values(hwnd, bar, &v)) return false;
  DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  if (!(style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) return false;
  RECT wr, cr;
  POINT origin{0, 0};
  if (!GetWindowRect(hwnd, &wr) || !GetClientRect(hwnd, &cr) || !ClientToScreen(hwnd, &origin))
    return false;
  OffsetRect(&cr, origin.x - wr.left, origin.y - wr.top);
  g->vertical = bar == SB_VERT;
  if (g->vertical)
    g->bar = RECT{cr.right, cr.top, cr.right + GetSystemMetrics(SM_CXVSCROLL), cr.bottom};
  else
    g->bar = RECT{cr.left, cr.bottom, cr.right, cr.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  const RECT& b = g->bar;
  int start = g->vertical ? b.top : b.left, end = g->vertical ? b.bottom : b.right;
  int len = end - start;
  int arrow = std::min(GetSystemMetrics(g->vertical ? SM_CYVSCROLL : SM_CXHSCROLL), len / 2);
  auto span = [&](int a, int z) {
    return g->vertical ? RECT{b.left, a, b.right, z} : RECT{a, b.top, z, b.bottom};
  };
  g->arrow1 = span(start, start + arrow);
  g->arrow2 = span(end - arrow, end);
  g->track = span(start + arrow, end - arrow);
  int trackLen = len - 2 * arrow;
  g->hasThumb = false;
  if (!scrollable(v) || (v.disabled & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH) return true;
  long long range = static_cast<long long>(v.max) - v.min + 1;
  long long thumb = v.page ? static_cast<long long>(trackLen) * v.page / range
                           : GetSystemMetrics(g->vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
  thumb = std::max<long long>(thumb, kMinThumb);
  if (thumb > trackLen) return true;
  long long at = std::clamp<long long>(v.tracking ? v.track : v.pos, v.min, topPos(v));
  long long off = (at - v.min) * (trackLen - thumb) / (topPos(v) - v.min);
  int a = start + arrow + static_cast<int>(off);
  g->thumb = span(a, a + static_cast<int>(thumb));
  g->hasThumb = true;
  return true;
}

Part partAt(const Geometry& g, POINT pt) {
  if (!PtInRect(&g.bar, pt)) return Part::None;
  if (PtInRect(&g.arrow1, pt)) return Part::Arrow1;
  if (PtInRect(&g.arrow2, pt)) return Part::Arrow2;
  if (!g.hasThumb) return Part::None; // no thumb: the track does nothing
  if (PtInRect(&g.thumb, pt)) return Part::Thumb;
  int along = g.vertical ? pt.y : pt.x;
  return along < (g.vertical ? g.thumb.top : g.thumb.left) ? Part::Page1 : Part::Page2;
}

int posForThumb(const Geometry& g, const Values& v, int lead) {
  int trackLen = g.vertical ? g.track.bottom - g.track.top : g.track.right - g.track.left;
  int thumbLen = g.vertical ? g.thumb.bottom - g.thumb.top : g.thumb.right - g.thumb.left;
  int room = trackLen - thumbLen;
  if (room <= 0) return v.min;
  lead = std::clamp(lead, 0, room);
  long long span = topPos(v) - v.min;
  // Rounded to the nearest position.
  return static_cast<int>(v.min + (static_cast<long long>(lead) * span + room / 2) / room);
}

void drawBar(HWND hwnd, int bar, Part pressed) {
  Geometry g;
  Values v;
  if (!IsWindowVisible(hwnd) || !geometry(hwnd, bar, &g) || !values(hwnd, bar, &v)) return;
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  fill(dc, g.track, COLOR_SCROLLBAR);
  if (pressed == Part::Page1 || pressed == Part::Page2) {
    // The page part held down shows dark, up to the thumb.
    RECT p = g.track;
    bool before = pressed == Part::Page1;
    if (g.vertical && before) p.bottom = g.thumb.top;
    if (g.vertical && !before) p.top = g.thumb.bottom;
    if (!g.vertical && before) p.right = g.thumb.left;
    if (!g.vertical && !before) p.left = g.thumb.right;
    fill(dc, p, COLOR_3DDKSHADOW);
  }
  bool none = !g.hasThumb;
  bool off1 = none || (v.disabled & ESB_DISABLE_UP), off2 = none || (v.disabled & ESB_DISABLE_DOWN);
  button(dc, g.arrow1, pressed == Part::Arrow1);
  glyph(dc, g.arrow1, g.vertical, false, off1 ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  button(dc, g.arrow2, pressed == Part::Arrow2);
  glyph(dc, g.arrow2, g.vertical, true, off2 ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  if (g.hasThumb) button(dc, g.thumb, false);
  ReleaseDC(hwnd, dc);
}

} // namespace bvscroll
