// Layout and placement in their first form: natural sizes from the title's
// length on a fixed character cell, boxes that stack their children with
// GAP between them and share spare room among their fills, and the native
// windows moved to the computed places. The full layout (SIZE in character
// units, EXPAND, alignment, margins, fonts) comes with the work on layout.
#include <cstdio>
#include <cstring>

#include "toolkit/vok_class.h"
#include "toolkit/win/driver.h"

namespace {

constexpr int kCharWidth = 7;
constexpr int kCharHeight = 13;

int titleWidth(VokElement* e) {
  const char* title = VokGetAttribute(e, "TITLE");
  int n = 0;
  for (const char* p = title; p && *p; ++p)
    if (*p != '&') ++n;
  return n * kCharWidth;
}

int gapOf(VokElement* e) {
  return VokGetAttribute(e, "GAP") ? VokGetAttributeInt(e, "GAP") : 0;
}

// RASTERSIZE given in pixels; bit 1 for a width, 2 for a height.
int rasterSize(VokElement* e, int* w, int* h) {
  const char* size = VokGetAttributeLocal(e, "RASTERSIZE");
  if (!size) return 0;
  int a = 0, b = 0, bits = 0;
  if (sscanf(size, "%dx%d", &a, &b) == 2) {
    bits = 3;
  } else if (sscanf(size, "%d", &a) == 1) {
    bits = 1;
  } else if (sscanf(size, "x%d", &b) == 1) {
    bits = 2;
  }
  if (bits & 1) *w = a;
  if (bits & 2) *h = b;
  return bits;
}

bool isFill(VokElement* e) {
  return e->type == vokTypeFill;
}

RECT decoration(VokElement* dialog) {
  HWND w = vokwinWindowOf(dialog);
  DWORD style, ex;
  BOOL menu;
  if (w) {
    style = static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE));
    ex = static_cast<DWORD>(GetWindowLongA(w, GWL_EXSTYLE));
    menu = GetMenu(w) != nullptr && !(style & WS_CHILD);
  } else {
    style = static_cast<DWORD>(
        reinterpret_cast<uintptr_t>(VokGetAttributeLocal(dialog, "_VOKWIN_STYLE")));
    ex = static_cast<DWORD>(
             reinterpret_cast<uintptr_t>(VokGetAttributeLocal(dialog, "_VOKWIN_EXSTYLE"))) &
         0x7FFFFFFFu;
    const char* name = VokGetAttribute(dialog, "MENU");
    VokElement* m = name ? VokFindByName(name) : nullptr;
    menu = m && m->type == vokTypeMenu && !(style & WS_CHILD);
  }
  RECT r{0, 0, 0, 0};
  // The decorations the window really gets for its styles: an embedded
  // dialog has none, whatever its attributes say.
  AdjustWindowRectEx(&r, style, menu, ex);
  return r;
}

} // namespace

int vokwinDialogBorderWidth(VokElement* dialog) {
  RECT r = decoration(dialog);
  return r.right - r.left;
}

int vokwinDialogBorderHeight(VokElement* dialog) {
  RECT r = decoration(dialog);
  return r.bottom - r.top;
}

int vokwinNaturalSizeCanvas(VokElement* element, int* width, int* height) {
  int w = 0, h = 0;
  int bits = rasterSize(element, &w, &h);
  if (width) *width = w;
  if (height) *height = h;
  return (bits & 1 ? 0 : 1) | (bits & 2 ? 0 : 2);
}

int vokwinNaturalSize(VokElement* e) {
  int w = 0, h = 0;
  const char* t = e->type;
  if (t == vokTypeHbox || t == vokTypeVbox || t == vokTypeZbox) {
    int gap = gapOf(e), count = 0;
    for (VokElement* c = e->firstChild; c; c = c->brother) {
      vokCallSetNaturalSize(c);
      if (VokGetAttributeBool(c, "VISIBLE") == 0 && t != vokTypeZbox) continue;
      int cw = c->naturalWidth, ch = c->naturalHeight;
      if (t == vokTypeHbox) {
        w += cw + (count ? gap : 0);
        h = ch > h ? ch : h;
      } else if (t == vokTypeVbox) {
        h += ch + (count ? gap : 0);
        w = cw > w ? cw : w;
      } else {
        w = cw > w ? cw : w;
        h = ch > h ? ch : h;
      }
      ++count;
    }
  } else if (t == vokTypeDialog || t == vokTypeRadio || t == vokTypeFrame) {
    if (e->firstChild) {
      vokCallSetNaturalSize(e->firstChild);
      w = e->firstChild->naturalWidth;
      h = e->firstChild->naturalHeight;
    }
    if (t == vokTypeFrame) {
      w += 2 * 6;
      h += 2 * 6 + (VokGetAttribute(e, "TITLE") ? kCharHeight : 0);
    }
  } else if (t == vokTypeButton) {
    w = titleWidth(e) + 2 * kCharWidth + 4;
    h = kCharHeight + 10;
  } else if (t == vokTypeToggle) {
    w = titleWidth(e) + 20;
    h = kCharHeight + 4;
  } else if (t == vokTypeLabel) {
    w = titleWidth(e);
    h = kCharHeight;
  } else if (t == vokTypeText) {
    w = 10 * kCharWidth + 8;
    h = kCharHeight + 8;
  } else if (t == vokTypeMultiline) {
    w = 10 * kCharWidth + 8 + GetSystemMetrics(SM_CXVSCROLL);
    h = 4 * kCharHeight + 8;
  } else if (t == vokTypeList) {
    int items = 0;
    for (int i = 1;; ++i) {
      char number[16];
      snprintf(number, sizeof number, "%d", i);
      if (!VokGetAttribute(e, number)) break;
      ++items;
    }
    w = 10 * kCharWidth + 8 + GetSystemMetrics(SM_CXVSCROLL);
    h = (items ? items : 1) * kCharHeight + 6;
  } else if (t == vokTypeCanvas) {
    vokwinNaturalSizeCanvas(e, &w, &h);
  }
  if (t != vokTypeCanvas && t != vokTypeDialog) rasterSize(e, &w, &h);
  e->naturalWidth = w;
  e->naturalHeight = h;
  return 0;
}

