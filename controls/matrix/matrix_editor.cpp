// The in-place editor laid over the focus cell (the text field, the dropdown
// list or an element given by FIELD_CB), the focus frame, and the keyboard
// focus of the canvas and the editors. The matrix's own focus moves run with
// focusEventsOn at 0, so the focus callbacks they raise (delivered before
// VokSetFocus returns) only note who has the focus.
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/matrix/matrix_internal.h"

namespace {

// While this is 0, onGetFocus notes the focus and does no more, and both kill-focus handlers
// return at once.
int focusEventsOn = 1;
// Set while the application's kill-focus callback runs. vokmatrixGiveFocus does nothing in that
// time, so matrix calls made by the callback can't pull the focus back.
int inAppKillFocus = 0;

// Puts back the saved value rather than 1, so a guard inside another leaves the events off until
// the outer one ends.
struct FocusGuard {
  int saved;
  FocusGuard() : saved(focusEventsOn) { focusEventsOn = 0; }
  ~FocusGuard() { focusEventsOn = saved; }
};

// An element supplied by FIELD_CB carries its matrix in MATRIX_HANDLE; without that attribute the
// editor's own data is looked up.
VokMatrixData* matrixOfEditor(VokElement* editor) {
  VokElement* matrix = (VokElement*)(void*)VokGetAttributeLocal(editor, "MATRIX_HANDLE");
  VokMatrixData* m = matrix ? vokmatrixData(matrix) : vokmatrixData(editor);
  return m;
}

// With no application callback the answer is VOK_DEFAULT, which lets the focus go.
int appKillFocus(VokElement* e) {
  const char* name = VokGetAttributeInherited(e, "VOK_MATRIX_APP_KILLFOCUS_CB");
  VokFunction f = name ? VokFindFunction(name) : nullptr;
  if (!f) return VOK_DEFAULT;
  inAppKillFocus = 1;
  int r = vokFnAs<VokIntCb>(f)(e, 0);
  // Cleared before returning, because on VOK_IGNORE the callers hand the focus back through
  // vokmatrixGiveFocus, which would otherwise do nothing.
  inAppKillFocus = 0;
  return r;
}

int onGetFocus(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || m->self != e) return VOK_DEFAULT;
  // A matrix that already has the focus is not entered again: no application callback and no
  // vokmatrixEnterItem.
  if (!focusEventsOn || m->hasFocus) {
    m->hasFocus = 1;
    return VOK_DEFAULT;
  }
  int result = VOK_DEFAULT;
  if (m->canvas) {
    const char* name = VokGetAttributeInherited(e, "VOK_MATRIX_APP_GETFOCUS_CB");
    if (VokFunction f = name ? VokFindFunction(name) : nullptr)
      result = vokFnAs<VokElementCb>(f)(e);
    vokmatrixPublish(m, VOKMATRIX_LINES);
    vokmatrixPublish(m, VOKMATRIX_COLUMNS);
    m->hasFocus = 1;
    if (m->editing) {
      vokmatrixGiveFocus(m->editor);
    } else if (vokmatrixFocusVisible(m)) {
      // The full redraw comes first and the focus frame goes on top of it; onKillFocus takes the
      // two in the opposite order.
      if (vokmatrixMarkMode(e) != 0) vokmatrixDrawAll(e, 0);
      vokmatrixDrawFocus(e, m->lines.focus, m->columns.focus, 1);
    }
  }
  vokmatrixEnterItem(e);
  return result;
}

// KILLFOCUS_CB gets a second argument, always 0.
int onKillFocus(VokElement* e, int) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || m->self != e) return VOK_DEFAULT;
  // A focus move of the matrix's own goes to its editor or back: the matrix
  // keeps the focus.
  if (!focusEventsOn) return VOK_DEFAULT;
  if (!m->hasFocus) return VOK_DEFAULT;
  int result = VOK_DEFAULT;
  if (m->canvas) {
    result = appKillFocus(e);
    // A refusal leaves hasFocus at 1 and returns the focus to the editor while editing, or else to
    // the canvas.
    if (result == VOK_IGNORE) {
      vokmatrixGiveFocus(m->editing ? m->editor : e);
      return VOK_IGNORE;
    }
    // From here on vokmatrixEditShow returns early, so ending the edit can't draw the frame or
    // take the focus again.
    m->hasFocus = 0;
    if (m->editing) {
      vokmatrixEditMode(e, 0);
    } else if (vokmatrixFocusVisible(m)) {
      vokmatrixDrawFocus(e, m->lines.focus, m->columns.focus, 0);
      if (vokmatrixMarkMode(e) != 0) vokmatrixDrawAll(e, 0);
    }
  }
  vokmatrixLeaveItem(e);
  return result;
}

