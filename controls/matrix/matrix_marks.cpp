// The mouse on the matrix and its marks: clicks, shift-clicks,
// control-clicks, double clicks and drags over cells and titles in every
// MARK_MODE, and MARKED. One press is under way at a time in the process, so
// the press flags and the moving corner are process-wide.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/matrix/matrix_internal.h"

namespace {

// The marked range runs from the focus, which stays put, to the corner, which follows the pointer.
// dragging is set from a left press that starts no resize until the release. lineMarking and
// columnMarking say that the press under way marks whole lines or columns; the last pair keeps
// what the previous press did, for a shift-click that extends it. markedCount counts mark
// operations, so it can differ from the number of marked cells.
struct MarkState {
  int dragging;
  int lineMarking, columnMarking;
  int lastLineMarking, lastColumnMarking;
  int cornerLin, cornerCol;
  int markedCount;
} ms = {};

// Holds the text vokmatrixGetMarked returns, so that pointer is good until its next call or
// vokmatrixMarksReset.
std::string markedBuffer;

enum { NONE = 0, CELL = 1, LIN = 2, COL = 3, LINCOL = 4 };

// Unset is on. The driver's own default for MULTIPLE (a list's "NO") does
// not apply to the matrix, so only set values count.
int multiple(VokElement* e) {
  const char* v = VokGetAttributeInherited(e, "MULTIPLE");
  return !v || (VokCompareNoCase(v, "NO") != 0 && VokCompareNoCase(v, "OFF") != 0);
}

int continuous(VokElement* e) {
  const char* a = VokGetAttribute(e, "AREA");
  return a && strcmp(a, "CONTINUOUS") == 0;
}

// Indexes outside the matrix are ignored, so a corner left over from a larger matrix does no harm
// here. Marking a line of 5 cells of which 2 are marked already still adds 5 to the count.
void setCell(VokMatrixData* m, int l, int c, int on) {
  if (l < 0 || c < 0 || l >= m->lines.count || c >= m->columns.count) return;
  int was = vokmatrixCellMarked(m, l, c);
  if (was == (on ? 1 : 0)) {
    // Counting follows the operations, as the running count promises.
    ms.markedCount += on ? 1 : -1;
    return;
  }
  vokmatrixSetCellMark(m, l, c, on);
  ms.markedCount += on ? 1 : -1;
}

void redrawCell(VokElement* e, int l, int c) {
  vokmatrixDrawCells(e, l, c, l, c);
}

// Besides its cells, the line has a counter that decides how its title looks. It stops at 255 and
// at 0 instead of wrapping. The title is redrawn when the counter arrives at 1 or 0, the two
// values where its look can change, and of the cells just the visible columns are drawn.
void markLine(VokElement* e, VokMatrixData* m, int l, int on, int redraw) {
  if (l < 0 || l >= m->lines.count) return;
  for (int c = 0; c < m->columns.count; c++)
    setCell(m, l, c, on);
  unsigned char& k = m->lines.marked[l];
  if (on)
    k = (unsigned char)(k < 255 ? k + 1 : k);
  else if (k > 0)
    k--;
  if (redraw) {
    if ((on && k == 1) || (!on && k == 0)) vokmatrixDrawLineTitles(e, l, l);
    vokmatrixDrawCells(e, l, m->columns.first, l, m->columns.last);
  }
}

// The same as markLine with the axes exchanged.
void markColumn(VokElement* e, VokMatrixData* m, int c, int on, int redraw) {
  if (c < 0 || c >= m->columns.count) return;
  for (int l = 0; l < m->lines.count; l++)
    setCell(m, l, c, on);
  unsigned char& k = m->columns.marked[c];
  if (on)
    k = (unsigned char)(k < 255 ? k + 1 : k);
  else if (k > 0)
    k--;
  if (redraw) {
    if ((on && k == 1) || (!on && k == 0)) vokmatrixDrawColumnTitles(e, c, c);
    vokmatrixDrawCells(e, m->lines.first, c, m->lines.last, c);
  }
}

// Marks from the focus to l, c and moves the corner there. Nothing is drawn: the caller redraws
// the whole matrix.
void markRange(VokElement* e, VokMatrixData* m, int l, int c) {
  const int fl = m->lines.focus, fc = m->columns.focus;
  if (ms.lineMarking) {
    for (int i = fl;; i += l >= fl ? 1 : -1) {
      markLine(e, m, i, 1, 0);
      if (i == l) break;
    }
    ms.cornerLin = l;
  } else if (ms.columnMarking) {
    for (int i = fc;; i += c >= fc ? 1 : -1) {
      markColumn(e, m, i, 1, 0);
      if (i == c) break;
    }
    ms.cornerCol = c;
  } else {
    for (int i = std::min(fl, l); i <= std::max(fl, l); i++)
      for (int j = std::min(fc, c); j <= std::max(fc, c); j++)
        setCell(m, i, j, 1);
    ms.cornerLin = l;
    ms.cornerCol = c;
  }
}

// Takes back the range of the previous press, so it goes by the last flags and not by those of the
// press under way. It must run before markRange, which overwrites the corner, and before the focus
// moves, since the range is rebuilt from these two.
void undoRange(VokElement* e, VokMatrixData* m) {
  if (ms.markedCount == 0) return;
  const int fl = m->lines.focus, fc = m->columns.focus;
  if (ms.lastLineMarking) {
    for (int i = std::min(fl, ms.cornerLin); i <= std::max(fl, ms.cornerLin); i++)
      markLine(e, m, i, 0, 0);
  } else if (ms.lastColumnMarking) {
    for (int i = std::min(fc, ms.cornerCol); i <= std::max(fc, ms.cornerCol); i++)
      markColumn(e, m, i, 0, 0);
  } else {
    for (int i = std::min(fl, ms.cornerLin); i <= std::max(fl, ms.cornerLin); i++)
      for (int j = std::min(fc, ms.cornerCol); j <= std::max(fc, ms.cornerCol); j++)
        setCell(m, i, j, 0);
  }
}

// Keeps the kind of marking for a following shift-click and clears it for the next press, where
// pressMode sets the flags only and never clears them for a plain one.
void endPress() {
  ms.lastLineMarking = ms.lineMarking;
  ms.lastColumnMarking = ms.columnMarking;
  ms.lineMarking = ms.columnMarking = 0;
}

// Tells a drag that shrinks the range from one that widens it. With the focus at 2 and the corner
// at 6, a pointer at 4 shrinks it and one at 7 widens it.
int between(int v, int from, int to) {
  // v in [from, to) walking from 'from' towards 'to'.
  return from <= to ? v >= from && v < to : v <= from && v > to;
}

// Moves the corner to l, c, which may be at most one line and one column away, since one line or
// column is marked or unmarked per axis. With the focus at 3 and the corner at 4, a step to 3
// unmarks 4; the next step to 2 finds corner and focus equal and marks 2.
void dragStep(VokElement* e, VokMatrixData* m, int l, int c) {
  const int fl = m->lines.focus, fc = m->columns.focus;
  if (ms.columnMarking) {
    if (c != ms.cornerCol) {
      if (between(c, fc, ms.cornerCol))
        markColumn(e, m, ms.cornerCol, 0, 1);
      else
        markColumn(e, m, c, 1, 1);
      ms.cornerCol = c;
      // Whole columns are marked, so the range reaches the last line whatever line the pointer is
      // on.
      ms.cornerLin = m->lines.count - 1;
    }
    return;
  }
  if (ms.lineMarking) {
    if (l != ms.cornerLin) {
      if (between(l, fl, ms.cornerLin))
        markLine(e, m, ms.cornerLin, 0, 1);
      else
        markLine(e, m, l, 1, 1);
      ms.cornerLin = l;
      ms.cornerCol = m->columns.count - 1;
    }
    return;
  }
  if (l != ms.cornerLin) {
    const int c1 = std::min(fc, ms.cornerCol), c2 = std::max(fc, ms.cornerCol);
    const int shrink = between(l, fl, ms.cornerLin);
    const int target = shrink ? ms.cornerLin : l;
    for (int j = c1; j <= c2; j++)
      setCell(m, target, j, !shrink);
    vokmatrixDrawCells(e, target, c1, target, c2);
    ms.cornerLin = l;
  }
  if (c != ms.cornerCol) {
    const int l1 = std::min(fl, ms.cornerLin), l2 = std::max(fl, ms.cornerLin);
    const int shrink = between(c, fc, ms.cornerCol);
    const int target = shrink ? ms.cornerCol : c;
    for (int i = l1; i <= l2; i++)
      setCell(m, i, target, !shrink);
    vokmatrixDrawCells(e, l1, target, l2, target);
    ms.cornerCol = c;
  }
}

void dragMark(VokElement* e, VokMatrixData* m, int x, int y) {
  const int mode = vokmatrixMarkMode(e);
  int l = 0, c = 0;
  if (mode == NONE || !vokmatrixCellAt(m, x, y, &l, &c)) return;
  if (l == m->lines.focus && c == m->columns.focus) return;
  const int fl = m->lines.focus, fc = m->columns.focus;
  // Dragging over titles goes on only if the focus line or column was marked as a whole, that is,
  // if its counter is not 0. In LINCOL mode a pointer over the cells ends the step here.
  const int lineMarked = m->lines.marked[fl] != 0, colMarked = m->columns.marked[fc] != 0;
  switch (mode) {
  case LIN:
    if (c != -1 || !lineMarked) return;
    break;
  case COL:
    if (l != -1 || !colMarked) return;
    break;
  case LINCOL:
    if (l == -1 && c == -1) {
      if (!lineMarked && !colMarked) return;
    } else if (l == -1) {
      if (!colMarked) return;
    } else if (c == -1) {
      if (!lineMarked) return;
    } else {
      return;
    }
    break;
  default: break;
  }
  // Outside the cells, -2 scrolls forward and -1 back, and the pointer then counts as being on the
  // outermost visible column. When lines are marked the pointer rests on their titles, so the
  // columns must not scroll; the line axis below mirrors this.
  if (c == -2) {
    if (!ms.lineMarking) vokmatrixScrollForward(e, 0, 0, VOKMATRIX_COLUMNS);
    c = m->columns.last;
  } else if (c == -1) {
    if (!ms.lineMarking) vokmatrixScrollBack(e, 0, 0, VOKMATRIX_COLUMNS);
    c = m->columns.first;
  }
  if (l == -2) {
    if (!ms.columnMarking) vokmatrixScrollForward(e, 0, 0, VOKMATRIX_LINES);
    l = m->lines.last;
  } else if (l == -1) {
    if (!ms.columnMarking) vokmatrixScrollBack(e, 0, 0, VOKMATRIX_LINES);
    l = m->lines.first;
  }
  // A fast pointer skips cells between two motion events, so the corner is walked there: from
  // column 2 to 5 takes the steps 3, 4 and 5.
  int cl = ms.cornerLin, cc = ms.cornerCol;
  const int dl = l > cl ? 1 : -1, dc = c > cc ? 1 : -1;
  // Each step moves the corner by at most one line and one column.
  while (cl != l || cc != c) {
    if (cl != l) cl += dl;
    if (cc != c) cc += dc;
    dragStep(e, m, cl, cc);
    // A drag step may stop short (line or column marking moves one axis).
    if (ms.columnMarking) cl = l;
    if (ms.lineMarking) cc = c;
  }
}

// Settles what a press means before anything changes. A title position is replaced by the first
// visible line or column, so that the focus gets a real cell, and the modifiers that do not apply
// are cleared for leftPress.
void pressMode(VokElement* e, VokMatrixData* m, int* l, int* c, int* shift, int* control,
               int* dbl) {
  int mode = vokmatrixMarkMode(e);
  const int multi = multiple(e), cont = continuous(e);
  if (*l == -1) {
    *l = m->lines.first;
    *dbl = 0;
    if ((mode == CELL && multi) || mode == COL || mode == LINCOL) ms.columnMarking = 1;
  } else if (*c == -1) {
    *c = m->columns.first;
    *dbl = 0;
    if ((mode == CELL && multi) || mode == LIN || mode == LINCOL) ms.lineMarking = 1;
  }
  // A shift-click extends the previous range, so it may mark whole lines or columns only if the
  // previous press did so too.
  if (*shift) {
    if (!ms.lastLineMarking) ms.lineMarking = 0;
    if (!ms.lastColumnMarking) ms.columnMarking = 0;
  }
  if ((mode == LIN && !ms.lineMarking) || (mode == COL && !ms.columnMarking) ||
      (mode == LINCOL && !ms.lineMarking && !ms.columnMarking))
    mode = NONE;
  // lincolMode is 2 after lines and 3 after columns, and vokmatrixGetMarked reads it. Changing
  // from one to the other drops the modifiers, so leftPress clears the old marks and lines and
  // columns are not marked together.
  if (mode == LINCOL) {
    if ((ms.columnMarking && m->lincolMode == 2) || (ms.lineMarking && m->lincolMode == 3))
      *shift = *control = 0;
    m->lincolMode = ms.columnMarking ? 3 : 2;
  }
  if (!multi || mode == NONE) *shift = *control = 0;
  // Without control each plain press clears the earlier marks, which keeps the marked area in one
  // piece. Shift is still allowed.
  if (cont) *control = 0;
  // The mode decided here stands for the rest of the press.
  if (mode == NONE) ms.lineMarking = ms.columnMarking = 0;
}

void leftPress(VokElement* e, VokMatrixData* m, int x, int y, const char* status) {
  vokmatrixResetCounts();
  // A press that starts a resize does nothing else: no focus move and no marks.
  if (vokmatrixResizeStart(e, x, y)) return;
  int l = 0, c = 0;
  if (!vokmatrixCellAt(m, x, y, &l, &c)) return;
  if (l == -2 || c == -2 || (l == -1 && c == -1)) return;
  // The status text has fixed places: 'S' at 0 for shift, 'C' at 1 for control and 'D' at 5 for a
  // double click. The length is tested first, as a shorter text lacks the later places.
  const size_t n = status ? strlen(status) : 0;
  int shift = n > 0 && status[0] == 'S';
  int control = n > 1 && status[1] == 'C';
  int dbl = n > 5 && status[5] == 'D';
  pressMode(e, m, &l, &c, &shift, &control, &dbl);
  const int mode = vokmatrixMarkMode(e);
  ms.dragging = 1;
  // The focus stays where it is, so no item is left or entered. Both range functions skip drawing,
  // hence the full redraw, and the focus is drawn again on top of it.
  if (shift) {
    undoRange(e, m);
    markRange(e, m, l, c);
    vokmatrixDrawAll(e, 0);
    if (!m->editing && m->hasFocus) vokmatrixDrawFocus(e, m->lines.focus, m->columns.focus, 1);
    return;
  }
  if (dbl) {
    if (l == m->lines.focus && c == m->columns.focus) {
      vokmatrixEditMode(e, 1);
      if (m->editing && m->editor == m->editList)
        VokSetAttribute(m->editList, "SHOWDROPDOWN", "YES");
    } else {
      // As for a plain press, a refusal to end the edit or leave the item returns before the focus
      // has moved.
      if (m->editing && vokmatrixEditMode(e, 0) == VOK_IGNORE) return;
      if (m->hasFocus && vokmatrixLeaveItem(e) == VOK_IGNORE) return;
      vokmatrixEditHide(e);
      vokmatrixSetFocusCell(m, l, c);
      vokmatrixEnterItem(e);
      vokmatrixEditMode(e, 1);
      if (!m->editing) vokmatrixEditShow(e);
    }
    endPress();
    return;
  }
  // The old focus is kept for the redraw in vokmatrixToggleMark, since vokmatrixSetFocusCell
  // overwrites it.
  const int oldL = m->lines.focus, oldC = m->columns.focus;
  if (m->editing && vokmatrixEditMode(e, 0) == VOK_IGNORE) return;
  if (m->hasFocus && vokmatrixLeaveItem(e) == VOK_IGNORE) return;
  vokmatrixEditHide(e);
  // Clearing comes before the toggle: without control the cell is then unmarked and the toggle
  // marks it, while with control the other marks stay and a marked cell is unmarked.
  if (!control) vokmatrixClearMarks(e);
  vokmatrixSetFocusCell(m, l, c);
  if (mode != NONE) vokmatrixToggleMark(e, control, l, c, oldL, oldC);
  vokmatrixEnterItem(e);
  vokmatrixEditShow(e);
}

int onButton(VokElement* e, int button, int pressed, int x, int y, char* status) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || m->self != e || !m->canvas || !m->cells) return VOK_DEFAULT;
  if (button == '1') {
    if (pressed) {
      leftPress(e, m, x, y, status);
    } else {
      ms.dragging = 0;
      endPress();
      if (vokmatrixResizing()) vokmatrixResizeEnd(e, x);
    }
  }
  if (!pressed) return VOK_DEFAULT;
  VokFunction f = vokmatrixCallback(e, "CLICK_CB");
  if (!f) return VOK_DEFAULT;
  // Adding 1 turns indexes into numbers: a title's -1 becomes 0 and the first cell's 0 becomes 1.
  // A place where no cell is found is reported as -1, -1.
  int l = -3, c = -3;
  if (!vokmatrixCellAt(m, x, y, &l, &c)) l = c = -2;
  return vokFnAs<VokMatrixClickCb>(f)(e, l + 1, c + 1, status);
}

