// The "glcanvas" class: CREATE makes a canvas with an empty GL record,
// MAP maps it as a canvas and then asks for a pixel format and a context,
// DESTROY releases them. The record lives in "_VOK_GL_INT_DATA" from
// creation to destruction; its handles stay NULL until a mapping made them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi.h"
#include "platform/windows.h"
#include "platform/wingl.h"
#include "toolkit/gl/vokgl.h"
#include "toolkit/vok_class.h"
#include "toolkit/vok_element.h"

// After the platform headers, whose APIENTRY the GL header then keeps.
#include <GL/gl.h>

namespace {

struct VokGlData {
  HDC dc;
  HGLRC context;
  HPALETTE palette;
  HWND window;                        // the window the context belongs to
  std::vector<PALETTEENTRY>* entries; // the palette's entries, for updates
};

const char kData[] = "_VOK_GL_INT_DATA";

VokGlData* dataOf(VokElement* e) {
  if (!e) return nullptr;
  return reinterpret_cast<VokGlData*>(const_cast<char*>(VokGetAttributeLocal(e, kData)));
}

HWND windowOf(VokElement* e) {
  return reinterpret_cast<HWND>(const_cast<char*>(VokGetAttribute(e, "WID")));
}

int number(VokElement* e, const char* name) {
  const char* v = VokGetAttribute(e, name);
  return v ? atoi(v) : 0;
}

BYTE bits(int v) {
  return static_cast<BYTE>(v > 255 ? 255 : v);
}

bool exactly(const char* value, const char* text) {
  return value && strcmp(value, text) == 0;
}

int fail(VokElement* e, const char* reason) {
  VokSetAttribute(e, "ERROR", reason);
  fprintf(stderr, "%s\n", reason);
  return 0;
}

int focusCame(VokElement* e) {
  if (HWND w = windowOf(e)) InvalidateRect(w, nullptr, FALSE);
  return VOK_DEFAULT;
}

int focusWent(VokElement* e, int) {
  return focusCame(e);
}

int defaultResize(VokElement* e, int width, int height) {
  VokGlMakeCurrent(e);
  if (VokGlIsCurrent(e)) glViewport(0, 0, width, height);
  return VOK_DEFAULT;
}

// The pixel format request from the element's attributes.
PIXELFORMATDESCRIPTOR request(VokElement* e, bool* index) {
  PIXELFORMATDESCRIPTOR f{};
  f.nSize = sizeof f;
  f.nVersion = 1;
  f.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  f.iPixelType = PFD_TYPE_RGBA;
  f.cColorBits = 24;
  f.cDepthBits = 16;
  f.iLayerType = PFD_MAIN_PLANE;
  if (exactly(VokGetAttribute(e, "BUFFER"), "DOUBLE")) f.dwFlags |= PFD_DOUBLEBUFFER;
  if (vokIsExactlyYes(VokGetAttribute(e, "STEREO"))) f.dwFlags |= PFD_STEREO;
  *index = exactly(VokGetAttribute(e, "COLOR"), "INDEX");
  if (*index) {
    f.iPixelType = PFD_TYPE_COLORINDEX;
    f.cColorBits = 8;
    if (number(e, "BUFFER_SIZE") > 0) f.cColorBits = bits(number(e, "BUFFER_SIZE"));
  }
  if (number(e, "RED_SIZE") > 0) f.cRedBits = bits(number(e, "RED_SIZE"));
  if (number(e, "GREEN_SIZE") > 0) f.cGreenBits = bits(number(e, "GREEN_SIZE"));
  if (number(e, "BLUE_SIZE") > 0) f.cBlueBits = bits(number(e, "BLUE_SIZE"));
  f.cRedShift = 0;
  f.cGreenShift = f.cRedBits;
  f.cBlueShift = bits(f.cRedBits + f.cGreenBits);
  if (number(e, "ALPHA_SIZE") > 0) {
    f.cAlphaBits = bits(number(e, "ALPHA_SIZE"));
    f.cAlphaShift = bits(f.cRedBits + f.cGreenBits + f.cBlueBits);
  }
  if (number(e, "DEPTH_SIZE") > 0) f.cDepthBits = bits(number(e, "DEPTH_SIZE"));
  if (number(e, "STENCIL_SIZE") > 0) f.cStencilBits = bits(number(e, "STENCIL_SIZE"));
  if (number(e, "ACCUM_RED_SIZE") > 0) f.cAccumRedBits = bits(number(e, "ACCUM_RED_SIZE"));
  if (number(e, "ACCUM_GREEN_SIZE") > 0) f.cAccumGreenBits = bits(number(e, "ACCUM_GREEN_SIZE"));
  if (number(e, "ACCUM_BLUE_SIZE") > 0) f.cAccumBlueBits = bits(number(e, "ACCUM_BLUE_SIZE"));
  if (number(e, "ACCUM_ALPHA_SIZE") > 0) f.cAccumAlphaBits = bits(number(e, "ACCUM_ALPHA_SIZE"));
  f.cAccumBits = bits(f.cAccumRedBits + f.cAccumGreenBits + f.cAccumBlueBits + f.cAccumAlphaBits);
  return f;
}

void realize(VokGlData* d) {
  if (!d->dc || !d->palette) return;
  SelectPalette(d->dc, d->palette, FALSE);
  RealizePalette(d->dc);
}

// A palette of the given entries (the platform has no call that changes
// entries in place, so a change makes the palette anew).
HPALETTE makePalette(const std::vector<PALETTEENTRY>& entries) {
  std::vector<unsigned char> bytes(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(bytes.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(entries.size());
  memcpy(lp->palPalEntry, entries.data(), entries.size() * sizeof(PALETTEENTRY));
  return CreatePalette(lp);
}

int setUp(VokElement* e, VokGlData* d) {
  bool index = false;
  PIXELFORMATDESCRIPTOR want = request(e, &index);
  HWND w = windowOf(e);
  d->window = w;
  d->dc = w ? GetDC(w) : nullptr;
  int format = d->dc ? ChoosePixelFormat(d->dc, &want) : 0;
  if (!format) return fail(e, "No appropriate pixel format.");
  if (!SetPixelFormat(d->dc, format, &want) || !(d->context = wglCreateContext(d->dc)))
    return fail(e, "Could not create a rendering context.");
  PIXELFORMATDESCRIPTOR chosen{};
  DescribePixelFormat(d->dc, format, sizeof chosen, &chosen);
  if ((want.dwFlags & PFD_STEREO) && !(chosen.dwFlags & PFD_STEREO))
    return fail(e, "Stereo not available.");
  if (index) {
    int colourBits = want.cColorBits > 8 ? 8 : want.cColorBits;
    d->entries = new std::vector<PALETTEENTRY>(static_cast<std::size_t>(1) << colourBits,
                                               PALETTEENTRY{0, 0, 0, PC_NOCOLLAPSE});
    (*d->entries)[0] = PALETTEENTRY{255, 255, 255, PC_NOCOLLAPSE};
    d->palette = makePalette(*d->entries);
    realize(d);
  }
  return 1;
}

VokElement* create(VokClass*, void** parameters) {
  const char* action = parameters ? static_cast<const char*>(parameters[0]) : nullptr;
  VokElement* e = VokCreateCanvas(action);
  if (!e) return nullptr;
  auto* d = static_cast<VokGlData*>(calloc(1, sizeof(VokGlData)));
  VokSetAttributeRaw(e, kData, d);
  VokSetAttribute(e, "RESIZE_CB", "_VOKGL_defresize");
  VokRegisterFunction("_VOKGL_defresize", vokFn(&defaultResize));
  // Tab stops on a canvas as on every control: the picture is drawn again
  // when the keyboard comes or goes, and the swap shows which has it.
  VokSetAttribute(e, "GETFOCUS_CB", "_VOKGL_focus");
  VokSetAttribute(e, "KILLFOCUS_CB", "_VOKGL_unfocus");
  VokRegisterFunction("_VOKGL_focus", vokFn(&focusCame));
  VokRegisterFunction("_VOKGL_unfocus", vokFn(&focusWent));
  return e;
}

void release(VokGlData* d);

VokElement* map(VokElement* e, VokElement* parent) {
  vokDefaultMap(e, parent);
  VokGlData* d = dataOf(e);
  HWND w = windowOf(e);
  if (!d || !w || (d->context && d->window == w)) return e;
  // Mapped again on a new window: the old context belonged to the old one.
  release(d);
  setUp(e, d);
  return e;
}

// Releases what a mapping made; the record itself stays.
void release(VokGlData* d) {
  if (d->context) {
    // Only this canvas's context is let go; another one current stays so.
    if (wglGetCurrentContext() == d->context) wglMakeCurrent(d->dc, nullptr);
    wglDeleteContext(d->context);
  }
  if (d->palette) DeleteObject(d->palette);
  delete d->entries;
  if (d->dc && d->window) ReleaseDC(d->window, d->dc);
  if (d->window) bvGlForgetWindow(d->window);
  *d = VokGlData{};
}

void destroy(VokElement* e) {
  VokGlData* d = dataOf(e);
  if (!d) return;
  release(d);
  free(d);
  VokSetAttributeRaw(e, kData, nullptr);
}

} // namespace

void VokGlCanvasOpen(void) {
  VokClass* cls = vokClassNew("glcanvas", "n");
  if (!cls) return;
  vokClassSetMethod(cls, "CREATE", vokFn(&create));
  vokClassSetMethod(cls, "DESTROY", vokFn(&destroy));
  vokClassSetMethod(cls, "MAP", vokFn(&map));
}

VokElement* VokCreateGlCanvas(const char* action) {
  return VokCreateByClassArgs("glcanvas", const_cast<char*>(action), static_cast<void*>(nullptr));
}

void VokGlMakeCurrent(VokElement* element) {
  VokGlData* d = dataOf(element);
  if (!d) return;
  // A canvas whose set-up failed has no context: nothing stays current, so
  // its drawing cannot land in another canvas.
  wglMakeCurrent(d->dc, d->context);
}

int VokGlIsCurrent(VokElement* element) {
  VokGlData* d = dataOf(element);
  return d && d->context && wglGetCurrentContext() == d->context ? 1 : 0;
}

void VokGlSwapBuffers(VokElement* element) {
  VokGlData* d = dataOf(element);
  if (!d || !d->context) return;
  SwapBuffers(d->dc);
  // The platform's dotted focus rectangle over the picture shown, never in
  // the buffers a read-back takes.
  if (d->window && GetFocus() == d->window) {
    RECT r;
    GetClientRect(d->window, &r);
    DrawFocusRect(d->dc, &r);
  }
}

void VokGlSetPaletteEntry(VokElement* element, int index, float red, float green, float blue) {
  VokGlData* d = dataOf(element);
  if (!d || !d->palette || !d->entries || index < 0 ||
      index >= static_cast<int>(d->entries->size()))
    return;
  auto component = [](float v) {
    float c = v * 255.0f;
    return static_cast<BYTE>(c < 0 ? 0 : c > 255 ? 255 : c);
  };
  (*d->entries)[static_cast<std::size_t>(index)] =
      PALETTEENTRY{component(red), component(green), component(blue), PC_NOCOLLAPSE};
  HPALETTE fresh = makePalette(*d->entries);
  if (!fresh) return;
  if (d->dc) SelectPalette(d->dc, fresh, FALSE);
  DeleteObject(d->palette);
  d->palette = fresh;
  realize(d);
}
