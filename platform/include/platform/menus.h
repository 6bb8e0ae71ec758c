// Menus (menu bars and popup menus, their items and the modal menu loop)
// and the drawing and mouse tracking of window scroll bars, with the
// documented Windows values.
#pragma once

#include "platform/messages.h"
#include "platform/standard_controls.h"
#include "platform/user.h"
#include "platform/wintypes.h"

// Item flags of AppendMenu, InsertMenu, ModifyMenu and the state answers.
#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_STRING 0x00000000L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_BITMAP 0x00000004L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_OWNERDRAW 0x00000100L
#define MF_SEPARATOR 0x00000800L
#define MF_DEFAULT 0x00001000L
#define MF_SYSMENU 0x00002000L
#define MF_HELP 0x00004000L
#define MF_RIGHTJUSTIFY 0x00004000L
#define MF_MOUSESELECT 0x00008000L

// MENUITEMINFO types, states and masks.
#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200L
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTORDER 0x00002000L
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT
#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100

struct MENUITEMINFOA {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPSTR dwTypeData;
  UINT cch;
  HBITMAP hbmpItem;
};
typedef MENUITEMINFOA MENUITEMINFO;
typedef MENUITEMINFOA* LPMENUITEMINFOA;
typedef const MENUITEMINFOA* LPCMENUITEMINFOA;

// TrackPopupMenu flags.
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

// System commands that start tracking (low four bits: the hit-test code or
// the key), and the WM_ENTERIDLE source of a menu loop.
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define MSGF_MENU 2

// lParam of WM_HELP; F1 in a menu loop sends one for the selected item.
#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002
struct HELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
};
typedef HELPINFO* LPHELPINFO;

// Menus.
// A new empty menu bar, owned by the caller, who destroys it
// (DestroyMenu) once no window shows it; NULL when memory runs out.
HMENU CreateMenu();
// A new empty popup menu, owned as CreateMenu's; NULL when memory runs out.
HMENU CreatePopupMenu();
// Destroys the menu and, as Windows does, every submenu it opens.
BOOL DestroyMenu(HMENU menu);
// Whether the handle is a live menu.
BOOL IsMenu(HMENU menu);
// Adds an item at the end: a command (idOrSub its id), a separator, or
// with MF_POPUP a submenu (idOrSub the HMENU, now owned by this menu); the
// text is copied. FALSE for a dead menu.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrSub, LPCSTR text);
// The same before the item at position (MF_BYPOSITION) or of that id.
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR text);
// Inserts the item a MENUITEMINFO describes (the fields fMask names)
// before item (by position or id); FALSE for a dead menu.
BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info);
// Replaces the item at position or of that id as AppendMenu makes one;
// FALSE when there is no such item.
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR text);
// Fills the fields fMask names of an item (its text cut to cch - 1 bytes,
// cch set to the text's length); FALSE when there is no such item.
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOA info);
// Changes the fields fMask names of an item; FALSE when there is none.
BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info);
// Previous check state (MF_CHECKED or MF_UNCHECKED), or (DWORD)-1.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// Previous MF_GRAYED / MF_DISABLED bits, or -1.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
// State flags of an item; for a submenu entry its item count in the high
// byte and MF_POPUP; (UINT)-1 when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// The submenu the item at position opens (still owned by the menu), or
// NULL.
HMENU GetSubMenu(HMENU menu, int position);
// The number of items, or -1 for a dead menu.
int GetMenuItemCount(HMENU menu);
// The bitmaps shown beside an item when unchecked and checked (the caller
// keeps them); FALSE when there is no such item.
BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked);
// The screen rectangle of an item of a window's menu bar, or of a popup
// menu that is shown (hwnd is then ignored).
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rect);
// Runs the popup menu's modal loop at (x, y) in screen pixels; with
// TPM_RETURNCMD answers the chosen id (0 for none), otherwise TRUE and the
// choice is posted to `owner` as WM_COMMAND.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* ignored);
#define AppendMenu AppendMenuA
#define InsertMenu InsertMenuA
#define InsertMenuItem InsertMenuItemA
#define ModifyMenu ModifyMenuA
#define GetMenuItemInfo GetMenuItemInfoA
#define SetMenuItemInfo SetMenuItemInfoA

// Window scroll bars: visibility and the arrows' enabled state.
#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_BOTH 0x0003
#define ESB_DISABLE_LEFT 0x0001
#define ESB_DISABLE_RIGHT 0x0002
#define ESB_DISABLE_UP 0x0001
#define ESB_DISABLE_DOWN 0x0002
// Shows or hides a window's own scroll bar (SB_HORZ, SB_VERT, SB_BOTH);
// FALSE for a dead window.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
// Enables or disables the arrows of a window's own scroll bar (ESB_*).
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);

// The parts of the non-client area drawn here (menu bar and window scroll
// bars); the frame painter calls it after the border and caption.
void bvDrawNonClientParts(HWND hwnd);