int onMotion(VokElement* e, int x, int y, char*) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || m->self != e || !m->canvas || !m->cells || m->editing) return VOK_DEFAULT;
  // leftPress sets dragging only when no resize has begun, so marking and resizing do not compete
  // for the same motion.
  if (ms.dragging && multiple(e))
    dragMark(e, m, x, y);
  else if (vokmatrixResizing())
    vokmatrixResizeDrag(e, x);
  else
    vokmatrixResizeCursor(e, x, y);
  if (VokFunction f = vokmatrixCallback(e, "MOUSEMOVE_CB")) {
    int l = -3, c = -3;
    if (!vokmatrixCellAt(m, x, y, &l, &c)) l = c = -2;
    vokFnAs<VokMatrixCellCb>(f)(e, l + 1, c + 1);
  }
  return VOK_DEFAULT;
}

} // namespace

// The comparison is case-sensitive, and an unset or unknown value means no marking.
int vokmatrixMarkMode(VokElement* e) {
  const char* v = VokGetAttribute(e, "MARK_MODE");
  if (!v) return NONE;
  if (strcmp(v, "CELL") == 0) return CELL;
  if (strcmp(v, "LIN") == 0) return LIN;
  if (strcmp(v, "COL") == 0) return COL;
  if (strcmp(v, "LINCOL") == 0) return LINCOL;
  return NONE;
}

