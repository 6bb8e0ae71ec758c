// The driver's attribute setter: one table of names, each with its setter,
// getter and default; numbered names set list items; inheritable names are
// passed on to the children that have no value of their own. The setters of
// general rows live here; values, masks, visibility and native resources
// have files of their own.
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/vok_attributes.h"
#include "toolkit/vok_hash.h"
#include "toolkit/win/attr_internal.h"

namespace {

void setActive(VokElement* e, const char* name, const char* value);
void setBorder(VokElement* e, const char* name, const char* value);
void setMenu(VokElement* e, const char* name, const char* value);
void setSize(VokElement* e, const char* name, const char* value);
void setRasterSize(VokElement* e, const char* name, const char* value);
void setTitle(VokElement* e, const char* name, const char* value);
void setPosX(VokElement* e, const char* name, const char* value);
void setPosY(VokElement* e, const char* name, const char* value);
void setImage(VokElement* e, const char* name, const char* value);
void setNc(VokElement* e, const char* name, const char* value);
void setAppend(VokElement* e, const char* name, const char* value);
void setTip(VokElement* e, const char* name, const char* value);
void setTabSize(VokElement* e, const char* name, const char* value);
void setCaret(VokElement* e, const char* name, const char* value);
void setInsert(VokElement* e, const char* name, const char* value);
void setSelectedText(VokElement* e, const char* name, const char* value);
void setSeparator(VokElement* e, const char* name, const char* value);
void setSelection(VokElement* e, const char* name, const char* value);
void setAlignment(VokElement* e, const char* name, const char* value);
void setReadOnly(VokElement* e, const char* name, const char* value);
void setFullScreen(VokElement* e, const char* name, const char* value);
void setBringFront(VokElement* e, const char* name, const char* value);
void setHideTaskbar(VokElement* e, const char* name, const char* value);
void setShowDropDown(VokElement* e, const char* name, const char* value);

// The setter rows in their order, then the rows that only read.
const VokwinAttrRow kRows[] = {
    {"ACTIVE", setActive, vokwinGetActive, "YES", nullptr, 1},
    {"BORDER", setBorder, nullptr, "YES", nullptr, 1},
    {"FGCOLOR", vokwinSetColor, vokwinGetFgColor, nullptr, nullptr, 1},
    {"BGCOLOR", vokwinSetColor, nullptr, nullptr, vokwinDefaultBgColor, 1},
    {"CONID", nullptr, vokwinGetConId, nullptr, nullptr, 1},
    {"CURSOR", vokwinSetCursor, nullptr, "ARROW", nullptr, 1},
    {"MENU", setMenu, nullptr, nullptr, nullptr, 1},
    {"SIZE", setSize, vokwinGetSize, nullptr, nullptr, 1},
    {"TITLE", setTitle, nullptr, nullptr, nullptr, 1},
    {"VALUE", vokwinSetValue, vokwinGetValue, nullptr, nullptr, 1},
    {"VISIBLE", vokwinSetVisible, vokwinGetVisible, nullptr, nullptr, 1},
    {"POSX", setPosX, nullptr, "0.0", nullptr, 1},
    {"POSY", setPosY, nullptr, "0.0", nullptr, 1},
    {"IMAGE", setImage, nullptr, nullptr, nullptr, 1},
    {"MASK", vokwinSetMask, nullptr, nullptr, nullptr, 1},
    {"NC", setNc, nullptr, "32767", nullptr, 1},
    {"APPEND", setAppend, nullptr, nullptr, nullptr, 1},
    {"TIP", setTip, nullptr, nullptr, nullptr, 1},
    {"TABSIZE", setTabSize, nullptr, nullptr, nullptr, 1},
    {"CARET", setCaret, vokwinGetCaret, nullptr, nullptr, 1},
    {"INSERT", setInsert, nullptr, nullptr, nullptr, 1},
    {"WINFONT", vokwinSetWinFont, vokwinGetFont, nullptr, nullptr, 1},
    {"FONT", vokwinSetFont, vokwinGetFont, nullptr, nullptr, 1},
    {"ICON", vokwinSetIcon, nullptr, nullptr, nullptr, 1},
    {"SELECTEDTEXT", setSelectedText, vokwinGetSelectedText, nullptr, nullptr, 1},
    {"SEPARATOR", setSeparator, nullptr, nullptr, nullptr, 1},
    {"TOPMOST", vokwinSetTopMost, nullptr, nullptr, nullptr, 1},
    {"SELECTION", setSelection, vokwinGetSelection, nullptr, nullptr, 1},
    {"RASTERSIZE", setRasterSize, vokwinGetRasterSize, nullptr, nullptr, 1},
    {"ALIGNMENT", setAlignment, nullptr, nullptr, nullptr, 1},
    {"READONLY", setReadOnly, nullptr, nullptr, nullptr, 1},
    {"FULLSCREEN", setFullScreen, vokwinGetFullScreen, nullptr, nullptr, 1},
    {"BRINGFRONT", setBringFront, nullptr, nullptr, nullptr, 1},
    {"TRAYIMAGE", vokwinSetTrayImage, nullptr, nullptr, nullptr, 1},
    {"TRAYTIP", vokwinSetTrayTip, nullptr, nullptr, nullptr, 1},
    {"TRAY", vokwinSetTray, nullptr, nullptr, nullptr, 1},
    {"HIDETASKBAR", setHideTaskbar, nullptr, nullptr, nullptr, 1},
    {"SHOWDROPDOWN", setShowDropDown, nullptr, nullptr, nullptr, 1},
    // Read-only rows.
    {"MULTIPLE", nullptr, nullptr, "NO", nullptr, 0},
    {"DRAWSIZE", nullptr, vokwinGetDrawSize, nullptr, nullptr, 0},
    {"IMINACTIVE", nullptr, nullptr, nullptr, nullptr, 0},
    {"IMPRESS", nullptr, nullptr, nullptr, nullptr, 0},
    {"KEY", nullptr, nullptr, nullptr, nullptr, 0},
    {"VERTICAL", nullptr, nullptr, "NO", nullptr, 0},
    {"MIN", nullptr, nullptr, "0.0", nullptr, 0},
    {"MAX", nullptr, nullptr, "1.0", nullptr, 0},
    {"XMIN", nullptr, nullptr, "0.0", nullptr, 0},
    {"XMAX", nullptr, nullptr, "1.0", nullptr, 0},
    {"YMAX", nullptr, nullptr, "1.0", nullptr, 0},
    {"YMIN", nullptr, nullptr, "0.0", nullptr, 0},
    {"DY", nullptr, nullptr, "0.1", nullptr, 0},
    {"DX", nullptr, nullptr, "0.1", nullptr, 0},
    {"WID", nullptr, vokwinGetWid, nullptr, nullptr, 0},
    {"SCROLLBAR", nullptr, nullptr, "NO", nullptr, 0},
    {"EXPAND", nullptr, nullptr, nullptr, vokwinDefaultExpand, 0},
    {"IMMARGIN", nullptr, nullptr, nullptr, vokwinDefaultImMargin, 0},
    {"X", nullptr, vokwinGetX, nullptr, nullptr, 0},
    {"Y", nullptr, vokwinGetY, nullptr, nullptr, 0},
};
constexpr int kRowCount = static_cast<int>(sizeof kRows / sizeof kRows[0]);

// Open addressing over a power of two well above the row count.
constexpr unsigned kSlots = 256;
struct RowIndex {
  short slot[kSlots];
  RowIndex() {
    for (short& s : slot)
      s = -1;
    for (int i = 0; i < kRowCount; ++i) {
      unsigned h = hash(kRows[i].name) & (kSlots - 1);
      while (slot[h] >= 0)
        h = (h + 1) & (kSlots - 1);
      slot[h] = static_cast<short>(i);
    }
  }
  static unsigned hash(const char* name) {
    unsigned h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
      h = (h ^ static_cast<unsigned>(toupper(*p))) * 16777619u;
    return h;
  }
};
const RowIndex rowIndex;

// What the driver needs to know of a name: its row (found ignoring case),
// and for a set the row when its setter applies (settable and named
// exactly), whether the value goes down to the children and whether it is
// a font row.
struct NameFacts {
  const VokwinAttrRow* row = nullptr;
  const VokwinAttrRow* setRow = nullptr;
  bool down = false;
  bool font = false;
};

// The last names met, by the address of the name asked for: the layout
// and the callers ask for the same few names (literals) thousands of times.
// The text is kept too, so a buffer reused for another name never hits.
struct RowMemo {
  const char* name = nullptr;
  char text[24] = {};
  NameFacts facts;
};
constexpr unsigned kMemoSlots = 256;
thread_local RowMemo rowMemo[kMemoSlots];

// Literals lie a few bytes apart: the address is folded so that the names
// one layout asks for do not take each other's slots.
unsigned memoSlot(const char* name) {
  auto a = reinterpret_cast<std::uintptr_t>(name);
  return static_cast<unsigned>((a ^ (a >> 8) ^ (a >> 16)) % kMemoSlots);
}

// Names are a few letters: a loop here costs less than a call to strcmp.
bool sameText(const char* a, const char* b) {
  for (; *a == *b; ++a, ++b)
    if (!*a) return true;
  return false;
}

const VokwinAttrRow* findRow(const char* name) {
  unsigned h = RowIndex::hash(name) & (kSlots - 1);
  while (rowIndex.slot[h] >= 0) {
    const VokwinAttrRow* row = &kRows[rowIndex.slot[h]];
    if (VokCompareNoCase(row->name, name) == 0) return row;
    h = (h + 1) & (kSlots - 1);
  }
  return nullptr;
}

NameFacts factsOf(const char* name) {
  NameFacts f;
  f.row = findRow(name);
  // Setter names are matched exactly: "value" is another attribute.
  if (f.row && f.row->settable && strcmp(f.row->name, name) == 0) f.setRow = f.row;
  f.down = vokIsInheritable(name) && strcmp(name, "VISIBLE") != 0;
  f.font = f.setRow && (f.setRow->setter == vokwinSetFont || f.setRow->setter == vokwinSetWinFont);
  return f;
}

NameFacts nameFacts(const char* name) {
  RowMemo& m = rowMemo[memoSlot(name)];
  if (m.name == name && sameText(m.text, name)) return m.facts;
  const NameFacts f = factsOf(name);
  const size_t n = strlen(name);
  if (n < sizeof m.text) {
    m.name = name;
    memcpy(m.text, name, n + 1);
    m.facts = f;
  }
  return f;
}

bool exactly(const char* value, const char* text) {
  return value && strcmp(value, text) == 0;
}

HWND windowOf(VokElement* e) {
  return vokwinOwnWindow(e);
}

// ---- Simple rows ----

void setActive(VokElement* e, const char*, const char* value) {
  if (!e->native) return;
  BOOL enable = vokwinParseYesNo(value) == 0 ? FALSE : TRUE;
  const char* t = e->type;
  if (t == vokTypeText || t == vokTypeLabel || t == vokTypeButton || t == vokTypeMultiline ||
      t == vokTypeList || t == vokTypeCanvas || t == vokTypeDialog || t == vokTypeFrame) {
    if (HWND w = windowOf(e)) EnableWindow(w, enable);
    // An editable list's edit box follows its list.
    if (HWND edit = vokwinListEdit(e)) EnableWindow(edit, enable);
  } else if (t == vokTypeToggle) {
    HWND w = windowOf(e);
    if (VokGetAttribute(e, "IMAGE")) {
      VokSetAttributeRaw(e, "WINTOGGLE_ACTIVE", enable ? "YES" : "NO");
    } else if (w) {
      EnableWindow(w, enable);
    }
    vokwinSetToggleImage(e);
  } else if (t == vokTypeSubmenu || t == vokTypeItem) {
    // A submenu's entry is identified by its popup menu, an item by its id.
    HMENU owner = nullptr;
    UINT id = 0;
    if (t == vokTypeItem) {
      owner = static_cast<HMENU>(e->native);
      id = static_cast<UINT>(e->id);
    } else if (e->parent && e->parent->native) {
      owner = static_cast<HMENU>(e->parent->native);
      id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(e->native));
    }
    if (owner && IsMenu(owner))
      EnableMenuItem(owner, id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
    vokwinRedrawMenuBar(e);
  } else if (t == vokTypeRadio) {
    vokwinForEachDescendant(e, setActive, "ACTIVE", value);
  }
}

void setBorder(VokElement* e, const char*, const char* value) {
  // Only controls with a window of their own: a box, radio or zbox holds
  // its dialog's window, whose frame is not theirs to change.
  if (!e->native || e->type == vokTypeDialog) return;
  HWND w = windowOf(e);
  if (!w) return;
  LONG style = GetWindowLongA(w, GWL_STYLE);
  if (vokwinParseYesNo(value) == 0)
    style &= ~static_cast<LONG>(WS_BORDER);
  else
    style |= static_cast<LONG>(WS_BORDER);
  SetWindowLongA(w, GWL_STYLE, style);
  ShowWindow(w, SW_HIDE);
  ShowWindow(w, SW_SHOW);
}

void setMenu(VokElement* e, const char*, const char*) {
  if (!vokwinIs(e, vokTypeDialog) || !e->native) return;
  HWND w = windowOf(e);
  const char* name = VokGetAttribute(e, "MENU");
  VokElement* menu = name ? VokFindByName(name) : nullptr;
  HMENU native = nullptr;
  if (menu && menu->type == vokTypeMenu) {
    VokSetAttributeRaw(menu, "VOKWIN_DIALOG", e);
    vokElementSetParentLink(menu, e);
    if (!menu->native || !IsMenu(static_cast<HMENU>(menu->native))) {
      menu->native = nullptr;
      vokwinMap(menu);
    }
    native = static_cast<HMENU>(menu->native);
  }
  // The frame changes, not the user's size: the dialog keeps its layout.
  VokSetAttributeRaw(e, "VOKWIN_NOT_WM_SIZE", "YES");
  SetMenu(w, native);
  VokSetAttributeRaw(e, "VOKWIN_NOT_WM_SIZE", nullptr);
  DrawMenuBar(w);
  // The menu bar takes from the client area; the layout gives it back.
  vokwinRelayout(e);
}

void setSize(VokElement* e, const char*, const char*) {
  if (!vokwinIs(e, vokTypeDialog)) return;
  VokSetAttributeRaw(e, "RASTERSIZE", nullptr);
  vokwinRelayout(e);
}

void setRasterSize(VokElement* e, const char*, const char*) {
  if (!vokwinIs(e, vokTypeDialog)) return;
  VokSetAttributeRaw(e, "SIZE", nullptr);
  vokwinRelayout(e);
}

void setTitle(VokElement* e, const char*, const char* value) {
  if (!e->native) return;
  const char* t = e->type;
  if (t == vokTypeDialog || t == vokTypeToggle || t == vokTypeButton || t == vokTypeFrame ||
      t == vokTypeLabel) {
    if (HWND w = windowOf(e)) SetWindowTextA(w, value ? value : "");
    // A label is as wide as its text: a longer one gets the room it needs.
    if (t == vokTypeLabel) vokwinFitContent(e);
  } else if (t == vokTypeItem) {
    HMENU menu = static_cast<HMENU>(e->native);
    if (IsMenu(menu))
      ModifyMenuA(menu, static_cast<UINT>(e->id), MF_BYCOMMAND | MF_STRING,
                  static_cast<UINT_PTR>(e->id), vokwinMenuLabel(e, value));
    vokwinRedrawMenuBar(e);
  }
}

bool scrollOn(VokElement* e, const char* bar, const char* own) {
  const char* s = VokGetAttribute(e, "SCROLLBAR");
  return vokIsExactlyYes(s) || exactly(s, bar) || vokIsExactlyYes(VokGetAttribute(e, own));
}

void setPosX(VokElement* e, const char*, const char*) {
  if (!e->native || e->currentWidth == 0 || !windowOf(e)) return;
  if (vokwinIs(e, vokTypeCanvas) && scrollOn(e, "HORIZONTAL", "SBH")) vokwinCanvasHScrollInfo(e);
}

void setPosY(VokElement* e, const char*, const char*) {
  if (!e->native || e->currentHeight == 0 || !windowOf(e)) return;
  if (vokwinIs(e, vokTypeCanvas) && scrollOn(e, "VERTICAL", "SBV")) vokwinCanvasVScrollInfo(e);
}

void setImage(VokElement* e, const char*, const char*) {
  if (!e->native) return;
  if (e->type == vokTypeToggle) {
    vokwinSetToggleImage(e);
  } else if (HWND w = windowOf(e)) {
    InvalidateRect(w, nullptr, FALSE);
  }
}

void setNc(VokElement* e, const char*, const char* value) {
  if (!e->native || !value) return;
  int n;
  if (!vokwinReadInt(value, &n)) n = 0;
  if (n < 0) n = 0;
  if (e->type == vokTypeText || e->type == vokTypeMultiline) {
    if (HWND w = windowOf(e)) SendMessageA(w, EM_LIMITTEXT, static_cast<WPARAM>(n), 0);
  } else if (e->type == vokTypeList && vokwinListEdit(e)) {
    SendMessageA(windowOf(e), CB_LIMITTEXT, static_cast<WPARAM>(n), 0);
  }
}

void setAppend(VokElement* e, const char*, const char* value) {
  if (!value) return;
  bool multiline = e->type == vokTypeMultiline;
  // A plain list's VALUE is a selection, not a text to join to.
  bool textual =
      e->type == vokTypeText || multiline || (e->type == vokTypeList && vokwinYesOn(e, "EDITBOX"));
  if (!textual) return;
  const char* now = VokGetAttribute(e, "VALUE");
  if (!now) now = "";
  size_t a = strlen(now), b = strlen(value);
  char* joined = static_cast<char*>(malloc(a + b + 2));
  if (!joined) return;
  memcpy(joined, now, a);
  size_t at = a;
  if (multiline) joined[at++] = '\n';
  memcpy(joined + at, value, b + 1);
  VokSetAttributeCopy(e, "VALUE", joined);
  free(joined);
}

void setTip(VokElement* e, const char*, const char* value) {
  vokwinTipSetText(e, value);
}

void setTabSize(VokElement* e, const char*, const char* value) {
  HWND w = e->native && e->type == vokTypeMultiline ? windowOf(e) : nullptr;
  if (!w) return;
  if (!value) {
    SendMessageA(w, EM_SETTABSTOPS, 0, 0);
    InvalidateRect(w, nullptr, TRUE);
    return;
  }
  int n;
  if (!vokwinReadIntC(value, &n)) n = 0;
  int cw = 0;
  VokCharSize(e, &cw, nullptr);
  // Tab-stop units are quarters of a character: n x (cw / 4) keeps the
  // unit the toolkit always used.
  long long stop = static_cast<long long>(n) * (cw / 4);
  if (stop < 0) stop = 0;
  if (stop > 32767) stop = 32767;
  int stops[1] = {static_cast<int>(stop)};
  SendMessageA(w, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops));
  InvalidateRect(w, nullptr, FALSE);
}

