// Making trees appear and disappear: mapping, modeless shows at a position,
// hiding, modal popups of dialogs and menus, and the bookkeeping the loop
// relies on (the shown count, the shown list and the modal stack).
#include <cstring>

#include "toolkit/vok_attributes.h"
#include "toolkit/vok_class.h"
#include "toolkit/win/driver.h"

namespace {

// Shows and hides element trees while keeping a shown count, a list of dialogs shown modeless and
// a stack of popups in step. VokShowAt and VokPopup's dialogs both go through showDialog, which
// maps, places and shows the window and lets SHOW_CB refuse it. A modeless show then enters the
// list and the count, while a popup takes its stack level first, runs a nested loop and removes
// its own count afterwards. The stack decides which windows accept input: a push disables what
// lies below and a pop enables it again.
constexpr int kShownSlots = 100;
constexpr int kModalDepth = 16;

int shownCount = 0;
VokElement* shownList[kShownSlots];
VokElement* modalStack[kModalDepth];
int modalTop = -1;
// The window that was last in use when the first popup opened; it becomes active again once the
// stack is empty.
HWND reactivateWindow = nullptr;

HWND windowOf(VokElement* e) {
  return vokwinWindowOf(e);
}

// The marker exists only while VISIBLE is being applied, so it tells nothing about whether the
// element is visible later.
void setShowing(VokElement* e) {
  VokSetAttributeRaw(e, "VOKWIN_SHOWING", "YES");
  vokwinApplyAttribute(e, "VISIBLE", "YES");
  VokSetAttributeRaw(e, "VOKWIN_SHOWING", nullptr);
}

void enableShown(BOOL enable) {
  for (VokElement* d : shownList)
    if (d && windowOf(d)) EnableWindow(windowOf(d), enable);
}

// A canvas whose size did not change gets no WM_SIZE from the system, so one is sent by hand. The
// walk goes down through boxes and frames only.
void resizeCanvases(VokElement* e) {
  for (VokElement* c = e->firstChild; c; c = c->brother) {
    if (c->type == vokTypeCanvas && !c->cls) {
      HWND w = windowOf(c);
      RECT r;
      if (w && GetWindowRect(w, &r))
        SendMessageA(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right - r.left, r.bottom - r.top));
    } else if (c->type == vokTypeHbox || c->type == vokTypeVbox || c->type == vokTypeZbox ||
               c->type == vokTypeFrame) {
      resizeCanvases(c);
    }
  }
}

int showDialog(VokElement* e, int x, int y, bool* wasVisible) {
  // Mapping comes first because the window and the current sizes used below depend on it.
  // Visibility is then read before ShowWindow, so callers can tell a repeated show from a new one.
  VokMap(e);
  HWND w = windowOf(e);
  *wasVisible = w && IsWindowVisible(w);
  if (!w) return 1;
  if (e->type == vokTypeDialog) {
    const char* full = VokGetAttribute(e, "FULLSCREEN");
    if (!vokIsExactlyYes(full)) {
      // SetWindowPos takes the outer size, so the borders are added before placing; centring and
      // right alignment then count them too.
      int width = e->currentWidth + vokwinDialogBorderWidth(e);
      int height = e->currentHeight + vokwinDialogBorderHeight(e);
      vokwinPlaceDialog(&x, &y, width, height);
      resizeCanvases(e);
      SetWindowPos(w, HWND_TOP, x, y, width, height, SWP_NOACTIVATE);
    }
    const char* placement = VokGetAttribute(e, "PLACEMENT");
    int command = SW_SHOWNORMAL;
    if (placement && strcmp(placement, "MAXIMIZED") == 0) {
      // MAXIMIZED and MINIMIZED serve one show only: the attribute goes back to NORMAL, so the
      // next show opens at normal size.
      VokSetAttribute(e, "PLACEMENT", "NORMAL");
      command = SW_SHOWMAXIMIZED;
    } else if (placement && strcmp(placement, "MINIMIZED") == 0) {
      VokSetAttribute(e, "PLACEMENT", "NORMAL");
      command = SW_SHOWMINIMIZED;
    }
    ShowWindow(w, command);
  } else {
    ShowWindow(w, SW_SHOWNORMAL);
  }
  UpdateWindow(w);
  VokFunction f = vokwinCallback(e, "SHOW_CB");
  // The callback runs with the window already on screen. VOK_CLOSE hides it again and gives 1, the
  // same answer as a missing window, so callers do not count it.
  if (f && vokFnAs<VokIntCb>(f)(e, 0) == VOK_CLOSE) {
    ShowWindow(w, SW_HIDE);
    return 1;
  }
  return 0;
}

