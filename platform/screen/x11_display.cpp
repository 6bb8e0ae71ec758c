// The x11 screen. Every shown top-level window is a plain X window of the
// same size and place, with its title, owner and visibility; its surface is
// put on it with XPutImage when the layer draws and when X exposes it. A
// reader thread turns X events into the layer's injected input, which wakes
// the layer's own waiting loop, so timers and posted messages run whether
// or not X has anything to say.
//
// Lock order: the window manager's lock, then this file's mutex, then
// Xlib's. The reader copies events out under Xlib's lock and handles them
// with it released.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/messages.h"
#include "platform/screen/x11_display.h"
#include "platform/screen/x11_keys.h"
#include "platform/user/input.h"
#include "platform/user/wm_state.h"

namespace {

struct Shown {
  Window xid = 0;
  RECT rect{};
  bool mapped = false;
  std::string title;
};

struct X11 {
  std::mutex lock;
  Display* display = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  Atom wmProtocols = 0, wmDelete = 0, netName = 0, utf8 = 0;
  std::unordered_map<HWND, Shown> windows;
  std::unordered_map<Window, HWND> byX;
  std::thread reader;
  int stopPipe[2] = {-1, -1};
};

X11& x11()
{
  static X11* x = new X11;  // lives for the process; threads may still look at it at exit
  return *x;
}

void windowChanged(HWND hwnd);
void windowDestroyed(HWND hwnd);
void surfaceChanged(HWND hwnd, const RECT& changed);

BvScreenBackend kX11 = {"x11", 1280, 1024, 24, 96, windowChanged, windowDestroyed, surfaceChanged};

std::string utf8Of(const std::string& latin1)
{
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

// Puts part of a surface on its X window. Called with this file's mutex
// held and the window manager's lock (the pixels are read).
void present(X11& x, const Shown& sh, const BvSurface& sf, RECT r)
{
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, sf.width);
  r.bottom = std::min<LONG>(r.bottom, sf.height);
  if (r.left >= r.right || r.top >= r.bottom || !sh.mapped) return;
  XImage* image = XCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, 0,
                               reinterpret_cast<char*>(sf.pixels), static_cast<unsigned>(sf.width),
                               static_cast<unsigned>(sf.height), 32, sf.stride * 4);
  if (!image) return;
  image->byte_order = LSBFirst;  // the surface's words as this machine stores them
  XPutImage(x.display, sh.xid, DefaultGC(x.display, DefaultScreen(x.display)), image, r.left, r.top, r.left,
            r.top, static_cast<unsigned>(r.right - r.left), static_cast<unsigned>(r.bottom - r.top));
  image->data = nullptr;  // the surface's pixels are not the image's to free
  XDestroyImage(image);
  XFlush(x.display);
}