// Whole lines and columns are only ever marked here, while a single cell changes its state. The
// corner is set to the far end of what was marked, where a drag or a shift-click takes over.
void vokmatrixToggleMark(VokElement* e, int redrawOld, int l, int c, int oldL, int oldC) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !m->cells) return;
  if (ms.lineMarking) {
    markLine(e, m, l, 1, 1);
    c = m->columns.count - 1;
  } else if (ms.columnMarking) {
    markColumn(e, m, c, 1, 1);
    l = m->lines.count - 1;
  } else if (l >= 0 && c >= 0 && l < m->lines.count && c < m->columns.count) {
    setCell(m, l, c, !vokmatrixCellMarked(m, l, c));
  }
  if (redrawOld) redrawCell(e, oldL, oldC);
  if (l >= 0 && c >= 0) redrawCell(e, l, c);
  ms.cornerLin = l;
  ms.cornerCol = c;
}

void vokmatrixClearMarks(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !m->cells) return;
  int l1 = m->lines.count, l2 = -1, c1 = m->columns.count, c2 = -1;
  // Goes over the allocated size and not the count, so marks beyond the present end cannot come
  // back when the matrix grows. A null row has no marks and is skipped, which keeps this quick for
  // a large matrix in callback mode.
  for (int l = 0; l < m->lines.allocated; l++) {
    VokMatrixCell* row = m->cells[l];
    if (!row) continue;
    for (int c = 0; c < m->columns.allocated; c++)
      if (row[c].marked) {
        row[c].marked = 0;
        l1 = std::min(l1, l), l2 = std::max(l2, l);
        c1 = std::min(c1, c), c2 = std::max(c2, c);
      }
  }
  for (int l = 0; l < m->lines.allocated; l++)
    if (m->lines.marked[l]) {
      m->lines.marked[l] = 0;
      if (l < m->lines.count) vokmatrixDrawLineTitles(e, l, l);
    }
  ms.markedCount = 0;
  for (int c = 0; c < m->columns.allocated; c++)
    if (m->columns.marked[c]) {
      m->columns.marked[c] = 0;
      if (c < m->columns.count) vokmatrixDrawColumnTitles(e, c, c);
    }
  // The cells are drawn once, as the smallest rectangle around the cleared marks. l2 is still -1
  // if none was found.
  if (l2 >= 0) vokmatrixDrawCells(e, l1, c1, l2, c2);
}

