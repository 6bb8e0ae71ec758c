// Small services of the driver: command ids of menu entries, the shared
// result buffer, the table from native windows to elements, unmapping,
// the focus order, tooltips, the system information published at open and
// the version dialog.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/vok_attributes.h"
#include "toolkit/vok_hash.h"
#include "toolkit/win/driver.h"

namespace {

// A command id is itself the index into commandIds, so kLastId must stay below kIdSlots. Slots 0
// to 9 are never handed out, and the top id, 64999, still fits the 16 bits in which WM_COMMAND
// carries an id.
constexpr int kIdSlots = 65000;
constexpr int kFirstId = 10;
constexpr int kLastId = 64999;

VokElement** commandIds = nullptr;
int commandIdsUsed = 0;

// Owned here and lent out by vokwinScratch: callers must not free it, and the next caller may
// overwrite or replace it.
char* scratch = nullptr;
int scratchSize = 0; // bytes held, terminator included

VokHashTable* windowMap = nullptr;

HWND tipWindow = nullptr;

// Kept apart from the scratch buffer, so these two results outlive later scratch calls; each
// changes only when its own function runs again.
char screenSize[32];
char screenDepth[16];

} // namespace

int vokwinCommonControls6 = 0;

// ---- Command ids ----

void vokwinMenuIdAssign(VokElement* element) {
  if (!element || !commandIds) return;
  // Takes the lowest free slot, so a released id is soon reused: with 10 and 12 taken, the next
  // entry gets 11. When no slot is free the loop ends and element->id keeps its old value.
  for (int id = kFirstId; id <= kLastId; ++id) {
    if (commandIds[id]) continue;
    commandIds[id] = element;
    element->id = id;
    ++commandIdsUsed;
    return;
  }
}

// Releasing a free or out-of-range id changes nothing, which keeps commandIdsUsed equal to the
// number of filled slots. The id is returned either way, so the result does not tell whether
// anything was released.
int vokwinMenuIdRelease(int id) {
  if (commandIds && id >= kFirstId && id <= kLastId && commandIds[id]) {
    commandIds[id] = nullptr;
    --commandIdsUsed;
  }
  return id;
}

VokElement* vokwinElementOfId(int id) {
  if (!commandIds || id < kFirstId || id > kLastId) return nullptr;
  return commandIds[id];
}

int vokwinMenuIdCount(void) {
  return commandIdsUsed;
}

// ---- Open-time utilities ----

DWORD vokwinDllVersion(const char* library) {
  // The layer's common controls answer the version of the controls it draws.
  if (!library || VokCompareNoCase(library, "comctl32.dll") != 0) return 0;
  // Major version in the high word, minor in the low one: 5.82 gives 0x50052. That is below the
  // 0x60000 vokwinUtilInit compares with, so vokwinCommonControls6 ends up 0.
  return (5u << 16) | 82u;
}

// A repeated call drops the whole table: elements keep their id numbers, but the new slots are
// empty and those ids no longer resolve. The memory must be zeroed because a null slot means a
// free id. If the allocation fails, the id functions see a null table and do nothing.
void vokwinUtilInit(void) {
  free(commandIds);
  commandIds = static_cast<VokElement**>(calloc(kIdSlots, sizeof(VokElement*)));
  commandIdsUsed = 0;
  vokwinCommonControls6 = vokwinDllVersion("comctl32.dll") >= 0x60000 ? 1 : 0;
}

// ---- Texts ----

char* vokwinScratch(int len) {
  // -1 is the request to free the buffer; other negative lengths count as 0.
  if (len == -1) {
    free(scratch);
    scratch = nullptr;
    scratchSize = 0;
    return nullptr;
  }
  if (len < 0) len = 0;
  // The buffer always holds len characters and their terminator.
  if (scratchSize < len + 1) {
    // The old contents are not carried over, and growing makes pointers lent earlier invalid. The
    // buffer does not shrink: after a request for 300, one for 15 gets the same 301 bytes.
    char* fresh = static_cast<char*>(malloc(static_cast<size_t>(len) + 1));
    if (!fresh) return scratch;
    free(scratch);
    scratch = fresh;
    scratchSize = len + 1;
    scratch[0] = '\0';
  }
  return scratch;
}

