// Colours and the brushes made of them: the 21 system colour names, colour
// texts turned into native colours, a cache of 256 solid brushes that lives
// from open to close, and the FGCOLOR and BGCOLOR setters.
#include <cstring>

#include "toolkit/win/attr_internal.h"

namespace {

// Turns colour attributes into native colours and keeps the solid brushes painted with them. A
// colour text is tried as a system colour name first and then parsed as red, green and blue;
// brushes are looked up by the resulting COLORREF, so equal colours share one. The cache owns each
// brush until vokwinBrushCacheFree, and callers must not delete what they are handed.
const char* const kSystemColours[21] = {
    "COLOR_SCROLLBAR",    "COLOR_BACKGROUND",  "COLOR_ACTIVECAPTION", "COLOR_INACTIVECAPTION",
    "COLOR_MENU",         "COLOR_WINDOW",      "COLOR_WINDOWFRAME",   "COLOR_MENUTEXT",
    "COLOR_WINDOWTEXT",   "COLOR_CAPTIONTEXT", "COLOR_ACTIVEBORDER",  "COLOR_INACTIVEBORDER",
    "COLOR_APPWORKSPACE", "COLOR_HIGHLIGHT",   "COLOR_HIGHLIGHTTEXT", "COLOR_BTNFACE",
    "COLOR_BTNSHADOW",    "COLOR_GRAYTEXT",    "COLOR_BTNTEXT",       "COLOR_INACTIVECAPTIONTEXT",
    "COLOR_BTNHIGHLIGHT",
};

constexpr int kBrushSlots = 256;
struct BrushSlot {
  bool used;
  HBRUSH brush;
  COLORREF colour;
};
BrushSlot brushes[kBrushSlots];

} // namespace

// The position in the table is the Windows COLOR_ index handed to GetSysColor, so the order of the
// names must not change: "COLOR_WINDOW" gives 5.
int vokwinSysColorIndex(const char* name) {
  if (!name || strncmp(name, "COLOR_", 6) != 0) return -1;
  for (int i = 0; i < 21; ++i)
    if (strcmp(name, kSystemColours[i]) == 0) return i;
  return -1;
}

// colour may be null when the caller only wants to know whether the attribute holds a colour; it
// is left untouched when the result is 0.
int vokwinGetColorRef(VokElement* e, const char* name, COLORREF* colour) {
  const char* value = VokGetAttribute(e, name);
  if (!value) return 0;
  int index = vokwinSysColorIndex(value);
  if (index >= 0) {
    if (colour) *colour = GetSysColor(index);
    return 1;
  }
  // A text that reads as no colour counts as no colour: the control keeps
  // its own, rather than painting an unset value.
  unsigned r = 0, g = 0, b = 0;
  if (!VokParseColor(value, &r, &g, &b)) return 0;
  // RGB puts red in the lowest byte: 255, 128, 0 becomes 0x0080FF.
  if (colour) *colour = RGB(r & 0xFF, g & 0xFF, b & 0xFF);
  return 1;
}

// Forgets the slots without deleting their brushes, so it belongs before the first brush is made
// or after vokwinBrushCacheFree.
void vokwinBrushCacheInit(void) {
  for (BrushSlot& s : brushes)
    s = BrushSlot{false, nullptr, 0};
}

void vokwinBrushCacheFree(void) {
  for (BrushSlot& s : brushes) {
    if (s.used && s.brush) DeleteObject(s.brush);
    s = BrushSlot{false, nullptr, 0};
  }
  vokwinFontCacheFree();
  vokwinMaskRecordsFree();
}

int vokwinBrushIndex(COLORREF colour) {
  int free = -1;
  for (int i = 0; i < kBrushSlots; ++i) {
    if (brushes[i].used && brushes[i].colour == colour) return i;
    // Only the first free slot is noted; the search goes on, as the colour may still be found
    // further along.
    if (!brushes[i].used && free < 0) free = i;
  }
  if (free < 0) return 0;
  HBRUSH brush = CreateSolidBrush(colour);
  if (!brush) return 0;
  brushes[free] = BrushSlot{true, brush, colour};
  return free;
}

HBRUSH vokwinBrushAt(int slot) {
  if (slot < 0 || slot >= kBrushSlots) return nullptr;
  return brushes[slot].brush;
}

HBRUSH vokwinBrushFor(COLORREF colour) {
  return vokwinBrushAt(vokwinBrushIndex(colour));
}

void vokwinSetClassBackground(VokElement* dialog) {
  if (!vokwinIs(dialog, vokTypeDialog)) return;
  HWND w = vokwinOwnWindow(dialog);
  COLORREF c;
  if (!w || !vokwinGetColorRef(dialog, "BGCOLOR", &c)) return;
  HBRUSH brush = vokwinBrushFor(c);
  // The window class keeps the bare handle, which stays valid because the cache holds the brush
  // instead of freeing it after use.
  if (brush) SetClassLongPtrA(w, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush));
}

// The value parameter is ignored: a dialog's background is read back from the attribute, and other
// elements are only redrawn, children included.
void vokwinSetColor(VokElement* e, const char* name, const char*) {
  if (!e->native || e->type == vokTypeHbox || e->type == vokTypeVbox || e->type == vokTypeFill)
    return;
  HWND w = vokwinOwnWindow(e);
  if (!w) return;
  if (e->type == vokTypeDialog && strcmp(name, "BGCOLOR") == 0) vokwinSetClassBackground(e);
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}
