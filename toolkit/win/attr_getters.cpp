// The driver's live attribute values and defaults. Answers are texts the
// caller must not free: fixed texts, stored values, one growable text
// buffer (window texts, valid until the next such read) or a rotating
// result slot (numbers and colour texts).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/win/attr_internal.h"

namespace {

// Shared by windowText(), the multiple-selection list value and vokwinGetSelectedText(), so each
// of them overwrites the answer of the one before. The size counts the terminator.
char* textBuffer = nullptr;
size_t textBufferSize = 0;

// A buffer of at least n + 1 characters, or null.
char* textRoom(size_t n) {
  if (textBufferSize < n + 1) {
    // The new block is obtained before the old one is freed, so a failure leaves the buffer
    // usable. The old content is not carried over, and pointers handed out earlier become invalid
    // when the buffer grows.
    char* fresh = static_cast<char*>(malloc(n + 1));
    if (!fresh) return nullptr;
    free(textBuffer);
    textBuffer = fresh;
    textBufferSize = n + 1;
  }
  return textBuffer;
}

bool ignored(VokElement* e) {
  // Only the presence of the attribute counts, so even a value of "NO" switches the reading off,
  // and setting it on an ancestor covers the whole subtree.
  return VokGetAttributeInherited(e, "IGNORE_DRIVER_VOKWIN") != nullptr;
}

bool textual(VokElement* e) {
  return e->type == vokTypeText || e->type == vokTypeMultiline || e->type == vokTypeList;
}

HWND editOf(VokElement* e) {
  // A list's text lives in its edit part, not in its own window; callers must check for null.
  if (e->type == vokTypeList) return vokwinListEdit(e);
  return vokwinOwnWindow(e);
}

// The window text with carriage returns removed; empty for no text.
const char* windowText(HWND w) {
  int n = GetWindowTextLengthA(w);
  if (n < 0) n = 0;
  char* out = textRoom(static_cast<size_t>(n));
  if (!out) return nullptr;
  // Ending the text here makes a failed read give an empty string instead of what an earlier call
  // left in the buffer.
  out[0] = '\0';
  if (n > 0) GetWindowTextA(w, out, n + 1);
  vokwinCrLfToLf(out, n);
  return out;
}

const char* sizeText(int w, int h) {
  char* out = vokwinResultSlot();
  snprintf(out, 64, "%dx%d", w, h);
  return out;
}

// Positions count from 0 and the end lies just after the last selected character, so equal values
// mean a bare caret. A position too large for an int turns negative and is refused.
bool selectionOf(HWND edit, int* start, int* end) {
  DWORD a = 0, b = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  *start = static_cast<int>(a);
  *end = static_cast<int>(b);
  return *start >= 0 && *end >= 0;
}

const char* listValue(VokElement* e, HWND w) {
  // One sign per item: with three items and only the second selected the value is "-+-". A failed
  // count is taken as 0 and gives an empty text.
  if (vokwinYesOn(e, "MULTIPLE") && !vokwinIsComboList(e)) {
    LRESULT n = SendMessageA(w, LB_GETCOUNT, 0, 0);
    if (n < 0) n = 0;
    char* out = textRoom(static_cast<size_t>(n));
    if (!out) return nullptr;
    for (LRESULT i = 0; i < n; ++i)
      out[i] = SendMessageA(w, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0 ? '+' : '-';
    out[n] = '\0';
    return out;
  }
  if (vokwinYesOn(e, "EDITBOX")) {
    if (ignored(e)) return nullptr;
    HWND edit = vokwinListEdit(e);
    return windowText(edit ? edit : w);
  }
  LRESULT sel = SendMessageA(w, vokwinIsComboList(e) ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
  char* out = vokwinResultSlot();
  // The control counts from 0 and answers a negative number for no selection. Adding 1 lets "0"
  // stand for none, so the first item reads "1".
  snprintf(out, 64, "%d", sel < 0 ? 0 : static_cast<int>(sel) + 1);
  return out;
}

} // namespace

// ---- Helpers ----

void vokwinCrLfToLf(char* text, int length) {
  if (!text) return;
  int to = 0;
  // Compacts in place, which works because the write position never passes the read position:
  // "a\r\nb" with length 4 becomes "a\nb". Stopping at a terminator covers a length that was
  // larger than the text actually copied. The buffer needs room for length + 1 characters.
  for (int from = 0; from < length && text[from]; ++from)
    if (text[from] != '\r') text[to++] = text[from];
  text[to] = '\0';
}

const char* vokwinSysColorText(int index) {
  DWORD c = GetSysColor(index);
  char* out = vokwinResultSlot();
  snprintf(out, 64, "%d %d %d", static_cast<int>(GetRValue(c)), static_cast<int>(GetGValue(c)),
           static_cast<int>(GetBValue(c)));
  return out;
}

int vokwinWindowSize(VokElement* e, int* width, int* height) {
  if (!e) return 0;
  const char* t = e->type;
  bool control = t == vokTypeButton || t == vokTypeCanvas || t == vokTypeToggle ||
                 t == vokTypeFrame || t == vokTypeLabel || t == vokTypeList ||
                 t == vokTypeMultiline || t == vokTypeText;
  if (!control && t != vokTypeDialog) return 0;
  HWND w = vokwinOwnWindow(e);
  if (!w || VokGetAttributeInherited(e, "VOKWIN_IS_MAPPING")) return 0;
  RECT r{};
  // Controls are measured with their borders, dialogs by their client area only. When 0 is
  // returned, width and height are not set.
  if (!(control ? GetWindowRect(w, &r) : GetClientRect(w, &r))) return 0;
  *width = r.right - r.left;
  *height = r.bottom - r.top;
  return 1;
}

int vokwinCanvasClientSize(VokElement* e, int* width, int* height) {
  if (!e || e->type != vokTypeCanvas) return 0;
  HWND w = vokwinOwnWindow(e);
  if (!w || VokGetAttributeInherited(e, "VOKWIN_IS_MAPPING")) return 0;
  RECT r{};
  if (!GetClientRect(w, &r)) return 0;
  *width = r.right - r.left;
  *height = r.bottom - r.top;
  return 1;
}

void vokwinWindowPosition(VokElement* e, int* x, int* y) {
  *x = *y = -1;
  HWND w = vokwinOwnWindow(e);
  if (!w) return;
  if (e->type == vokTypeDialog) {
    if (IsZoomed(w)) {
      *x = *y = 0;
      return;
    }
    WINDOWPLACEMENT p{};
    p.length = sizeof p;
    // The normal position is the one the dialog has when restored, so a minimized dialog still
    // reports where it will come back.
    if (GetWindowPlacement(w, &p)) {
      *x = p.rcNormalPosition.left;
      *y = p.rcNormalPosition.top;
    }
    return;
  }
  RECT r{};
  if (GetWindowRect(w, &r)) {
    *x = r.left;
    *y = r.top;
  }
}

VokElement* vokwinCheckedToggle(VokElement* e) {
  if (!e) return nullptr;
  const char* t = e->type;
  // Searches depth first and returns the first checked toggle in child order. A radio is not among
  // the containers entered, so the choice of a nested radio does not count for the outer one.
  if (t == vokTypeFrame || t == vokTypeVbox || t == vokTypeHbox || t == vokTypeZbox) {
    for (VokElement* c = e->firstChild; c; c = c->brother)
      if (VokElement* found = vokwinCheckedToggle(c)) return found;
    return nullptr;
  }
  if (t == vokTypeToggle) {
    HWND w = vokwinOwnWindow(e);
    if (w && SendMessageA(w, BM_GETCHECK, 0, 0) == BST_CHECKED) return e;
  }
  return nullptr;
}

void vokwinLinColOfChar(VokElement* e, int index, int* line, int* column) {
  *line = *column = 0;
  HWND w = vokwinOwnWindow(e);
  if (!w || index < 0) return;
  int n = 1;
  for (;;) {
    LRESULT first = SendMessageA(w, EM_LINEINDEX, static_cast<WPARAM>(n), 0);
    // A negative answer means there is no line n, so the character is on the last line. Otherwise
    // the loop ends at the first line that starts after the index, and n is then the number,
    // counted from 1, of the line before it.
    if (first < 0 || index < first) break;
    ++n;
  }
  LRESULT first = SendMessageA(w, EM_LINEINDEX, static_cast<WPARAM>(n - 1), 0);
  *line = n;
  *column = index - static_cast<int>(first < 0 ? 0 : first) + 1;
}

int vokwinCharOfLinCol(HWND edit, int line, int column) {
  LRESULT count = SendMessageA(edit, EM_GETLINECOUNT, 0, 0);
  if (count < 1) count = 1;
  if (line < 1) line = 1;
  bool past = line > count;
  if (past) line = static_cast<int>(count);
  LRESULT first = SendMessageA(edit, EM_LINEINDEX, static_cast<WPARAM>(line - 1), 0);
  if (first < 0) first = 0;
  // EM_LINELENGTH wants the index of a character in the line, not a line number, so first has to
  // be known by now.
  int length = static_cast<int>(SendMessageA(edit, EM_LINELENGTH, static_cast<WPARAM>(first), 0));
  // Column length + 1 is valid: it is the place after the line's last character.
  if (past || column > length + 1) column = length + 1;
  if (column < 1) column = 1;
  return static_cast<int>(first) + column - 1;
}

// ---- Getters ----

const char* vokwinGetSize(VokElement* e) {
  int w, h;
  if (!vokwinWindowSize(e, &w, &h)) return nullptr;
  int cw = 0, ch = 0;
  VokCharSize(e, &cw, &ch);
  // A font that reports no metrics must not divide by zero.
  if (cw < 1) cw = 1;
  if (ch < 1) ch = 1;
  // The units are a quarter of a character's width and an eighth of its height. With 8x16
  // characters a window of 200x80 pixels gives 200 * 4 / 8 = 100 and 80 * 8 / 16 = 40, so
  // "100x40". Multiplying before dividing keeps the fraction from being lost early.
  return sizeText(w * 4 / cw, h * 8 / ch);
}

const char* vokwinGetRasterSize(VokElement* e) {
  int w, h;
  return vokwinWindowSize(e, &w, &h) ? sizeText(w, h) : nullptr;
}

const char* vokwinGetDrawSize(VokElement* e) {
  int w, h;
  return vokwinCanvasClientSize(e, &w, &h) ? sizeText(w, h) : nullptr;
}

const char* vokwinGetValue(VokElement* e) {
  const char* t = e->type;
  // Zbox and radio are answered from the element tree, before the test for a native handle. Their
  // values are element names, so a child without a registered name gives null.
  if (t == vokTypeZbox) {
    if (const char* own = VokGetAttributeLocal(e, "VALUE")) return own;
    return e->firstChild ? VokNameOf(e->firstChild) : nullptr;
  }
  if (t == vokTypeRadio) {
    VokElement* on = nullptr;
    for (VokElement* c = e->firstChild; c && !on; c = c->brother)
      on = vokwinCheckedToggle(c);
    return on ? VokNameOf(on) : nullptr;
  }
  if (!e->native) return nullptr;
  // While its tree is being mapped the native state is still being built
  // from the stored value, which is the one to read.
  if (VokGetAttributeInherited(e, "VOKWIN_IS_MAPPING")) return nullptr;
  if (t == vokTypeItem) {
    // An item's native handle is a menu, not a window, so this case has to come before the window
    // look-up below.
    HMENU m = static_cast<HMENU>(e->native);
    if (!IsMenu(m)) return nullptr;
    UINT state = GetMenuState(m, static_cast<UINT>(e->id), MF_BYCOMMAND);
    // GetMenuState answers -1 for an unknown id. That value has all bits set and would read as
    // checked, so it is ruled out first.
    return state != static_cast<UINT>(-1) && (state & MF_CHECKED) ? "ON" : "OFF";
  }
  HWND w = vokwinOwnWindow(e);
  if (!w) return nullptr;
  if (t == vokTypeText || t == vokTypeMultiline) return ignored(e) ? nullptr : windowText(w);
  if (t == vokTypeToggle) return SendMessageA(w, BM_GETCHECK, 0, 0) == BST_CHECKED ? "ON" : "OFF";
  if (t == vokTypeList) return listValue(e, w);
  return nullptr;
}

const char* vokwinGetVisible(VokElement* e) {
  if (!e->native) return nullptr;
  const char* t = e->type;
  if (t == vokTypeButton || t == vokTypeCanvas || t == vokTypeToggle || t == vokTypeFrame ||
      t == vokTypeLabel || t == vokTypeList || t == vokTypeMultiline || t == vokTypeText ||
      t == vokTypeDialog) {
    HWND w = vokwinOwnWindow(e);
    if (!w) return nullptr;
    // IsWindowVisible also takes the parents into account, so a control in a hidden dialog reads
    // "NO" whatever its own setting is.
    return IsWindowVisible(w) ? "YES" : "NO";
  }
  const char* stored = VokGetAttributeInherited(e, "VISIBLE");
  return stored ? stored : "YES";
}

const char* vokwinGetActive(VokElement* e) {
  if (!e->native) return nullptr;
  const char* t = e->type;
  HWND w = vokwinOwnWindow(e);
  if (!w) return nullptr;
  // A toggle with an image takes its state from the WINTOGGLE_ACTIVE attribute; the enabled state
  // of its window is not consulted.
  if (t == vokTypeToggle && VokGetAttribute(e, "IMAGE")) {
    const char* own = VokGetAttributeInherited(e, "WINTOGGLE_ACTIVE");
    return own;
  }
  if (t == vokTypeToggle || t == vokTypeText || t == vokTypeButton || t == vokTypeMultiline ||
      t == vokTypeList || t == vokTypeCanvas)
    return IsWindowEnabled(w) ? "YES" : "NO";
  return nullptr;
}

const char* vokwinGetConId(VokElement* e) {
  char* out = vokwinResultSlot();
  snprintf(out, 64, "%p", e->native);
  return out;
}

const char* vokwinGetWid(VokElement* e) {
  // The handle itself is returned in the shape of a text pointer. Callers must cast it back and
  // never read it as a string.
  return static_cast<const char*>(e->native);
}

const char* vokwinGetFgColor(VokElement* e) {
  if (const char* stored = VokGetAttributeInherited(e, "FGCOLOR")) return stored;
  return vokwinSysColorText(e->type == vokTypeButton ? COLOR_BTNTEXT : COLOR_WINDOWTEXT);
}

const char* vokwinGetCaret(VokElement* e) {
  if (!e->native || !textual(e) || ignored(e)) return nullptr;
  HWND edit = editOf(e);
  if (!edit) return nullptr;
  int start, end;
  selectionOf(edit, &start, &end);
  char* out = vokwinResultSlot();
  if (e->type == vokTypeMultiline) {
    // With -1 the control answers for the line holding the start of the selection, or the caret
    // when nothing is selected. That is the same place as start, so the column can be taken from
    // it: start 5 in a second line beginning at 4 reads "2,2".
    LRESULT line = SendMessageA(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0);
    LRESULT first = SendMessageA(edit, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    if (line < 0) line = 0;
    if (first < 0) first = 0;
    snprintf(out, 64, "%i,%i", static_cast<int>(line) + 1, start - static_cast<int>(first) + 1);
  } else {
    snprintf(out, 64, "%i", start + 1);
  }
  return out;
}

const char* vokwinGetSelection(VokElement* e) {
  if (!e->native || !textual(e) || ignored(e)) return nullptr;
  HWND edit = editOf(e);
  if (!edit) return nullptr;
  int start, end;
  if (!selectionOf(edit, &start, &end)) return nullptr;
  char* out = vokwinResultSlot();
  if (e->type == vokTypeMultiline) {
    int l1, c1, l2, c2;
    vokwinLinColOfChar(e, start, &l1, &c1);
    vokwinLinColOfChar(e, end, &l2, &c2);
    snprintf(out, 64, "%i,%i:%i,%i", l1, c1, l2, c2);
  } else {
    // The second number is the place after the last selected character: with "el" selected in
    // "hello" the positions are 1 and 3, which reads "2:4".
    snprintf(out, 64, "%i:%i", start + 1, end + 1);
  }
  return out;
}

const char* vokwinGetSelectedText(VokElement* e) {
  if (!e->native || !textual(e)) return nullptr;
  HWND edit = editOf(e);
  if (!edit) return nullptr;
  int start, end;
  if (!selectionOf(edit, &start, &end)) return nullptr;
  int n = GetWindowTextLengthA(edit);
  char* out = textRoom(static_cast<size_t>(n > 0 ? n : 0));
  if (!out) return nullptr;
  out[0] = '\0';
  if (n > 0) GetWindowTextA(edit, out, n + 1);
  // Keeps both ends inside the text before the move below. With no selection the result is an
  // empty text, not null.
  if (end > n) end = n;
  if (start > end) start = end;
  memmove(out, out + start, static_cast<size_t>(end - start));
  out[end - start] = '\0';
  // Carriage returns may go only now, because the selection positions count them; removing them
  // earlier would shift the cut.
  vokwinCrLfToLf(out, end - start);
  return out;
}

const char* vokwinGetFont(VokElement* e) {
  if (const char* font = VokGetAttributeInherited(e, "WINFONT")) return font;
  // A mapped element without a font of its own or its ancestors' shows the
  // default font.
  return e->native ? VokGetGlobal("WIN_DEFAULTFONT") : nullptr;
}

namespace {

// X or Y of the element's window; none for an element without a window of
// its own whose position is unknown.
const char* positionPart(VokElement* e, bool wantY) {
  int x, y;
  vokwinWindowPosition(e, &x, &y);
  if (x == -1 && y == -1 && !vokwinOwnWindow(e)) return nullptr;
  char* out = vokwinResultSlot();
  snprintf(out, 64, "%d", wantY ? y : x);
  return out;
}

} // namespace

const char* vokwinGetX(VokElement* e) {
  return positionPart(e, false);
}

const char* vokwinGetY(VokElement* e) {
  return positionPart(e, true);
}

const char* vokwinGetFullScreen(VokElement* e) {
  // The attribute's presence on the element itself is the full-screen mark; its value is not
  // looked at.
  return VokGetAttributeLocal(e, "BEFOREFULLSCREEN") ? "YES" : "NO";
}

// ---- Defaults ----

const char* vokwinDefaultExpand(VokElement* e) {
  const char* t = e ? e->type : nullptr;
  return t == vokTypeCanvas || t == vokTypeFill || t == vokTypeFrame || t == vokTypeHbox ||
                 t == vokTypeRadio || t == vokTypeVbox || t == vokTypeZbox
             ? "YES"
             : "NO";
}

const char* vokwinDefaultImMargin(VokElement*) {
  return "2";
}

const char* vokwinDefaultBgColor(VokElement* e) {
  const char* t = e ? e->type : nullptr;
  if (t == vokTypeButton || t == vokTypeImage) return vokwinSysColorText(COLOR_BTNFACE);
  if (t == vokTypeDialog || t == vokTypeFrame || t == vokTypeLabel || t == vokTypeToggle) {
    int index = COLOR_BTNFACE;
    const char* global = VokGetGlobal("WIN_DLGBGCOLOR");
    // The global holds a system colour index from 0 to 20, not a colour triple. Anything
    // unreadable or outside that range falls back to the button face, and index is set again
    // because the reading may have changed it.
    if (!vokwinReadInt(global, &index) || index < 0 || index > 20) index = COLOR_BTNFACE;
    return vokwinSysColorText(index);
  }
  if (t == vokTypeText || t == vokTypeMultiline || t == vokTypeList || t == vokTypeCanvas)
    return vokwinSysColorText(COLOR_WINDOW);
  if (t == vokTypeItem) return vokwinSysColorText(COLOR_MENU);
  return nullptr;
}

// Null covers both an attribute the table does not know and one without a live getter, as well as
// a getter that has no answer for this element.
const char* vokwinGetAttr(VokElement* e, const char* name) {
  if (!e || !name) return nullptr;
  const VokwinAttrRow* row = vokwinAttrRow(name);
  if (!row || !row->getter) return nullptr;
  return row->getter(e);
}

const char* vokwinGetDefaultAttr(VokElement* e, const char* name) {
  if (!name) return nullptr;
  const VokwinAttrRow* row = vokwinAttrRow(name);
  if (!row) return nullptr;
  // A default function takes precedence over the fixed text, and its null is final: defaultText is
  // not tried after it.
  if (row->defaultFn) return row->defaultFn(e);
  return row->defaultText;
}
