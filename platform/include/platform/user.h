// Windows, classes, the message queue, input, focus and painting: the user
// services of the platform layer, in the shape of the Windows calls.
#pragma once

#include "platform/messages.h"
#include "platform/wintypes.h"

// A window procedure: the window, the message and its words; the answer.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// A timer's procedure: the window, WM_TIMER, the timer's id, GetTickCount.
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
// A WH_GETMESSAGE hook: HC_ACTION, the PM_REMOVE flag and the MSG.
typedef LRESULT(CALLBACK* HOOKPROC)(int, WPARAM, LPARAM);
// EnumChildWindows' callback: FALSE stops the walk.
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);

// Window styles. Several bits mean one thing for top-level windows and
// another for children (WS_MINIMIZEBOX is WS_GROUP, WS_MAXIMIZEBOX is
// WS_TABSTOP); the layer reads them by window kind.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_SIZEBOX WS_THICKFRAME
#define WS_OVERLAPPEDWINDOW                                                                        \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_APPWINDOW 0x00040000L

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

#define CW_USEDEFAULT ((int)0x80000000)

// Get/SetWindowLong and Get/SetClassLong indices.
#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWL_ID (-12)
#define GWLP_WNDPROC GWL_WNDPROC
#define GWLP_HINSTANCE GWL_HINSTANCE
#define GWLP_HWNDPARENT GWL_HWNDPARENT
#define GWLP_USERDATA GWL_USERDATA
#define GWLP_ID GWL_ID
#define GCL_MENUNAME (-8)
#define GCL_HBRBACKGROUND (-10)
#define GCL_HCURSOR (-12)
#define GCL_HICON (-14)
#define GCL_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCLP_HBRBACKGROUND GCL_HBRBACKGROUND
#define GCLP_HCURSOR GCL_HCURSOR
#define GCLP_HICON GCL_HICON
#define GCLP_WNDPROC GCL_WNDPROC

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// SetWindowPos flags and special insert-after values.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define HWND_DESKTOP ((HWND)0)

// GetWindow relations.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// PeekMessage options.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Message hooks.
#define WH_GETMESSAGE 3
#define HC_ACTION 0

// Mouse-leave tracking.
#define TME_HOVER 0x00000001
#define TME_LEAVE 0x00000002
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF
struct TRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};
typedef TRACKMOUSEEVENT* LPTRACKMOUSEEVENT;

// Redraw and invalidation.
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};
typedef WNDCLASSA WNDCLASS;

struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
};
typedef WNDCLASSEXA WNDCLASSEX;

struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};

#define MAKEINTATOM(i) ((LPCSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)

// Classes. Names compare without case; an atom (MAKEINTATOM) names a class
// too. The standard control classes ("BUTTON", "EDIT" ...) are registered
// by the layer when first asked for.
// Registers a class; its atom, or 0 (GetLastError: ERROR_INVALID_PARAMETER
// for a null record, a missing or empty name or negative or oversized extra
// bytes, ERROR_CLASS_ALREADY_EXISTS). The class owns its background brush
// (a real brush, not a COLOR_ index + 1) and deletes it when unregistered.
ATOM RegisterClassA(const WNDCLASSA* wc);
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
// Removes a class and deletes its background brush; FALSE while windows of
// it live (ERROR_CLASS_HAS_WINDOWS) or for an unknown name
// (ERROR_CANNOT_FIND_WND_CLASS). The instance is not looked at.
BOOL UnregisterClassA(LPCSTR name, HINSTANCE inst);
// Fills *out with the class's values; the name texts in it are the
// class's own, valid while it is registered. FALSE for an unknown class
// or a null out (ERROR_CANNOT_FIND_WND_CLASS).
BOOL GetClassInfoA(HINSTANCE inst, LPCSTR name, WNDCLASSA* out);
// Copies the window's class name, cut to size - 1 bytes with its end;
// returns the bytes copied, 0 for a dead window (ERROR_INVALID_WINDOW_HANDLE)
// or no buffer (ERROR_INVALID_PARAMETER).
int GetClassNameA(HWND hwnd, LPSTR buf, int size);
// A class value by GCL_ index (background, cursor, icon, procedure,
// style): Get returns it, Set stores the new one and returns the old. A
// change holds for every window of the class. 0 for a dead window
// (ERROR_INVALID_WINDOW_HANDLE) or another index (ERROR_INVALID_PARAMETER);
// GCL_MENUNAME and the class's extra bytes are not offered. The Long forms
// cut the value to 32 bits.
ULONG_PTR GetClassLongPtrA(HWND hwnd, int index);
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value);
DWORD GetClassLongA(HWND hwnd, int index);
DWORD SetClassLongA(HWND hwnd, int index, LONG value);
#define RegisterClass RegisterClassA
#define RegisterClassEx RegisterClassExA
#define UnregisterClass UnregisterClassA
#define GetClassInfo GetClassInfoA
#define GetClassName GetClassNameA
#define GetClassLongPtr GetClassLongPtrA
#define SetClassLongPtr SetClassLongPtrA
#define GetClassLong GetClassLongA
#define SetClassLong SetClassLongA

