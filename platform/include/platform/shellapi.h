// Files dropped on windows: a window that accepts them gets WM_DROPFILES
// with a drop handle, from which it reads the names and the drop point.
#pragma once

#include "platform/wintypes.h"

// Whether the window takes files dropped on it (WM_DROPFILES).
void DragAcceptFiles(HWND hwnd, BOOL accept);
// With index 0xFFFFFFFF the number of files; otherwise copies name `index`
// (at most size - 1 characters, terminated) and answers its length, or the
// length alone when buf is NULL; 0 for a bad handle or index.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buf, UINT size);
#define DragQueryFile DragQueryFileA
// The drop point in client coordinates of the window that received it;
// TRUE when it lies in the client area.
BOOL DragQueryPoint(HDROP drop, LPPOINT pt);
// Frees the drop handle a WM_DROPFILES carried; the receiver calls it once.
void DragFinish(HDROP drop);

// The notification-area (tray) icon of a window: one per window and
// identifier, showing an icon and a tip; mouse messages over it reach the
// window as its callback message, with the identifier in wParam and the
// mouse message (WM_LBUTTONDOWN, WM_RBUTTONUP, WM_LBUTTONDBLCLK ...) in
// lParam. Only the first, smallest form of the record is known; cbSize
// must be at least 88, the size that form has on 32-bit Windows.
struct NOTIFYICONDATAA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  CHAR szTip[64];
};
typedef NOTIFYICONDATAA* PNOTIFYICONDATAA;
typedef NOTIFYICONDATAA NOTIFYICONDATA;
#define NOTIFYICONDATAA_V1_SIZE 88

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004

// Adds an icon (fails when the window has one of that identifier already),
// modifies the fields named by uFlags, or deletes it (fails when there is
// none). The tip is read up to its terminator or its 63rd character.
BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data);
#define Shell_NotifyIcon Shell_NotifyIconA
