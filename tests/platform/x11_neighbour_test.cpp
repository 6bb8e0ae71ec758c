// Another X client on the same display as a hostile neighbour would be,
// against the layer's own windows, with no window manager, under twm and
// under openbox: a forged request for our clipboard naming a property that
// does not exist is refused and costs nothing; an owner dripping its paste
// is dropped within a bounded time while the waiting thread still paints,
// runs its timers and its idle routine; a synthetic ConfigureNotify moves
// nothing; a real resize far beyond the screen leaves the window (and its
// memory) the size the screen can show; a manager's ping is answered to the
// root and one naming another window is not; a window destroyed from
// outside is closed. Each ends with the layer alive and answering.
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/standard_controls.h"
#include "platform/standard_controls/clipboard.h"
#include "platform/surface.h"
#include "platform/user.h"
#include "support/x11_desktop.h" // after gtest: Xlib defines None

#include <X11/Xatom.h>

namespace {

using x11desk::waitUntil;
using x11desk::xidOf;
using Clock = std::chrono::steady_clock;

// The resident memory of this process, in KiB.
long residentKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

int closes = 0;
LRESULT CALLBACK countingProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CLOSE) ++closes;
  return DefWindowProcA(h, m, wp, lp);
}

class X11Neighbour : public x11desk::Desktop {
protected:
  void SetUp() override {
    Desktop::SetUp();
    if (HasFatalFailure()) return;
    closes = 0;
    WNDCLASSA wc{};
    wc.lpfnWndProc = countingProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "X11NeighbourTop";
    ASSERT_TRUE(RegisterClassA(&wc));
    top = CreateWindowExA(0, "X11NeighbourTop", "Vizinho", WS_OVERLAPPEDWINDOW, 60, 60, 360, 200,
                          nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    edit = CreateWindowExA(0, "EDIT", "antes", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 320, 26,
                           top, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    showAndSettle(top);
    other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr) << "no second connection to the display";
    xid = bvX11WindowOf(top);
    ASSERT_NE(xid, 0u);
  }
  void TearDown() override {
    if (other) XCloseDisplay(other);
    other = nullptr;
    Desktop::TearDown();
  }

  std::string text() const {
    char buf[256] = {};
    GetWindowTextA(edit, buf, sizeof buf);
    return buf;
  }
  Atom atom(const char* name) const { return XInternAtom(other, name, False); }

  // The next event of a type on the second connection within `ms`, the
  // layer pumped meanwhile (its window's thread is this one).
  bool nextEvent(int type, XEvent* out, int ms = 10000, Window on = 0) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      bvTestPump();
      while (XPending(other)) {
        XNextEvent(other, out);
        if (out->type == type && (!on || out->xany.window == on)) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  HWND top = nullptr, edit = nullptr;
  Display* other = nullptr;
  Window xid = 0;
};

TEST_P(X11Neighbour, AForgedClipboardRequestIsRefusedAndTheLayerLives) {
  bvClipboardSetText("nosso texto");
  const Atom clipboard = atom("CLIPBOARD");
  ASSERT_TRUE(waitUntil([&] { return XGetSelectionOwner(other, clipboard) != None; }));
  const Window owner = XGetSelectionOwner(other, clipboard);
  Window requestor = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
  XSync(other, False);
  struct Row {
    const char* what;
    Atom target, property;
    Window requestor;
  };
  // An atom no client made: far above any the server has handed out.
  const Atom missing = 0x1FFFFFF0;
  const Row rows[] = {
      {"text into a missing property atom", atom("UTF8_STRING"), missing, requestor},
      {"the targets into a missing property atom", atom("TARGETS"), missing, requestor},
      {"Latin-1 into a missing property atom", XA_STRING, missing, requestor},
      {"text for a window that does not exist", atom("UTF8_STRING"), atom("P"), 0x3FFFFF0},
  };
  for (const Row& row : rows) {
    XEvent e{};
    e.xselectionrequest.type = SelectionRequest;
    e.xselectionrequest.owner = owner;
    e.xselectionrequest.requestor = row.requestor;
    e.xselectionrequest.selection = clipboard;
    e.xselectionrequest.target = row.target;
    e.xselectionrequest.property = row.property;
    e.xselectionrequest.time = CurrentTime;
    XSendEvent(other, owner, False, NoEventMask, &e);
    XFlush(other);
    if (row.requestor != requestor) {
      bvTestPump();
      continue;
    }
    XEvent answer;
    ASSERT_TRUE(nextEvent(SelectionNotify, &answer)) << row.what << ": no answer";
    EXPECT_EQ(answer.xselection.property, static_cast<Atom>(None)) << row.what;
    EXPECT_EQ(answer.xselection.target, row.target) << row.what;
  }
  // Still the owner, and a proper request is answered.
  XEvent e{};
  XConvertSelection(other, clipboard, atom("UTF8_STRING"), atom("ANSWER"), requestor, CurrentTime);
  XFlush(other);
  ASSERT_TRUE(nextEvent(SelectionNotify, &e));
  ASSERT_EQ(e.xselection.property, atom("ANSWER"));
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(other, requestor, atom("ANSWER"), 0, 64, True, AnyPropertyType,
                               &type, &format, &n, &after, &data),
            Success);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), n), "nosso texto");
  XFree(data);
  EXPECT_TRUE(IsWindow(top));
  XDestroyWindow(other, requestor);
}