int popupMenu(VokElement* menu, int x, int y) {
  HMENU native = static_cast<HMENU>(menu->native);
  if (!native) native = vokwinCreatePopupMenu(menu);
  if (!native) return 1;
  POINT pt{0, 0};
  // Each coordinate is replaced on its own: x = -5 and y = 40 with the pointer at (300, 200) opens
  // the menu at (300, 40).
  if (x == -5 || y == -5) GetCursorPos(&pt);
  if (x == -5) x = pt.x;
  if (y == -5) y = pt.y;
  HWND owner = vokwinLastWindow;
  // Without a foreground owner the menu would stay open when the user clicks elsewhere.
  if (owner && IsWindow(owner)) SetForegroundWindow(owner);
  // TPM_RETURNCMD returns the chosen id instead of posting WM_COMMAND, so ACTION has to be called
  // here. Zero means nothing was chosen.
  int id = static_cast<int>(TrackPopupMenu(native, TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, 0,
                                           owner && IsWindow(owner) ? owner : nullptr, nullptr));
  if (id == 0) return 0;
  VokElement* item = vokwinElementOfId(id);
  VokFunction f = item ? vokwinCallback(item, "ACTION") : nullptr;
  if (f) {
    UINT state =
        GetMenuState(static_cast<HMENU>(item->native), static_cast<UINT>(id), MF_BYCOMMAND);
    vokFnAs<VokIntCb>(f)(item, state == MF_CHECKED ? 1 : 0);
  }
  return 0;
}

int popupDialog(VokElement* e, int x, int y) {
  // A popup past the depth limit runs unstacked: its refusal must not pop
  // the level below it.
  bool pushed = vokwinModalPush(e) != 0;
  bool wasVisible = false;
  // The push has already disabled the windows below, so a refused show must pop to enable them
  // again. After a completed loop this function does not pop.
  if (showDialog(e, x, y, &wasVisible) == 1) {
    if (pushed) vokwinModalPop();
    return 1;
  }
  // A dialog shown modeless before is counted already; if the popup's end
  // hides it, that count goes too.
  bool countedModeless = wasVisible && vokwinShownListHas(e);
  vokwinShownCountUp();
  setShowing(e);
  vokwinRunLoop();
  // The popup counted itself; hiding a popup never counts it down (see
  // vokwinEndLoop), so its count goes here, whatever else was hidden.
  vokwinShownCountDown();
  // A destroyed dialog has left the shown list, so e is only read when alive.
  if (countedModeless && vokwinShownListHas(e) && !IsWindowVisible(windowOf(e)))
    vokwinShownCountDown();
  // A popup below this one destroyed meanwhile has no window to end its
  // loop through: it ends now.
  if (vokwinModalActive() && vokwinModalTop() == nullptr) vokwinEndLoop(nullptr);
  vokwinReactivate();
  return 0;
}

} // namespace

// Replaces position codes by pixels. On a screen 1920 wide, a dialog of 400 gets x = 760 for -1 or
// -4, 0 for -2 and 1520 for -3; -5 takes the pointer, and other values, negative ones included,
// pass unchanged.
void vokwinPlaceDialog(int* x, int* y, int width, int height) {
  RECT screen{};
  GetWindowRect(GetDesktopWindow(), &screen);
  int sw = screen.right - screen.left, sh = screen.bottom - screen.top;
  POINT mouse{0, 0};
  if (*x == -5 || *y == -5) GetCursorPos(&mouse);
  auto place = [](int v, int extent, int size, int pointer) {
    switch (v) {
    case -1:
    case -4: return (extent - size) / 2;
    case -2: return 0;
    case -3: return extent - size;
    case -5: return pointer;
    default: return v;
    }
  };
  *x = place(*x, sw, width, mouse.x);
  *y = place(*y, sh, height, mouse.y);
}

int vokwinShownCount(void) {
  return shownCount;
}
int vokwinShownCountUp(void) {
  return ++shownCount;
}
int vokwinShownCountDown(void) {
  if (shownCount > 0) --shownCount;
  return shownCount;
}

void vokwinShownListInit(void) {
  for (VokElement*& d : shownList)
    d = nullptr;
  shownCount = 0;
}

int vokwinShownListHas(VokElement* dialog) {
  if (!dialog) return 0;
  for (VokElement* d : shownList)
    if (d == dialog) return 1;
  return 0;
}

void vokwinShownListAdd(VokElement* dialog) {
  if (!dialog || vokwinShownListHas(dialog)) return;
  for (VokElement*& d : shownList)
    if (!d) {
      d = dialog;
      return;
    }
}

void vokwinShownListRemove(VokElement* dialog) {
  for (VokElement*& d : shownList)
    if (d == dialog) {
      if (windowOf(d)) EnableWindow(windowOf(d), FALSE);
      d = nullptr;
    }
  // A popup destroyed while stacked leaves the stack without it; when it is
  // the innermost one its loop ends, as its window's close would end it.
  bool top = modalTop >= 0 && modalStack[modalTop] == dialog;
  // Slots are emptied, not closed up, so the levels above keep their depth. The null left behind
  // is what popupDialog looks for when a later popup ends.
  for (int i = 0; i <= modalTop; ++i)
    if (modalStack[i] == dialog) modalStack[i] = nullptr;
  if (top && dialog) vokwinEndLoop(nullptr);
}

int vokwinModalHas(VokElement* dialog) {
  for (int i = 0; dialog && i <= modalTop; ++i)
    if (modalStack[i] == dialog) return 1;
  return 0;
}

int vokwinModalActive(void) {
  return modalTop >= 0 ? 1 : 0;
}

