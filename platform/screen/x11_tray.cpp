// Notification-area icons in the desktop's tray (freedesktop system tray
// protocol). Each icon is a small X window of ours, never mapped by us:
// the owner of _NET_SYSTEM_TRAY_S<screen> is asked to dock it, embeds it
// (XEMBED, whose info says it wants to be mapped) and gives it its size.
// A tray that starts later announces itself on the root (MANAGER) and is
// asked then. The window shows the icon's picture, scaled to its size over
// the button face colour, and has the tip as its name; its presses and
// releases become the icon's mouse messages, a second press of the same
// button within the double-click time its double click.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/messages.h"
#include "platform/screen/x11_state.h"
#include "platform/shell/tray_internal.h"
#include "platform/shellapi.h"
#include "platform/user.h"

namespace bvx11 {
namespace {

constexpr long kRequestDock = 0;
constexpr int kFirstSize = 22;
constexpr std::uint32_t kBackground = 0xD4D0C8; // the classic button face
constexpr long kXembedMapped = 1;

// A tray asked twice for the same window (the icon made just as the tray
// announced itself) may embed it and let it go again, leaving it unmapped
// on the root: each tray is asked once.
void askDock(X11& x, TrayWindow& t) {
  const Window owner = XGetSelectionOwner(x.display, x.traySelection);
  if (!owner) return; // asked again when a tray announces itself
  if (owner == t.askedOf) return;
  t.askedOf = owner;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = owner;
  e.xclient.message_type = x.trayOpcode;
  e.xclient.format = 32;
  e.xclient.data.l[0] = CurrentTime;
  e.xclient.data.l[1] = kRequestDock;
  e.xclient.data.l[2] = static_cast<long>(t.xid);
  XSendEvent(x.display, owner, False, NoEventMask, &e);
  XFlush(x.display);
}

void setTip(X11& x, const TrayWindow& t) {
  XChangeProperty(x.display, t.xid, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(t.tip.data()),
                  static_cast<int>(t.tip.size()));
  const std::string u = bvUtf8OfLatin1(t.tip);
  XChangeProperty(x.display, t.xid, x.netName, x.utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(u.data()), static_cast<int>(u.size()));
}

void paint(X11& x, const TrayWindow& t) {
  if (t.width <= 0 || t.height <= 0 || t.width > 4096 || t.height > 4096) return;
  std::vector<std::uint32_t> px(static_cast<std::size_t>(t.width) * t.height, kBackground);
  if (t.image && t.image->width > 0 && t.image->height > 0) {
    const BvIconImage& im = *t.image;
    for (int y = 0; y < t.height; ++y)
      for (int xx = 0; xx < t.width; ++xx) {
        const std::uint32_t c =
            im.argb[static_cast<std::size_t>(y * im.height / t.height) * im.width +
                    static_cast<std::size_t>(xx * im.width / t.width)];
        if (c >> 24) px[static_cast<std::size_t>(y) * t.width + xx] = c & 0xFFFFFF;
      }
  }
  XImage* image = convertedImage(x, px.data(), t.width, RECT{0, 0, t.width, t.height});
  if (!image) return;
  XPutImage(x.display, t.xid, DefaultGC(x.display, DefaultScreen(x.display)), image, 0, 0, 0, 0,
            static_cast<unsigned>(t.width), static_cast<unsigned>(t.height));
  XDestroyImage(image);
  XFlush(x.display);
}

// A new, unmapped icon window asking to be embedded and mapped.
void makeWindow(X11& x, TrayWindow& t) {
  XSetWindowAttributes a{};
  a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
  a.background_pixel = pixelOf(x.format, kBackground);
  t.width = t.height = kFirstSize;
  t.docked = false;
  t.askedOf = 0;
  t.xid = XCreateWindow(x.display, DefaultRootWindow(x.display), 0, 0, kFirstSize, kFirstSize, 0,
                        x.depth, InputOutput, x.visual, CWEventMask | CWBackPixel, &a);
  const long info[2] = {0, kXembedMapped}; // XEMBED version, flags
  XChangeProperty(x.display, t.xid, x.xembedInfo, x.xembedInfo, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(info), 2);
  // The size it would like; the tray decides.
  XSizeHints size{};
  size.flags = PMinSize | PBaseSize;
  size.min_width = size.base_width = kFirstSize;
  size.min_height = size.base_height = kFirstSize;
  XSetWMNormalHints(x.display, t.xid, &size);
  setClass(x, t.xid);
  setTip(x, t);
  askDock(x, t);
}

UINT mouseMessage(unsigned button, bool down, bool twice) {
  // X: 1 left, 2 middle, 3 right.
  static const UINT kDown[] = {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
  static const UINT kUp[] = {WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
  static const UINT kDouble[] = {WM_LBUTTONDBLCLK, WM_MBUTTONDBLCLK, WM_RBUTTONDBLCLK};
  if (button < 1 || button > 3) return 0;
  return !down ? kUp[button - 1] : twice ? kDouble[button - 1] : kDown[button - 1];
}

} // namespace

void trayStart(X11& x) {
  const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x.display));
  x.traySelection = XInternAtom(x.display, selection.c_str(), False);
  x.trayOpcode = XInternAtom(x.display, "_NET_SYSTEM_TRAY_OPCODE", False);
  x.manager = XInternAtom(x.display, "MANAGER", False);
  x.xembedInfo = XInternAtom(x.display, "_XEMBED_INFO", False);
  x.trays.clear();
  // A tray that starts announces itself to the root's structure listeners.
  XSelectInput(x.display, DefaultRootWindow(x.display), StructureNotifyMask);
}

void trayForget(X11& x, HWND hwnd) {
  for (auto it = x.trays.begin(); it != x.trays.end();) {
    if (it->first.first == hwnd) {
      XDestroyWindow(x.display, it->second.xid);
      it = x.trays.erase(it);
    } else {
      ++it;
    }
  }
}

void trayCloseAll(X11& x) {
  for (auto& [key, t] : x.trays)
    XDestroyWindow(x.display, t.xid);
  x.trays.clear();
}

void trayChanged(const BvTrayIcon& icon, bool gone) {
  X11& x = x11();
  std::shared_ptr<const BvIconImage> image =
      (icon.flags & NIF_ICON) ? bvIconImage(icon.icon) : nullptr;
  std::lock_guard<std::mutex> l(x.lock);
  if (!bvx11::live(x)) return;
  const auto key = std::make_pair(icon.hwnd, icon.id);
  auto it = x.trays.find(key);
  if (gone) {
    if (it == x.trays.end()) return;
    XDestroyWindow(x.display, it->second.xid);
    x.trays.erase(it);
    XFlush(x.display);
    return;
  }
  if (it == x.trays.end()) {
    it = x.trays.emplace(key, TrayWindow{}).first;
    it->second.tip = icon.tip;
    it->second.image = image;
    makeWindow(x, it->second);
  } else {
    TrayWindow& t = it->second;
    if (t.tip != icon.tip) {
      t.tip = icon.tip;
      setTip(x, t);
    }
    t.image = image;
  }
  paint(x, it->second);
}

bool trayEvent(X11& x, const XEvent& e) {
  HWND hwnd = nullptr;
  UINT id = 0, message = 0;
  {
    std::lock_guard<std::mutex> l(x.lock);
    if (!bvx11::live(x)) return false;
    const Window root = DefaultRootWindow(x.display);
    if (e.xany.window == root) {
      if (e.type == ClientMessage && e.xclient.message_type == x.manager &&
          static_cast<Atom>(e.xclient.data.l[1]) == x.traySelection)
        for (auto& [key, t] : x.trays)
          if (!t.docked) askDock(x, t);
      return true;
    }
    auto it = x.trays.begin();
    while (it != x.trays.end() && it->second.xid != e.xany.window)
      ++it;
    if (it == x.trays.end()) return false;
    TrayWindow& t = it->second;
    switch (e.type) {
    case Expose:
      if (e.xexpose.count == 0) paint(x, t);
      return true;
    case ConfigureNotify:
      t.width = e.xconfigure.width;
      t.height = e.xconfigure.height;
      paint(x, t);
      return true;
    case ReparentNotify: t.docked = e.xreparent.parent != root; return true;
    case DestroyNotify:
      // Its tray went and took it along: a new one waits for the next tray.
      makeWindow(x, t);
      paint(x, t);
      return true;
    case ButtonPress: {
      const unsigned b = e.xbutton.button;
      const bool twice = !t.doubleDone && b == t.lastButton && t.lastPress &&
                         e.xbutton.time - t.lastPress <= GetDoubleClickTime();
      t.doubleDone = twice;
      t.lastButton = b;
      t.lastPress = e.xbutton.time;
      message = mouseMessage(b, true, twice);
      break;
    }
    case ButtonRelease: message = mouseMessage(e.xbutton.button, false, false); break;
    default: return true;
    }
    hwnd = it->first.first;
    id = it->first.second;
  }
  if (message) bvshell::trayMouse(hwnd, id, message);
  return true;
}

} // namespace bvx11