char* vokwinStrDup(const char* text) {
  if (!text) return nullptr;
  size_t n = strlen(text) + 1;
  char* copy = static_cast<char*>(malloc(n));
  if (copy) memcpy(copy, text, n);
  return copy;
}

char* vokwinStrDupB(const char* text) {
  return vokwinStrDup(text);
}

// ---- Window-to-element table ----

void vokwinWindowMapInit(void) {
  if (!windowMap) windowMap = vokTableNew(VOK_TABLE_POINTER_KEYS);
}

void vokwinWindowMapFree(void) {
  vokTableFree(windowMap);
  windowMap = nullptr;
}

size_t vokwinWindowMapCount(void) {
  return windowMap ? windowMap->entryCount : 0;
}

// Without a table, before vokwinWindowMapInit or after vokwinWindowMapFree, the call has no
// effect.
void vokwinWindowMapAdd(HWND window, VokElement* element) {
  if (windowMap && window && element) vokTableSet(windowMap, window, element, 0);
}

void vokwinWindowMapForget(HWND window) {
  if (windowMap && window) vokTableRemove(windowMap, window);
}

// Has to run before DestroyWindow: once the window is gone IsWindow fails and the entry stays, and
// Windows may give the same handle value to another window later.
void vokwinWindowMapRemove(VokElement* element) {
  if (!element) return;
  HWND window = vokwinWindowOf(element);
  if (window && IsWindow(window)) vokwinWindowMapForget(window);
}

VokElement* VokElementOfWindow(HWND window) {
  if (!windowMap || !window || !IsWindow(window)) return nullptr;
  // Only windows of the calling thread resolve; another thread's window gives null even if the
  // table holds it.
  if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return nullptr;
  auto* element = static_cast<VokElement*>(vokTableGet(windowMap, window));
  return element && element->type ? element : nullptr;
}

// ---- Unmapping ----

int vokwinHasOwnNative(VokElement* e) {
  // Types are compared by address, not by text. The list matches the branches of destroyNative; a
  // type added there must be added here too, or vokwinUnmap will not reach its branch.
  const char* t = e ? e->type : nullptr;
  return t == vokTypeButton || t == vokTypeCanvas || t == vokTypeDialog || t == vokTypeLabel ||
                 t == vokTypeList || t == vokTypeText || t == vokTypeToggle ||
                 t == vokTypeMultiline || t == vokTypeFrame || t == vokTypeMenu || t == vokTypeImage
             ? 1
             : 0;
}

void vokwinRestoreProc(VokElement* element, HWND window, const char* attribute) {
  // The attribute's value is the saved procedure's pointer itself, not a string to be read.
  const char* saved = VokGetAttributeLocal(element, attribute);
  if (!saved) return;
  if (window && IsWindow(window))
    SetWindowLongPtrA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(saved));
  // Cleared even when the window is already gone, so a second call finds nothing to restore.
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

// The order counts. The saved procedure goes back first, so that the messages sent during
// DestroyWindow reach it, and the table entry goes while the window still exists, as
// vokwinWindowMapRemove needs.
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
  // Read now because a destroyed window can no longer be asked for its class, and UnregisterClassA
  // needs the name at the end.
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
    // The name may resolve to a menu that is shown in another dialog, so the link is cleared only
    // if it points back at this very element.
    if (menu &&
        VokGetAttributeLocal(menu, "VOKWIN_DIALOG") == reinterpret_cast<const char*>(element))
      VokSetAttributeRaw(menu, "VOKWIN_DIALOG", nullptr);
  }
  // A class cannot be unregistered while a window of it exists, so the window goes first.
  DestroyWindow(window);
  UnregisterClassA(className, GetModuleHandleA(nullptr));
}

