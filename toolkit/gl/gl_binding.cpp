// The OpenGL binding over OSMesa. Invariant: a context is bound (OSMesa
// current) only to its own window's buffer, and that buffer is never
// reallocated while bound without binding it again.
#include "toolkit/gl/gl_binding.h"

#include <GL/osmesa.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/gdi.h"

// Keeps a numbered table of pixel formats, the format set on each window, and the list of living
// contexts, and shows a context's pixels by copying its memory buffer to the window. A window
// needs a format before a context can be made for it, and the context gets its buffer on the first
// make current, so a swap before that fails. One mutex guards the format map and the context list;
// which context is current is kept per thread, outside that mutex.
struct VokGlContext {
  HWND window = nullptr;
  OSMesaContext mesa = nullptr;
  int format = 0;
  std::vector<std::uint32_t> buffer; // BGRA bytes, bottom row first
  int width = 0, height = 0;
};

namespace {

struct Offer {
  bool doubleBuffer;
  int depth, stencil, accum;
};

// Every format the binding offers, numbered from 1 in this order.
std::vector<Offer> offers() {
  // The innermost loop runs fastest, giving 2 * 4 * 2 * 2 = 32 formats, with 1 to 16 single and 17
  // to 32 double buffered. Double buffer, depth 24, stencil 8, accum 0 sits at index 16 + 2 * 4 +
  // 2 = 26, so its number is 27.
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
std::map<HWND, int> formats;         // window -> format set on it
std::vector<VokGlContext*> contexts; // alive, oldest first
thread_local VokGlContext* current = nullptr;

// Compares the pointer without reading through it, so a deleted context can be asked about. The
// callers hold the lock, since the list may change under another thread.
bool alive(VokGlContext* c) {
  return c && std::find(contexts.begin(), contexts.end(), c) != contexts.end();
}

// How far a format's bits are from the request: more is cheap, fewer costly.
int miss(int have, int want) {
  // With 16 wanted, 24 costs 8; with 24 wanted, 16 costs 1008, so a format that has too much beats
  // one that has too little.
  return have >= want ? have - want : 1000 + (want - have);
}

void describe(const Offer& o, VokGlPixelFormat* f) {
  *f = VokGlPixelFormat{};
  f->nSize = sizeof(VokGlPixelFormat);
  f->nVersion = 1;
  f->dwFlags = VOKGL_PFD_DRAW_TO_WINDOW | VOKGL_PFD_SUPPORT_OPENGL |
               (o.doubleBuffer ? DWORD{VOKGL_PFD_DOUBLEBUFFER} : DWORD{0});
  f->iPixelType = VOKGL_PFD_TYPE_RGBA;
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
  f->iLayerType = VOKGL_PFD_MAIN_PLANE;
}

// Binds c to its buffer at the window's present client size.
bool bind(VokGlContext* c) {
  RECT r{0, 0, 0, 0};
  GetClientRect(c->window, &r);
  GLint maxW = 4096, maxH = 4096;
  // At least one pixel each way, so that a window with an empty client area still gets a buffer to
  // bind.
  int w = std::clamp(static_cast<int>(r.right - r.left), 1, static_cast<int>(maxW));
  int h = std::clamp(static_cast<int>(r.bottom - r.top), 1, static_cast<int>(maxH));
  if (w != c->width || h != c->height || c->buffer.empty()) {
    // The old picture does not survive a resize, as with a real window.
    c->buffer.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    c->width = w;
    c->height = h;
  }
  // Comes after the resize because assign may move the storage, and OSMesa keeps drawing through
  // the pointer given here.
  if (!OSMesaMakeCurrent(c->mesa, c->buffer.data(), GL_UNSIGNED_BYTE, w, h)) return false;
  OSMesaPixelStore(OSMESA_Y_UP, 1);
  return true;
}

void unbind() {
  OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
  current = nullptr;
}

} // namespace

int vokglChoosePixelFormat(HWND window, const VokGlPixelFormat* request) {
  if (!IsWindow(window) || !request) return 0;
  DWORD needed = VOKGL_PFD_DRAW_TO_WINDOW | VOKGL_PFD_SUPPORT_OPENGL;
  if ((request->dwFlags & needed) != needed) return 0;
  bool db = (request->dwFlags & VOKGL_PFD_DOUBLEBUFFER) != 0;
  int accum = request->cAccumBits;
  int best = 0, bestScore = 0;
  const auto& t = table();
  for (std::size_t i = 0; i < t.size(); ++i) {
    const Offer& o = t[i];
    if (o.doubleBuffer != db) continue;
    // Depth weighs most, then stencil, then accum. For a depth of 24, a 32-bit offer adds
    // 8,000,000 and a 16-bit one 1,008,000,000. Requests are bytes, so the largest sum is about
    // 1.26 billion and fits an int.
    int score = miss(o.depth, request->cDepthBits) * 1000000 +
                miss(o.stencil, request->cStencilBits) * 1000 + miss(o.accum, accum);
    if (!best || score < bestScore) {
      best = static_cast<int>(i) + 1;
      bestScore = score;
    }
  }
  return best;
}

int vokglDescribePixelFormat(int format, VokGlPixelFormat* out) {
  const auto& t = table();
  if (format < 1 || format > static_cast<int>(t.size())) return 0;
  if (out) describe(t[static_cast<std::size_t>(format - 1)], out);
  return static_cast<int>(t.size());
}

BOOL vokglSetPixelFormat(HWND window, int format) {
  if (!IsWindow(window) || !vokglDescribePixelFormat(format, nullptr)) return FALSE;
  std::lock_guard<std::mutex> g(lock);
  auto it = formats.find(window);
  if (it != formats.end()) return it->second == format;
  formats[window] = format;
  return TRUE;
}

int vokglGetPixelFormat(HWND window) {
  std::lock_guard<std::mutex> g(lock);
  auto it = formats.find(window);
  return it == formats.end() ? 0 : it->second;
}

VokGlContext* vokglCreateContext(HWND window) {
  // The format is read before the lock is taken below: vokglGetPixelFormat locks the same mutex,
  // which is not recursive.
  int format = IsWindow(window) ? vokglGetPixelFormat(window) : 0;
  if (!format) return nullptr;
  const Offer& o = table()[static_cast<std::size_t>(format - 1)];
  OSMesaContext mesa = OSMesaCreateContextExt(OSMESA_BGRA, o.depth, o.stencil, o.accum, nullptr);
  if (!mesa) return nullptr;
  auto* c = new VokGlContext;
  c->window = window;
  c->mesa = mesa;
  c->format = format;
  std::lock_guard<std::mutex> g(lock);
  contexts.push_back(c);
  return c;
}

BOOL vokglDeleteContext(VokGlContext* context) {
  {
    std::lock_guard<std::mutex> g(lock);
    if (!alive(context)) return FALSE;
    // Off the list first, under the lock, so a second delete of the same pointer finds it dead and
    // returns FALSE before anything is freed twice.
    contexts.erase(std::find(contexts.begin(), contexts.end(), context));
  }
  if (current == context) unbind();
  OSMesaDestroyContext(context->mesa);
  delete context;
  return TRUE;
}

BOOL vokglMakeCurrent(HWND window, VokGlContext* context) {
  if (!context) {
    unbind();
    return TRUE;
  }
  bool ok;
  {
    std::lock_guard<std::mutex> g(lock);
    // The order matters: context->window may be read only once alive has found the pointer in the
    // list.
    ok = alive(context) && context->window == window && IsWindow(window);
  }
  // A failed make current leaves nothing current, as the Windows binding.
  if (!ok || !bind(context)) {
    unbind();
    return FALSE;
  }
  current = context;
  return TRUE;
}

VokGlContext* vokglGetCurrentContext(void) {
  return current;
}

BOOL vokglSwapBuffers(HWND window) {
  VokGlContext* c = nullptr;
  {
    std::lock_guard<std::mutex> g(lock);
    if (current && current->window == window && alive(current)) {
      c = current;
    } else {
      // Without a fitting current context on this thread, the newest context of the window is
      // shown, hence the walk from the back.
      for (auto it = contexts.rbegin(); it != contexts.rend(); ++it)
        if ((*it)->window == window) {
          c = *it;
          break;
        }
    }
  }
  if (!c || c->buffer.empty()) return FALSE;
  // Drawing may still be queued in the renderer; finish it in its context.
  VokGlContext* was = current;
  if (was == c) {
    glFinish();
  } else {
    // Binds with the stored size instead of calling bind, which would clear the picture about to
    // be shown if the window had been resized.
    if (OSMesaMakeCurrent(c->mesa, c->buffer.data(), GL_UNSIGNED_BYTE, c->width, c->height))
      glFinish();
    if (was)
      bind(was);
    else
      OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
  }
  HDC dc = GetDC(window);
  if (!dc) return FALSE;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = c->width;
  info.bmiHeader.biHeight = c->height; // bottom row first, as OpenGL keeps it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // Source and target sizes are equal, so nothing is scaled; after a resize the copy keeps the old
  // size until the context is made current again.
  int lines = StretchDIBits(dc, 0, 0, c->width, c->height, 0, 0, c->width, c->height,
                            c->buffer.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  ReleaseDC(window, dc);
  return lines > 0;
}

void vokglForgetWindow(HWND window) {
  std::lock_guard<std::mutex> g(lock);
  // Only the format goes, and the window may then be given a different one; its contexts stay in
  // the list.
  formats.erase(window);
}

int vokglContextCount(void) {
  std::lock_guard<std::mutex> g(lock);
  return static_cast<int>(contexts.size());
}

void vokglBindingReset(void) {
  std::vector<VokGlContext*> left;
  {
    std::lock_guard<std::mutex> g(lock);
    // Works from a copy, because vokglDeleteContext takes the lock itself and erases from
    // contexts, which would upset a loop over the list.
    left = contexts;
    formats.clear();
  }
  for (VokGlContext* c : left)
    vokglDeleteContext(c);
}
