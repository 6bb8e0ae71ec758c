// Mouse and keyboard input. An event waits in the input queue of the
// thread owning the windows it concerns (the capture, the window the
// display delivered it to, the top-level window under the pointer; for a
// key the focus or the active window) as it happened: its point, button
// or key, time, modifier state and the display's window. Its window is
// chosen once, when that thread first looks at it: hit-tested with
// WM_NCHITTEST (HTTRANSPARENT passes the point on to the window below),
// double clicks told, the capture, the implicit grab of a held button and
// the focus as they are by then. Taking it, a press in an inactive window
// asks WM_MOUSEACTIVATE, and input for a window that is disabled by then
// (a modal dialog came up meanwhile) is dropped, as Windows never gives a
// disabled window input. Key state (GetKeyState) follows the input as it
// is taken, dropped input too; GetAsyncKeyState and the cursor follow the
// events as they happen.
#include <atomic>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/kernel.h"
#include "platform/screen/screen.h"
#include "platform/user/input.h"
#include "platform/user/wm_state.h"

using namespace bvwm;

namespace {

// The key message this thread last took from its queue, with what the
// display says it typed, for TranslateMessage.
struct LastKey {
  MSG msg{};
  bool typedKnown = false;
  std::u32string typed;
};
thread_local LastKey t_lastKey;

// Answer of WM_NCHITTEST; windows of other threads are answered by the
// default procedure so that choosing never waits for another thread.
LRESULT askHit(Window* w, POINT pt, Lock& g) {
  HWND h = w->hwnd;
  bool mine = w->thread == GetCurrentThreadId();
  g.unlock();
  LRESULT r = mine ? SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y))
                   : DefWindowProcA(h, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
  g.lock();
  return r;
}

bool contains(const Window* w, POINT pt) {
  RECT r = screenRect(w);
  return PtInRect(&r, pt) != 0;
}

bool shownAt(const Window* w, POINT pt) {
  return w && (w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE) && contains(w, pt);
}

// Deepest window under pt among a list of siblings, z-order first.
bool hitIn(const std::vector<HWND>& list, POINT pt, Lock& g, HWND* out, LRESULT* ht) {
  std::vector<HWND> copy = list;
  for (HWND h : copy) {
    Window* w = find(h);
    if (!shownAt(w, pt)) continue;
    if (w->parent && (w->style & WS_DISABLED)) continue; // the parent gets it
    LRESULT r = askHit(w, pt, g);
    if (r == HTTRANSPARENT) continue;
    w = find(h);
    if (!w) continue;
    if (r == HTCLIENT) {
      HWND deeper;
      LRESULT dht;
      if (hitIn(w->children, pt, g, &deeper, &dht)) {
        *out = deeper;
        *ht = dht;
        return true;
      }
    }
    *out = h;
    *ht = r;
    return true;
  }
  return false;
}

// The MK_ flags of a key state table.
WPARAM mouseKeysOf(const BYTE* k) {
  WPARAM mk = 0;
  if (k[VK_LBUTTON] & 0x80) mk |= MK_LBUTTON;
  if (k[VK_RBUTTON] & 0x80) mk |= MK_RBUTTON;
  if (k[VK_MBUTTON] & 0x80) mk |= MK_MBUTTON;
  if (k[VK_SHIFT] & 0x80) mk |= MK_SHIFT;
  if (k[VK_CONTROL] & 0x80) mk |= MK_CONTROL;
  return mk;
}

constexpr WPARAM kButtons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;

// The leave notice for the tracked window, before anything goes elsewhere.
void leaveIfElsewhere(HWND target, bool client) {
  State& s = state();
  if (!s.tracking || (s.tracking == target && client)) return;
  if (Window* t = find(s.tracking))
    if (Queue* q = queueOf(t->thread)) {
      q->posted.push_back(MSG{t->hwnd, WM_MOUSELEAVE, 0, 0, now(), s.cursor});
      wakeQueue(q);
    }
  s.tracking = nullptr;
}

enum class Hit { Window, Nothing, Disabled };