// Windows.
// Creates a window of a registered (or standard control) class, sending
// WM_GETMINMAXINFO (a framed top-level window), WM_NCCREATE, WM_NCCALCSIZE,
// WM_CREATE, WM_SIZE, WM_MOVE and a child's WM_PARENTNOTIFY, and shows it
// when WS_VISIBLE is given. For WS_CHILD, parent is required and menuOrId
// is the control id; otherwise parent names the owner (its top-level
// window) and menuOrId the menu bar. CW_USEDEFAULT places an overlapped
// window at 26, 26 in the screen's default size, anything else at 0, 0
// with no size. The
// caller owns the window: DestroyWindow frees it, as does the destruction
// of its parent or owner. NULL when the class is unknown
// (ERROR_CANNOT_FIND_WND_CLASS), the parent is dead or being destroyed
// (ERROR_INVALID_WINDOW_HANDLE), a child has no parent or WM_NCCREATE
// answers FALSE or WM_CREATE -1 (ERROR_INVALID_PARAMETER), or the window
// was destroyed while being made.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE inst,
                     LPVOID param);
#define CreateWindowEx CreateWindowExA
#define CreateWindowA(c, t, s, x, y, w, h, p, m, i, l)                                             \
  CreateWindowExA(0, c, t, s, x, y, w, h, p, m, i, l)
