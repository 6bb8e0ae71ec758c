// Basic types of the platform layer, shaped like the Windows ones so that the
// code written against Windows reads the same. Handles are opaque values
// issued by the handle table (platform/handles.h); they are never
// dereferenced by callers.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef std::uint32_t DWORD;
typedef unsigned int UINT;
typedef int INT;
typedef std::int32_t LONG;
typedef std::uint32_t ULONG;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char CHAR;
typedef float FLOAT;
typedef std::intptr_t INT_PTR;
typedef std::uintptr_t UINT_PTR;
typedef std::intptr_t LONG_PTR;
typedef std::uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef DWORD COLORREF;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef WORD ATOM; // a registered class's number (0xC000 up); 0 is never one

// Calling conventions mean nothing here: every call is the platform's own.
#define WINAPI
#define CALLBACK
#define APIENTRY

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Each handle kind is a pointer type of its own, so one kind is not passed
// for another without a cast; the value is opaque (the handle table's, or
// a fixed one such as HKEY_CURRENT_USER), never an address to read.
#define BV_DECLARE_HANDLE(name)                                                                    \
  struct name##__;                                                                                 \
  typedef struct name##__* name

typedef void* HANDLE; // a kernel object: file, event, thread, mutex ...
BV_DECLARE_HANDLE(HWND);
BV_DECLARE_HANDLE(HDC);
BV_DECLARE_HANDLE(HINSTANCE);
BV_DECLARE_HANDLE(HMENU);
BV_DECLARE_HANDLE(HICON);
BV_DECLARE_HANDLE(HBRUSH);
BV_DECLARE_HANDLE(HPEN);
BV_DECLARE_HANDLE(HFONT);
BV_DECLARE_HANDLE(HBITMAP);
BV_DECLARE_HANDLE(HRGN);
BV_DECLARE_HANDLE(HPALETTE);
BV_DECLARE_HANDLE(HGLRC);
BV_DECLARE_HANDLE(HHOOK);
BV_DECLARE_HANDLE(HKEY);
BV_DECLARE_HANDLE(HDROP);
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;  // cursors are icons with a hot spot
typedef void* HGDIOBJ;  // any GDI object (pen, brush, font, bitmap, region, palette)
typedef HANDLE HGLOBAL; // a block of global memory (GlobalAlloc)

// The failure value of CreateFileA (which never returns NULL).
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

// Half-open: right and bottom lie outside the rectangle.
struct RECT {
  LONG left, top, right, bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct POINT {
  LONG x, y;
};
typedef POINT* LPPOINT;

struct SIZE {
  LONG cx, cy;
};
typedef SIZE* LPSIZE;

// A colour as 0x00BBGGRR; PALETTEINDEX and PALETTERGB (gdi.h) set the top
// byte.
#define RGB(r, g, b)                                                                               \
  ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)((c)&0xff))
#define GetGValue(c) ((BYTE)(((c) >> 8) & 0xff))
#define GetBValue(c) ((BYTE)(((c) >> 16) & 0xff))

#define MAKEWORD(a, b)                                                                             \
  ((WORD)(((BYTE)((DWORD_PTR)(a)&0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b)&0xff))) << 8))
#define MAKELONG(a, b)                                                                             \
  ((LONG)(((WORD)((DWORD_PTR)(a)&0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b)&0xffff))) << 16))
#define LOWORD(l) ((WORD)((DWORD_PTR)(l)&0xffff))
#define HIWORD(l) ((WORD)(((DWORD_PTR)(l) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w)&0xff))
#define HIBYTE(w) ((BYTE)(((DWORD_PTR)(w) >> 8) & 0xff))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// The signed coordinates of a mouse message's lParam.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
