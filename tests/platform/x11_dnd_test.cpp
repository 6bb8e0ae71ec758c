// Files dragged onto the layer's windows from another X client, as a file
// manager drags them (XDND): XdndAware follows DragAcceptFiles, a drop
// over a window that takes files gives it the same WM_DROPFILES as a drop
// of the test API, and a source that breaks the protocol or sends a broken
// list gets no drop and breaks nothing.
#include <poll.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/shellapi.h"
#include "platform/testing_drop.h"
#include "support/x11_xvfb.h"

// After GoogleTest: Xlib's None and Bool are macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using x11test::pumpUntil;

constexpr int kLimitMs = static_cast<int>(
    std::chrono::duration_cast<std::chrono::milliseconds>(x11test::kLimit).count());

struct Dropped {
  HWND hwnd = nullptr;
  std::vector<std::string> files;
  POINT point{};
  BOOL inClient = FALSE;
};
std::vector<Dropped> dropped;

LRESULT CALLBACK dropProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DROPFILES) {
    HDROP drop = reinterpret_cast<HDROP>(wp);
    Dropped d;
    d.hwnd = h;
    UINT n = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
      std::string name(DragQueryFileA(drop, i, nullptr, 0) + 1, '\0');
      name.resize(DragQueryFileA(drop, i, name.data(), static_cast<UINT>(name.size())));
      d.files.push_back(name);
    }
    d.inClient = DragQueryPoint(drop, &d.point);
    DragFinish(drop);
    dropped.push_back(d);
    return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

// The drag source: a client of its own on the same server that speaks
// XDND as a file manager does, and serves `list` when asked for it.
struct Source {
  Display* d = nullptr;
  Window w = 0;
  Atom enterA, positionA, statusA, leaveA, dropA, finishedA, selectionA, typeListA, copyA, uriA,
      textA;
  std::string list;
  // How the source answers a request for the list: 0 the list, 1 refuse
  // (property None), 2 the list as 32-bit numbers.
  int answer = 0;
  int requests = 0;

  // `own`: the source takes XdndSelection, as one that drops must.
  bool open(const std::string& display, bool own = true) {
    d = XOpenDisplay(display.c_str());
    if (!d) return false;
    w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    enterA = XInternAtom(d, "XdndEnter", False);
    positionA = XInternAtom(d, "XdndPosition", False);
    statusA = XInternAtom(d, "XdndStatus", False);
    leaveA = XInternAtom(d, "XdndLeave", False);
    dropA = XInternAtom(d, "XdndDrop", False);
    finishedA = XInternAtom(d, "XdndFinished", False);
    selectionA = XInternAtom(d, "XdndSelection", False);
    typeListA = XInternAtom(d, "XdndTypeList", False);
    copyA = XInternAtom(d, "XdndActionCopy", False);
    uriA = XInternAtom(d, "text/uri-list", False);
    textA = XInternAtom(d, "text/plain", False);
    if (!own) return true;
    XSetSelectionOwner(d, selectionA, w, CurrentTime);
    XSync(d, False);
    return XGetSelectionOwner(d, selectionA) == w;
  }
  void close() {
    if (d) XCloseDisplay(d);
    d = nullptr;
  }
  ~Source() { close(); }

  void send(Window to, Atom type, long l1, long l2 = 0, long l3 = 0, long l4 = 0) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = to;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(w);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, to, False, NoEventMask, &e);
    XFlush(d);
  }
  void enter(Window to, long version, std::vector<Atom> types) {
    long more = 0;
    if (types.size() > 3) {
      XChangeProperty(d, w, typeListA, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(types.data()),
                      static_cast<int>(types.size()));
      more = 1;
    }
    types.resize(3, None);
    send(to, enterA, (version << 24) | more, static_cast<long>(types[0]),
         static_cast<long>(types[1]), static_cast<long>(types[2]));
  }
  void position(Window to, int x, int y) {
    send(to, positionA, 0, (x << 16) | y, CurrentTime, static_cast<long>(copyA));
  }
  void drop(Window to) { send(to, dropA, 0, 1234); }

  void serve(const XSelectionRequestEvent& r) {
    ++requests;
    XEvent n{};
    n.xselection.type = SelectionNotify;
    n.xselection.requestor = r.requestor;
    n.xselection.selection = r.selection;
    n.xselection.target = r.target;
    n.xselection.time = r.time;
    n.xselection.property = None;
    if (answer == 0 && r.target == uriA) {
      XChangeProperty(d, r.requestor, r.property, uriA, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(list.data()),
                      static_cast<int>(list.size()));
      n.xselection.property = r.property;
    } else if (answer == 2) {
      long words[2] = {1, 2};
      XChangeProperty(d, r.requestor, r.property, uriA, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(words), 2);
      n.xselection.property = r.property;
    }
    XSendEvent(d, r.requestor, False, NoEventMask, &n);
    XFlush(d);
  }

  // Waits for a client message of `type`, answering requests for the list
  // meanwhile; false when none comes within `ms` (0: only what has come).
  bool await(Atom type, XClientMessageEvent* out, int ms = kLimitMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == SelectionRequest) serve(e.xselectionrequest);
        if (e.type == ClientMessage && e.xclient.message_type == type) {
          *out = e.xclient;
          return true;
        }
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      end - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) return false;
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      poll(&p, 1, static_cast<int>(left));
    }
  }
};

