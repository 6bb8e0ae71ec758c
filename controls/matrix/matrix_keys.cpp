// Keys of the matrix: the canvas's KEYPRESS_CB, the key handler shared with
// the editors, the text field's ACTION and the dropdown list's K_ANY. Keys
// are offered to the application's KEYPRESS_CB and ACTION first; they move
// the focus through the scroll operations, start and end editing, and clear
// marked cells.
#include <cctype>
#include <cstring>
#include <string>

#include "controls/matrix/matrix_internal.h"

namespace {

// Counts Home keys handled in a row. itemMove raises it after its scroll, so a scroll operation
// reading it through vokmatrixHomeCount sees 0 at the first press and 1 at the second. endCount
// does the same for End.
int homeCount = 0;
int endCount = 0;

// -1, -3 and -4 end the key; -2 keeps it; anything else replaces it.
bool settles(int r) {
  return r == VOK_IGNORE || r == VOK_CLOSE || r == VOK_PASS_ON;
}

// The attribute holds the name of a registered function, not a pointer. Unset or empty gives null,
// which callers take as no callback.
VokFunction appFunction(VokElement* e, const char* name) {
  const char* n = VokGetAttributeInherited(e, name);
  return n && *n ? VokFindFunction(n) : nullptr;
}

// Keys for which onCanvasKey hands the action the focus cell's value instead of the typed
// character. The final test needs the codes from K_sHOME to K_sPGDN to lie together.
bool navigation(int key) {
  switch (key) {
  case K_TAB:
  case K_CR:
  case K_ESC:
  case K_sCR:
  case K_sTAB:
  case K_HOME:
  case K_UP:
  case K_PGUP:
  case K_LEFT:
  case K_RIGHT:
  case K_END:
  case K_DOWN:
  case K_PGDN:
  case K_cLEFT:
  case K_cRIGHT:
  case K_cUP:
  case K_cDOWN: return true;
  default: return key >= K_sHOME && key <= K_sPGDN;
  }
}

// handled tells a missing callback from one that answered VOK_DEFAULT, since both return that
// value. The focus goes out numbered from 1: indexes 0 and 2 are reported as 1 and 3.
int appAction(VokElement* e, VokMatrixData* m, int key, int editing, char* text, int* handled) {
  *handled = 0;
  VokFunction f = appFunction(e, "VOK_MATRIX_APP_ACTION");
  if (!f) return VOK_DEFAULT;
  *handled = 1;
  return vokFnAs<VokMatrixActionCb>(f)(e, key, m->lines.focus + 1, m->columns.focus + 1, editing,
                                       text);
}

// Once vokmatrixKey has cleared the marks, the toggle leaves the focus cell marked and makes it
// the corner of the marked range. redrawOld is 0, so the old position 0, 0 is not used.
void finalStep(VokElement* e, VokMatrixData* m) {
  vokmatrixToggleMark(e, 0, m->lines.focus, m->columns.focus, 0, 0);
  vokmatrixEditShow(e);
}

// The edit must end and the item be left while the focus is still on the old cell; a refusal of
// either stops the move. wasEditing is read first because ending the edit changes m->editing, and
// it decides whether editing starts again in the new cell.
void movement(VokElement* e, VokMatrixData* m, VokMatrixScrollOp op, int axis) {
  const int wasEditing = m->editing;
  if (m->editing && vokmatrixEditMode(e, 0) == VOK_IGNORE) return;
  if (vokmatrixLeaveItem(e) == VOK_IGNORE) return;
  vokmatrixScrollDo(op, e, 1, 0, axis);
  vokmatrixEnterItem(e);
  if (wasEditing) vokmatrixEditMode(e, 1);
}

void itemMove(VokElement* e, VokMatrixScrollOp op, int* counter) {
  if (vokmatrixLeaveItem(e) == VOK_IGNORE) return;
  vokmatrixScrollDo(op, e, 1, 0, VOKMATRIX_LINES);
  if (counter) ++*counter;
  vokmatrixEnterItem(e);
}

int onCanvasKey(VokElement* e, int key, int pressed) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || m->self != e || !m->canvas || !m->cells) return VOK_DEFAULT;
  const int received = key;
  if (VokFunction f = appFunction(e, "VOK_MATRIX_APP_KEYPRESS_CB")) {
    int r = vokFnAs<VokKeypressCb>(f)(e, key, pressed);
    if (settles(r)) return r;
    if (r != VOK_DEFAULT) key = r;
  }
  // A release is offered to KEYPRESS_CB as well, but goes no further.
  if (!pressed) return VOK_DEFAULT;
  const int beforeAction = received;
  char small[2] = {(char)(key & 0xFF), 0};
  std::string cell;
  char* text = small;
  // The value is copied so that the callback gets a writable buffer of its own. text stays null
  // when the cell has no value.
  if (navigation(key)) {
    const char* v = vokmatrixCellValue(e, m->lines.focus, m->columns.focus);
    cell = v ? v : "";
    text = v ? cell.data() : nullptr;
  }
  int handled;
  int r = appAction(e, m, key, 0, text, &handled);
  if (handled) {
    if (settles(r)) return r;
    // VOK_DEFAULT brings back the key as it arrived, even if KEYPRESS_CB replaced it: an 'a'
    // turned into 'b' is shown to the action as 'b' and then handled as 'a'.
    key = r == VOK_DEFAULT ? beforeAction : r;
  }
  // Tested on the key after both callbacks, since that is the one handled. K_cHOME is not
  // excepted, so it zeroes the count before itemMove raises it to 1.
  if (key != K_HOME && key != K_sHOME) homeCount = 0;
  if (key != K_END && key != K_sEND) endCount = 0;
  return vokmatrixKey(e, key);
}