#define CreateWindow CreateWindowA
// Destroys the window, the windows it owns and its children (WM_DESTROY
// before the children's, WM_NCDESTROY after), hands focus, activation and
// capture on, and drops its timers and posted messages; the handle is dead
// on return. TRUE also for a window already being destroyed; FALSE for a
// dead handle (ERROR_INVALID_WINDOW_HANDLE) or a window of another thread
// (ERROR_ACCESS_DENIED).
BOOL DestroyWindow(HWND hwnd);
// TRUE while the handle names a live window (of any thread).
BOOL IsWindow(HWND hwnd);
// TRUE when hwnd is a child, grandchild ... of parent (owned windows are
// not children); FALSE otherwise and for dead handles.
BOOL IsChild(HWND parent, HWND hwnd);
// TRUE when the window and every parent above it carry WS_VISIBLE.
BOOL IsWindowVisible(HWND hwnd);
// TRUE when the window's own WS_DISABLED bit is clear (its parents are not
// looked at).
BOOL IsWindowEnabled(HWND hwnd);
// TRUE when the window is minimised (WS_MINIMIZE), maximised (WS_MAXIMIZE).
// FALSE for dead handles, as for the three above.
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
// Sets or clears WS_DISABLED and sends WM_ENABLE; disabling takes the
// focus from the window and its children and drops its capture. Returns
// whether the window was disabled before (nothing is sent when that does
// not change); FALSE for a dead handle (ERROR_INVALID_WINDOW_HANDLE).
BOOL EnableWindow(HWND hwnd, BOOL enable);
// Shows, hides, minimises, maximises or restores by SW_ command, with
// WM_SHOWWINDOW and SetWindowPos; a child is never activated by it.
// Returns whether the window was visible (WS_VISIBLE) before; FALSE too for
// a dead handle (ERROR_INVALID_WINDOW_HANDLE).
BOOL ShowWindow(HWND hwnd, int cmd);
// Moves, sizes, restacks, shows or hides by SWP_ flags (x, y in the
// parent's client coordinates, the screen's for a top-level window), sending
// WM_WINDOWPOSCHANGING (whose procedure may change the place), WM_NCCALCSIZE
// when the size or frame changes and WM_WINDOWPOSCHANGED (WM_SIZE and
// WM_MOVE by the default procedure); sizes below 0 become 0 and
// coordinates are held within the layer's range. Activates a shown
// top-level window unless SWP_NOACTIVATE. FALSE for a dead handle
// (ERROR_INVALID_WINDOW_HANDLE) or one that WM_WINDOWPOSCHANGING or
// WM_NCCALCSIZE destroyed.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
// SetWindowPos keeping the z-order and activation (SWP_NOREDRAW unless
// repaint); its result.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// SetWindowPos to the top of its siblings, activating a top-level window;
// its result.
BOOL BringWindowToTop(HWND hwnd);
// The window's rectangle in screen coordinates, and its client area in its
// own (left and top 0). FALSE for a dead handle
// (ERROR_INVALID_WINDOW_HANDLE) or a null rect.
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL GetClientRect(HWND hwnd, LPRECT rect);
// The show state (SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED) and
// the restored rectangle (in the parent's client coordinates, the screen's
// for a top-level window); the minimised and maximised positions are -1,
// -1. FALSE for a dead handle (ERROR_INVALID_WINDOW_HANDLE) or a null wp;
// wp->length is not checked.
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp);
// Moves a point from the window's client coordinates to the screen's, or
// back. FALSE for a dead handle (ERROR_INVALID_WINDOW_HANDLE) or a null pt.
BOOL ClientToScreen(HWND hwnd, LPPOINT pt);
BOOL ScreenToClient(HWND hwnd, LPPOINT pt);
// Moves count points from one window's client coordinates to another's
// (NULL or the desktop: the screen's); returns the move as MAKELONG(dx, dy),
// 0 for a dead handle (ERROR_INVALID_WINDOW_HANDLE), which leaves the
// points alone.
int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count);
// Grows a client rectangle to the window rectangle the style's frame,
// caption and menu bar make (scroll bars are not counted); FALSE only for
// a null rect.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
// A child's parent, a popup's owner; NULL for an overlapped window and for
// a dead handle (ERROR_INVALID_WINDOW_HANDLE).
HWND GetParent(HWND hwnd);
// Moves the window under a new parent (NULL: makes it top-level), keeping
// its place on the screen; its style is not changed. Returns the old
// parent (the desktop for a top-level window); NULL for a dead handle
// (ERROR_INVALID_WINDOW_HANDLE) or a parent inside the window itself
// (ERROR_INVALID_PARAMETER).
HWND SetParent(HWND hwnd, HWND parent);
// GA_PARENT: the parent (the desktop for a top-level window); GA_ROOT: the
// top-level window; GA_ROOTOWNER: that window's topmost owner. NULL for a
// dead handle (ERROR_INVALID_WINDOW_HANDLE) or another flag.
HWND GetAncestor(HWND hwnd, UINT flags);
// A relation by GW_ value: the first child, the owner, or the first, last,
// next or previous sibling in z-order (top-level windows are siblings).
// NULL when there is none, for another value, and for a dead handle
// (ERROR_INVALID_WINDOW_HANDLE).
HWND GetWindow(HWND hwnd, UINT relation);
// The first child in z-order; with NULL, the topmost top-level window. NULL
// when there is none or the handle is dead.
HWND GetTopWindow(HWND hwnd);
// The desktop: a window of the layer's own, as large as the screen, made at
// the first call and kept for the process; it belongs to no thread and is
// in no list of top-level windows. Never NULL.
HWND GetDesktopWindow();
// The direct child of dialog with that id; NULL when none has it or the
// dialog is dead (ERROR_INVALID_WINDOW_HANDLE).
HWND GetDlgItem(HWND dialog, int id);
// A child's id; 0 for a top-level window and for a dead handle.
int GetDlgCtrlID(HWND hwnd);
// Calls proc for every descendant of parent, depth first in z-order,
// until it returns FALSE; windows destroyed meanwhile are skipped. TRUE,
// or FALSE for a null proc or a dead parent (ERROR_INVALID_WINDOW_HANDLE).
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
// The deepest shown window at a screen point, by z-order and WM_NCHITTEST
// (minimised windows, disabled children and an answer of HTTRANSPARENT are
// passed over); NULL when the point is on none of the layer's windows.
HWND WindowFromPoint(POINT pt);
// The direct child of parent whose rectangle holds the point (client
// coordinates of parent; hidden and disabled children count), else parent
// itself; NULL when the point is outside parent's client area or parent is
// dead (ERROR_INVALID_WINDOW_HANDLE).
HWND ChildWindowFromPoint(HWND parent, POINT pt);
// The thread that made the window (0 for the desktop), storing the process
// id when asked; 0 for a dead handle (ERROR_INVALID_WINDOW_HANDLE).
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);
// A window value by GWL_ index (procedure, style, extended style, id, user
// data, instance, GWL_HWNDPARENT the parent or owner) or by byte offset
// into the class's cbWndExtra bytes: Get returns it, Set stores the new one
// and returns the old. Setting GWL_STYLE or GWL_EXSTYLE sends
// WM_STYLECHANGING and WM_STYLECHANGED (the frame changes at the next
// SWP_FRAMECHANGED); setting GWL_WNDPROC is for the window's own thread
// (else ERROR_ACCESS_DENIED); GWL_HWNDPARENT cannot be set. 0 for a dead
// window (ERROR_INVALID_WINDOW_HANDLE) or an index it lacks
// (ERROR_INVALID_PARAMETER). The Long forms give 32 bits; at an extra-byte
// offset they read and write those 4 bytes alone.
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
// Sends WM_SETTEXT (the default procedure keeps a copy and redraws a
// caption); its answer as a BOOL. FALSE for a dead window
// (ERROR_INVALID_WINDOW_HANDLE).
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
// Sends WM_GETTEXT: copies the text, cut to size - 1 bytes with its end,
// and returns the bytes copied. 0 (buf emptied) for a dead window
// (ERROR_INVALID_WINDOW_HANDLE); 0 for no buffer or size.
int GetWindowTextA(HWND hwnd, LPSTR buf, int size);
// Sends WM_GETTEXTLENGTH: the text's length in bytes without its end; 0 for
// a dead window (ERROR_INVALID_WINDOW_HANDLE).
int GetWindowTextLengthA(HWND hwnd);
// A top-level window's menu bar; NULL for a child, none, or a dead handle.
// The menu stays the caller's: destroying the window leaves it alive.
HMENU GetMenu(HWND hwnd);
// Gives a top-level window a menu bar (NULL removes it) and makes its
// frame again; FALSE for a child or a dead handle
// (ERROR_INVALID_WINDOW_HANDLE).
BOOL SetMenu(HWND hwnd, HMENU menu);
// Redraws the frame with the menu bar; FALSE for a dead handle
// (ERROR_INVALID_WINDOW_HANDLE).
BOOL DrawMenuBar(HWND hwnd);
#define GetWindowLongPtr GetWindowLongPtrA
#define SetWindowLongPtr SetWindowLongPtrA
#define GetWindowLong GetWindowLongA
#define SetWindowLong SetWindowLongA
#define SetWindowText SetWindowTextA
#define GetWindowText GetWindowTextA
#define GetWindowTextLength GetWindowTextLengthA

