// The file dialog's hooks: placement at the position given to the popup,
// and the preview hook that reports to FILE_CB.
#pragma once

#include "platform/comdlg.h"
#include "toolkit/vok_element.h"

// Moves the dialog window to the element's _SH_X, _SH_Y without resizing.
void vokwinFileDialogPlace(HWND dialog, VokElement* element);
UINT_PTR CALLBACK vokwinFileDialogPlaceHook(HWND hook, UINT message, WPARAM wp, LPARAM lp);
UINT_PTR CALLBACK vokwinFileDialogPreviewHook(HWND hook, UINT message, WPARAM wp, LPARAM lp);
