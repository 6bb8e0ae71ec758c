// Cursors, icons, the topmost band and the tray icon of dialogs. The
// program's module carries no cursor or icon resources, so names of
// resources find nothing and the system's cursors and icon are used.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "toolkit/vok_attributes.h"
#include "toolkit/win/attr_internal.h"
#include "toolkit/win/resources_tray.h"

namespace {

// Turns attribute values into window state: cursor names become cursors, icon names become the
// window's large icon or its tray picture, and TOPMOST becomes a z-order band. The setters do
// nothing for an element without a window of its own. The Apply functions for cursor and icon read
// the inherited value back and pass it to the matching setter, so a value stored before mapping
// can take effect afterwards. Tray changes meet in vokwinNotifyIcon, where an icon must be added
// before it can be modified.
constexpr WPARAM kIconBig = 1;
// The shell finds a tray icon by window and id together, so one fixed id is enough to give each
// dialog its own icon.
constexpr UINT kTrayId = 1000;
constexpr UINT kTrayMessage = 0x466;

HINSTANCE module() {
  return GetModuleHandleA(nullptr);
}

bool mappedDialog(VokElement* e) {
  return vokwinIs(e, vokTypeDialog) && vokwinOwnWindow(e);
}

// The icon a name gives: a module resource of that name, else one made
// from the image element of that name (cached on the image), else none.
HICON iconOfName(const char* name, HWND window) {
  return static_cast<HICON>(vokwinImageToCursorOrIcon(name, window, "ICON"));
}

} // namespace

HCURSOR vokwinCursorOfName(const char* value, HWND window) {
  static const struct {
    const char* name;
    LPCSTR system;
  } kCursors[] = {
      {"ARROW", IDC_ARROW},        {"TEXT", IDC_IBEAM},         {"BUSY", IDC_WAIT},
      {"CROSS", IDC_CROSS},        {"RESIZE_N", IDC_SIZENS},    {"RESIZE_S", IDC_SIZENS},
      {"RESIZE_E", IDC_SIZEWE},    {"RESIZE_W", IDC_SIZEWE},    {"RESIZE_NW", IDC_SIZENWSE},
      {"RESIZE_SE", IDC_SIZENWSE}, {"RESIZE_NE", IDC_SIZENESW}, {"RESIZE_SW", IDC_SIZENESW},
      {"MOVE", IDC_SIZEALL},
  };
  // These values ask for no cursor and must leave before the lookups, or they would end at the
  // arrow fallback.
  if (!value || strcmp(value, "NULL") == 0 || strcmp(value, "NONE") == 0) return nullptr;
  for (const auto& c : kCursors)
    if (strcmp(value, c.name) == 0) return LoadCursorA(nullptr, c.system);
  if (strcmp(value, "PEN") == 0) return LoadCursorA(module(), "CURSOR_PEN");
  if (strcmp(value, "HAND") == 0) return LoadCursorA(module(), "CURSOR_HAND");
  if (strcmp(value, "VOK") == 0) return LoadCursorA(module(), "CURSOR_VOK");
  // The order decides which wins: a module resource hides an image element of the same name, and a
  // name neither knows gives the arrow.
  if (HCURSOR own = LoadCursorA(module(), value)) return own;
  if (HANDLE made = vokwinImageToCursorOrIcon(value, window, "CURSOR"))
    return static_cast<HCURSOR>(made);
  return LoadCursorA(nullptr, IDC_ARROW);
}