bool textual(VokElement* e) {
  return e->type == vokTypeText || e->type == vokTypeMultiline || e->type == vokTypeList;
}

// The edit window the caret and selection rows act on.
HWND editOf(VokElement* e) {
  if (e->type == vokTypeList) return vokwinListEdit(e);
  return windowOf(e);
}

void setCaret(VokElement* e, const char*, const char* value) {
  if (!e->native || !textual(e) || !value) return;
  HWND edit = editOf(e);
  if (!edit) return;
  if (e->type == vokTypeMultiline) {
    int line = 1, column = 1;
    const char* rest = nullptr;
    if (strchr(value, ',') && vokwinReadIntC(value, &line, &rest) && *rest == ',' &&
        !vokwinReadIntC(rest + 1, &column))
      column = 1;
    if (!strchr(value, ',')) line = column = 1;
    int at = vokwinCharOfLinCol(edit, line, column);
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(at), at);
    SendMessageA(edit, EM_SCROLLCARET, 0, 0);
    return;
  }
  int p;
  // A value that is not a number leaves the caret where it is.
  if (!vokwinReadIntC(value, &p)) return;
  int at = p > 0 ? p - 1 : 0;
  SetFocus(edit);
  SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(at), at);
}

void setInsert(VokElement* e, const char*, const char* value) {
  if (!e->native || !textual(e)) return;
  HWND edit = editOf(e);
  if (!edit) return;
  char* text = vokwinLfToCrLf(value ? value : "");
  SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text ? text : ""));
  free(text);
}

