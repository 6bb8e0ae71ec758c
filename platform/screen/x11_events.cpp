// X events of the x11 screen. A reader thread waits on the X connection,
// copies events out under Xlib's lock and handles them with it released,
// so there is no lock-order deadlock. Pointer, buttons, wheel and keys
// become the layer's injected input, which wakes the layer's own waiting
// loop. What must run on a window's own thread (taking a new geometry from
// the window manager, activation from the keyboard focus) is posted to the
// window as the layer's private screen work, and so is what a window
// manager does: the extents of the frame it gives a window (from
// _NET_FRAME_EXTENTS, else from its frame window), maximising, iconifying
// and restoring.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "platform/screen/x11_keys.h"
#include "platform/screen/x11_state.h"
#include "platform/user.h"

namespace bvx11 {
namespace {

// The layer's window for an X window; false when the X window is not one
// of ours (any more).
bool layerWindow(Window xid, HWND* hwnd) {
  X11& x = x11();
  HWND h;
  {
    std::lock_guard<std::mutex> l(x.lock);
    auto it = x.byX.find(xid);
    if (it == x.byX.end()) return false;
    h = it->second;
  }
  if (!IsWindow(h)) return false;
  *hwnd = h;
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
    int rx = e.x, ry = e.y, width = e.width, height = e.height;
    Window child;
    if (e.send_event) {
      // Any client may send one with any fields (a manager's report of a
      // move is one): taken as a report that something changed, and the
      // place and size asked of X itself.
      Window root;
      int gx, gy;
      unsigned gw, gh, border, depth;
      if (!XGetGeometry(x.display, e.window, &root, &gx, &gy, &gw, &gh, &border, &depth) ||
          !XTranslateCoordinates(x.display, e.window, root, 0, 0, &rx, &ry, &child))
        return;
      width = static_cast<int>(gw);
      height = static_cast<int>(gh);
    } else if (!XTranslateCoordinates(x.display, e.window, DefaultRootWindow(x.display), 0, 0, &rx,
                                      &ry, &child)) {
      // A real report is relative to the parent, which a window manager
      // may have made its frame.
      return;
    }
    const RECT r{fromX(x, rx), fromX(x, ry), fromX(x, rx) + fromX(x, width + x.scale - 1),
                 fromX(x, ry) + fromX(x, height + x.scale - 1)};
    if (EqualRect(&sh.rect, &r)) return; // ours
    sh.rect = r;
    post = !sh.movePending;
    sh.movePending = true;
  }
  if (post) PostMessageA(hwnd, bvwm::kScreenWork, kGeometry, 0);
}

// Another client destroyed one of our X windows (ours are forgotten before
// they are destroyed): the window is closed as the manager's close box
// closes it, and if it stays it gets a new X window.
void destroyedFromOutside(X11& x, HWND hwnd, Window xid) {
  {
    std::lock_guard<std::mutex> l(x.lock);
    auto it = x.windows.find(hwnd);
    if (it == x.windows.end() || it->second.xid != xid) return;
    Shown& sh = it->second;
    bvX11ShmFree(x.display, &sh.shared);
    if (sh.ic) XDestroyIC(sh.ic);
    if (x.grabbed == xid) x.grabbed = 0;
    if (x.keyboardTop == hwnd) x.keyboardTop = nullptr;
    x.drags.erase(xid);
    x.byX.erase(xid);
    x.windows.erase(it);
  }
  PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  PostMessageA(hwnd, bvwm::kScreenWork, kRemade, 0);
}

// The frame's extents from _NET_FRAME_EXTENTS; false when not set.
bool netExtents(X11& x, Window xid, RECT* out) {
  Atom type;
  int format;
  unsigned long n = 0, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x.display, xid, x.frameExtents, 0, 4, False, XA_CARDINAL, &type, &format,
                         &n, &after, &data) != Success)
    return false;
  bool ok = data && type == XA_CARDINAL && format == 32 && n == 4;
  if (ok) {
    const long* v = reinterpret_cast<const long*>(data); // left, right, top, bottom
    *out = RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[2]), static_cast<LONG>(v[1]),
                static_cast<LONG>(v[3])};
    *out =
        RECT{fromX(x, out->left), fromX(x, out->top), fromX(x, out->right), fromX(x, out->bottom)};
    ok = out->left >= 0 && out->top >= 0 && out->right >= 0 && out->bottom >= 0 &&
         out->left < 1000 && out->top < 1000 && out->right < 1000 && out->bottom < 1000;
  }
  if (data) XFree(data);
  return ok;
}

