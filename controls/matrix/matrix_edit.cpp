// Cell texts, the focus cell, the first visible cell, starting and ending
// in-place editing, the application's item and edition callbacks, the colour
// and font in force for a cell, and the small redraw workers of the
// appearance attributes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/matrix/matrix_internal.h"

namespace {

// The getters below return pointers into these static buffers, so a result holds only until the
// next call of the same getter. Copy it before asking for another cell.
char focusBuffer[32];
char originBuffer[32];
char fgBuffer[256];
char bgBuffer[256];
char fontBuffer[256];

// The first of the cell's, line's and column's own values, else the
// matrix's value of the plain name.
const char* lookOf(VokElement* e, const char* prefix, int l, int c, char* out, size_t size) {
  char name[96];
  const char* v = VokGetAttributeLocal(e, vokmatrixName(name, prefix, l, c));
  if (!v) {
    snprintf(name, sizeof name, "%s%d:*", prefix, l);
    v = VokGetAttributeLocal(e, name);
  }
  if (!v) {
    snprintf(name, sizeof name, "%s*:%d", prefix, c);
    v = VokGetAttributeLocal(e, name);
  }
  if (!v) v = VokGetAttribute(e, prefix);
  if (!v) return nullptr;
  snprintf(out, size, "%s", v);
  return out;
}

int inRange(VokMatrixData* m, int l, int c) {
  // Cell numbers count from 1 here, so the title positions at 0 fail this test.
  return l >= 1 && c >= 1 && l <= m->lines.count && c <= m->columns.count;
}

int isFocus(VokMatrixData* m, int l, int c) {
  // The focus is stored counting from 0, while l and c count from 1.
  return l - 1 == m->lines.focus && c - 1 == m->columns.focus;
}

const char* editorText(VokMatrixData* m) {
  // The list holds the number of the chosen item in VALUE, and the item's text under that number
  // as the attribute name: with VALUE "3" the text is read from attribute "3". The result is null
  // when VALUE is not set.
  if (m->editor == m->editList) {
    const char* item = VokGetAttribute(m->editList, "VALUE");
    return item ? VokGetAttribute(m->editList, item) : nullptr;
  }
  return VokGetAttribute(m->editor, "VALUE");
}

} // namespace

const char* vokmatrixSetCell(VokElement* e, int l, int c, const char* text) {
  VokMatrixData* m = vokmatrixData(e);
  return m ? vokmatrixSetCellOf(m, l, c, text) : nullptr;
}

const char* vokmatrixSetCellOf(VokMatrixData* m, int l, int c, const char* text) {
  VokElement* e = m->self;
  // Null tells the caller that the cell was refused; an accepted null text comes back as "".
  if (!m->cells || !inRange(m, l, c)) return nullptr;
  // Null becomes an empty text, and the callback works on this copy instead of the caller's
  // string.
  std::string held = text ? text : "";
  // While the focus cell is being edited its current text is the editor's. The new text goes there
  // alone and reaches the callback or the table later, through vokmatrixStoreEditValue.
  if (isFocus(m, l, c) && m->editing) {
    VokSetAttributeCopy(m->editor, "VALUE", held.c_str());
    return text ? text : "";
  }
  // With a value callback the application receives the text and the matrix's own table is left
  // untouched.
  if (m->valueEditCb)
    m->valueEditCb(e, l, c, held.data());
  else
    vokmatrixStoreText(m, l - 1, c - 1, held.c_str());
  // Whether the matrix is shown asks the window system: a filling of
  // cells out of view does not ask at all.
  if (vokmatrixCellVisible(m, l - 1, c - 1) && vokmatrixShown(m)) {
    vokmatrixDrawCells(e, l - 1, c - 1, l - 1, c - 1);
    if (isFocus(m, l, c) && m->hasFocus) vokmatrixDrawFocus(e, l - 1, c - 1, 1);
  }
  return text ? text : "";
}