int onEditKillFocus(VokElement* editor, int) {
  VokMatrixData* m = matrixOfEditor(editor);
  if (!m || !focusEventsOn || !m->canvas || m->editing != 1) return VOK_DEFAULT;
  VokElement* e = m->self;
  int result = appKillFocus(e);
  if (result == VOK_IGNORE) {
    vokmatrixGiveFocus(m->editor);
    return VOK_IGNORE;
  }
  if (vokmatrixEditionAllowed(e, 0) == VOK_IGNORE) return VOK_IGNORE;
  // vokmatrixEditHide hides the editor only while editing is set, so the flag is cleared after it.
  vokmatrixEditHide(e);
  m->editing = 0;
  vokmatrixStoreEditValue(e);
  // The cell shows the stored text, as after any end of editing.
  if (vokmatrixShown(m) && vokmatrixFocusVisible(m))
    vokmatrixDrawCells(e, m->lines.focus, m->columns.focus, m->lines.focus, m->columns.focus);
  m->hasFocus = 0;
  vokmatrixLeaveItem(e);
  return result;
}

// The application gets line and column counted from 1. Its answer VOK_PASS_ON ends the editing;
// other answers leave the list open.
int onDrop(VokElement* list, char* text, int item, int state) {
  VokMatrixData* m = matrixOfEditor(list);
  if (!m) return VOK_DEFAULT;
  VokElement* e = m->self;
  int result = VOK_DEFAULT;
  if (VokFunction f = vokmatrixCallback(e, "DROPSELECT_CB"))
    result = vokFnAs<VokMatrixDropSelectCb>(f)(e, m->lines.focus + 1, m->columns.focus + 1, list,
                                               text, item, state);
  if (result == VOK_PASS_ON) vokmatrixEditMode(e, 0);
  return result;
}

// Adds the position of each "tabs" ancestor, nested ones included: tabs at 10,30 inside tabs at
// 5,5 add 15 to x and 35 to y.
int tabsOffset(VokElement* e, int* x, int* y) {
  for (VokElement* p = VokParentOf(e); p; p = VokParentOf(p)) {
    const char* cls = VokClassNameOf(p);
    if (cls && strcmp(cls, "tabs") == 0) {
      *x += vokElementX(p);
      *y += vokElementY(p);
    }
  }
  return 0;
}

} // namespace

int vokmatrixFocusVisible(VokMatrixData* m) {
  return vokmatrixCellVisible(m, m->lines.focus, m->columns.focus);
}

void vokmatrixSetFocusCell(VokMatrixData* m, int l, int c) {
  m->lines.focus = l;
  m->columns.focus = c;
}

// Hiding works on the focus cell, so it must run before the focus changes, and showing after. The
// editing flag survives the hide, so an open editor reopens on the new cell.
void vokmatrixMoveFocus(VokElement* e, int l, int c) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m) return;
  vokmatrixEditHide(e);
  vokmatrixSetFocusCell(m, l, c);
  vokmatrixEditShow(e);
}

void vokmatrixSetFocusShow(VokElement* e, int l, int c) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m) return;
  vokmatrixSetFocusCell(m, l, c);
  vokmatrixEditShow(e);
}

void vokmatrixGiveFocus(VokElement* target) {
  if (inAppKillFocus) return;
  FocusGuard guard;
  VokSetFocus(target);
}

// Sets m->editor by precedence: the dropdown list if editing and DROP_CB accepts the cell, then an
// element from FIELD_CB, then the plain text field.
void vokmatrixChooseEditor(VokElement* e, int l, int c) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m) return;
  VokFunction drop = vokmatrixCallback(e, "DROP_CB");
  if (drop && m->editing) {
    const char* old = vokmatrixCellValue(e, l, c);
    VokSetAttributeCopy(m->editList, "PREVIOUSVALUE", old ? old : "");
    // Preset before the callback runs, so that item 1 is selected if the callback sets no VALUE
    // itself.
    VokSetAttribute(m->editList, "VALUE", "1");
    if (vokFnAs<VokMatrixDropCb>(drop)(e, m->editList, l + 1, c + 1) == VOK_DEFAULT) {
      m->editor = m->editList;
      int n = 0;
      const char* v = VokGetAttribute(m->editList, "VALUE");
      // A VALUE that is not a number, or is 0, falls back to item 1.
      if (vokmatrixScanInt(v, &n) && n != 0) {
        std::string copy = v;
        VokSetAttributeCopy(m->editList, "VALUE", copy.c_str());
      } else {
        VokSetAttribute(m->editList, "VALUE", "1");
      }
      return;
    }
  }
  const char* field = VokGetAttribute(e, "FIELD_CB");
  if (field && *field) {
    VokElement* editor = nullptr;
    VokFunction f = VokFindFunction(field);
    if (f && vokFnAs<VokMatrixFieldCb>(f)(e, &editor, l + 1, c + 1) == VOK_DEFAULT && editor) {
      m->editor = editor;
      // An element with no WID is mapped and tied to this matrix here; one that is already mapped
      // skips these steps when it is used again.
      if (!VokGetAttribute(editor, "WID")) {
        VokSetAttributeRaw(e, "VOKWIN_IS_MAPPING", "YES");
        vokCallMap(editor, e);
        VokSetAttributeRaw(e, "VOKWIN_IS_MAPPING", nullptr);
        VokSetAttributeRaw(editor, "VOK_MATRIX_GETFOCUS_CB", "vok_matrix_getfocus");
        VokSetAttributeRaw(editor, "VOK_MATRIX_KILLFOCUS_CB", "vok_matrix_killfocus");
        VokSetAttributeRaw(editor, "VOK_MATRIX_KEY_CB", "vok_matrix_textcb");
        VokSetAttributeRaw(editor, "MATRIX_HANDLE", e);
      }
      return;
    }
  }
  m->editor = m->editText;
}