// The extents of the frame window a reparenting manager put the window in:
// the root's child holding it, less where the window lies in it.
bool treeExtents(X11& x, Window xid, RECT* out) {
  Window root = DefaultRootWindow(x.display), at = xid, parent = 0, r, *kids = nullptr;
  unsigned n;
  for (int depth = 0; depth < 16; ++depth) {
    if (!XQueryTree(x.display, at, &r, &parent, &kids, &n)) return false;
    if (kids) XFree(kids);
    if (parent == root) break;
    at = parent;
  }
  if (parent != root || at == xid) return false;
  int fx, fy, ix, iy;
  unsigned fw, fh, fb, fd, iw, ih, ib, id;
  Window child;
  if (!XGetGeometry(x.display, at, &r, &fx, &fy, &fw, &fh, &fb, &fd) ||
      !XGetGeometry(x.display, xid, &r, &ix, &iy, &iw, &ih, &ib, &id) ||
      !XTranslateCoordinates(x.display, xid, root, 0, 0, &ix, &iy, &child))
    return false;
  const int outerR = fx + static_cast<int>(fw + 2 * fb),
            outerB = fy + static_cast<int>(fh + 2 * fb);
  *out = RECT{fromX(x, ix - fx), fromX(x, iy - fy), fromX(x, outerR - (ix + static_cast<int>(iw))),
              fromX(x, outerB - (iy + static_cast<int>(ih)))};
  return out->left >= 0 && out->top >= 0 && out->right >= 0 && out->bottom >= 0;
}

// The manager framed the window or changed its frame: the new extents are
// kept for its kind and the window's thread is asked to take them.
void learnExtents(X11& x, HWND hwnd) {
  bool post = false;
  {
    std::lock_guard<std::mutex> l(x.lock);
    auto it = x.windows.find(hwnd);
    if (it == x.windows.end()) return;
    Shown& sh = it->second;
    // A manager letting go of a window hidden by us may leave it extents of
    // nothing: learnt for its kind, they would give the next window of the
    // kind no frame (and an empty one nothing to show).
    if (sh.withdrawn) return;
    RECT ext;
    if (!netExtents(x, sh.xid, &ext) && !treeExtents(x, sh.xid, &ext)) return;
    x.managerSeen = true;
    x.known[sh.kind] = ext;
    x.knownSet[sh.kind] = true;
    const RECT& have = sh.framePending ? sh.newDecor : sh.decor;
    if (sh.managed && !sh.framePending && EqualRect(&have, &ext)) return;
    if (sh.framePending && EqualRect(&have, &ext)) return;
    sh.newDecor = ext;
    post = !sh.framePending;
    sh.framePending = true;
  }
  if (post) PostMessageA(hwnd, bvwm::kScreenWork, kFrame, 0);
}

// On the window's thread: the layer's window takes the manager's frame.
void takeFrame(HWND hwnd) {
  X11& x = x11();
  RECT ext, inner;
  {
    std::lock_guard<std::mutex> l(x.lock);
    auto it = x.windows.find(hwnd);
    if (it == x.windows.end() || !it->second.framePending) return;
    it->second.framePending = false;
    ext = it->second.newDecor;
    inner = it->second.rect;
  }
  bvwm::adoptManagerFrame(hwnd, ext, inner);
}

