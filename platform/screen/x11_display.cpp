// The x11 screen. Every shown top-level window is an X window with its
// title, owner and visibility. Without a window manager it is the whole
// window, frame and caption drawn by the layer; under one, the manager
// draws those and the X window is what its frame surrounds, placed by the
// frame's corner as X's north-west gravity says. Its surface is
// put on it when the layer draws and when X exposes it, through a shared
// segment (MIT-SHM) for large parts when the server is local and with
// XPutImage otherwise. X events are read and turned into the layer's input
// in x11_events.cpp. On a high-DPI screen every layer pixel is `scale` X
// pixels a side: X's geometry is the layer's times the scale, and surfaces
// go out through a scaled copy. No X error ends the program: our requests'
// errors are logged, those of requests naming what another client gave are
// taken as that request's failure (ErrorTrap). A broken connection is said
// once, the program is told, and from then on the screen asks X nothing.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/shm.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/code_page.h"
#include "platform/messages.h"
#include "platform/screen/x11_display.h"
#include "platform/screen/x11_keys.h"
#include "platform/screen/x11_state.h"
#include "platform/user.h"

namespace {

using bvx11::Shown;
using bvx11::X11;

void windowChanged(HWND hwnd);
void windowDestroyed(HWND hwnd);
void surfaceChanged(HWND hwnd, const RECT& changed);

bool managerFrame(DWORD style, DWORD exStyle, RECT* extents);
void acceptChanged(HWND top);
bool surfaceStorage(int width, int height, BvSurface* out);
void presentHeld();
void flushPuts();

void bell() {
  X11& x = bvx11::x11();
  std::lock_guard<std::mutex> l(x.lock);
  if (!bvx11::live(x)) return;
  XBell(x.display, 0);
  XFlush(x.display);
}

BvScreenBackend kX11 = {"x11",
                        1280,
                        1024,
                        24,
                        96,
                        windowChanged,
                        windowDestroyed,
                        surfaceChanged,
                        managerFrame,
                        acceptChanged,
                        bvx11::trayChanged,
                        surfaceStorage,
                        presentHeld,
                        flushPuts,
                        bvx11::grabInput,
                        bvx11::readModifiers,
                        bvx11::clipboardOwn,
                        bvx11::clipboardText,
                        bell};

int (*previousHandler)(Display*, XErrorEvent*) = nullptr;
int (*previousIOHandler)(Display*) = nullptr;

// The requests an ErrorTrap covers: from `trapFrom` on while `trapOn`.
std::atomic<bool> trapOn{false};
std::atomic<unsigned long> trapFrom{0};
std::atomic<int> trapError{0};
// Errors said on the error output: the first few, then how many more.
constexpr int kErrorsShown = 20;
std::atomic<int> errorsSeen{0};

// An error of one of our own requests: the program goes on without it, and
// the line says which request it was. Xlib's default handler would end the
// program, and what another client sent must never do that.
void logError(Display* d, const XErrorEvent* e) {
  const int n = errorsSeen.fetch_add(1) + 1;
  if (n > kErrorsShown) return;
  char text[128] = "", request[128] = "";
  XGetErrorText(d, e->error_code, text, sizeof text);
  if (e->request_code < 128) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", e->request_code);
    XGetErrorDatabaseText(d, "XRequest", number, "", request, sizeof request);
  }
  std::fprintf(stderr,
               "%s: X error %s (%d) of request %s (%d.%d) on 0x%lx, serial %lu: the request had "
               "no effect%s\n",
               program_invocation_short_name, text, e->error_code,
               request[0] ? request : "of an extension", e->request_code, e->minor_code,
               e->resourceid, e->serial,
               n == kErrorsShown ? "; further X errors are not shown" : "");
}

int onXError(Display* d, XErrorEvent* e) {
  if (bvX11ShmError(e)) return 0;
  if (trapOn.load(std::memory_order_acquire) && e->serial >= trapFrom.load()) {
    int none = 0;
    trapError.compare_exchange_strong(none, e->error_code);
    return 0;
  }
  // Other programs' windows (a drag's source, the tray) may go at any time.
  if (e->error_code == BadWindow) return 0;
  logError(d, e);
  return 0;
}

// The connection broke: Xlib's own handler would print its line and end
// the program; this one says it once, and the exit handler returns, so
// every Xlib call from now on does nothing.
int onIOError(Display*) {
  const int error = errno;
  bvx11::displayLost(bvx11::x11(), error && error != EAGAIN ? std::strerror(error)
                                                            : "the X server closed the connection");
  return 0;
}

void onIOExit(Display*, void*) {
  bvx11::displayLost(bvx11::x11(), "the X server closed the connection");
}

std::atomic<BvScreenLostRoutine> lostRoutine{nullptr};

// How many X pixels a layer pixel takes: BIVISTA_SCALE (1 to 4) when set,
// else the desktop's Xft.dpi, else the screen's size, in whole multiples of
// 96 DPI, as a program that does not say it knows of DPI is scaled.
int scaleOf(Display* d, int screen) {
  if (const char* asked = std::getenv("BIVISTA_SCALE"); asked && *asked) {
    const int v = std::atoi(asked);
    if (v >= 1 && v <= 4) return v;
  }
  double dpi = 0;
  if (const char* resources = XResourceManagerString(d)) {
    for (const char* at = std::strstr(resources, "Xft.dpi:"); at && !dpi;
         at = std::strstr(at + 1, "Xft.dpi:")) {
      if (at != resources && at[-1] != '\n') continue;
      dpi = std::strtod(at + 8, nullptr);
    }
  }
  if (dpi <= 0 && DisplayWidthMM(d, screen) > 0)
    dpi = DisplayWidth(d, screen) * 25.4 / DisplayWidthMM(d, screen);
  const int s = static_cast<int>(dpi / 96.0 + 0.01);
  return std::clamp(s, 1, 4);
}