void releaseIds(VokElement* element) {
  if (!element) return;
  // An id counts as the element's own only while its slot points back at the element. A stale id
  // whose slot now belongs to another entry is left alone, and the -1 makes a second call
  // harmless.
  if (element->id >= kFirstId && vokwinElementOfId(element->id) == element) {
    vokwinMenuIdRelease(element->id);
    element->id = -1;
  }
}

void destroyNative(VokElement* element) {
  const char* t = element->type;
  if (t == vokTypeDialog) {
    // The shell keeps a window's icon until told: it goes with the window.
    if (const char* tray = VokGetAttributeLocal(element, "TRAY"); tray && strcmp(tray, "YES") == 0)
      vokwinNotifyIcon(vokwinWindowOf(element), NIM_DELETE, nullptr, nullptr);
    // Asked before the list drops the element and before the window is destroyed; afterwards
    // neither condition could hold and the count would not go down.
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
    // restoreProcByName reads the part's handle from the window attribute, so both calls must come
    // before the attributes are cleared.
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

// Destroying a dialog takes its child windows along, and destroying a menu its submenus, so the
// handles of the descendants are dead by now. With them null, a later vokwinUnmap of a child skips
// destroyNative instead of destroying a second time.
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
    // Raised before the destruction because WM_DESTROY is sent inside DestroyWindow, not after it,
    // and lowered once destroyNative is back.
    VokSetAttributeRaw(element, "NOT_WM_DESTROY", "YES");
    destroyNative(element);
    VokSetAttributeRaw(element, "NOT_WM_DESTROY", nullptr);
  }
  // Every menu entry gives its command id back, whatever its type.
  if (element->type == vokTypeItem || element->type == vokTypeSubmenu ||
      element->type == vokTypeSeparator)
    releaseIds(element);
  // Comes last because destroyNative still needs element->native, for instance for DestroyMenu. A
  // second vokwinUnmap then finds null and destroys nothing.
  clearNativeHandles(element);
}

// ---- Focus order ----

int vokIsFocusable(VokElement* e) {
  if (!e || !e->native) return 0;
  const char* t = e->type;
  if (t != vokTypeButton && t != vokTypeCanvas && t != vokTypeList && t != vokTypeText &&
      t != vokTypeMultiline && t != vokTypeToggle)
    return 0;
  return VokGetAttributeBool(e, "ACTIVE") != 0 && VokGetAttributeBool(e, "VISIBLE") != 0;
}

// Searches depth first for the first element of a subtree that can take the focus, the element
// itself included. Dialogs, frames and radios pass the question to their first child alone; boxes
// ask each child in turn. Null means the subtree has no candidate.
VokElement* vokFocusFindIn(VokElement* e) {
  if (!e) return nullptr;
  const char* t = e->type;
  // An element with a cls is its own answer as soon as it has a native handle, without the ACTIVE
  // and VISIBLE test. Without a handle it falls through to the loop over its children at the end.
  if (e->cls) {
    if (e->native) return e;
  } else if (t == vokTypeDialog || t == vokTypeFrame || t == vokTypeRadio) {
    return vokFocusFindIn(e->firstChild);
  } else if (t == vokTypeHbox || t == vokTypeVbox || t == vokTypeZbox) {
    for (VokElement* c = e->firstChild; c; c = c->brother)
      if (VokElement* r = vokFocusFindIn(c)) return r;
    return nullptr;
  } else if (t == vokTypeButton || t == vokTypeCanvas || t == vokTypeList || t == vokTypeText ||
             t == vokTypeMultiline || t == vokTypeToggle) {
    if (!vokIsFocusable(e)) return nullptr;
    // Of the toggles in a radio only the one that is ON is a stop, so the walk visits the group
    // once and passes over the others. A radio with no toggle ON is skipped altogether.
    if (t == vokTypeToggle && vokRadioOf(e)) {
      const char* value = VokGetAttribute(e, "VALUE");
      if (!value || VokCompareNoCase(value, "ON") != 0) return nullptr;
    }
    return e;
  } else if (t == vokTypeFill || t == vokTypeLabel || t == vokTypeUnknown || t == vokTypeItem ||
             t == vokTypeSeparator || t == vokTypeSubmenu || t == vokTypeKeyAction ||
             t == vokTypeMenu) {
    return nullptr;
  } else if (e->native) {
    return e;
  }
  for (VokElement* c = e->firstChild; c; c = c->brother)
    if (VokElement* r = vokFocusFindIn(c)) return r;
  return nullptr;
}