void vokwinCurrentSize(VokElement* e, int width, int height) {
  e->currentWidth = width;
  e->currentHeight = height;
  const char* t = e->type;
  if (t == vokTypeHbox || t == vokTypeVbox) {
    bool across = t == vokTypeHbox;
    int fills = 0, natural = across ? e->naturalWidth : e->naturalHeight;
    for (VokElement* c = e->firstChild; c; c = c->brother)
      if (isFill(c)) ++fills;
    int spare = (across ? width : height) - natural;
    if (spare < 0) spare = 0;
    int index = 0;
    for (VokElement* c = e->firstChild; c; c = c->brother) {
      int share = 0;
      if (isFill(c) && fills) share = spare / fills + (index++ < spare % fills ? 1 : 0);
      if (across)
        vokCallSetCurrentSize(c, c->naturalWidth + share, c->naturalHeight);
      else
        vokCallSetCurrentSize(c, c->naturalWidth, c->naturalHeight + share);
    }
  } else if (t == vokTypeZbox || t == vokTypeRadio) {
    for (VokElement* c = e->firstChild; c; c = c->brother)
      vokCallSetCurrentSize(c, t == vokTypeRadio ? width : c->naturalWidth,
                            t == vokTypeRadio ? height : c->naturalHeight);
  } else if (t == vokTypeDialog) {
    if (e->firstChild) vokCallSetCurrentSize(e->firstChild, width, height);
  } else if (t == vokTypeFrame) {
    int top = 6 + (VokGetAttribute(e, "TITLE") ? kCharHeight : 0);
    if (e->firstChild) vokCallSetCurrentSize(e->firstChild, width - 12, height - top - 6);
  }
}

void vokwinPosition(VokElement* e, int x, int y) {
  e->x = x;
  e->y = y;
  const char* t = e->type;
  if (t == vokTypeHbox || t == vokTypeVbox) {
    int gap = gapOf(e), at = t == vokTypeHbox ? x : y, count = 0;
    for (VokElement* c = e->firstChild; c; c = c->brother) {
      if (VokGetAttributeBool(c, "VISIBLE") == 0 && c->type != vokTypeFill) {
        vokCallSetPosition(c, t == vokTypeHbox ? at : x, t == vokTypeHbox ? y : at);
        continue;
      }
      if (count++) at += gap;
      if (t == vokTypeHbox) {
        vokCallSetPosition(c, at, y);
        at += c->currentWidth;
      } else {
        vokCallSetPosition(c, x, at);
        at += c->currentHeight;
      }
    }
  } else if (t == vokTypeZbox || t == vokTypeRadio || t == vokTypeDialog) {
    for (VokElement* c = e->firstChild; c; c = c->brother)
      vokCallSetPosition(c, t == vokTypeDialog ? 0 : x, t == vokTypeDialog ? 0 : y);
  } else if (t == vokTypeFrame) {
    if (e->firstChild)
      vokCallSetPosition(e->firstChild, x + 6,
                         y + 6 + (VokGetAttribute(e, "TITLE") ? kCharHeight : 0));
  }
}

int VokLayout(VokElement* element) {
  if (!element) return 1;
  VokElement* root = element;
  vokCallSetNaturalSize(root);
  int w = root->naturalWidth, h = root->naturalHeight;
  if (root->type == vokTypeDialog) rasterSize(root, &w, &h);
  if (w < root->naturalWidth) w = root->naturalWidth;
  if (h < root->naturalHeight) h = root->naturalHeight;
  vokCallSetCurrentSize(root, w, h);
  vokCallSetPosition(root, root->type == vokTypeDialog ? 0 : root->x,
                     root->type == vokTypeDialog ? 0 : root->y);
  return 0;
}

namespace {

void place(VokElement* e) {
  HWND w = vokwinWindowOf(e);
  if (w && vokwinHasOwnNative(e) && e->type != vokTypeDialog) {
    // The windows of boxes, fills and radios are their dialog's.
    SetWindowPos(w, nullptr, e->x, e->y, e->currentWidth,
                 e->type == vokTypeList && VokGetAttributeBool(e, "DROPDOWN") == 1
                     ? e->currentHeight + 6 * kCharHeight
                     : e->currentHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (e->cls) return;
  for (VokElement* c = e->firstChild; c; c = c->brother)
    place(c);
}

} // namespace

int VokApplyPositions(VokElement* element) {
  if (!element) return 0;
  if (element->type == vokTypeDialog) {
    HWND w = vokwinWindowOf(element);
    if (w) {
      RECT r;
      GetWindowRect(w, &r);
      VokSetAttributeRaw(element, "VOKWIN_NOT_WM_SIZE", "YES");
      SetWindowPos(w, nullptr, 0, 0, element->currentWidth + vokwinDialogBorderWidth(element),
                   element->currentHeight + vokwinDialogBorderHeight(element),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      VokSetAttributeRaw(element, "VOKWIN_NOT_WM_SIZE", nullptr);
    }
  }
  place(element);
  return 0;
}

int vokwinCallMapCb(VokElement* element) {
  VokFunction f = vokwinCallback(element, "MAP_CB");
  return f ? vokFnAs<VokElementCb>(f)(element) : VOK_DEFAULT;
}