// X's word on maximised and iconic (_NET_WM_STATE, WM_STATE).
void readState(X11& x, Shown& sh) {
  Atom type;
  int format;
  unsigned long n = 0, after;
  unsigned char* data = nullptr;
  bool vert = false, horz = false, hidden = false;
  if (XGetWindowProperty(x.display, sh.xid, x.netState, 0, 32, False, XA_ATOM, &type, &format, &n,
                         &after, &data) == Success &&
      data && format == 32) {
    const Atom* a = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < n; ++i) {
      vert = vert || a[i] == x.maxVert;
      horz = horz || a[i] == x.maxHorz;
      hidden = hidden || a[i] == x.hidden;
    }
  }
  if (data) XFree(data);
  data = nullptr;
  bool iconic = false;
  if (XGetWindowProperty(x.display, sh.xid, x.wmState, 0, 2, False, x.wmState, &type, &format, &n,
                         &after, &data) == Success &&
      data && format == 32 && n >= 1)
    iconic = reinterpret_cast<const long*>(data)[0] == IconicState;
  if (data) XFree(data);
  sh.xMaximized = vert && horz;
  sh.xIconic = iconic || hidden;
}

void stateChanged(X11& x, HWND hwnd) {
  bool post = false;
  {
    std::lock_guard<std::mutex> l(x.lock);
    auto it = x.windows.find(hwnd);
    if (it == x.windows.end() || !it->second.managed) return;
    readState(x, it->second);
    post = !it->second.statePending;
    it->second.statePending = true;
  }
  if (post) PostMessageA(hwnd, bvwm::kScreenWork, kState, 0);
}

// On the window's thread: the layer's window takes the state the manager
// gave it, with the place and size X has for it.
void takeState(HWND hwnd) {
  X11& x = x11();
  bool maximized, iconic;
  RECT inner;
  {
    std::lock_guard<std::mutex> l(x.lock);
    auto it = x.windows.find(hwnd);
    if (it == x.windows.end()) return;
    Shown& sh = it->second;
    sh.statePending = false;
    maximized = sh.xMaximized;
    iconic = sh.xIconic;
    inner = sh.rect;
    if (iconic) sh.iconified = true; // the manager did it: nothing to ask of X
    sh.sentMaximized = maximized;
  }
  bvwm::takeManagerState(hwnd,
                         iconic      ? SW_SHOWMINIMIZED
                         : maximized ? SW_SHOWMAXIMIZED
                                     : SW_SHOWNORMAL,
                         inner);
}

// On the window's thread: the layer takes the place X gave the window,
// within the window's own limits (WM_GETMINMAXINFO, by default a little
// more than the screen): its surface follows what can be seen, not what
// another client asked of X. An X window made larger than that is sized
// back to it.
void takeGeometry(HWND hwnd) {
  X11& x = x11();
  RECT r;
  bool corrected = false;
  {
    bvwm::WindowsLocked windows;
    std::lock_guard<std::mutex> l(x.lock);
    auto it = x.windows.find(hwnd);
    bvwm::TopWindow w;
    if (it == x.windows.end() || !bvwm::topWindow(hwnd, &w)) return;
    it->second.movePending = false;
    r = it->second.rect;
    if (w.managed) {
      r.left -= w.wmFrame.left;
      r.top -= w.wmFrame.top;
      r.right += w.wmFrame.right;
      r.bottom += w.wmFrame.bottom;
    }
    // A manager placing a window larger than the screen may leave its
    // title bar out of reach: put back once, as the layer first placed it.
    if (std::chrono::steady_clock::now() < it->second.placing && !(w.style & WS_MAXIMIZE)) {
      // A frame's own border just past the edge (twm's, 2 px) is the
      // manager's way: what the user reaches is inside.
      constexpr int kBorderSlack = 4;
      const RECT kept = insideWorkArea(x, r);
      if (std::abs(kept.left - r.left) > kBorderSlack ||
          std::abs(kept.top - r.top) > kBorderSlack) {
        r = kept;
        corrected = true;
        it->second.placing = {};
      }
    }
  }
  if (IsIconic(hwnd) || !IsWindowVisible(hwnd)) return;
  MINMAXINFO mmi{};
  mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize =
      POINT{GetSystemMetrics(SM_CXSCREEN) + 12, GetSystemMetrics(SM_CYSCREEN) + 12};
  SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  const long most = 1L << 15; // what X can hold at all
  const long maxW = std::clamp<long>(mmi.ptMaxTrackSize.x, 1, most),
             maxH = std::clamp<long>(mmi.ptMaxTrackSize.y, 1, most);
  const long width = std::clamp<long>(static_cast<long>(r.right) - r.left, 1, maxW),
             height = std::clamp<long>(static_cast<long>(r.bottom) - r.top, 1, maxH);
  const bool bounded = width != r.right - r.left || height != r.bottom - r.top;
  SetWindowPos(hwnd, nullptr, r.left, r.top, static_cast<int>(width), static_cast<int>(height),
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (bounded || corrected) showAgain(hwnd); // X is told where the layer keeps it
}

void work(HWND hwnd, WPARAM what, LPARAM lp) {
  switch (what) {
  case kGeometry: takeGeometry(hwnd); break;
  case kFocusIn:
    if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) SetForegroundWindow(hwnd);
    break;
  case kFocusOut: bvwm::deactivateFromScreen(hwnd); break;
  case kFrame: takeFrame(hwnd); break;
  case kState: takeState(hwnd); break;
  case kLimits: takeLimits(hwnd); break;
  case kPing: answerPing(hwnd, static_cast<Time>(lp)); break;
  case kRemade:
    if (IsWindow(hwnd)) showAgain(hwnd);
    break;
  default: break;
  }
}