int onTextKey(VokElement* text, int key, char* newText) {
  // MATRIX_HANDLE carries the matrix as a raw pointer. Without it the record is looked up from the
  // editor itself, and m->self then names the matrix in both cases.
  VokElement* e = (VokElement*)(void*)VokGetAttributeLocal(text, "MATRIX_HANDLE");
  VokMatrixData* m = vokmatrixData(e ? e : text);
  if (!m || !m->canvas) return VOK_DEFAULT;
  e = m->self;
  int handled;
  int r = appAction(e, m, key, 1, newText, &handled);
  if (handled) {
    if (settles(r)) return r;
    if (r != VOK_DEFAULT) key = r;
  }
  // The matrix's own editors tell the cursor's place through CARET. Another element serving as
  // editor is asked for LEFT_BORDER and RIGHT_BORDER instead.
  const bool own = m->editor == m->editText || m->editor == m->editList;
  // Ends the edit before the key moves the focus. With m->editing cleared by then, movement does
  // not start editing in the new cell, unlike a key sent straight to vokmatrixKey.
  auto leaveLike = [&]() -> int {
    if (vokmatrixEditMode(e, 0) == VOK_DEFAULT) {
      if (vokmatrixLeaveItem(e) == VOK_IGNORE) return VOK_IGNORE;
      vokmatrixEnterItem(e);
    }
    return vokmatrixKey(e, key);
  };
  switch (key) {
  case K_SP:
  case K_HOME:
  case K_PGUP:
  case K_END:
  case K_PGDN: return VOK_DEFAULT;
  case K_UP:
  case K_DOWN:
  case K_cLEFT:
  case K_cRIGHT:
  case K_cUP:
  case K_cDOWN: return leaveLike();
  case K_LEFT: {
    const int caret = VokGetAttributeInt(m->editor, own ? "CARET" : "LEFT_BORDER");
    if (caret != 1) return VOK_DEFAULT;
    return leaveLike();
  }
  // CARET counts from 1, so with "abc" it is 4 behind the last character, and 4 - 1 equals the
  // length. Before that the key just moves the caret. The other branch keeps the edit open, so
  // movement carries it on in the next column.
  case K_RIGHT: {
    if (own) {
      const char* v = VokGetAttribute(m->editor, "VALUE");
      if (v && VokGetAttributeInt(m->editor, "CARET") - 1 == (int)strlen(v)) return leaveLike();
    } else if (VokGetAttributeInt(m->editor, "RIGHT_BORDER") == 1) {
      return vokmatrixKey(e, K_RIGHT);
    }
    return VOK_DEFAULT;
  }
  case K_TAB:
  case K_sTAB:
    if (vokmatrixEditMode(e, 0) == VOK_DEFAULT) return vokmatrixKey(e, key);
    return VOK_IGNORE;
  // The cell's stored text goes back into the editor before the edit ends, so that what is typed
  // is already gone when the edit closes.
  case K_ESC: {
    const char* v = vokmatrixCellValue(e, m->lines.focus, m->columns.focus);
    std::string copy = v ? v : "";
    VokSetAttributeCopy(m->editor, "VALUE", copy.c_str());
    vokmatrixEditMode(e, 0);
    return VOK_IGNORE;
  }
  case K_CR:
  case K_sCR:
    if (vokmatrixEditMode(e, 0) == VOK_DEFAULT) {
      if (vokmatrixLeaveItem(e) == VOK_IGNORE) return VOK_IGNORE;
      vokmatrixScrollDo(key == K_CR ? vokmatrixEnterDown : vokmatrixEnterUp, e, 1, 0,
                        VOKMATRIX_LINES);
      vokmatrixEnterItem(e);
    }
    return VOK_IGNORE;
  // While editing, vokmatrixKey answers VOK_DEFAULT to ordinary characters, which leaves them to
  // the text field.
  default: return vokmatrixKey(e, key);
  }
}