// Window procedures.
// The default handling of a message: frames and the client area
// (WM_NCCALCSIZE), hit testing, the window text, icons, WM_CLOSE (destroys
// the window), the system commands, presses on the frame, menu bar and
// scroll bars, Alt, F10 and Alt with a letter opening the bar, Alt+F4
// closing, erasing with the class brush, validating at WM_PAINT, WM_SIZE and
// WM_MOVE from WM_WINDOWPOSCHANGED, the class cursor, activation and focus;
// WM_MOUSEWHEEL and WM_CONTEXTMENU go up to the parent. 0 for every other
// message.
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Calls proc (a subclassed window's previous procedure) with the message;
// 0 for a null proc.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
#define DefWindowProc DefWindowProcA
#define CallWindowProc CallWindowProcA

// Messages and the queue. Each thread has one queue, made when it first
// needs one.
// Calls the window's procedure and returns its answer. A window of another
// thread answers on its own thread while the caller waits, answering what
// is sent to it meanwhile; 0 when that thread's queue has ended. 0 for a
// dead window (ERROR_INVALID_WINDOW_HANDLE).
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Queues a message for the window's thread (NULL: the calling thread, with
// no window) and returns at once; FALSE for a dead window
// (ERROR_INVALID_WINDOW_HANDLE) or one whose thread has no queue.
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Queues a message with no window for a thread; FALSE when that thread has
// no queue (ERROR_INVALID_PARAMETER).
BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wp, LPARAM lp);
// Asks the calling thread's loop to end: WM_QUIT with the code comes once
// nothing posted or input is left. Several calls make one WM_QUIT.
void PostQuitMessage(int exitCode);
// Takes (PM_REMOVE) or looks at the next message of the calling thread
// that passes the filter (hwnd: that window, -1: messages with no window;
// first..last: a range, 0..0 every message), after answering messages sent
// from other threads. Posted messages come first, then input, WM_QUIT,
// WM_PAINT and WM_TIMER. The WH_GETMESSAGE hooks see it before the caller.
// FALSE when there is none (or msg is null); never waits.
BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove);
// As PeekMessage with PM_REMOVE, waiting (and answering sent messages)
// until a message comes; returns FALSE for WM_QUIT, TRUE for any other,
// and -1 for a null msg or a dead filter window
// (ERROR_INVALID_WINDOW_HANDLE).
BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last);
// Waits until the calling thread's queue holds something (a message, input,
// a paint or a due timer), then answers sent messages; always TRUE.
BOOL WaitMessage();
// Posts WM_CHAR (WM_SYSCHAR for WM_SYSKEYDOWN) for a key down that types a
// character, as the display's keyboard layout typed it (by the US layout
// for a key that came without typed text); a character beyond Latin-1
// comes as WM_UNICHAR. TRUE for any key message, FALSE for other messages
// and a null msg.
BOOL TranslateMessage(const MSG* msg);