void setSelectedText(VokElement* e, const char*, const char* value) {
  if (!e->native || !textual(e) || !value) return;
  HWND edit = editOf(e);
  if (!edit) return;
  bool readOnly = (GetWindowLongA(edit, GWL_STYLE) & ES_READONLY) != 0;
  if (readOnly) SendMessageA(edit, EM_SETREADONLY, FALSE, 0);
  // Typed character by character, so key, mask and action handling see it.
  char* copy = vokwinStrDup(value);
  for (const char* p = copy; p && *p; ++p)
    SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*p), 1);
  free(copy);
  if (readOnly && IsWindow(edit)) SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
}

void setSeparator(VokElement* e, const char*, const char* value) {
  if (e->type != vokTypeLabel) return;
  if (exactly(value, "HORIZONTAL")) {
    VokSetAttributeRaw(e, "RASTERSIZE", "x2");
    VokSetAttributeRaw(e, "EXPAND", "HORIZONTAL");
  } else if (exactly(value, "VERTICAL")) {
    VokSetAttributeRaw(e, "RASTERSIZE", "2x");
    VokSetAttributeRaw(e, "EXPAND", "VERTICAL");
  } else {
    VokSetAttributeRaw(e, "RASTERSIZE", nullptr);
    VokSetAttributeRaw(e, "EXPAND", nullptr);
  }
}

