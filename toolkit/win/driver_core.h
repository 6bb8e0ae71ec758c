// The driver core: loop, shown dialogs, mapping, window procedures, keys
// and the small services they share. Runs on the toolkit's thread only.
#pragma once

#include "platform/menus.h"
#include "platform/shellapi.h"
#include "platform/standard_controls.h"
#include "platform/windows.h"
#include "toolkit/vok.h"
#include "toolkit/vok_element.h"

// The public operations the driver adds are declared in toolkit/vok.h;
// the one that takes a native window is here.
VokElement* VokElementOfWindow(HWND window);

// ---- Loop (mainloop.cpp) ----
int vokwinRunLoop(void);
int vokwinDialogMessage(MSG* message);
int vokwinMainLoopRunning(void);
// The thread that opened the toolkit; the idle function runs only there.
DWORD vokwinToolkitThread(void);

// ---- Live global attributes (live_globals.cpp) ----
// CURSORPOS, SHIFTKEY and CONTROLKEY as they are now; NULL for other names.
const char* vokwinGetGlobal(const char* name);
// A CURSORPOS of "XxY" moves the pointer to that screen position.
void vokwinSetGlobal(const char* name, const char* value);

// ---- Shown dialogs and modal popups (shown_dialogs.cpp) ----
void vokwinPlaceDialog(int* x, int* y, int width, int height);
int vokwinShownCount(void);
int vokwinShownCountUp(void);
int vokwinShownCountDown(void);
void vokwinShownListInit(void);
void vokwinShownListAdd(VokElement* dialog);
void vokwinShownListRemove(VokElement* dialog);
int vokwinShownListHas(VokElement* dialog);
// 1 when stacked, 0 past the depth limit.
int vokwinModalPush(VokElement* dialog);
// The innermost popup; NULL when none or when it was destroyed.
VokElement* vokwinModalTop(void);
void vokwinModalPop(void);
void vokwinReactivate(void);
int vokwinModalActive(void);
int vokwinModalHas(VokElement* dialog);
void vokwinModalReset(void);

// ---- Mapping (mapping.cpp) ----
void vokwinMap(VokElement* element);
VokElement* vokwinMapWithParent(VokElement* element, VokElement* parent);
int vokwinMapBuiltin(VokElement* element);
HMENU vokwinCreatePopupMenu(VokElement* menu);
const char* vokwinMenuLabel(VokElement* element, const char* title);
int vokwinGetBoolDefault(VokElement* element, const char* name);
int vokwinReapply(VokElement* element, const char* name);
int vokwinLabelStyle(VokElement* element);
void vokwinSubclass(VokElement* element, WNDPROC procedure, const char* attribute);
void vokwinDragAcceptFiles(VokElement* element);
void vokwinSetNative(VokElement* element, void* handle);
HWND vokwinWindowOf(VokElement* element);
void vokwinMappingReset(void);
// The last control id given out (the first control gets 51).
int vokwinLastControlId(void);

// ---- Window procedures and callbacks (dialog_proc.cpp) ----
LRESULT CALLBACK vokwinDialogProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
int vokwinIsCreationMessage(UINT message);
// The element of a procedure's window, which becomes the last toolkit
// window; NULL for creation messages and windows without element.
VokElement* vokwinProcElement(HWND window, UINT message);
// WM_DRAWITEM and the control-colour messages, as every procedure answers them.
LRESULT vokwinDrawItem(LPARAM lp);
LRESULT vokwinControlColorMessage(HWND window, WPARAM wp, LPARAM lp);
void vokwinEndLoop(HWND window);
int vokwinCallAction(HWND window, VokElement* element);
int vokwinCallIdle(void);
void vokwinGotFocus(VokElement* element);
void vokwinLostFocus(VokElement* element);
void vokwinEnterLeave(VokElement* element, int entering);
BOOL vokwinTrackMouse(HWND window, int hover);
HBRUSH vokwinControlColor(HWND window, HWND control, HDC dc);
void vokwinDropFiles(HDROP drop, VokElement* element);
VokElement* vokwinFindMenuItem(VokElement* menu, HMENU native);
void vokwinMenuCallback(HWND window, HMENU native, const char* callback);
int vokwinHighlight(VokElement* element);
void vokwinTrayClick(VokElement* dialog, int button, int pressed, int doubleClick);
void vokwinDialogResized(VokElement* dialog, int width, int height);
void vokwinReleaseAll(void);
// The callback named by the element's attribute (inherited), "vok-default"
// for an unregistered name, NULL when unset.
VokFunction vokwinCallback(VokElement* element, const char* name);
// The dialog's last focused element, NULL when it has gone from the dialog.
VokElement* vokwinLastFocus(VokElement* dialog);
// 1 when element is root or lies in root's subtree (menus of dialogs too).
int vokwinInTree(VokElement* root, VokElement* element);
void vokwinEventReset(void);
extern HWND vokwinLastWindow;
extern int vokwinInside;
extern int vokwinCapture;