const char* vokmatrixGetCell(VokElement* e, int l, int c) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !m->cells || !inRange(m, l, c)) return nullptr;
  // During editing this gives the text as typed so far, before it has been stored.
  if (m->editing && isFocus(m, l, c)) return editorText(m);
  return vokmatrixCellValue(e, l - 1, c - 1);
}

void vokmatrixStoreEditValue(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !m->cells) return;
  const char* t = editorText(m);
  // The text is copied first, so that nothing the callback does to the editor can change it
  // underway.
  std::string text = t ? t : "";
  const int l = m->lines.focus, c = m->columns.focus;
  // The focus counts from 0, so in a matrix without lines a focus of 0 already fails here.
  if (l >= m->lines.count || c >= m->columns.count) return;
  if (m->valueEditCb) {
    m->valueEditCb(e, l + 1, c + 1, text.data());
  } else if (!text.empty()) {
    // An empty text does not go through vokmatrixStoreText. A cell that has a value keeps its
    // buffer and is ended at the first character, and a cell without one stays without.
    vokmatrixStoreText(m, l, c, text.c_str());
  } else if (const VokMatrixCell* cell = vokmatrixPeekCell(m, l, c)) {
    if (cell->value) cell->value[0] = '\0';
  }
}

void vokmatrixFocusCell(VokElement* e, const char* value) {
  VokMatrixData* m = vokmatrixData(e);
  int l = 0, c = 0;
  if (!m || !m->cells || vokmatrixScanPair(value, ':', &l, &c) != 2 || !inRange(m, l, c)) return;
  // A column of size 0 does not take the focus.
  if (m->columns.sizes[c - 1] == 0) return;
  int moved = 0;
  if (l - 1 < m->lines.first || l - 1 > m->lines.last) {
    m->lines.first = l - 1;
    vokmatrixVisibleRange(m, VOKMATRIX_LINES);
    vokmatrixScrollPos(m, VOKMATRIX_LINES);
    moved = 1;
  }
  if (c - 1 < m->columns.first || c - 1 > m->columns.last) {
    m->columns.first = c - 1;
    vokmatrixVisibleRange(m, VOKMATRIX_COLUMNS);
    vokmatrixScrollPos(m, VOKMATRIX_COLUMNS);
    moved = 1;
  }
  if (!vokmatrixShown(m)) return;
  // The editor is tied to the focus cell, so it is hidden before the focus changes and shown again
  // after the cells are drawn.
  vokmatrixEditHide(e);
  vokmatrixSetFocusCell(m, l - 1, c - 1);
  if (moved) vokmatrixDrawAll(e, 0);
  vokmatrixEditShow(e);
}

const char* vokmatrixGetFocusCell(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m) return nullptr;
  snprintf(focusBuffer, sizeof focusBuffer, "%d:%d", m->lines.focus + 1, m->columns.focus + 1);
  return focusBuffer;
}

void vokmatrixSetOrigin(VokElement* e, const char* value) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !m->cells || !value) return;
  int l = 0, c = 0;
  // Three forms are accepted: "5:3", "5:*" and "*:3". The star keeps the first visible line or
  // column as it is, so "5:*" with columns.first at 2 gives column 3. A lone "5" is dropped.
  int n = vokmatrixScanPair(value, ':', &l, &c);
  if (n != 2) {
    const char* colon = strchr(value, ':');
    if (n == 1 && colon && colon[1] == '*') {
      c = m->columns.first + 1;
    } else if (value[0] == '*' && value[1] == ':' && vokmatrixScanInt(value + 2, &c)) {
      l = m->lines.first + 1;
    } else {
      return;
    }
  }
  if (!inRange(m, l, c)) return;
  // The old origin is kept so that the redraw can be chosen by how far the view has moved.
  const int oldLine = m->lines.first, oldColumn = m->columns.first;
  m->columns.first = c - 1;
  vokmatrixVisibleRange(m, VOKMATRIX_COLUMNS);
  vokmatrixScrollPos(m, VOKMATRIX_COLUMNS);
  m->lines.first = l - 1;
  vokmatrixVisibleRange(m, VOKMATRIX_LINES);
  vokmatrixScrollPos(m, VOKMATRIX_LINES);
  // The distance is read from the axes after both ranges have been worked out, not from the
  // requested cell, so it reflects the origin in force.
  const int dc = m->columns.first - oldColumn, dl = m->lines.first - oldLine;
  const int d = abs(dc) + abs(dl);
  if (!vokmatrixShown(m) || d == 0) return;
  vokmatrixEditHide(e);
  // A move by one line or one column is drawn by scrolling. Going from 4:2 to 5:3 gives dl 1 and
  // dc 1, so d is 2 and everything is drawn.
  if (d == 1) {
    if (dc)
      vokmatrixScrollRedraw(e, dc > 0 ? 1 : 0, oldColumn, 1);
    else
      vokmatrixScrollRedraw(e, dl > 0 ? 3 : 2, oldLine, 1);
  } else {
    vokmatrixDrawAll(e, 0);
  }
  vokmatrixEditShow(e);
  vokmatrixPublish(m, VOKMATRIX_LINES);
  vokmatrixPublish(m, VOKMATRIX_COLUMNS);
}