void setSelection(VokElement* e, const char*, const char* value) {
  if (!e->native || !textual(e) || !value) return;
  HWND edit = editOf(e);
  if (!edit) return;
  int from, to;
  if (e->type == vokTypeMultiline) {
    int l1, c1, l2, c2;
    const char* p = value;
    if (!vokwinReadInt(p, &l1, &p) || *p++ != ',' || !vokwinReadInt(p, &c1, &p) || *p++ != ':' ||
        !vokwinReadInt(p, &l2, &p) || *p++ != ',' || !vokwinReadInt(p, &c2, &p))
      return;
    if (l1 <= 0 || c1 <= 0 || l2 <= 0 || c2 <= 0) return;
    from = vokwinCharOfLinCol(edit, l1, c1);
    to = vokwinCharOfLinCol(edit, l2, c2);
  } else {
    int a, b;
    const char* p = value;
    if (!vokwinReadInt(p, &a, &p) || *p++ != ':' || !vokwinReadInt(p, &b, &p)) return;
    if (a <= 0 || b <= 0) return;
    from = a - 1;
    to = b - 1;
  }
  SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(from), to);
  SetFocus(edit);
}

void setAlignment(VokElement* e, const char*, const char*) {
  if (e->type != vokTypeHbox && e->type != vokTypeVbox && e->type != vokTypeZbox) return;
  VokElement* dialog = VokDialogOf(e);
  if (!dialog) return;
  // While the dialog is being mapped its size is not read from the window
  // yet: the layout that follows the mapping takes the new alignment.
  const char* size = VokGetAttribute(dialog, "RASTERSIZE");
  if (!size) return;
  char* copy = vokwinStrDup(size);
  if (!copy) return;
  VokSetAttributeCopy(dialog, "RASTERSIZE", copy);
  free(copy);
}

