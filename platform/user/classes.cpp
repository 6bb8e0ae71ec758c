// Window classes: registered by name (compared without case) or found by
// atom, with their styles, procedure, cursor and background. A class with
// live windows cannot be unregistered.
#include <cstring>
#include <strings.h>

#include "platform/kernel.h"
#include "platform/standard_controls.h"
#include "platform/user/wm_state.h"

namespace bvwm {

// Takes no lock itself: callers here hold the state lock, and the pointer stays good only while
// the class is registered, since the list owns it. A null name finds nothing.
WindowClass* findClass(LPCSTR name) {
  State& s = state();
  if (!name) return nullptr;
  // An atom arrives as a small integer in the pointer, so this test must come before the name is
  // read as text. MAKEINTATOM(5), for example, is compared with each class's atom as 5.
  if (IS_INTRESOURCE(name)) {
    ATOM a = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    for (auto& c : s.classes)
      if (c->atom == a) return c.get();
    return nullptr;
  }
  for (auto& c : s.classes)
    if (strcasecmp(c->name.c_str(), name) == 0) return c.get();
  return nullptr;
}

} // namespace bvwm

using namespace bvwm;

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  // The order matters: the name is tested for being an atom before its first character is read.
  // Extra window bytes may be 0 to 40960, so 40961 is refused.
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName ||
      wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 40 ||
      wc->cbWndExtra > 40 * 1024) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  State& s = state();
  Lock g(s.lock);
  // The lock is held from this check to the push_back, so two threads cannot both add the same
  // name. "EDIT" is refused once "Edit" exists.
  if (findClass(wc->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_unique<WindowClass>();
  c->name = wc->lpszClassName;
  c->atom = s.nextAtom++;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->cbClsExtra = wc->cbClsExtra;
  c->cbWndExtra = wc->cbWndExtra;
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  // A menu given by resource id is not recorded here, and GetClassInfoA gives a null menu name
  // when menuName is empty.
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c->menuName = wc->lpszMenuName;
  // Read now because the move on the next line leaves c null.
  ATOM atom = c->atom;
  s.classes.push_back(std::move(c));
  return atom;
}

// Widens the older structure with a null small icon and leaves the other checks to
// RegisterClassExA. Null is tested here because the fields are read first.
ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXA ex{sizeof(WNDCLASSEXA), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                 wc->cbWndExtra,      wc->hInstance,    wc->hIcon,         wc->hCursor,
                 wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassExA(&ex);
}

BOOL UnregisterClassA(LPCSTR name, HINSTANCE) {
  State& s = state();
  Lock g(s.lock);
  WindowClass* c = findClass(name);
  if (!c) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  // Windows reach their class through their cls pointer, which would dangle if the class were
  // erased under them.
  if (c->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  // Saved before the erase, which destroys the class that c points to.
  HBRUSH brush = c->background;
  for (auto it = s.classes.begin(); it != s.classes.end(); ++it)
    if (it->get() == c) {
      s.classes.erase(it);
      break;
    }
  // Once the class is out of the list, the brush is deleted without holding the lock.
  g.unlock();
  // The class owns a real background brush (not a colour index + 1).
  if (reinterpret_cast<ULONG_PTR>(brush) > 0xFFFF) bvDeleteClassBrush(brush);
  return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR name, WNDCLASSA* out) {
  State& s = state();
  Lock g(s.lock);
  WindowClass* c = findClass(name);
  // A standard class is registered on first demand, so a miss is looked up a second time before it
  // counts as a failure.
  if (!c && bvRegisterStandardClass(name)) c = findClass(name);
  if (!c || !out) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  out->style = c->style;
  out->lpfnWndProc = c->proc;
  out->cbClsExtra = c->cbClsExtra;
  out->cbWndExtra = c->cbWndExtra;
  out->hInstance = c->instance;
  out->hIcon = c->icon;
  out->hCursor = c->cursor;
  out->hbrBackground = c->background;
  // Both strings point into the class's own storage, so the caller must not free them or use them
  // after the class is unregistered.
  out->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
  out->lpszClassName = c->name.c_str();
  return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buf, int size) {
  State& s = state();
  Lock g(s.lock);
  Window* w = find(hwnd);
  if (!w || !buf || size <= 0) {
    SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // A long name is cut to leave room for the terminator: "Button" with size 4 gives "But" and
  // returns 3. Size 1 gives an empty string and returns 0.
  std::size_t n = w->cls->name.size();
  if (n > static_cast<std::size_t>(size - 1)) n = static_cast<std::size_t>(size - 1);
  std::memcpy(buf, w->cls->name.data(), n);
  buf[n] = 0;
  return static_cast<int>(n);
}

// Zero can also be a field's real value, such as a null cursor, and success does not reset the
// last error.
ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
  State& s = state();
  Lock g(s.lock);
  Window* w = find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  WindowClass* c = w->cls;
  switch (index) {
  case GCL_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c->background);
  case GCL_HCURSOR: return reinterpret_cast<ULONG_PTR>(c->cursor);
  case GCL_HICON: return reinterpret_cast<ULONG_PTR>(c->icon);
  case GCL_WNDPROC: return reinterpret_cast<ULONG_PTR>(c->proc);
  case GCL_STYLE: return c->style;
  default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
}

// Changes the class itself, so other windows of that class share the new value. A replaced brush
// is returned, not deleted; the new one is what UnregisterClassA will delete.
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  State& s = state();
  Lock g(s.lock);
  Window* w = find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  WindowClass* c = w->cls;
  ULONG_PTR old = 0;
  switch (index) {
  case GCL_HBRBACKGROUND:
    old = reinterpret_cast<ULONG_PTR>(c->background);
    c->background = reinterpret_cast<HBRUSH>(value);
    break;
  case GCL_HCURSOR:
    old = reinterpret_cast<ULONG_PTR>(c->cursor);
    c->cursor = reinterpret_cast<HCURSOR>(value);
    break;
  case GCL_HICON:
    old = reinterpret_cast<ULONG_PTR>(c->icon);
    c->icon = reinterpret_cast<HICON>(value);
    break;
  case GCL_WNDPROC:
    old = reinterpret_cast<ULONG_PTR>(c->proc);
    c->proc = reinterpret_cast<WNDPROC>(value);
    break;
  case GCL_STYLE:
    old = c->style;
    c->style = static_cast<UINT>(value);
    break;
  default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
  return old;
}

// Keeps the low 32 bits only, so where pointers are 64 bits wide, handles and procedures need the
// Ptr form.
DWORD GetClassLongA(HWND hwnd, int index) {
  return static_cast<DWORD>(GetClassLongPtrA(hwnd, index));
}
DWORD SetClassLongA(HWND hwnd, int index, LONG value) {
  return static_cast<DWORD>(SetClassLongPtrA(hwnd, index, value));
}