const char* vokmatrixGetOrigin(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m) return nullptr;
  snprintf(originBuffer, sizeof originBuffer, "%d:%d", m->lines.first + 1, m->columns.first + 1);
  return originBuffer;
}

int vokmatrixEditMode(VokElement* e, int mode) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !m->cells) return VOK_IGNORE;
  if (VokGetAttributeBool(e, "ACTIVE") == 0) return VOK_IGNORE;
  // Asking to edit while already editing only returns the keyboard to the editor, and the answer
  // is VOK_IGNORE because no edition was started.
  if (m->editing && mode == 1) {
    vokmatrixGiveFocus(m->editor);
    return VOK_IGNORE;
  }
  if (!m->editing && mode == 0) return VOK_IGNORE;
  if (m->lines.count == 0 || m->columns.count == 0) return VOK_IGNORE;
  // The application is asked before any state changes, so a refusal leaves the edition as it was.
  if (vokmatrixEditionAllowed(e, mode) == VOK_IGNORE) return VOK_IGNORE;
  vokmatrixEditHide(e);
  const int l = m->lines.focus, c = m->columns.focus;
  if (mode == 1) {
    vokmatrixShowFocusWhole(e, l, c);
    m->editing = 1;
    vokmatrixSetFocusShow(e, l, c);
    // A CARET found for the matrix serves one start of editing: it is passed to the editor and
    // then cleared on the matrix. Without one the caret starts at "1".
    if (const char* caret = VokGetAttributeInherited(e, "CARET")) {
      std::string copy = caret;
      VokSetAttributeCopy(m->editor, "CARET", copy.c_str());
      VokSetAttributeRaw(e, "CARET", nullptr);
    } else {
      VokSetAttribute(m->editor, "CARET", "1");
    }
  } else {
    // The flag is cleared before storing, so a value callback that sets or reads the focus cell
    // reaches the cell's own value and not the editor.
    m->editing = 0;
    vokmatrixStoreEditValue(e);
    // The cell was drawn from the table before the text was stored.
    if (vokmatrixShown(m) && vokmatrixFocusVisible(m)) vokmatrixDrawCells(e, l, c, l, c);
    vokmatrixSetFocusShow(e, l, c);
  }
  return VOK_DEFAULT;
}

int vokmatrixEditEnd(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m) return VOK_IGNORE;
  if (vokmatrixEditionAllowed(e, 0) == VOK_IGNORE) return VOK_IGNORE;
  // Here the flag is still set while the value is stored, so vokmatrixGetCell on the focus cell
  // answers with the editor's text during the callback. Unlike vokmatrixEditMode, this function
  // draws no cell itself.
  vokmatrixStoreEditValue(e);
  vokmatrixEditHide(e);
  m->editing = 0;
  return VOK_DEFAULT;
}

const char* vokmatrixGetEditMode(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  return m && m->editing ? "YES" : "NO";
}

