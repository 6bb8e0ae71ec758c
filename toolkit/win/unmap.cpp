// Unmapping: the native objects of an element destroyed during VokDestroy.
// Saved window procedures go back on their windows, table entries and
// command ids are released, and the destruction's own WM_DESTROY ends no
// loop (NOT_WM_DESTROY is set meanwhile).
#include <cstring>

#include "toolkit/vok_attributes.h"
#include "toolkit/win/driver.h"

int vokwinHasOwnNative(VokElement* e) {
  const char* t = e ? e->type : nullptr;
  return t == vokTypeButton || t == vokTypeCanvas || t == vokTypeDialog || t == vokTypeLabel ||
                 t == vokTypeList || t == vokTypeText || t == vokTypeToggle ||
                 t == vokTypeMultiline || t == vokTypeFrame || t == vokTypeMenu || t == vokTypeImage
             ? 1
             : 0;
}

void vokwinRestoreProc(VokElement* element, HWND window, const char* attribute) {
  const char* saved = VokGetAttributeLocal(element, attribute);
  if (!saved) return;
  if (window && IsWindow(window))
    SetWindowLongPtrA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(saved));
  VokSetAttributeRaw(element, attribute, nullptr);
}

namespace {

void restoreProcByName(VokElement* element, const char* windowAttribute, const char* attribute) {
  HWND window =
      reinterpret_cast<HWND>(const_cast<char*>(VokGetAttributeLocal(element, windowAttribute)));
  vokwinRestoreProc(element, window, attribute);
  // The part's window goes with its control; its table entry goes now.
  vokwinWindowMapForget(window);
}

void destroyWindowOf(VokElement* element, const char* oldProc) {
  HWND window = vokwinWindowOf(element);
  if (oldProc) vokwinRestoreProc(element, window, oldProc);
  vokwinWindowMapRemove(element);
  if (window) DestroyWindow(window);
}

void destroyCanvas(VokElement* element) {
  HWND window = vokwinWindowOf(element);
  if (!window || !IsWindow(window)) {
    vokwinWindowMapRemove(element);
    return;
  }
  char className[256] = "";
  GetClassNameA(window, className, 255);
  vokwinWindowMapRemove(element);
  // The class's brush and cursor belong to the driver's caches.
  SetClassLongPtrA(window, GCL_HBRBACKGROUND, 0);
  SetClassLongPtrA(window, GCL_HCURSOR, 0);
  // The messages of the destruction go to the default procedure, never to
  // the toolkit's, which would look for the element being freed.
  SetWindowLongPtrA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcA));
  if (element->type == vokTypeDialog) {
    // The menu bar belongs to the menu element, which frees it itself and
    // forgets the dialog it was shown in.
    SetMenu(window, nullptr);
    const char* name = VokGetAttribute(element, "MENU");
    VokElement* menu = name ? VokFindByName(name) : nullptr;
    if (menu &&
        VokGetAttributeLocal(menu, "VOKWIN_DIALOG") == reinterpret_cast<const char*>(element))
      VokSetAttributeRaw(menu, "VOKWIN_DIALOG", nullptr);
  }
  DestroyWindow(window);
  UnregisterClassA(className, GetModuleHandleA(nullptr));
}

// Only an id the table holds for this element goes back.
void releaseIds(VokElement* element) {
  if (!element) return;
  if (vokwinElementOfId(element->id) == element) {
    vokwinMenuIdRelease(element->id);
    element->id = -1;
  }
}

void destroyNative(VokElement* element) {
  const char* t = element->type;
  if (t == vokTypeDialog) {
    // The shell keeps a window's icon until told: it goes with the window.
    if (const char* tray = VokGetAttributeLocal(element, "TRAY"); vokIsExactlyYes(tray))
      vokwinNotifyIcon(vokwinWindowOf(element), NIM_DELETE, nullptr, nullptr);
    if (vokwinShownListHas(element) && IsWindowVisible(vokwinWindowOf(element)))
      vokwinShownCountDown();
    vokwinShownListRemove(element);
    destroyCanvas(element);
  } else if (t == vokTypeCanvas) {
    destroyCanvas(element);
  } else if (t == vokTypeText || t == vokTypeMultiline) {
    vokwinMaskRecordRelease(element);
    destroyWindowOf(element, "__VOKWIN_TEXTOLDPROC__");
  } else if (t == vokTypeLabel || t == vokTypeButton) {
    destroyWindowOf(element, "__VOKWIN_BUTTONOLDPROC__");
  } else if (t == vokTypeList) {
    restoreProcByName(element, "_EDITBOX_VOKWIN", "__VOKWIN_TEXTOLDPROC__");
    restoreProcByName(element, "_COMBOBOX_VOKWIN", "__VOKWIN_COMBOLISTOLDPROC__");
    VokSetAttributeRaw(element, "_EDITBOX_VOKWIN", nullptr);
    VokSetAttributeRaw(element, "_COMBOBOX_VOKWIN", nullptr);
    destroyWindowOf(element, nullptr);
  } else if (t == vokTypeToggle) {
    destroyWindowOf(element, "__VOKWIN_TOGGLEOLDPROC__");
  } else if (t == vokTypeFrame) {
    destroyWindowOf(element, "__VOKWIN_FRAMEOLDPROC__");
  } else if (t == vokTypeImage) {
    vokwinDestroyImage(element);
  } else if (t == vokTypeMenu) {
    releaseIds(element);
    DestroyMenu(static_cast<HMENU>(element->native));
  }
}

void clearHandlesBelow(VokElement* element) {
  for (VokElement* c = element->firstChild; c; c = c->brother) {
    clearHandlesBelow(c);
    c->native = nullptr;
  }
}

void clearNativeHandles(VokElement* element) {
  const char* t = element->type;
  if (t == vokTypeDialog || t == vokTypeMenu) {
    element->native = nullptr;
    clearHandlesBelow(element);
  } else if (t == vokTypeImage || t == vokTypeButton || t == vokTypeLabel || t == vokTypeList ||
             t == vokTypeMultiline || t == vokTypeItem || t == vokTypeText || t == vokTypeSubmenu ||
             t == vokTypeToggle || t == vokTypeSeparator || t == vokTypeCanvas ||
             t == vokTypeFrame || t == vokTypeHbox || t == vokTypeZbox || t == vokTypeVbox ||
             t == vokTypeFill || t == vokTypeRadio) {
    element->native = nullptr;
  }
}

} // namespace

void vokwinUnmap(VokElement* element) {
  if (!element) return;
  if (element->native && vokwinHasOwnNative(element)) {
    VokSetAttributeRaw(element, "NOT_WM_DESTROY", "YES");
    destroyNative(element);
    VokSetAttributeRaw(element, "NOT_WM_DESTROY", nullptr);
  }
  // Every menu entry gives its command id back, whatever its type.
  if (element->type == vokTypeItem || element->type == vokTypeSubmenu ||
      element->type == vokTypeSeparator)
    releaseIds(element);
  clearNativeHandles(element);
}
