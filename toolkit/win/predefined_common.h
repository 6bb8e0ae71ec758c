// Shared parts of the predefined dialogs: the button texts of the language,
// the callbacks every dialog registers, the attributes every dialog gets.
#pragma once

#include "toolkit/win/driver.h"

// "OK"/"Cancel" when the language is exactly "ENGLISH", else the Portuguese.
const char* vokDialogOkText(void);
const char* vokDialogCancelText(void);

int vokDialogOk(VokElement* button);
int vokDialogCancel(VokElement* button);
int vokAlarmButton(VokElement* button);
int vokListAction(VokElement* list, char* text, int item, int state);

// A button of SIZE "50x" with its action registered under the action name
// and the element registered under name.
VokElement* vokDialogButton(const char* title, const char* action, VokFunction function,
                            const char* name);
// An hbox (MARGIN "0x0") of a wide fill, ok, a fill of SIZE "1x" and cancel.
VokElement* vokDialogButtonRow(VokElement* ok, VokElement* cancel);
// A fill of SIZE "1x".
VokElement* vokDialogSmallFill(void);
// TITLE, MINBOX "NO", MAXBOX "NO", RESIZE "NO" (unless keepResize),
// DEFAULTENTER, DEFAULTESC and PARENTDIALOG from the global.
void vokDialogStandardAttributes(VokElement* dialog, const char* title, const char* enter,
                                 const char* esc, int keepResize);
// The button Return ("DEFAULTENTER") or Escape ("DEFAULTESC") presses in a
// dialog: a predefined dialog's own, else the one the attribute names; null
// when there is none.
VokElement* vokDialogDefaultButton(VokElement* dialog, const char* which);
// STATUS of the dialog as an integer, 0 when unset.
int vokDialogStatus(VokElement* dialog);
// Forgets the list dialog's remembered last click (at close).
void vokListActionReset(void);
