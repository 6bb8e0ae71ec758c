// The driver's attribute setter, getter and defaults in their first form:
// the attributes that mapping and the loop need (titles, values of toggles
// and texts, ACTIVE, VISIBLE, TIP, the window handle and a dialog's
// position), the colours of controls and the brush cache. Fonts, icons,
// cursors and the rest of the setters come with the work on attributes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/win/driver.h"

namespace {

constexpr int kBrushSlots = 256;
struct BrushSlot {
  COLORREF colour;
  HBRUSH brush;
};
BrushSlot brushes[kBrushSlots];
int nextBrush = 0;

char numberBuffer[32];

bool is(const char* a, const char* b) {
  return VokCompareNoCase(a, b) == 0;
}

bool yes(const char* value) {
  return value && (is(value, "YES") || is(value, "ON"));
}

bool no(const char* value) {
  return value && (is(value, "NO") || is(value, "OFF"));
}

bool windowed(VokElement* e) {
  return vokwinHasOwnNative(e) && e->type != vokTypeMenu && e->type != vokTypeImage;
}

} // namespace

int vokwinSetAttr(VokElement* element, const char* name, const char* value) {
  if (element && name && element->native) vokwinApplyAttribute(element, name, value);
  return 1;
}

void vokwinApplyAttribute(VokElement* e, const char* name, const char* value) {
  if (!e || !name || !e->native) return;
  HWND w = windowed(e) ? vokwinWindowOf(e) : nullptr;
  if (is(name, "TITLE")) {
    if (w && e->type != vokTypeText && e->type != vokTypeMultiline && e->type != vokTypeList &&
        e->type != vokTypeCanvas)
      SetWindowTextA(w, value ? value : "");
  } else if (is(name, "VALUE")) {
    if (e->type == vokTypeToggle && w) {
      SendMessageA(w, BM_SETCHECK, yes(value) ? BST_CHECKED : BST_UNCHECKED, 0);
      VokElement* radio = vokRadioOf(e);
      if (radio && yes(value)) VokSetAttributeRaw(radio, "WIN_LASTTOGGLE", e);
    } else if ((e->type == vokTypeText || e->type == vokTypeMultiline) && w) {
      char* text = vokwinLfToCrLf(value ? value : "");
      SetWindowTextA(w, text ? text : "");
      free(text);
    } else if (e->type == vokTypeItem) {
      CheckMenuItem(static_cast<HMENU>(e->native), static_cast<UINT>(e->id),
                    MF_BYCOMMAND | (yes(value) ? MF_CHECKED : MF_UNCHECKED));
    }
  } else if (is(name, "ACTIVE")) {
    if (w) EnableWindow(w, no(value) ? FALSE : TRUE);
    if (e->type == vokTypeItem)
      EnableMenuItem(static_cast<HMENU>(e->native), static_cast<UINT>(e->id),
                     MF_BYCOMMAND | (no(value) ? MF_GRAYED : MF_ENABLED));
  } else if (is(name, "VISIBLE")) {
    if (w && e->type != vokTypeDialog) ShowWindow(w, no(value) ? SW_HIDE : SW_SHOWNA);
  } else if (is(name, "TIP")) {
    vokwinTipSetText(e, value);
  } else if (is(name, "FGCOLOR") || is(name, "BGCOLOR")) {
    if (w) InvalidateRect(w, nullptr, TRUE);
  }
}

const char* vokwinGetAttr(VokElement* e, const char* name) {
  if (!e || !name) return nullptr;
  if (strcmp(name, "WID") == 0)
    return static_cast<const char*>(static_cast<void*>(vokwinWindowOf(e)));
  if (!e->native) return nullptr;
  HWND w = windowed(e) ? vokwinWindowOf(e) : nullptr;
  if (!w) return nullptr;
  if (is(name, "VALUE") && e->type == vokTypeToggle)
    return SendMessageA(w, BM_GETCHECK, 0, 0) == BST_CHECKED ? "ON" : "OFF";
  if (is(name, "VALUE") && (e->type == vokTypeText || e->type == vokTypeMultiline)) {
    int n = GetWindowTextLengthA(w);
    char* out = vokwinScratch(n);
    if (!out) return nullptr;
    GetWindowTextA(w, out, n + 1);
    // Lines end in a bare line feed in the toolkit.
    char* to = out;
    for (const char* from = out; *from; ++from)
      if (!(from[0] == '\r' && from[1] == '\n')) *to++ = *from;
    *to = '\0';
    return out;
  }
  if ((is(name, "X") || is(name, "Y")) && e->type == vokTypeDialog) {
    RECT r;
    if (!GetWindowRect(w, &r)) return nullptr;
    snprintf(numberBuffer, sizeof numberBuffer, "%d",
             static_cast<int>(is(name, "X") ? r.left : r.top));
    return numberBuffer;
  }
  return nullptr;
}

const char* vokwinGetDefaultAttr(VokElement* e, const char* name) {
  if (!name) return nullptr;
  if (is(name, "VISIBLE") || is(name, "ACTIVE")) return "YES";
  if (is(name, "BGCOLOR") && e && e->type == vokTypeDialog) return VokGetGlobal("DLGBGCOLOR");
  return nullptr;
}

void vokwinApplyFont(VokElement*) {}
void vokwinApplyWinFont(VokElement*) {}
void vokwinApplyIcon(VokElement*) {}
void vokwinApplyCursor(VokElement*) {}
void vokwinSetClassBackground(VokElement*) {}

void vokwinApplyTopMost(VokElement* e) {
  if (!e || e->type != vokTypeDialog) return;
  const char* value = VokGetAttribute(e, "TOPMOST");
  HWND w = vokwinWindowOf(e);
  if (w && yes(value))
    SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

int vokwinGetColorRef(VokElement* element, const char* name, COLORREF* colour) {
  unsigned r = 0, g = 0, b = 0;
  if (!VokGetAttribute(element, name)) return 0;
  if (!VokGetAttributeRgb(element, name, &r, &g, &b)) return 0;
  *colour = RGB(r & 0xFF, g & 0xFF, b & 0xFF);
  return 1;
}

void vokwinBrushCacheInit(void) {
  for (BrushSlot& s : brushes)
    s = BrushSlot{0, nullptr};
  nextBrush = 0;
}

void vokwinBrushCacheFree(void) {
  for (BrushSlot& s : brushes) {
    if (s.brush) DeleteObject(s.brush);
    s = BrushSlot{0, nullptr};
  }
  nextBrush = 0;
}

HBRUSH vokwinBrushFor(COLORREF colour) {
  for (const BrushSlot& s : brushes)
    if (s.brush && s.colour == colour) return s.brush;
  // A full cache reuses its slots in turn.
  BrushSlot& slot = brushes[nextBrush];
  nextBrush = (nextBrush + 1) % kBrushSlots;
  if (slot.brush) DeleteObject(slot.brush);
  slot.colour = colour;
  slot.brush = CreateSolidBrush(colour);
  return slot.brush;
}
