// The shell's notification-area icon as the toolkit calls it. The platform
// declares Shell_NotifyIconA in platform/shellapi.h; until it does, the
// declarations are made here and the call reports failure.
#pragma once

#include "platform/shellapi.h"
#include "platform/windows.h"

#ifndef NIM_ADD
#define VOKWIN_OWN_NOTIFYICON 1
#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
struct NOTIFYICONDATAA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  CHAR szTip[64];
};
BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data);
#endif

// The record's first, smallest form: everything up to the end of a 64-byte
// tip (88 bytes where handles are 32 bits wide).
inline constexpr DWORD VOKWIN_NOTIFYICON_SIZE =
    static_cast<DWORD>(offsetof(NOTIFYICONDATAA, szTip) + 64);
