// Mouse and keyboard input. Injected events are hit-tested at once (with
// WM_NCHITTEST, where HTTRANSPARENT passes the point on to the window
// below), get their WM_SETCURSOR and, on a press in an inactive window,
// WM_MOUSEACTIVATE (on the window's own thread: at once when injected
// there, else when taken), and then wait in the input queue of the
// window's thread. Input for a window that is disabled when it is taken
// (a modal dialog came up meanwhile) is dropped, as Windows never gives a
// disabled window input. Key state (GetKeyState) follows the messages as
// they are retrieved, dropped ones too; GetAsyncKeyState follows the
// events as they happen.
#include <cstdlib>

#include "platform/kernel.h"
#include "platform/screen/screen.h"
#include "platform/user/input.h"
#include "platform/user/wm_state.h"

using namespace bvwm;

namespace {

// Answer of WM_NCHITTEST; windows of other threads are answered by the
// default procedure so that injection never waits for another thread.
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

// Deepest window under pt among a list of siblings, z-order first.
bool hitIn(const std::vector<HWND>& list, POINT pt, Lock& g, HWND* out, LRESULT* ht) {
  std::vector<HWND> copy = list;
  for (HWND h : copy) {
    Window* w = find(h);
    if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE) || !contains(w, pt)) continue;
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
DWORD mouseKeysOf(const BYTE* k) {
  DWORD mk = 0;
  if (k[VK_LBUTTON] & 0x80) mk |= MK_LBUTTON;
  if (k[VK_RBUTTON] & 0x80) mk |= MK_RBUTTON;
  if (k[VK_MBUTTON] & 0x80) mk |= MK_MBUTTON;
  if (k[VK_SHIFT] & 0x80) mk |= MK_SHIFT;
  if (k[VK_CONTROL] & 0x80) mk |= MK_CONTROL;
  return mk;
}

// As the keys are now, for an event happening now.
DWORD mouseKeys() {
  return mouseKeysOf(state().asyncKeys);
}

void queueInput(Window* w, UINT msg, WPARAM wp, LPARAM lp) {
  State& s = state();
  Queue* q = queueOf(w->thread);
  if (!q) return;
  q->input.push_back(MSG{w->hwnd, msg, wp, lp, now(), s.cursor});
  wakeQueue(q);
}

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
// under pt, looked for first in `at` (the top-level window the display or
// the queued message names) and then in the layer's stacking. A point on a
// disabled top-level window goes nowhere. `held`: a button is down.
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
    // a capture does, even before the layer has taken that press.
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

// A press queued by another thread asks its window about activation when
// it is taken, on the window's thread; this bit says so until then.
constexpr WPARAM kActivationDue = static_cast<WPARAM>(1) << 24;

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

LPARAM clientPoint(Window* w) {
  RECT c = screenClient(w);
  POINT p = state().cursor;
  return MAKELPARAM(p.x - c.left, p.y - c.top);
}

// Where a key goes: the focus, else the active window, which hears every
// key as a system key. A key is one anyway with Alt (the context bit) or as
// F10. Null when neither window is there.
Window* keyTarget(WPARAM vk, LPARAM lp, bool up, UINT* msg) {
  State& s = state();
  Window* w = find(s.focus);
  bool sys = (lp & (1 << 29)) || vk == VK_F10;
  if (!w) {
    w = find(s.active);
    sys = true;
  }
  *msg = sys ? (up ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (up ? WM_KEYUP : WM_KEYDOWN);
  return w;
}

// As keyTarget, for a window that hears the key with nothing focused or
// active (the one the display delivered it to).
Window* keyTargetOr(Window* fallback, WPARAM vk, LPARAM lp, bool up, UINT* msg) {
  Window* w = keyTarget(vk, lp, up, msg);
  if (w || !fallback) return w;
  *msg = up ? WM_SYSKEYUP : WM_SYSKEYDOWN;
  return fallback;
}

// The mouse keys of a message taken now: the buttons as the messages
// taken so far left them, with this message's own press or release.
WPARAM takenMouseKeys(UINT clientMsg) {
  WPARAM mk = mouseKeysOf(state().keys);
  switch (clientMsg) {
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK: mk |= MK_LBUTTON; break;
  case WM_RBUTTONDOWN:
  case WM_RBUTTONDBLCLK: mk |= MK_RBUTTON; break;
  case WM_MBUTTONDOWN:
  case WM_MBUTTONDBLCLK: mk |= MK_MBUTTON; break;
  case WM_LBUTTONUP: mk &= ~static_cast<WPARAM>(MK_LBUTTON); break;
  case WM_RBUTTONUP: mk &= ~static_cast<WPARAM>(MK_RBUTTON); break;
  case WM_MBUTTONUP: mk &= ~static_cast<WPARAM>(MK_MBUTTON); break;
  default: break;
  }
  return mk;
}

// A mouse message made over for the window it goes to when taken: a client
// message (a capture window hears everything so) or a frame message with
// the part hit. Left as it was when nothing differs.
void retarget(MSG* msg, Window* to, LRESULT ht) {
  const bool wasFrame = msg->message >= WM_NCMOUSEMOVE && msg->message <= WM_NCMBUTTONDBLCLK;
  UINT m = wasFrame ? msg->message - WM_NCMOUSEMOVE + WM_MOUSEMOVE : msg->message;
  const bool toClient = ht == HTCLIENT;
  if (to->hwnd == msg->hwnd && toClient == !wasFrame &&
      (toClient || msg->wParam == static_cast<WPARAM>(ht)))
    return;
  // A double click is one only for a window that asks for them; the frame
  // always takes them.
  const bool dbl = m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK;
  if (dbl && toClient && !(to->cls->style & CS_DBLCLKS)) m -= 2;
  msg->hwnd = to->hwnd;
  if (toClient) {
    RECT r = screenClient(to);
    if (wasFrame) msg->wParam = takenMouseKeys(m);
    msg->message = m;
    msg->lParam = MAKELPARAM(msg->pt.x - r.left, msg->pt.y - r.top);
  } else {
    msg->message = m - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    msg->wParam = static_cast<WPARAM>(ht);
    msg->lParam = MAKELPARAM(msg->pt.x, msg->pt.y);
  }
}

} // namespace

namespace bvwm {

void injectMouseMove(int x, int y, HWND at) {
  State& s = state();
  Lock g(s.lock);
  s.cursor = POINT{x, y};
  HWND h;
  LRESULT ht;
  const bool held = (mouseKeys() & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0;
  if (target(g, s.cursor, at, &h, &ht, held) != Hit::Window) {
    leaveIfElsewhere(nullptr, false);
    s.lastMouse = nullptr;
    return;
  }
  bool client = ht == HTCLIENT;
  leaveIfElsewhere(h, client);
  if (!s.capture) sendSetCursor(h, ht, WM_MOUSEMOVE, g);
  Window* w = find(h);
  if (!w) return;
  s.lastMouse = h;
  if (client)
    queueInput(w, WM_MOUSEMOVE, mouseKeys(), clientPoint(w));
  else
    queueInput(w, WM_NCMOUSEMOVE, static_cast<WPARAM>(ht), MAKELPARAM(x, y));
}

void injectMouseButton(int button, bool down, HWND at) {
  State& s = state();
  Lock g(s.lock);
  static const int vks[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
  static const UINT downs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  if (button < 0 || button > 2) return;
  s.asyncKeys[vks[button]] = down ? 0x80 : 0;
  HWND h;
  LRESULT ht;
  if (target(g, s.cursor, at, &h, &ht, !down) != Hit::Window) return;
  bool client = ht == HTCLIENT;
  UINT msg = downs[button] + (down ? 0 : 1);
  WPARAM due = 0;
  if (down) {
    // A press in an inactive window asks it whether to activate: now on
    // its own thread, else when its thread takes the press.
    Window* w = find(h);
    Window* top = topOf(w);
    if (top && top->thread != GetCurrentThreadId()) {
      due = kActivationDue;
    } else if (mouseActivate(g, h, ht, msg)) {
      return;
    }
    if (!s.capture) sendSetCursor(h, ht, msg, g);
    w = find(h);
    if (!w) return;
    // Double clicks: same button, window and place within the time.
    bool dbl = false;
    bool wants = !client || (w->cls->style & CS_DBLCLKS);
    if (wants && s.lastClickMsg == msg && s.lastClickWnd == h &&
        now() - s.lastClickTime <= GetDoubleClickTime() &&
        std::abs(s.cursor.x - s.lastClickPt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
        std::abs(s.cursor.y - s.lastClickPt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2) {
      dbl = true;
      s.lastClickMsg = 0;
    } else {
      s.lastClickMsg = msg;
      s.lastClickWnd = h;
      s.lastClickTime = now();
      s.lastClickPt = s.cursor;
    }
    if (dbl) msg += 2;
  }
  Window* w = find(h);
  if (!w) return;
  s.lastMouse = h;
  if (client)
    queueInput(w, msg, mouseKeys() | due, clientPoint(w));
  else
    queueInput(w, msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(ht) | due,
               MAKELPARAM(s.cursor.x, s.cursor.y));
}

void injectWheel(int delta, HWND at) {
  State& s = state();
  Lock g(s.lock);
  // The wheel turns what is under the pointer, as on an X desktop (the
  // capture window while one holds the mouse); the focus window hears it
  // when the pointer is over none of the layer's windows.
  HWND h;
  LRESULT ht;
  Window* w = nullptr;
  switch (target(g, s.cursor, at, &h, &ht)) {
  case Hit::Window: w = find(h); break;
  case Hit::Disabled: return;
  case Hit::Nothing:
    w = find(s.focus);
    if (!w) w = find(s.active);
    break;
  }
  if (!w) return;
  queueInput(w, WM_MOUSEWHEEL,
             MAKEWPARAM(mouseKeys(), static_cast<WORD>(static_cast<short>(delta))),
             MAKELPARAM(s.cursor.x, s.cursor.y));
}

void injectKey(int vk, bool down, HWND at) {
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
  UINT msg;
  Window* w = keyTargetOr(find(at), static_cast<WPARAM>(vk), static_cast<LPARAM>(lp), !down, &msg);
  if (!w) return;
  queueInput(w, msg, static_cast<WPARAM>(vk), static_cast<LPARAM>(lp));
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
  Lock g(state().lock);
  if (Window* w = find(hwnd)) queueInput(w, kScreenWork, what, 0);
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

bool inputRetrieved(MSG* msg) {
  State& s = state();
  Lock g(s.lock);
  // The mouse goes where it would go when the message is taken, not where
  // it would have gone when it happened: to the capture window, else to the
  // window under its point, in its client area or its frame (the menu bar),
  // looked for first in the top-level window it was queued for (which the
  // display may have named: the layer's stacking may not be the screen's).
  // A press handled late (the thread was busy) may have captured since, or
  // let go since, and the release and the moves queued after it follow; a
  // window that lets the mouse through (a tip over the control it
  // describes), which a display's reader thread could not ask, passes it on.
  const DWORD me = GetCurrentThreadId();
  const bool client = msg->message >= WM_MOUSEMOVE && msg->message <= WM_MBUTTONDBLCLK;
  const bool frame = msg->message >= WM_NCMOUSEMOVE && msg->message <= WM_NCMBUTTONDBLCLK;
  bool deliver = true, activate = false;
  if (client || frame) {
    activate = (msg->wParam & kActivationDue) != 0;
    msg->wParam &= ~kActivationDue;
    Window* to = nullptr;
    HWND under;
    LRESULT ht = HTCLIENT;
    if (s.capture) {
      to = find(s.capture);
    } else if (Window* w = find(msg->hwnd); w && w->thread == me) {
      Window* top = topOf(w);
      switch (target(g, msg->pt, top ? top->hwnd : nullptr, &under, &ht)) {
      case Hit::Window: to = find(under); break;
      case Hit::Disabled: deliver = false; break;
      case Hit::Nothing: break;
      }
    }
    if (to && to->thread == me) retarget(msg, to, ht);
  }
  const UINT km = msg->message;
  const bool key = km == WM_KEYDOWN || km == WM_KEYUP || km == WM_SYSKEYDOWN || km == WM_SYSKEYUP;
  if (key) {
    // Keys go to the focus as it is when they are taken, so that keys typed
    // while a new window was being shown and focused reach it, as on
    // Windows.
    UINT m;
    Window* to = keyTarget(msg->wParam, msg->lParam, km == WM_KEYUP || km == WM_SYSKEYUP, &m);
    if (to && to->thread == me) {
      msg->hwnd = to->hwnd;
      msg->message = m;
    }
  }
  // No input reaches a window that is disabled (or lies in one) by now.
  if (client || frame || key || msg->message == WM_MOUSEWHEEL) {
    Window* w = find(msg->hwnd);
    if (w && w->hwnd != s.capture && !enabledChain(w)) deliver = false;
  }
  BYTE* k = s.keys;
  switch (msg->message) {
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
    if (msg->wParam < 256) {
      if (msg->wParam == VK_CAPITAL && !(k[VK_CAPITAL] & 0x80)) k[VK_CAPITAL] ^= 0x01;
      k[msg->wParam] |= 0x80;
    }
    break;
  case WM_KEYUP:
  case WM_SYSKEYUP:
    if (msg->wParam < 256) k[msg->wParam] &= 0x01;
    break;
  default:
    if (msg->message >= WM_LBUTTONDOWN && msg->message <= WM_MBUTTONDBLCLK) {
      k[VK_LBUTTON] = (msg->wParam & MK_LBUTTON) ? 0x80 : 0;
      k[VK_RBUTTON] = (msg->wParam & MK_RBUTTON) ? 0x80 : 0;
      k[VK_MBUTTON] = (msg->wParam & MK_MBUTTON) ? 0x80 : 0;
    }
    break;
  }
  if (!deliver || !find(msg->hwnd)) return false;
  const UINT m = msg->message;
  const bool press = m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN ||
                     m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK ||
                     m == WM_NCLBUTTONDOWN || m == WM_NCRBUTTONDOWN || m == WM_NCMBUTTONDOWN ||
                     m == WM_NCLBUTTONDBLCLK || m == WM_NCRBUTTONDBLCLK || m == WM_NCMBUTTONDBLCLK;
  if (activate && press) {
    const bool onFrame = m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK;
    const LRESULT ht = onFrame ? static_cast<LRESULT>(msg->wParam) : HTCLIENT;
    if (mouseActivate(g, msg->hwnd, ht, onFrame ? m - WM_NCMOUSEMOVE + WM_MOUSEMOVE : m))
      return false;
  }
  return find(msg->hwnd) != nullptr;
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
  int ch = bvwm::usCharOf(static_cast<int>(msg->wParam), keys);
  if (ch >= 0)
    PostMessageA(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR,
                 static_cast<WPARAM>(ch), msg->lParam);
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