void vokmatrixEditorColors(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m) return;
  const int l = m->lines.focus + 1, c = m->columns.focus + 1;
  // A colour that is not set at any level is passed on as null, so the editor does not keep the
  // colour of the cell edited before.
  std::string bg = vokmatrixGetCellBgColor(e, l, c) ? bgBuffer : "";
  std::string fg = vokmatrixGetCellFgColor(e, l, c) ? fgBuffer : "";
  VokSetAttributeCopy(m->editor, "BGCOLOR", bg.empty() ? nullptr : bg.c_str());
  VokSetAttributeCopy(m->editor, "FGCOLOR", fg.empty() ? nullptr : fg.c_str());
}

int vokmatrixLeaveItem(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  // The cell reported is the focus at the time of the call, so this has to run before the focus
  // moves, and vokmatrixEnterItem after it.
  VokFunction f = m ? vokmatrixCallback(e, "LEAVEITEM_CB") : nullptr;
  if (!f) return VOK_DEFAULT;
  return vokFnAs<VokMatrixCellCb>(f)(e, m->lines.focus + 1, m->columns.focus + 1);
}

int vokmatrixEnterItem(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  VokFunction f = m ? vokmatrixCallback(e, "ENTERITEM_CB") : nullptr;
  if (!f) return 0;
  return vokFnAs<VokMatrixCellCb>(f)(e, m->lines.focus + 1, m->columns.focus + 1);
}

int vokmatrixEditionCb(VokElement* e, int l, int c, int mode) {
  VokFunction f = vokmatrixCallback(e, "EDITION_CB");
  if (!f) return VOK_DEFAULT;
  return vokFnAs<VokMatrixEditionCb>(f)(e, l, c, mode);
}

int vokmatrixEditionAllowed(VokElement* e, int mode) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !m->cells) return VOK_IGNORE;
  const int l = m->lines.focus, c = m->columns.focus;
  // An inactive line or column refuses both the start and the end of editing without asking the
  // application. The tests against allocated keep the index inside the arrays.
  if ((c < m->columns.allocated && m->columns.inactive[c]) ||
      (l < m->lines.allocated && m->lines.inactive[l]))
    return VOK_IGNORE;
  int r = vokmatrixEditionCb(e, l + 1, c + 1, mode);
  // When the application refuses while the editor is visible, the keyboard goes back to the editor
  // so that typing can go on.
  if (r == VOK_IGNORE && VokGetAttributeBool(m->editor, "VISIBLE") == 1)
    vokmatrixGiveFocus(m->editor);
  return r;
}

const char* vokmatrixGetCellFgColor(VokElement* e, int l, int c) {
  return lookOf(e, "FGCOLOR", l, c, fgBuffer, sizeof fgBuffer);
}
const char* vokmatrixGetCellBgColor(VokElement* e, int l, int c) {
  return lookOf(e, "BGCOLOR", l, c, bgBuffer, sizeof bgBuffer);
}
const char* vokmatrixGetCellFont(VokElement* e, int l, int c) {
  return lookOf(e, "FONT", l, c, fontBuffer, sizeof fontBuffer);
}

void vokmatrixSetCellLook(VokElement* e, int l, int c) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !vokmatrixShown(m) || m->editing) return;
  if (l > m->lines.count || c > m->columns.count) return;
  // Here -1 stands for the whole line or column, cut to its visible part: l -1 with c 3 draws
  // column index 2 from the first to the last visible line. Paired with 0 or another -1 it draws
  // nothing.
  if (l == -1 || c == -1) {
    if (l == -1 && c < 1) return;
    if (c == -1 && l < 1) return;
    vokmatrixEditHide(e);
    if (l == -1)
      vokmatrixDrawCells(e, m->lines.first, c - 1, m->lines.last, c - 1);
    else
      vokmatrixDrawCells(e, l - 1, m->columns.first, l - 1, m->columns.last);
    vokmatrixEditShow(e);
    return;
  }
  if (l < 0 || c < 0) return;
  // A 0 selects the titles: both 0 the corner, c 0 a line title, l 0 a column title.
  if (l == 0 && c == 0)
    vokmatrixDrawCorner(e);
  else if (c == 0)
    vokmatrixDrawLineTitles(e, l - 1, l - 1);
  else if (l == 0)
    vokmatrixDrawColumnTitles(e, c - 1, c - 1);
  else if (vokmatrixCellVisible(m, l - 1, c - 1)) {
    vokmatrixDrawCells(e, l - 1, c - 1, l - 1, c - 1);
    if (isFocus(m, l, c) && m->hasFocus) vokmatrixDrawFocus(e, l - 1, c - 1, 1);
  }
}

