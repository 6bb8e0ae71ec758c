// Files dragged from other programs (XDND, version 5; sources of versions
// 3 and 4 are answered too). A top-level X window says XdndAware while a
// window in it takes files; a drag entering it is followed position by
// position and told whether the layer's window under the pointer takes
// files; at the drop the text/uri-list is asked for, its local file names
// become one WM_DROPFILES exactly as a drop of the test API, and the
// source is told the drop is finished. Messages that come out of order
// (a position or drop without an enter, another source's messages, a
// version not spoken) are ignored; the list is never trusted (uri_list.cpp).
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/screen/x11_state.h"
#include "platform/shell/drop_internal.h"
#include "platform/shell/uri_list.h"
#include "platform/user.h"

namespace bvx11 {
namespace {

constexpr long kVersion = 5;
constexpr long kOldestVersion = 3;
// Types read from a source's XdndTypeList; more are not looked at.
constexpr long kMostTypes = 64;

void sendTo(X11& x, Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = x.display;
  e.xclient.window = to;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(x.display, to, False, NoEventMask, &e);
  XFlush(x.display);
}

// `lock` held.
void finish(X11& x, Window xid, const DndSession& s, bool accepted) {
  const long action = accepted && s.version >= 5 ? static_cast<long>(x.dnd.actionCopy) : 0;
  sendTo(x, s.source, x.dnd.finished, static_cast<long>(xid), accepted ? 1 : 0, action, 0, 0);
}

// Whether the source offers text/uri-list: the three types of the enter,
// or its XdndTypeList when it has more. `lock` held.
bool offersUriList(X11& x, const XClientMessageEvent& e) {
  if (!(e.data.l[1] & 1)) {
    for (int i = 2; i < 5; ++i)
      if (static_cast<Atom>(e.data.l[i]) == x.dnd.uriList) return true;
    return false;
  }
  Atom type;
  int format;
  unsigned long n = 0, after;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(x.display, static_cast<Window>(e.data.l[0]), x.dnd.typeList, 0, kMostTypes,
                         False, XA_ATOM, &type, &format, &n, &after, &data) == Success &&
      data && type == XA_ATOM && format == 32) {
    const Atom* a = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < n && !found; ++i)
      found = a[i] == x.dnd.uriList;
  }
  if (data) XFree(data);
  return found;
}

void enter(X11& x, Window xid, const XClientMessageEvent& e) {
  std::lock_guard<std::mutex> l(x.lock);
  const long version = static_cast<long>(static_cast<unsigned long>(e.data.l[1]) >> 24);
  if (version < kOldestVersion || version > kVersion) {
    x.drags.erase(xid); // a source we cannot speak with: as if it left
    return;
  }
  DndSession s;
  s.source = static_cast<Window>(e.data.l[0]);
  s.version = static_cast<int>(version);
  s.uriList = offersUriList(x, e);
  x.drags[xid] = s;
}

void position(X11& x, HWND hwnd, Window xid, const XClientMessageEvent& e) {
  const Window source = static_cast<Window>(e.data.l[0]);
  {
    std::lock_guard<std::mutex> l(x.lock);
    auto it = x.drags.find(xid);
    if (it == x.drags.end() || it->second.source != source || it->second.dropping) return;
  }
  const POINT pt{fromX(x, static_cast<short>((e.data.l[2] >> 16) & 0xFFFF)),
                 fromX(x, static_cast<short>(e.data.l[2] & 0xFFFF))};
  // X knows the pointer is over this X window; the layer's own stacking
  // may put another of its windows there.
  HWND under = WindowFromPoint(pt);
  if (!under || GetAncestor(under, GA_ROOT) != hwnd) under = hwnd;
  const bool takes = bvshell::acceptingWindow(under) != nullptr;
  std::lock_guard<std::mutex> l(x.lock);
  auto it = x.drags.find(xid);
  if (it == x.drags.end() || it->second.source != source || it->second.dropping) return;
  DndSession& s = it->second;
  s.under = under;
  s.point = pt;
  s.accepted = takes && s.uriList;
  // Bit 1: send every position, as the answer changes from child to child.
  sendTo(x, source, x.dnd.status, static_cast<long>(xid), (s.accepted ? 1 : 0) | 2, 0, 0,
         s.accepted ? static_cast<long>(x.dnd.actionCopy) : 0);
}

void leave(X11& x, Window xid, const XClientMessageEvent& e) {
  std::lock_guard<std::mutex> l(x.lock);
  auto it = x.drags.find(xid);
  if (it != x.drags.end() && it->second.source == static_cast<Window>(e.data.l[0]) &&
      !it->second.dropping)
    x.drags.erase(it);
}

