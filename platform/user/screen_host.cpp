// What the layer tells a screen backend of its windows (screen/host.h):
// facts read under the window manager's lock, which the screen takes
// through WindowsLocked before its own.
#include "platform/screen/host.h"
#include "platform/user/wm_state.h"

namespace bvwm {
namespace {

// One accepting window anywhere in the tree is enough, and hidden children count too, since style
// is never checked.
bool anyTakesFiles(const Window* w) {
  if (!w) return false;
  if (w->exStyle & WS_EX_ACCEPTFILES) return true;
  for (HWND h : w->children)
    if (anyTakesFiles(find(h))) return true;
  return false;
}

} // namespace

// topWindow, surfaceOf and takesFiles take no lock themselves, so a caller keeps one of these
// alive while using them and any surface pointer they return: ensureSurface may free that surface.
WindowsLocked::WindowsLocked() {
  state().lock.lock();
}

WindowsLocked::~WindowsLocked() {
  state().lock.unlock();
}

bool topWindow(HWND hwnd, TopWindow* out) {
  const Window* w = find(hwnd);
  if (!w || w->parent) return false;
  out->style = w->style;
  out->exStyle = w->exStyle;
  out->rect = w->rect;
  out->managed = w->managed;
  out->wmFrame = w->wmFrame;
  out->owner = w->owner;
  out->title = w->text;
  out->surface = w->surface.get();
  out->smallIcon = w->icons[ICON_SMALL];
  out->bigIcon = w->icons[ICON_BIG];
  // The class icon stands in only when the window has neither icon of its own.
  if (!out->smallIcon && !out->bigIcon && w->cls) out->bigIcon = w->cls->icon;
  return true;
}

const BvSurface* surfaceOf(HWND top) {
  const Window* w = find(top);
  return w && !w->parent ? w->surface.get() : nullptr;
}

bool takesFiles(HWND top) {
  return anyTakesFiles(find(top));
}

// Set when DispatchMessageA hands out a WM_PAINT.
bool presentsHeld() {
  return t_holdPresents;
}

void deactivateFromScreen(HWND hwnd) {
  State& s = state();
  {
    Lock g(s.lock);
    if (s.active != hwnd || !find(hwnd)) return;
    // Cleared before the messages go out, so a repeated call returns early.
    s.active = nullptr;
  }
  SendMessageA(hwnd, WM_NCACTIVATE, FALSE, 0);
  SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(hwnd)), 0);
  HWND f;
  {
    // Read only now, as the handlers above may have moved the focus.
    Lock g(s.lock);
    f = s.focus;
  }
  if (f && (f == hwnd || IsChild(hwnd, f))) SetFocus(nullptr);
}

} // namespace bvwm
