// Device contexts: memory DCs over bitmaps, window DCs over the surface of
// a window (fetched again at every operation, so a DC kept for a window's
// whole life follows its resizes; a window not shown yet draws on the
// surface it will show), the screen DC, their state and the objects
// selected into them.
#include <unordered_set>

#include "platform/gdi/gdi_internal.h"

namespace bvgdi {

namespace {

// Creates, tracks and frees device contexts, and opens them as canvases to draw on or sources to
// read from. newDc enters a DC in the handle table and in this set, and dcOf turns a handle back
// into the object. Drawing code calls openCanvas, marks the pixels it writes and ends with
// closeCanvas, which reports the dirty box to the window. Clip regions are cached in the DC and
// rebuilt when a serial changes. The set is allocated once and not deleted, so it outlasts static
// destruction.
std::unordered_set<Dc*>& dcs() {
  static auto* s = new std::unordered_set<Dc*>;
  return *s;
}

// A new DC holds the stock defaults: black pen, white brush, system font.
Dc* newDc(DcKind kind) {
  auto* dc = new Dc;
  dc->kind = kind;
  dc->pen = static_cast<Pen*>(stockObject(BLACK_PEN));
  dc->brush = static_cast<Brush*>(stockObject(WHITE_BRUSH));
  dc->font = static_cast<Font*>(stockObject(SYSTEM_FONT));
  dc->palette = static_cast<Palette*>(stockObject(DEFAULT_PALETTE));
  // Each hold is paired with a letGoObject in freeDc, forgetDeadDcs or SelectObject.
  holdObject(dc->pen);
  holdObject(dc->brush);
  holdObject(dc->font);
  holdObject(dc->palette);
  dc->handle = bvHandleNew(BvHandleKind::DeviceContext, dc);
  dcs().insert(dc);
  return dc;
}

// Every memory DC starts with a 1 x 1 monochrome bitmap, so a bitmap made
// compatible with a fresh memory DC is monochrome, as on Windows. It is a
// stock object: the reset frees it with the others and forgets it here.
Bitmap* g_default_bitmap = nullptr;

Bitmap* defaultBitmap() {
  if (!g_default_bitmap) {
    auto* bm = new Bitmap;
    bm->width = bm->height = 1;
    bm->mono = true;
    bm->px.assign(1, kWhite);
    // Memory DCs share this one bitmap. The stock flag is what lets SelectObject put it into
    // several DCs at a time.
    bm->stock = true;
    adopt(bm, BvHandleKind::Bitmap);
    g_default_bitmap = bm;
  }
  return g_default_bitmap;
}

void freeDc(Dc* dc) {
  letGoObject(dc->pen);
  letGoObject(dc->brush);
  letGoObject(dc->font);
  letGoObject(dc->palette);
  // Window and screen DCs are given no bitmap, so the slot is tested first.
  if (dc->bitmap) letGoObject(dc->bitmap);
  bvHandleFree(dc->handle);
  dcs().erase(dc);
  delete dc;
}

} // namespace

Dc* dcOf(HDC hdc) {
  return lookup<Dc>(hdc, BvHandleKind::DeviceContext);
}

void resetDcs() {
  std::vector<Dc*> all(dcs().begin(), dcs().end());
  for (Dc* dc : all) {
    bvHandleFree(dc->handle);
    delete dc; // objects are freed by the stock reset that follows
  }
  dcs().clear();
  // The stock reset frees the bitmap itself; dropping the pointer makes the next memory DC create
  // a new one.
  g_default_bitmap = nullptr;
}

// A DC counts as dead when its handle no longer leads back to it. Comparing the pointer also
// catches a handle that now stands for another object. The clean-up matches freeDc except for
// bvHandleFree, since the handle is no longer this DC's to free.
void forgetDeadDcs() {
  if (g_default_bitmap &&
      bvHandleGet(g_default_bitmap->handle, BvHandleKind::Bitmap) != g_default_bitmap)
    g_default_bitmap = nullptr;
  // Works on a copy, because erasing from the set inside the loop would invalidate its iterator.
  std::vector<Dc*> all(dcs().begin(), dcs().end());
  for (Dc* dc : all) {
    if (bvHandleGet(dc->handle, BvHandleKind::DeviceContext) == dc) continue;
    letGoObject(dc->pen);
    letGoObject(dc->brush);
    letGoObject(dc->font);
    letGoObject(dc->palette);
    if (dc->bitmap) letGoObject(dc->bitmap);
    dcs().erase(dc);
    delete dc;
  }
}

// A high byte of 1 marks a palette index in the low 16 bits: 0x01000003 picks entry 3. An index
// past the end falls back to entry 0, and a missing or empty palette gives black. Other values
// just lose their high byte, so 0x02FF8040 becomes 0xFF8040.
COLORREF resolveColor(const Dc* dc, COLORREF c) {
  if ((c >> 24) == 0x01) {
    const Palette* pal = dc && dc->palette ? dc->palette : nullptr;
    unsigned i = c & 0xFFFF;
    if (!pal || pal->entries.empty()) return 0;
    if (i >= pal->entries.size()) i = 0;
    const PALETTEENTRY& e = pal->entries[i];
    return RGB(e.peRed, e.peGreen, e.peBlue);
  }
  return c & 0xFFFFFF;
}

// Grows a box whose right and bottom edges are exclusive. The first call sets it outright, since
// growing from an all-zero box would pull in the origin. After mark(5, 10, 20) and mark(7, 4, 12)
// the box is left 4, top 5, right 20, bottom 8.
void Canvas::mark(int y, int x0, int x1) {
  if (!touched) {
    dirty = RECT{x0, y, x1, y + 1};
    touched = true;
    return;
  }
  if (x0 < dirty.left) dirty.left = x0;
  if (x1 > dirty.right) dirty.right = x1;
  if (y < dirty.top) dirty.top = y;
  if (y + 1 > dirty.bottom) dirty.bottom = y + 1;
}

namespace {

bool windowTarget(Dc* dc, BvWindowTarget* t) {
  if (dc->kind == DcKind::Memory) return false;
  if (!bvWindowTargetToDraw(dc->hwnd, dc->client, t)) return false;
  return t->surface && t->surface->pixels && t->surface->width > 0 && t->surface->height > 0;
}

// The visible rectangles come in surface coordinates. They are cut to the surface first and then
// shifted into DC coordinates: with origin (30, 20), the rectangle 30,20..130,70 becomes
// 0,0..100,50.
RegionData visibleRegion(const BvWindowTarget& t) {
  RegionData vis;
  for (const RECT& r : t.visible) {
    RECT c{r.left < 0 ? 0 : r.left, r.top < 0 ? 0 : r.top,
           r.right > t.surface->width ? t.surface->width : r.right,
           r.bottom > t.surface->height ? t.surface->height : r.bottom};
    if (c.left >= c.right || c.top >= c.bottom) continue;
    vis = combine(vis,
                  RegionData::rect(c.left - t.origin_x, c.top - t.origin_y, c.right - t.origin_x,
                                   c.bottom - t.origin_y),
                  RGN_OR);
  }
  return vis;
}

// Brings a window DC's kept target (surface, origin, visible region) up to
// date when a window has changed since it was got. The serial is read
// before the target, so that a change made meanwhile is seen at the next
// call.
bool currentTarget(Dc* dc) {
  const std::uint64_t layout = bvWindowLayoutSerial();
  // While the serial stands still the kept pixel pointer is used without asking again, so anything
  // that replaces a surface must change the serial.
  if (dc->targetLayout == layout) return true;
  BvWindowTarget t;
  // On failure the old serial stays in place, so the next call under the new layout tries again.
  if (!windowTarget(dc, &t)) return false;
  dc->targetPx = t.surface->pixels;
  dc->targetW = t.surface->width;
  dc->targetH = t.surface->height;
  dc->targetStride = t.surface->stride;
  dc->targetX = t.origin_x;
  dc->targetY = t.origin_y;
  dc->targetVisible = visibleRegion(t);
  dc->targetLayout = layout;
  return true;
}

} // namespace

// On success the canvas borrows its clip region from the DC by pointer. It must not be used after
// the DC is freed, and opening the same DC again may rebuild that region.
bool openCanvas(Dc* dc, Canvas* out) {
  if (!dc) return false;
  out->dc = dc;
  if (dc->kind == DcKind::Memory) {
    Bitmap* bm = dc->bitmap;
    if (!bm || bm->px.empty()) return false;
    out->px = bm->px.data();
    out->w = bm->width;
    out->h = bm->height;
    out->stride = bm->width;
    out->mono = bm->mono;
    out->ox = out->oy = 0;
    // The region depends on the bitmap's size and the clip. Checking the size as well as the
    // pointer catches a different bitmap at a reused address.
    if (dc->cacheBitmap != bm || dc->cacheW != bm->width || dc->cacheH != bm->height ||
        dc->cacheSerial != dc->clipSerial) {
      dc->cache = RegionData::rect(0, 0, bm->width, bm->height);
      if (dc->hasClip) dc->cache = combine(dc->cache, dc->clip, RGN_AND);
      dc->cacheBitmap = bm;
      dc->cacheW = bm->width;
      dc->cacheH = bm->height;
      dc->cacheSerial = dc->clipSerial;
    }
    out->clipRef = &dc->cache;
    return true;
  }
  if (!currentTarget(dc)) return false;
  const std::uint64_t layout = dc->targetLayout;
  out->px = dc->targetPx;
  out->w = dc->targetW;
  out->h = dc->targetH;
  out->stride = dc->targetStride;
  out->mono = false;
  out->ox = dc->targetX;
  out->oy = dc->targetY;
  // Either serial can make the region stale: the layout one when windows change, the clip one when
  // the DC's own clip does.
  if (dc->cacheLayout != layout || dc->cacheSerial != dc->clipSerial) {
    if (dc->hasClip)
      intersectInto(dc->cache, dc->targetVisible, dc->clip);
    else
      dc->cache = dc->targetVisible;
    dc->cacheLayout = layout;
    dc->cacheSerial = dc->clipSerial;
  }
  out->clipRef = &dc->cache;
  return true;
}

void closeCanvas(Canvas& c) {
  // Nothing is reported if no pixel was marked, or for memory and screen DCs, which have no window
  // to refresh.
  if (!c.touched || c.dc->kind == DcKind::Memory || !c.dc->hwnd) return;
  // Moves the box from DC to surface coordinates: with origin (30, 20), 0,0..10,10 becomes
  // 30,20..40,30.
  RECT r{c.dirty.left + c.ox, c.dirty.top + c.oy, c.dirty.right + c.ox, c.dirty.bottom + c.oy};
  bvSurfaceChanged(c.dc->hwnd, r);
}

// Unlike openCanvas, this applies neither the clip nor the visible region: the whole surface or
// bitmap can be read.
bool openSource(Dc* dc, Source* out) {
  if (!dc) return false;
  if (dc->kind == DcKind::Memory) {
    Bitmap* bm = dc->bitmap;
    if (!bm || bm->px.empty()) return false;
    out->px = bm->px.data();
    out->w = out->stride = bm->width;
    out->h = bm->height;
    out->ox = out->oy = 0;
    out->mono = bm->mono;
    out->area = RECT{0, 0, bm->width, bm->height};
    return true;
  }
  if (!currentTarget(dc)) return false;
  out->px = dc->targetPx;
  out->w = dc->targetW;
  out->h = dc->targetH;
  out->stride = dc->targetStride;
  out->ox = dc->targetX;
  out->oy = dc->targetY;
  out->mono = false;
  // The full surface in DC coordinates. A 200 x 100 surface with origin (30, 20) gives
  // -30,-20..170,80, so pixels left of and above the DC's origin are readable.
  out->area =
      RECT{-dc->targetX, -dc->targetY, dc->targetW - dc->targetX, dc->targetH - dc->targetY};
  return true;
}

} // namespace bvgdi