// ---- Keyboard (keys.cpp) ----
const char* vokKeyName(int code);
int vokKeyCode(const char* name);
int vokwinKeyFromVirtual(int virtualKey);
int vokwinKeyEvent(VokElement* element, int virtualKey);
void vokwinKeyHookInstall(void);
void vokwinKeyHookRemove(void);
void vokwinMessageBoxBegin(void);
void vokwinMessageBoxEnd(void);

// ---- Timers (timer.cpp) ----
void vokwinTimerRegister(void);
void vokwinTimerStart(VokElement* timer);
void vokwinTimerStop(VokElement* timer);
void vokwinTimerWindowDestroy(void);
HWND vokwinTimerWindow(void);
// Timers running now (slots taken).
int vokwinTimerRunning(void);

// ---- File dialog (filedlg*.cpp) ----
void vokwinFileDialogRegister(void);
int vokwinFileDialogPopup(VokElement* element, int x, int y);
// 1 while a native modal box (message box, common dialog) runs.
int vokwinNativeBoxOpen(void);

// ---- Command ids of menu entries (menu_ids.cpp) ----
void vokwinMenuIdAssign(VokElement* element);
int vokwinMenuIdRelease(int id);
VokElement* vokwinElementOfId(int id);
// Menu ids in use (for tests of what unmapping releases).
int vokwinMenuIdCount(void);
// At open: an empty id table and the common-controls flag.
void vokwinUtilInit(void);

// ---- Result buffer and text copies (result_buffer.cpp) ----
char* vokwinScratch(int len);
char* vokwinStrDup(const char* text);
char* vokwinStrDupB(const char* text);

// ---- Window-to-element table (window_map.cpp) ----
void vokwinWindowMapAdd(HWND window, VokElement* element);
void vokwinWindowMapForget(HWND window);
void vokwinWindowMapRemove(VokElement* element);
void vokwinWindowMapInit(void);
void vokwinWindowMapFree(void);
size_t vokwinWindowMapCount(void);

// ---- Unmapping (unmap.cpp) ----
void vokwinUnmap(VokElement* element);
int vokwinHasOwnNative(VokElement* element);
void vokwinRestoreProc(VokElement* element, HWND window, const char* attribute);

// ---- Focus order (focus_order.cpp) ----
int vokIsFocusable(VokElement* element);
VokElement* vokFocusFindIn(VokElement* element);
VokElement* vokFocusWalk(VokElement* element);

// ---- Tooltips (tooltips.cpp) ----
void vokwinTipSetText(VokElement* element, const char* text);
void vokwinApplyTip(VokElement* element);
void vokwinTipFree(void);

// ---- System information (system_info.cpp) ----
DWORD vokwinDllVersion(const char* library);
extern int vokwinCommonControls6;
int vokwinWindowsMajor(void);
const char* vokwinSystemName(void);
const char* vokwinSystemVersion(void);
const char* vokwinScreenSize(void);
const char* vokwinScreenDepth(void);
const char* vokwinSystemLanguage(void);
const char* vokwinComputerName(void);
const char* vokwinUserName(void);
int vokwinExeHeaderProbe(void);

// ---- Version dialog (version_dialog.cpp) ----
void vokwinVersionDialog(void);
