// The dialog window procedure and the routines every procedure of the
// driver uses to raise callbacks: ending the current loop, focus, mouse
// entry and exit, control colours, dropped files and the menu callbacks.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/vok_attributes.h"
#include "toolkit/win/driver.h"

HWND vokwinLastWindow = nullptr;
// One flag for the whole process, not one per element. It is 1 between an enter and the next
// leave, which lets vokwinEnterLeave report the entry once although it is called for each mouse
// move.
int vokwinInside = 0;
int vokwinCapture = 0;

namespace {

// Message by which the tray icon reports to its dialog. Its lParam holds the mouse message, which
// trayClick translates.
constexpr UINT kTrayMessage = 0x466;

// MENU holds the name of an element, not the element. A name that belongs to something other than
// a menu counts as no menu.
VokElement* menuOf(VokElement* element) {
  const char* name = VokGetAttribute(element, "MENU");
  VokElement* menu = name ? VokFindByName(name) : nullptr;
  return menu && menu->type == vokTypeMenu ? menu : nullptr;
}

void showCallback(HWND window, VokElement* dialog, int code) {
  VokFunction f = vokwinCallback(dialog, "SHOW_CB");
  if (f && vokFnAs<VokIntCb>(f)(dialog, code) == VOK_CLOSE) vokwinEndLoop(window);
}

// Raises SHOW_CB when the dialog is minimised (code 2) or comes back (code 1), and lays the dialog
// out for other size changes. VOKWIN_MINIMIZE_STATE marks the time between the two, so an ordinary
// resize raises no SHOW_CB.
void onSize(HWND window, VokElement* dialog, WPARAM kind, LPARAM lp) {
  const char* guard = VokGetAttribute(dialog, "VOKWIN_NOT_WM_SIZE");
  // Lets other code change the window's size without this handler answering with a layout of its
  // own.
  if (vokIsExactlyYes(guard)) return;
  bool minimised = VokGetAttributeLocal(dialog, "VOKWIN_MINIMIZE_STATE") != nullptr;
  if (kind == SIZE_MINIMIZED) {
    showCallback(window, dialog, 2);
    VokSetAttributeRaw(dialog, "VOKWIN_MINIMIZE_STATE", "YES");
    return;
  }
  if (minimised && (kind == SIZE_MAXIMIZED || kind == SIZE_RESTORED)) {
    showCallback(window, dialog, 1);
    VokSetAttributeRaw(dialog, "VOKWIN_MINIMIZE_STATE", nullptr);
    // A plain restore brings back the earlier size, so the layout still fits. Coming back
    // maximised gives a new size and goes on to the layout.
    if (kind == SIZE_RESTORED) return;
  }
  vokwinDialogResized(dialog, LOWORD(lp), HIWORD(lp));
}

// A dialog that may not shrink is never made smaller than its contents
// need; the window manager is told so too.
void minimumSize(HWND window, VokElement* dialog, MINMAXINFO* info) {
  const char* shrink = VokGetAttribute(dialog, "SHRINK");
  VokElement* child = dialog->firstChild;
  if (!info || vokIsExactlyYes(shrink) || !child || child->naturalWidth <= 0 ||
      child->naturalHeight <= 0)
    return;
  // The natural size is that of the client area, while the limit is for the whole window. The
  // adjustment moves left and top below zero, so the width is right minus left: 200 with 8 added
  // on each side runs from -8 to 208 and gives 216.
  RECT r{0, 0, child->naturalWidth, child->naturalHeight};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)),
                     GetMenu(window) != nullptr,
                     static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
  // The limit is only raised, so a larger minimum already set by Windows stands.
  if (r.right - r.left > info->ptMinTrackSize.x) info->ptMinTrackSize.x = r.right - r.left;
  if (r.bottom - r.top > info->ptMinTrackSize.y) info->ptMinTrackSize.y = r.bottom - r.top;
}

// CLOSE_CB decides first. VOK_IGNORE keeps the dialog open and VOK_CLOSE ends the loop. With
// another result or no callback, a running modal loop is ended, while a modeless dialog is merely
// hidden and the program goes on.
void closeRequest(HWND window, VokElement* dialog) {
  VokFunction f = vokwinCallback(dialog, "CLOSE_CB");
  if (f) {
    int r = vokFnAs<VokElementCb>(f)(dialog);
    if (r == VOK_IGNORE) return;
    if (r == VOK_CLOSE) {
      vokwinEndLoop(window);
      return;
    }
  }
  if (vokwinModalActive())
    vokwinEndLoop(window);
  else
    VokHide(dialog);
}