// A surface held in a shared image: the connection it was made on, so
// that one kept past a close is never put on another.
struct SharedSurface {
  Display* display = nullptr;
  unsigned generation = 0;
  BvX11Shared shared;
};

void freeShared(SharedSurface* p) {
  X11& x = bvx11::x11();
  {
    std::lock_guard<std::mutex> l(x.lock);
    if (bvx11::live(x) && x.display == p->display && x.generation == p->generation) {
      bvX11ShmFree(x.display, &p->shared);
    } else if (p->shared.image) {
      // The connection went and the server let go with it.
      shmdt(p->shared.info.shmaddr);
      p->shared.image->data = nullptr;
      XDestroyImage(p->shared.image);
    }
  }
  delete p;
}

// Parts at least this large go through the shared segment; smaller ones
// cost less as a plain request than as a wait for the server.
constexpr long kSharedArea = 128 * 128;

// The server copies whole rows of a shared image straight to the window,
// but a part narrower than the image through a blit that costs it about
// half as much again. A part that spans nearly the whole width (a client
// area inside the layer's frame, a canvas filling it) goes as whole rows:
// the few columns added are the surface's, which the window shows anyway.
RECT wholeRows(RECT r, const RECT& shown, int imageWidth) {
  const LONG width = r.right - r.left;
  if (shown.left == 0 && shown.right == imageWidth && (imageWidth - width) * 8 <= width)
    r.left = 0, r.right = imageWidth;
  return r;
}

// Puts part of a surface (surface coordinates) on its X window, which
// shows the surface from (decor.left, decor.top) on. Called with the
// windows locked (the pixels are read) and this file's mutex held.
// A plain request goes out with the connection's next write (see putMade),
// a shared one at once.
void present(X11& x, Shown& sh, const BvSurface& sf, RECT r) {
  const RECT shown = sh.managed ? RECT{sh.decor.left, sh.decor.top, sf.width - sh.decor.right,
                                       sf.height - sh.decor.bottom}
                                : RECT{0, 0, sf.width, sf.height};
  r.left = std::max<LONG>(r.left, shown.left);
  r.top = std::max<LONG>(r.top, shown.top);
  r.right = std::min<LONG>(r.right, shown.right);
  r.bottom = std::min<LONG>(r.bottom, shown.bottom);
  const int dx = static_cast<int>(shown.left), dy = static_cast<int>(shown.top);
  if (r.left >= r.right || r.top >= r.bottom || !sh.mapped) return;
  GC gc = DefaultGC(x.display, DefaultScreen(x.display));
  if (x.scale > 1) {
    // Each pixel put as a square of X's: the window looks as at 96 DPI.
    if (XImage* image = bvx11::convertedImage(x, sf.pixels, sf.stride, r, x.scale)) {
      XPutImage(x.display, sh.xid, gc, image, 0, 0, bvx11::toX(x, r.left - dx),
                bvx11::toX(x, r.top - dy), static_cast<unsigned>(image->width),
                static_cast<unsigned>(image->height));
      XDestroyImage(image);
      bvx11::putMade(x);
    }
    return;
  }
  if (const auto* held = static_cast<const SharedSurface*>(sf.shown);
      held && held->display == x.display && held->generation == x.generation) {
    // The surface is the shared image: no copy, and no wait for the
    // server, which reads what the window shows now.
    bvX11ShmShow(x.display, sh.xid, gc, held->shared.image,
                 wholeRows(r, shown, held->shared.image->width), dx, dy);
    return;
  }
  if (x.shm && static_cast<long>(r.right - r.left) * (r.bottom - r.top) >= kSharedArea) {
    BvX11Shared& s = sh.shared;
    if (s.image && (s.image->width != sf.width || s.image->height != sf.height))
      bvX11ShmFree(x.display, &s);
    if (!s.image && !bvX11ShmMake(x.display, x.visual, x.depth, sf.width, sf.height, &s)) {
      x.shm = false; // refused once: the server will not share with us
    } else {
      bvX11ShmPut(x.display, sh.xid, gc, &s, sf, wholeRows(r, shown, s.image->width), dx, dy);
      // Waiting for the server may have read events the reader has not seen.
      if (XEventsQueued(x.display, QueuedAlready) > 0) bvx11::wakeReader(x);
      return;
    }
  }
  if (!x.format.same) {
    // Another pixel format: the part is converted into an image of its own.
    if (XImage* image = bvx11::convertedImage(x, sf.pixels, sf.stride, r)) {
      XPutImage(x.display, sh.xid, gc, image, 0, 0, r.left - dx, r.top - dy,
                static_cast<unsigned>(r.right - r.left), static_cast<unsigned>(r.bottom - r.top));
      XDestroyImage(image);
      bvx11::putMade(x);
    }
    return;
  }
  XImage* image = XCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, 0,
                               reinterpret_cast<char*>(sf.pixels), static_cast<unsigned>(sf.width),
                               static_cast<unsigned>(sf.height), 32, sf.stride * 4);
  if (!image) return;
  image->byte_order = LSBFirst; // the surface's words as this machine stores them
  XPutImage(x.display, sh.xid, gc, image, r.left, r.top, r.left - dx, r.top - dy,
            static_cast<unsigned>(r.right - r.left), static_cast<unsigned>(r.bottom - r.top));
  image->data = nullptr; // the surface's pixels are not the image's to free
  XDestroyImage(image);
  bvx11::putMade(x);
}