// Gives the stop after e in tree order. Take a dialog whose box holds A and an inner box with B
// and C: from A the brothers are tried and the inner box yields B; from C there is no brother, nor
// has any ancestor one, so the walk wraps round to A.
VokElement* vokFocusWalk(VokElement* e) {
  if (!e) return nullptr;
  VokElement* r = vokFocusFindIn(e);
  // A focusable control finds itself here, which is no progress, so the search goes on to its
  // brothers and then to those of each ancestor.
  if (r && r != e) return r;
  VokElement* root = e;
  for (VokElement* a = e; a; a = a->parent) {
    root = a;
    for (VokElement* s = a->brother; s; s = s->brother)
      if (VokElement* found = vokFocusFindIn(s)) return found;
  }
  // Nothing follows, so the search restarts from the top. The result can be e itself when it is
  // the only stop.
  return vokFocusFindIn(VokDialogOf(root) ? VokDialogOf(root) : root);
}

VokElement* VokFocusNext(VokElement* element) {
  VokElement* next = vokFocusWalk(element);
  if (next) VokSetFocus(next);
  return next;
}

// There is no backward walk, so the forward ring is followed until it arrives at the element,
// remembering the stop before it. With stops A, B, C and C as the element, the loop passes A and
// B, and B gets the focus.
VokElement* VokFocusPrevious(VokElement* element) {
  if (!element) return nullptr;
  VokElement* root = element;
  while (root->parent)
    root = root->parent;
  // The walk wraps, so it is bounded by the number of focusable elements:
  // it stops when it reaches the element or comes back where it started.
  VokElement* first = vokFocusWalk(root);
  VokElement* previous = nullptr;
  VokElement* at = first;
  while (at && at != element) {
    previous = at;
    at = vokFocusWalk(at);
    if (at == first) break;
  }
  // The ring never met the element, for example because it is disabled or hidden; the focus stays
  // where it is.
  if (at != element) return nullptr;
  if (!previous) {
    // The element is the first: the one before it is the last of the ring.
    VokElement* walk = vokFocusWalk(element);
    // For A in the ring A, B, C this walk passes B and C and stops on returning to A, leaving C.
    // If A is the only stop, the loop does not run and A gets the focus again.
    previous = element;
    while (walk && walk != element) {
      previous = walk;
      walk = vokFocusWalk(walk);
    }
  }
  if (previous) VokSetFocus(previous);
  return previous;
}

// ---- Tooltips ----

namespace {

void createTipWindow() {
  // IsWindow is asked as well because a handle can outlive its window; a dead one is replaced by a
  // new window.
  if (tipWindow && IsWindow(tipWindow)) return;
  tipWindow = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
}

// The text goes through a converted copy because the native control is given CR LF line ends. The
// tool is identified by the control's own window handle, in hwnd and uId alike, so an update finds
// the tool that was added.
void registerTool(VokElement* element, const char* text) {
  HWND window = vokwinWindowOf(element);
  char* converted = vokwinLfToCrLf(text);
  TOOLINFOA info{};
  info.cbSize = sizeof(info);
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = window;
  info.uId = reinterpret_cast<UINT_PTR>(window);
  info.lpszText = converted;
  // A control is registered once; later texts update it.
  if (!VokGetAttributeLocal(element, "_VOKWIN_TIPTOOL")) {
    SendMessageA(tipWindow, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info));
    VokSetAttributeRaw(element, "_VOKWIN_TIPTOOL", "YES");
  }
  SendMessageA(tipWindow, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&info));
  SendMessageA(tipWindow, TTM_SETMAXTIPWIDTH, 0, 3000);
  free(converted);
}

} // namespace