// Focus changes that are X's bookkeeping, not the keyboard going to or
// leaving the window: pointer-root focus following the pointer, grabs, and
// moves between the window and its own inferiors. With the focus at the
// pointer's root (no manager, or one that leaves the focus there) the
// keyboard goes wherever the pointer is: that activates nothing by itself,
// the first key X then gives the window does (keyTo).
bool realFocusChange(const XFocusChangeEvent& e) {
  if (e.mode == NotifyGrab || e.mode == NotifyUngrab) return false;
  return e.detail != NotifyPointer && e.detail != NotifyPointerRoot &&
         e.detail != NotifyDetailNone && e.detail != NotifyInferior;
}

// Whether a window is one X never gives the keyboard to on its own (a
// menu, a drop-down list, a tip: not managed, shown over the rest).
bool transientPopup(X11& x, HWND hwnd) {
  std::lock_guard<std::mutex> l(x.lock);
  auto it = x.windows.find(hwnd);
  return it == x.windows.end() || it->second.popup;
}

// X gave the keyboard to a window: it becomes the active one, in its
// place among the input (the keys typed before still go where they went).
void keyboardCame(X11& x, HWND hwnd) {
  {
    std::lock_guard<std::mutex> l(x.lock);
    x.keyboardTop = hwnd;
  }
  bvwm::queueScreenWork(hwnd, kFocusIn);
}

// A key X delivered to a window. The keyboard came there without a focus
// change the layer was told of (the pointer took it there, focus at the
// root) or nothing is active: the window is activated before the key is
// taken, so the key lands in it and not in the window that had the focus.
// Keys the layer's own activation moved elsewhere (a dialog it showed) stay
// with the focus; so do keys to a popup while it holds the keyboard.
void keyTo(X11& x, HWND hwnd) {
  if (transientPopup(x, hwnd)) return;
  bool came;
  {
    std::lock_guard<std::mutex> l(x.lock);
    came = x.keyboardTop != hwnd && !x.grabbed;
  }
  if (!came) came = !GetForegroundWindow();
  if (came) keyboardCame(x, hwnd);
}

void keyboardLeft(X11& x, HWND hwnd) {
  {
    std::lock_guard<std::mutex> l(x.lock);
    if (x.keyboardTop == hwnd) x.keyboardTop = nullptr;
  }
  bvwm::queueScreenWork(hwnd, kFocusOut);
}

// The modifiers as an X event's state says they were just before it.
void modifiersFrom(unsigned state) {
  bvwm::syncModifiers((state & ShiftMask) != 0, (state & ControlMask) != 0,
                      (state & Mod1Mask) != 0);
}