// Does nothing unless the matrix is shown, has the focus and its focus cell is in view. Without
// editing it draws the frame and gives the canvas the focus.
void vokmatrixEditShow(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !vokmatrixShown(m) || !vokmatrixFocusVisible(m) || !m->hasFocus) return;
  const int l = m->lines.focus, c = m->columns.focus;
  if (!m->editing) {
    vokmatrixDrawFocus(e, l, c, 1);
    vokmatrixGiveFocus(e);
    return;
  }
  vokmatrixChooseEditor(e, l, c);
  // Choosing the editor runs application callbacks, which may have scrolled the cell away or lost
  // the focus, so both are tested again.
  if (!vokmatrixFocusVisible(m) || !m->hasFocus) return;
  VokElement* ed = m->editor;
  // The list is left out because its VALUE is an item number, already set by
  // vokmatrixChooseEditor.
  if (ed != m->editList) {
    const char* text = vokmatrixCellValue(e, l, c);
    std::string copy = text ? text : "";
    VokSetAttributeCopy(ed, "VALUE", copy.c_str());
  }
  int x = 0, y = 0, w = 0, h = 0;
  if (!vokmatrixCellRect(m, l, c, &x, &y, &w, &h)) return;
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  // The text field and the list take the cell's canvas coordinates as they are; a FIELD_CB element
  // also needs the matrix's position and that of the tabs around it.
  if (ed == m->editText || ed == m->editList) {
    vokElementSetX(ed, x);
    vokElementSetY(ed, y);
  } else {
    int px = vokElementX(e) + x, py = vokElementY(e) + y;
    tabsOffset(e, &px, &py);
    vokElementSetX(ed, px);
    vokElementSetY(ed, py);
  }
  int cw, ch;
  vokmatrixCharSize(m, &cw, &ch);
  char size[48];
  // SIZE counts quarters of a character width and eighths of a character height: 80x16 pixels with
  // 8x16 characters give "40x8". The division rounds down, so the exact pixels are set separately
  // below.
  snprintf(size, sizeof size, "%dx%d", w * 4 / cw, h * 8 / ch);
  // Each editor keeps its own copy: two matrices never share one text.
  VokSetAttributeRawCopy(ed, "SIZE", size);
  vokElementSetCurrentWidth(ed, w);
  vokElementSetCurrentHeight(ed, h);
  VokApplyPositions(ed);
  vokmatrixEditorColors(e);
  for (const char* name : {"FONT", "MASK", "MASK_CB"}) {
    const char* v = VokGetAttribute(e, name);
    std::string copy = v ? v : "";
    const char* current = VokGetAttributeLocal(ed, name);
    // Equal values are not set again; a value that only the editor has is removed by setting null.
    if (!v && !current) continue;
    if (v && current && strcmp(current, v) == 0) continue;
    VokSetAttributeCopy(ed, name, v ? copy.c_str() : nullptr);
  }
  {
    FocusGuard guard;
    VokSetAttribute(ed, "VISIBLE", "YES");
    VokSetAttribute(ed, "ACTIVE", "YES");
  }
  vokmatrixGiveFocus(ed);
}

void vokmatrixEditHide(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m) return;
  if (m->editing) {
    {
      FocusGuard guard;
      VokSetAttribute(m->editor, "VISIBLE", "NO");
      VokSetAttribute(m->editor, "ACTIVE", "NO");
    }
    if (vokmatrixFocusVisible(m)) {
      // The cell is drawn with editing at 0, then the flag is put back, since vokmatrixMoveFocus
      // and vokmatrixSetSize go on to vokmatrixEditShow, which reads it.
      m->editing = 0;
      vokmatrixDrawCells(e, m->lines.focus, m->columns.focus, m->lines.focus, m->columns.focus);
      m->editing = 1;
    }
  } else if (vokmatrixFocusVisible(m)) {
    vokmatrixDrawFocus(e, m->lines.focus, m->columns.focus, 0);
  }
}

void vokmatrixEditorReset(void) {
  focusEventsOn = 1;
  inAppKillFocus = 0;
}

void vokmatrixRegisterEditor(void) {
  vokctlRegister("vok_matrix_getfocus", onGetFocus);
  vokctlRegister("vok_matrix_killfocus", onKillFocus);
  vokctlRegister("vok_matrix_edit_killfocus", onEditKillFocus);
  vokctlRegister("vok_matrix_dropcb", onDrop);
}