void highlight(HWND window, VokElement* dialog, WPARAM wp, LPARAM lp) {
  UINT flags = HIWORD(wp);
  // The menu's closing carries flags 0xFFFF and no menu: nothing to raise.
  if (flags == 0xFFFF) return;
  VokElement* entry = nullptr;
  // For an entry that opens a popup the low word is its position in the menu, not an id, so the
  // submenu's handle is fetched and its element searched for.
  if (flags & (MF_POPUP | MF_SYSMENU)) {
    HMENU native = reinterpret_cast<HMENU>(lp);
    HMENU sub = native ? GetSubMenu(native, LOWORD(wp)) : nullptr;
    VokElement* menu = menuOf(dialog);
    entry = sub && menu ? vokwinFindMenuItem(menu, sub) : nullptr;
  } else {
    entry = vokwinElementOfId(LOWORD(wp));
  }
  if (vokwinHighlight(entry) == VOK_CLOSE) vokwinEndLoop(window);
}

// Translates the mouse message into button, pressed and double-click values. A double click has
// pressed 0 and dbl 1: on the left button it is reported as 1, 0, 1. Messages not in the table,
// such as moves, are ignored.
void trayClick(VokElement* dialog, LPARAM lp) {
  struct Row {
    UINT message;
    int button, pressed, dbl;
  };
  static const Row rows[] = {
      {WM_LBUTTONDOWN, 1, 1, 0}, {WM_LBUTTONUP, 1, 0, 0}, {WM_LBUTTONDBLCLK, 1, 0, 1},
      {WM_MBUTTONDOWN, 2, 1, 0}, {WM_MBUTTONUP, 2, 0, 0}, {WM_MBUTTONDBLCLK, 2, 0, 1},
      {WM_RBUTTONDOWN, 3, 1, 0}, {WM_RBUTTONUP, 3, 0, 0}, {WM_RBUTTONDBLCLK, 3, 0, 1},
  };
  for (const Row& r : rows)
    if (static_cast<UINT>(lp) == r.message) {
      vokwinTrayClick(dialog, r.button, r.pressed, r.dbl);
      return;
    }
}

} // namespace

// Works in two steps: the attribute holds the name under which a function was registered, and that
// name is then looked up. The result is null for a null element, an unset attribute or an
// unregistered name, so callers test it before calling.
VokFunction vokwinCallback(VokElement* element, const char* name) {
  const char* value = element ? VokGetAttribute(element, name) : nullptr;
  return value ? VokFindFunction(value) : nullptr;
}

// Searches by comparing addresses and does not look inside the element sought. It can therefore be
// asked about a pointer whose element may already be destroyed.
int vokwinInTree(VokElement* root, VokElement* element) {
  if (!root || !element) return 0;
  if (root == element) return 1;
  for (VokElement* c = root->firstChild; c; c = c->brother)
    if (vokwinInTree(c, element)) return 1;
  return 0;
}

VokElement* vokwinLastFocus(VokElement* dialog) {
  auto* last = reinterpret_cast<VokElement*>(
      const_cast<char*>(VokGetAttributeLocal(dialog, "LASTFOCUS_VOKWIN")));
  if (!last) return nullptr;
  // The element may have been destroyed since: only one still in the
  // dialog's tree counts, and a stale one is forgotten.
  if (!vokwinInTree(dialog, last)) {
    VokSetAttributeRaw(dialog, "LASTFOCUS_VOKWIN", nullptr);
    return nullptr;
  }
  return last;
}

// These messages can arrive while the window is being created, before it is tied to its element.
// WM_GETMINMAXINFO also comes later in a window's life, which is why vokwinDialogProc handles it
// ahead of this test.
int vokwinIsCreationMessage(UINT message) {
  return message == WM_CREATE || message == WM_GETMINMAXINFO || message == WM_NCCREATE;
}

