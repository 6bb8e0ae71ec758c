// Logical palettes: made, selected and realised. The screen has 24 bits a
// pixel and no hardware palette, so realising maps nothing; a selected
// palette only gives the colours of PALETTEINDEX values.
#include "platform/gdi/gdi_internal.h"

using namespace bvgdi;

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0 ||
      palette->palNumEntries > 1024)
    return nullptr;
  BV_GDI_LOCK;
  auto* p = new Palette;
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return static_cast<HPALETTE>(adopt(p, BvHandleKind::Palette));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
  BV_GDI_LOCK;
  Dc* dc = dcOf(hdc);
  auto* p = lookup<Palette>(palette, BvHandleKind::Palette);
  if (!dc || !p) return nullptr;
  Palette* old = dc->palette;
  holdObject(p);
  dc->palette = p;
  void* oldHandle = old ? old->handle : nullptr;
  letGoObject(old);
  return static_cast<HPALETTE>(oldHandle);
}

UINT RealizePalette(HDC hdc) {
  BV_GDI_LOCK;
  return dcOf(hdc) ? 0 : GDI_ERROR;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* out) {
  BV_GDI_LOCK;
  auto* p = lookup<Palette>(palette, BvHandleKind::Palette);
  if (!p) return 0;
  if (!out) return static_cast<UINT>(p->entries.size());
  if (start >= p->entries.size()) return 0;
  UINT n = static_cast<UINT>(p->entries.size()) - start;
  if (count < n) n = count;
  for (UINT i = 0; i < n; ++i)
    out[i] = p->entries[start + i];
  return n;
}

UINT GetSystemPaletteEntries(HDC hdc, UINT, UINT, PALETTEENTRY*) {
  // A device without a palette has no system palette entries to give.
  BV_GDI_LOCK;
  (void)hdc;
  return 0;
}