// The layer's own, beside the queue: the work a program's loop does while
// its queue is empty (a toolkit's idle function), lent to the loops that
// run inside the layer while a modal window is up (message boxes, common
// dialogs, settings frames, a window moved by the pointer), so that a
// dialog does not stop it. The routine returns nonzero when it did some
// work; a loop then goes on without waiting. It runs only on the thread
// that set it, and never inside itself: a modal loop entered from within
// it (a box the work opens) waits as usual. Null removes it.
typedef int(CALLBACK* BVMODALIDLEPROC)(void* user);
void bvSetModalIdle(BVMODALIDLEPROC idle, void* user);
// Called by a modal loop whose queue is empty: runs the routine when one
// is set for this thread and not already running; TRUE when it did work.
BOOL bvModalIdle();
// One step of a modal loop: 1 with the next message of the thread's queue
// in *msg; 0 when the queue was empty (the idle routine ran, or the thread
// waited until a message came), so that the loop checks its own state
// again; -1 when WM_QUIT came, posted again for the caller's own loop.
int bvModalNext(MSG* msg);
// Calls the window procedure of a message taken from the calling thread's
// queue and returns its answer; a WM_TIMER with a procedure calls the
// procedure the thread set for that timer instead. 0 for a null msg, a
// message with no window, a dead window (ERROR_INVALID_WINDOW_HANDLE) or
// another thread's window (ERROR_ACCESS_DENIED).
LRESULT DispatchMessageA(const MSG* msg);
// TRUE while the calling thread answers a message sent from another thread.
BOOL InSendMessage();
// The time (ms, the layer's clock) and screen position (MAKELONG(x, y)) of
// the last message the calling thread took from its queue.
DWORD GetMessageTime();
DWORD GetMessagePos();
// The kinds of message waiting in the calling thread's queue (QS_ flags,
// masked by flags), in both words of the result.
DWORD GetQueueStatus(UINT flags);
#define SendMessage SendMessageA
#define PostMessage PostMessageA
#define PostThreadMessage PostThreadMessageA
#define PeekMessage PeekMessageA
#define GetMessage GetMessageA
#define DispatchMessage DispatchMessageA

// GetQueueStatus flags.
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_SENDMESSAGE)

// Timers. A window's timers tick on the window's thread, whichever thread
// set them, and go with the window; a due timer gives one WM_TIMER however
// late it is. The interval is held to USER_TIMER_MINIMUM .. 0x7FFFFFFF ms.
// Starts a timer, or restarts the one with that window and id; with a
// procedure, DispatchMessage calls it instead of the window's. Returns the
// timer's id (a window's timer with id 0 says 1); a thread timer (hwnd
// NULL) gets an id of its own unless id names one it has. 0 for a dead
// window (ERROR_INVALID_WINDOW_HANDLE) or one whose thread has no queue.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
// Stops the timer; FALSE when there is no such timer or the window is dead
// (ERROR_INVALID_WINDOW_HANDLE).
BOOL KillTimer(HWND hwnd, UINT_PTR id);
#define USER_TIMER_MINIMUM 0x0000000A

