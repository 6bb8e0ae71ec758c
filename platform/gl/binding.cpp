// The Windows OpenGL binding over OSMesa. Invariant: a context is bound (OSMesa
// current) only to its own window's buffer, and that buffer is never
// reallocated while bound without binding it again. A swap copies the buffer
// straight into the window's surface, clipped as the window's DC would be.
#include "platform/wingl.h"

#include <GL/osmesa.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/handles.h"
#include "platform/testing_gl.h"
#include "platform/user.h"
#include "platform/user/surface_parts.h"

namespace {

struct Context {
  HGLRC handle = nullptr;
  HWND window = nullptr;
  OSMesaContext mesa = nullptr;
  int format = 0;
  std::vector<std::uint32_t> buffer; // BGRA bytes, bottom row first
  int width = 0, height = 0;
};

struct Offer {
  bool doubleBuffer;
  int depth, stencil, accum;
};

// Every format the binding offers, numbered from 1 in this order.
std::vector<Offer> offers() {
  std::vector<Offer> out;
  for (bool db : {false, true})
    for (int depth : {0, 16, 24, 32})
      for (int stencil : {0, 8})
        for (int accum : {0, 64})
          out.push_back(Offer{db, depth, stencil, accum});
  return out;
}

const std::vector<Offer>& table() {
  static const std::vector<Offer> t = offers();
  return t;
}

std::mutex lock;
std::map<HWND, int> formats;    // window -> format set on it
std::vector<Context*> contexts; // alive, oldest first
thread_local Context* current = nullptr;
thread_local HDC currentDc = nullptr;

bool alive(Context* c) {
  return c && std::find(contexts.begin(), contexts.end(), c) != contexts.end();
}

// The live context behind a handle, else null; call with lock held.
Context* contextOf(HGLRC h) {
  auto* c = static_cast<Context*>(bvHandleGet(h, BvHandleKind::GlContext));
  return alive(c) ? c : nullptr;
}

// The window a device context draws on; formats belong to windows.
HWND windowOf(HDC hdc) {
  if (bvHandleKindOf(hdc) != BvHandleKind::DeviceContext) return nullptr;
  bvgdi::Dc* dc = bvgdi::dcOf(hdc);
  if (!dc || dc->kind != bvgdi::DcKind::Window || !IsWindow(dc->hwnd)) return nullptr;
  return dc->hwnd;
}

// How far a format's bits are from the request: more is cheap, fewer costly.
int miss(int have, int want) {
  return have >= want ? have - want : 1000 + (want - have);
}

void describe(const Offer& o, PIXELFORMATDESCRIPTOR* f) {
  *f = PIXELFORMATDESCRIPTOR{};
  f->nSize = sizeof(PIXELFORMATDESCRIPTOR);
  f->nVersion = 1;
  f->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL |
               (o.doubleBuffer ? DWORD{PFD_DOUBLEBUFFER} : DWORD{0});
  f->iPixelType = PFD_TYPE_RGBA;
  f->cColorBits = 24;
  f->cRedBits = f->cGreenBits = f->cBlueBits = f->cAlphaBits = 8;
  // OSMesa's BGRA words: blue in the low byte.
  f->cBlueShift = 0;
  f->cGreenShift = 8;
  f->cRedShift = 16;
  f->cAlphaShift = 24;
  f->cAccumBits = static_cast<BYTE>(o.accum);
  f->cAccumRedBits = f->cAccumGreenBits = f->cAccumBlueBits = f->cAccumAlphaBits =
      static_cast<BYTE>(o.accum / 4);
  f->cDepthBits = static_cast<BYTE>(o.depth);
  f->cStencilBits = static_cast<BYTE>(o.stencil);
  f->iLayerType = PFD_MAIN_PLANE;
}

// Binds c to its buffer at the window's present client size.
bool bind(Context* c) {
  RECT r{0, 0, 0, 0};
  GetClientRect(c->window, &r);
  GLint maxW = 4096, maxH = 4096;
  int w = std::clamp(static_cast<int>(r.right - r.left), 1, static_cast<int>(maxW));
  int h = std::clamp(static_cast<int>(r.bottom - r.top), 1, static_cast<int>(maxH));
  if (w != c->width || h != c->height || c->buffer.empty()) {
    // The old picture does not survive a resize, as with a real window.
    c->buffer.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    c->width = w;
    c->height = h;
  }
  if (!OSMesaMakeCurrent(c->mesa, c->buffer.data(), GL_UNSIGNED_BYTE, w, h)) return false;
  OSMesaPixelStore(OSMESA_Y_UP, 1);
  return true;
}

void unbind() {
  OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
  current = nullptr;
  currentDc = nullptr;
}

int formatOf(HWND window) {
  std::lock_guard<std::mutex> g(lock);
  auto it = formats.find(window);
  return it == formats.end() ? 0 : it->second;
}

// BGRA words are 0xAARRGGBB; the surface has no alpha. The buffer and the
// surface never overlap, and saying so lets the row go in vector words
// instead of a pixel at a time.
void copyRow(std::uint32_t* __restrict to, const std::uint32_t* __restrict from, std::size_t n) {
  for (std::size_t x = 0; x < n; ++x)
    to[x] = from[x] & 0xFFFFFFu;
}

// Copies the context's buffer (bottom row first) into the window's client
// area on its surface, inside the area the window may paint, as any drawing
// on the window's DC would land; the screen is told what changed.
bool present(HWND window, const Context& c) {
  BV_GDI_LOCK; // the surface is drawn on under GDI's lock
  BvWindowTarget t;
  if (!bvWindowTargetToDraw(window, true, &t) || !t.surface) return false;
  BvSurface& s = *t.surface;
  const RECT frame{t.origin_x, t.origin_y, t.origin_x + c.width, t.origin_y + c.height};
  RECT changed{0, 0, 0, 0};
  bvwm::forVisibleParts(s, t.visible, frame, [&](const RECT& r) {
    const std::size_t width = static_cast<std::size_t>(r.right - r.left);
    for (LONG y = r.top; y < r.bottom; ++y) {
      const std::size_t row = static_cast<std::size_t>(c.height - 1 - (y - t.origin_y));
      copyRow(s.pixels + static_cast<std::size_t>(y) * s.stride + r.left,
              c.buffer.data() + row * static_cast<std::size_t>(c.width) + (r.left - t.origin_x),
              width);
    }
    UnionRect(&changed, &changed, &r);
  });
  if (!IsRectEmpty(&changed)) bvSurfaceChanged(window, changed);
  return true;
}

BOOL destroy(Context* context) {
  {
    std::lock_guard<std::mutex> g(lock);
    if (!alive(context)) return FALSE;
    contexts.erase(std::find(contexts.begin(), contexts.end(), context));
    bvHandleFree(context->handle);
  }
  if (current == context) unbind();
  OSMesaDestroyContext(context->mesa);
  delete context;
  return TRUE;
}

} // namespace

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* request) {
  if (!windowOf(hdc) || !request) return 0;
  DWORD needed = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  if ((request->dwFlags & needed) != needed) return 0;
  bool db = (request->dwFlags & PFD_DOUBLEBUFFER) != 0;
  int accum = request->cAccumBits;
  int best = 0, bestScore = 0;
  const auto& t = table();
  for (std::size_t i = 0; i < t.size(); ++i) {
    const Offer& o = t[i];
    if (o.doubleBuffer != db) continue;
    int score = miss(o.depth, request->cDepthBits) * 1000000 +
                miss(o.stencil, request->cStencilBits) * 1000 + miss(o.accum, accum);
    if (!best || score < bestScore) {
      best = static_cast<int>(i) + 1;
      bestScore = score;
    }
  }
  return best;
}

