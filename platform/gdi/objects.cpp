// GDI objects: their lifetime in the handle table, stock objects, pens and
// brushes. An object deleted while a DC still holds it loses its handle at
// once (later calls with it fail) and is freed when the DC lets it go.
#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "platform/gdi/gdi_internal.h"

namespace bvgdi {

namespace {

// Holds each object that adopt() has given a handle until destroy() or forgetDeadObjects() removes
// it. That includes objects deleted while selected: their handles are gone, so this set is how
// resetStock() still reaches them.
std::unordered_set<Object*>& registry() {
  static auto* r = new std::unordered_set<Object*>; // outlives static destructors
  return *r;
}

// Indexed by the stock constant and filled on first request by stockObject(). A slot whose index
// makeStock() does not know stays null.
Object* g_stock[DEFAULT_GUI_FONT + 1] = {};

void destroy(Object* obj) {
  registry().erase(obj);
  // When deleted is set, retire() has already freed the handle, so it must not be freed a second
  // time here.
  if (obj->handle && !obj->deleted) bvHandleFree(obj->handle);
  delete obj;
}

Pen* makePen(int style, int width, COLORREF color, bool geometric) {
  auto* p = new Pen;
  p->style = style;
  p->width = width < 1 ? 1 : width;
  // A pen wider than 1 becomes geometric even when CreatePen asked for a plain one, because
  // penInk() draws wide only if this flag is set and the width is above 1.
  p->geometric = geometric || width > 1;
  p->color = color;
  return p;
}

Brush* makeSolid(COLORREF color) {
  auto* b = new Brush;
  b->style = BS_SOLID;
  b->color = color;
  return b;
}

Object* makeStock(int index) {
  switch (index) {
  case WHITE_BRUSH: return makeSolid(RGB(255, 255, 255));
  case LTGRAY_BRUSH: return makeSolid(RGB(192, 192, 192));
  case GRAY_BRUSH: return makeSolid(RGB(128, 128, 128));
  case DKGRAY_BRUSH: return makeSolid(RGB(64, 64, 64));
  case BLACK_BRUSH: return makeSolid(RGB(0, 0, 0));
  case NULL_BRUSH: {
    auto* b = new Brush;
    b->style = BS_NULL;
    return b;
  }
  case WHITE_PEN: return makePen(PS_SOLID, 1, RGB(255, 255, 255), false);
  case BLACK_PEN: return makePen(PS_SOLID, 1, RGB(0, 0, 0), false);
  case NULL_PEN: return makePen(PS_NULL, 1, 0, false);
  case ANSI_FIXED_FONT:
  case ANSI_VAR_FONT:
  case SYSTEM_FONT:
  case DEFAULT_GUI_FONT: {
    LOGFONTA lf{};
    // A negative height asks for the character height rather than the cell height.
    lf.lfHeight = index == DEFAULT_GUI_FONT ? -11 : -13;
    lf.lfWeight = index == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
    const char* face = index == ANSI_FIXED_FONT ? "Courier New" : "System";
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", face);
    return newFont(lf);
  }
  case DEFAULT_PALETTE: {
    // The twenty static colours of a palette device.
    static const BYTE k[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    auto* p = new Palette;
    for (const auto& e : k)
      p->entries.push_back(PALETTEENTRY{e[0], e[1], e[2], 0});
    return p;
  }
  default: return nullptr;
  }
}

// Relies on the numeric order of the stock constants: brushes first, then pens, then fonts, with
// the palette sitting among the fonts. It therefore has to be tested before the fall-through to
// Font.
BvHandleKind kindOfStock(int index) {
  if (index <= NULL_BRUSH) return BvHandleKind::Brush;
  if (index <= NULL_PEN) return BvHandleKind::Pen;
  if (index == DEFAULT_PALETTE) return BvHandleKind::Palette;
  return BvHandleKind::Font;
}

} // namespace

// Recursive, so a thread that already holds it can enter another function that locks. It is never
// freed, so it can still be locked while static destructors run.
std::recursive_mutex& gdiLock() {
  // Lock order: platform/LOCKS.md.
  static auto* m = new std::recursive_mutex;
  return *m;
}

// Registers a new object and returns the handle callers hand out. From here on the object is freed
// through destroy() or forgetDeadObjects().
void* adopt(Object* obj, BvHandleKind kind) {
  obj->kind = kind;
  obj->handle = bvHandleNew(kind, obj);
  registry().insert(obj);
  return obj->handle;
}

bool retire(Object* obj) {
  if (obj->stock) return true; // deleting a stock object is allowed and does nothing
  // The pointer must stay valid for the DCs that hold it, so only the handle goes now. With two
  // holds, the first letGoObject() brings the count to 1 and the second to 0, which destroys the
  // object.
  if (obj->selected > 0) {
    bvHandleFree(obj->handle);
    obj->deleted = true;
    return true;
  }
  destroy(obj);
  return true;
}

// Each call needs one matching letGoObject(), or a deleted object is kept until resetStock().
void holdObject(Object* obj) {
  if (obj) ++obj->selected;
}

void letGoObject(Object* obj) {
  if (!obj) return;
  if (--obj->selected <= 0 && obj->deleted) destroy(obj);
}

Object* stockObject(int index) {
  if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
  Object* known = g_stock[index];
  if (known && bvHandleGet(known->handle, known->kind) != known) {
    // The handle table was emptied under us (a test reset): the objects
    // whose handles died can never be reached again.
    forgetDeadDcs();
    // This also clears this index's slot, since its handle no longer resolves, so the test below
    // builds a new object.
    forgetDeadObjects();
  }
  if (!g_stock[index]) {
    Object* obj = makeStock(index);
    if (!obj) return nullptr;
    // The flag makes retire() report success without touching the object, so the pointer in
    // g_stock survives DeleteObject().
    obj->stock = true;
    adopt(obj, kindOfStock(index));
    g_stock[index] = obj;
  }
  return g_stock[index];
}

void forgetDeadObjects() {
  for (auto& st : g_stock)
    if (st && bvHandleGet(st->handle, st->kind) != st) st = nullptr;
  // Works on a copy, because erasing from the set while iterating over it would invalidate the
  // iterator.
  std::vector<Object*> all(registry().begin(), registry().end());
  for (Object* obj : all) {
    // A deleted object has no live handle by design, so a failed lookup says nothing about it;
    // letGoObject() will free it.
    if (obj->deleted || bvHandleGet(obj->handle, obj->kind) == obj) continue;
    registry().erase(obj);
    // Deleted directly rather than through destroy(), which would free a handle that no longer
    // resolves to this object.
    delete obj;
  }
}

// Destroys every registered object, stock or not, whatever its selection count. Pointers to them
// held elsewhere are invalid afterwards.
void resetStock() {
  for (auto& s : g_stock)
    s = nullptr;
  std::vector<Object*> all(registry().begin(), registry().end());
  for (Object* obj : all) {
    obj->selected = 0;
    if (obj->deleted) obj->handle = nullptr;
    destroy(obj);
  }
}

} // namespace bvgdi

using namespace bvgdi;

HGDIOBJ GetStockObject(int index) {
  BV_GDI_LOCK;
  Object* obj = stockObject(index);
  return obj ? obj->handle : nullptr;
}

BOOL DeleteObject(HGDIOBJ handle) {
  BV_GDI_LOCK;
  switch (bvHandleKindOf(handle)) {
  case BvHandleKind::Pen:
  case BvHandleKind::Brush:
  case BvHandleKind::Font:
  case BvHandleKind::Bitmap:
  case BvHandleKind::Region:
  case BvHandleKind::Palette: {
    // adopt() stores an Object pointer in the table, so the cast back is to the same type.
    auto* obj = static_cast<Object*>(bvHandleGet(handle, bvHandleKindOf(handle)));
    return obj && retire(obj) ? TRUE : FALSE;
  }
  default: return FALSE;
  }
}

// Answers for bitmaps only; other handles give 0. A null buffer asks for the size needed.
int GetObjectA(HGDIOBJ handle, int size, LPVOID out) {
  BV_GDI_LOCK;
  auto* bm = lookup<Bitmap>(handle, BvHandleKind::Bitmap);
  if (!bm) return 0;
  if (!out) return sizeof(BITMAP);
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP info{};
  info.bmWidth = bm->width;
  info.bmHeight = bm->height;
  info.bmPlanes = 1;
  info.bmBitsPixel = bm->mono ? 1 : 32;
  // Monochrome rows are rounded up to 16-bit words: a width of 17 gives (32 / 16) * 2 = 4 bytes.
  // At 32 bits a pixel the same width gives 68.
  info.bmWidthBytes = bm->mono ? ((bm->width + 15) / 16) * 2 : bm->width * 4;
  *static_cast<BITMAP*>(out) = info;
  return sizeof(BITMAP);
}

// ---- Pens ----------------------------------------------------------------

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) return nullptr;
  BV_GDI_LOCK;
  return static_cast<HPEN>(adopt(makePen(style, width, color, false), BvHandleKind::Pen));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) return nullptr;
  // Only the x member of the width is used.
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

