// Window values: procedure (subclassing replaces it), styles, id, user data,
// extra bytes, text, menu; and the relations of the window tree.
#include <algorithm>
#include <cstring>

#include "platform/kernel.h"
#include "platform/user/wm_state.h"

using namespace bvwm;

namespace {

// Callers hold the state lock. The last error is set because many of these calls return 0 or null
// both for a failure and as a proper value.
Window* live(HWND hwnd) {
  Window* w = find(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

} // namespace

// The named negative indices select fields of the window; an index from 0 up is a byte offset into
// its extra bytes. A stored value may itself be 0, so only the last error tells a failure apart.
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  Lock g(state().lock);
  Window* w = live(hwnd);
  if (!w) return 0;
  switch (index) {
  case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
  // Passing through LONG extends the sign: a style with WS_POPUP, the top bit, comes out negative
  // where LONG_PTR has 64 bits.
  case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
  case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
  case GWL_ID: return w->id;
  case GWL_USERDATA: return w->userData;
  case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
  case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
  default:
    // The whole value must fit: with 8 extra bytes and a LONG_PTR of 8, only offset 0 is accepted.
    // memcpy is used since an offset need not be aligned.
    if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
      LONG_PTR v;
      std::memcpy(&v, w->extra.data() + index, sizeof v);
      return v;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
}

// Returns the value that was there before, with the same doubt about 0 as in GetWindowLongPtrA.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  Lock g(state().lock);
  Window* w = live(hwnd);
  if (!w) return 0;
  LONG_PTR old = 0;
  switch (index) {
  case GWL_WNDPROC:
    // Only the thread that owns the window may replace its procedure.
    if (w->thread != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
    old = reinterpret_cast<LONG_PTR>(w->proc);
    w->proc = reinterpret_cast<WNDPROC>(value);
    windowsChanged();
    return old;
  case GWL_STYLE: {
    old = static_cast<LONG>(w->style);
    // WS_VISIBLE and WS_DISABLED follow through the calls that own them;
    // the frame changes only at SWP_FRAMECHANGED, as on Windows.
    STYLESTRUCT ss{w->style, static_cast<DWORD>(value)};
    // The lock is released for each message. The WM_STYLECHANGING handler may edit ss.styleNew,
    // and that edited value is stored; it may also destroy the window, hence the new lookup after
    // locking again.
    g.unlock();
    SendMessageA(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(GWL_STYLE),
                 reinterpret_cast<LPARAM>(&ss));
    g.lock();
    if (!(w = find(hwnd))) return 0;
    w->style = ss.styleNew;
    layoutChanged();
    g.unlock();
    SendMessageA(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE),
                 reinterpret_cast<LPARAM>(&ss));
    return old;
  }
  case GWL_EXSTYLE: {
    old = static_cast<LONG>(w->exStyle);
    STYLESTRUCT ss{w->exStyle, static_cast<DWORD>(value)};
    g.unlock();
    SendMessageA(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(GWL_EXSTYLE),
                 reinterpret_cast<LPARAM>(&ss));
    g.lock();
    if (!(w = find(hwnd))) return 0;
    w->exStyle = ss.styleNew;
    g.unlock();
    SendMessageA(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(GWL_EXSTYLE),
                 reinterpret_cast<LPARAM>(&ss));
    return old;
  }
  case GWL_ID:
    old = w->id;
    w->id = value;
    return old;
  case GWL_USERDATA:
    old = w->userData;
    w->userData = value;
    return old;
  case GWL_HINSTANCE:
    old = reinterpret_cast<LONG_PTR>(w->instance);
    w->instance = reinterpret_cast<HINSTANCE>(value);
    return old;
  default:
    if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
      // The old bytes are copied out before they are overwritten.
      std::memcpy(&old, w->extra.data() + index, sizeof old);
      std::memcpy(w->extra.data() + index, &value, sizeof value);
      return old;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
}

// Extra bytes are tried first at 4 bytes wide, so the last 4 can be reached: with 12 extra bytes
// offset 8 works here, while a LONG_PTR of 8 bytes would not fit there.
LONG GetWindowLongA(HWND hwnd, int index) {
  Lock g(state().lock);
  Window* w = find(hwnd);
  // An offset into the extra bytes reads or writes those 4 bytes alone,
  // whatever follows them.
  if (w && index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG) <= w->extra.size()) {
    LONG v;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  // Unlocked because the wider call takes the lock itself. Its result is cut to 32 bits, so where
  // pointers have 64 the upper half of a procedure address is lost.
  g.unlock();
  return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

// The counterpart of GetWindowLongA, with the same 4-byte bound. Named indices, and offsets that
// do not fit, go on to SetWindowLongPtrA, which also sets the last error.
LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  Lock g(state().lock);
  Window* w = find(hwnd);
  // An offset into the extra bytes reads or writes those 4 bytes alone,
  // whatever follows them.
  if (w && index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG) <= w->extra.size()) {
    LONG old;
    std::memcpy(&old, w->extra.data() + index, sizeof old);
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
  }
  g.unlock();
  // Styles are 32-bit values: no sign extension into the upper half.
  if (index == GWL_STYLE || index == GWL_EXSTYLE)
    return static_cast<LONG>(
        SetWindowLongPtrA(hwnd, index, static_cast<LONG_PTR>(static_cast<DWORD>(value))));
  return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

// The text goes through WM_SETTEXT, so the window's procedure decides what is stored and whether
// the call succeeds.
BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buf, int size) {
  if (!buf || size <= 0) return 0;
  // Ended at once, so the caller has an empty string even if the handle is unknown or the
  // procedure writes nothing.
  buf[0] = 0;
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(
      SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buf)));
}