// The modifiers as they are once a key event is done: its state is what
// was held before it, and the key itself may be one of them.
void modifiersAfter(XKeyEvent& k) {
  unsigned state = k.state, mask = 0;
  switch (XLookupKeysym(&k, 0)) {
  case XK_Shift_L:
  case XK_Shift_R: mask = ShiftMask; break;
  case XK_Control_L:
  case XK_Control_R: mask = ControlMask; break;
  case XK_Alt_L:
  case XK_Alt_R:
  case XK_Meta_L:
  case XK_Meta_R: mask = Mod1Mask; break;
  default: break;
  }
  if (k.type == KeyPress)
    state |= mask;
  else
    state &= ~mask;
  modifiersFrom(state);
}

} // namespace

// The modifiers as they are now, when the keyboard comes to one of our
// windows or one is shown or activated: their releases may have gone to
// another window meanwhile.
void readModifiers() {
  X11& x = x11();
  Window root, child;
  int rx, ry, wx, wy;
  unsigned mask = 0;
  bool ok;
  {
    std::lock_guard<std::mutex> l(x.lock);
    if (!bvx11::live(x)) return;
    ok = XQueryPointer(x.display, DefaultRootWindow(x.display), &root, &child, &rx, &ry, &wx, &wy,
                       &mask);
  }
  if (ok) modifiersFrom(mask);
}