void vokmatrixSetAlignment(VokElement* e, int number) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || number < 0 || number > m->columns.count || !vokmatrixShown(m)) return;
  // Number 0 stands for the line titles; columns count from 1.
  if (number == 0) {
    vokmatrixDrawLineTitles(e, m->lines.first, m->lines.last);
    return;
  }
  const int c = number - 1;
  if (c < m->columns.first || c > m->columns.last) return;
  vokmatrixDrawCells(e, m->lines.first, c, m->lines.last, c);
  vokmatrixEditShow(e);
}

void vokmatrixSetLineTitle(VokElement* e, int line) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || line < 0 || line > m->lines.count || !vokmatrixShown(m)) return;
  if (line == 0)
    vokmatrixDrawCorner(e);
  else
    vokmatrixDrawLineTitles(e, line - 1, line - 1);
}

void vokmatrixSetColumnTitle(VokElement* e, int column) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || column < 1 || column > m->columns.count || !vokmatrixShown(m)) return;
  vokmatrixDrawColumnTitles(e, column - 1, column - 1);
}

void vokmatrixSetActive(VokElement* e, int axis, int number, const char* value) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !m->cells) return;
  VokMatrixAxis* a = vokmatrixAxis(m, axis);
  if (number < 1 || number > a->count) return;
  // A removed value makes the line or column active again.
  int active = !value || vokParseYesNo(value) == 1;
  // The array holds the opposite of the attribute, and it is updated even when the matrix is not
  // shown. Only a parse result of 1, or no value, counts as active.
  a->inactive[number - 1] = active ? 0 : 1;
  if (!vokmatrixShown(m)) return;
  if (axis == VOKMATRIX_LINES)
    vokmatrixDrawCells(e, number - 1, m->columns.first, number - 1, m->columns.last);
  else
    vokmatrixDrawCells(e, m->lines.first, number - 1, m->lines.last, number - 1);
  // The cells just drawn may include the focus cell, so its mark is drawn again, except during
  // editing.
  if (!m->editing && m->hasFocus && vokmatrixFocusVisible(m))
    vokmatrixDrawFocus(e, m->lines.focus, m->columns.focus, 1);
}

void vokmatrixRedraw(VokElement* e, const char* value) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !value || !vokmatrixShown(m)) return;
  const char k = value[0];
  int a = 0, b = 0;
  // "L2:5" draws line indexes 1 to 4, and "C3" sets b to 3 as well and draws column index 2. Any
  // other first letter leaves n at 0 and draws everything.
  int n = (k == 'L' || k == 'l' || k == 'C' || k == 'c') ? vokmatrixScanPair(value + 1, ':', &a, &b)
                                                         : 0;
  if (n == 1) b = a;
  if (n == 0) {
    // No range that can be read: everything.
    vokmatrixDrawAll(e, 0);
  } else if (k == 'L' || k == 'l') {
    vokmatrixDrawCells(e, a - 1, m->columns.first, b - 1, m->columns.last);
  } else {
    vokmatrixDrawCells(e, m->lines.first, a - 1, m->lines.last, b - 1);
  }
  if (!m->editing && vokmatrixFocusVisible(m) && m->hasFocus)
    vokmatrixDrawFocus(e, m->lines.focus, m->columns.focus, 1);
}