// Hooks: WH_GETMESSAGE only. A hook sees every message PeekMessage and
// GetMessage take on its thread (threadId 0: on every thread), newest hook
// first, with wParam the PM_REMOVE flag and lParam the MSG, which it may
// change.
// Installs a hook; the caller removes it with UnhookWindowsHookEx. NULL for
// another kind or a null proc (ERROR_INVALID_PARAMETER).
HHOOK SetWindowsHookExA(int kind, HOOKPROC proc, HINSTANCE inst, DWORD threadId);
// Removes a hook; FALSE for an unknown one (ERROR_INVALID_HOOK_HANDLE).
BOOL UnhookWindowsHookEx(HHOOK hook);
// Calls the hook after `hook` for the calling thread and returns its
// answer; 0 when there is none.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wp, LPARAM lp);
#define SetWindowsHookEx SetWindowsHookExA

// Painting. Each window keeps an update region of its client area; a shown
// window with one gets WM_PAINT once no posted message or input is waiting
// before it. Every call here but EndPaint and ReleaseDC fails with FALSE
// (NULL) for a dead window (ERROR_INVALID_WINDOW_HANDLE).
// Adds the rectangle (NULL: the whole client area), cut to the client area,
// to the update region of a shown window; erase asks for WM_ERASEBKGND at
// BeginPaint. Without WS_CLIPCHILDREN the children it overlaps are
// invalidated too. NULL hwnd: every top-level window, with its children and
// frame.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Takes the rectangle (NULL: everything) out of the update region; the
// children's are kept.
BOOL ValidateRect(HWND hwnd, const RECT* rect);
// The bounding rectangle of the update region (empty when there is none;
// rect may be NULL), erasing now when erase is set and an erase is due.
// TRUE when the region is not empty.
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
// Sends WM_PAINT now to the window and to every descendant with something
// to paint, then shows the result.
BOOL UpdateWindow(HWND hwnd);
// Invalidates or validates by RDW_ flags, children by RDW_ALLCHILDREN /
// RDW_NOCHILDREN (else as InvalidateRect), redraws the frame with
// RDW_FRAME, and paints or erases at once with RDW_UPDATENOW /
// RDW_ERASENOW. The region is not looked at: only rect counts. NULL hwnd:
// InvalidateRect(NULL, rect, RDW_ERASE).
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
// Starts painting: fills ps (rcPaint the update region's bounds; fErase
// TRUE when an erase was due and WM_ERASEBKGND answered 0), takes the caret
// off, validates the window and returns a client-area DC, which the caller
// gives back with EndPaint. NULL also for a null ps.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
// Releases the DC of BeginPaint and puts the caret back; FALSE only for a
// null ps.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// A DC of the client area (GetDC) or of the whole window with its frame
// (GetWindowDC); NULL or the desktop gives the screen's. The caller gives
// it back with ReleaseDC. A CS_OWNDC window's client DC is its own, the
// same each time, kept until the window is destroyed.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
// Frees a DC of GetDC or GetWindowDC (a CS_OWNDC window's own DC stays);
// memory DCs are left alone. 1 for any non-null hdc, 0 for NULL.
int ReleaseDC(HWND hwnd, HDC hdc);

// Rectangles: half-open (right and bottom are outside; one with no area is
// empty). Edges moved past the int range stop at its end. A null pointer
// makes any of these return FALSE.
// SetRect stores the four edges, SetRectEmpty makes all four 0.
BOOL SetRect(LPRECT r, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT r);
// Copies src to dst.
BOOL CopyRect(LPRECT dst, const RECT* src);
// TRUE when the rectangle has no area (and for NULL).
BOOL IsRectEmpty(const RECT* r);
// TRUE when the point is inside (left and top edges in, right and bottom
// out).
BOOL PtInRect(const RECT* r, POINT pt);
// OffsetRect moves the rectangle by dx, dy; InflateRect moves each side
// outward by dx, dy (negative values shrink it).
BOOL OffsetRect(LPRECT r, int dx, int dy);
BOOL InflateRect(LPRECT r, int dx, int dy);
// The overlap of a and b; FALSE with dst emptied when they do not overlap.
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
// The smallest rectangle holding both, an empty one not counted; FALSE with
// dst emptied when both are empty.
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);
// TRUE when the four edges are equal.
BOOL EqualRect(const RECT* a, const RECT* b);

