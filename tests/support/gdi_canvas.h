// A GDI canvas on a memory device context of the platform's GDI, for tests:
// a context registered by the test whose creation data is "WxH". The
// bitmap can be replaced by one of another size, as a window is resized.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/drivers/gdi.h"

namespace gditest {

struct Surface {
  HDC dc;
  HBITMAP bitmap, old;
  int width, height;
};

// A colour bitmap: one compatible with the screen (a fresh memory DC holds
// a monochrome one).
inline HBITMAP colourBitmap(int w, int h) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

inline Surface* surfaceOf(RzCanvas* c) {
  return (Surface*)((RzGdiCanvas*)c->record->driverData)->window;
}

// The size follows the surface's bitmap at every activation.
inline int activate(void* data) {
  RzGdiCanvas* g = (RzGdiCanvas*)data;
  rzwinSetCurrent(g);
  Surface* s = (Surface*)g->window;
  g->record->width = s->width;
  g->record->height = s->height;
  g->record->widthMM = s->width / g->record->xRes;
  g->record->heightMM = s->height / g->record->yRes;
  return 0;
}

inline void kill(void* data) {
  RzGdiCanvas* g = (RzGdiCanvas*)data;
  Surface* s = (Surface*)g->window;
  rzwinKillCanvas(g);
  SelectObject(s->dc, s->old);
  DeleteObject(s->bitmap);
  DeleteDC(s->dc);
  delete s;
  free(g);
}

inline void createCanvas(RzCanvasRecord* record, void* data) {
  int w = 0, h = 0;
  if (!data || sscanf((const char*)data, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) return;
  Surface* s = new Surface{CreateCompatibleDC(nullptr), nullptr, nullptr, w, h};
  s->bitmap = colourBitmap(w, h);
  s->old = (HBITMAP)SelectObject(s->dc, s->bitmap);
  // The window field carries the surface: this canvas has no window.
  RzGdiCanvas* g = rzwinCreateCanvas(record, (HWND)s, s->dc, 1);
  record->width = w;
  record->height = h;
  record->bpp = 24;
  record->xRes = record->yRes = 96 / 25.4;
  record->widthMM = w / record->xRes;
  record->heightMM = h / record->yRes;
  (void)g;
}

inline void initTable(RzCanvasRecord* record) {
  rzwinInitTable(record);
  record->table.activate = activate;
  record->table.killCanvas = kill;
}

inline RzContext** context() {
  static RzContext ctx = {0xFFF7FEB2u, createCanvas, initTable, nullptr, nullptr};
  static RzContext* word = &ctx;
  return &word;
}

// A new bitmap of w x h, white, in place of the old one.
inline void resize(RzCanvas* c, int w, int h) {
  Surface* s = surfaceOf(c);
  HBITMAP fresh = colourBitmap(w, h);
  SelectObject(s->dc, fresh);
  DeleteObject(s->bitmap);
  s->bitmap = fresh;
  s->width = w;
  s->height = h;
  PatBlt(s->dc, 0, 0, w, h, WHITENESS);
}

// The pixels of the active canvas, API rows (row 0 at the bottom), as
// 0xRRGGBB.
inline std::vector<long> pixels(int w, int h) {
  std::vector<unsigned char> r((size_t)w * h), g((size_t)w * h), b((size_t)w * h);
  rzGetImageRGB(r.data(), g.data(), b.data(), 0, 0, w, h);
  std::vector<long> out((size_t)w * h);
  for (size_t i = 0; i < out.size(); i++)
    out[i] = ((long)r[i] << 16) | ((long)g[i] << 8) | b[i];
  return out;
}

// Rows top first: '#' where the pixel is not the background.
inline std::string ascii(const std::vector<long>& px, int w, int h, int x0, int y0, int x1, int y1,
                         long background = 0xFFFFFF) {
  std::string s;
  for (int y = y1; y >= y0; y--) {
    for (int x = x0; x <= x1; x++)
      s += px[(size_t)y * w + x] == background ? '.' : '#';
    s += '\n';
  }
  (void)h;
  return s;
}

} // namespace gditest
