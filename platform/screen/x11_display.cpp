// The x11 screen. Every shown top-level window is a plain X window of the
// same size and place, with its title, owner and visibility; its surface is
// put on it when the layer draws and when X exposes it, through a shared
// segment (MIT-SHM) for large parts when the server is local and with
// XPutImage otherwise. X events are read and turned into the layer's input
// in x11_events.cpp.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/messages.h"
#include "platform/screen/x11_display.h"
#include "platform/screen/x11_state.h"
#include "platform/user/input.h"
#include "platform/user/wm_state.h"

namespace {

using bvx11::Shown;
using bvx11::X11;

void windowChanged(HWND hwnd);
void windowDestroyed(HWND hwnd);
void surfaceChanged(HWND hwnd, const RECT& changed);

BvScreenBackend kX11 = {"x11", 1280, 1024, 24, 96, windowChanged, windowDestroyed, surfaceChanged};

std::string utf8Of(const std::string& latin1) {
  std::string out;
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Parts at least this large go through the shared segment; smaller ones
// cost less as a plain request than as a wait for the server.
constexpr long kSharedArea = 128 * 128;

// Puts part of a surface on its X window. Called with this file's mutex
// held and the window manager's lock (the pixels are read).
void present(X11& x, Shown& sh, const BvSurface& sf, RECT r) {
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, sf.width);
  r.bottom = std::min<LONG>(r.bottom, sf.height);
  if (r.left >= r.right || r.top >= r.bottom || !sh.mapped) return;
  GC gc = DefaultGC(x.display, DefaultScreen(x.display));
  if (x.shm && static_cast<long>(r.right - r.left) * (r.bottom - r.top) >= kSharedArea) {
    BvX11Shared& s = sh.shared;
    if (s.image && (s.image->width != sf.width || s.image->height != sf.height))
      bvX11ShmFree(x.display, &s);
    if (!s.image && !bvX11ShmMake(x.display, x.visual, x.depth, sf.width, sf.height, &s)) {
      x.shm = false; // refused once: the server will not share with us
    } else {
      bvX11ShmPut(x.display, sh.xid, gc, &s, sf, r);
      XFlush(x.display);
      // Waiting for the server may have read events the reader has not seen.
      if (XEventsQueued(x.display, QueuedAlready) > 0) bvx11::wakeReader(x);
      return;
    }
  }
  XImage* image = XCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, 0,
                               reinterpret_cast<char*>(sf.pixels), static_cast<unsigned>(sf.width),
                               static_cast<unsigned>(sf.height), 32, sf.stride * 4);
  if (!image) return;
  image->byte_order = LSBFirst; // the surface's words as this machine stores them
  XPutImage(x.display, sh.xid, gc, image, r.left, r.top, r.left, r.top,
            static_cast<unsigned>(r.right - r.left), static_cast<unsigned>(r.bottom - r.top));
  image->data = nullptr; // the surface's pixels are not the image's to free
  XDestroyImage(image);
  XFlush(x.display);
}

void setTitle(X11& x, Shown& sh, const std::string& latin1) {
  if (sh.title == latin1 && sh.xid) return;
  sh.title = latin1;
  // WM_NAME as STRING is Latin-1 already; _NET_WM_NAME is UTF-8.
  XChangeProperty(x.display, sh.xid, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(latin1.data()),
                  static_cast<int>(latin1.size()));
  std::string u = utf8Of(latin1);
  XChangeProperty(x.display, sh.xid, x.netName, x.utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(u.data()), static_cast<int>(u.size()));
}

void windowChanged(HWND hwnd) {
  X11& x = bvx11::x11();
  bvwm::State& s = bvwm::state();
  bvwm::Lock g(s.lock);
  std::lock_guard<std::mutex> l(x.lock);
  if (!x.display) return;
  bvwm::Window* w = bvwm::find(hwnd);
  if (!w || w->parent) return;
  bool show = (w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE) &&
              w->rect.right > w->rect.left && w->rect.bottom > w->rect.top;
  auto it = x.windows.find(hwnd);
  if (!show) {
    if (it != x.windows.end() && it->second.mapped) {
      XUnmapWindow(x.display, it->second.xid);
      it->second.mapped = false;
      XFlush(x.display);
    }
    return;
  }
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  if (it == x.windows.end()) {
    XSetWindowAttributes a{};
    a.event_mask = ExposureMask | PointerMotionMask | ButtonPressMask | ButtonReleaseMask |
                   KeyPressMask | KeyReleaseMask | FocusChangeMask | EnterWindowMask |
                   LeaveWindowMask | StructureNotifyMask;
    a.background_pixmap = None;
    XLockDisplay(x.display);
    unsigned long serial = NextRequest(x.display);
    Window xid = XCreateWindow(x.display, DefaultRootWindow(x.display), w->rect.left, w->rect.top,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                               x.depth, InputOutput, x.visual, CWEventMask | CWBackPixmap, &a);
    XUnlockDisplay(x.display);
    XSetWMProtocols(x.display, xid, &x.wmDelete, 1);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = w->rect.left;
    hints.y = w->rect.top;
    hints.width = width;
    hints.height = height;
    XSetWMNormalHints(x.display, xid, &hints);
    Shown sh;
    sh.xid = xid;
    sh.rect = w->rect;
    sh.geometrySerial = serial;
    it = x.windows.emplace(hwnd, sh).first;
    x.byX[xid] = hwnd;
    it->second.title.assign(1, '\x01'); // force the first title out
    if (w->owner) {
      auto o = x.windows.find(w->owner);
      if (o != x.windows.end()) XSetTransientForHint(x.display, xid, o->second.xid);
    }
  }
  Shown& sh = it->second;
  setTitle(x, sh, w->text);
  // While X's own new geometry waits for the window's thread, X is ahead
  // of the layer: the layer follows it, not the other way round.
  if (!EqualRect(&sh.rect, &w->rect) && !sh.movePending) {
    XLockDisplay(x.display);
    sh.geometrySerial = NextRequest(x.display);
    XMoveResizeWindow(x.display, sh.xid, w->rect.left, w->rect.top, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    XUnlockDisplay(x.display);
    sh.rect = w->rect;
  }
  if (!sh.mapped) {
    XMapRaised(x.display, sh.xid);
    sh.mapped = true;
  }
  if (w->surface) present(x, sh, *w->surface, RECT{0, 0, width, height});
  XFlush(x.display);
}

void windowDestroyed(HWND hwnd) {
  X11& x = bvx11::x11();
  std::lock_guard<std::mutex> l(x.lock);
  auto it = x.windows.find(hwnd);
  if (!x.display || it == x.windows.end()) return;
  bvX11ShmFree(x.display, &it->second.shared);
  XDestroyWindow(x.display, it->second.xid);
  x.byX.erase(it->second.xid);
  x.windows.erase(it);
  XFlush(x.display);
}

void surfaceChanged(HWND hwnd, const RECT& changed) {
  X11& x = bvx11::x11();
  bvwm::State& s = bvwm::state();
  bvwm::Lock g(s.lock);
  std::lock_guard<std::mutex> l(x.lock);
  auto it = x.windows.find(hwnd);
  bvwm::Window* w = bvwm::find(hwnd);
  if (!x.display || it == x.windows.end() || !w || !w->surface) return;
  present(x, it->second, *w->surface, changed);
}

bool usableVisual(Display* d, Visual* v, int depth) {
  return depth == 24 && v->red_mask == 0xFF0000 && v->green_mask == 0x00FF00 &&
         v->blue_mask == 0x0000FF && ImageByteOrder(d) == LSBFirst;
}

} // namespace