void setTitle(X11& x, Shown& sh, const std::string& latin1)
{
  if (sh.title == latin1 && sh.xid) return;
  sh.title = latin1;
  // WM_NAME as STRING is Latin-1 already; _NET_WM_NAME is UTF-8.
  XChangeProperty(x.display, sh.xid, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
  std::string u = utf8Of(latin1);
  XChangeProperty(x.display, sh.xid, x.netName, x.utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(u.data()), static_cast<int>(u.size()));
}

void windowChanged(HWND hwnd)
{
  X11& x = x11();
  bvwm::State& s = bvwm::state();
  bvwm::Lock g(s.lock);
  std::lock_guard<std::mutex> l(x.lock);
  if (!x.display) return;
  bvwm::Window* w = bvwm::find(hwnd);
  if (!w || w->parent) return;
  bool show = (w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE) && w->rect.right > w->rect.left &&
              w->rect.bottom > w->rect.top;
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
    a.event_mask = ExposureMask | PointerMotionMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask |
                   KeyReleaseMask | FocusChangeMask | EnterWindowMask | LeaveWindowMask | StructureNotifyMask;
    a.background_pixmap = None;
    Window xid = XCreateWindow(x.display, DefaultRootWindow(x.display), w->rect.left, w->rect.top,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 0, x.depth,
                               InputOutput, x.visual, CWEventMask | CWBackPixmap, &a);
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
    it = x.windows.emplace(hwnd, sh).first;
    x.byX[xid] = hwnd;
    it->second.title = "\x01";  // force the first title out
    if (w->owner) {
      auto o = x.windows.find(w->owner);
      if (o != x.windows.end()) XSetTransientForHint(x.display, xid, o->second.xid);
    }
  }
  Shown& sh = it->second;
  setTitle(x, sh, w->text);
  if (!EqualRect(&sh.rect, &w->rect)) {
    XMoveResizeWindow(x.display, sh.xid, w->rect.left, w->rect.top, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    sh.rect = w->rect;
  }
  if (!sh.mapped) {
    XMapRaised(x.display, sh.xid);
    sh.mapped = true;
  }
  if (w->surface) present(x, sh, *w->surface, RECT{0, 0, width, height});
  XFlush(x.display);
}

void windowDestroyed(HWND hwnd)
{
  X11& x = x11();
  std::lock_guard<std::mutex> l(x.lock);
  auto it = x.windows.find(hwnd);
  if (!x.display || it == x.windows.end()) return;
  XDestroyWindow(x.display, it->second.xid);
  x.byX.erase(it->second.xid);
  x.windows.erase(it);
  XFlush(x.display);
}

void surfaceChanged(HWND hwnd, const RECT& changed)
{
  X11& x = x11();
  bvwm::State& s = bvwm::state();
  bvwm::Lock g(s.lock);
  std::lock_guard<std::mutex> l(x.lock);
  auto it = x.windows.find(hwnd);
  bvwm::Window* w = bvwm::find(hwnd);
  if (!x.display || it == x.windows.end() || !w || !w->surface) return;
  present(x, it->second, *w->surface, changed);
}

// The layer's window and its screen origin for an X window; false when the
// X window is not one of ours (any more).
bool layerWindow(Window xid, HWND* hwnd, POINT* origin)
{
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

void handle(XEvent& e)
{
  X11& x = x11();
  HWND hwnd;
  POINT o;
  if (!layerWindow(e.xany.window, &hwnd, &o)) return;
  switch (e.type) {
    case Expose: {
      bvwm::State& s = bvwm::state();
      bvwm::Lock g(s.lock);
      std::lock_guard<std::mutex> l(x.lock);
      auto it = x.windows.find(hwnd);
      bvwm::Window* w = bvwm::find(hwnd);
      if (it != x.windows.end() && w && w->surface)
        present(x, it->second, *w->surface,
                RECT{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height});
      break;
    }
    case MotionNotify:
      bvwm::injectMouseMove(o.x + e.xmotion.x, o.y + e.xmotion.y);
      break;
    case ButtonPress:
    case ButtonRelease: {
      bool down = e.type == ButtonPress;
      bvwm::injectMouseMove(o.x + e.xbutton.x, o.y + e.xbutton.y);
      unsigned b = e.xbutton.button;
      if (b == Button4 || b == Button5) {
        if (down) bvwm::injectWheel(b == Button4 ? WHEEL_DELTA : -WHEEL_DELTA);
      } else if (b >= Button1 && b <= Button3) {
        static const int kButton[] = {0, 2, 1};  // X: left, middle, right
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
      if (static_cast<Atom>(e.xclient.data.l[0]) == x.wmDelete) PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    default:
      break;
  }
}

void readEvents()
{
  X11& x = x11();
  int fd = ConnectionNumber(x.display);
  for (;;) {
    pollfd p[2] = {{fd, POLLIN, 0}, {x.stopPipe[0], POLLIN, 0}};
    if (poll(p, 2, 100) < 0) continue;
    if (p[1].revents) return;
    std::vector<XEvent> events;
    XLockDisplay(x.display);
    while (XPending(x.display) > 0) {
      XEvent e;
      XNextEvent(x.display, &e);
      events.push_back(e);
    }
    XUnlockDisplay(x.display);
    for (XEvent& e : events) handle(e);
  }
}

bool usableVisual(Display* d, Visual* v, int depth)
{
  return depth == 24 && v->red_mask == 0xFF0000 && v->green_mask == 0x00FF00 && v->blue_mask == 0x0000FF &&
         ImageByteOrder(d) == LSBFirst;
}

}  // namespace

const BvScreenBackend* bvX11Open()
{
  X11& x = x11();
  std::lock_guard<std::mutex> l(x.lock);
  if (x.display) return &kX11;
  static std::once_flag threads;
  std::call_once(threads, [] { XInitThreads(); });
  Display* d = XOpenDisplay(nullptr);
  if (!d) return nullptr;
  int screen = DefaultScreen(d);
  Visual* v = DefaultVisual(d, screen);
  int depth = DefaultDepth(d, screen);
  if (!usableVisual(d, v, depth) || pipe(x.stopPipe) != 0) {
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
  x.reader = std::thread(readEvents);
  return &kX11;
}

void bvX11Close()
{
  X11& x = x11();
  std::thread reader;
  {
    std::lock_guard<std::mutex> l(x.lock);
    if (!x.display) return;
    char c = 0;
    if (write(x.stopPipe[1], &c, 1) != 1) {
      // The reader also stops when the pipe closes below.
    }
    reader = std::move(x.reader);
  }
  if (reader.joinable()) reader.join();
  std::lock_guard<std::mutex> l(x.lock);
  for (auto& [hwnd, sh] : x.windows) XDestroyWindow(x.display, sh.xid);
  x.windows.clear();
  x.byX.clear();
  XCloseDisplay(x.display);
  x.display = nullptr;
  close(x.stopPipe[0]);
  close(x.stopPipe[1]);
  x.stopPipe[0] = x.stopPipe[1] = -1;
}

unsigned long bvX11WindowOf(HWND hwnd)
{
  X11& x = x11();
  std::lock_guard<std::mutex> l(x.lock);
  auto it = x.windows.find(hwnd);
  return it == x.windows.end() ? 0 : it->second.xid;
}

const BvScreenBackend& bvChooseScreen()
{
  const char* asked = std::getenv("BIVISTA_DISPLAY");
  const char* display = std::getenv("DISPLAY");
  bool wantX = asked ? std::strcmp(asked, "x11") == 0 : (display && *display);
  if (wantX) {
    if (const BvScreenBackend* b = bvX11Open()) return *b;
  }
  return bvHeadlessScreen();
}

void bvX11Sync()
{
  X11& x = x11();
  std::lock_guard<std::mutex> l(x.lock);
  if (x.display) XSync(x.display, False);
}