// Mouse and keyboard state, focus, activation and capture. Focus,
// activation and capture are one each for the layer; the Get calls answer
// only with a window of the calling thread.
// Gives the keyboard focus to the window (NULL: to none), activating its
// top-level window first; WM_KILLFOCUS goes to the old window, then
// WM_SETFOCUS to the new. Returns the window that had it (NULL for none);
// NULL also for a dead window (ERROR_INVALID_WINDOW_HANDLE) or another
// thread's (ERROR_ACCESS_DENIED).
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// Activates the window's top-level window (WM_NCACTIVATE and WM_ACTIVATE
// to the one losing it, then to it); returns the window active before
// (NULL for none); NULL also for a dead window
// (ERROR_INVALID_WINDOW_HANDLE).
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
// Raises the window to the top of its siblings and activates its
// top-level window; FALSE for a dead handle.
BOOL SetForegroundWindow(HWND hwnd);
// The active window, of any thread; NULL for none.
HWND GetForegroundWindow();
// Sends all mouse input to the window wherever the pointer is; the window
// that had the capture gets WM_CAPTURECHANGED. Returns that window (NULL
// for none); NULL also for a dead window (ERROR_INVALID_WINDOW_HANDLE).
HWND SetCapture(HWND hwnd);
// Ends the capture (WM_CAPTURECHANGED to the window that had it); TRUE.
BOOL ReleaseCapture();
HWND GetCapture();
// TME_LEAVE: posts WM_MOUSELEAVE once the pointer leaves the window's
// client area (at once when it is already elsewhere); with TME_CANCEL,
// stops that. TME_HOVER is not offered. FALSE for a null record or a wrong
// cbSize (ERROR_INVALID_PARAMETER) or a dead window
// (ERROR_INVALID_WINDOW_HANDLE).
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme);
// A key as the messages taken so far left it: negative while down, the low
// bit for a toggle (Caps Lock) on. 0 for a vk outside 0 .. 255.
SHORT GetKeyState(int vk);
// 0x8000 when the key is down now, as input arrives (before its messages
// are taken); 0 otherwise and for a vk outside 0 .. 255.
SHORT GetAsyncKeyState(int vk);
// Copies the 256 key states of GetKeyState (0x80 down, 0x01 toggled);
// FALSE for a null state.
BOOL GetKeyboardState(BYTE* state);
typedef void* HKL;
// The keyboard layout: its language id in both words (0x0409 unless a test
// sets another); the thread is not looked at.
HKL GetKeyboardLayout(DWORD threadId);
// 500 ms, always.
UINT GetDoubleClickTime();
// Sounds the display's bell (MB_OK and the other box types alike); TRUE.
BOOL MessageBeep(UINT type);
// The pointer's screen position as the layer last saw it; FALSE for a null
// pt.
BOOL GetCursorPos(LPPOINT pt);
// Moves the pointer as the layer sees it, as a mouse move of its own (the
// windows under it hear it); the display's pointer stays. TRUE.
BOOL SetCursorPos(int x, int y);
// Records the cursor shape of the pointer (NULL for none) and returns the
// one before; nothing is checked. The display's pointer shape does not
// follow it.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The system's shared cursors (IDC_ values with inst NULL), made at the
// first call and kept for the process: the same handle each time, never
// destroyed. NULL for any other name (module resources are not offered).
HCURSOR LoadCursorA(HINSTANCE inst, LPCSTR name);
// The shared application icon (IDI_APPLICATION with inst NULL), kept for
// the process; NULL for any other.
HICON LoadIconA(HINSTANCE inst, LPCSTR name);
#define LoadCursor LoadCursorA
#define LoadIcon LoadIconA

// Icons and cursors made from a colour bitmap and a monochrome mask (a set
// mask bit is transparent); without a colour bitmap the mask is twice as
// high, its upper half the mask and its lower half the image. The bitmaps
// are copied: the caller deletes them.
struct ICONINFO {
  BOOL fIcon; // an icon; else a cursor with its hot spot
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};
typedef ICONINFO* PICONINFO;
// A new icon (fIcon) or cursor holding a copy of the picture, up to 1024 x
// 1024 (the hot spot is not kept); the caller frees it with DestroyIcon.
// NULL for a null info, a dead bitmap, no mask, bitmaps of different
// sizes, or a picture with no area or too large.
HICON CreateIconIndirect(PICONINFO info);
// Frees an icon or cursor made by CreateIconIndirect; FALSE for any other
// (the shared ones stay).
BOOL DestroyIcon(HICON icon);
#define ICON_SMALL 0
#define ICON_BIG 1

