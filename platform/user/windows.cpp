// Creating and destroying windows, in Windows' order of messages.
// Creation: WM_GETMINMAXINFO (top-level frames), WM_NCCREATE, WM_NCCALCSIZE,
// WM_CREATE, WM_SIZE, WM_MOVE, WM_PARENTNOTIFY to the parent, then the
// show when WS_VISIBLE was given. Destruction: owned windows first, then
// the window is hidden, gets WM_DESTROY before its children do, and
// WM_NCDESTROY after them; the handle is dead once the call returns.
#include <algorithm>
#include <cstring>

#include "platform/handles.h"
#include "platform/kernel.h"
#include "platform/standard_controls.h"
#include "platform/user/wm_state.h"

namespace bvwm {

// Removes a window from its parent's (or the top-level) z-order list.
void unlink(Window* w) {
  State& s = state();
  std::vector<HWND>* list = &s.topLevels;
  if (w->parent)
    if (Window* p = find(w->parent)) list = &p->children;
  list->erase(std::remove(list->begin(), list->end(), w->hwnd), list->end());
  layoutChanged();
}

// Timers, posted messages and state of a window going away.
void forgetWindow(HWND hwnd) {
  State& s = state();
  for (auto& q : s.queues) {
    auto& t = q->timers;
    t.erase(std::remove_if(t.begin(), t.end(), [hwnd](const Timer& x) { return x.hwnd == hwnd; }),
            t.end());
    auto drop = [hwnd](const MSG& m) { return m.hwnd == hwnd; };
    q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(), drop), q->posted.end());
    // Input not chosen yet has no window; keys stay: the key state follows
    // them (a Control let go in a window closed by its shortcut is let go
    // for the window that comes next).
    auto dropInput = [hwnd](const QueuedInput& e) {
      return e.chosen && e.msg.hwnd == hwnd &&
             (e.msg.message < WM_KEYFIRST || e.msg.message > WM_KEYLAST);
    };
    q->input.erase(std::remove_if(q->input.begin(), q->input.end(), dropInput), q->input.end());
  }
  if (s.focus == hwnd) s.focus = nullptr;
  if (s.active == hwnd) s.active = nullptr;
  if (s.capture == hwnd) s.capture = nullptr;
  if (s.tracking == hwnd) s.tracking = nullptr;
  if (s.lastMouse == hwnd) s.lastMouse = nullptr;
  if (s.lastClickWnd == hwnd) s.lastClickWnd = nullptr;
}

namespace {

LRESULT send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return SendMessageA(hwnd, msg, wp, lp);
}

void collectOwned(HWND owner, std::vector<HWND>* out) {
  State& s = state();
  for (HWND h : s.topLevels) {
    Window* w = find(h);
    if (w && w->owner == owner && !w->destroying) out->push_back(h);
  }
}

void sendDestroyTree(HWND hwnd) {
  send(hwnd, WM_DESTROY, 0, 0);
  std::vector<HWND> kids;
  {
    Lock g(state().lock);
    Window* w = find(hwnd);
    if (!w) return;
    kids = w->children;
  }
  for (HWND k : kids) {
    {
      Lock g(state().lock);
      Window* c = find(k);
      if (!c) continue;
      c->destroying = true;
    }
    sendDestroyTree(k);
  }
}

void finalDestroy(HWND hwnd) {
  std::vector<HWND> kids;
  {
    Lock g(state().lock);
    Window* w = find(hwnd);
    if (!w) return;
    kids = w->children;
  }
  for (HWND k : kids)
    finalDestroy(k);
  send(hwnd, WM_NCDESTROY, 0, 0);
  Lock g(state().lock);
  Window* w = find(hwnd);
  if (!w) return;
  // Children left over (created during WM_DESTROY) go silently.
  std::vector<HWND> rest = w->children;
  g.unlock();
  for (HWND k : rest)
    finalDestroy(k);
  g.lock();
  w = find(hwnd);
  if (!w) return;
  unlink(w);
  forgetWindow(hwnd);
  caretForget(hwnd);
  if (w->cls) --w->cls->windows;
  bool top = !w->parent;
  HDC own = w->ownDC;
  windowsChanged();
  bvHandleFree(hwnd);
  g.unlock();
  releaseWindowDC(own);
  if (top) screenWindowDestroyed(hwnd);
  delete w;
}

} // namespace

} // namespace bvwm