void setReadOnly(VokElement* e, const char*, const char* value) {
  if (!e->native || !textual(e)) return;
  HWND edit = editOf(e);
  if (edit) SendMessageA(edit, EM_SETREADONLY, vokIsExactlyYes(value) ? TRUE : FALSE, 0);
}

void setFullScreen(VokElement* e, const char*, const char* value) {
  if (!vokwinIs(e, vokTypeDialog) || !e->native) return;
  HWND w = windowOf(e);
  if (!w) return;
  if (vokIsExactlyYes(value)) {
    if (VokGetAttributeLocal(e, "BEFOREFULLSCREEN")) return;
    LONG style = GetWindowLongA(w, GWL_STYLE);
    char saved[24];
    snprintf(saved, sizeof saved, "%ld", static_cast<long>(style));
    VokSetAttributeRawCopy(e, "BEFOREFULLSCREEN", saved);
    SetWindowLongA(w, GWL_STYLE, style & ~static_cast<LONG>(WS_CAPTION | WS_THICKFRAME));
    bool visible = IsWindowVisible(w) != FALSE;
    ShowWindow(w, SW_HIDE);
    RECT r{};
    GetWindowRect(GetDesktopWindow(), &r);
    char size[40];
    snprintf(size, sizeof size, "%dx%d", static_cast<int>(r.right - r.left),
             static_cast<int>(r.bottom - r.top));
    VokSetAttributeCopy(e, "RASTERSIZE", size);
    SetWindowPos(w, HWND_TOP, 0, 0, r.right - r.left, r.bottom - r.top, SWP_FRAMECHANGED);
    if (visible) ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    return;
  }
  const char* saved = VokGetAttributeLocal(e, "BEFOREFULLSCREEN");
  if (saved) {
    bool visible = IsWindowVisible(w) != FALSE;
    ShowWindow(w, SW_HIDE);
    long style = strtol(saved, nullptr, 10);
    SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(style));
    SetWindowPos(w, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    VokSetAttributeRaw(e, "BEFOREFULLSCREEN", nullptr);
    VokSetAttribute(e, "SIZE", nullptr);
    if (visible) ShowWindow(w, SW_SHOW);
  }
  VokSetAttributeRaw(e, "BEFOREFULLSCREEN", nullptr);
}