using namespace bvgdi;

HDC CreateCompatibleDC(HDC hdc) {
  // CreateBitmap can get here with the lock already held, so BV_GDI_LOCK has to be one that the
  // same thread can take again.
  BV_GDI_LOCK;
  // Null is accepted, but a handle that is not a DC fails. The given DC has no other effect on the
  // result.
  if (hdc && !dcOf(hdc)) return nullptr;
  Dc* dc = newDc(DcKind::Memory);
  dc->bitmap = defaultBitmap();
  holdObject(dc->bitmap);
  return static_cast<HDC>(dc->handle);
}

BOOL DeleteDC(HDC hdc) {
  BV_GDI_LOCK;
  Dc* dc = dcOf(hdc);
  if (!dc) return FALSE;
  freeDc(dc);
  return TRUE;
}

HDC bvGdiCreateWindowDC(HWND hwnd, bool client) {
  BV_GDI_LOCK;
  if (hwnd) {
    // Any live window has a DC, shown or not, as on Windows.
    BvWindowTarget t;
    // The target only proves that the window can be drawn to; it is thrown away and fetched again
    // when drawing starts.
    if (!bvWindowTargetToDraw(hwnd, client, &t)) return nullptr;
  }
  Dc* dc = newDc(hwnd ? DcKind::Window : DcKind::Screen);
  dc->hwnd = hwnd;
  dc->client = client;
  return static_cast<HDC>(dc->handle);
}