// A clipboard owner on its own connection and thread that answers every
// paste in parts (INCR) of one byte, each `gap` after the last was taken.
struct DrippingOwner {
  Display* d = nullptr;
  Window w = 0;
  std::thread thread;
  std::atomic<bool> stop{false};
  std::atomic<int> parts{0};
  std::chrono::milliseconds gap{300};

  bool start() {
    d = XOpenDisplay(nullptr);
    if (!d) return false;
    w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    XSetSelectionOwner(d, clipboard, w, CurrentTime);
    XSync(d, False);
    if (XGetSelectionOwner(d, clipboard) != w) return false;
    thread = std::thread([this] { serve(); });
    return true;
  }
  void serve() {
    const Atom incr = XInternAtom(d, "INCR", False);
    Window requestor = 0;
    Atom property = 0, target = 0;
    auto next = Clock::now();
    bool waitingDelete = false, due = false;
    while (!stop.load()) {
      while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == SelectionRequest) {
          const XSelectionRequestEvent& r = e.xselectionrequest;
          requestor = r.requestor;
          property = r.property;
          target = r.target;
          XSelectInput(d, requestor, PropertyChangeMask);
          const long size = 1 << 20;
          XChangeProperty(d, requestor, property, incr, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(&size), 1);
          XEvent reply{};
          reply.xselection.type = SelectionNotify;
          reply.xselection.requestor = requestor;
          reply.xselection.selection = r.selection;
          reply.xselection.target = target;
          reply.xselection.property = property;
          reply.xselection.time = r.time;
          XSendEvent(d, requestor, False, NoEventMask, &reply);
          XFlush(d);
          waitingDelete = true;
        } else if (e.type == PropertyNotify && e.xproperty.window == requestor &&
                   e.xproperty.atom == property && e.xproperty.state == PropertyDelete &&
                   waitingDelete) {
          next = Clock::now() + gap;
          due = true;
          waitingDelete = false;
        }
      }
      if (due && Clock::now() >= next) {
        XChangeProperty(d, requestor, property, target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>("x"), 1);
        XFlush(d);
        ++parts;
        due = false;
        waitingDelete = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~DrippingOwner() {
    stop.store(true);
    if (thread.joinable()) thread.join();
    if (d) XCloseDisplay(d);
  }
};

std::atomic<int> waitCalls{0};
int CALLBACK countWait(void*) {
  ++waitCalls;
  return 0;
}
int ticks = 0;
void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
  ++ticks;
}

