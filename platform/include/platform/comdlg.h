// Message boxes and the common dialogs (open and save file, the folder
// browser, the font chooser, the compressor choice): real modal dialogs
// built from the layer's own windows and controls, in the shape of the
// Windows calls. Paths are the layer's file names (Unix paths). Each runs
// its own loop until it ends, disabling its owner's top-level window
// meanwhile and lending the loop to the program's idle routine
// (bvModalIdle); a WM_QUIT that comes ends the dialog as cancelled and is
// posted again for the loop outside.
#pragma once

#include "platform/gdi.h"
#include "platform/user.h"
#include "platform/vfw.h"
#include "platform/wintypes.h"

// ---- Message boxes -------------------------------------------------------

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONMASK 0x000000F0L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

// Modal over its owner (the owner's top-level window, disabled while the
// box runs; NULL: no owner); a NULL caption says "Error". Returns the id of
// the button pressed (IDOK ... IDNO; Esc and the close box give IDCANCEL,
// IDOK for MB_OK and IDNO for MB_YESNO, and do nothing in an
// MB_ABORTRETRYIGNORE box), or 0 when the box
// cannot be made (GetLastError: ERROR_INVALID_PARAMETER for an unknown box
// type or icon, ERROR_INVALID_WINDOW_HANDLE for a dead owner,
// ERROR_NOT_ENOUGH_MEMORY when its window cannot be made).
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
#define MessageBox MessageBoxA

// ---- Errors of the common dialogs ---------------------------------------

#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_NOTEMPLATE 0x0003
#define CDERR_FINDRESFAILURE 0x0006
#define CDERR_NOHOOK 0x000B
#define CFERR_NOFONTS 0x2001
#define CFERR_MAXLESSTHANMIN 0x2002
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003
// The error of the calling thread's last common dialog (CDERR_, FNERR_,
// CFERR_ values); 0 after success and after the user cancelled. The
// folder browser and the compressor choice do not set it.
DWORD CommDlgExtendedError();

// ---- Open and save file --------------------------------------------------

// The notification header of WM_NOTIFY.
#ifndef BV_NMHDR_DECLARED
#define BV_NMHDR_DECLARED
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
typedef NMHDR* LPNMHDR;
#endif

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter; // "text\0pattern;pattern\0...\0\0"
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex; // 1-based; written back
  LPSTR lpstrFile;    // in: initial name; out: the path, or folder\0name\0...\0\0
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
};
typedef OPENFILENAMEA OPENFILENAME;
typedef OPENFILENAMEA* LPOPENFILENAMEA;
typedef OPENFILENAMEA* LPOPENFILENAME;

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_ENABLESIZING 0x00800000

// Notifications to an Explorer-style hook (WM_NOTIFY, lParam an OFNOTIFY).
// The hook procedure answers as a dialog procedure: for CDN_FILEOK a
// non-zero DWLP_MSGRESULT refuses the OK and keeps the dialog open.
#define CDN_FIRST (0U - 601U)
#define CDN_INITDONE (CDN_FIRST - 0x0000)
#define CDN_SELCHANGE (CDN_FIRST - 0x0001)
#define CDN_FOLDERCHANGE (CDN_FIRST - 0x0002)
#define CDN_HELP (CDN_FIRST - 0x0004)
#define CDN_FILEOK (CDN_FIRST - 0x0005)
#define CDN_TYPECHANGE (CDN_FIRST - 0x0006)
struct OFNOTIFYA {
  NMHDR hdr;
  LPOPENFILENAMEA lpOFN;
  LPSTR pszFile;
};
typedef OFNOTIFYA OFNOTIFY;
typedef OFNOTIFYA* LPOFNOTIFY;

// Messages the hook sends to the dialog (GetParent of the hook's window).
// CDM_GETFILEPATH and CDM_GETFOLDERPATH copy at most wParam bytes into
// lParam and return the size the whole text needs, with its end.
#define CDM_FIRST (WM_USER + 100)
#define CDM_GETSPEC (CDM_FIRST + 0x0000)
#define CDM_GETFILEPATH (CDM_FIRST + 0x0001)
#define CDM_GETFOLDERPATH (CDM_FIRST + 0x0002)

// The dialog-procedure words of a dialog window (Set/GetWindowLongPtr).
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC ((int)sizeof(LRESULT))
#define DWLP_USER ((int)(sizeof(LRESULT) + sizeof(void*)))
#define DWL_MSGRESULT DWLP_MSGRESULT

// Control ids of the file dialog, for a hook that asks for them.
#define cmb1 0x0470 // files of type
#define edt1 0x0480 // file name
#define lst1 0x0460 // folders and files
#define stc1 0x0440 // the current folder
#define IDOPENBTN IDOK

// Run the open or save dialog in the folder lpstrInitialDir, else the
// initial name's, else the current one, showing the files of the chosen
// filter. At OK the file's folder must exist (with or without
// OFN_PATHMUSTEXIST), and the checks the flags ask for are made (a file
// that must exist, an overwrite or a creation to confirm). On OK, lpstrFile
// receives the path (or, with OFN_ALLOWMULTISELECT and several names, the
// folder and the names, each ended, with an extra end), nFileOffset,
// nFileExtension, nFilterIndex, lpstrFileTitle and OFN_EXTENSIONDIFFERENT;
// lpstrDefExt is added to a name without an extension; the current folder
// becomes the file's unless OFN_NOCHANGEDIR. TRUE on OK; FALSE when
// cancelled (CommDlgExtendedError 0) or on an error it names:
// CDERR_STRUCTSIZE (a null ofn or a wrong lStructSize),
// CDERR_INITIALIZATION (no lpstrFile, or the dialog cannot be made),
// CDERR_NOHOOK, CDERR_FINDRESFAILURE (templates are not offered), and
// FNERR_BUFFERTOOSMALL (nMaxFile below 1, or a result longer than nMaxFile,
// whose first two bytes then hold the size needed).
BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn);
BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn);
#define GetOpenFileName GetOpenFileNameA
#define GetSaveFileName GetSaveFileNameA

