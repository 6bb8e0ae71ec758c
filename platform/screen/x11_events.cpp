// X events of the x11 screen. A reader thread waits on the X connection,
// copies events out under Xlib's lock and handles them with it released,
// so there is no lock-order deadlock. Pointer, buttons, wheel and keys
// become the layer's injected input, which wakes the layer's own waiting
// loop. What must run on a window's own thread (taking a new geometry from
// the window manager, activation from the keyboard focus) is posted to the
// window as the layer's private screen work.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <vector>

#include "platform/messages.h"
#include "platform/screen/x11_keys.h"
#include "platform/screen/x11_state.h"
#include "platform/user/input.h"
#include "platform/user/wm_state.h"

namespace bvx11 {
namespace {

// The layer's window and its screen origin for an X window; false when the
// X window is not one of ours (any more).
bool layerWindow(Window xid, HWND* hwnd, POINT* origin) {
  X11& x = x11();
  bvwm::State& s = bvwm::state();
  bvwm::Lock g(s.lock);
  HWND h;
  {
    std::lock_guard<std::mutex> l(x.lock);
    auto it = x.byX.find(xid);
    if (it == x.byX.end()) return false;
    h = it->second;
  }
  bvwm::Window* w = bvwm::find(h);
  if (!w) return false;
  *hwnd = h;
  *origin = POINT{w->rect.left, w->rect.top};
  return true;
}

// X moved or sized the window (the window manager, or a tool): the new
// place is kept and the window's thread is asked to take it, once however
// many reports come before it runs.
void configured(X11& x, HWND hwnd, const XConfigureEvent& e) {
  bool post = false;
  {
    // Held across the round trip below: the X window cannot be destroyed
    // meanwhile (that is done under this lock), so X never answers with an
    // error for it.
    std::lock_guard<std::mutex> l(x.lock);
    auto it = x.windows.find(hwnd);
    if (it == x.windows.end() || it->second.xid != e.window) return;
    Shown& sh = it->second;
    if (e.serial < sh.geometrySerial) return; // overtaken by our own request
    int rx = e.x, ry = e.y;
    if (!e.send_event) {
      // A real report is relative to the parent, which a window manager may
      // have made its frame; a synthetic one is in root coordinates already.
      Window child;
      if (!XTranslateCoordinates(x.display, e.window, DefaultRootWindow(x.display), 0, 0, &rx, &ry,
                                 &child))
        return;
    }
    const RECT r{rx, ry, rx + e.width, ry + e.height};
    if (EqualRect(&sh.rect, &r)) return; // ours
    sh.rect = r;
    post = !sh.movePending;
    sh.movePending = true;
  }
  if (post) PostMessageA(hwnd, bvwm::kScreenWork, kGeometry, 0);
}

// On the window's thread: the layer takes the place X gave the window.
void takeGeometry(HWND hwnd) {
  X11& x = x11();
  RECT r;
  {
    std::lock_guard<std::mutex> l(x.lock);
    auto it = x.windows.find(hwnd);
    if (it == x.windows.end()) return;
    it->second.movePending = false;
    r = it->second.rect;
  }
  if (IsIconic(hwnd) || !IsWindowVisible(hwnd)) return;
  SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// On the window's thread: X's keyboard focus left for a window that is not
// the layer's; the window stops being the active one.
void deactivate(HWND hwnd) {
  bvwm::State& s = bvwm::state();
  {
    bvwm::Lock g(s.lock);
    if (s.active != hwnd || !bvwm::find(hwnd)) return;
    s.active = nullptr;
  }
  SendMessageA(hwnd, WM_NCACTIVATE, FALSE, 0);
  SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(hwnd)), 0);
  HWND f;
  {
    bvwm::Lock g(s.lock);
    f = s.focus;
  }
  if (f && (f == hwnd || IsChild(hwnd, f))) SetFocus(nullptr);
}

void work(HWND hwnd, WPARAM what, LPARAM) {
  switch (what) {
  case kGeometry: takeGeometry(hwnd); break;
  case kFocusIn:
    if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) SetForegroundWindow(hwnd);
    break;
  case kFocusOut: deactivate(hwnd); break;
  default: break;
  }
}