namespace {

// A grab let go with the pointer where the layer has it: X reports the
// pointer coming back to a window it never left (a manager's grab around a
// click); the window hears no move of it.
bool grabCrossingInPlace(const XCrossingEvent& e) {
  if (e.mode == NotifyNormal) return false;
  POINT p{};
  const X11& x = x11();
  return GetCursorPos(&p) && p.x == fromX(x, e.x_root) && p.y == fromX(x, e.y_root);
}

// Where the pointer is in the layer's coordinates. Unscaled, X's root
// position as it is. Scaled, the manager may have put the window at an odd
// X pixel, and the root position divided would be a pixel off: the point
// is taken in the window, from where the layer has it.
POINT layerPoint(X11& x, HWND hwnd, int rootX, int rootY, int inX, int inY) {
  if (x.scale == 1) return POINT{rootX, rootY};
  std::lock_guard<std::mutex> l(x.lock);
  auto it = x.windows.find(hwnd);
  if (it == x.windows.end()) return POINT{fromX(x, rootX), fromX(x, rootY)};
  return POINT{it->second.rect.left + fromX(x, inX), it->second.rect.top + fromX(x, inY)};
}

// The time of the user's last press or key, for owning a selection.
void eventTime(X11& x, Time t) {
  std::lock_guard<std::mutex> l(x.lock);
  x.lastUserTime = t;
}

// The input method sees every event first (a server's own messages, the
// keys of a dead key or compose sequence); true when it took the event. A
// sequence it completes comes back as a key press of keycode 0 at the head
// of Xlib's queue, read next.
bool methodTook(X11& x, XEvent& e) {
  std::lock_guard<std::mutex> l(x.lock); // no context is destroyed meanwhile
  return x.im && XFilterEvent(&e, None);
}

// The input context of a window's keys, with `lock` held.
XIC contextOf(X11& x, HWND hwnd) {
  auto it = x.windows.find(hwnd);
  return it == x.windows.end() ? nullptr : it->second.ic;
}

// A key X delivered, with what it typed. A press the input method took is
// part of a sequence: its key goes down, typing nothing (as a dead key's
// does); the sequence's text comes with a press of no key, given as
// VK_PACKET, the virtual key of characters that come without one.
void keyEvent(X11& x, HWND hwnd, XKeyEvent& k, bool taken) {
  const bool press = k.type == KeyPress;
  std::u32string typed;
  if (press && !taken) {
    std::lock_guard<std::mutex> l(x.lock);
    typed = bvX11Typed(contextOf(x, hwnd), &k);
  }
  int vk = k.keycode ? bvX11KeyOf(&k) : 0;
  if (!vk && typed.empty()) return;
  if (press) keyTo(x, hwnd);
  if (!vk) {
    bvwm::injectTypedKey(VK_PACKET, true, hwnd, true, std::move(typed));
    bvwm::injectTypedKey(VK_PACKET, false, hwnd, true, {});
    return;
  }
  bvwm::injectTypedKey(vk, press, hwnd, true, std::move(typed));
}

void focusContext(X11& x, HWND hwnd, bool in) {
  std::lock_guard<std::mutex> l(x.lock);
  if (XIC ic = contextOf(x, hwnd)) {
    if (in)
      XSetICFocus(ic);
    else
      XUnsetICFocus(ic);
  }
}

void handle(XEvent& e) {
  X11& x = x11();
  const bool taken = methodTook(x, e);
  if (e.type == MappingNotify) {
    // A new keyboard layout (setxkbmap) or key map: looked up afresh.
    XRefreshKeyboardMapping(&e.xmapping);
    return;
  }
  if (taken && e.type != KeyPress) return;
  if (trayEvent(x, e) || clipboardEvent(x, e)) return;
  HWND hwnd;
  if (!layerWindow(e.xany.window, &hwnd)) {
    // A key to a window that is gone (a popup's, closed by that key) still
    // says what is held: its release would otherwise be lost for good.
    if (e.type == KeyPress || e.type == KeyRelease) modifiersAfter(e.xkey);
    return;
  }
  switch (e.type) {
  case Expose: {
    bvwm::WindowsLocked windows;
    std::lock_guard<std::mutex> l(x.lock);
    exposeWindow(x, hwnd,
                 RECT{fromX(x, e.xexpose.x), fromX(x, e.xexpose.y),
                      fromX(x, e.xexpose.x + e.xexpose.width + x.scale - 1),
                      fromX(x, e.xexpose.y + e.xexpose.height + x.scale - 1)});
    break;
  }
  case ConfigureNotify: {
    // Reports already waiting for the same window are taken together, the
    // last one standing for them: a flood of forged ones costs one look at
    // X, not one each.
    XConfigureEvent c = e.xconfigure;
    bool real = !c.send_event;
    XEvent more;
    XLockDisplay(x.display);
    while (!x.lost.load() && XCheckTypedWindowEvent(x.display, c.window, ConfigureNotify, &more)) {
      real = real || !more.xconfigure.send_event;
      c = more.xconfigure;
    }
    XUnlockDisplay(x.display);
    configured(x, hwnd, c);
    if (real) learnExtents(x, hwnd); // the frame may have changed
    break;
  }
  case ReparentNotify:
    if (e.xreparent.parent != DefaultRootWindow(x.display)) learnExtents(x, hwnd);
    break;
  case PropertyNotify:
    if (e.xproperty.atom == x.frameExtents) learnExtents(x, hwnd);
    if (e.xproperty.atom == x.netState || e.xproperty.atom == x.wmState) stateChanged(x, hwnd);
    break;
  case FocusIn:
    readModifiers();
    focusContext(x, hwnd, true);
    if (realFocusChange(e.xfocus) && !transientPopup(x, hwnd)) keyboardCame(x, hwnd);
    break;
  case FocusOut:
    focusContext(x, hwnd, false);
    if (realFocusChange(e.xfocus)) keyboardLeft(x, hwnd);
    break;
  // Pointer positions are X's root positions, where the pointer is on the
  // screen: the layer's rectangle of the window includes a manager's frame
  // and may lag a move, so the window-relative ones would be off by either.
  // The window X reports decides which of the layer's windows is under
  // them: a manager may have stacked them otherwise than the layer did.
  case EnterNotify:
    modifiersFrom(e.xcrossing.state);
    if (e.xcrossing.detail != NotifyInferior && !grabCrossingInPlace(e.xcrossing)) {
      const POINT p =
          layerPoint(x, hwnd, e.xcrossing.x_root, e.xcrossing.y_root, e.xcrossing.x, e.xcrossing.y);
      bvwm::injectMouseMove(p.x, p.y, hwnd);
    }
    break;
  case LeaveNotify:
    // Whatever is under the pointer now is not ours, even where the layer
    // thinks one of its windows lies (another program's window on top).
    // A grab taken (a manager's on a click, a popup's) moves no pointer.
    if (e.xcrossing.detail != NotifyInferior && e.xcrossing.mode != NotifyGrab)
      bvwm::injectMouseOutside(fromX(x, e.xcrossing.x_root), fromX(x, e.xcrossing.y_root));
    break;
  case MotionNotify:
    modifiersFrom(e.xmotion.state);
    {
      const POINT p =
          layerPoint(x, hwnd, e.xmotion.x_root, e.xmotion.y_root, e.xmotion.x, e.xmotion.y);
      bvwm::injectMouseMove(p.x, p.y, hwnd);
    }
    break;
  case ButtonPress:
  case ButtonRelease: {
    bool down = e.type == ButtonPress;
    eventTime(x, e.xbutton.time);
    modifiersFrom(e.xbutton.state);
    // Where it happened, without a move of its own: a press or release
    // where the pointer already was moves nothing (a slider's track).
    {
      const POINT p =
          layerPoint(x, hwnd, e.xbutton.x_root, e.xbutton.y_root, e.xbutton.x, e.xbutton.y);
      bvwm::placeCursor(p.x, p.y);
    }
    unsigned b = e.xbutton.button;
    if (b == Button4 || b == Button5) {
      if (down) bvwm::injectWheel(b == Button4 ? WHEEL_DELTA : -WHEEL_DELTA, hwnd);
    } else if (b >= Button1 && b <= Button3) {
      static const int kButton[] = {0, 2, 1}; // X: left, middle, right
      bvwm::injectMouseButton(kButton[b - Button1], down, hwnd);
    }
    break;
  }
  case KeyPress:
  case KeyRelease:
    eventTime(x, e.xkey.time);
    modifiersFrom(e.xkey.state);
    keyEvent(x, hwnd, e.xkey, taken);
    break;
  case ClientMessage:
    if (e.xclient.message_type == x.wmProtocols && e.xclient.format == 32 &&
        static_cast<Atom>(e.xclient.data.l[0]) == x.wmDelete) {
      PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (e.xclient.message_type == x.wmProtocols && e.xclient.format == 32 &&
               static_cast<Atom>(e.xclient.data.l[0]) == x.netPing) {
      // Answered by the window's own thread, so a hung one is seen as hung;
      // a ping naming a window not this one is none of ours.
      if (static_cast<Window>(e.xclient.data.l[2]) == e.xclient.window)
        PostMessageA(hwnd, bvwm::kScreenWork, kPing, static_cast<LPARAM>(e.xclient.data.l[1]));
    } else {
      dndMessage(x, hwnd, e.xany.window, e.xclient);
    }
    break;
  case DestroyNotify:
    if (e.xdestroywindow.window == e.xdestroywindow.event)
      destroyedFromOutside(x, hwnd, e.xdestroywindow.window);
    break;
  case SelectionNotify: dndSelection(x, hwnd, e.xany.window, e.xselection); break;
  default: break;
  }
}

// A release X made for a held key's autorepeat: the press that follows it
// (already read) has the same key and time. Servers without detectable
// autorepeat send these; a held key is one run of presses and one release.
// Xlib's lock held.
bool autorepeatRelease(Display* d, const XEvent& e) {
  if (e.type != KeyRelease || XEventsQueued(d, QueuedAlready) <= 0) return false;
  XEvent following;
  XPeekEvent(d, &following);
  const XKeyEvent &up = e.xkey, &next = following.xkey;
  return following.type == KeyPress && next.keycode == up.keycode && next.time == up.time &&
         next.window == up.window;
}

// The reader cannot go on: said once, as no X input arrives after it.
void readerStops(const char* what, int error) {
  std::fprintf(stderr,
               "%s: the X event reader stops (%s: %s); no more input comes from the display\n",
               program_invocation_short_name, what, error ? std::strerror(error) : "end of file");
  displayLost(x11(), "its event reader stopped");
}

// Empties the wake pipe (its read end does not block); false when the
// reader has to stop because the pipe is broken.
bool drainWakes(X11& x) {
  char buf[256];
  for (;;) {
    const ssize_t n = read(x.wakePipe[0], buf, sizeof buf);
    if (n == static_cast<ssize_t>(sizeof buf)) continue;
    if (n > 0) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    readerStops("reading its wake-ups failed", n < 0 ? errno : 0);
    return false;
  }
}

// Whether the server has closed the connection, seen without Xlib: a
// thread meeting the break inside Xlib keeps Xlib's lock for good, so the
// reader looks first and leaves the break to no Xlib call of its own.
bool connectionClosed(int fd) {
  char c;
  const ssize_t n = recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n == 0) return true;
  return n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
}

// How long the reader leaves the socket alone after it woke for replies only.
constexpr int kRepliesAwayMs = 8;

void readEvents() {
  X11& x = x11();
  int fd = ConnectionNumber(x.display);
  // Off after a wake-up that brought replies only: while other threads make
  // round trips they read the socket themselves, and what events they read
  // wake the reader through the pipe; waking at every reply would cost each
  // round trip a thread switch. Events nobody reads meanwhile wait for the
  // socket to be watched again, kRepliesAwayMs later at most.
  bool watchSocket = true;
  for (;;) {
    pollfd p[3] = {
        {watchSocket ? fd : -1, POLLIN, 0}, {x.wakePipe[0], POLLIN, 0}, {x.flushTimer, POLLIN, 0}};
    const int idle = watchSocket ? x.readerIdleMs.load(std::memory_order_relaxed) : kRepliesAwayMs;
    if (poll(p, x.flushTimer >= 0 ? 3 : 2, idle) < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      readerStops("waiting for the display failed", errno);
      loseDisplay(x);
      return;
    }
    if (p[1].revents && !drainWakes(x)) {
      loseDisplay(x);
      return;
    }
    if (x.stopping.load()) return;
    if (x.lost.load()) {
      loseDisplay(x);
      return;
    }
    if (p[2].revents) {
      // Puts no later write has taken out yet.
      std::uint64_t expired;
      if (read(x.flushTimer, &expired, sizeof expired) < 0) {
        // Read by nobody else; a spurious wake-up leaves nothing to read.
      }
      std::lock_guard<std::mutex> l(x.lock);
      if (bvx11::live(x)) sendPuts(x);
    }
    // The socket is readable for replies too, which the thread waiting for
    // them reads itself; looking at once would fight it for Xlib's lock on
    // every round trip. Events wait this long at most.
    if (p[0].revents && !p[1].revents) std::this_thread::sleep_for(std::chrono::microseconds(700));
    // One at a time, each handled with Xlib's lock released: what the
    // input method puts back at the head of the queue comes next, in its
    // place among the keys.
    bool any = false;
    for (;;) {
      if (x.lost.load() || connectionClosed(fd)) {
        loseDisplay(x);
        return;
      }
      XEvent e;
      XLockDisplay(x.display);
      const bool have = XPending(x.display) > 0;
      if (have) XNextEvent(x.display, &e);
      const bool repeat = have && autorepeatRelease(x.display, e);
      XUnlockDisplay(x.display);
      if (!have) break;
      any = true;
      if (!repeat) handle(e);
    }
    if (x.lost.load()) {
      // Xlib met the broken connection here or on another thread.
      loseDisplay(x);
      return;
    }
    watchSocket = !(p[0].revents && !any);
    // An exposure handled above put pixels: out before the reader sleeps.
    if (x.unsent.load(std::memory_order_acquire)) {
      std::lock_guard<std::mutex> l(x.lock);
      if (bvx11::live(x)) sendPuts(x);
    }
  }
}

} // namespace

void wakeReader(X11& x) {
  const char c = 0;
  // The write end does not block: a full pipe (EAGAIN) holds wake-ups the
  // reader has not taken yet, which is all one more would say.
  while (x.wakePipe[1] >= 0 && write(x.wakePipe[1], &c, 1) < 0 && errno == EINTR) {
  }
}

void startReader(X11& x) {
  x.stopping.store(false);
  x.readerDone.store(false);
  bvwm::setScreenWork(work);
  x.reader = std::thread([&x] {
    readEvents();
    x.readerDone.store(true);
  });
}

void stopReader(X11& x) {
  x.stopping.store(true);
  wakeReader(x);
  if (x.reader.joinable()) {
    // A reader caught in Xlib on a lost connection never comes back: it is
    // waited for a moment only, then left.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (x.lost.load() && !x.readerDone.load() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (x.lost.load() && !x.readerDone.load())
      x.reader.detach();
    else
      x.reader.join();
  }
  bvwm::setScreenWork(nullptr);
}

} // namespace bvx11