class X11Dnd : public x11test::Session {
protected:
  void SetUp() override {
    open();
    dropped.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = dropProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "X11Drop";
    ASSERT_TRUE(RegisterClassA(&wc));
    // A 300 x 200 popup at (100, 100) whose left half is a child at
    // (0, 0), 150 x 200, that takes files; the rest does not.
    top = CreateWindowExA(0, "X11Drop", "Largar", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200,
                          nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    windows.push_back(top);
    child = CreateWindowExA(0, "X11Drop", "", WS_CHILD | WS_VISIBLE, 0, 0, 150, 200, top, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    bvTestPump();
    bvX11Sync();
    xid = bvX11WindowOf(top);
    ASSERT_NE(xid, 0u);
    ASSERT_TRUE(source.open(server.display));
  }

  void TearDown() override {
    source.close(); // before the server goes
    x11test::Session::TearDown();
  }

  // XdndAware as another client reads it: the version, or -1 when unset.
  long awareVersion() {
    bvX11Sync();
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    long v = -1;
    if (XGetWindowProperty(source.d, xid, XInternAtom(source.d, "XdndAware", False), 0, 1, False,
                           XA_ATOM, &type, &format, &n, &after, &data) == Success &&
        data && n == 1 && format == 32)
      v = reinterpret_cast<long*>(data)[0];
    if (data) XFree(data);
    return v;
  }

  // Whether `source` got a message of `type` (one it should not get, as a
  // rule). Waiting some time would decide nothing on a busy machine: the
  // layer answers a second source's drag over the same window only after it
  // has handled everything the server gave it before, so once that answer
  // is in, all the layer sent `source` before is at the server too.
  bool cameAfterAll(Atom type, XClientMessageEvent* out) {
    XSync(source.d, False); // what `source` sent is at the server, before the probe's
    Source probe;
    if (!probe.open(server.display, false)) {
      ADD_FAILURE() << "no second X connection to Xvfb";
      return true;
    }
    probe.enter(xid, 5, {probe.uriA});
    probe.position(xid, 120, 120);
    XClientMessageEvent status{};
    if (!probe.await(probe.statusA, &status))
      ADD_FAILURE() << "the layer did not answer a second drag source within "
                    << x11test::kLimit.count() << " s";
    probe.send(xid, probe.leaveA, 0);
    XSync(probe.d, False);
    probe.close();
    XSync(source.d, False);
    return source.await(type, out, 0);
  }

  HWND top = nullptr, child = nullptr;
  Window xid = 0;
  Source source;
};

TEST_F(X11Dnd, AwareWhileAWindowInItTakesFiles) {
  EXPECT_EQ(awareVersion(), -1);
  DragAcceptFiles(child, TRUE);
  EXPECT_EQ(awareVersion(), 5);
  DragAcceptFiles(child, FALSE);
  EXPECT_EQ(awareVersion(), -1);
  // A window shown already taking files has it from the start.
  HWND other = CreateWindowExA(WS_EX_ACCEPTFILES, "X11Drop", "", WS_POPUP | WS_VISIBLE, 500, 100,
                               100, 100, nullptr, nullptr, nullptr, nullptr);
  windows.push_back(other);
  bvTestPump();
  xid = bvX11WindowOf(other);
  ASSERT_NE(xid, 0u);
  EXPECT_EQ(awareVersion(), 5);
}

TEST_F(X11Dnd, DropGivesTheSameFilesAsTheTestApi) {
  DragAcceptFiles(child, TRUE);
  source.list = "file:///tmp/a%20b.txt\r\n# a comment\r\nfile:///home/caf%C3%A9/x.bmp\r\n"
                "file://localhost/srv/c\r\n";
  source.enter(xid, 5, {source.uriA});
  source.position(xid, 140, 150);
  XClientMessageEvent status{}, finished{};
  ASSERT_TRUE(source.await(source.statusA, &status));
  EXPECT_EQ(static_cast<Window>(status.data.l[0]), xid);
  EXPECT_EQ(status.data.l[1] & 1, 1);
  EXPECT_EQ(static_cast<Atom>(status.data.l[4]), source.copyA);
  source.drop(xid);
  ASSERT_TRUE(source.await(source.finishedA, &finished));
  EXPECT_EQ(source.requests, 1);
  EXPECT_EQ(finished.data.l[1] & 1, 1);
  EXPECT_EQ(static_cast<Atom>(finished.data.l[2]), source.copyA);
  ASSERT_TRUE(pumpUntil([] { return !dropped.empty(); }));
  ASSERT_EQ(dropped.size(), 1u);
  const Dropped fromX = dropped[0];
  EXPECT_EQ(fromX.hwnd, child);
  EXPECT_EQ(fromX.files,
            (std::vector<std::string>{"/tmp/a b.txt", "/home/caf\xe9/x.bmp", "/srv/c"}));
  EXPECT_EQ(fromX.point.x, 40);
  EXPECT_EQ(fromX.point.y, 50);
  EXPECT_TRUE(fromX.inClient);
  dropped.clear();
  ASSERT_TRUE(bvTestDropFiles(140, 150, fromX.files));
  bvTestPump();
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].hwnd, fromX.hwnd);
  EXPECT_EQ(dropped[0].files, fromX.files);
  EXPECT_EQ(dropped[0].point.x, fromX.point.x);
  EXPECT_EQ(dropped[0].point.y, fromX.point.y);
  EXPECT_EQ(dropped[0].inClient, fromX.inClient);
  EXPECT_EQ(bvTestCountDrops(), 0u);
}