void bvGdiReleaseWindowDC(HDC hdc) {
  BV_GDI_LOCK;
  Dc* dc = dcOf(hdc);
  // Memory DCs are left alone here and are freed through DeleteDC.
  if (dc && dc->kind != DcKind::Memory) freeDc(dc);
}

int GetDeviceCaps(HDC hdc, int index) {
  BV_GDI_LOCK;
  if (!dcOf(hdc)) return 0;
  // Every DC is compatible with the one screen: 24 bits, 96 dots per inch.
  switch (index) {
  case BITSPIXEL: return 24;
  case PLANES: return 1;
  case LOGPIXELSX:
  case LOGPIXELSY: return 96;
  default: return 0;
  }
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ handle) {
  BV_GDI_LOCK;
  Dc* dc = dcOf(hdc);
  if (!dc || !handle) return nullptr;
  auto swap = [](auto*& slot, auto* obj) -> HGDIOBJ {
    auto* old = slot;
    // The new object is held before the old one is let go, so selecting the same object again
    // never drops its last hold.
    holdObject(obj);
    slot = obj;
    // Read before letGoObject, after which the old object is not touched again.
    void* oldHandle = old ? old->handle : nullptr;
    letGoObject(old);
    return oldHandle;
  };
  switch (bvHandleKindOf(handle)) {
  case BvHandleKind::Pen: return swap(dc->pen, lookup<Pen>(handle, BvHandleKind::Pen));
  case BvHandleKind::Brush: return swap(dc->brush, lookup<Brush>(handle, BvHandleKind::Brush));
  case BvHandleKind::Font: return swap(dc->font, lookup<Font>(handle, BvHandleKind::Font));
  case BvHandleKind::Bitmap: {
    auto* bm = lookup<Bitmap>(handle, BvHandleKind::Bitmap);
    if (dc->kind != DcKind::Memory || !bm) return nullptr;
    // Must come before the next test, which would refuse the bitmap because this very DC has it
    // selected.
    if (bm == dc->bitmap) return handle;
    if (bm->selected > 0 && !bm->stock) return nullptr; // one DC at a time
    return swap(dc->bitmap, bm);
  }
  case BvHandleKind::Region: {
    // A region gives back the result of SelectClipRgn as a number, not a previous handle, so it
    // cannot be selected back later.
    int kind = SelectClipRgn(hdc, static_cast<HRGN>(handle));
    return reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(kind));
  }
  default: return nullptr;
  }
}