TEST_P(X11Neighbour, ADrippingPasteIsDroppedWhileTheThreadGoesOn) {
  DrippingOwner owner;
  ASSERT_TRUE(owner.start()) << "the second client did not take the clipboard";
  waitCalls = 0;
  ticks = 0;
  bvTestUseRealClock(); // the timer runs as the program's do
  bvSetModalIdle(&countWait, nullptr);
  SetTimer(top, 7, 20, &tick);
  SetWindowTextA(edit, "antes");
  SendMessageA(edit, EM_SETSEL, 5, 5);
  const auto start = Clock::now();
  SendMessageA(edit, WM_PASTE, 0, 0);
  const auto waited = Clock::now() - start;
  bvSetModalIdle(nullptr, nullptr);
  KillTimer(top, 7);
  // The owner got as far as a few parts, then the paste was dropped whole.
  EXPECT_GE(owner.parts.load(), 2) << "the owner was never asked for its parts";
  EXPECT_EQ(text(), "antes");
  EXPECT_LT(waited, std::chrono::seconds(8)) << "the paste waited without a total bound";
  EXPECT_GE(waited, std::chrono::milliseconds(900)) << "dropped before the rate was judged";
  // Meanwhile the thread ran its timer and the idle routine all along.
  const double seconds = std::chrono::duration<double>(waited).count();
  EXPECT_GT(ticks, static_cast<int>(seconds * 10)) << "the timer stood still during the paste";
  EXPECT_GT(waitCalls.load(), static_cast<int>(seconds * 20)) << "the idle routine stood still";
  // The layer answers at once afterwards: a paste from a good owner works.
  owner.stop.store(true);
  owner.thread.join();
  XCloseDisplay(owner.d);
  owner.d = nullptr;
  ASSERT_EQ(std::system("printf depois | xclip -i -selection clipboard -loops 1 "
                        ">/dev/null 2>&1 &"),
            0);
  ASSERT_TRUE(waitUntil([] { return x11test::selectionOwned("CLIPBOARD"); }));
  ASSERT_TRUE(waitUntil([&] {
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, WM_PASTE, 0, 0);
    return text() == "depois";
  })) << text();
}

