// What a screen backend may ask of the window layer, and the only way it
// learns of windows: the layer (platform/user/) provides these, and the
// screen includes no header of the layer's. Window facts are read with the
// windows locked (WindowsLocked), which comes before the screen's own lock
// (platform/LOCKS.md); input and work go to the layer with no lock held.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "platform/wintypes.h"

// Rows top-down, 0xAARRGGBB with alpha 0 (transparent) or 255.
struct BvIconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
};

// The pixels of an icon or cursor; null for a handle that has none. The
// image stays valid after the icon is destroyed.
std::shared_ptr<const BvIconImage> bvIconImage(HICON icon);

namespace bvwm {

// Holds the window manager's lock for its scope: what is read through the
// calls below stays true while it is held, and a surface stays in place.
class WindowsLocked {
public:
  WindowsLocked();
  ~WindowsLocked();
  WindowsLocked(const WindowsLocked&) = delete;
  WindowsLocked& operator=(const WindowsLocked&) = delete;
};

// What the screen shows of a top-level window.
struct TopWindow {
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{}; // the window rectangle, screen coordinates
  // A window manager of the screen frames it; wmFrame is how far its frame
  // reaches out of what it frames.
  bool managed = false;
  RECT wmFrame{};
  HWND owner = nullptr;
  std::string title;
  const BvSurface* surface = nullptr; // null before it is first shown
  HICON smallIcon = nullptr;          // its WM_SETICON icons, else its class icon as the big one
  HICON bigIcon = nullptr;
};

// A live top-level window as it is now; false for a child or a gone one.
// Windows locked.
bool topWindow(HWND hwnd, TopWindow* out);
// The surface of a live top-level window, or null. Windows locked.
const BvSurface* surfaceOf(HWND top);
// Whether the window or a window in it takes dropped files. Windows locked.
bool takesFiles(HWND top);
// Whether the calling thread is painting windows from its queue: the screen
// holds what is drawn until its presentHeld.
bool presentsHeld();

// Input from a real display. `at` is the top-level window the display says
// the event came to: the point is looked for in it (and what it lets
// through) before the layer's own stacking, which knows nothing of a
// window manager's raising. Null: the layer's stacking alone.
void injectMouseMove(int x, int y, HWND at = nullptr);
void injectMouseButton(int button, bool down, HWND at = nullptr); // 0 left, 1 right, 2 middle
// The wheel goes to the window under the pointer (the capture window while
// there is one), else to the focus.
void injectWheel(int delta, HWND at = nullptr);
// A key goes to the focus; with nothing focused or active, to `at`. It
// types as the layer's US layout says (tests' keys).
void injectKey(int vk, bool down, HWND at = nullptr);
// A key as a display's keyboard delivered it, with what its layout and
// input method say it typed (`known`): possibly nothing (a dead key), or
// characters beyond the code page.
void injectTypedKey(int vk, bool down, HWND at, bool known, std::u32string typed);
// The pointer is at (x, y) without having moved there as far as windows
// hear (a press reports where it happened; no move message comes of it).
void placeCursor(int x, int y);
// The modifiers a real display says are down now: each that the layer has
// otherwise goes down or up as a key would (its release may have gone to
// another program's window while ours had no focus).
void syncModifiers(bool shift, bool control, bool alt);
// The pointer is at (x, y) over something that is not the layer's (another
// program's window, the desktop): the tracked window hears that the mouse
// left, and no window of the layer is under the cursor any more.
void injectMouseOutside(int x, int y);

// Work a real display hands to a window's own thread: it posts
// kScreenWork to the window, and DispatchMessage calls the one handler the
// display set, on that thread, in place of the window procedure.
constexpr UINT kScreenWork = 0x03F0;
using ScreenWork = void (*)(HWND hwnd, WPARAM wp, LPARAM lp);
void setScreenWork(ScreenWork handler);
// Screen work that must keep its place among the input (activation by the
// keyboard focus, before the keys typed after it): queued with the input of
// the window's thread rather than posted.
void queueScreenWork(HWND hwnd, WPARAM what);

// On the window's own thread, no lock held:
// A window manager now frames the window with these extents: the client
// area keeps its place and size, the window rectangle follows the frame.
void adoptManagerFrame(HWND hwnd, const RECT& extents, const RECT& clientOnScreen);
// The manager maximised, iconified or restored the window (`show` is
// SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED or SW_SHOWNORMAL); `inner` is where X
// has what its frame surrounds.
void takeManagerState(HWND hwnd, int show, const RECT& inner);
// The display's keyboard focus went to a window not the layer's: the
// window stops being the active one, and the focus in it goes.
void deactivateFromScreen(HWND hwnd);

} // namespace bvwm