void vokwinTipSetText(VokElement* element, const char* text) {
  if (!element || !element->native) return;
  const char* t = element->type;
  // Containers, menu entries and images take no tip; the call returns before a tooltip window is
  // made for them.
  if (t == vokTypeFill || t == vokTypeHbox || t == vokTypeVbox || t == vokTypeFrame ||
      t == vokTypeZbox || t == vokTypeRadio || t == vokTypeMenu || t == vokTypeItem ||
      t == vokTypeSubmenu || t == vokTypeSeparator || t == vokTypeImage)
    return;
  createTipWindow();
  if (!tipWindow) return;
  if (text) {
    registerTool(element, text);
  } else {
    // A null text takes down the tip now showing; the control's registration is left as it is.
    SendMessageA(tipWindow, TTM_POP, 0, 0);
    ShowWindow(tipWindow, SW_HIDE);
  }
}

void vokwinApplyTip(VokElement* element) {
  const char* tip = VokGetAttribute(element, "TIP");
  if (tip) vokwinTipSetText(element, tip);
}

void vokwinTipFree(void) {
  if (tipWindow && IsWindow(tipWindow)) DestroyWindow(tipWindow);
  tipWindow = nullptr;
}

// ---- System information ----

int vokwinWindowsMajor(void) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  return GetVersionExA(&info) ? static_cast<int>(info.dwMajorVersion) : 0;
}

const char* vokwinSystemName(void) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExA(&info)) return nullptr;
  char* out = vokwinScratch(200);
  if (!out) return nullptr;
  // A version that no branch below matches returns this empty string, while null means that the
  // query or the buffer failed.
  out[0] = '\0';
  unsigned major = info.dwMajorVersion, minor = info.dwMinorVersion;
  // On Windows 95 and 98 the release letter is the second character, after a space: " B" gives
  // 'B'. An empty string gives no letter.
  char service = info.szCSDVersion[0] ? info.szCSDVersion[1] : '\0';
  switch (info.dwPlatformId) {
  case VER_PLATFORM_WIN32s: strcpy(out, "Win32s"); break;
  case VER_PLATFORM_WIN32_WINDOWS:
    if (major == 4 && minor == 0)
      strcpy(out, service == 'B' || service == 'C' ? "Win95 OSR2" : "Win95");
    else if (major == 4 && minor == 10)
      strcpy(out, service == 'A' ? "Win98 SE" : "Win98");
    else if (major == 4 && minor == 90)
      strcpy(out, "WinMe");
    break;
  case VER_PLATFORM_WIN32_NT:
    if (major <= 4)
      strcpy(out, "WinNT");
    else if (major == 5 && minor == 0)
      strcpy(out, "Win2K");
    else if (major == 5)
      strcpy(out, "WinXP");
    break;
  default: break;
  }
  return out;
}

const char* vokwinSystemVersion(void) {
  OSVERSIONINFOEXA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  // The longer structure is tried first because it alone carries wProductType and wSuiteMask. If
  // it is refused, the call is repeated with the shorter size and the edition is left out.
  bool extended = GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)) != 0;
  if (!extended) {
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) return nullptr;
  }
  char* out = vokwinScratch(300);
  if (!out) return nullptr;
  char service[129];
  snprintf(service, sizeof service, "%.128s", info.szCSDVersion);
  int n = snprintf(out, 300, "%u.%u.%u", static_cast<unsigned>(info.dwMajorVersion),
                   static_cast<unsigned>(info.dwMinorVersion),
                   static_cast<unsigned>(info.dwBuildNumber));
  // Three numbers with their dots take at most 32 characters and the service text 129 with its
  // space, so n stays well below 300 and the edition still fits. Version 5.1 build 2600 with
  // Service Pack 3 on a plain workstation gives "5.1.2600 Service Pack 3 Professional".
  if (service[0]) n += snprintf(out + n, static_cast<size_t>(300 - n), " %s", service);
  if (extended && info.dwPlatformId == VER_PLATFORM_WIN32_NT && n < 300) {
    const char* edition = info.wProductType != VER_NT_WORKSTATION  ? " Server"
                          : (info.wSuiteMask & VER_SUITE_PERSONAL) ? " Home Edition"
                                                                   : " Professional";
    snprintf(out + n, static_cast<size_t>(300 - n), "%s", edition);
  }
  return out;
}