namespace {
constexpr DWORD kMaxUserDashes = 30;
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD count,
                  const DWORD* dashes) {
  if (!brush) return nullptr;
  DWORD type = style & PS_TYPE_MASK;
  int kind = static_cast<int>(style & PS_STYLE_MASK);
  // Only solid-coloured pens with round ends and joins are drawn by this layer.
  if (type != PS_COSMETIC && type != PS_GEOMETRIC) return nullptr;
  // Round caps and round joins are the zero values of these fields, so any set bit asks for
  // another shape.
  if ((style & (PS_ENDCAP_MASK | PS_JOIN_MASK)) != 0) return nullptr;
  if (brush->lbStyle != BS_SOLID) return nullptr;
  if (kind > PS_USERSTYLE || kind == PS_INSIDEFRAME) return nullptr;
  if (type == PS_COSMETIC && width != 1) return nullptr;
  // The limit keeps the cast to int positive and the scaled dashes small: the longest pattern in
  // geometricPattern() adds up to 8 widths, at most 262136.
  if (width > 0x7FFF) return nullptr;
  if (kind == PS_USERSTYLE) {
    // The graphics driver's user styles hold up to 30 lengths.
    if (count == 0 || count > kMaxUserDashes || !dashes) return nullptr;
    DWORD total = 0;
    for (DWORD i = 0; i < count; ++i) {
      // With 30 lengths of at most 65535 the total cannot pass 1966050, so neither this sum nor
      // the int period in penInk() overflows.
      if (dashes[i] > 0xFFFF) return nullptr;
      total += dashes[i];
    }
    // Single zero lengths are allowed, as StyleCursor skips them, but a pattern of zeros alone has
    // no period to walk.
    if (total == 0) return nullptr;
  } else if (count != 0 || dashes) {
    return nullptr;
  }
  BV_GDI_LOCK;
  Pen* p = makePen(kind, static_cast<int>(width), brush->lbColor, type == PS_GEOMETRIC);
  if (kind == PS_USERSTYLE)
    for (DWORD i = 0; i < count; ++i)
      p->dashes.push_back(static_cast<int>(dashes[i]));
  return static_cast<HPEN>(adopt(p, BvHandleKind::Pen));
}