// Focus changes that are X's bookkeeping, not the keyboard going to or
// leaving the window: pointer-root focus following the pointer, grabs, and
// moves between the window and its own inferiors.
bool realFocusChange(const XFocusChangeEvent& e) {
  if (e.mode == NotifyGrab || e.mode == NotifyUngrab) return false;
  return e.detail != NotifyPointer && e.detail != NotifyPointerRoot &&
         e.detail != NotifyDetailNone && e.detail != NotifyInferior;
}

void handle(XEvent& e) {
  X11& x = x11();
  HWND hwnd;
  POINT o;
  if (!layerWindow(e.xany.window, &hwnd, &o)) return;
  switch (e.type) {
  case Expose: {
    bvwm::State& s = bvwm::state();
    bvwm::Lock g(s.lock);
    std::lock_guard<std::mutex> l(x.lock);
    presentWindow(x, hwnd,
                  RECT{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width,
                       e.xexpose.y + e.xexpose.height});
    break;
  }
  case ConfigureNotify: configured(x, hwnd, e.xconfigure); break;
  case FocusIn:
  case FocusOut:
    if (realFocusChange(e.xfocus))
      PostMessageA(hwnd, bvwm::kScreenWork, e.type == FocusIn ? kFocusIn : kFocusOut, 0);
    break;
  case EnterNotify:
    if (e.xcrossing.detail != NotifyInferior)
      bvwm::injectMouseMove(o.x + e.xcrossing.x, o.y + e.xcrossing.y);
    break;
  case LeaveNotify:
    // Whatever is under the pointer now is not ours, even where the layer
    // thinks one of its windows lies (another program's window on top).
    if (e.xcrossing.detail != NotifyInferior)
      bvwm::injectMouseOutside(e.xcrossing.x_root, e.xcrossing.y_root);
    break;
  case MotionNotify: bvwm::injectMouseMove(o.x + e.xmotion.x, o.y + e.xmotion.y); break;
  case ButtonPress:
  case ButtonRelease: {
    bool down = e.type == ButtonPress;
    bvwm::injectMouseMove(o.x + e.xbutton.x, o.y + e.xbutton.y);
    unsigned b = e.xbutton.button;
    if (b == Button4 || b == Button5) {
      if (down) bvwm::injectWheel(b == Button4 ? WHEEL_DELTA : -WHEEL_DELTA);
    } else if (b >= Button1 && b <= Button3) {
      static const int kButton[] = {0, 2, 1}; // X: left, middle, right
      bvwm::injectMouseButton(kButton[b - Button1], down);
    }
    break;
  }
  case KeyPress:
  case KeyRelease: {
    int vk = bvX11VirtualKey(XLookupKeysym(&e.xkey, 0));
    if (vk) bvwm::injectKey(vk, e.type == KeyPress);
    break;
  }
  case ClientMessage:
    if (static_cast<Atom>(e.xclient.data.l[0]) == x.wmDelete)
      PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    break;
  default: break;
  }
}

void readEvents() {
  X11& x = x11();
  int fd = ConnectionNumber(x.display);
  for (;;) {
    pollfd p[2] = {{fd, POLLIN, 0}, {x.wakePipe[0], POLLIN, 0}};
    if (poll(p, 2, 100) < 0) continue;
    if (p[1].revents) {
      char buf[64];
      if (read(x.wakePipe[0], buf, sizeof buf) <= 0) return;
    }
    if (x.stopping.load()) return;
    std::vector<XEvent> events;
    XLockDisplay(x.display);
    while (XPending(x.display) > 0) {
      XEvent e;
      XNextEvent(x.display, &e);
      events.push_back(e);
    }
    XUnlockDisplay(x.display);
    for (XEvent& e : events)
      handle(e);
  }
}

} // namespace

void wakeReader(X11& x) {
  char c = 0;
  if (x.wakePipe[1] >= 0 && write(x.wakePipe[1], &c, 1) != 1) {
    // Full: the reader has wake-ups waiting already.
  }
}

void startReader(X11& x) {
  x.stopping.store(false);
  bvwm::setScreenWork(work);
  x.reader = std::thread(readEvents);
}

void stopReader(X11& x) {
  x.stopping.store(true);
  wakeReader(x);
  if (x.reader.joinable()) x.reader.join();
  bvwm::setScreenWork(nullptr);
}

} // namespace bvx11