void setBringFront(VokElement* e, const char*, const char* value) {
  if (vokwinIs(e, vokTypeDialog) && e->native && vokIsExactlyYes(value))
    SetForegroundWindow(windowOf(e));
}

void setHideTaskbar(VokElement* e, const char*, const char* value) {
  if (!vokwinIs(e, vokTypeDialog) || !e->native) return;
  UINT show = vokIsExactlyYes(value) ? SWP_HIDEWINDOW : SWP_SHOWWINDOW;
  SetWindowPos(windowOf(e), nullptr, 0, 0, 0, 0,
               show | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
}

void setShowDropDown(VokElement* e, const char*, const char* value) {
  if (!vokwinIs(e, vokTypeList) || !e->native || !value || !vokwinYesOn(e, "DROPDOWN")) return;
  SendMessageA(windowOf(e), CB_SHOWDROPDOWN, vokIsExactlyYes(value) ? TRUE : FALSE, 0);
}

// A name that reads as a whole decimal number greater than 0 is a list item;
// "3D", "0" or "-2" are not.
bool itemNumber(const char* name, int* n) {
  if (!isdigit(static_cast<unsigned char>(name[0]))) return false;
  long v = 0;
  for (const char* p = name; *p; ++p) {
    if (!isdigit(static_cast<unsigned char>(*p))) return false;
    v = v * 10 + (*p - '0');
    if (v > INT_MAX) return false;
  }
  if (v < 1) return false;
  *n = static_cast<int>(v);
  return true;
}

char resultSlots[16][64];
int resultNext = 0;

} // namespace

