// The Windows OpenGL binding: pixel formats, rendering contexts, make
// current and buffer swaps, built over OSMesa. Each context renders into a
// buffer of its own, sized to the window's client area when it is made
// current; SwapBuffers copies that buffer into the window's client area
// through the window's device context, the same road every other window
// pixel takes to the screen (headless or X11).
//
// Formats are RGBA only (Mesa has no colour-index rendering), 8 bits per
// component, single or double buffered, never stereo. A context is current
// per thread, and a pixel format belongs to the window of the DC.
#pragma once

#include "platform/wintypes.h"

typedef struct tagPIXELFORMATDESCRIPTOR {
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits;
  BYTE cRedShift;
  BYTE cGreenBits;
  BYTE cGreenShift;
  BYTE cBlueBits;
  BYTE cBlueShift;
  BYTE cAlphaBits;
  BYTE cAlphaShift;
  BYTE cAccumBits;
  BYTE cAccumRedBits;
  BYTE cAccumGreenBits;
  BYTE cAccumBlueBits;
  BYTE cAccumAlphaBits;
  BYTE cDepthBits;
  BYTE cStencilBits;
  BYTE cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;
  DWORD dwLayerMask;
  DWORD dwVisibleMask;
  DWORD dwDamageMask;
} PIXELFORMATDESCRIPTOR, *PPIXELFORMATDESCRIPTOR, *LPPIXELFORMATDESCRIPTOR;
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the pixel format record is 40 bytes");

#define PFD_DOUBLEBUFFER 0x00000001
#define PFD_STEREO 0x00000002
#define PFD_DRAW_TO_WINDOW 0x00000004
#define PFD_DRAW_TO_BITMAP 0x00000008
#define PFD_SUPPORT_GDI 0x00000010
#define PFD_SUPPORT_OPENGL 0x00000020
#define PFD_GENERIC_FORMAT 0x00000040
#define PFD_NEED_PALETTE 0x00000080
#define PFD_NEED_SYSTEM_PALETTE 0x00000100
#define PFD_SWAP_EXCHANGE 0x00000200
#define PFD_SWAP_COPY 0x00000400
#define PFD_SWAP_LAYER_BUFFERS 0x00000800
#define PFD_GENERIC_ACCELERATED 0x00001000

#define PFD_TYPE_RGBA 0
#define PFD_TYPE_COLORINDEX 1
#define PFD_MAIN_PLANE 0
#define PFD_OVERLAY_PLANE 1
#define PFD_UNDERLAY_PLANE (-1)

// The closest format offered for the request, from 1; 0 when none fits (no
// window behind the DC, or the request lacks drawing to a window or OpenGL).
int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd);
// Fills ppfd (when not null, nBytes large enough) with format iPixelFormat;
// returns the number of formats, 0 for a format that does not exist.
int DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes, LPPIXELFORMATDESCRIPTOR ppfd);
// A window's format is set once; setting another one fails.
BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* ppfd);
// The format set on the DC's window, 0 when none is.
int GetPixelFormat(HDC hdc);
// A context for the DC's window once its format is set; NULL otherwise.
HGLRC wglCreateContext(HDC hdc);
// Unbinds the context first when it is current on the calling thread.
BOOL wglDeleteContext(HGLRC hglrc);
// Binds the context to its window's buffer for the calling thread; a NULL
// context unbinds whatever is current. False for a context of another
// window or a dead one (and nothing stays current then).
BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc);
// The context current on the calling thread, or NULL.
HGLRC wglGetCurrentContext(void);
// The DC the current context was made current with, or NULL.
HDC wglGetCurrentDC(void);
// Finishes the window's context and copies its buffer into the client area.
BOOL SwapBuffers(HDC hdc);

// Forgets a window's format; the window is going.
void bvGlForgetWindow(HWND hwnd);