// Where a mouse event at pt goes: the capture window, else the window
// under pt, looked for first in `at` (the top-level window the display
// named) and then in the layer's stacking. A point on a disabled top-level
// window goes nowhere. `held`: a button is down.
Hit target(Lock& g, POINT pt, HWND at, HWND* out, LRESULT* ht, bool held = false) {
  State& s = state();
  if (s.capture && find(s.capture)) {
    *out = s.capture;
    *ht = HTCLIENT;
    return Hit::Window;
  }
  bool hit = false;
  if (Window* a = find(at); a && !a->parent) {
    if (a->style & WS_DISABLED) {
      RECT r = screenRect(a);
      if ((a->style & WS_VISIBLE) && PtInRect(&r, pt)) return Hit::Disabled;
    }
    const std::vector<HWND> one{at};
    hit = hitIn(one, pt, g, out, ht);
  }
  if (!hit && !hitIn(s.topLevels, pt, g, out, ht)) {
    // Off the layer's windows with a button held: X gives the motion and
    // the release to the window the press went to (its implicit grab), as
    // a capture does.
    Window* a = find(at);
    if (!held || !a || (a->style & WS_DISABLED)) return Hit::Nothing;
    *out = at;
    *ht = HTCLIENT;
    return Hit::Window;
  }
  Window* w = find(*out);
  if (!w) return Hit::Nothing;
  Window* top = topOf(w);
  if (!top || (top->style & WS_DISABLED)) return Hit::Disabled;
  return *ht != HTNOWHERE && *ht != HTERROR ? Hit::Window : Hit::Nothing;
}

// Whether a window takes input now: it and every window it lies in are
// enabled.
bool enabledChain(Window* w) {
  for (; w; w = w->parent ? find(w->parent) : nullptr)
    if (w->style & WS_DISABLED) return false;
  return true;
}

// A press in a window whose top-level window is not the active one asks it
// (WM_MOUSEACTIVATE) and activates it as it answers; true when the answer
// eats the press. On the window's thread; the lock is let go meanwhile.
bool mouseActivate(Lock& g, HWND h, LRESULT ht, UINT msg) {
  State& s = state();
  Window* w = find(h);
  Window* top = topOf(w);
  if (!top || s.active == top->hwnd || top->thread != GetCurrentThreadId()) return false;
  HWND th = top->hwnd;
  g.unlock();
  LRESULT ma = SendMessageA(h, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(th),
                            MAKELPARAM(static_cast<WORD>(ht), msg));
  if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) activateWindow(th, WA_CLICKACTIVE);
  g.lock();
  return ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT;
}

void sendSetCursor(HWND hwnd, LRESULT ht, UINT msg, Lock& g) {
  Window* w = find(hwnd);
  if (!w || w->thread != GetCurrentThreadId()) return;
  g.unlock();
  SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
               MAKELPARAM(static_cast<WORD>(ht), msg));
  g.lock();
}

