// Shared parts of the predefined dialogs and the message box.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/comdlg.h"
#include "toolkit/win/predefined_common.h"

namespace {

// The list's last selection, kept across dialogs for the double click.
DWORD lastClickTime = 0;
int lastClickItem = -1;

bool english() {
  const char* language = VokGetLanguage();
  return language && strcmp(language, "ENGLISH") == 0;
}

char formatBuffer[32768];

// Where a dialog keeps its own Return and Escape buttons.
const char* const kEnterButton = "_VOK_ENTER_BUTTON";
const char* const kEscButton = "_VOK_ESC_BUTTON";

} // namespace

const char* vokDialogOkText(void) {
  return english() ? "OK" : "Confirma";
}

const char* vokDialogCancelText(void) {
  return english() ? "Cancel" : "Cancela";
}

int vokDialogOk(VokElement* button) {
  VokSetAttribute(VokDialogOf(button), "STATUS", "1");
  return VOK_CLOSE;
}

int vokDialogCancel(VokElement* button) {
  VokSetAttribute(VokDialogOf(button), "STATUS", "-1");
  return VOK_CLOSE;
}

int vokAlarmButton(VokElement* button) {
  VokSetAttributeCopy(VokDialogOf(button), "_BUTTON_NUMBER",
                      VokGetAttribute(button, "_BUTTON_NUMBER"));
  return VOK_CLOSE;
}

int vokListAction(VokElement* list, char*, int item, int state) {
  if (state == 0) return VOK_DEFAULT;
  VokSetAttributeFormat(VokDialogOf(list), "_LIST_NUMBER", "%d", item - 1);
  // Milliseconds of the system's clock: a second selection of the same
  // item within half a second is a double click and ends the dialog.
  DWORD now = GetTickCount();
  if (item == lastClickItem && now - lastClickTime < 500) {
    lastClickItem = -1;
    return VOK_CLOSE;
  }
  lastClickTime = now;
  lastClickItem = item;
  return VOK_DEFAULT;
}

void vokListActionReset(void) {
  lastClickTime = 0;
  lastClickItem = -1;
}

VokElement* vokDialogButton(const char* title, const char* action, VokFunction function,
                            const char* name) {
  VokElement* b = VokCreateButton(title, action);
  if (!b) return nullptr;
  VokSetAttribute(b, "SIZE", "50x");
  VokRegisterFunction(action, function);
  VokSetName(name, b);
  return b;
}

VokElement* vokDialogSmallFill(void) {
  VokElement* f = VokCreateFill();
  if (f) VokSetAttribute(f, "SIZE", "1x");
  return f;
}

VokElement* vokDialogButtonRow(VokElement* ok, VokElement* cancel) {
  VokElement* wide = VokCreateFill();
  if (wide) VokSetAttribute(wide, "EXPAND", "HORIZONTAL");
  VokElement* row = VokCreateHbox(wide, ok, vokDialogSmallFill(), cancel, nullptr);
  if (row) VokSetAttribute(row, "MARGIN", "0x0");
  return row;
}

void vokDialogStandardAttributes(VokElement* dialog, const char* title, const char* enter,
                                 const char* esc, int keepResize) {
  VokSetAttributeCopy(dialog, "TITLE", title ? title : "");
  VokSetAttribute(dialog, "MINBOX", "NO");
  VokSetAttribute(dialog, "MAXBOX", "NO");
  if (!keepResize) VokSetAttribute(dialog, "RESIZE", "NO");
  VokSetAttribute(dialog, "DEFAULTENTER", enter);
  VokSetAttribute(dialog, "DEFAULTESC", esc);
  // The button names are global: a nested dialog of the same kind takes
  // them over and drops them when it closes, so the dialog keeps its own.
  VokSetAttributeRaw(dialog, kEnterButton, enter ? VokFindByName(enter) : nullptr);
  VokSetAttributeRaw(dialog, kEscButton, esc ? VokFindByName(esc) : nullptr);
  VokSetAttributeCopy(dialog, "PARENTDIALOG", VokGetGlobal("PARENTDIALOG"));
}

VokElement* vokDialogDefaultButton(VokElement* dialog, const char* which) {
  if (!dialog || !which) return nullptr;
  const char* kept = strcmp(which, "DEFAULTENTER") == 0 ? kEnterButton
                     : strcmp(which, "DEFAULTESC") == 0 ? kEscButton
                                                        : nullptr;
  if (kept) {
    if (auto* own = (VokElement*)(void*)VokGetAttributeLocal(dialog, kept)) return own;
  }
  const char* name = VokGetAttribute(dialog, which);
  return name ? VokFindByName(name) : nullptr;
}

int vokDialogStatus(VokElement* dialog) {
  return VokGetAttributeInt(dialog, "STATUS");
}

void VokShowMessage(const char* title, const char* text) {
  HWND owner = nullptr;
  if (vokwinMainLoopRunning()) {
    const char* name = VokGetGlobal("PARENTDIALOG");
    VokElement* parent = name ? VokFindByName(name) : nullptr;
    owner = parent ? vokwinWindowOf(parent) : nullptr;
    if (!owner) owner = GetActiveWindow();
  }
  vokwinMessageBoxBegin();
  MessageBoxA(owner, text ? text : "", title ? title : "", MB_OK);
  vokwinMessageBoxEnd();
}

void VokShowMessageFormat(const char* title, const char* format, ...) {
  if (!format) {
    VokShowMessage(title, "");
    return;
  }
  // A longer text is cut at the buffer's end.
  va_list args;
  va_start(args, format);
  vsnprintf(formatBuffer, sizeof formatBuffer, format, args);
  va_end(args);
  VokShowMessage(title, formatBuffer);
}
