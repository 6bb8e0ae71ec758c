// The OpenGL binding of canvas windows: pixel formats, rendering contexts,
// make current and buffer swaps, shaped like the Windows binding and built
// over OSMesa. Each context renders into a buffer of its own, sized to the
// window's client area when it is made current; a swap copies that buffer
// into the window's client area through the window's device context, the
// same road every other window pixel takes to the screen (headless or X11).
//
// Formats are RGBA only (Mesa has no colour-index rendering), 8 bits per
// component, single or double buffered, never stereo. A context is current
// per thread, as in the Windows binding.
#pragma once

#include "platform/windows.h"

// The 40-byte pixel format record, field for field as the Windows one.
struct VokGlPixelFormat {
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits, cRedShift, cGreenBits, cGreenShift, cBlueBits, cBlueShift;
  BYTE cAlphaBits, cAlphaShift;
  BYTE cAccumBits, cAccumRedBits, cAccumGreenBits, cAccumBlueBits, cAccumAlphaBits;
  BYTE cDepthBits, cStencilBits, cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;
  DWORD dwLayerMask, dwVisibleMask, dwDamageMask;
};
static_assert(sizeof(VokGlPixelFormat) == 40, "the pixel format record is 40 bytes");

enum : DWORD {
  VOKGL_PFD_DOUBLEBUFFER = 0x1,
  VOKGL_PFD_STEREO = 0x2,
  VOKGL_PFD_DRAW_TO_WINDOW = 0x4,
  VOKGL_PFD_SUPPORT_OPENGL = 0x20,
};
enum : BYTE { VOKGL_PFD_TYPE_RGBA = 0, VOKGL_PFD_TYPE_COLORINDEX = 1, VOKGL_PFD_MAIN_PLANE = 0 };

struct VokGlContext; // opaque rendering context

// The closest format the binding offers for the request, from 1; 0 when
// none fits (no window, or the request lacks drawing to a window or OpenGL).
int vokglChoosePixelFormat(HWND window, const VokGlPixelFormat* request);
// Fills out with format `format`; returns the number of formats, 0 for a
// format that does not exist.
int vokglDescribePixelFormat(int format, VokGlPixelFormat* out);
// A window's format is set once; setting another one fails.
BOOL vokglSetPixelFormat(HWND window, int format);
int vokglGetPixelFormat(HWND window);
// A context for a window whose format is set; NULL otherwise.
VokGlContext* vokglCreateContext(HWND window);
// Unbinds the context first when it is current on the calling thread.
BOOL vokglDeleteContext(VokGlContext* context);
// Binds context to its window's buffer for the calling thread; NULL
// unbinds whatever is current. False for a context of another window or a
// dead one (and nothing stays current then).
BOOL vokglMakeCurrent(HWND window, VokGlContext* context);
VokGlContext* vokglGetCurrentContext(void);
// Finishes the window's context and copies its buffer into the client area.
BOOL vokglSwapBuffers(HWND window);
// Forgets a window's format (its window is going).
void vokglForgetWindow(HWND window);
// The rendering contexts alive (for tests of what destruction releases).
int vokglContextCount(void);
// Forgets every window format; contexts still alive are destroyed.
void vokglBindingReset(void);