void vokwinSetClassCursor(HWND window, HCURSOR cursor) {
  if (!window) return;
  // The system puts the class cursor back as the mouse moves, so SetCursor alone would not last;
  // it only makes the change visible at once.
  SetClassLongPtrA(window, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
  if (!IsIconic(window)) SetCursor(cursor);
}

void vokwinSetCursor(VokElement* e, const char*, const char* value) {
  // A null value keeps the present cursor, while "NONE" passes on and removes it.
  if (!value || (!vokwinIs(e, vokTypeDialog) && !vokwinIs(e, vokTypeCanvas))) return;
  HWND w = vokwinOwnWindow(e);
  if (w) vokwinSetClassCursor(w, vokwinCursorOfName(value, w));
}

void vokwinApplyCursor(VokElement* e) {
  const char* value = e ? VokGetAttributeInherited(e, "CURSOR") : nullptr;
  if (value) vokwinSetCursor(e, "CURSOR", value);
}

void vokwinSetIcon(VokElement* e, const char*, const char* value) {
  if (!mappedDialog(e)) return;
  HWND w = vokwinOwnWindow(e);
  HICON icon = nullptr;
  if (value) {
    icon = iconOfName(value, w);
    // An unknown name falls back to the system's application icon; a null value skips this and
    // clears the window's icon.
    if (!icon) icon = LoadIconA(nullptr, IDI_APPLICATION);
  }
  SendMessageA(w, WM_SETICON, kIconBig, reinterpret_cast<LPARAM>(icon));
  if (IsIconic(w))
    RedrawWindow(w, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW);
}

void vokwinApplyIcon(VokElement* e) {
  const char* value = e ? VokGetAttributeInherited(e, "ICON") : nullptr;
  if (value) vokwinSetIcon(e, "ICON", value);
}

void vokwinSetTopMost(VokElement* e, const char*, const char*) {
  if (!mappedDialog(e)) return;
  // The band comes from the stored attribute and not from the value argument, which is why
  // vokwinApplyTopMost can pass null.
  HWND band = vokwinYesOn(e, "TOPMOST") ? HWND_TOPMOST : HWND_NOTOPMOST;
  SetWindowPos(vokwinOwnWindow(e), band, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void vokwinApplyTopMost(VokElement* e) {
  if (e) vokwinSetTopMost(e, "TOPMOST", nullptr);
}

int vokwinNotifyIcon(HWND window, int operation, HICON icon, const char* tip) {
  NOTIFYICONDATAA data;
  memset(&data, 0, sizeof data);
  data.cbSize = VOKWIN_NOTIFYICON_SIZE;
  data.hWnd = window;
  data.uID = kTrayId;
  // NIM_DELETE matches neither branch, since window and id are all it needs.
  if (operation == NIM_ADD) {
    data.uFlags = NIF_MESSAGE;
    data.uCallbackMessage = kTrayMessage;
  } else if (operation == NIM_MODIFY) {
    // A part without its flag stays as it is in the shell, so the tip and the picture can be
    // changed separately by passing null for the other.
    if (icon) {
      data.uFlags |= NIF_ICON;
      data.hIcon = icon;
    }
    if (tip) {
      data.uFlags |= NIF_TIP;
      snprintf(data.szTip, sizeof data.szTip, "%s", tip);
    }
  }
  return Shell_NotifyIconA(static_cast<DWORD>(operation), &data) ? 1 : 0;
}

void vokwinSetTray(VokElement* e, const char*, const char* value) {
  if (!mappedDialog(e)) return;
  bool add = vokIsExactlyYes(value);
  HWND w = vokwinOwnWindow(e);
  vokwinNotifyIcon(w, add ? NIM_ADD : NIM_DELETE, nullptr, nullptr);
  if (!add) return;
  // An icon added after its picture and tip were set shows them at once.
  const char* image = VokGetAttribute(e, "TRAYIMAGE");
  const char* tip = VokGetAttribute(e, "TRAYTIP");
  if (image || tip) vokwinNotifyIcon(w, NIM_MODIFY, iconOfName(image, w), tip);
}

void vokwinSetTrayTip(VokElement* e, const char*, const char* value) {
  if (mappedDialog(e)) vokwinNotifyIcon(vokwinOwnWindow(e), NIM_MODIFY, nullptr, value);
}

void vokwinSetTrayImage(VokElement* e, const char*, const char* value) {
  if (!mappedDialog(e)) return;
  HWND w = vokwinOwnWindow(e);
  vokwinNotifyIcon(w, NIM_MODIFY, iconOfName(value, w), nullptr);
}