// ---- Shared readers ----

const VokwinAttrRow* vokwinAttrRow(const char* name) {
  return name ? nameFacts(name).row : nullptr;
}

bool vokwinReadInt(const char* text, int* value, const char** end) {
  if (!text) return false;
  return vokParseInt(text, value, end);
}

bool vokwinReadIntC(const char* text, int* value, const char** end) {
  return text && vokParseIntBase(text, 0, value, end);
}

char* vokwinResultSlot(void) {
  resultNext = (resultNext + 1) % 16;
  return resultSlots[resultNext];
}

bool vokwinIsComboList(VokElement* list) {
  return vokwinYesOn(list, "DROPDOWN") || vokwinYesOn(list, "EDITBOX");
}

HWND vokwinListEdit(VokElement* list) {
  if (!vokwinIs(list, vokTypeList) || !list->native) return nullptr;
  auto* edit =
      reinterpret_cast<HWND>(const_cast<char*>(VokGetAttributeLocal(list, "_EDITBOX_VOKWIN")));
  return edit && IsWindow(edit) ? edit : nullptr;
}

HWND vokwinOwnWindow(VokElement* e) {
  if (!e || !e->native) return nullptr;
  const char* t = e->type;
  if (t == vokTypeButton || t == vokTypeCanvas || t == vokTypeDialog || t == vokTypeLabel ||
      t == vokTypeList || t == vokTypeText || t == vokTypeToggle || t == vokTypeMultiline ||
      t == vokTypeFrame) {
    HWND w = static_cast<HWND>(e->native);
    return IsWindow(w) ? w : nullptr;
  }
  // A class element mapped as a canvas has a window of its own too.
  if (e->cls && t == vokTypeCanvas) return static_cast<HWND>(e->native);
  return nullptr;
}