TEST_F(X11Dnd, StatusFollowsTheWindowUnderThePointer) {
  DragAcceptFiles(child, TRUE);
  source.list = "file:///tmp/x\r\n";
  source.enter(xid, 5, {source.textA, source.uriA});
  XClientMessageEvent status{}, finished{};
  source.position(xid, 120, 120); // over the child
  ASSERT_TRUE(source.await(source.statusA, &status));
  EXPECT_EQ(status.data.l[1] & 1, 1);
  source.position(xid, 300, 120); // over the part that takes no files
  ASSERT_TRUE(source.await(source.statusA, &status));
  EXPECT_EQ(status.data.l[1] & 1, 0);
  EXPECT_EQ(status.data.l[4], 0);
  source.drop(xid);
  ASSERT_TRUE(source.await(source.finishedA, &finished));
  EXPECT_EQ(finished.data.l[1] & 1, 0);
  EXPECT_EQ(source.requests, 0);
  bvTestPump();
  EXPECT_TRUE(dropped.empty());
}

TEST_F(X11Dnd, LeaveEndsTheDrag) {
  DragAcceptFiles(child, TRUE);
  source.list = "file:///tmp/x\r\n";
  source.enter(xid, 5, {source.uriA});
  XClientMessageEvent status{}, finished{};
  source.position(xid, 120, 120);
  ASSERT_TRUE(source.await(source.statusA, &status));
  source.send(xid, source.leaveA, 0);
  source.drop(xid);
  EXPECT_FALSE(cameAfterAll(source.finishedA, &finished));
  bvTestPump();
  EXPECT_TRUE(dropped.empty());
  EXPECT_EQ(source.requests, 0);
}

// Hostile sources and lists: each row one whole drag over the child.
struct HostileRow {
  const char* name;
  long version;
  bool enter;        // an XdndEnter is sent first
  int typeCount;     // types offered (the list's type last; >3 through XdndTypeList)
  bool offerUriList; // text/uri-list among them
  int answer;        // how the source answers the request for the list
  std::string list;  // what it serves
  bool statusExpected;
  int finishedExpected; // -1 no XdndFinished, else its accept bit
  std::vector<std::string> files;
};

std::string manyFiles(int n, const char* prefix) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += std::string(prefix) + std::to_string(i) + "\r\n";
  return s;
}

std::vector<std::string> manyNames(int n) {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i)
    v.push_back("/tmp/f" + std::to_string(i));
  return v;
}