TEST_P(X11Neighbour, ASyntheticConfigureNotifyMovesNothing) {
  RECT before;
  GetWindowRect(top, &before);
  RECT xBefore;
  ASSERT_TRUE(x11test::xGeometry(xidOf(top), &xBefore));
  for (int size : {32767, 1, 640}) {
    XEvent e{};
    e.xconfigure.type = ConfigureNotify;
    e.xconfigure.event = xid;
    e.xconfigure.window = xid;
    e.xconfigure.x = 700;
    e.xconfigure.y = 500;
    e.xconfigure.width = size;
    e.xconfigure.height = size;
    XSendEvent(other, xid, False, StructureNotifyMask, &e);
  }
  // And a flood of them, as a hostile client sends: each costs no more
  // than the reader can bear.
  for (int i = 0; i < 100000; ++i) {
    XEvent e{};
    e.xconfigure.type = ConfigureNotify;
    e.xconfigure.event = e.xconfigure.window = xid;
    e.xconfigure.x = i % 997;
    e.xconfigure.y = i % 701;
    e.xconfigure.width = 1 + i % 4000;
    e.xconfigure.height = 1 + i % 3000;
    XSendEvent(other, xid, False, StructureNotifyMask, &e);
  }
  XSync(other, False);
  // Long enough for the reports to have been read and taken.
  const auto end = Clock::now() + std::chrono::milliseconds(800);
  while (Clock::now() < end) {
    bvTestPump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  RECT after, xAfter;
  GetWindowRect(top, &after);
  ASSERT_TRUE(x11test::xGeometry(xidOf(top), &xAfter));
  EXPECT_TRUE(EqualRect(&before, &after)) << "the layer moved the window to " << after.left << ","
                                          << after.top << " " << after.right - after.left;
  EXPECT_TRUE(EqualRect(&xBefore, &xAfter)) << "X moved the window";
  // A point of the edit field on the screen is still the edit field.
  const POINT p = x11desk::screenPoint(edit, 20, 10);
  SetFocus(nullptr);
  x11desk::clickAt(p);
  EXPECT_TRUE(waitUntil([&] { return GetFocus() == edit; }, 20)) << "the click missed the field";
}

TEST_P(X11Neighbour, AResizeFarBeyondTheScreenKeepsWhatCanBeSeen) {
  const long rssBefore = residentKiB();
  // Another client sizes the window itself, as xdotool windowsize does.
  XResizeWindow(other, xid, 32767, 32767);
  XSync(other, False);
  const int mostW = GetSystemMetrics(SM_CXSCREEN) + 12, mostH = GetSystemMetrics(SM_CYSCREEN) + 12;
  RECT r{};
  // Under a manager the request goes to it, which may or may not grant it;
  // whatever X has, the layer's window stays within what can be seen.
  const auto end = Clock::now() + std::chrono::seconds(2);
  while (Clock::now() < end) {
    bvTestPump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  GetWindowRect(top, &r);
  EXPECT_LE(r.right - r.left, mostW);
  EXPECT_LE(r.bottom - r.top, mostH);
  RECT xr;
  ASSERT_TRUE(waitUntil([&] {
    return x11test::xGeometry(xidOf(top), &xr) && xr.right - xr.left <= mostW;
  })) << "X kept the window "
      << xr.right - xr.left << " wide";
  EXPECT_LE(xr.bottom - xr.top, mostH);
  EXPECT_LT(residentKiB() - rssBefore, 100 * 1024) << "the resize cost the process its memory";
  // Sized small again by the other client, the layer follows.
  XResizeWindow(other, xid, 300, 180);
  XSync(other, False);
  if (!managed()) {
    EXPECT_TRUE(waitUntil([&] {
      GetWindowRect(top, &r);
      return r.right - r.left == 300 && r.bottom - r.top == 180;
    })) << "the window is "
        << r.right - r.left << " x " << r.bottom - r.top;
  }
  EXPECT_TRUE(IsWindow(top));
}

TEST_P(X11Neighbour, APingIsAnsweredToTheRootAndOneForAnotherWindowIsNot) {
  Atom* list = nullptr;
  int n = 0;
  ASSERT_TRUE(XGetWMProtocols(other, xid, &list, &n));
  bool listed = false;
  for (int i = 0; i < n; ++i)
    listed = listed || list[i] == atom("_NET_WM_PING");
  XFree(list);
  EXPECT_TRUE(listed) << "_NET_WM_PING is not in WM_PROTOCOLS";
  XSelectInput(other, DefaultRootWindow(other), SubstructureNotifyMask);
  auto ping = [&](Window named, long stamp) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xid;
    e.xclient.message_type = atom("WM_PROTOCOLS");
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(atom("_NET_WM_PING"));
    e.xclient.data.l[1] = stamp;
    e.xclient.data.l[2] = static_cast<long>(named);
    XSendEvent(other, xid, False, NoEventMask, &e);
    XFlush(other);
  };
  // One naming another window first: no answer comes for it.
  ping(DefaultRootWindow(other), 1111);
  ping(xid, 2222);
  XEvent answer;
  bool got = false;
  while (nextEvent(ClientMessage, &answer, 10000, DefaultRootWindow(other))) {
    if (answer.xclient.message_type != atom("WM_PROTOCOLS")) continue;
    EXPECT_EQ(answer.xclient.data.l[1], 2222) << "a ping naming another window was answered";
    if (answer.xclient.data.l[1] != 2222) continue;
    EXPECT_EQ(static_cast<Atom>(answer.xclient.data.l[0]), atom("_NET_WM_PING"));
    EXPECT_EQ(static_cast<Window>(answer.xclient.data.l[2]), xid);
    got = true;
    break;
  }
  EXPECT_TRUE(got) << "the ping was not answered to the root";
}

TEST_P(X11Neighbour, AWindowDestroyedFromOutsideIsClosed) {
  XDestroyWindow(other, xid);
  XSync(other, False);
  const auto start = Clock::now();
  EXPECT_TRUE(waitUntil([&] { return !IsWindow(top); }, 10)) << "the window stayed";
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(closes, 1) << "closed as its close box closes it";
  // The layer goes on: a new window is shown as before.
  HWND next = CreateWindowExA(0, "X11NeighbourTop", "Outra", WS_OVERLAPPEDWINDOW, 80, 80, 200, 120,
                              nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(next, nullptr);
  showAndSettle(next);
  EXPECT_NE(bvX11WindowOf(next), 0u);
}

INSTANTIATE_TEST_SUITE_P(Managers, X11Neighbour, ::testing::ValuesIn(x11desk::kManagerNames));

} // namespace