int vokmatrixClearMarksUnless(VokElement* e, int keep) {
  if (!keep) vokmatrixClearMarks(e);
  return 1;
}

void vokmatrixMarkSettingChanged(VokElement* e, const char*) {
  VokMatrixData* m = vokmatrixData(e);
  if (m && vokmatrixShown(m)) vokmatrixClearMarks(e);
}

void vokmatrixSetMarked(VokElement* e, const char* text) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !m->cells) return;
  if (!text) {
    vokmatrixClearMarks(e);
    return;
  }
  // A text shorter than the form asks for counts the missing places as "0".
  const size_t n = strlen(text);
  auto at = [&](size_t i) { return i < n ? text[i] : '0'; };
  const int lines = m->lines.count, cols = m->columns.count;
  if (text[0] == 'C' || text[0] == 'c' || text[0] == 'L' || text[0] == 'l') {
    const bool byColumn = text[0] == 'C' || text[0] == 'c';
    ms.markedCount = 0;
    const int count = byColumn ? cols : lines;
    for (int i = 0; i < count; i++) {
      const bool on = at((size_t)i + 1) == '1';
      unsigned char& k = byColumn ? m->columns.marked[i] : m->lines.marked[i];
      const int other = byColumn ? lines : cols;
      for (int j = 0; j < other; j++) {
        if (byColumn)
          vokmatrixSetCellMark(m, j, i, on);
        else
          vokmatrixSetCellMark(m, i, j, on);
        if (on) ms.markedCount++;
      }
      const unsigned char was = k;
      // The counter is set outright, so one later unmarking brings it to 0 whatever it held
      // before.
      k = on ? 1 : 0;
      if (on || was) {
        if (byColumn)
          vokmatrixDrawColumnTitles(e, i, i);
        else
          vokmatrixDrawLineTitles(e, i, i);
      }
    }
  } else {
    ms.markedCount = 0;
    size_t i = 0;
    for (int l = 0; l < lines; l++)
      for (int c = 0; c < cols; c++, i++) {
        const bool on = at(i) == '1';
        vokmatrixSetCellMark(m, l, c, on);
        if (on) ms.markedCount++;
      }
    // Marks given cell by cell say nothing of whole lines or columns, so the title counters go
    // back to 0.
    for (int l = 0; l < lines; l++)
      if (m->lines.marked[l]) {
        m->lines.marked[l] = 0;
        vokmatrixDrawLineTitles(e, l, l);
      }
    for (int c = 0; c < cols; c++)
      if (m->columns.marked[c]) {
        m->columns.marked[c] = 0;
        vokmatrixDrawColumnTitles(e, c, c);
      }
  }
  if (vokmatrixShown(m))
    vokmatrixDrawCells(e, m->lines.first, m->columns.first, m->lines.last, m->columns.last);
}