int vokwinParseYesNo(const char* text) {
  return vokParseYesNo(text);
}

int vokwinStoreFilter(VokElement*, const char*) {
  return 1;
}

void vokwinIdleHook(VokFunction) {}
void vokwinLanguageHook(const char*) {}

void vokwinForEachDescendant(VokElement* element, VokwinSetter setter, const char* name,
                             const char* value) {
  if (!element) return;
  for (VokElement* c = element->firstChild; c; c = c->brother) {
    vokwinForEachDescendant(c, setter, name, value);
    setter(c, name, value);
  }
}

void vokwinRedrawMenuBar(VokElement* element) {
  // The owning dialog is recorded on the menu bar, reached through parents.
  for (VokElement* e = element; e; e = e->parent) {
    auto* dialog =
        reinterpret_cast<VokElement*>(const_cast<char*>(VokGetAttributeLocal(e, "VOKWIN_DIALOG")));
    if (dialog) {
      HWND w = vokwinOwnWindow(dialog);
      if (w) DrawMenuBar(w);
      return;
    }
  }
}

int vokwinSetAttr(VokElement* element, const char* name, const char* value) {
  if (element && name) vokwinApplyAttribute(element, name, value);
  return 1;
}

namespace {

// One setter row applied to an element and passed down to the children that
// have no value of the name of their own: the row, whether the name goes
// down and the name's hash are found once for the whole subtree.
void applyRow(VokElement* element, const VokwinAttrRow* row, const char* name, uint32_t hash,
              bool down, const char* value) {
  if (row) {
    if (row->setter) row->setter(element, name, value);
  } else {
    int n;
    if (!itemNumber(name, &n)) return;
    if (element->type == vokTypeList) vokwinSetListItem(element, n, value);
  }
  if (!down) return;
  for (VokElement* c = element->firstChild; c; c = c->brother)
    if (!vokTableGetHashed(c->attributes, name, hash)) applyRow(c, row, name, hash, down, value);
}

} // namespace

void vokwinApplyAttribute(VokElement* element, const char* name, const char* value) {
  if (!element || !name) return;
  const NameFacts f = nameFacts(name);
  // The hash only serves the children's look-ups.
  const uint32_t hash = f.down && element->firstChild ? vokTextHash(name) : 0;
  if (f.font) ++vokwinFontBatch;
  applyRow(element, f.setRow, name, hash, f.down, value);
  if (f.font && --vokwinFontBatch == 0 && vokwinFontPending) {
    VokElement* dialog = vokwinFontPending;
    vokwinFontPending = nullptr;
    if (VokLayout(dialog) != 1) VokApplyPositions(dialog);
  }
}