void setTitle(X11& x, Shown& sh, const std::string& latin1) {
  if (sh.title == latin1 && sh.xid) return;
  sh.title = latin1;
  // WM_NAME as STRING is Latin-1 already; _NET_WM_NAME is UTF-8.
  XChangeProperty(x.display, sh.xid, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(latin1.data()),
                  static_cast<int>(latin1.size()));
  std::string u = bvUtf8OfLatin1(latin1);
  XChangeProperty(x.display, sh.xid, x.netName, x.utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(u.data()), static_cast<int>(u.size()));
}

// Transient popups (menus, drop-down lists, tips) are never framed.
bool popupStyle(DWORD style, DWORD exStyle) {
  return (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION && !(style & WS_THICKFRAME) &&
         (exStyle & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
}

int kindOf(DWORD style, DWORD exStyle) {
  if (style & WS_THICKFRAME) return 0;
  if ((style & WS_CAPTION) == WS_CAPTION) return (exStyle & WS_EX_TOOLWINDOW) ? 2 : 1;
  return 3;
}

bool managerFrame(DWORD style, DWORD exStyle, RECT* extents) {
  X11& x = bvx11::x11();
  std::lock_guard<std::mutex> l(x.lock);
  if (!bvx11::live(x) || popupStyle(style, exStyle) || !bvx11::managerRunning(x)) return false;
  const int k = kindOf(style, exStyle);
  if (x.knownSet[k]) *extents = x.known[k];
  return true;
}

// A _NET_WM_STATE change asked of the manager for a mapped window.
void askState(X11& x, Shown& sh, bool on, Atom a, Atom b) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = sh.xid;
  e.xclient.message_type = x.netState;
  e.xclient.format = 32;
  e.xclient.data.l[0] = on ? 1 : 0;
  e.xclient.data.l[1] = static_cast<long>(a);
  e.xclient.data.l[2] = static_cast<long>(b);
  e.xclient.data.l[3] = 1; // from an application
  XSendEvent(x.display, DefaultRootWindow(x.display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// What the manager is told of the size: min = max for a fixed frame.
void sizeHints(X11& x, Shown& sh, const RECT& frame, int width, int height) {
  XSizeHints hints{};
  hints.flags = USPosition | USSize | PWinGravity;
  hints.x = bvx11::toX(x, frame.left);
  hints.y = bvx11::toX(x, frame.top);
  hints.width = bvx11::toX(x, width);
  hints.height = bvx11::toX(x, height);
  hints.win_gravity = NorthWestGravity;
  if (sh.fixedSize) {
    hints.flags |= PMinSize | PMaxSize;
    hints.min_width = hints.max_width = hints.width;
    hints.min_height = hints.max_height = hints.height;
  } else if (sh.minWidth > 0 && sh.minHeight > 0) {
    hints.flags |= PMinSize;
    hints.min_width = bvx11::toX(x, sh.minWidth);
    hints.min_height = bvx11::toX(x, sh.minHeight);
  }
  if (x.scale > 1) {
    // Sized in whole layer pixels.
    hints.flags |= PResizeInc | PBaseSize;
    hints.width_inc = hints.height_inc = x.scale;
    hints.base_width = hints.base_height = 0;
  }
  XSetWMNormalHints(x.display, sh.xid, &hints);
}

// What a manager and a task bar read of every window: who it is (WM_CLASS,
// the process and machine), that it takes the keyboard when the manager
// gives it (WM_HINTS: a manager that focuses only windows saying so, twm,
// gives it then) and that it starts shown.
void identify(X11& x, Window xid) {
  bvx11::setClass(x, xid);
  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = True;
  hints.initial_state = NormalState;
  XSetWMHints(x.display, xid, &hints);
  const long pid = static_cast<long>(getpid());
  XChangeProperty(x.display, xid, x.netPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0 && host[0])
    XChangeProperty(x.display, xid, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(host),
                    static_cast<int>(std::strlen(host)));
}

// The buttons and functions a window's styles leave out, for the manager
// (_MOTIF_WM_HINTS, which openbox and most others read): without
// WS_MINIMIZEBOX or WS_MAXIMIZEBOX the manager offers no minimising or
// maximising. "All but these" keeps every other decoration the manager's.
void sendMotifHints(X11& x, Shown& sh, DWORD style) {
  constexpr long kFunctions = 1, kDecorations = 2;
  constexpr long kAll = 1, kFuncMinimize = 8, kFuncMaximize = 16, kDecorMinimize = 32,
                 kDecorMaximize = 64;
  long functions = kAll, decorations = kAll;
  if (!(style & WS_MINIMIZEBOX)) {
    functions |= kFuncMinimize;
    decorations |= kDecorMinimize;
  }
  if (!(style & WS_MAXIMIZEBOX)) {
    functions |= kFuncMaximize;
    decorations |= kDecorMaximize;
  }
  const long want = functions | (decorations << 8);
  if (sh.motifSent && sh.motif == want) return;
  sh.motifSent = true;
  sh.motif = want;
  if (functions == kAll && decorations == kAll) {
    XDeleteProperty(x.display, sh.xid, x.motifHints);
    return;
  }
  const long hints[5] = {kFunctions | kDecorations, functions, decorations, 0, 0};
  XChangeProperty(x.display, sh.xid, x.motifHints, x.motifHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
}

// A resizable window's least size may change with what it holds: asked
// again (once however many changes come first) on its own thread.
void askLimits(Shown& sh, HWND hwnd) {
  if (sh.fixedSize || sh.limitsPending) return;
  sh.limitsPending = true;
  PostMessageA(hwnd, bvwm::kScreenWork, bvx11::kLimits, 0);
}

// What the manager is told a window is (_NET_WM_WINDOW_TYPE), so that a
// tiling one floats dialogs whole: an owned window is a dialog while its
// owner waits for it (a message box, a modal dialog: the owner is
// disabled), a utility window of its owner otherwise (a tool window, a
// modeless window beside the main one); the rest are normal windows.
Atom windowType(X11& x, const bvwm::TopWindow& w) {
  if (w.exStyle & WS_EX_TOOLWINDOW) return x.typeUtility;
  if (!w.owner) return x.typeNormal;
  return IsWindowEnabled(w.owner) ? x.typeUtility : x.typeDialog;
}

Shown& makeWindow(X11& x, HWND hwnd, const bvwm::TopWindow& w, const RECT& inner) {
  const bool managed = w.managed;
  const bool popup = popupStyle(w.style, w.exStyle);
  const int width = inner.right - inner.left, height = inner.bottom - inner.top;
  XSetWindowAttributes a{};
  a.event_mask = ExposureMask | PointerMotionMask | ButtonPressMask | ButtonReleaseMask |
                 KeyPressMask | KeyReleaseMask | FocusChangeMask | EnterWindowMask |
                 LeaveWindowMask | StructureNotifyMask | PropertyChangeMask;
  a.background_pixmap = None;
  a.override_redirect = popup ? True : False;
  XLockDisplay(x.display);
  unsigned long serial = NextRequest(x.display);
  // A framed window is placed by its frame's corner (north-west gravity).
  const int px = managed ? w.rect.left : inner.left, py = managed ? w.rect.top : inner.top;
  Window xid = XCreateWindow(x.display, DefaultRootWindow(x.display), bvx11::toX(x, px),
                             bvx11::toX(x, py), static_cast<unsigned>(bvx11::toX(x, width)),
                             static_cast<unsigned>(bvx11::toX(x, height)), 0, x.depth, InputOutput,
                             x.visual, CWEventMask | CWBackPixmap | CWOverrideRedirect, &a);
  XUnlockDisplay(x.display);
  // Closed by the manager's close box; and answers its pings, so a manager
  // tells the program from a hung one.
  Atom protocols[2] = {x.wmDelete, x.netPing};
  XSetWMProtocols(x.display, xid, protocols, 2);
  identify(x, xid);
  Shown sh;
  sh.xid = xid;
  sh.ic = bvX11InputContext(x.im, xid);
  sh.rect = inner;
  sh.geometrySerial = serial;
  sh.managed = managed;
  sh.popup = popup;
  sh.decor = managed ? w.wmFrame : RECT{};
  sh.kind = kindOf(w.style, w.exStyle);
  sh.fixedSize = !(w.style & WS_THICKFRAME);
  auto it = x.windows.emplace(hwnd, sh).first;
  x.byX[xid] = hwnd;
  Shown& made = it->second;
  sizeHints(x, made, w.rect, width, height);
  made.title.assign(1, '\x01'); // force the first title out
  if (w.owner) {
    auto o = x.windows.find(w.owner);
    if (o != x.windows.end()) XSetTransientForHint(x.display, xid, o->second.xid);
  }
  if (!popup) {
    const Atom type = windowType(x, w);
    XChangeProperty(x.display, xid, x.windowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
  }
  // The state it starts in, and the extents its frame will have, asked
  // before it is mapped.
  Atom states[3];
  int n = 0;
  if (w.style & WS_MAXIMIZE) {
    states[n++] = x.maxVert;
    states[n++] = x.maxHorz;
    made.sentMaximized = true;
  }
  if (w.exStyle & WS_EX_TOPMOST) {
    states[n++] = x.above;
    made.sentAbove = true;
  }
  if (n)
    XChangeProperty(x.display, xid, x.netState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states), n);
  if (!popup) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xid;
    e.xclient.message_type = x.requestExtents;
    e.xclient.format = 32;
    XSendEvent(x.display, DefaultRootWindow(x.display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
  }
  return made;
}

void windowChanged(HWND hwnd) {
  X11& x = bvx11::x11();
  bvwm::WindowsLocked windows;
  std::lock_guard<std::mutex> l(x.lock);
  bvwm::TopWindow w;
  if (!bvx11::live(x) || !bvwm::topWindow(hwnd, &w)) return;
  auto it = x.windows.find(hwnd);
  const bool minimized = (w.style & WS_MINIMIZE) != 0;
  if (minimized && it != x.windows.end() && it->second.managed && it->second.mapped) {
    // The manager keeps it as an icon; the X window stays where it was.
    if (!it->second.iconified && !it->second.xIconic)
      XIconifyWindow(x.display, it->second.xid, DefaultScreen(x.display));
    it->second.iconified = true;
    XFlush(x.display);
    return;
  }
  bool show = (w.style & WS_VISIBLE) && !minimized && w.rect.right > w.rect.left &&
              w.rect.bottom > w.rect.top;
  if (!show) {
    if (it != x.windows.end() && it->second.mapped) {
      XUnmapWindow(x.display, it->second.xid);
      it->second.mapped = false;
      it->second.withdrawn = true;
      XFlush(x.display);
    }
    return;
  }
  RECT inner = w.rect;
  if (w.managed) {
    inner.left += w.wmFrame.left;
    inner.top += w.wmFrame.top;
    inner.right -= w.wmFrame.right;
    inner.bottom -= w.wmFrame.bottom;
    if (inner.right <= inner.left) inner.right = inner.left + 1;
    if (inner.bottom <= inner.top) inner.bottom = inner.top + 1;
  }
  const int width = inner.right - inner.left, height = inner.bottom - inner.top;
  if (it == x.windows.end()) {
    // Where it is first shown: on the right monitor, its title bar in the
    // work area. The layer then takes that place as one X gave.
    bool moved = false;
    if (!popupStyle(w.style, w.exStyle) && !(w.style & WS_MAXIMIZE)) {
      bvwm::TopWindow owner;
      const bool owned = w.owner && bvwm::topWindow(w.owner, &owner);
      const RECT placed = bvx11::firstPlace(x, w.rect, owned ? &owner.rect : nullptr);
      const int dx = placed.left - w.rect.left, dy = placed.top - w.rect.top;
      if (dx || dy) {
        OffsetRect(&w.rect, dx, dy);
        OffsetRect(&inner, dx, dy);
        moved = true;
      }
    }
    makeWindow(x, hwnd, w, inner);
    it = x.windows.find(hwnd);
    it->second.placing = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    if (moved) {
      it->second.movePending = true;
      PostMessageA(hwnd, bvwm::kScreenWork, bvx11::kGeometry, 0);
    }
  }
  Shown& sh = it->second;
  sh.managed = w.managed;
  sh.decor = w.managed ? w.wmFrame : RECT{};
  setTitle(x, sh, w.title);
  if (!sh.popup) sendMotifHints(x, sh, w.style);
  askLimits(sh, hwnd);
  bvx11::dndUpdateAware(x, sh, bvwm::takesFiles(hwnd));
  bvx11::updateIcon(x, sh, w.smallIcon, w.bigIcon);
  // While X's own new geometry waits for the window's thread, X is ahead
  // of the layer: the layer follows it, not the other way round.
  if (!EqualRect(&sh.rect, &inner) && !sh.movePending) {
    const bool resized =
        sh.rect.right - sh.rect.left != width || sh.rect.bottom - sh.rect.top != height;
    if (resized && sh.fixedSize) sizeHints(x, sh, w.rect, width, height);
    XLockDisplay(x.display);
    sh.geometrySerial = NextRequest(x.display);
    XMoveResizeWindow(x.display, sh.xid, bvx11::toX(x, sh.managed ? w.rect.left : inner.left),
                      bvx11::toX(x, sh.managed ? w.rect.top : inner.top),
                      static_cast<unsigned>(bvx11::toX(x, width)),
                      static_cast<unsigned>(bvx11::toX(x, height)));
    XUnlockDisplay(x.display);
    sh.rect = inner;
  }
  if (!sh.mapped || sh.iconified) {
    XMapRaised(x.display, sh.xid);
    sh.mapped = true;
    sh.withdrawn = false;
    sh.iconified = false;
  }
  const bool maximized = (w.style & WS_MAXIMIZE) != 0, above = (w.exStyle & WS_EX_TOPMOST) != 0;
  if (sh.managed && maximized != sh.sentMaximized) {
    askState(x, sh, maximized, x.maxVert, x.maxHorz);
    sh.sentMaximized = maximized;
  }
  if (sh.managed && above != sh.sentAbove) {
    askState(x, sh, above, x.above, 0);
    sh.sentAbove = above;
  }
  if (w.surface) present(x, sh, *w.surface, RECT{0, 0, w.surface->width, w.surface->height});
  XFlush(x.display);
  x.unsent.store(false, std::memory_order_release);
}

void windowDestroyed(HWND hwnd) {
  X11& x = bvx11::x11();
  std::lock_guard<std::mutex> l(x.lock);
  if (!bvx11::live(x)) return;
  bvx11::trayForget(x, hwnd); // a window never shown may have tray icons
  auto it = x.windows.find(hwnd);
  if (it != x.windows.end()) {
    bvX11ShmFree(x.display, &it->second.shared);
    if (x.grabbed == it->second.xid) x.grabbed = 0; // X lets go with the window
    if (x.keyboardTop == hwnd) x.keyboardTop = nullptr;
    if (it->second.ic) XDestroyIC(it->second.ic);
    XDestroyWindow(x.display, it->second.xid);
    x.drags.erase(it->second.xid);
    x.byX.erase(it->second.xid);
    x.windows.erase(it);
  }
  XFlush(x.display);
}

// While a thread paints, what it draws is gathered per window and put once
// when it has painted everything due (a thousand labels repainted make one
// request, not two thousand); else it is put at once, with anything still
// held for that window.
void surfaceChanged(HWND hwnd, const RECT& changed) {
  X11& x = bvx11::x11();
  bvwm::WindowsLocked windows;
  std::lock_guard<std::mutex> l(x.lock);
  auto it = x.windows.find(hwnd);
  const BvSurface* sf = bvwm::surfaceOf(hwnd);
  if (!bvx11::live(x) || it == x.windows.end() || !sf || IsRectEmpty(&changed)) return;
  Shown& sh = it->second;
  RECT r = changed;
  if (!IsRectEmpty(&sh.held)) UnionRect(&r, &r, &sh.held);
  if (bvwm::presentsHeld()) {
    sh.held = r;
    x.anyHeld = true;
    return;
  }
  sh.held = RECT{0, 0, 0, 0};
  present(x, sh, *sf, r);
}

void presentHeld() {
  X11& x = bvx11::x11();
  bvwm::WindowsLocked windows;
  std::lock_guard<std::mutex> l(x.lock);
  if (!x.anyHeld) return;
  x.anyHeld = false;
  if (!bvx11::live(x)) return;
  for (auto& [hwnd, sh] : x.windows) {
    if (IsRectEmpty(&sh.held)) continue;
    RECT r = sh.held;
    sh.held = RECT{0, 0, 0, 0};
    if (const BvSurface* sf = bvwm::surfaceOf(hwnd)) present(x, sh, *sf, r);
  }
}

// The layer's thread is about to sleep: what it put must reach the server
// first. Cheap when nothing waits.
void flushPuts() {
  X11& x = bvx11::x11();
  if (!x.unsent.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> l(x.lock);
  if (bvx11::live(x)) bvx11::sendPuts(x);
}

void acceptChanged(HWND top) {
  X11& x = bvx11::x11();
  bvwm::WindowsLocked windows;
  std::lock_guard<std::mutex> l(x.lock);
  auto it = x.windows.find(top);
  if (!bvx11::live(x) || it == x.windows.end() || !IsWindow(top)) return;
  bvx11::dndUpdateAware(x, it->second, bvwm::takesFiles(top));
}

// Surfaces large enough to be worth a segment live in one, shown from
// there without a copy.
bool surfaceStorage(int width, int height, BvSurface* out) {
  X11& x = bvx11::x11();
  std::lock_guard<std::mutex> l(x.lock);
  if (!bvx11::live(x) || !x.shm || static_cast<long>(width) * height < kSharedArea) return false;
  auto* p = new SharedSurface;
  if (!bvX11ShmMake(x.display, x.visual, x.depth, width, height, &p->shared)) {
    delete p;
    return false;
  }
  p->display = x.display;
  p->generation = x.generation;
  out->pixels = reinterpret_cast<std::uint32_t*>(p->shared.image->data);
  out->stride = p->shared.image->bytes_per_line / 4;
  out->shown = p;
  out->storage =
      std::shared_ptr<void>(p, [](void* v) { freeShared(static_cast<SharedSurface*>(v)); });
  return true;
}

} // namespace

namespace bvx11 {

void takeLimits(HWND hwnd) {
  X11& x = x11();
  {
    std::lock_guard<std::mutex> l(x.lock);
    auto it = x.windows.find(hwnd);
    if (it == x.windows.end()) return;
    it->second.limitsPending = false;
  }
  MINMAXINFO mmi{};
  mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize =
      POINT{GetSystemMetrics(SM_CXSCREEN) + 12, GetSystemMetrics(SM_CYSCREEN) + 12};
  SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  bvwm::WindowsLocked windows;
  std::lock_guard<std::mutex> l(x.lock);
  auto it = x.windows.find(hwnd);
  bvwm::TopWindow w;
  if (!bvx11::live(x) || it == x.windows.end() || !bvwm::topWindow(hwnd, &w)) return;
  Shown& sh = it->second;
  // Under a manager the X window is what its frame surrounds.
  int mw = mmi.ptMinTrackSize.x, mh = mmi.ptMinTrackSize.y;
  if (sh.managed) {
    mw -= w.wmFrame.left + w.wmFrame.right;
    mh -= w.wmFrame.top + w.wmFrame.bottom;
  }
  mw = std::max(mw, 1);
  mh = std::max(mh, 1);
  if (mw == sh.minWidth && mh == sh.minHeight) return;
  sh.minWidth = mw;
  sh.minHeight = mh;
  sizeHints(x, sh, w.rect, sh.rect.right - sh.rect.left, sh.rect.bottom - sh.rect.top);
  XFlush(x.display);
}

ErrorTrap::ErrorTrap(X11& x) : x_(x) {
  trapError.store(0);
  trapFrom.store(NextRequest(x.display));
  trapOn.store(true, std::memory_order_release);
}

int ErrorTrap::end() {
  if (!ended_) {
    XSync(x_.display, False);
    ended_ = true;
    trapOn.store(false, std::memory_order_release);
  }
  return trapError.load();
}

ErrorTrap::~ErrorTrap() {
  end();
}

void displayLost(X11& x, const char* why) {
  if (x.lost.exchange(true)) return;
  std::fprintf(stderr, "%s: the display was lost (%s)\n", program_invocation_short_name, why);
  // Told now, from whichever thread met it: Xlib keeps its lock on a broken
  // connection for the thread that met the break, so no other thread may
  // be relied on to get as far.
  if (BvScreenLostRoutine routine = lostRoutine.load()) routine();
  wakeReader(x);
}

void loseDisplay(X11& x) {
  displayLost(x, "the X server closed the connection");
  std::lock_guard<std::mutex> l(x.lock);
  if (!x.display) return;
  x.lostDisplay = x.display;
  x.display = nullptr;
  x.shm = false;
  x.unsent.store(false);
  clipboardAbandon(x);
}

void showAgain(HWND hwnd) {
  windowChanged(hwnd);
}

void answerPing(HWND hwnd, Time stamp) {
  X11& x = x11();
  std::lock_guard<std::mutex> l(x.lock);
  auto it = x.windows.find(hwnd);
  if (!bvx11::live(x) || it == x.windows.end()) return;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = DefaultRootWindow(x.display);
  e.xclient.message_type = x.wmProtocols;
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(x.netPing);
  e.xclient.data.l[1] = static_cast<long>(stamp);
  e.xclient.data.l[2] = static_cast<long>(it->second.xid);
  XSendEvent(x.display, DefaultRootWindow(x.display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(x.display);
}

void setClass(X11& x, Window xid) {
  // Named as the program was started (its file's name), with the class
  // capitalised as desktops expect; each program is its own in a task bar.
  const char* started = program_invocation_short_name;
  std::string name = started && *started ? started : "bivista";
  std::string klass = name;
  if (klass[0] >= 'a' && klass[0] <= 'z') klass[0] = static_cast<char>(klass[0] - 'a' + 'A');
  XClassHint cls;
  cls.res_name = name.data();
  cls.res_class = klass.data();
  XSetClassHint(x.display, xid, &cls);
}

X11& x11() {
  static X11* x = new X11; // lives for the process; threads may still look at it at exit
  return *x;
}

void putMade(X11& x) {
  if (x.flushTimer < 0) {
    XFlush(x.display);
    return;
  }
  x.unsent.store(true, std::memory_order_release);
  // Setting the timer costs more than the put on a virtual machine, so a
  // timer already running (due within the delay) is left to send this put
  // too; in a burst of puts it is set once per delay, not once per put.
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long at = now.tv_sec * 1'000'000'000LL + now.tv_nsec;
  if (at < x.timerDue) return;
  const long ns = x.flushDelayNs.load(std::memory_order_relaxed);
  x.timerDue = at + ns;
  itimerspec due{};
  due.it_value.tv_sec = ns / 1'000'000'000;
  due.it_value.tv_nsec = ns % 1'000'000'000;
  timerfd_settime(x.flushTimer, 0, &due, nullptr);
}

void sendPuts(X11& x) {
  if (x.unsent.exchange(false, std::memory_order_acq_rel)) XFlush(x.display);
}

void exposeWindow(X11& x, HWND hwnd, const RECT& r) {
  auto it = x.windows.find(hwnd);
  const BvSurface* sf = bvwm::surfaceOf(hwnd);
  if (!bvx11::live(x) || it == x.windows.end() || !sf) return;
  RECT on = r;
  if (it->second.managed) OffsetRect(&on, it->second.decor.left, it->second.decor.top);
  present(x, it->second, *sf, on);
}

bool managerRunning(X11& x) {
  if (x.managerSeen) return true;
  // A manager redirects the root's children; asked again now and then, as
  // one may start later.
  auto now = std::chrono::steady_clock::now();
  if (now - x.lastProbe < std::chrono::milliseconds(250)) return false;
  x.lastProbe = now;
  XWindowAttributes a;
  if (XGetWindowAttributes(x.display, DefaultRootWindow(x.display), &a) &&
      (a.all_event_masks & SubstructureRedirectMask))
    x.managerSeen = true;
  return x.managerSeen;
}

} // namespace bvx11

const BvScreenBackend* bvX11Open(std::string* why) {
  X11& x = bvx11::x11();
  bool lostOne;
  {
    std::lock_guard<std::mutex> l(x.lock);
    lostOne = x.display ? x.lost.load() : x.lostDisplay != nullptr;
  }
  if (lostOne) bvX11Close(); // what is left of a lost one goes first
  std::lock_guard<std::mutex> l(x.lock);
  if (x.display) return &kX11;
  static std::once_flag threads;
  std::call_once(threads, [] { XInitThreads(); });
  Display* d = XOpenDisplay(nullptr);
  if (!d) return nullptr;
  int screen = DefaultScreen(d);
  Visual* v = DefaultVisual(d, screen);
  int depth = DefaultDepth(d, screen);
  std::string refused;
  if (!bvx11::pixelFormat(d, v, depth, &x.format, &refused)) {
    XCloseDisplay(d);
    if (why) *why = refused;
    return nullptr;
  }
  // Both ends stay out of programs we start; neither blocks, so a thread
  // waking the reader never waits for it and the reader empties the pipe.
  if (pipe2(x.wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    XCloseDisplay(d);
    if (why) *why = std::string("no pipe for its event reader: ") + std::strerror(errno);
    return nullptr;
  }
  // Without the timer every put is sent at once (putMade's fallback).
  x.flushTimer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  x.unsent.store(false);
  x.timerDue = 0;
  x.display = d;
  ++x.generation;
  x.visual = v;
  x.depth = depth;
  x.wmProtocols = XInternAtom(d, "WM_PROTOCOLS", False);
  x.wmDelete = XInternAtom(d, "WM_DELETE_WINDOW", False);
  x.netPing = XInternAtom(d, "_NET_WM_PING", False);
  x.windowType = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
  x.typeNormal = XInternAtom(d, "_NET_WM_WINDOW_TYPE_NORMAL", False);
  x.typeDialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  x.typeUtility = XInternAtom(d, "_NET_WM_WINDOW_TYPE_UTILITY", False);
  x.netName = XInternAtom(d, "_NET_WM_NAME", False);
  x.utf8 = XInternAtom(d, "UTF8_STRING", False);
  x.frameExtents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
  x.requestExtents = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
  x.netState = XInternAtom(d, "_NET_WM_STATE", False);
  x.maxVert = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  x.maxHorz = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  x.hidden = XInternAtom(d, "_NET_WM_STATE_HIDDEN", False);
  x.above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
  x.wmState = XInternAtom(d, "WM_STATE", False);
  x.netIcon = XInternAtom(d, "_NET_WM_ICON", False);
  x.netPid = XInternAtom(d, "_NET_WM_PID", False);
  x.motifHints = XInternAtom(d, "_MOTIF_WM_HINTS", False);
  x.managerSeen = false;
  x.lastProbe = {};
  for (int k = 0; k < bvx11::kKinds; ++k)
    x.knownSet[k] = false;
  x.scale = scaleOf(d, screen);
  kX11.width = DisplayWidth(d, screen) / x.scale;
  kX11.height = DisplayHeight(d, screen) / x.scale;
  x.im = bvX11OpenInputMethod(d);
  // A held key is a run of presses and one release, not release/press pairs.
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(d, True, &detectable);
  // Shared images hold the surface's words as they are.
  // A scaled surface is put through a scaled copy, never shared as it is.
  x.shm = x.format.same && x.scale == 1 && bvX11ShmStart(d);
  previousHandler = XSetErrorHandler(onXError);
  previousIOHandler = XSetIOErrorHandler(onIOError);
  XSetIOErrorExitHandler(d, onIOExit, nullptr);
  x.lost.store(false);
  bvx11::dndStart(x);
  bvx11::trayStart(x);
  bvx11::clipboardStart(x);
  bvx11::startReader(x);
  return &kX11;
}

void bvX11Close() {
  X11& x = bvx11::x11();
  {
    std::lock_guard<std::mutex> l(x.lock);
    if (!x.display && !x.lostDisplay) return;
  }
  bvx11::stopReader(x);
  std::lock_guard<std::mutex> l(x.lock);
  // Nothing more is asked of a lost display's Xlib (it may keep its locks
  // for good): the memory of shared images goes, the connection's socket
  // is closed, and the rest of its state is left.
  const bool lost = x.lost.load() || !x.display;
  if (!x.display) x.display = x.lostDisplay;
  x.lostDisplay = nullptr;
  for (auto& [hwnd, sh] : x.windows) {
    if (lost) {
      bvX11ShmForget(&sh.shared);
      continue;
    }
    bvX11ShmFree(x.display, &sh.shared);
    if (sh.ic) XDestroyIC(sh.ic);
    XDestroyWindow(x.display, sh.xid);
  }
  x.windows.clear();
  if (x.im && !lost) XCloseIM(x.im);
  x.im = nullptr;
  x.byX.clear();
  x.grabbed = 0;
  x.keyboardTop = nullptr;
  x.lastUserTime = 0;
  x.drags.clear();
  if (lost) {
    x.trays.clear();
    close(ConnectionNumber(x.display));
  } else {
    bvx11::trayCloseAll(x);
  }
  bvx11::clipboardStop(x, lost);
  if (!lost) XCloseDisplay(x.display);
  bvX11ShmStop();
  XSetErrorHandler(previousHandler);
  previousHandler = nullptr;
  XSetIOErrorHandler(previousIOHandler);
  previousIOHandler = nullptr;
  x.display = nullptr;
  x.lost.store(false);
  x.shm = false;
  close(x.wakePipe[0]);
  close(x.wakePipe[1]);
  x.wakePipe[0] = x.wakePipe[1] = -1;
  if (x.flushTimer >= 0) close(x.flushTimer);
  x.flushTimer = -1;
  x.unsent.store(false);
}

unsigned long bvX11TrayWindowOf(HWND hwnd, UINT id) {
  X11& x = bvx11::x11();
  std::lock_guard<std::mutex> l(x.lock);
  auto it = x.trays.find({hwnd, id});
  return it == x.trays.end() ? 0 : it->second.xid;
}

unsigned long bvX11WindowOf(HWND hwnd) {
  X11& x = bvx11::x11();
  std::lock_guard<std::mutex> l(x.lock);
  auto it = x.windows.find(hwnd);
  return it == x.windows.end() ? 0 : it->second.xid;
}

void bvX11Sync() {
  presentHeld();
  X11& x = bvx11::x11();
  std::lock_guard<std::mutex> l(x.lock);
  if (!bvx11::live(x)) return;
  XSync(x.display, False);
  x.unsent.store(false, std::memory_order_release);
  for (auto& [hwnd, sh] : x.windows)
    sh.shared.busy = false; // the server has read every segment
  if (XEventsQueued(x.display, QueuedAlready) > 0) bvx11::wakeReader(x);
}

bool bvX11HeldPending() {
  X11& x = bvx11::x11();
  std::lock_guard<std::mutex> l(x.lock);
  return x.anyHeld;
}

void bvX11SetFlushTimes(int delayMs, int readerIdleMs) {
  X11& x = bvx11::x11();
  std::lock_guard<std::mutex> l(x.lock);
  x.flushDelayNs.store(static_cast<long>(delayMs) * 1'000'000);
  x.readerIdleMs.store(readerIdleMs);
  x.timerDue = 0; // the next put sets the timer to the new delay
}

bool bvX11SharedMemory() {
  X11& x = bvx11::x11();
  std::lock_guard<std::mutex> l(x.lock);
  return x.display && x.shm;
}

void bvScreenSetLostRoutine(BvScreenLostRoutine routine) {
  lostRoutine.store(routine);
}

bool bvScreenLost(void) {
  return bvx11::x11().lost.load();
}
