// What the x11 screen's files share: the connection, the X window of each
// shown top-level window and the event reader.
//
// Lock order: see platform/LOCKS.md (the window manager's lock, then
// `lock` here, then Xlib's).
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/screen/host.h"
#include "platform/screen/screen.h"
#include "platform/screen/x11_shm.h"
#include "platform/wintypes.h"

namespace bvx11 {

struct Shown {
  Window xid = 0;
  RECT rect{}; // where X has (or will have) the window, root coordinates
  bool mapped = false;
  bool withdrawn = false; // unmapped by us after it was shown: its frame tells nothing
  std::string title;
  // Serial of our last geometry request: X's reports older than it are
  // overtaken by it.
  unsigned long geometrySerial = 0;
  bool movePending = false; // a new X geometry waits for the window's thread
  BvX11Shared shared;
  // Under a window manager the X window is what its frame surrounds, at
  // `decor` inside the layer's window rectangle; `rect` is then that part.
  bool managed = false;
  bool popup = false; // override-redirect: a menu, drop-down list or tip
  bool motifSent = false;
  long motif = 0; // the _MOTIF_WM_HINTS last set (functions | decorations << 8)
  RECT decor{};
  int kind = 0;              // which known frame extents it shares
  bool fixedSize = false;    // the manager is told min = max size
  bool framePending = false; // new extents wait for the window's thread
  RECT newDecor{};
  bool statePending = false;  // a state X changed waits for the window's thread
  bool xMaximized = false;    // as X says (_NET_WM_STATE)
  bool xIconic = false;       // as X says (WM_STATE, _NET_WM_STATE_HIDDEN)
  bool sentMaximized = false; // as the layer last told X
  bool sentAbove = false;
  bool iconified = false; // the layer asked X to iconify it
  bool xdndAware = false; // XdndAware is set: some window in it takes files
  bool iconSet = false;   // _NET_WM_ICON shows iconShown (small, big)
  HICON iconShown[2]{};
  RECT held{}; // drawn while its thread painted, not put yet (surface coordinates)
  // The least size of the X window the manager is told (WM_NORMAL_HINTS),
  // from the window's WM_GETMINMAXINFO, asked on its own thread.
  int minWidth = 0, minHeight = 0;
  bool limitsPending = false;
  // Until then a place X gives that puts the title bar out of the work
  // area is the manager's first placement, and is corrected once.
  std::chrono::steady_clock::time_point placing{};
  XIC ic = nullptr; // the input method's context for its keys, or none
};

// A drag from another program over one of our X windows (XDND), from its
// XdndEnter to its XdndLeave or the end of its drop.
struct DndSession {
  Window source = 0;
  int version = 0;
  bool uriList = false;  // the source offers text/uri-list
  bool accepted = false; // the last XdndStatus said yes
  HWND under = nullptr;  // the layer's window under the last position
  POINT point{};         // the last position, root coordinates
  bool dropping = false; // the list was asked for; its answer is awaited
};

// A notification-area icon docked in the desktop's tray (freedesktop
// system tray, XEMBED): a small X window of ours that the tray embeds.
struct TrayWindow {
  Window xid = 0;
  bool docked = false; // the tray has reparented it
  Window askedOf = 0;  // the tray asked to dock it: asked once only
  int width = 0, height = 0;
  std::shared_ptr<const BvIconImage> image;
  std::string tip;
  unsigned lastButton = 0; // the last press, for double clicks
  Time lastPress = 0;
  bool doubleDone = false; // the last press made a double click
};

struct DndAtoms {
  Atom aware = 0, enter = 0, position = 0, status = 0, leave = 0, drop = 0, finished = 0,
       selection = 0, typeList = 0, actionCopy = 0, uriList = 0, incr = 0, property = 0;
};

// Frame extents are shared by the windows of one kind: resizable,
// fixed with a caption, tool windows, and the rest.
constexpr int kKinds = 4;

// How the display's default visual holds a surface's 0x00RRGGBB words:
// as they are (`same`), or through the tables, one per channel, whose
// values are ORed with `rest` (x11_pixels.cpp).
struct PixelFormat {
  bool same = true;
  int bitsPerPixel = 32;
  unsigned long red[256]{}, green[256]{}, blue[256]{};
  unsigned long rest = 0;
};

struct X11 {
  std::mutex lock;
  Display* display = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  PixelFormat format;
  XIM im = nullptr; // the input method keys are typed through, or none
  bool shm = false;
  Atom wmProtocols = 0, wmDelete = 0, netName = 0, utf8 = 0, netPing = 0;
  Atom windowType = 0, typeNormal = 0, typeDialog = 0, typeUtility = 0;
  Atom frameExtents = 0, requestExtents = 0, netState = 0, maxVert = 0, maxHorz = 0, hidden = 0,
       above = 0, wmState = 0;
  // Whether a window manager runs; once seen, until the connection closes.
  bool managerSeen = false;
  std::chrono::steady_clock::time_point lastProbe{};
  RECT known[kKinds]{};
  bool knownSet[kKinds]{};
  std::unordered_map<HWND, Shown> windows;
  std::unordered_map<Window, HWND> byX;
  DndAtoms dnd;
  std::unordered_map<Window, DndSession> drags; // by our X window
  Atom netIcon = 0, netPid = 0, motifHints = 0;
  unsigned generation = 0; // counts opens: shared surfaces know their connection
  bool anyHeld = false;    // some window has a held rectangle
  Atom traySelection = 0, trayOpcode = 0, manager = 0, xembedInfo = 0;
  std::map<std::pair<HWND, UINT>, TrayWindow> trays;
  std::thread reader;
  std::atomic<bool> stopping{false};
  std::atomic<bool> readerDone{false}; // the reader has returned
  // Wakes the reader; neither end blocks (a full pipe has wake-ups enough).
  int wakePipe[2] = {-1, -1};
  // Puts are sent with the next write the connection makes (a round trip,
  // the layer's thread going to sleep) rather than each on its own: a
  // repaint and the wait after it then cost the server one wake-up, not
  // two. `unsent` says puts may still sit in Xlib's buffer; `flushTimer`
  // (a timerfd the reader watches) sends them soon after the last one if
  // no such write comes, whatever the thread does meanwhile.
  std::atomic<bool> unsent{false};
  int flushTimer = -1;
  long long timerDue = 0; // CLOCK_MONOTONIC ns the timer runs out at (`lock` held)
  // How long puts may wait for such a write: short enough to be unseen,
  // long enough that a thread repainting in a loop never reaches it. And
  // how long the reader sleeps at most with nothing to read.
  std::atomic<long> flushDelayNs{1'000'000};
  std::atomic<int> readerIdleMs{100};
  Window grabbed = 0; // the X window holding the pointer and keyboard grab
  // The top-level window X last gave the keyboard to, as the layer was
  // told (a focus change, or a key to it); null when it went elsewhere.
  HWND keyboardTop = nullptr;
  Time lastUserTime = 0; // of the last press or key X reported
  // Each pixel of the layer is scale x scale pixels of X's (a high-DPI
  // screen): X's coordinates are the layer's times the scale.
  int scale = 1;
  // The connection broke (the server ended, the client was killed) or the
  // reader had to stop: said once, and the program told. Set from any
  // thread by Xlib's handler; the reader then puts `display` aside as
  // `lostDisplay`, and every later call of the screen finds no display.
  std::atomic<bool> lost{false};
  Display* lostDisplay = nullptr;
};

X11& x11();

// A layer coordinate on X, and X's in the layer's (rounded down).
inline int toX(const X11& x, int v) {
  return v * x.scale;
}
inline int fromX(const X11& x, int v) {
  return v >= 0 ? v / x.scale : -((-v + x.scale - 1) / x.scale);
}

// Whether the connection is there to be used: open, and not lost (`lock`
// held, or on the reader).
inline bool live(const X11& x) {
  return x.display && !x.lost.load(std::memory_order_acquire);
}

// Whether the layer can draw on a visual, and how; false with the reason
// (a colour-mapped or grey visual, masks it cannot follow).
bool pixelFormat(Display* d, Visual* v, int depth, PixelFormat* out, std::string* why);
// The display's pixel value of a 0x00RRGGBB colour.
unsigned long pixelOf(const PixelFormat& f, std::uint32_t rgb);
// Part `r` of surface words (`stride` words a row) as an image of the
// display's own format, each pixel `scale` x `scale` of its own, to put from
// its corner; null when none can be made. XDestroyImage frees it.
XImage* convertedImage(X11& x, const std::uint32_t* pixels, int stride, const RECT& r,
                       int scale = 1);

// WM_CLASS of an X window of ours: the program's name and its class.
void setClass(X11& x, Window xid);

// A put was made: it goes out with the next write, or when the flush
// timer runs out (`lock` held).
void putMade(X11& x);
// Sends whatever puts are unsent (`lock` held).
void sendPuts(X11& x);

// Errors of the requests made while one is alive are taken as their own
// failure, never logged nor passed on: what another client named (a
// requestor's window or property) may not exist. `lock` held throughout.
class ErrorTrap {
public:
  explicit ErrorTrap(X11& x);
  ~ErrorTrap();
  // Waits until the server has done the requests (a round trip); the
  // first error they met, 0 when none.
  int end();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
  X11& x_;
  bool ended_ = false;
};

// The display is gone (`why` says how): said once on the error output; the
// reader then stops and the program is told. Any thread, any lock held.
void displayLost(X11& x, const char* why);
// On the reader, no lock held: puts the display aside and tells the
// program (once).
void loseDisplay(X11& x);
// The paste waited for ends unanswered (`lock` held).
void clipboardAbandon(X11& x);
// Takes the window X says it has (on the window's thread, no lock held)
// and shows it again when X lost it.
void showAgain(HWND hwnd);
// Answers a window manager's ping on the window's thread (no lock held).
void answerPing(HWND hwnd, Time stamp);

// The monitors (x11_monitors.cpp; `lock` held): Xinerama's heads, else
// RandR's monitors, the primary first, else the whole screen.
std::vector<RECT> monitors(X11& x);
// Where a window first shown at `outer` (screen coordinates, its frame
// included) goes: on its owner's monitor (`owner`, its rectangle), else
// the pointer's; centred there if it was centred on a desktop of several;
// its top left inside the work area (`lock` held).
RECT firstPlace(X11& x, const RECT& outer, const RECT* owner);
// `r` moved as little as keeps its top left inside the work area of the
// monitor `head`, and the rest as far as it fits (`lock` held).
RECT keptInside(X11& x, const RECT& r, const RECT& head);
// The same on the monitor holding the middle of `outer`.
RECT insideWorkArea(X11& x, const RECT& outer);

// Starts and stops the reader thread (x11_events.cpp).
void startReader(X11& x);
void stopReader(X11& x);
// Wakes the reader: events may sit in Xlib's queue, read by a reply wait.
void wakeReader(X11& x);
// Puts part of a top-level window's X window (X window coordinates) on
// it from its surface; the windows are locked and this file's lock held.
void exposeWindow(X11& x, HWND hwnd, const RECT& r);
// Whether a window manager runs now (`lock` held).
bool managerRunning(X11& x);

// Drag and drop from other programs (x11_dnd.cpp). Atoms are made at open.
void dndStart(X11& x);
// Sets or removes XdndAware as a window in it takes files or none does
// (`lock` held).
void dndUpdateAware(X11& x, Shown& sh, bool takesFiles);
// An XDND client message for one of our windows; false when it is none.
// No lock held.
bool dndMessage(X11& x, HWND hwnd, Window xid, const XClientMessageEvent& e);
// The answer to the list asked for at a drop. No lock held.
void dndSelection(X11& x, HWND hwnd, Window xid, const XSelectionEvent& e);

// The window manager's icon of a window (_NET_WM_ICON) from the icons the
// layer gives it (x11_icon.cpp; `lock` held).
void updateIcon(X11& x, Shown& sh, HICON small, HICON big);

// The desktop's tray (x11_tray.cpp). Atoms are made at open.
void trayStart(X11& x);
// The tray icons of a window that is going (`lock` held), and all of them
// at close.
void trayForget(X11& x, HWND hwnd);
void trayCloseAll(X11& x);
// The screen's word on a changed icon (BvScreenBackend::trayChanged).
void trayChanged(const BvTrayIcon& icon, bool gone);
// An event for a tray window of ours or the root (a tray starting); false
// when it is none. No lock held.
bool trayEvent(X11& x, const XEvent& e);

// On the window's thread: asks a resizable window its least size and tells
// the manager (x11_display.cpp).
void takeLimits(HWND hwnd);

// Brings the layer's modifiers to what X says is down now (x11_events.cpp;
// no lock held).
void readModifiers();

// The CLIPBOARD selection (x11_clipboard.cpp). Atoms and the window that
// owns it are made at open and let go at close.
void clipboardStart(X11& x);
void clipboardStop(X11& x, bool lost = false);
void clipboardOwn(const std::string& latin1);
bool clipboardText(std::string* out, bool* ours);
// An event for the clipboard's window; false when it is none. No lock held.
bool clipboardEvent(X11& x, const XEvent& e);

// Pointer and keyboard to one of our windows while a popup is up, or (null)
// back to X (x11_grab.cpp; no lock held).
void grabInput(HWND top);

// Private work the reader posts to a window's own thread.
enum Work : WPARAM {
  kGeometry = 1,
  kFocusIn = 2,
  kFocusOut = 3,
  kFrame = 4,
  kState = 5,
  kLimits = 6,
  kPing = 7,  // a manager's _NET_WM_PING, its time in the LPARAM
  kRemade = 8 // the X window went: a new one if the window is still shown
};

} // namespace bvx11
