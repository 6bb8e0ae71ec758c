// The window manager's tables, shared by the user and screen components.
// One recursive lock guards every table here; it is never held while a
// window procedure, hook or timer procedure runs, so procedures may call
// back into the layer and other threads may post meanwhile. Window records
// are found again by handle after every call out, because the procedure
// may have destroyed the window.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/handles.h"
#include "platform/surface.h"
#include "platform/user.h"

namespace bvwm {

struct WindowClass {
  std::string name; // compared without case, as Windows does
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menuName;
  int windows = 0; // live windows of the class; it cannot go while any exist
};

struct Window {
  HWND hwnd = nullptr;
  WindowClass* cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr; // null for top-level windows
  HWND owner = nullptr;
  std::vector<HWND> children; // z-order, topmost first
  RECT rect{};                // parent's client coordinates (screen for top-level)
  RECT client{};              // client area in window coordinates
  std::string text;
  LONG_PTR id = 0; // child id, or the menu of a top-level window
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  std::vector<unsigned char> extra;
  DWORD thread = 0;
  bool destroying = false;
  bool created = false;          // WM_CREATE answered
  int showState = SW_SHOWNORMAL; // normal, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
  RECT normalRect{};             // the restored rectangle while minimised or maximised
  std::vector<RECT> update;      // invalid parts, client coordinates
  bool updateErase = false;
  bool internalPaint = false;
  bool frameDirty = false;            // the parent painted over the frame: redraw it at BeginPaint
  std::unique_ptr<BvSurface> surface; // top-level windows only, once shown
  std::vector<std::uint32_t> pixels;  // storage of the surface
  HDC ownDC = nullptr;                // CS_OWNDC classes: the one client DC
  // A window manager of the screen draws this top-level window's frame and
  // caption; wmFrame is how far its frame reaches out of what it frames.
  bool managed = false;
  RECT wmFrame{};
  HICON icons[2]{}; // WM_SETICON's ICON_SMALL and ICON_BIG
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  DWORD due = 0;
  bool fired = false; // a WM_TIMER is out and not yet retrieved
};

struct SentMessage {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  LRESULT result = 0;
  bool done = false;
  struct Queue* sender = nullptr;
};

struct Hook {
  HHOOK handle = nullptr;
  HOOKPROC proc = nullptr;
  DWORD thread = 0;
};

// A mouse or key event as it happened (input.cpp): its window is chosen
// only when the thread whose queue holds it looks at it.
struct RawInput {
  enum class Kind : std::uint8_t { Move, Button, Wheel, Key };
  Kind kind = Kind::Move;
  bool down = false;  // a button or key went down
  int code = 0;       // button (0 left, 1 right, 2 middle), wheel delta or virtual key
  POINT pt{};         // the pointer, screen coordinates
  DWORD time = 0;     // the layer's clock
  WPARAM mouseKeys{}; // MK_ buttons, Shift and Control as they were
  LPARAM keyData = 0; // a key's repeat count, scan code and flags
  HWND at = nullptr;  // the top-level window the display delivered it to
  // What a key typed as the display's keyboard layout says (possibly
  // nothing: a dead key); unknown for keys the tests inject, which type as
  // the layer's US layout does.
  bool typedKnown = false;
  std::u32string typed;
};

// An entry of a thread's input queue: raw until chosen, then the message
// its window gets (screen work and input chosen by another thread come in
// chosen).
struct QueuedInput {
  bool chosen = false;
  MSG msg{};
  RawInput raw;
};

// One per thread that has touched the user services.
struct Queue {
  DWORD thread = 0;
  std::deque<MSG> posted;
  std::deque<QueuedInput> input;
  std::deque<SentMessage*> sent; // from other threads, answered in Peek/Get
  bool quit = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  std::condition_variable_any wake;
  std::uint64_t events = 0; // moves on with everything that may wake the thread
  int sleepers = 0;         // threads waiting on `wake`
  bool ended = false;       // its thread is gone: nothing is answered any more
  DWORD lastTime = 0;
  DWORD lastPos = 0;
  int inSend = 0;
};

struct State {
  // Lock order: platform/LOCKS.md.
  std::recursive_mutex lock;
  std::vector<std::unique_ptr<WindowClass>> classes;
  ATOM nextAtom = 0xC000;
  std::vector<HWND> topLevels; // z-order, topmost first
  std::vector<std::unique_ptr<Queue>> queues;
  std::vector<Hook> hooks;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  HWND tracking = nullptr;  // TME_LEAVE window
  HWND lastMouse = nullptr; // window that got the last mouse message
  POINT cursor{0, 0};
  HCURSOR currentCursor = nullptr;
  BYTE keys[256] = {};      // state as of the messages retrieved
  BYTE asyncKeys[256] = {}; // state as of the input injected
  DWORD layout = 0x0409;
  // Double-click detection.
  UINT lastClickMsg = 0;
  HWND lastClickWnd = nullptr;
  DWORD lastClickTime = 0;
  POINT lastClickPt{0, 0};
};

State& state();
using Lock = std::unique_lock<std::recursive_mutex>;

// Live window record, or null; call with the lock held.
Window* find(HWND hwnd);
// The calling thread's queue (made on first use) and another thread's.
Queue& myQueue();
Queue* queueOf(DWORD thread);
// Top-level ancestor (itself for a top-level window).
Window* topOf(Window* w);
// A window may be asked for at any place and size an int can say; it is
// put no farther than this from its parent's origin and made no larger, so
// its edges, and its ancestors' offsets added to them, stay inside an int.
constexpr int kMostCoordinate = 1 << 24;
RECT placedRect(int x, int y, int cx, int cy);
// Window rectangle in screen coordinates.
RECT screenRect(const Window* w);
// Client rectangle in screen coordinates.
RECT screenClient(const Window* w);
// True when the window and all its ancestors are visible.
bool reallyVisible(const Window* w);
// Calls a window procedure through its exact type, lock released.
LRESULT callProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Client area from the styles and the non-client metrics (WM_NCCALCSIZE).
void recalcClient(HWND hwnd);
// Its second half, for a caller that sent WM_NCCALCSIZE itself: stores the
// client area the procedure made of the window rectangle r (lock held).
void storeClient(Window* w, const RECT& r, RECT calc);
// Width and height of the frame a style gives (thick, dialog or border).
void frameSize(DWORD style, DWORD exStyle, int* fx, int* fy);
// The caption bar of a window of that width, in window coordinates (empty
// without a caption), and the close box on it.
RECT captionRect(DWORD style, DWORD exStyle, int width);
RECT closeBox(const RECT& bar);
// The frame and caption of a window: the manager's frame when it has one,
// else the layer's own for its styles (lock held).
RECT decorInsets(const Window* w);
// What frame and caption a new top-level window of these styles gets: the
// screen's window manager's (true) or the layer's own (false).
bool managerFrame(DWORD style, DWORD exStyle, RECT* extents);
// The non-client insets of a style, as DefWindowProc computes them, with
// `decor` as the frame and caption (null: what a new window would get).
RECT frameInsets(DWORD style, DWORD exStyle, bool menu, const RECT* decor = nullptr);
// Makes the window's WM_PAINT due over rect (client coordinates; null: all).
void invalidate(Window* w, const RECT* rect, bool erase, bool children);
// Drops everything (test reset): windows, classes, queues, timers, hooks.
void resetAll();
// Wakes the thread that owns a queue.
void wakeQueue(Queue* q);
// Current time of the layer's clock (real or fake), in milliseconds.
DWORD now();

// The screen's side of windows (surfaces.cpp); what the screen asks of the
// layer: screen/host.h.
void screenWindowChanged(HWND hwnd); // shown, hidden, moved, sized
void screenWindowDestroyed(HWND hwnd);
void ensureSurface(Window* top); // allocate or resize a top-level's surface
void drawNonClient(Window* w);   // frame and caption pixels
void fillClient(Window* w, const RECT& rect, COLORREF colour); // client coordinates

} // namespace bvwm