void vokwinModalReset(void) {
  modalTop = -1;
  reactivateWindow = nullptr;
}

// The first level disables every listed dialog; a deeper one disables just the level below, since
// the rest are disabled already. At the depth limit it returns 0 and changes nothing, so the
// caller must not pop.
int vokwinModalPush(VokElement* dialog) {
  if (modalTop + 1 >= kModalDepth) return 0;
  ++modalTop;
  modalStack[modalTop] = dialog;
  if (modalTop == 0) {
    reactivateWindow = vokwinLastWindow;
    enableShown(FALSE);
  } else if (windowOf(modalStack[modalTop - 1])) {
    EnableWindow(windowOf(modalStack[modalTop - 1]), FALSE);
  }
  // This comes last because the dialog may itself be in the shown list and have just been disabled
  // with the others.
  if (windowOf(dialog)) EnableWindow(windowOf(dialog), TRUE);
  return 1;
}

// Null means either an empty stack or a destroyed innermost popup; vokwinModalActive tells them
// apart.
VokElement* vokwinModalTop(void) {
  return modalTop >= 0 ? modalStack[modalTop] : nullptr;
}

void vokwinModalPop(void) {
  if (modalTop < 0) return;
  --modalTop;
  if (modalTop < 0) {
    enableShown(TRUE);
  } else if (windowOf(modalStack[modalTop])) {
    EnableWindow(windowOf(modalStack[modalTop]), TRUE);
  }
}

// Works from the stack as it stands, so the finished level must be popped before this is called.
// IsWindow guards against a remembered window destroyed in the meantime.
void vokwinReactivate(void) {
  if (modalTop < 0) {
    if (reactivateWindow && IsWindow(reactivateWindow)) SetActiveWindow(reactivateWindow);
    reactivateWindow = nullptr;
  } else if (windowOf(modalStack[modalTop])) {
    SetActiveWindow(windowOf(modalStack[modalTop]));
  }
}

int VokMap(VokElement* element) {
  if (!element) return 1;
  // A native handle marks an element as mapped. The walk still visits its children, so those added
  // since the last call get mapped.
  if (element->native) {
    for (VokElement* c = element->firstChild; c; c = c->brother)
      VokMap(c);
    return 0;
  }
  VokSetAttributeRaw(element, "VOKWIN_IS_MAPPING", "YES");
  vokwinMap(element);
  // Layout must precede applying positions, and the map callback follows both so that it sees the
  // final geometry.
  VokLayout(element);
  VokApplyPositions(element);
  if (element->type == vokTypeDialog) vokwinCallMapCb(element);
  VokSetAttributeRaw(element, "VOKWIN_IS_MAPPING", nullptr);
  return 0;
}

int VokShow(VokElement* element) {
  if (!element) return 1;
  // An element never mapped has no position yet and is centred by -4; later shows reuse its stored
  // X and Y.
  if (!element->native) return VokShowAt(element, -4, -4);
  return VokShowAt(element, VokGetAttributeInt(element, "X"), VokGetAttributeInt(element, "Y"));
}

int VokShowAt(VokElement* element, int x, int y) {
  if (!element) return 1;
  bool wasVisible = false;
  int r = showDialog(element, x, y, &wasVisible);
  if (element->type == vokTypeDialog) vokwinShownListAdd(element);
  // Only a change from hidden to visible counts, so showing a visible dialog again does not raise
  // the count twice.
  if (r == 0 && !wasVisible) {
    vokwinShownCountUp();
    setShowing(element);
  }
  return r;
}

int VokHide(VokElement* element) {
  if (!element || !element->native) return 1;
  if (element->type != vokTypeDialog) {
    VokSetAttribute(element, "VISIBLE", "NO");
    return 0;
  }
  HWND w = windowOf(element);
  bool visible = w && IsWindowVisible(w);
  if (w) ShowWindow(w, SW_HIDE);
  if (visible) {
    // A stacked popup is left out because popupDialog takes its count back after the loop;
    // counting here as well would remove it twice.
    if (!vokwinModalHas(element) && vokwinShownListHas(element)) vokwinShownCountDown();
    if (vokwinModalActive()) vokwinEndLoop(nullptr);
  }
  return 0;
}

int VokPopup(VokElement* element, int x, int y) {
  if (!element) return 1;
  if (element->cls) return vokCallPopup(element, x, y);
  if (element->type == vokTypeMenu) return popupMenu(element, x, y);
  return popupDialog(element, x, y);
}

VokElement* VokSetFocus(VokElement* element) {
  VokElement* before = VokGetFocus();
  HWND w = element ? windowOf(element) : nullptr;
  if (element && element->type == vokTypeList) {
    // The edit box of an editable list takes the list's focus.
    auto* edit =
        reinterpret_cast<HWND>(const_cast<char*>(VokGetAttributeLocal(element, "_EDITBOX_VOKWIN")));
    if (edit) w = edit;
  }
  // A null element reaches this with a null window, which takes the keyboard focus away from the
  // current one.
  SetFocus(w);
  return before;
}

VokElement* VokGetFocus(void) {
  return VokElementOfWindow(GetFocus());
}