int onDropKey(VokElement* list, int key) {
  VokElement* e = (VokElement*)(void*)VokGetAttributeLocal(list, "MATRIX_HANDLE");
  VokMatrixData* m = vokmatrixData(e ? e : list);
  if (!m || !m->canvas) return VOK_DEFAULT;
  e = m->self;
  char empty[1] = {0};
  int handled;
  int r = appAction(e, m, key, 1, empty, &handled);
  if (handled) {
    if (settles(r)) return r;
    if (r != VOK_DEFAULT) key = r;
  }
  switch (key) {
  case K_TAB:
  case K_sTAB:
    if (vokmatrixEditEnd(e) == VOK_DEFAULT) return vokmatrixKey(e, key);
    return VOK_DEFAULT;
  case K_CR:
  case K_sCR:
    // Enter acts as the down arrow and shift-Enter as the up arrow, once the edit has ended.
    if (vokmatrixEditEnd(e) == VOK_DEFAULT) return vokmatrixKey(e, key == K_CR ? K_DOWN : K_UP);
    return VOK_DEFAULT;
  case K_ESC: {
    // PREVIOUSVALUE is copied before the edit ends, as the attribute may change with it. The
    // matrix's VALUE is set afterwards so that it has the last word.
    const char* previous = VokGetAttributeLocal(m->editList, "PREVIOUSVALUE");
    std::string copy = previous ? previous : "";
    vokmatrixEditMode(e, 0);
    if (previous) VokSetAttributeCopy(e, "VALUE", copy.c_str());
    return VOK_DEFAULT;
  }
  default: return VOK_DEFAULT;
  }
}

} // namespace