const char* vokwinScreenSize(void) {
  RECT area{};
  // The work area leaves out the taskbar: a 1920 by 1080 screen with a 40-pixel taskbar at the
  // bottom gives "1920x1040".
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) return nullptr;
  snprintf(screenSize, sizeof screenSize, "%dx%d", static_cast<int>(area.right - area.left),
           static_cast<int>(area.bottom - area.top));
  return screenSize;
}

const char* vokwinScreenDepth(void) {
  HDC dc = GetDC(nullptr);
  if (!dc) return nullptr;
  int bits = GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(nullptr, dc);
  snprintf(screenDepth, sizeof screenDepth, "%d", bits);
  return screenDepth;
}

const char* vokwinSystemLanguage(void) {
  return nullptr;
}

const char* vokwinComputerName(void) {
  // The buffer of the Windows call: 15 characters and the terminator. A
  // longer name makes the call fail, so the attribute stays unset.
  char* out = vokwinScratch(MAX_COMPUTERNAME_LENGTH);
  if (!out) return nullptr;
  // One more than the length asked of vokwinScratch, which adds the terminator by itself: 15
  // characters make 16 bytes. The two must change together.
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameA(out, &size) || !out[0]) return nullptr;
  return out;
}

const char* vokwinUserName(void) {
  char* out = vokwinScratch(UNLEN);
  if (!out) return nullptr;
  DWORD size = UNLEN + 1;
  if (!GetUserNameA(out, &size) || !out[0]) return nullptr;
  return out;
}

int vokwinExeHeaderProbe(void) {
  // Nothing asks for the program file's subsystem version; the answer for
  // an unreadable header.
  return 3;
}

// ---- Version dialog ----

namespace {

// VOK_CLOSE as the action's result ends the popup, which lets vokwinVersionDialog go on to destroy
// the dialog.
int versionOk(VokElement*) {
  return VOK_CLOSE;
}

// The fills on both sides share the spare width, which keeps the element in the middle; the null
// ends the argument list.
VokElement* centred(VokElement* element) {
  return VokCreateHbox(VokCreateFill(), element, VokCreateFill(), nullptr);
}

} // namespace

void vokwinVersionDialog(void) {
  bool english = strcmp(VokGetLanguage(), "ENGLISH") == 0;
  char version[64];
  // \xE3 is the letter a with tilde in Windows-1252. The escape ends there only because the next
  // letter, o, is no hex digit; a letter from a to f would be read as part of it.
  snprintf(version, sizeof version, english ? "version %s" : "vers\xE3o %s", VokVersion());
  VokElement* ok = VokCreateButton("Ok", "okbuttonversion_cb");
  VokElement* box = VokCreateVbox(
      VokCreateFill(), centred(VokCreateLabel("VOK/Windows")), centred(VokCreateLabel(version)),
      centred(VokCreateLabel(VokVersionDate())),
      centred(VokCreateLabel(english ? "Bivista user-interface toolkit"
                                     : "Toolkit de interface do Bivista")),
      centred(VokCreateLabel(english ? "Made for the Bivista project" : "Feito para o Bivista")),
      centred(ok), VokCreateFill(), nullptr);
  VokElement* dialog = VokCreateDialog(box);
  if (!dialog) return;
  VokSetAttributes(dialog, "MENUBOX=NO, MINBOX=NO, MAXBOX=NO, RESIZE=NO, GAP=3");
  VokSetAttribute(dialog, "TITLE", english ? "VOK/Windows Version" : "Vers\xE3o do VOK/Windows");
  // The button knows its action only by this name, so the function is registered before the popup
  // lets the user press it.
  VokRegisterFunction("okbuttonversion_cb", vokFn(&versionOk));
  VokPopup(dialog, -1, -1);
  VokDestroy(dialog);
}