// Ends the current loop and hides the dialog the window belongs to. The quit is only posted, so
// the rest of this routine and its callers still run before the loop sees it. A null window, as
// from vokwinCallIdle, still ends the loop.
void vokwinEndLoop(HWND window) {
  VokElement* element = window ? VokElementOfWindow(window) : nullptr;
  VokElement* dialog = element ? VokDialogOf(element) : nullptr;
  // Must be asked before the pop below, which may take this very dialog off the modal list and
  // make a popup look modeless.
  bool popup = vokwinModalHas(dialog) != 0;
  if (vokwinModalActive()) vokwinModalPop();
  PostQuitMessage(0);
  HWND dw = vokwinWindowOf(dialog);
  if (dw && IsWindowVisible(dw)) {
    // A modeless dialog hidden here is shown no more: the count follows,
    // or the main loop would wait for it for ever. A popup's count is
    // taken off when its loop returns.
    if (!popup && vokwinShownListHas(dialog)) vokwinShownCountDown();
    ShowWindow(dw, SW_HIDE);
  }
}

int vokwinCallAction(HWND window, VokElement* element) {
  VokFunction f = vokwinCallback(element, "ACTION");
  if (!f) return VOK_DEFAULT;
  int r = vokFnAs<VokElementCb>(f)(element);
  if (r == VOK_CLOSE) vokwinEndLoop(window);
  return r;
}

// The idle function is registered under a fixed name and belongs to no element, so there is no
// window to hand on when it asks to close.
int vokwinCallIdle(void) {
  VokFunction f = VokFindFunction("vok-idle");
  if (!f) return VOK_DEFAULT;
  int r = vokFnAs<VokIdleCb>(f)();
  if (r == VOK_CLOSE) vokwinEndLoop(nullptr);
  return r;
}

void vokwinGotFocus(VokElement* element) {
  VokFunction f = vokwinCallback(element, "GETFOCUS_CB");
  if (f) vokFnAs<VokElementCb>(f)(element);
  // Remembers the control for vokwinLastFocus. The dialog's own focus is not recorded, or it would
  // overwrite the control that is to get the focus back.
  if (element && element->type != vokTypeDialog) {
    VokElement* dialog = VokDialogOf(element);
    if (dialog) VokSetAttributeRaw(dialog, "LASTFOCUS_VOKWIN", element);
  }
}

void vokwinLostFocus(VokElement* element) {
  VokFunction f = vokwinCallback(element, "KILLFOCUS_CB");
  if (f) vokFnAs<VokIntCb>(f)(element, 0);
}

// Asks Windows for one leave or hover message. The request is used up when that message comes, so
// it has to be made again for the next one.
BOOL vokwinTrackMouse(HWND window, int hover) {
  TRACKMOUSEEVENT tme{};
  tme.cbSize = sizeof(tme);
  tme.dwFlags = hover ? TME_HOVER : TME_LEAVE;
  tme.hwndTrack = window;
  tme.dwHoverTime = 1;
  return TrackMouseEvent(&tme);
}

void vokwinEnterLeave(VokElement* element, int entering) {
  if (!element) return;
  VokFunction f = nullptr;
  if (entering) {
    // Renewed on each move, even when the entry is already reported. Without it no WM_MOUSELEAVE
    // would come and vokwinInside would stay at 1.
    vokwinTrackMouse(vokwinWindowOf(element), 0);
    if (vokwinInside) return;
    f = vokwinCallback(element, "ENTERWINDOW_CB");
    vokwinInside = 1;
  } else {
    f = vokwinCallback(element, "LEAVEWINDOW_CB");
    vokwinInside = 0;
  }
  if (f && vokFnAs<VokElementCb>(f)(element) == VOK_CLOSE) vokwinEndLoop(vokwinWindowOf(element));
}

HBRUSH vokwinControlColor(HWND window, HWND control, HDC dc) {
  VokElement* element = VokElementOfWindow(control);
  if (!element) return nullptr;
  COLORREF colour;
  if (vokwinGetColorRef(element, "FGCOLOR", &colour)) SetTextColor(dc, colour);
  if (!vokwinGetColorRef(element, "BGCOLOR", &colour)) return nullptr;
  HBRUSH brush = vokwinBrushFor(colour);
  if (!brush) return nullptr;
  // Text is drawn on its own background colour, which must match the brush or the letters would
  // stand in differently coloured boxes.
  SetBkColor(dc, colour);
  // The cached brushes are solid: their origin does not matter.
  (void)window;
  return brush;
}