int DescribePixelFormat(HDC hdc, int format, UINT nBytes, LPPIXELFORMATDESCRIPTOR out) {
  const auto& t = table();
  if (!windowOf(hdc)) return 0;
  // Without a record to fill, the count alone is asked for.
  if (!out) return static_cast<int>(t.size());
  if (format < 1 || format > static_cast<int>(t.size())) return 0;
  if (nBytes < sizeof(PIXELFORMATDESCRIPTOR)) return 0;
  describe(t[static_cast<std::size_t>(format - 1)], out);
  return static_cast<int>(t.size());
}

BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*) {
  HWND window = windowOf(hdc);
  if (!window || format < 1 || format > static_cast<int>(table().size())) return FALSE;
  std::lock_guard<std::mutex> g(lock);
  auto it = formats.find(window);
  if (it != formats.end()) return it->second == format;
  formats[window] = format;
  return TRUE;
}

int GetPixelFormat(HDC hdc) {
  HWND window = windowOf(hdc);
  return window ? formatOf(window) : 0;
}

HGLRC wglCreateContext(HDC hdc) {
  HWND window = windowOf(hdc);
  int format = window ? formatOf(window) : 0;
  if (!format) return nullptr;
  const Offer& o = table()[static_cast<std::size_t>(format - 1)];
  OSMesaContext mesa = OSMesaCreateContextExt(OSMESA_BGRA, o.depth, o.stencil, o.accum, nullptr);
  if (!mesa) return nullptr;
  auto* c = new Context;
  c->window = window;
  c->mesa = mesa;
  c->format = format;
  std::lock_guard<std::mutex> g(lock);
  c->handle = static_cast<HGLRC>(bvHandleNew(BvHandleKind::GlContext, c));
  contexts.push_back(c);
  return c->handle;
}