// ---- The folder browser --------------------------------------------------

// An item list names one folder of the file system.
struct ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef LPITEMIDLIST PIDLIST_ABSOLUTE;

typedef int(CALLBACK* BFFCALLBACK)(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data);

struct BROWSEINFOA {
  HWND hwndOwner;
  LPCITEMIDLIST pidlRoot;
  LPSTR pszDisplayName; // receives the folder's name (at least MAX_PATH bytes)
  LPCSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
};
typedef BROWSEINFOA BROWSEINFO;
typedef BROWSEINFOA* LPBROWSEINFOA;

#define MAX_PATH 260
#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_EDITBOX 0x00000010
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)
#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_SETSELECTIONA (WM_USER + 102)
#define BFFM_SETSELECTION BFFM_SETSELECTIONA
#define BFFM_ENABLEOK (WM_USER + 101)

// Runs the browser, starting in pidlRoot's folder when it names one, else
// the current folder; on OK pszDisplayName (when given) receives the
// folder's last name. The chosen folder as an item list, which the caller
// frees with CoTaskMemFree; NULL when cancelled, for a null bi, or when the
// dialog cannot be made.
PIDLIST_ABSOLUTE SHBrowseForFolderA(LPBROWSEINFOA bi);
// Copies the folder's path (at most MAX_PATH bytes with its end); FALSE,
// with path emptied, for a list the layer did not make or a path that does
// not fit, and for null arguments.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR path);
#define SHBrowseForFolder SHBrowseForFolderA
#define SHGetPathFromIDList SHGetPathFromIDListA

// Task memory: blocks the layer hands to callers to free.
// A block of bytes (0 counts as 1) the caller frees with CoTaskMemFree;
// NULL when memory runs out.
LPVOID CoTaskMemAlloc(std::size_t bytes);
// Frees a block of CoTaskMemAlloc or an item list; NULL is ignored.
void CoTaskMemFree(LPVOID block);

// ---- The font chooser ----------------------------------------------------

typedef UINT_PTR(CALLBACK* LPCFHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
struct CHOOSEFONTA {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  LOGFONTA* lpLogFont; // in with CF_INITTOLOGFONTSTRUCT; out: the font chosen
  INT iPointSize;      // out: tenths of a point
  DWORD Flags;
  COLORREF rgbColors;
  LPARAM lCustData;
  LPCFHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  HINSTANCE hInstance;
  LPSTR lpszStyle;
  WORD nFontType;
  WORD ___MISSING_ALIGNMENT__;
  INT nSizeMin;
  INT nSizeMax;
};
typedef CHOOSEFONTA CHOOSEFONT;
typedef CHOOSEFONTA* LPCHOOSEFONTA;

#define CF_SCREENFONTS 0x00000001
#define CF_PRINTERFONTS 0x00000002
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_ENABLEHOOK 0x00000008
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_EFFECTS 0x00000100
#define CF_LIMITSIZE 0x00002000
#define SCREEN_FONTTYPE 0x2000
#define BOLD_FONTTYPE 0x0100
#define ITALIC_FONTTYPE 0x0200
#define REGULAR_FONTTYPE 0x0400

// Runs the font chooser, starting from *lpLogFont with
// CF_INITTOLOGFONTSTRUCT and holding sizes to nSizeMin .. nSizeMax with
// CF_LIMITSIZE. On OK, *lpLogFont, iPointSize and nFontType receive the
// choice. TRUE on OK; FALSE when cancelled (CommDlgExtendedError 0) or on
// an error it names: CDERR_STRUCTSIZE (a null cf or a wrong lStructSize),
// CDERR_INITIALIZATION (no lpLogFont, or the dialog cannot be made),
// CFERR_NOFONTS (neither CF_SCREENFONTS nor CF_PRINTERFONTS),
// CFERR_MAXLESSTHANMIN.
BOOL ChooseFontA(LPCHOOSEFONTA cf);
#define ChooseFont ChooseFontA

// ---- The compressor choice -----------------------------------------------

// The compressor choice dialog of the video layer, in the form of its
// hook: install it with VfwSetChooseHook(ComdlgChooseCompressor, nullptr).
// The dialog offers full frames and the installed compressors, the quality,
// and the key-frame and data-rate choices the flags ask for, starting from
// *choice; it has no owner and a NULL or empty title says "Video
// Compression". TRUE on OK, with *choice filled (fccHandler, lQ, lKey,
// lDataRate; 0 for an option left unchecked); FALSE when cancelled, for a
// null choice, or when the dialog cannot be made.
BOOL ComdlgChooseCompressor(void* user, LPCSTR title, UINT flags, const BITMAPINFOHEADER* input,
                            const VFW_COMPRESSOR_INFO* installed, int installed_count,
                            VFW_COMPRESSOR_CHOICE* choice);