using namespace bvwm;

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE inst,
                     LPVOID param) {
  State& s = state();
  Lock g(s.lock);
  WindowClass* cls = findClass(className);
  // The standard control classes are registered when first asked for.
  if (!cls && bvRegisterStandardClass(className)) cls = findClass(className);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  Window* pw = nullptr;
  if (parent && parent != HWND_DESKTOP) {
    pw = find(parent);
    if (!pw || pw->destroying) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  if ((style & WS_CHILD) && !pw) {
    SetLastError(ERROR_INVALID_PARAMETER); // a child needs its parent
    return nullptr;
  }
  auto* w = new Window;
  w->cls = cls;
  w->proc = cls->proc;
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->instance = inst;
  w->thread = GetCurrentThreadId();
  w->extra.assign(static_cast<std::size_t>(cls->cbWndExtra), 0);
  if (title) w->text = title;
  if (style & WS_CHILD) {
    w->parent = parent;
    w->id = reinterpret_cast<LONG_PTR>(menuOrId);
  } else {
    // A top-level window's "parent" is its owner, always a top-level window.
    Window* o = pw;
    while (o && o->parent)
      o = find(o->parent);
    w->owner = o ? o->hwnd : nullptr;
    w->menu = menuOrId;
  }
  // Framed windows carry the raised outer edge, as Windows marks them.
  if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME) ||
      (exStyle & WS_EX_DLGMODALFRAME))
    w->exStyle |= WS_EX_WINDOWEDGE;
  // Default placement for overlapped windows.
  if (!(style & (WS_CHILD | WS_POPUP))) {
    if (x == CW_USEDEFAULT) x = y = 26;
    if (width == CW_USEDEFAULT) {
      width = bvScreenDefaultWidth();
      height = bvScreenDefaultHeight();
    }
  } else {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  }
  w->rect = placedRect(x, y, width, height);
  if (!w->parent) w->managed = managerFrame(w->style, w->exStyle, &w->wmFrame);
  w->normalRect = w->rect;
  HWND hwnd = static_cast<HWND>(bvHandleNew(BvHandleKind::Window, w));
  w->hwnd = hwnd;
  ++cls->windows;
  // A new child goes below its siblings, so z-order (and with it the Tab
  // order) follows creation; a new top-level window goes on top.
  if (w->parent) {
    pw->children.push_back(hwnd);
  } else {
    // Topmost windows stay above every other one.
    auto pos = s.topLevels.begin();
    if (!(exStyle & WS_EX_TOPMOST))
      while (pos != s.topLevels.end()) {
        Window* o = find(*pos);
        if (!o || !(o->exStyle & WS_EX_TOPMOST)) break;
        ++pos;
      }
    s.topLevels.insert(pos, hwnd);
  }
  layoutChanged();
  (void)myQueue();
  g.unlock();

  CREATESTRUCTA cs{
      param, inst,      menuOrId, parent, height, width, y, x, static_cast<LONG>(style),
      title, className, exStyle};
  if (!(style & WS_CHILD) && ((style & WS_THICKFRAME) || (style & WS_CAPTION) == WS_CAPTION)) {
    MINMAXINFO mmi{};
    mmi.ptMaxSize = POINT{GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
    mmi.ptMaxPosition = POINT{-GetSystemMetrics(SM_CXFRAME), -GetSystemMetrics(SM_CYFRAME)};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize =
        POINT{GetSystemMetrics(SM_CXSCREEN) + 12, GetSystemMetrics(SM_CYSCREEN) + 12};
    SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  }
  if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    finalDestroy(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  recalcClient(hwnd);
  if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  RECT rc{}, wr{};
  {
    Lock g2(s.lock);
    Window* me = find(hwnd);
    if (!me) return nullptr; // destroyed by its own WM_CREATE
    me->created = true;
    rc = me->client;
    wr = me->rect;
  }
  SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
  SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(wr.left + rc.left, wr.top + rc.top));
  if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY) && IsWindow(hwnd))
    SendMessageA(parent, WM_PARENTNOTIFY,
                 MAKEWPARAM(WM_CREATE, static_cast<WORD>(reinterpret_cast<ULONG_PTR>(menuOrId))),
                 reinterpret_cast<LPARAM>(hwnd));
  if ((style & WS_VISIBLE) && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
  if (style & WS_MAXIMIZE) ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  if (style & WS_MINIMIZE) ShowWindow(hwnd, SW_SHOWMINIMIZED);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  State& s = state();
  HWND parent = nullptr;
  UINT_PTR id = 0;
  bool notify = false;
  {
    Lock g(s.lock);
    Window* w = find(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (w->thread != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (w->destroying) return TRUE;
    w->destroying = true;
    parent = w->parent;
    id = static_cast<UINT_PTR>(w->id);
    notify = parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY);
  }
  // Owned windows go first, each wholly.
  std::vector<HWND> owned;
  {
    Lock g(s.lock);
    collectOwned(hwnd, &owned);
  }
  for (HWND o : owned)
    DestroyWindow(o);
  if (notify)
    SendMessageA(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<WORD>(id)),
                 reinterpret_cast<LPARAM>(hwnd));
  // Hidden without WM_SHOWWINDOW, focus and activation handed on.
  if (IsWindowVisible(hwnd))
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  releaseFocusFrom(hwnd);
  {
    Lock g(s.lock);
    if (s.capture && (s.capture == hwnd || IsChild(hwnd, s.capture))) {
      HWND old = s.capture;
      s.capture = nullptr;
      g.unlock();
      SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    }
  }
  sendDestroyTree(hwnd);
  finalDestroy(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  // The handle table answers without the lock (a freed handle never
  // matches), and the record is not read: the answer is as fresh as one
  // given under the lock, which may change the moment it is let go.
  return find(hwnd) ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  Lock g(state().lock);
  Window* w = find(hwnd);
  while (w && w->parent) {
    if (w->parent == parent) return TRUE;
    w = find(w->parent);
  }
  return FALSE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  Lock g(state().lock);
  Window* w = find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (processId) *processId = GetCurrentProcessId();
  return w->thread;
}