// Writes the marks in the form vokmatrixSetMarked reads. With nothing marked the result is null
// and not a row of zeros. In LINCOL mode it is also null until a press on a title has set
// lincolMode.
const char* vokmatrixGetMarked(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !m->cells) return nullptr;
  int mode = vokmatrixMarkMode(e);
  if (mode == LINCOL) {
    if (m->lincolMode == 2)
      mode = LIN;
    else if (m->lincolMode == 3)
      mode = COL;
    else
      return nullptr;
  }
  if (mode == NONE) return nullptr;
  const int lines = m->lines.count, cols = m->columns.count;
  markedBuffer.clear();
  bool any = false;
  if (mode == CELL) {
    // The cast comes before the product, so it is not computed in int, which a large matrix would
    // overflow.
    markedBuffer.reserve((size_t)lines * cols);
    for (int l = 0; l < lines; l++)
      for (int c = 0; c < cols; c++) {
        const bool on = vokmatrixCellMarked(m, l, c);
        any = any || on;
        markedBuffer += on ? '1' : '0';
      }
  } else if (mode == LIN) {
    markedBuffer += 'L';
    for (int l = 0; l < lines; l++) {
      // The first cell stands for its whole line, as marking by lines sets all its cells alike.
      // The column form reads the first line in the same way.
      const bool on = cols > 0 && vokmatrixCellMarked(m, l, 0);
      any = any || on;
      markedBuffer += on ? '1' : '0';
    }
  } else {
    markedBuffer += 'C';
    for (int c = 0; c < cols; c++) {
      const bool on = lines > 0 && vokmatrixCellMarked(m, 0, c);
      any = any || on;
      markedBuffer += on ? '1' : '0';
    }
  }
  return any ? markedBuffer.c_str() : nullptr;
}

void vokmatrixMarksReset(void) {
  ms = {};
  markedBuffer.clear();
}

void vokmatrixRegisterMarks(void) {
  vokctlRegister("vok_matrix_botao", onButton);
  vokctlRegister("vok_matrix_move", onMotion);
}