// Raises DROPFILES_CB once per file, with the number of files still to come: three files give 2, 1
// and 0. A result other than VOK_DEFAULT skips the rest. The exits from the loop are breaks, so
// the drop handle is still released at the end.
void vokwinDropFiles(HDROP drop, VokElement* element) {
  UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
  POINT pt{0, 0};
  DragQueryPoint(drop, &pt);
  for (UINT i = 0; i < count; ++i) {
    VokFunction f = vokwinCallback(element, "DROPFILES_CB");
    if (!f) break;
    // The length leaves out the closing zero, hence the extra byte below.
    UINT length = DragQueryFileA(drop, i, nullptr, 0);
    char* name = static_cast<char*>(malloc(length + 1));
    if (!name) break;
    DragQueryFileA(drop, i, name, length + 1);
    int r = vokFnAs<VokDropFilesCb>(f)(element, name, static_cast<int>(count - i - 1), pt.x, pt.y);
    // The name lives only for the call, so a callback that needs it later must copy it.
    free(name);
    if (r != VOK_DEFAULT) break;
  }
  DragFinish(drop);
}

// Finds the submenu element that owns a native menu handle. Menus are searched child by child, and
// a submenu is compared itself before the menu beneath it is searched. Plain items end the search
// with null.
VokElement* vokwinFindMenuItem(VokElement* menu, HMENU native) {
  if (!menu || !native) return nullptr;
  if (menu->type == vokTypeMenu) {
    for (VokElement* c = menu->firstChild; c; c = c->brother)
      if (VokElement* r = vokwinFindMenuItem(c, native)) return r;
    return nullptr;
  }
  if (menu->type == vokTypeSubmenu) {
    if (menu->native == native) return menu;
    return vokwinFindMenuItem(menu->firstChild, native);
  }
  return nullptr;
}

void vokwinMenuCallback(HWND window, HMENU native, const char* callback) {
  VokElement* element = VokElementOfWindow(window);
  VokElement* menu = element ? menuOf(element) : nullptr;
  VokElement* submenu = vokwinFindMenuItem(menu, native);
  VokFunction f = submenu ? vokwinCallback(submenu, callback) : nullptr;
  if (f) vokFnAs<VokElementCb>(f)(submenu);
}

// Hands VOK_CLOSE back instead of ending the loop itself, since it has no window. The caller,
// highlight, does that.
int vokwinHighlight(VokElement* element) {
  if (!element || element->type != vokTypeItem) return VOK_DEFAULT;
  VokFunction f = vokwinCallback(element, "HIGHLIGHT_CB");
  if (f && vokFnAs<VokElementCb>(f)(element) == VOK_CLOSE) return VOK_CLOSE;
  return VOK_DEFAULT;
}

void vokwinTrayClick(VokElement* dialog, int button, int pressed, int doubleClick) {
  typedef int (*TrayCb)(VokElement*, int, int, int);
  VokFunction f = vokwinCallback(dialog, "TRAYCLICK_CB");
  if (f && vokFnAs<TrayCb>(f)(dialog, button, pressed, doubleClick) == VOK_CLOSE)
    vokwinEndLoop(vokwinWindowOf(dialog));
}

// Takes the client size the user gave the dialog as its new RASTERSIZE, such as "640x480", and
// lays the contents out again. SIZE is cleared so that an earlier setting does not compete with
// it.
void vokwinDialogResized(VokElement* dialog, int width, int height) {
  char size[32];
  snprintf(size, sizeof size, "%ix%i", width, height);
  // The text is in a local buffer, so it must be stored as a copy.
  VokSetAttributeRawCopy(dialog, "RASTERSIZE", size);
  VokSetAttributeRaw(dialog, "SIZE", nullptr);
  if (VokLayout(dialog) != 1) VokApplyPositions(dialog->firstChild);
  vokwinRepaintPlaced(dialog);
}

LRESULT vokwinDrawItem(LPARAM lp) {
  auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
  VokElement* drawn = item ? VokElementOfWindow(item->hwndItem) : nullptr;
  if (drawn && drawn->type == vokTypeButton)
    vokwinDrawButton(drawn, item);
  else if (drawn && drawn->type == vokTypeLabel)
    vokwinDrawLabel(drawn, item);
  return 1;
}

LRESULT vokwinControlColorMessage(HWND window, WPARAM wp, LPARAM lp) {
  return reinterpret_cast<LRESULT>(
      vokwinControlColor(window, reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp)));
}

// Common entry for window procedures: records the window as the last one used and finds its
// element. Null means the caller should leave the message to DefWindowProcA.
VokElement* vokwinProcElement(HWND window, UINT message) {
  if (vokwinIsCreationMessage(message)) return nullptr;
  vokwinLastWindow = window;
  return VokElementOfWindow(window);
}

