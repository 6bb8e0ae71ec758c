// The toolkit-canvas driver: the GDI base driver on the native window of a
// toolkit canvas element. The window's device context is held for the
// canvas's whole life; the size is re-read from the window at every
// activation, so a resized window is drawn at its new size.
#include <cstdlib>

#include "graphics/drivers/gdi.h"
#include "toolkit/vok.h"

namespace {

// Bits per pixel and pixels per millimetre of the screen.
struct Screen {
  int bpp;
  double xRes, yRes;
};

Screen screen() {
  Screen s{24, 96 / 25.4, 96 / 25.4};
  HDC dc = GetDC(nullptr);
  if (!dc) return s;
  s.bpp = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
  s.xRes = GetDeviceCaps(dc, LOGPIXELSX) / 25.4;
  s.yRes = GetDeviceCaps(dc, LOGPIXELSY) / 25.4;
  ReleaseDC(nullptr, dc);
  return s;
}

// The window's client size into the record. A window that is gone keeps
// the last size read.
void readSize(RzGdiCanvas* g) {
  RzCanvasRecord* r = g->record;
  RECT client{};
  if (GetClientRect(g->window, &client)) {
    r->width = client.right - client.left;
    r->height = client.bottom - client.top;
  }
  r->widthMM = r->xRes > 0 ? r->width / r->xRes : 0;
  r->heightMM = r->yRes > 0 ? r->height / r->yRes : 0;
}

void vokCreateCanvas(RzCanvasRecord* record, void* data) {
  VokElement* element = (VokElement*)data;
  if (!element) return rzSetFailReason("no canvas element");
  HWND window = (HWND)(const void*)VokGetAttribute(element, "WID");
  if (!window || !IsWindow(window))
    return rzSetFailReason("the canvas element has no native window (\"WID\") yet");
  HDC dc = GetDC(window);
  if (!dc) return rzSetFailReason("the window's device context cannot be had");
  RzGdiCanvas* g = rzwinCreateCanvas(record, window, dc, 0);
  if (!g) {
    ReleaseDC(window, dc);
    return rzSetFailReason("out of memory");
  }
  const Screen s = screen();
  record->bpp = s.bpp;
  record->xRes = s.xRes;
  record->yRes = s.yRes;
  readSize(g);
  VokSetAttribute(element, "_RZ_CANVAS", (const char*)(const void*)record->canvas);
}

int vokUpdateSize() {
  RzGdiCanvas* g = rzwinGetCurrent();
  if (!g || !g->window) return 0;
  readSize(g);
  // The window's own DC is on the screen and tells its depth: no screen DC
  // made and freed at every activation (each flush of a double buffer).
  const int bpp = GetDeviceCaps(g->dc, BITSPIXEL) * GetDeviceCaps(g->dc, PLANES);
  g->record->bpp = bpp > 0 ? bpp : screen().bpp;
  return 0;
}

int vokActivate(void* data) {
  rzwinSetCurrent((RzGdiCanvas*)data);
  return vokUpdateSize();
}

void vokKillCanvas(void* data) {
  RzGdiCanvas* g = (RzGdiCanvas*)data;
  if (!g) return;
  HWND window = g->window;
  HDC dc = g->dc;
  rzwinKillCanvas(g);
  ReleaseDC(window, dc);
  free(g);
}

void vokInitTable(RzCanvasRecord* record) {
  rzwinInitTable(record);
  RzDriverTable& t = record->table;
  t.killCanvas = vokKillCanvas;
  t.activate = vokActivate;
  t.update = vokUpdateSize;
}

RzContext vokContext = {rzwin::kWindowCaps, vokCreateCanvas, vokInitTable, nullptr, nullptr};
RzContext* vokWord = &vokContext;
} // namespace

RzContext** rzContextVokCanvas() {
  RzContext** alt = rzwinUseAltContexts(-1) ? rzwinGetAltContext(7) : nullptr;
  return alt ? alt : &vokWord;
}
