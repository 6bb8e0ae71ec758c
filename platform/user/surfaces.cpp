// Window surfaces: every shown top-level window owns one 32-bit surface the
// size of its window rectangle; its children draw into it through an origin
// and the list of rectangles they may touch (their area, cut by their
// ancestors' client areas, less clipped children and siblings).
#include <algorithm>
#include <atomic>

#include "platform/menus.h"
#include "platform/screen/screen.h"
#include "platform/surface.h"
#include "platform/user/surface_parts.h"
#include "platform/user/wm_state.h"

namespace {

using bvwm::subtractRect;
using bvwm::Window;

void clipTo(std::vector<RECT>& list, const RECT& r) {
  std::vector<RECT> out;
  for (const RECT& a : list) {
    RECT i;
    if (IntersectRect(&i, &a, &r)) out.push_back(i);
  }
  list.swap(out);
}

// Window rectangle of w in its top-level's window coordinates.
RECT inTop(const Window* w) {
  if (!w->parent) return RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  const Window* p = bvwm::find(w->parent);
  if (!p) return RECT{0, 0, 0, 0};
  RECT pr = inTop(p);
  RECT r = w->rect;
  // Two moves, each held to the int range, rather than one sum that wraps.
  OffsetRect(&r, pr.left, pr.top);
  OffsetRect(&r, p->client.left, p->client.top);
  return r;
}

RECT clientInTop(const Window* w) {
  RECT r = inTop(w);
  RECT c = w->client;
  OffsetRect(&c, r.left, r.top);
  return c;
}

// Shown siblings above w in z-order.
void cutSiblingsAbove(std::vector<RECT>& vis, const Window* w) {
  const Window* p = bvwm::find(w->parent);
  if (!p) return;
  for (HWND h : p->children) {
    if (h == w->hwnd) break;
    const Window* s = bvwm::find(h);
    if (s && (s->style & WS_VISIBLE)) subtractRect(vis, inTop(s));
  }
}

std::uint32_t toPixel(COLORREF c) {
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

void fill(BvSurface& s, RECT r, std::uint32_t px, const std::vector<RECT>& clip) {
  bvwm::forVisibleParts(s, clip, r, [&](const RECT& i) {
    for (LONG y = i.top; y < i.bottom; ++y)
      std::fill(s.pixels + static_cast<std::size_t>(y) * s.stride + i.left,
                s.pixels + static_cast<std::size_t>(y) * s.stride + i.right, px);
  });
}

// Shown up to its top-level, whose own visibility counts only when asked.
bool shownBelowTop(const Window* w, bool topCounts) {
  for (; w; w = w->parent ? bvwm::find(w->parent) : nullptr) {
    if (!w->parent && !topCounts) return true;
    if (!(w->style & WS_VISIBLE)) return false;
  }
  return true;
}

// unshownTop: a top-level not shown yet is drawn as if it were, so what is
// drawn before it shows is on its surface then.
bool targetOf(Window* w, bool client, BvWindowTarget* out, bool unshownTop = false) {
  Window* top = bvwm::topOf(w);
  if (!top || !top->surface) return false;
  RECT area = client ? clientInTop(w) : inTop(w);
  out->surface = top->surface.get();
  out->origin_x = area.left;
  out->origin_y = area.top;
  out->visible.clear();
  bool asShown = unshownTop && !(top->style & WS_VISIBLE);
  if (!shownBelowTop(w, !asShown) || IsRectEmpty(&area)) return true;
  out->visible.push_back(area);
  clipTo(out->visible, RECT{0, 0, top->surface->width, top->surface->height});
  for (const Window* x = w; x && x->parent; x = bvwm::find(x->parent)) {
    const Window* p = bvwm::find(x->parent);
    if (p) clipTo(out->visible, clientInTop(p));
    if (x->style & WS_CLIPSIBLINGS) cutSiblingsAbove(out->visible, x);
  }
  if (w->style & WS_CLIPCHILDREN)
    for (HWND h : w->children) {
      const Window* c = bvwm::find(h);
      if (c && (c->style & WS_VISIBLE)) subtractRect(out->visible, inTop(c));
    }
  return true;
}

} // namespace

namespace bvwm {
namespace {
std::atomic<std::uint64_t> g_layoutSerial{1};
}
void layoutChanged() {
  g_layoutSerial.fetch_add(1, std::memory_order_acq_rel);
}
} // namespace bvwm

std::uint64_t bvWindowLayoutSerial() {
  return bvwm::g_layoutSerial.load(std::memory_order_acquire);
}

bool bvWindowTarget(HWND hwnd, bool client, BvWindowTarget* out) {
  if (!out) return false;
  bvwm::Lock g(bvwm::state().lock);
  Window* w = bvwm::find(hwnd);
  if (!w) return false;
  return targetOf(w, client, out);
}

bool bvWindowTargetToDraw(HWND hwnd, bool client, BvWindowTarget* out) {
  if (!out) return false;
  bvwm::Lock g(bvwm::state().lock);
  Window* w = bvwm::find(hwnd);
  if (!w) return false;
  Window* top = bvwm::topOf(w);
  if (!top) return false;
  // A top-level not shown gets its surface (at its present size) now;
  // showing keeps it.
  if (!(top->style & WS_VISIBLE)) bvwm::ensureSurface(top);
  if (!targetOf(w, client, out, true)) *out = BvWindowTarget{};
  return true;
}

void bvSurfaceChanged(HWND hwnd, const RECT& changed) {
  HWND top = nullptr;
  {
    bvwm::Lock g(bvwm::state().lock);
    Window* w = bvwm::topOf(bvwm::find(hwnd));
    if (!w || !w->surface) return;
    top = w->hwnd;
  }
  bvScreen().surfaceChanged(top, changed);
}

namespace bvwm {

void ensureSurface(Window* top) {
  if (!top || top->parent) return;
  // A window may be asked for as large as an int; its pixels stop at a
  // size memory can hold, and what lies beyond is not drawn.
  constexpr long long kMostSide = 16384, kMostPixels = 64ll << 20;
  long long wide =
      std::clamp<long long>(static_cast<long long>(top->rect.right) - top->rect.left, 0, kMostSide);
  long long high =
      std::clamp<long long>(static_cast<long long>(top->rect.bottom) - top->rect.top, 0, kMostSide);
  if (wide > 0 && wide * high > kMostPixels) high = kMostPixels / wide;
  int w = static_cast<int>(wide), h = static_cast<int>(high);
  if (w == 0 || h == 0) {
    if (top->surface) layoutChanged();
    top->surface.reset();
    top->pixels.clear();
    return;
  }
  if (top->surface && top->surface->width == w && top->surface->height == h) return;
  layoutChanged();
  // The screen may hold the pixels (shared with a display server, shown
  // without a copy); else the window does. Kept where it still fits; new
  // parts start white until their WM_PAINT comes.
  BvSurface made;
  std::vector<std::uint32_t> px;
  const BvScreenBackend& screen = bvScreen();
  if (!screen.surfaceStorage || !screen.surfaceStorage(w, h, &made)) {
    px.assign(static_cast<std::size_t>(w) * h, 0xFFFFFFu);
    made.pixels = px.data();
    made.stride = w;
  } else {
    for (int y = 0; y < h; ++y)
      std::fill(made.pixels + static_cast<std::size_t>(y) * made.stride,
                made.pixels + static_cast<std::size_t>(y) * made.stride + w, 0xFFFFFFu);
  }
  made.width = w;
  made.height = h;
  if (top->surface) {
    const BvSurface& old = *top->surface;
    int cw = std::min(w, old.width), ch = std::min(h, old.height);
    for (int y = 0; y < ch; ++y)
      std::copy(old.pixels + static_cast<std::size_t>(y) * old.stride,
                old.pixels + static_cast<std::size_t>(y) * old.stride + cw,
                made.pixels + static_cast<std::size_t>(y) * made.stride);
  } else {
    top->surface = std::make_unique<BvSurface>();
  }
  *top->surface = std::move(made); // the old storage goes here
  top->pixels.swap(px);
}

// The classic frame: a border ring, the caption bar with a close box when
// the window has a system menu, the client edge and scroll-bar areas.
void drawNonClient(Window* w) {
  BvWindowTarget t;
  if (!targetOf(w, false, &t) || t.visible.empty()) return;
  BvSurface& s = *t.surface;
  RECT r = inTop(w);
  RECT c = clientInTop(w);
  // Everything outside the client area is frame.
  std::vector<RECT> frame = t.visible;
  subtractRect(frame, c);
  if (frame.empty()) return;
  bool active = !w->parent && state().active == w->hwnd;
  // A window manager's frame stands where the layer's would.
  const bool own = !w->managed || w->parent;
  if (own)
    fill(s, r, toPixel(GetSysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)), frame);
  if (own && ((w->style & WS_CAPTION) == WS_CAPTION || (w->style & WS_BORDER))) {
    // Outer line.
    std::uint32_t line = toPixel(GetSysColor(COLOR_WINDOWFRAME));
    fill(s, RECT{r.left, r.top, r.right, r.top + 1}, line, frame);
    fill(s, RECT{r.left, r.bottom - 1, r.right, r.bottom}, line, frame);
    fill(s, RECT{r.left, r.top, r.left + 1, r.bottom}, line, frame);
    fill(s, RECT{r.right - 1, r.top, r.right, r.bottom}, line, frame);
  }
  if (own && (w->style & WS_CAPTION) == WS_CAPTION) {
    RECT bar = captionRect(w->style, w->exStyle, r.right - r.left);
    OffsetRect(&bar, r.left, r.top);
    fill(s, bar, toPixel(GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION)), frame);
    if (w->style & WS_SYSMENU) {
      RECT box = closeBox(bar);
      fill(s, box, toPixel(GetSysColor(COLOR_BTNFACE)), frame);
      std::uint32_t ink = toPixel(GetSysColor(COLOR_BTNTEXT));
      int n = std::min<LONG>(box.right - box.left, box.bottom - box.top);
      for (int i = 3; i < n - 3; ++i) {
        fill(s, RECT{box.left + i + 1, box.top + i, box.left + i + 2, box.top + i + 1}, ink, frame);
        fill(s, RECT{box.left + n - i, box.top + i, box.left + n - i + 1, box.top + i + 1}, ink,
             frame);
      }
    }
  }
  if (w->exStyle & WS_EX_CLIENTEDGE) {
    RECT e = c;
    if (w->style & WS_VSCROLL) e.right += GetSystemMetrics(SM_CXVSCROLL);
    if (w->style & WS_HSCROLL) e.bottom += GetSystemMetrics(SM_CYHSCROLL);
    InflateRect(&e, GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
    fill(s, RECT{e.left, e.top, e.right, e.top + 1}, toPixel(GetSysColor(COLOR_BTNSHADOW)), frame);
    fill(s, RECT{e.left, e.top, e.left + 1, e.bottom}, toPixel(GetSysColor(COLOR_BTNSHADOW)),
         frame);
    fill(s, RECT{e.left, e.bottom - 1, e.right, e.bottom}, toPixel(GetSysColor(COLOR_BTNHIGHLIGHT)),
         frame);
    fill(s, RECT{e.right - 1, e.top, e.right, e.bottom}, toPixel(GetSysColor(COLOR_BTNHIGHLIGHT)),
         frame);
  }
  if (w->style & (WS_VSCROLL | WS_HSCROLL)) {
    std::uint32_t sb = toPixel(GetSysColor(COLOR_SCROLLBAR));
    if (w->style & WS_VSCROLL)
      fill(s, RECT{c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom}, sb, frame);
    if (w->style & WS_HSCROLL)
      fill(s,
           RECT{c.left, c.bottom,
                c.right + ((w->style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0),
                c.bottom + GetSystemMetrics(SM_CYHSCROLL)},
           sb, frame);
  }
  HWND top = topOf(w)->hwnd;
  bvScreen().surfaceChanged(top, r);
}

// Fills part of the client area with a colour (erasing with a system
// colour brush). rect is in client coordinates.
void fillClient(Window* w, const RECT& rect, COLORREF colour) {
  BvWindowTarget t;
  if (!targetOf(w, true, &t) || t.visible.empty()) return;
  RECT r = rect;
  OffsetRect(&r, t.origin_x, t.origin_y);
  fill(*t.surface, r, toPixel(colour), t.visible);
  bvScreen().surfaceChanged(topOf(w)->hwnd, r);
}

RECT captionBar(const Window* w) {
  if (w->managed && !w->parent) return RECT{0, 0, 0, 0};
  RECT bar = captionRect(w->style, w->exStyle, w->rect.right - w->rect.left);
  if (w->style & WS_SYSMENU) bar.right = closeBox(bar).left - 2;
  return bar;
}

void refreshFrame(HWND hwnd) {
  {
    Lock g(state().lock);
    Window* w = find(hwnd);
    if (!w) return;
    drawNonClient(w);
  }
  captionText(hwnd);
  bvDrawNonClientParts(hwnd);
}

void invertClient(Window* w, const RECT& rect) {
  BvWindowTarget t;
  if (!targetOf(w, true, &t) || t.visible.empty()) return;
  RECT r = rect;
  OffsetRect(&r, t.origin_x, t.origin_y);
  BvSurface& s = *t.surface;
  forVisibleParts(s, t.visible, r, [&](const RECT& i) {
    for (LONG y = i.top; y < i.bottom; ++y)
      for (LONG x = i.left; x < i.right; ++x)
        s.pixels[static_cast<std::size_t>(y) * s.stride + x] ^= 0xFFFFFFu;
  });
  bvScreen().surfaceChanged(topOf(w)->hwnd, r);
}

void screenWindowChanged(HWND hwnd) {
  bvScreen().windowChanged(hwnd);
}
void screenWindowDestroyed(HWND hwnd) {
  bvScreen().windowDestroyed(hwnd);
}

} // namespace bvwm