// Where a key goes: the focus, else the active window, which hears every
// key as a system key. A key is one anyway with Alt (the context bit) or as
// F10. With neither there, the window the display delivered it to hears it
// as a system key. Null when there is none.
Window* keyTarget(Window* delivered, WPARAM vk, LPARAM lp, bool up, UINT* msg) {
  State& s = state();
  Window* w = find(s.focus);
  bool sys = (lp & (1 << 29)) || vk == VK_F10;
  if (!w) {
    w = find(s.active);
    sys = true;
  }
  if (!w) w = delivered;
  *msg = sys ? (up ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (up ? WM_KEYUP : WM_KEYDOWN);
  return w;
}

// The thread whose queue an event waits in: the one owning the windows it
// concerns. Only the queue is chosen here; the window is chosen by that
// thread (and handed on should it be another's).
Queue* routeMouse(POINT pt, HWND at, bool wheel) {
  State& s = state();
  Window* w = find(s.capture);
  if (!w) w = find(at);
  for (auto it = s.topLevels.begin(); !w && it != s.topLevels.end(); ++it)
    if (Window* t = find(*it); shownAt(t, pt)) w = t;
  if (!w && wheel) w = find(s.focus);
  if (!w && wheel) w = find(s.active);
  return w ? queueOf(w->thread) : nullptr;
}

Queue* routeKey(HWND at) {
  State& s = state();
  Window* w = find(s.focus);
  if (!w) w = find(s.active);
  if (!w) w = find(at);
  return w ? queueOf(w->thread) : nullptr;
}

void queueRaw(Queue* q, const RawInput& e) {
  QueuedInput in;
  in.raw = e;
  q->input.push_back(in);
  wakeQueue(q);
}

void queueChosen(Queue* q, const MSG& m, const RawInput* from = nullptr) {
  QueuedInput in;
  in.chosen = true;
  in.msg = m;
  if (from) in.raw = *from; // a key keeps what it typed
  q->input.push_back(in);
  wakeQueue(q);
}

RawInput mouseEvent(RawInput::Kind kind, HWND at) {
  State& s = state();
  RawInput e;
  e.kind = kind;
  e.pt = s.cursor;
  e.time = now();
  e.mouseKeys = mouseKeysOf(s.asyncKeys);
  e.at = at;
  return e;
}

// The pointer's shape follows the pointer at once when the thread moving it
// owns the window under it (the test API's thread does): the window is
// asked for it now, as the pointer is there now.
void shapeCursor(Lock& g, Queue* q, const RawInput& e, UINT msg, bool held) {
  State& s = state();
  if (s.capture || q->thread != GetCurrentThreadId()) return;
  HWND h;
  LRESULT ht;
  if (target(g, e.pt, e.at, &h, &ht, held) == Hit::Window) sendSetCursor(h, ht, msg, g);
}

// The key state of the buttons as an event left them.
void buttonsTaken(WPARAM mk) {
  BYTE* k = state().keys;
  k[VK_LBUTTON] = (mk & MK_LBUTTON) ? 0x80 : 0;
  k[VK_RBUTTON] = (mk & MK_RBUTTON) ? 0x80 : 0;
  k[VK_MBUTTON] = (mk & MK_MBUTTON) ? 0x80 : 0;
}

void keyTaken(WPARAM vk, bool down) {
  BYTE* k = state().keys;
  if (vk >= 256) return;
  if (!down) {
    k[vk] &= 0x01;
    return;
  }
  if (vk == VK_CAPITAL && !(k[VK_CAPITAL] & 0x80)) k[VK_CAPITAL] ^= 0x01;
  k[vk] |= 0x80;
}

// Whether a press that may make a double click (`wants`) makes one with
// the press before it: same button, window and place within the time. A
// press that makes none is the one the next is compared with.
bool doubleClick(UINT msg, HWND h, const RawInput& e, bool wants) {
  State& s = state();
  if (wants && s.lastClickMsg == msg && s.lastClickWnd == h &&
      e.time - s.lastClickTime <= GetDoubleClickTime() &&
      std::abs(e.pt.x - s.lastClickPt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
      std::abs(e.pt.y - s.lastClickPt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2) {
    s.lastClickMsg = 0;
    return true;
  }
  s.lastClickMsg = msg;
  s.lastClickWnd = h;
  s.lastClickTime = e.time;
  s.lastClickPt = e.pt;
  return false;
}

// A mouse message for the window chosen: in its client area (client
// coordinates, the MK_ state) or on its frame (the part hit, screen
// coordinates).
MSG mouseMessage(Window* w, LRESULT ht, UINT clientMsg, const RawInput& e) {
  MSG m{w->hwnd, clientMsg, e.mouseKeys, 0, e.time, e.pt};
  if (ht == HTCLIENT) {
    RECT c = screenClient(w);
    m.lParam = MAKELPARAM(e.pt.x - c.left, e.pt.y - c.top);
  } else {
    m.message = clientMsg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    m.wParam = static_cast<WPARAM>(ht);
    m.lParam = MAKELPARAM(e.pt.x, e.pt.y);
  }
  return m;
}

// The window of a raw event, chosen as the rules above say; false when it
// goes to no window (the key state follows it all the same).
bool choose(Lock& g, const RawInput& e, MSG* out) {
  State& s = state();
  HWND h;
  LRESULT ht;
  if (e.kind != RawInput::Kind::Key && e.at && !find(e.at)) {
    // The display gave it to a window that is gone by now: it was that
    // window's, not the one now under the pointer.
    if (e.kind == RawInput::Kind::Button) buttonsTaken(e.mouseKeys);
    return false;
  }
  switch (e.kind) {
  case RawInput::Kind::Move: {
    if (target(g, e.pt, e.at, &h, &ht, (e.mouseKeys & kButtons) != 0) != Hit::Window) {
      leaveIfElsewhere(nullptr, false);
      s.lastMouse = nullptr;
      return false;
    }
    leaveIfElsewhere(h, ht == HTCLIENT);
    Window* w = find(h);
    if (!w) return false;
    s.lastMouse = h;
    *out = mouseMessage(w, ht, WM_MOUSEMOVE, e);
    return true;
  }
  case RawInput::Kind::Button: {
    static const UINT downs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    if (target(g, e.pt, e.at, &h, &ht, !e.down) != Hit::Window) {
      buttonsTaken(e.mouseKeys);
      return false;
    }
    Window* w = find(h);
    if (!w) return false;
    UINT msg = downs[e.code] + (e.down ? 0 : 1);
    const bool wants = ht != HTCLIENT || (w->cls->style & CS_DBLCLKS);
    if (e.down && doubleClick(msg, h, e, wants)) msg += 2;
    s.lastMouse = h;
    *out = mouseMessage(w, ht, msg, e);
    return true;
  }
  case RawInput::Kind::Wheel: {
    // The wheel turns what is under the pointer, as on an X desktop (the
    // capture window while one holds the mouse); the focus window hears it
    // when the pointer is over none of the layer's windows.
    Window* w = nullptr;
    switch (target(g, e.pt, e.at, &h, &ht)) {
    case Hit::Window: w = find(h); break;
    case Hit::Disabled: return false;
    case Hit::Nothing:
      w = find(s.focus);
      if (!w) w = find(s.active);
      break;
    }
    if (!w) return false;
    *out = MSG{w->hwnd,
               WM_MOUSEWHEEL,
               MAKEWPARAM(e.mouseKeys, static_cast<WORD>(static_cast<short>(e.code))),
               MAKELPARAM(e.pt.x, e.pt.y),
               e.time,
               e.pt};
    return true;
  }
  case RawInput::Kind::Key: {
    // Keys go to the focus as it is when they are taken, so that keys typed
    // while a new window was being shown and focused reach it, as on
    // Windows.
    UINT msg;
    const WPARAM vk = static_cast<WPARAM>(e.code);
    Window* w = keyTarget(find(e.at), vk, e.keyData, !e.down, &msg);
    if (!w) {
      keyTaken(vk, e.down);
      return false;
    }
    *out = MSG{w->hwnd, msg, vk, e.keyData, e.time, e.pt};
    return true;
  }
  }
  return false;
}

// Chooses the window of the raw entry at `at` of the queue: it stays there
// chosen, goes to the thread of the window chosen when that is another, or
// leaves the queue when it goes nowhere.
void chooseEntry(Queue& q, Lock& g, std::size_t at) {
  const RawInput e = q.input[at].raw;
  q.input.erase(q.input.begin() + static_cast<std::ptrdiff_t>(at));
  MSG m;
  if (!choose(g, e, &m)) return;
  Window* w = find(m.hwnd);
  if (!w) return;
  if (w->thread != q.thread) {
    if (Queue* other = queueOf(w->thread)) queueChosen(other, m, &e);
    return;
  }
  QueuedInput in;
  in.chosen = true;
  in.msg = m;
  in.raw = e; // a key keeps what it typed
  q.input.insert(q.input.begin() + static_cast<std::ptrdiff_t>(std::min(at, q.input.size())), in);
}

bool isPress(UINT m) {
  switch (m) {
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
  case WM_RBUTTONDBLCLK:
  case WM_MBUTTONDBLCLK:
  case WM_NCLBUTTONDOWN:
  case WM_NCRBUTTONDOWN:
  case WM_NCMBUTTONDOWN:
  case WM_NCLBUTTONDBLCLK:
  case WM_NCRBUTTONDBLCLK:
  case WM_NCMBUTTONDBLCLK: return true;
  default: return false;
  }
}

// A chosen message leaves the queue: the key state follows it, and it
// reaches its window unless that is gone or disabled by now; a press in an
// inactive window asks about activation first. False when it is dropped or
// eaten.
bool take(Lock& g, const MSG& msg) {
  State& s = state();
  const UINT m = msg.message;
  const bool client = m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK;
  const bool frame = m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK;
  const bool key = m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
  bool deliver = true;
  // No input reaches a window that is disabled (or lies in one) by now.
  if (client || frame || key || m == WM_MOUSEWHEEL) {
    Window* w = find(msg.hwnd);
    if (w && w->hwnd != s.capture && !enabledChain(w)) deliver = false;
  }
  if (key) keyTaken(msg.wParam, m == WM_KEYDOWN || m == WM_SYSKEYDOWN);
  if (m >= WM_LBUTTONDOWN && m <= WM_MBUTTONDBLCLK) buttonsTaken(msg.wParam);
  if (!deliver || !find(msg.hwnd)) return false;
  if (isPress(m)) {
    const LRESULT ht = frame ? static_cast<LRESULT>(msg.wParam) : HTCLIENT;
    if (mouseActivate(g, msg.hwnd, ht, frame ? m - WM_NCMOUSEMOVE + WM_MOUSEMOVE : m)) return false;
  }
  return find(msg.hwnd) != nullptr;
}

} // namespace

namespace bvwm {

void injectMouseMove(int x, int y, HWND at) {
  State& s = state();
  Lock g(s.lock);
  s.cursor = POINT{x, y};
  const RawInput e = mouseEvent(RawInput::Kind::Move, at);
  Queue* q = routeMouse(e.pt, at, false);
  if (!q) {
    // Over none of the layer's windows: nothing to choose.
    leaveIfElsewhere(nullptr, false);
    s.lastMouse = nullptr;
    return;
  }
  queueRaw(q, e);
  shapeCursor(g, q, e, WM_MOUSEMOVE, (e.mouseKeys & kButtons) != 0);
}

void injectMouseButton(int button, bool down, HWND at) {
  State& s = state();
  Lock g(s.lock);
  static const int vks[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
  static const UINT downs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  if (button < 0 || button > 2) return;
  s.asyncKeys[vks[button]] = down ? 0x80 : 0;
  RawInput e = mouseEvent(RawInput::Kind::Button, at);
  e.code = button;
  e.down = down;
  Queue* q = routeMouse(e.pt, at, false);
  if (!q) return;
  queueRaw(q, e);
  if (down) shapeCursor(g, q, e, downs[button], false);
}

void injectWheel(int delta, HWND at) {
  State& s = state();
  Lock g(s.lock);
  RawInput e = mouseEvent(RawInput::Kind::Wheel, at);
  e.code = delta;
  if (Queue* q = routeMouse(e.pt, at, true)) queueRaw(q, e);
}

void injectKey(int vk, bool down, HWND at) {
  injectTypedKey(vk, down, at, false, {});
}

void injectTypedKey(int vk, bool down, HWND at, bool known, std::u32string typed) {
  State& s = state();
  Lock g(s.lock);
  if (vk <= 0 || vk > 254) return;
  bool wasDown = (s.asyncKeys[vk] & 0x80) != 0;
  if (down) {
    if (!wasDown && vk == VK_CAPITAL) s.asyncKeys[vk] ^= 0x01;
    s.asyncKeys[vk] |= 0x80;
  } else {
    s.asyncKeys[vk] &= 0x01;
  }
  bool alt = (s.asyncKeys[VK_MENU] & 0x80) != 0 || (vk == VK_MENU && !down && wasDown);
  bool ctrl = (s.asyncKeys[VK_CONTROL] & 0x80) != 0;
  // Alt (without Control) makes system keys.
  DWORD lp = 1u | (static_cast<DWORD>(scanCode(vk)) << 16);
  if (alt && !ctrl) lp |= 1u << 29;
  if (wasDown) lp |= 1u << 30;
  if (!down) lp |= 1u << 31;
  Queue* q = routeKey(at);
  if (!q) return;
  RawInput e;
  e.kind = RawInput::Kind::Key;
  e.down = down;
  e.code = vk;
  e.pt = s.cursor;
  e.time = now();
  e.mouseKeys = mouseKeysOf(s.asyncKeys);
  e.keyData = static_cast<LPARAM>(lp);
  e.at = at;
  e.typedKnown = known;
  e.typed = std::move(typed);
  queueRaw(q, e);
}

InputTaken nextInput(Queue& q, Lock& g, MSG* out, HWND hwnd, UINT first, UINT last, bool remove) {
  // Raw entries are chosen in order as they are met, up to the first
  // chosen one that passes the filter.
  std::size_t i = 0;
  while (i < q.input.size()) {
    if (!q.input[i].chosen) {
      // What choosing posted (the leave notice of the window the mouse
      // left) comes before the input.
      const std::size_t posted = q.posted.size();
      chooseEntry(q, g, i);
      if (q.posted.size() != posted) return InputTaken::Again;
      continue;
    }
    if (!matchesFilter(q.input[i].msg, hwnd, first, last)) {
      ++i;
      continue;
    }
    *out = q.input[i].msg;
    if (!remove) return InputTaken::Got;
    const RawInput raw = std::move(q.input[i].raw);
    q.input.erase(q.input.begin() + static_cast<std::ptrdiff_t>(i));
    if (out->message == WM_KEYDOWN || out->message == WM_SYSKEYDOWN)
      t_lastKey = LastKey{*out, raw.typedKnown, raw.typed};
    q.lastTime = out->time;
    q.lastPos = MAKELONG(static_cast<WORD>(out->pt.x), static_cast<WORD>(out->pt.y));
    return take(g, *out) ? InputTaken::Got : InputTaken::Again;
  }
  return InputTaken::Nothing;
}

void readModifierState() {
  auto read = bvScreen().readModifiers;
  if (!read) return;
  read();
  State& s = state();
  Lock g(s.lock);
  for (int vk : {VK_SHIFT, VK_CONTROL, VK_MENU})
    s.keys[vk] = static_cast<BYTE>((s.keys[vk] & 0x01) | (s.asyncKeys[vk] & 0x80));
}

void placeCursor(int x, int y) {
  Lock g(state().lock);
  state().cursor = POINT{x, y};
}

void queueScreenWork(HWND hwnd, WPARAM what) {
  State& s = state();
  Lock g(s.lock);
  if (Window* w = find(hwnd))
    if (Queue* q = queueOf(w->thread))
      queueChosen(q, MSG{hwnd, kScreenWork, what, 0, now(), s.cursor});
}

void syncModifiers(bool shift, bool control, bool alt) {
  const struct {
    int vk;
    bool down;
  } mods[] = {{VK_SHIFT, shift}, {VK_CONTROL, control}, {VK_MENU, alt}};
  for (const auto& m : mods) {
    bool have;
    {
      Lock g(state().lock);
      have = (state().asyncKeys[m.vk] & 0x80) != 0;
    }
    if (have != m.down) injectKey(m.vk, m.down);
  }
}

void grabInput(HWND hwnd) {
  HWND top = GetAncestor(hwnd, GA_ROOT);
  if (auto grab = bvScreen().grabInput; grab && top) grab(top);
}

void releaseInput() {
  if (auto grab = bvScreen().grabInput) grab(nullptr);
}

void setCursorPos(int x, int y) {
  injectMouseMove(x, y);
}

void injectMouseOutside(int x, int y) {
  State& s = state();
  Lock g(s.lock);
  if (s.capture && find(s.capture)) {
    // The captured window keeps hearing the mouse wherever it goes.
    g.unlock();
    injectMouseMove(x, y);
    return;
  }
  s.cursor = POINT{x, y};
  leaveIfElsewhere(nullptr, false);
  s.lastMouse = nullptr;
}

} // namespace bvwm

SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  Lock g(state().lock);
  BYTE b = state().keys[vk];
  return static_cast<SHORT>(((b & 0x80) ? 0xFF80 : 0) | (b & 0x01));
}

SHORT GetAsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  Lock g(state().lock);
  return (state().asyncKeys[vk] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

BOOL GetKeyboardState(BYTE* out) {
  if (!out) return FALSE;
  Lock g(state().lock);
  for (int i = 0; i < 256; ++i)
    out[i] = state().keys[i];
  return TRUE;
}

HKL GetKeyboardLayout(DWORD) {
  Lock g(state().lock);
  DWORD lang = state().layout;
  // Language in the low word, the device (same) in the high word.
  return reinterpret_cast<HKL>(static_cast<ULONG_PTR>(MAKELONG(lang, lang)));
}

UINT GetDoubleClickTime() {
  return 500;
}

namespace {
std::atomic<int> beeps{0};
} // namespace

int bvwm::beepsSounded() {
  return beeps.load();
}

BOOL MessageBeep(UINT) {
  beeps.fetch_add(1);
  if (auto bell = bvScreen().beep) bell();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  bvwm::setCursorPos(x, y);
  return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
    return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
  }
  BYTE keys[256];
  GetKeyboardState(keys);
  const UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  const LastKey& last = t_lastKey;
  const bool fromDisplay = last.typedKnown && last.msg.hwnd == msg->hwnd &&
                           last.msg.message == msg->message && last.msg.wParam == msg->wParam &&
                           last.msg.lParam == msg->lParam && last.msg.time == msg->time;
  if (fromDisplay) {
    // Enter, Backspace, Tab, Escape and Control with a key give their
    // control characters as on every layout; every other key types what
    // the display's layout and input method say it typed (a dead key
    // nothing, the key completing it the composed letter).
    const WPARAM vk = msg->wParam;
    const bool control = (keys[VK_CONTROL] & 0x80) != 0;
    if (control || vk == VK_RETURN || vk == VK_BACK || vk == VK_TAB || vk == VK_ESCAPE) {
      const int ch = bvwm::usCharOf(static_cast<int>(vk), keys);
      if (ch >= 0) PostMessageA(msg->hwnd, charMessage, static_cast<WPARAM>(ch), msg->lParam);
      return TRUE;
    }
    for (const char32_t c : last.typed) {
      if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue; // controls (Delete's DEL)
      if (c <= 0xFF)
        PostMessageA(msg->hwnd, charMessage, static_cast<WPARAM>(c), msg->lParam);
      else if (charMessage == WM_CHAR)
        // Beyond the code page: given as the character itself, for the
        // window to refuse audibly (a text control beeps) rather than
        // lose it without a sound.
        PostMessageA(msg->hwnd, WM_UNICHAR, static_cast<WPARAM>(c), msg->lParam);
    }
    return TRUE;
  }
  const int ch = bvwm::usCharOf(static_cast<int>(msg->wParam), keys);
  if (ch >= 0) PostMessageA(msg->hwnd, charMessage, static_cast<WPARAM>(ch), msg->lParam);
  return TRUE;
}

HWND WindowFromPoint(POINT pt) {
  State& s = state();
  Lock g(s.lock);
  HWND h = nullptr;
  LRESULT ht;
  if (!hitIn(s.topLevels, pt, g, &h, &ht)) return nullptr;
  return h;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  Lock g(state().lock);
  Window* p = find(parent);
  if (!p) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Client coordinates of the parent; only its own children, shown or not.
  RECT box = clientBox(p);
  if (!PtInRect(&box, pt)) return nullptr;
  for (HWND c : p->children) {
    Window* w = find(c);
    if (w && PtInRect(&w->rect, pt)) return c;
  }
  return parent;
}
