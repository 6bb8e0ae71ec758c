// Cursors: the system's shared cursors and the application icon, loaded
// once and kept for the process, the current cursor and the pointer's
// position.
#include "platform/handles.h"
#include "platform/kernel.h"
#include "platform/user/icons.h"
#include "platform/user/wm_state.h"

using namespace bvwm;

namespace {

// A null handle means the cursor has not been asked for yet; LoadCursorA fills it and
// sharedHandles counts the filled ones.
struct StandardCursor {
  ULONG_PTR id;
  HCURSOR handle;
};

StandardCursor g_cursors[] = {{32512, nullptr}, {32513, nullptr}, {32514, nullptr},
                              {32515, nullptr}, {32516, nullptr}, {32642, nullptr},
                              {32643, nullptr}, {32644, nullptr}, {32645, nullptr},
                              {32646, nullptr}, {32648, nullptr}, {32649, nullptr}};
HICON g_appIcon = nullptr;
// Only its address is used, as the object behind the cursor and icon handles made here.
int g_marker;

} // namespace

HCURSOR LoadCursorA(HINSTANCE inst, LPCSTR name) {
  // The system's shared cursors only; module resources come with the
  // resource support.
  if (inst || !IS_INTRESOURCE(name)) return nullptr;
  Lock g(state().lock);
  for (StandardCursor& c : g_cursors)
    if (c.id == reinterpret_cast<ULONG_PTR>(name)) {
      // Made on the first request under the lock, so later loads of the same id return the same
      // handle.
      if (!c.handle) c.handle = static_cast<HCURSOR>(bvHandleNew(BvHandleKind::Cursor, &g_marker));
      return c.handle;
    }
  return nullptr;
}

HICON LoadIconA(HINSTANCE inst, LPCSTR name) {
  if (inst || name != IDI_APPLICATION) return nullptr;
  Lock g(state().lock);
  if (!g_appIcon) {
    g_appIcon = static_cast<HICON>(bvHandleNew(BvHandleKind::Icon, &g_marker));
    // Runs once, when the icon is created, so repeated loads do not register it again.
    bvIconRegisterShared(g_appIcon);
  }
  return g_appIcon;
}

// Counts only handles already made, and kind 0 means both kinds. With two cursors and the icon
// loaded, 0 gives 3, Cursor 2 and Icon 1.
std::size_t bvwm::sharedHandles(BvHandleKind kind) {
  Lock g(state().lock);
  std::size_t n = 0;
  bool all = static_cast<int>(kind) == 0;
  if (all || kind == BvHandleKind::Cursor)
    for (const StandardCursor& c : g_cursors)
      n += c.handle ? 1 : 0;
  if ((all || kind == BvHandleKind::Icon) && g_appIcon) ++n;
  return n;
}

// Reads the old cursor and stores the new under one lock, so concurrent callers each get the one
// they replaced. Null is stored like any other value.
HCURSOR SetCursor(HCURSOR cursor) {
  Lock g(state().lock);
  HCURSOR old = state().currentCursor;
  state().currentCursor = cursor;
  return old;
}

HCURSOR GetCursor() {
  Lock g(state().lock);
  return state().currentCursor;
}

BOOL GetCursorPos(LPPOINT pt) {
  if (!pt) return FALSE;
  Lock g(state().lock);
  *pt = state().cursor;
  return TRUE;
}