BOOL wglDeleteContext(HGLRC hglrc) {
  Context* c;
  {
    std::lock_guard<std::mutex> g(lock);
    c = contextOf(hglrc);
  }
  return c ? destroy(c) : FALSE;
}

BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc) {
  if (!hglrc) {
    unbind();
    return TRUE;
  }
  HWND window = windowOf(hdc);
  Context* context;
  bool ok;
  {
    std::lock_guard<std::mutex> g(lock);
    context = contextOf(hglrc);
    ok = context && window && context->window == window;
  }
  // A failed make current leaves nothing current, as the Windows binding.
  if (!ok || !bind(context)) {
    unbind();
    return FALSE;
  }
  current = context;
  currentDc = hdc;
  return TRUE;
}

HGLRC wglGetCurrentContext(void) {
  return current ? current->handle : nullptr;
}

HDC wglGetCurrentDC(void) {
  return current ? currentDc : nullptr;
}

BOOL SwapBuffers(HDC hdc) {
  HWND window = windowOf(hdc);
  if (!window) return FALSE;
  Context* c = nullptr;
  {
    std::lock_guard<std::mutex> g(lock);
    if (current && current->window == window && alive(current)) {
      c = current;
    } else {
      for (auto it = contexts.rbegin(); it != contexts.rend(); ++it)
        if ((*it)->window == window) {
          c = *it;
          break;
        }
    }
  }
  if (!c || c->buffer.empty()) return FALSE;
  // Drawing may still be queued in the renderer; finish it in its context.
  Context* was = current;
  if (was == c) {
    glFinish();
  } else {
    if (OSMesaMakeCurrent(c->mesa, c->buffer.data(), GL_UNSIGNED_BYTE, c->width, c->height))
      glFinish();
    if (was)
      bind(was);
    else
      OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
  }
  return present(window, *c) ? TRUE : FALSE;
}

void bvGlForgetWindow(HWND window) {
  std::lock_guard<std::mutex> g(lock);
  formats.erase(window);
}

int bvGlContextCount(void) {
  std::lock_guard<std::mutex> g(lock);
  return static_cast<int>(contexts.size());
}

void bvGlReset(void) {
  std::vector<Context*> left;
  {
    std::lock_guard<std::mutex> g(lock);
    left = contexts;
    formats.clear();
  }
  for (Context* c : left)
    destroy(c);
}