LRESULT CALLBACK vokwinDialogProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  // Asked at creation too (before the window has its element) and later
  // by the screen, for the manager's size limits.
  if (message == WM_GETMINMAXINFO) {
    if (VokElement* d = VokElementOfWindow(window))
      minimumSize(window, d, reinterpret_cast<MINMAXINFO*>(lp));
    return 0;
  }
  VokElement* dialog = vokwinProcElement(window, message);
  if (!dialog) return DefWindowProcA(window, message, wp, lp);
  switch (message) {
  case WM_DESTROY:
    // The mere presence of NOT_WM_DESTROY, whatever its value, stops the loop from being ended
    // here. Otherwise it ends if a modal dialog is active, or if the main loop runs with no dialog
    // left on show.
    if (!VokGetAttribute(dialog, "NOT_WM_DESTROY") &&
        (vokwinModalActive() || (vokwinShownCount() == 0 && vokwinMainLoopRunning())))
      vokwinEndLoop(window);
    return 0;
  case WM_SIZE: onSize(window, dialog, wp, lp); return 0;
  case WM_SETFOCUS: {
    VokElement* last = vokwinLastFocus(dialog);
    vokwinGotFocus(dialog);
    // The dialog window needs no focus of its own, so it passes it back to the control that had it
    // last.
    if (last) VokSetFocus(last);
    return 0;
  }
  case WM_KILLFOCUS: vokwinLostFocus(dialog); return 0;
  case WM_DRAWITEM: return vokwinDrawItem(lp);
  case WM_HELP: {
    auto* info = reinterpret_cast<HELPINFO*>(lp);
    if (!info) return 0;
    // For a menu entry the help request names an id, for a control a window handle, so the context
    // type decides which lookup applies.
    VokElement* e = info->iContextType == HELPINFO_MENUITEM
                        ? vokwinElementOfId(info->iCtrlId)
                        : VokElementOfWindow(static_cast<HWND>(info->hItemHandle));
    VokFunction f = vokwinCallback(e, "HELP_CB");
    if (f && vokFnAs<VokElementCb>(f)(e) == VOK_CLOSE) vokwinEndLoop(window);
    return 0;
  }
  case WM_COMMAND:
    // Controls can send notices while the dialog is still being mapped. Those are dropped, so that
    // they do not raise callbacks as if the user had acted.
    if (VokGetAttributeBool(dialog, "VOKWIN_IS_MAPPING") == 1) return 0;
    vokwinCommand(window, wp, lp);
    return 0;
  case WM_SYSCOMMAND:
    if (wp == SC_CLOSE) {
      closeRequest(window, dialog);
      return 0;
    }
    // Moving, sizing and minimising come as system commands too and work only if the default
    // procedure gets them.
    return DefWindowProcA(window, message, wp, lp);
  case WM_INITMENUPOPUP:
    vokwinMenuCallback(window, reinterpret_cast<HMENU>(wp), "OPEN_CB");
    return 0;
  case WM_UNINITMENUPOPUP:
    vokwinMenuCallback(window, reinterpret_cast<HMENU>(wp), "MENUCLOSE_CB");
    return 0;
  case WM_MENUSELECT: highlight(window, dialog, wp, lp); return 0;
  case WM_CTLCOLOREDIT:
  case WM_CTLCOLORLISTBOX:
  case WM_CTLCOLORBTN:
  case WM_CTLCOLORSTATIC: return vokwinControlColorMessage(window, wp, lp);
  // The focused control is told that it lost the focus while a menu is open, and WM_EXITMENULOOP
  // tells it that the focus is back. With no control remembered, vokwinLostFocus finds no callback
  // and does nothing.
  case WM_ENTERMENULOOP: vokwinLostFocus(vokwinLastFocus(dialog)); return 0;
  case WM_EXITMENULOOP: {
    VokElement* last = vokwinLastFocus(dialog);
    if (last) vokwinGotFocus(last);
    return 0;
  }
  case WM_DROPFILES: vokwinDropFiles(reinterpret_cast<HDROP>(wp), dialog); return 0;
  case kTrayMessage: trayClick(dialog, lp); return 0;
  default: return DefWindowProcA(window, message, wp, lp);
  }
}

void vokwinEventReset(void) {
  vokwinLastWindow = nullptr;
  vokwinInside = 0;
  vokwinCapture = 0;
}

void vokwinReleaseAll(void) {
  vokwinKeyHookRemove();
  // This also empties the font cache and the mask records, so they need no calls of their own.
  vokwinBrushCacheFree();
  vokwinTipFree();
}
