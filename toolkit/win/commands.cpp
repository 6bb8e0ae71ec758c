// Commands of controls and menus turned into callbacks, and the procedures
// the driver subclasses controls with. The command handling covers buttons,
// toggles and radios, menu entries, focus notifications and the dialog's
// default buttons; list selections, text masks and the mouse callbacks of
// buttons come with the work on lists, masks and owner-drawn controls.
#include <cstdlib>
#include <cstring>

#include "toolkit/win/driver.h"

namespace {

VokElement* commandElement(HWND window, WPARAM wp, LPARAM lp) {
  UINT code = HIWORD(wp), id = LOWORD(wp);
  if (code == 0 && lp == 0 && id > 10) return vokwinElementOfId(static_cast<int>(id));
  if (lp) return VokElementOfWindow(reinterpret_cast<HWND>(lp));
  return VokElementOfWindow(window);
}

WNDPROC savedProc(VokElement* element, const char* attribute) {
  return reinterpret_cast<WNDPROC>(const_cast<char*>(VokGetAttributeLocal(element, attribute)));
}

LRESULT callSaved(VokElement* element, const char* attribute, HWND window, UINT message, WPARAM wp,
                  LPARAM lp) {
  WNDPROC proc = savedProc(element, attribute);
  return proc ? CallWindowProcA(proc, window, message, wp, lp) : 0;
}

void toggleCommand(HWND window, VokElement* toggle) {
  int state = SendMessageA(vokwinWindowOf(toggle), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
  VokElement* radio = vokRadioOf(toggle);
  VokFunction f = vokwinCallback(toggle, "ACTION");
  if (!radio) {
    vokwinReapply(toggle, "IMAGE");
    if (f && vokFnAs<VokIntCb>(f)(toggle, state) == VOK_CLOSE) vokwinEndLoop(window);
    return;
  }
  if (!state) {
    vokwinReapply(toggle, "IMAGE");
    return;
  }
  auto* last = reinterpret_cast<VokElement*>(
      const_cast<char*>(VokGetAttributeLocal(radio, "WIN_LASTTOGGLE")));
  // Only a toggle still in this radio counts: the one recorded may be gone.
  if (last && !vokwinInTree(radio, last)) last = nullptr;
  if (last && last != toggle) {
    SendMessageA(vokwinWindowOf(last), BM_SETCHECK, BST_UNCHECKED, 0);
    vokwinReapply(last, "IMAGE");
    VokFunction g = vokwinCallback(last, "ACTION");
    if (g && vokFnAs<VokIntCb>(g)(last, 0) == VOK_CLOSE) vokwinEndLoop(window);
  }
  VokSetAttributeRaw(radio, "WIN_LASTTOGGLE", toggle);
  vokwinReapply(toggle, "IMAGE");
  if (f && vokFnAs<VokIntCb>(f)(toggle, 1) == VOK_CLOSE) vokwinEndLoop(window);
}

void itemCommand(HWND window, VokElement* item) {
  VokFunction f = vokwinCallback(item, "ACTION");
  if (!f) return;
  UINT state =
      GetMenuState(static_cast<HMENU>(item->native), static_cast<UINT>(item->id), MF_BYCOMMAND);
  if (vokFnAs<VokIntCb>(f)(item, state == MF_CHECKED ? 1 : 0) == VOK_CLOSE) vokwinEndLoop(window);
}

void dialogCommand(HWND window, VokElement* dialog, UINT id) {
  if (id == IDOK) {
    VokElement* focus = VokGetFocus();
    if (focus && focus->type == vokTypeButton) {
      vokwinCallAction(window, focus);
      return;
    }
  }
  const char* name = id == IDOK       ? VokGetAttribute(dialog, "DEFAULTENTER")
                     : id == IDCANCEL ? VokGetAttribute(dialog, "DEFAULTESC")
                                      : nullptr;
  VokElement* button = name ? VokFindByName(name) : nullptr;
  if (button && button->type == vokTypeButton) vokwinCallAction(window, button);
}

} // namespace

void vokwinCommand(HWND window, WPARAM wp, LPARAM lp) {
  VokElement* e = commandElement(window, wp, lp);
  if (!e) return;
  UINT code = HIWORD(wp);
  const char* t = e->type;
  if (t == vokTypeText || t == vokTypeMultiline) {
    if (code == EN_SETFOCUS) vokwinGotFocus(e);
    if (code == EN_KILLFOCUS) vokwinLostFocus(e);
  } else if (t == vokTypeDialog) {
    if (code == 0) dialogCommand(window, e, LOWORD(wp));
  } else if (t == vokTypeButton) {
    if (code == BN_CLICKED || code == BN_DOUBLECLICKED) vokwinCallAction(window, e);
    if (code == BN_SETFOCUS) vokwinGotFocus(e);
    if (code == BN_KILLFOCUS) vokwinLostFocus(e);
  } else if (t == vokTypeToggle) {
    if (code == BN_CLICKED || code == BN_DOUBLECLICKED) toggleCommand(window, e);
    if (code == BN_SETFOCUS) vokwinGotFocus(e);
    if (code == BN_KILLFOCUS) vokwinLostFocus(e);
  } else if (t == vokTypeList) {
    bool combo = VokGetAttributeBool(e, "EDITBOX") == 1 || VokGetAttributeBool(e, "DROPDOWN") == 1;
    if (code == (combo ? 3u : 4u)) vokwinGotFocus(e);
    if (code == (combo ? 4u : 5u)) vokwinLostFocus(e);
  } else if (t == vokTypeItem) {
    itemCommand(window, e);
  }
}

LRESULT CALLBACK vokwinButtonProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  vokwinLastWindow = window;
  if (vokwinIsCreationMessage(message)) return DefWindowProcA(window, message, wp, lp);
  VokElement* e = VokElementOfWindow(window);
  if (!e) return DefWindowProcA(window, message, wp, lp);
  if (message == WM_ERASEBKGND && (GetWindowLongA(window, GWL_STYLE) & 0xB)) return 1;
  return callSaved(e, "__VOKWIN_BUTTONOLDPROC__", window, message, wp, lp);
}

namespace {

// Hands the message to the procedure the control had before.
LRESULT passOn(const char* attribute, HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (vokwinIsCreationMessage(message)) return DefWindowProcA(window, message, wp, lp);
  VokElement* e = VokElementOfWindow(window);
  if (!e) return DefWindowProcA(window, message, wp, lp);
  return callSaved(e, attribute, window, message, wp, lp);
}

} // namespace

LRESULT CALLBACK vokwinFrameProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  return passOn("__VOKWIN_FRAMEOLDPROC__", window, message, wp, lp);
}

LRESULT CALLBACK vokwinDropListProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  VokElement* e = VokElementOfWindow(window);
  if (!e) return DefWindowProcA(window, message, wp, lp);
  return callSaved(e, "__VOKWIN_COMBOLISTOLDPROC__", window, message, wp, lp);
}

LRESULT CALLBACK vokwinToggleProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  return passOn("__VOKWIN_TOGGLEOLDPROC__", window, message, wp, lp);
}
