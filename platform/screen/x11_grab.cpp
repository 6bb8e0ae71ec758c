// The pointer and keyboard grab of the x11 screen. While a popup menu or
// an opened drop-down list is up, X is asked to send every press, motion
// and key to us, wherever the pointer is: a click on another program's
// window or the bare desktop, or Escape with the pointer there, then
// reaches the layer (at X's root position) and closes the popup, as on
// any desktop. Events over our own windows still go to those windows
// (owner events), so the menu's own windows behave as without the grab.
#include <X11/Xlib.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/screen/x11_state.h"

namespace bvx11 {
namespace {

// One attempt; true when both are held. X refuses while the window is not
// viewable yet or another client holds a grab (a press on its window).
bool tryGrab(X11& x, HWND top) {
  std::lock_guard<std::mutex> l(x.lock);
  if (!bvx11::live(x)) return true; // nothing to grab: done
  auto it = x.windows.find(top);
  if (it == x.windows.end() || !it->second.mapped) return true;
  const Window xid = it->second.xid;
  const unsigned mask =
      ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
  const int p = XGrabPointer(x.display, xid, True, mask, GrabModeAsync, GrabModeAsync, None, None,
                             CurrentTime);
  const int k = p == GrabSuccess
                    ? XGrabKeyboard(x.display, xid, True, GrabModeAsync, GrabModeAsync, CurrentTime)
                    : GrabNotViewable;
  if (p == GrabSuccess && k == GrabSuccess) {
    x.grabbed = xid;
    return true;
  }
  if (p == GrabSuccess) XUngrabPointer(x.display, CurrentTime);
  return false;
}

} // namespace

void grabInput(HWND top) {
  X11& x = x11();
  if (!top) {
    {
      std::lock_guard<std::mutex> l(x.lock);
      if (!bvx11::live(x) || !x.grabbed) return;
      XUngrabPointer(x.display, CurrentTime);
      XUngrabKeyboard(x.display, CurrentTime);
      XFlush(x.display);
      x.grabbed = 0;
    }
    // What was released while the popup held the keyboard went to its
    // window, which may be gone: the server says what is held now (a
    // manager may also have taken keys meanwhile).
    readModifiers();
    return;
  }
  // A refusal lasts as long as the other client's press or the server's
  // mapping of the popup: tried again for a short while, and the popup
  // still works over our own windows if it never succeeds.
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (tryGrab(x, top)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
}

} // namespace bvx11
