// Where top-level windows are shown. A backend receives the window changes
// and the drawn rectangles; the headless one keeps a virtual screen that it
// composes from the shown windows in z-order on demand. Another backend
// (a real display) plugs in through the same table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "platform/wintypes.h"

// A notification-area icon as the shell keeps it.
struct BvTrayIcon {
  HWND hwnd = nullptr;
  UINT id = 0;
  UINT flags = 0;
  UINT callbackMessage = 0;
  HICON icon = nullptr;
  std::string tip;
};

struct BvScreenBackend {
  const char* name;
  int width;
  int height;
  int bitsPerPixel;
  int dpi;
  // A top-level window was shown, hidden, moved, sized or restacked.
  void (*windowChanged)(HWND hwnd);
  // A top-level window is going away.
  void (*windowDestroyed)(HWND hwnd);
  // Pixels of a top-level window's surface changed (surface coordinates).
  void (*surfaceChanged)(HWND hwnd, const RECT& changed);
  // Whether a window manager frames top-level windows of these styles, and
  // how far its frame reaches out of the window it frames: the extents it
  // gave the last such window, else `extents` as passed in. Null: never.
  bool (*managerFrame)(DWORD style, DWORD exStyle, RECT* extents);
  // A window of this top-level window began or stopped accepting dropped
  // files. Null: nothing to tell.
  void (*acceptChanged)(HWND top);
  // A notification-area icon was added or changed, or (gone) deleted; called
  // with no lock of the layer held. Null: the shell's table is all there is.
  void (*trayChanged)(const BvTrayIcon& icon, bool gone);
  // Pixels for a width x height surface held by the screen, set in `out`
  // (pixels, stride, storage, shown); false when it keeps none of that
  // size, and the surface's pixels are the window's own. Null: never.
  bool (*surfaceStorage)(int width, int height, BvSurface* out);
  // Puts on the display what surfaceChanged held back while the calling
  // thread painted (see bvwm::t_holdPresents). Null: nothing is held.
  void (*presentHeld)();
  // Sends the display what was put but may still sit in the connection's
  // buffer; called before a thread of the layer sleeps. Null: nothing waits.
  void (*flush)();
  // While a popup menu or an opened drop-down list is up, every press and
  // key comes to the layer, wherever the pointer is, through the shown
  // top-level window `top`; null `top` lets go. Null: input never goes
  // elsewhere.
  void (*grabInput)(HWND top);
  // Asks the display which modifier keys are down now and brings the
  // layer's to it (their releases may have gone to a window of another
  // program, or to one of ours that is gone). Null: nothing to ask.
  void (*readModifiers)();
  // The display's clipboard. `clipboardOwn` makes the layer its owner,
  // holding this Latin-1 text. `clipboardText` asks whoever owns it for
  // text, waiting a bounded time: true with the owner's text (Latin-1) in
  // `out`, or with `*ours` set when the owner is the layer itself; false
  // when nobody owns it or the owner gave no text in time. Null: the
  // layer's own text is the clipboard.
  void (*clipboardOwn)(const std::string& latin1);
  bool (*clipboardText)(std::string* out, bool* ours);
  // Sounds the display's bell (MessageBeep). Null: the screen has none.
  void (*beep)();
};

// The backend in use, chosen once; when none can be had, the program ends
// (status 1) with the reason on the error output.
const BvScreenBackend& bvScreen();
// The screen chosen from BIVISTA_DISPLAY ("headless" or "x11") and DISPLAY:
// x11 when asked for, or when DISPLAY is set and nothing is asked; headless
// when asked for, or when neither is set. Null, with the reason in
// `refusal`, when the X display cannot be opened or drawn on, or the name
// asked for is none.
const BvScreenBackend* bvChooseScreen(std::string* refusal);
const BvScreenBackend& bvHeadlessScreen();
int bvScreenWidth();
int bvScreenHeight();
// Default size of an overlapped window created with CW_USEDEFAULT.
int bvScreenDefaultWidth();
int bvScreenDefaultHeight();

// The screen as the shown windows make it, 0x00RRGGBB, rows top-down,
// width x height words. The desktop shows COLOR_BACKGROUND. Provided by the
// window layer, which knows the windows (user/screen_compose.cpp).
void bvScreenCompose(std::vector<std::uint32_t>* out);