namespace bvx11 {

X11& x11() {
  static X11* x = new X11; // lives for the process; threads may still look at it at exit
  return *x;
}

void presentWindow(X11& x, HWND hwnd, const RECT& r) {
  auto it = x.windows.find(hwnd);
  bvwm::Window* w = bvwm::find(hwnd);
  if (x.display && it != x.windows.end() && w && w->surface) present(x, it->second, *w->surface, r);
}

} // namespace bvx11

const BvScreenBackend* bvX11Open() {
  X11& x = bvx11::x11();
  std::lock_guard<std::mutex> l(x.lock);
  if (x.display) return &kX11;
  static std::once_flag threads;
  std::call_once(threads, [] { XInitThreads(); });
  Display* d = XOpenDisplay(nullptr);
  if (!d) return nullptr;
  int screen = DefaultScreen(d);
  Visual* v = DefaultVisual(d, screen);
  int depth = DefaultDepth(d, screen);
  if (!usableVisual(d, v, depth) || pipe(x.wakePipe) != 0) {
    XCloseDisplay(d);
    return nullptr;
  }
  x.display = d;
  x.visual = v;
  x.depth = depth;
  x.wmProtocols = XInternAtom(d, "WM_PROTOCOLS", False);
  x.wmDelete = XInternAtom(d, "WM_DELETE_WINDOW", False);
  x.netName = XInternAtom(d, "_NET_WM_NAME", False);
  x.utf8 = XInternAtom(d, "UTF8_STRING", False);
  kX11.width = DisplayWidth(d, screen);
  kX11.height = DisplayHeight(d, screen);
  x.shm = bvX11ShmStart(d);
  bvx11::startReader(x);
  return &kX11;
}

void bvX11Close() {
  X11& x = bvx11::x11();
  {
    std::lock_guard<std::mutex> l(x.lock);
    if (!x.display) return;
  }
  bvx11::stopReader(x);
  std::lock_guard<std::mutex> l(x.lock);
  for (auto& [hwnd, sh] : x.windows) {
    bvX11ShmFree(x.display, &sh.shared);
    XDestroyWindow(x.display, sh.xid);
  }
  x.windows.clear();
  x.byX.clear();
  XCloseDisplay(x.display);
  bvX11ShmStop();
  x.display = nullptr;
  x.shm = false;
  close(x.wakePipe[0]);
  close(x.wakePipe[1]);
  x.wakePipe[0] = x.wakePipe[1] = -1;
}

unsigned long bvX11WindowOf(HWND hwnd) {
  X11& x = bvx11::x11();
  std::lock_guard<std::mutex> l(x.lock);
  auto it = x.windows.find(hwnd);
  return it == x.windows.end() ? 0 : it->second.xid;
}

const BvScreenBackend& bvChooseScreen() {
  const char* asked = std::getenv("BIVISTA_DISPLAY");
  const char* display = std::getenv("DISPLAY");
  bool wantX = asked ? std::strcmp(asked, "x11") == 0 : (display && *display);
  if (wantX) {
    if (const BvScreenBackend* b = bvX11Open()) return *b;
  }
  return bvHeadlessScreen();
}

void bvX11Sync() {
  X11& x = bvx11::x11();
  std::lock_guard<std::mutex> l(x.lock);
  if (!x.display) return;
  XSync(x.display, False);
  for (auto& [hwnd, sh] : x.windows)
    sh.shared.busy = false; // the server has read every segment
  if (XEventsQueued(x.display, QueuedAlready) > 0) bvx11::wakeReader(x);
}

bool bvX11SharedMemory() {
  X11& x = bvx11::x11();
  std::lock_guard<std::mutex> l(x.lock);
  return x.display && x.shm;
}