// ---- Brushes -------------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF color) {
  BV_GDI_LOCK;
  return static_cast<HBRUSH>(adopt(makeSolid(color), BvHandleKind::Brush));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  BV_GDI_LOCK;
  auto* b = new Brush;
  b->style = BS_HATCHED;
  b->color = color;
  b->hatch = hatch;
  return static_cast<HBRUSH>(adopt(b, BvHandleKind::Brush));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  BV_GDI_LOCK;
  auto* bm = lookup<Bitmap>(bitmap, BvHandleKind::Bitmap);
  // Refusing empty bitmaps means a pattern brush made here has a width and height of at least 1.
  if (!bm || bm->width <= 0 || bm->height <= 0) return nullptr;
  auto* b = new Brush;
  b->style = BS_PATTERN;
  b->pw = bm->width;
  b->ph = bm->height;
  b->pmono = bm->mono;
  b->pattern = bm->px;
  return static_cast<HBRUSH>(adopt(b, BvHandleKind::Brush));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return nullptr;
  switch (brush->lbStyle) {
  case BS_SOLID: return CreateSolidBrush(brush->lbColor);
  case BS_NULL: {
    // Locked only in this case; the other branches call functions that take the lock themselves.
    BV_GDI_LOCK;
    auto* b = new Brush;
    b->style = BS_NULL;
    return static_cast<HBRUSH>(adopt(b, BvHandleKind::Brush));
  }
  case BS_HATCHED:
    // Checked before the cast, so a large value cannot be narrowed into a valid hatch index.
    if (brush->lbHatch > HS_DIAGCROSS) return nullptr;
    return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
  // For pattern brushes the hatch field carries the bitmap handle.
  case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
  default: return nullptr;
  }
}

void bvGdiReset() {
  BV_GDI_LOCK;
  // DCs go first because resetStock() destroys objects even if they are still selected.
  resetDcs();
  resetStock();
  resetFonts();
}