// The check expression is written in terms of the parameter name value. A bad handle or a failed
// check returns 0 and changes nothing; otherwise the previous value comes back.
#define BV_DC_SETTER(type, name, field, check)                                                     \
  type name(HDC hdc, type value) {                                                                 \
    BV_GDI_LOCK;                                                                                   \
    Dc* dc = dcOf(hdc);                                                                            \
    if (!dc || !(check)) return 0;                                                                 \
    type old = static_cast<type>(dc->field);                                                       \
    dc->field = value;                                                                             \
    return old;                                                                                    \
  }

BV_DC_SETTER(int, SetBkMode, bkMode, value == OPAQUE || value == TRANSPARENT)
BV_DC_SETTER(int, SetROP2, rop2, value >= R2_BLACK && value <= R2_WHITE)
BV_DC_SETTER(int, SetStretchBltMode, stretch, value >= BLACKONWHITE && value <= HALFTONE)

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  BV_GDI_LOCK;
  Dc* dc = dcOf(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->text;
  // Stored as given. A palette index is turned into a colour by resolveColor at drawing time, with
  // the palette the DC holds then.
  dc->text = color;
  return old;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  BV_GDI_LOCK;
  Dc* dc = dcOf(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->bk;
  dc->bk = color;
  return old;
}

UINT SetTextAlign(HDC hdc, UINT align) {
  BV_GDI_LOCK;
  Dc* dc = dcOf(hdc);
  // Zero could not signal failure here, because it is a valid alignment (left and top).
  if (!dc) return GDI_ERROR;
  UINT old = dc->align;
  dc->align = align;
  return old;
}

COLORREF GetTextColor(HDC hdc) {
  BV_GDI_LOCK;
  Dc* dc = dcOf(hdc);
  return dc ? dc->text : CLR_INVALID;
}

COLORREF GetBkColor(HDC hdc) {
  BV_GDI_LOCK;
  Dc* dc = dcOf(hdc);
  return dc ? dc->bk : CLR_INVALID;
}

// Zero is no valid background mode, so it marks a bad handle; the same holds for GetROP2 and
// GetStretchBltMode.
int GetBkMode(HDC hdc) {
  BV_GDI_LOCK;
  Dc* dc = dcOf(hdc);
  return dc ? dc->bkMode : 0;
}

int GetROP2(HDC hdc) {
  BV_GDI_LOCK;
  Dc* dc = dcOf(hdc);
  return dc ? dc->rop2 : 0;
}

UINT GetTextAlign(HDC hdc) {
  BV_GDI_LOCK;
  Dc* dc = dcOf(hdc);
  return dc ? dc->align : GDI_ERROR;
}

int GetStretchBltMode(HDC hdc) {
  BV_GDI_LOCK;
  Dc* dc = dcOf(hdc);
  return dc ? dc->stretch : 0;
}