TEST_F(X11Dnd, HostileSourcesAndLists) {
  DragAcceptFiles(child, TRUE);
  const std::string tooLong = manyFiles(70000, "file:///tmp/a-rather-long-name-for-a-file-");
  ASSERT_GT(tooLong.size(), std::size_t{1} << 20);
  const HostileRow rows[] = {
      {"malformed lines only",
       5,
       true,
       1,
       true,
       0,
       "file:///bad%2\r\nfile:///bad%zz\r\nhttp://x/y\r\nfile://otherhost/z\r\nfile:rel\r\n"
       "file:///nul%00x\r\nfile:///a b\r\nfile:///%E2%82%AC\r\nfile:///%C3\r\n",
       true,
       0,
       {}},
      {"good among malformed",
       5,
       true,
       1,
       true,
       0,
       "\r\n\r\nfile:///ok1\nfile:///%FF\r\nfile:///ok%252\r\n\x01\x02\x03\r\nfile:///x?q\r\n",
       true,
       1,
       {"/ok1", "/ok%2"}},
      {"binary garbage", 5, true, 1, true, 0, std::string("\0\xff\r\n\0\0", 6), true, 0, {}},
      {"empty list", 5, true, 1, true, 0, "", true, 0, {}},
      {"huge list delivered whole", 5, true, 1, true, 0, manyFiles(5000, "file:///tmp/f"), true, 1,
       manyNames(5000)},
      {"list over the limit", 5, true, 1, true, 0, tooLong, true, 0, {}},
      {"list refused by the source", 5, true, 1, true, 1, "file:///tmp/x\r\n", true, 0, {}},
      {"list as 32-bit data", 5, true, 1, true, 2, "", true, 0, {}},
      {"no uri-list offered", 5, true, 2, false, 0, "file:///tmp/x\r\n", true, 0, {}},
      {"uri-list in the type list", 5, true, 5, true, 0, "file:///tmp/t\r\n", true, 1, {"/tmp/t"}},
      {"version 4", 4, true, 1, true, 0, "file:///tmp/v4\r\n", true, 1, {"/tmp/v4"}},
      {"version too new", 6, true, 1, true, 0, "file:///tmp/x\r\n", false, -1, {}},
      {"version too old", 2, true, 1, true, 0, "file:///tmp/x\r\n", false, -1, {}},
      {"drop without enter", 5, false, 1, true, 0, "file:///tmp/x\r\n", false, -1, {}},
  };
  for (const HostileRow& row : rows) {
    SCOPED_TRACE(row.name);
    dropped.clear();
    source.requests = 0;
    source.answer = row.answer;
    source.list = row.list;
    if (row.enter) {
      std::vector<Atom> types;
      for (int i = 0; i + 1 < row.typeCount; ++i)
        types.push_back(XInternAtom(source.d, ("x-test/t" + std::to_string(i)).c_str(), False));
      types.push_back(row.offerUriList ? source.uriA : source.textA);
      source.enter(xid, row.version, types);
    }
    XClientMessageEvent status{}, finished{};
    source.position(xid, 120, 120);
    EXPECT_EQ(row.statusExpected ? source.await(source.statusA, &status)
                                 : cameAfterAll(source.statusA, &status),
              row.statusExpected);
    source.drop(xid);
    const bool gotFinished = row.finishedExpected >= 0 ? source.await(source.finishedA, &finished)
                                                       : cameAfterAll(source.finishedA, &finished);
    EXPECT_EQ(gotFinished, row.finishedExpected >= 0);
    if (gotFinished) {
      EXPECT_EQ(finished.data.l[1] & 1, row.finishedExpected);
    }
    bvTestPump();
    if (row.files.empty()) {
      EXPECT_TRUE(dropped.empty());
    } else {
      ASSERT_EQ(dropped.size(), 1u);
      EXPECT_EQ(dropped[0].hwnd, child);
      EXPECT_EQ(dropped[0].files, row.files);
    }
    EXPECT_EQ(bvTestCountDrops(), 0u);
    source.send(xid, source.leaveA, 0);
  }
  // Still answering a well-behaved source afterwards.
  dropped.clear();
  source.answer = 0;
  source.list = "file:///tmp/after\r\n";
  source.enter(xid, 5, {source.uriA});
  source.position(xid, 120, 120);
  XClientMessageEvent finished{};
  source.drop(xid);
  ASSERT_TRUE(source.await(source.finishedA, &finished));
  ASSERT_TRUE(pumpUntil([] { return !dropped.empty(); }));
  EXPECT_EQ(dropped[0].files, std::vector<std::string>{"/tmp/after"});
}

TEST_F(X11Dnd, SourceThatGoesAwayMidDrop) {
  DragAcceptFiles(child, TRUE);
  {
    Source gone;
    ASSERT_TRUE(gone.open(server.display));
    gone.enter(xid, 5, {gone.uriA});
    gone.position(xid, 120, 120);
    XClientMessageEvent status{};
    ASSERT_TRUE(gone.await(gone.statusA, &status));
    gone.drop(xid);
  } // closed before it answers: its window and the selection go with it
  // The layer lives on and takes the next drag.
  XSetSelectionOwner(source.d, source.selectionA, source.w, CurrentTime);
  source.list = "file:///tmp/next\r\n";
  source.enter(xid, 5, {source.uriA});
  source.position(xid, 120, 120);
  XClientMessageEvent status{}, finished{};
  ASSERT_TRUE(source.await(source.statusA, &status));
  source.drop(xid);
  ASSERT_TRUE(source.await(source.finishedA, &finished));
  ASSERT_TRUE(pumpUntil([] { return !dropped.empty(); }));
  EXPECT_EQ(dropped.back().files, std::vector<std::string>{"/tmp/next"});
}

} // namespace
