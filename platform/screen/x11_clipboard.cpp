// The CLIPBOARD selection of the x11 screen. A copy makes an unmapped
// window of ours its owner, holding the copied text; other programs asking
// for it get UTF8_STRING, STRING (Latin-1 as it is) or the list of those
// (TARGETS). A paste asks the owner for UTF8_STRING, then STRING, and waits
// a bounded time for the answer, which the reader thread takes (whole, or
// in parts for INCR): a few seconds in all, and parts coming at least at a
// least rate. Meanwhile the waiting thread repaints, runs its timers and
// the program's idle work (bvModalIdle, as a modal loop); its input waits in the
// queue for after the paste, so nothing it types can take the pasting
// window away. The layer's text is Latin-1 with CR LF line ends;
// X's is UTF-8 (or Latin-1) with LF: both are turned at this edge.
// Everything here is guarded by the screen's lock.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "platform/code_page.h"
#include "platform/screen/x11_state.h"
#include "platform/surface.h"
#include "platform/user.h"

namespace bvx11 {
namespace {

// How long a paste waits for the owner in all, from the request.
constexpr auto kAnswerWait = std::chrono::seconds(4);
// After this long, an answer in parts comes at least this fast, or it is
// dropped: an owner dripping a byte a second is not waited for.
constexpr auto kRateFrom = std::chrono::seconds(1);
constexpr double kLeastBytesPerSecond = 64 * 1024;
// The most a paste takes from another program; a longer text is refused.
constexpr std::size_t kMostPasted = 16u << 20;

struct Clipboard {
  Window window = 0;
  Atom selection = 0, targets = 0, incr = 0, property = 0;
  bool owned = false;
  Time ownedSince = CurrentTime;
  std::string text; // Latin-1 with LF, as X is given it
  // The paste in progress: the target asked for, and what came back.
  Atom asked = 0;
  bool parts = false; // INCR: the text comes in parts, ended by an empty one
  bool done = false, got = false;
  std::string answer;
  std::chrono::steady_clock::time_point asked_at{}, due{};
  bool waiting = false; // a paste waits: another one is refused meanwhile
};

Clipboard& cb() {
  static Clipboard* c = new Clipboard; // the reader may look at it at exit
  return *c;
}

// X's text as the layer's: UTF-8 (or Latin-1 for STRING) to Latin-1, what
// Latin-1 cannot hold as "?", and LF line ends to CR LF.
std::string fromX(const std::string& in, bool utf8) {
  std::string latin1;
  if (utf8)
    bvLatin1OfUtf8(in, &latin1);
  else
    latin1 = in;
  std::string out;
  out.reserve(latin1.size());
  for (const char c : latin1) {
    if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
    out += c;
  }
  return out;
}

// The layer's text as X's line ends: CR LF to LF.
std::string toX(const std::string& latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (std::size_t i = 0; i < latin1.size(); ++i)
    if (!(latin1[i] == '\r' && i + 1 < latin1.size() && latin1[i + 1] == '\n')) out += latin1[i];
  return out;
}

// The most bytes one property change may carry on this connection.
std::size_t mostBytes(Display* d) {
  long units = XExtendedMaxRequestSize(d);
  if (units <= 0) units = XMaxRequestSize(d);
  return units > 64 ? static_cast<std::size_t>(units - 64) * 4 : 0;
}

// Another program asks for what we own (`lock` held).
void answerRequest(X11& x, const XSelectionRequestEvent& r) {
  Clipboard& c = cb();
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = x.display;
  reply.requestor = r.requestor;
  reply.selection = r.selection;
  reply.target = r.target;
  reply.time = r.time;
  reply.property = None;
  // Obsolete requestors name no property: the target is used for it.
  const Atom into = r.property != None ? r.property : r.target;
  const bool ours =
      c.owned && r.selection == c.selection &&
      (r.time == CurrentTime || c.ownedSince == CurrentTime || r.time >= c.ownedSince);
  // The requestor's window and property are another client's word: what
  // X refuses of them refuses the request.
  ErrorTrap trap(x);
  if (ours && r.target == c.targets) {
    const Atom offered[] = {c.targets, x.utf8, XA_STRING};
    XChangeProperty(x.display, r.requestor, into, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offered), 3);
    reply.property = into;
  } else if (ours && (r.target == x.utf8 || r.target == XA_STRING)) {
    const std::string data = r.target == x.utf8 ? bvUtf8OfLatin1(c.text) : c.text;
    // Larger than one request could carry: refused rather than cut.
    if (data.size() <= mostBytes(x.display)) {
      XChangeProperty(x.display, r.requestor, into, r.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(data.data()),
                      static_cast<int>(data.size()));
      reply.property = into;
    }
  }
  if (reply.property != None && trap.end() != 0) reply.property = None;
  XSendEvent(x.display, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  trap.end();
}

// Reads and deletes the answer on our window; false when there is none of
// 8-bit text (`lock` held).
bool takeProperty(X11& x, std::string* into, Atom* type) {
  Clipboard& c = cb();
  int format;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  const long most = static_cast<long>((kMostPasted + 3) / 4);
  const bool ok =
      XGetWindowProperty(x.display, c.window, c.property, 0, most, True, AnyPropertyType, type,
                         &format, &n, &after, &data) == Success &&
      *type != None;
  const bool text = ok && (*type == c.incr || (format == 8 && after == 0));
  if (text && *type != c.incr) into->assign(reinterpret_cast<const char*>(data), n);
  if (data) XFree(data);
  if (after) XDeleteProperty(x.display, c.window, c.property);
  return text;
}

void finishPaste(bool got) {
  Clipboard& c = cb();
  c.done = true;
  c.got = got;
  c.parts = false;
}

// While the paste waits: what is due is painted, the timers and the
// screen's own work run (a manager's ping is answered), and the program's
// routine; input stays queued for after the paste. Then a short sleep, or
// until the thread's queue has something (no lock held).
void waitAWhile() {
  MSG m;
  while (PeekMessageA(&m, nullptr, bvwm::kScreenWork, bvwm::kScreenWork, PM_REMOVE) ||
         PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE) ||
         PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
    DispatchMessageA(&m);
  bvModalIdle();
  poll(nullptr, 0, 5);
}

// The owner's answer to our request (`lock` held).
void answered(X11& x, const XSelectionEvent& e) {
  Clipboard& c = cb();
  if (!c.asked || c.done || e.selection != c.selection || e.target != c.asked) return;
  if (e.property == None) {
    finishPaste(false);
    return;
  }
  Atom type = None;
  std::string data;
  if (!takeProperty(x, &data, &type)) {
    finishPaste(false);
  } else if (type == c.incr) {
    // Deleting the property (done by reading it) asks for the first part.
    c.parts = true;
    c.answer.clear();
  } else {
    c.answer = std::move(data);
    finishPaste(true);
  }
  XFlush(x.display);
}

// A part of an INCR answer (`lock` held).
void part(X11& x, const XPropertyEvent& e) {
  Clipboard& c = cb();
  if (!c.parts || c.done || e.atom != c.property || e.state != PropertyNewValue) return;
  Atom type = None;
  std::string data;
  if (!takeProperty(x, &data, &type) || type == c.incr) {
    finishPaste(false);
  } else if (data.empty()) {
    finishPaste(true);
  } else if (c.answer.size() + data.size() > kMostPasted) {
    finishPaste(false);
  } else {
    c.answer += data;
  }
  XFlush(x.display);
}

// Whether the paste waited for is dropped now: past its deadline, or its
// parts come slower than the least rate (`lock` held).
bool tooSlow(const Clipboard& c, std::chrono::steady_clock::time_point now) {
  if (now >= c.due) return true;
  const std::chrono::duration<double> taken = now - c.asked_at;
  if (!c.parts || taken < kRateFrom) return false;
  return static_cast<double>(c.answer.size()) < kLeastBytesPerSecond * taken.count();
}

} // namespace

void clipboardStart(X11& x) {
  Clipboard& c = cb();
  c.selection = XInternAtom(x.display, "CLIPBOARD", False);
  c.targets = XInternAtom(x.display, "TARGETS", False);
  c.incr = XInternAtom(x.display, "INCR", False);
  c.property = XInternAtom(x.display, "BIVISTA_CLIPBOARD", False);
  XSetWindowAttributes a{};
  a.event_mask = PropertyChangeMask;
  a.override_redirect = True;
  c.window = XCreateWindow(x.display, DefaultRootWindow(x.display), -10, -10, 1, 1, 0, 0, InputOnly,
                           CopyFromParent, CWEventMask | CWOverrideRedirect, &a);
  c.owned = false;
  c.text.clear();
  c.asked = 0;
  c.done = true;
}

void clipboardStop(X11& x, bool lost) {
  Clipboard& c = cb();
  if (c.window && !lost) XDestroyWindow(x.display, c.window);
  c.window = 0;
  c.owned = false;
  c.text.clear();
  finishPaste(false);
}

void clipboardOwn(const std::string& latin1) {
  X11& x = x11();
  std::lock_guard<std::mutex> l(x.lock);
  Clipboard& c = cb();
  if (!bvx11::live(x) || !c.window) return;
  c.text = toX(latin1);
  // The time of the key or press that copied: a later owner's claim wins.
  c.ownedSince = x.lastUserTime ? x.lastUserTime : CurrentTime;
  XSetSelectionOwner(x.display, c.selection, c.window, c.ownedSince);
  c.owned = XGetSelectionOwner(x.display, c.selection) == c.window;
  if (!c.owned) c.text.clear();
}

bool clipboardText(std::string* out, bool* ours) {
  X11& x = x11();
  std::unique_lock<std::mutex> l(x.lock);
  Clipboard& c = cb();
  *ours = false;
  // One paste at a time: one asked for while another waits gets nothing.
  if (!bvx11::live(x) || !c.window || c.waiting) return false;
  const Window owner = XGetSelectionOwner(x.display, c.selection);
  if (owner == None) return false;
  if (owner == c.window) {
    *ours = true;
    return true;
  }
  c.waiting = true;
  const auto start = std::chrono::steady_clock::now();
  bool result = false;
  for (Atom target : {x.utf8, static_cast<Atom>(XA_STRING)}) {
    if (!bvx11::live(x)) break;
    c.asked = target;
    c.done = c.got = c.parts = false;
    c.answer.clear();
    c.asked_at = std::chrono::steady_clock::now();
    c.due = start + kAnswerWait;
    XDeleteProperty(x.display, c.window, c.property);
    // Asked for now: an owner that checks times refuses an older one, and
    // the layer may paste without a key of its own (a menu, a program).
    XConvertSelection(x.display, c.selection, target, c.property, c.window, CurrentTime);
    XFlush(x.display);
    // The reader may be asleep with the answer already read into Xlib's
    // queue by the round trip above.
    wakeReader(x);
    while (!c.done && c.window && !tooSlow(c, std::chrono::steady_clock::now())) {
      l.unlock();
      waitAWhile();
      l.lock();
    }
    const bool got = c.done && c.got;
    c.asked = 0;
    if (!c.done || !c.window) {
      // Given up: what came so far is refused, and a later answer is not
      // waited for.
      c.done = true;
      c.parts = false;
      c.answer.clear();
      break;
    }
    if (got) {
      *out = fromX(c.answer, target == x.utf8);
      c.answer.clear();
      result = true;
      break;
    }
  }
  c.waiting = false;
  return result;
}

void clipboardAbandon(X11&) {
  finishPaste(false);
  cb().got = false;
}

bool clipboardEvent(X11& x, const XEvent& e) {
  std::lock_guard<std::mutex> l(x.lock);
  Clipboard& c = cb();
  if (!bvx11::live(x) || !c.window) return false;
  switch (e.type) {
  case SelectionRequest:
    if (e.xselectionrequest.owner != c.window) return false;
    answerRequest(x, e.xselectionrequest);
    return true;
  case SelectionClear:
    if (e.xselectionclear.window != c.window) return false;
    if (e.xselectionclear.selection == c.selection) {
      c.owned = false;
      c.text.clear();
    }
    return true;
  case SelectionNotify:
    if (e.xselection.requestor != c.window) return false;
    answered(x, e.xselection);
    return true;
  case PropertyNotify:
    if (e.xproperty.window != c.window) return false;
    part(x, e.xproperty);
    return true;
  default: return false;
  }
}

} // namespace bvx11