// Does the matrix's own work for a key, for the canvas and the editors alike. Keys that break out
// of the switch end in finalStep; those that return inside it skip the new mark. An empty matrix
// is turned away first, which also keeps the divisions below from a zero count.
int vokmatrixKey(VokElement* e, int key) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !m->cells || m->lines.count == 0 || m->columns.count == 0) return VOK_IGNORE;
  int result = VOK_IGNORE;
  // Tab only leaves the matrix and Delete needs the marks to know which cells to empty, so these
  // keep them.
  if (!m->editing && key != K_TAB && key != K_sTAB && key != K_DEL) vokmatrixClearMarks(e);
  if (!m->editing && !vokmatrixFocusVisible(m)) {
    // Brings a focus scrolled out of view back before the key acts. The position is a fraction of
    // the axis: index 30 of 120 lines gives 0.25.
    vokmatrixScrollDo(vokmatrixScrollToPos, e, 0, (float)m->lines.focus / m->lines.count,
                      VOKMATRIX_LINES);
    vokmatrixScrollDo(vokmatrixScrollToPos, e, 0, (float)m->columns.focus / m->columns.count,
                      VOKMATRIX_COLUMNS);
  }
  switch (key) {
  case K_TAB:
  case K_sTAB: return VOK_PASS_ON;
  case K_CR:
  case K_sCR:
  case K_SP: vokmatrixEditMode(e, 1); return VOK_DEFAULT;
  case K_HOME:
  case K_cHOME:
  case K_sHOME: itemMove(e, vokmatrixScrollHome, &homeCount); break;
  case K_END:
  case K_cEND:
  case K_sEND: itemMove(e, vokmatrixScrollEnd, &endCount); break;
  case K_LEFT:
  case K_cLEFT:
  case K_sLEFT:
    // At the first column nothing is left or entered, so no leave or enter step runs for a move
    // that cannot happen.
    if (m->columns.focus != 0) movement(e, m, vokmatrixScrollBack, VOKMATRIX_COLUMNS);
    break;
  case K_RIGHT:
  case K_cRIGHT:
  case K_sRIGHT:
    if (!(m->editing && m->columns.focus == m->columns.count - 1))
      movement(e, m, vokmatrixScrollForward, VOKMATRIX_COLUMNS);
    break;
  case K_UP:
  case K_cUP:
  case K_sUP: movement(e, m, vokmatrixScrollBack, VOKMATRIX_LINES); break;
  case K_DOWN:
  case K_cDOWN:
  case K_sDOWN: movement(e, m, vokmatrixScrollForward, VOKMATRIX_LINES); break;
  case K_PGUP:
  case K_sPGUP: itemMove(e, vokmatrixScrollPageBack, nullptr); break;
  case K_PGDN:
  case K_sPGDN: itemMove(e, vokmatrixScrollPageForward, nullptr); break;
  default:
    if (m->editing) return VOK_DEFAULT;
    if (key == K_DEL) {
      // Each marked cell is put to the edition callback on its own, and VOK_IGNORE keeps that
      // cell's text.
      for (int l = 0; l < m->lines.count; l++)
        for (int c = 0; c < m->columns.count; c++)
          if (vokmatrixCellMarked(m, l, c) && vokmatrixEditionCb(e, l + 1, c + 1, 1) != VOK_IGNORE)
            vokmatrixSetCell(e, l + 1, c + 1, "");
      break;
    }
    // The range is tested before the ctype calls, because codes above 255 would be cut to some
    // other character by the cast.
    if (key < 256 && key != K_ESC && key > 0 &&
        (isalnum((unsigned char)key) || ispunct((unsigned char)key))) {
      vokmatrixEditMode(e, 1);
      // The typed character replaces the text and the caret goes behind it. VOK_IGNORE is returned
      // because the character is already in the field. If the edit was refused, m->editing is 0
      // and nothing is written.
      if (m->editing && m->editor == m->editText) {
        char one[2] = {(char)key, 0};
        VokSetAttributeCopy(m->editText, "VALUE", one);
        VokSetAttribute(m->editText, "CARET", "2");
      }
      return VOK_IGNORE;
    }
    if (key == K_ESC) result = VOK_PASS_ON;
    break;
  }
  finalStep(e, m);
  return result;
}

int vokmatrixHomeCount(void) {
  return homeCount;
}
int vokmatrixEndCount(void) {
  return endCount;
}
// Also called at each left press, so a click between two Home keys starts the count again.
void vokmatrixResetCounts(void) {
  homeCount = endCount = 0;
}

// Elements refer to the handlers by these names, so a name and the signature behind it must change
// together with its users.
void vokmatrixRegisterKeys(void) {
  vokctlRegister("vok_matrix_tecla", onCanvasKey);
  vokctlRegister("vok_matrix_textcb", onTextKey);
  vokctlRegister("vok_matrix_drop_tecla", onDropKey);
}

void vokmatrixRegisterHandlers(void) {
  vokmatrixRegisterGeometry();
  vokmatrixRegisterEditor();
  vokmatrixRegisterScroll();
  vokmatrixRegisterMarks();
  vokmatrixRegisterKeys();
}