// The layer's own metrics, whatever frames a window manager draws.
int bvOwnMetric(int index);

namespace bvwm {
// Class by name (any case) or atom; lock held.
WindowClass* findClass(LPCSTR name);
} // namespace bvwm

// Deletes a background brush its class owned, through the drawing side.
void bvDeleteClassBrush(HBRUSH brush);

namespace bvwm {
void unlink(Window* w);
void forgetWindow(HWND hwnd);
// Before destruction: focus inside the window moves out (to the parent of a
// child, else nowhere), an active window hands activation on.
void releaseFocusFrom(HWND hwnd);
} // namespace bvwm

#include "platform/screen/host.h"
#include "platform/screen/screen.h"

namespace bvwm {
// Makes a top-level window the active one (WM_NCACTIVATE, WM_ACTIVATE to the
// old and new, focus to the new), how says WA_ACTIVE or WA_CLICKACTIVE.
void activateWindow(HWND hwnd, int how);
// A window that was hidden or minimised passes activation on.
void handOnActivation(HWND hwnd);
} // namespace bvwm

namespace bvwm {
// Answers one message another thread sent to this one; lock held.
bool answerOneSent(Queue& q, Lock& g);
// Whether a message passes a retrieval's filter (window, or -1 for thread
// messages; message range, 0 0 for all).
bool matchesFilter(const MSG& m, HWND hwnd, UINT first, UINT last);
enum class InputTaken { Nothing, Got, Again };
// The next input of the queue that passes the filter, its window chosen
// now if it had none (input.cpp). Removing it, the key state follows it and
// a press asks about activation. Again when it was eaten or dropped so, or
// when choosing posted messages that come first (a leave notice), and
// the caller should look again. Lock held; let go meanwhile.
InputTaken nextInput(Queue& q, Lock& g, MSG* out, HWND hwnd, UINT first, UINT last, bool remove);
} // namespace bvwm