#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_UPARROW MAKEINTRESOURCEA(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEA(32642)
#define IDC_SIZENESW MAKEINTRESOURCEA(32643)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)

// Virtual keys (the letters and digits are their ASCII capitals).
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_NUMPAD0 0x60
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F10 0x79
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_OEM_102 0xE2
#define VK_PACKET 0xE7

// The caret: one for the layer, a solid block that inverts the client
// pixels under it and does not blink. It starts hidden; each HideCaret needs
// a ShowCaret to undo it.
// Makes the caret of the window, width x height (0: the border's size; the
// bitmap is not used), replacing any caret; hidden at 0, 0. FALSE for a
// dead window (ERROR_INVALID_WINDOW_HANDLE) or another thread's
// (ERROR_ACCESS_DENIED).
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
// Removes the caret; FALSE when there is none.
BOOL DestroyCaret();
// Moves the caret (client coordinates of its window); FALSE when there is
// none.
BOOL SetCaretPos(int x, int y);
// The caret's position; FALSE when there is none or pt is null.
BOOL GetCaretPos(LPPOINT pt);
// Undoes one hide (the caret shows when none is left) or adds one. FALSE
// when the caret is not the window's (NULL: any window's will do), and
// ShowCaret also when it is not hidden.
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);

// The dialog manager. Controls are taken in z-order, descending into shown,
// enabled WS_EX_CONTROLPARENT children; only shown, enabled ones are
// chosen.
// Handles a message for the dialog or any window inside it: Tab and
// Shift+Tab, the arrows within a group (clicking an auto radio button),
// Enter (the focused push button or the default id, else IDOK), Esc
// (IDCANCEL) and Alt with a mnemonic, asking the control a key is for with
// WM_GETDLGCODE what it keeps for itself; every other message it
// translates and dispatches. TRUE when the message was the dialog's (the
// caller dispatches it no more), FALSE for another window's, a dead dialog
// or a null msg.
BOOL IsDialogMessageA(HWND dialog, LPMSG msg);
// The next (previous) WS_TABSTOP control after control, wrapping round
// (NULL control: from the start or the end); control itself when no other
// qualifies. NULL for a dialog without controls or a dead one
// (ERROR_INVALID_WINDOW_HANDLE).
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (previous) control in control's group (from the last WS_GROUP
// control at or before it to the one before the next WS_GROUP control),
// wrapping round; control itself when no other qualifies, the first control
// when control is not one of the dialog's. NULL for a dead dialog
// (ERROR_INVALID_WINDOW_HANDLE).
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
#define IsDialogMessage IsDialogMessageA

// System metrics, colours and parameters, from fixed tables.
// A metric by SM_ index; the screen's sizes come from the screen, and the
// frame and caption sizes from the window manager's frames when one draws
// them. 0 for an unknown index.
int GetSystemMetrics(int index);
// Why no screen can be had (the display asked for cannot be opened, and
// which), or null when there is one; the screen's sizes then read 0. The
// text is the layer's and stays for the life of the process. Unlike the
// per-thread reasons, any library may read it, whatever it is linked with.
const char* bvScreenRefusal(void);
// The colour of a COLOR_ index; 0 for one outside the table.
DWORD GetSysColor(int index);
// SPI_GETWORKAREA only: stores the work area (the whole screen: there is
// no taskbar) as a RECT at pvParam. FALSE for any other action or a null
// pvParam.
BOOL SystemParametersInfoA(UINT action, UINT uiParam, LPVOID pvParam, UINT winIni);
#define SystemParametersInfo SystemParametersInfoA
#define SPI_GETWORKAREA 0x0030

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXSMSIZE 52
#define SM_CYSMSIZE 53
#define SM_CXMENUSIZE 54
#define SM_CYMENUSIZE 55
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_CMOUSEBUTTONS 43
#define SM_MOUSEWHEELPRESENT 75

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHILIGHT 20
#define COLOR_3DHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