int GetWindowTextLengthA(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// A child window has no menu here, whatever its menu field holds.
HMENU GetMenu(HWND hwnd) {
  Lock g(state().lock);
  Window* w = find(hwnd);
  return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

// The former menu is neither destroyed nor returned, so a caller that still needs it must fetch it
// with GetMenu first. The lock is released before SetWindowPos, which sends messages;
// SWP_FRAMECHANGED makes it work out the client area again though the size stays.
BOOL SetMenu(HWND hwnd, HMENU menu) {
  {
    Lock g(state().lock);
    Window* w = live(hwnd);
    if (!w || (w->style & WS_CHILD)) return FALSE;
    w->menu = menu;
  }
  // The menu bar takes its row from the client area.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
  {
    Lock g(state().lock);
    if (!live(hwnd)) return FALSE;
  }
  refreshFrame(hwnd);
  return TRUE;
}

// ---- The window tree ----

HWND GetParent(HWND hwnd) {
  Lock g(state().lock);
  Window* w = live(hwnd);
  if (!w) return nullptr;
  // A child's parent; a popup's owner; nothing for an overlapped window.
  if (w->style & WS_CHILD) return w->parent;
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  Lock g(state().lock);
  Window* w = live(hwnd);
  if (!w) return nullptr;
  switch (flags) {
  case GA_PARENT: return w->parent ? w->parent : GetDesktopWindow();
  case GA_ROOT: return topOf(w)->hwnd;
  case GA_ROOTOWNER: {
    Window* t = topOf(w);
    // Climbs from owner to owner and stops at the last one that still exists.
    while (t->owner && find(t->owner))
      t = find(t->owner);
    return t->hwnd;
  }
  default: return nullptr;
  }
}

// The window keeps its place on the screen while its parent changes. Its style bits are left
// alone, so WS_CHILD is the caller's to set or clear.
HWND SetParent(HWND hwnd, HWND parent) {
  State& s = state();
  Lock g(s.lock);
  Window* w = live(hwnd);
  Window* np = parent ? live(parent) : nullptr;
  if (!w || (parent && !np)) return nullptr;
  // Walks up from the new parent. Meeting the window itself means that it is its own new parent or
  // an ancestor of it, and the tree would become a loop.
  for (Window* a = np; a; a = a->parent ? find(a->parent) : nullptr)
    if (a == w) {
      SetLastError(ERROR_INVALID_PARAMETER); // no cycles
      return nullptr;
    }
  HWND old = w->parent ? w->parent : GetDesktopWindow();
  // Read before the window is unlinked, as its screen position depends on the old parent.
  RECT sr = screenRect(w);
  unlink(w);
  w->parent = np ? parent : nullptr;
  if (np) {
    RECT pc = screenClient(np);
    // From screen to client coordinates of the new parent: a window at (150, 120) under a client
    // area starting at (100, 100) gets (50, 20).
    OffsetRect(&sr, -pc.left, -pc.top);
    np->children.insert(np->children.begin(), hwnd);
  } else {
    s.topLevels.insert(s.topLevels.begin(), hwnd);
    ensureSurface(w);
  }
  w->rect = sr;
  layoutChanged();
  // A former top-level window reports the desktop, so null is left to mean failure.
  return old;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  State& s = state();
  Lock g(s.lock);
  Window* w = live(hwnd);
  if (!w) return nullptr;
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (relation == GW_OWNER) return w->owner;
  const std::vector<HWND>* list = &s.topLevels;
  if (w->parent)
    if (Window* p = find(w->parent)) list = &p->children;
  if (list->empty()) return nullptr;
  // A window may be missing from the list, as the desktop is. The next and previous cases test for
  // that before they step.
  auto it = std::find(list->begin(), list->end(), hwnd);
  switch (relation) {
  case GW_HWNDFIRST: return list->front();
  case GW_HWNDLAST: return list->back();
  case GW_HWNDNEXT: return (it == list->end() || it + 1 == list->end()) ? nullptr : *(it + 1);
  case GW_HWNDPREV: return (it == list->begin() || it == list->end()) ? nullptr : *(it - 1);
  default: return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) {
  State& s = state();
  Lock g(s.lock);
  if (!hwnd) return s.topLevels.empty() ? nullptr : s.topLevels.front();
  Window* w = live(hwnd);
  return w && !w->children.empty() ? w->children.front() : nullptr;
}

// Made once, at the first call, as a static local. It is created like an ordinary popup and then
// taken out of topLevels, so stacking and walks over that list do not meet it.
HWND GetDesktopWindow() {
  // The desktop is a window of its own that the layer never lists.
  static HWND desk = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "#32769";
    RegisterClassA(&wc);
    HWND h = CreateWindowExA(0, "#32769", "", WS_POPUP, 0, 0, bvScreenWidth(), bvScreenHeight(),
                             nullptr, nullptr, nullptr, nullptr);
    Lock g(state().lock);
    auto& t = state().topLevels;
    t.erase(std::remove(t.begin(), t.end(), h), t.end());
    // It belongs to no thread: any thread may ask it, nothing is posted to it.
    if (Window* w = find(h)) w->thread = 0;
    return h;
  }();
  return desk;
}

// Searches direct children only, from the top of the stacking order down; if two share an id, the
// upper one is returned.
HWND GetDlgItem(HWND dialog, int id) {
  Lock g(state().lock);
  Window* w = live(dialog);
  if (!w) return nullptr;
  for (HWND h : w->children) {
    Window* c = find(h);
    if (c && c->id == id) return h;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  Lock g(state().lock);
  Window* w = live(hwnd);
  return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

// Collects the handles of all descendants under the lock and calls proc without it, so the
// callback is free to create, destroy or reorder windows.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  if (!proc) return FALSE;
  std::vector<HWND> all;
  {
    Lock g(state().lock);
    Window* w = live(parent);
    if (!w) return FALSE;
    // Pushed in reverse so that the first child is popped first, and each window comes before its
    // own children: A with child A1, then B, gives A, A1, B.
    std::vector<HWND> stack(w->children.rbegin(), w->children.rend());
    while (!stack.empty()) {
      HWND h = stack.back();
      stack.pop_back();
      all.push_back(h);
      if (Window* c = find(h)) stack.insert(stack.end(), c->children.rbegin(), c->children.rend());
    }
  }
  // Handles destroyed by an earlier callback are skipped. A callback returning FALSE ends the
  // walk, but the result is still TRUE.
  for (HWND h : all)
    if (IsWindow(h) && !proc(h, param)) break;
  return TRUE;
}