namespace bvwm {
HDC windowDC(HWND hwnd, bool client);
void releaseWindowDC(HDC hdc);
bool fillWithBrush(HDC hdc, const RECT& r, HBRUSH brush);
} // namespace bvwm

namespace bvwm {
std::vector<RECT> updateRects(HWND hwnd);
// Client DC of a window (its own one for CS_OWNDC classes) and its release.
HDC clientDC(HWND hwnd);
void releaseClientDC(HWND hwnd, HDC hdc);
RECT clientBox(const Window* w);
} // namespace bvwm

namespace bvwm {
// The per-thread cache of the last window used (window_cache.cpp), inline
// here because sending to a window of the calling thread is just this
// lookup and the call.
struct CachedWindow {
  HWND hwnd = nullptr;
  WNDPROC proc = nullptr;
  DWORD thread = 0;
  Queue* queue = nullptr;
  std::uint64_t generation = 0;
  // proc when the window belongs to the thread that owns this entry, else
  // null: the send fast path then tests one field instead of two.
  WNDPROC ownProc = nullptr;
};
extern std::atomic<std::uint64_t> g_windowGeneration;
extern thread_local constinit CachedWindow t_cachedWindow;

void windowsChanged();
// Moves bvWindowLayoutSerial on; called with the lock held, at every change
// of what a window's drawing target is made of.
void layoutChanged();
inline bool cachedWindow(HWND hwnd, WNDPROC* proc, DWORD* thread, Queue** queue) {
  const CachedWindow& e = t_cachedWindow;
  if (!hwnd || e.hwnd != hwnd || e.generation != g_windowGeneration.load(std::memory_order_acquire))
    return false;
  *proc = e.proc;
  *thread = e.thread;
  *queue = e.queue;
  return true;
}
// The procedure of hwnd when it is the cached window and the calling
// thread's own, else null. No test for a null hwnd: an entry with a null
// hwnd (the initial one) has no ownProc.
inline WNDPROC cachedOwnProc(HWND hwnd) {
  const CachedWindow& e = t_cachedWindow;
  if (e.hwnd != hwnd || e.generation != g_windowGeneration.load(std::memory_order_acquire))
    return nullptr;
  return e.ownProc;
}
void rememberWindow(const Window* w); // lock held

// Set while the calling thread paints windows from its queue: the screen
// holds what is drawn and puts it once that thread has painted all that was
// due (releaseHeldPresents), instead of a request per drawing call.
extern thread_local constinit bool t_holdPresents;
void releaseHeldPresents();
} // namespace bvwm

namespace bvwm {
// Handles the layer keeps for the whole process (shared cursors and icons),
// left out of the test counts.
std::size_t sharedHandles(BvHandleKind kind);
} // namespace bvwm

namespace bvwm {
// The caption bar in window coordinates, less the close box (lock held).
RECT captionBar(const Window* w);
// Draws the title on the caption; lock not held.
void captionText(HWND hwnd);
// The whole frame: drawNonClient and then the title; lock not held.
void refreshFrame(HWND hwnd);
} // namespace bvwm

namespace bvwm {
// Inverts part of the client area (client coordinates); lock held.
void invertClient(Window* w, const RECT& rect);
// The caret around painting: taken off before BeginPaint's drawing, put back
// at EndPaint; forgotten with its window (lock held).
void caretOff(HWND hwnd, bool* wasOn);
void caretBack(HWND hwnd);
void caretForget(HWND hwnd);
} // namespace bvwm