void drop(X11& x, Window xid, const XClientMessageEvent& e) {
  std::lock_guard<std::mutex> l(x.lock);
  auto it = x.drags.find(xid);
  const Window source = static_cast<Window>(e.data.l[0]);
  if (it == x.drags.end() || it->second.source != source || it->second.dropping) return;
  DndSession& s = it->second;
  if (!s.accepted) {
    finish(x, xid, s, false);
    x.drags.erase(it);
    return;
  }
  s.dropping = true;
  const Time when = static_cast<Time>(e.data.l[2]);
  XDeleteProperty(x.display, xid, x.dnd.property);
  XConvertSelection(x.display, x.dnd.selection, x.dnd.uriList, x.dnd.property, xid,
                    when ? when : CurrentTime);
  XFlush(x.display);
}

// The list the source put on our window; empty when there is none, it is
// not 8-bit text, it comes in parts (INCR) or is longer than we read.
// `lock` held.
std::string listOf(X11& x, Window xid, const XSelectionEvent& e) {
  std::string list;
  if (e.property == None || e.target != x.dnd.uriList) return list;
  Atom type;
  int format;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x.display, xid, e.property, 0, (bvshell::kMaxUriList + 3) / 4, True,
                         AnyPropertyType, &type, &format, &n, &after, &data) == Success &&
      data && format == 8 && type != x.dnd.incr && after == 0)
    list.assign(reinterpret_cast<const char*>(data), n);
  if (data) XFree(data);
  if (after) XDeleteProperty(x.display, xid, e.property);
  return list;
}

} // namespace

void dndStart(X11& x) {
  Display* d = x.display;
  x.dnd.aware = XInternAtom(d, "XdndAware", False);
  x.dnd.enter = XInternAtom(d, "XdndEnter", False);
  x.dnd.position = XInternAtom(d, "XdndPosition", False);
  x.dnd.status = XInternAtom(d, "XdndStatus", False);
  x.dnd.leave = XInternAtom(d, "XdndLeave", False);
  x.dnd.drop = XInternAtom(d, "XdndDrop", False);
  x.dnd.finished = XInternAtom(d, "XdndFinished", False);
  x.dnd.selection = XInternAtom(d, "XdndSelection", False);
  x.dnd.typeList = XInternAtom(d, "XdndTypeList", False);
  x.dnd.actionCopy = XInternAtom(d, "XdndActionCopy", False);
  x.dnd.uriList = XInternAtom(d, "text/uri-list", False);
  x.dnd.incr = XInternAtom(d, "INCR", False);
  x.dnd.property = XInternAtom(d, "BIVISTA_DROPPED_FILES", False);
  x.drags.clear();
}

void dndUpdateAware(X11& x, Shown& sh, bool takes) {
  if (takes == sh.xdndAware) return;
  sh.xdndAware = takes;
  if (takes) {
    const Atom version = kVersion;
    XChangeProperty(x.display, sh.xid, x.dnd.aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
  } else {
    XDeleteProperty(x.display, sh.xid, x.dnd.aware);
  }
  XFlush(x.display);
}

bool dndMessage(X11& x, HWND hwnd, Window xid, const XClientMessageEvent& e) {
  if (e.format != 32) return false;
  const Atom t = e.message_type;
  if (t == x.dnd.enter) {
    enter(x, xid, e);
  } else if (t == x.dnd.position) {
    position(x, hwnd, xid, e);
  } else if (t == x.dnd.leave) {
    leave(x, xid, e);
  } else if (t == x.dnd.drop) {
    drop(x, xid, e);
  } else {
    return false;
  }
  return true;
}

void dndSelection(X11& x, HWND, Window xid, const XSelectionEvent& e) {
  DndSession s;
  std::string list;
  {
    std::lock_guard<std::mutex> l(x.lock);
    auto it = x.drags.find(xid);
    if (it == x.drags.end() || !it->second.dropping || e.selection != x.dnd.selection) return;
    s = it->second;
    x.drags.erase(it);
    list = listOf(x, xid, e);
  }
  const std::vector<std::string> files = bvshell::filesOfUriList(list);
  const bool posted = !files.empty() && bvshell::postDrop(s.under, s.point, files);
  std::lock_guard<std::mutex> l(x.lock);
  if (bvx11::live(x)) finish(x, xid, s, posted);
}

} // namespace bvx11
