// Scrolling of the matrix: Home and End in three presses, one entry back or
// forward (hidden entries skipped), a page back or forward, the scroll-bar
// thumb, the step that makes the last visible entry whole, the editor's
// Enter movements and the application's SCROLL_CB. Mode 1 (keys) moves the
// focus with the view; mode 0 (scroll bars) leaves it.
#include <cstdio>
#include <cstdlib>

#include "controls/matrix/matrix_internal.h"
#include "platform/present_hold.h"

namespace {

// Looks strictly before from, so the entry itself is never the answer. With sizes 20, 0, 0, 30 and
// from 3 it gives 0; -1 means that only hidden entries, or none, come before.
int prevNonZero(const VokMatrixAxis* a, int from) {
  for (int i = from - 1; i >= 0; i--)
    if (a->sizes[i] > 0) return i;
  return -1;
}

// The search starts after from, so passing -1 finds the first shown entry of the axis.
int nextNonZero(const VokMatrixAxis* a, int from) {
  for (int i = from + 1; i < a->count; i++)
    if (a->sizes[i] > 0) return i;
  return -1;
}

// True when the last visible entry is not cut off by the edge of the view. An empty axis gives
// false, which also keeps sizes from being read there.
int whole(const VokMatrixAxis* a) {
  return a->count > 0 && a->lastVisibleSize >= a->sizes[a->last];
}

// Starts from the present focus on both axes and replaces only the one asked for, so a move along
// lines keeps its column and the reverse.
void setAxisFocus(VokMatrixData* m, int axis, int index, int* l, int* c) {
  *l = m->lines.focus;
  *c = m->columns.focus;
  if (axis == VOKMATRIX_LINES)
    *l = index;
  else
    *c = index;
}

void moveFocusOn(VokElement* e, VokMatrixData* m, int axis, int index) {
  int l = 0, c = 0;
  setAxisFocus(m, axis, index, &l, &c);
  vokmatrixMoveFocus(e, l, c);
}

void focusShowOn(VokElement* e, VokMatrixData* m, int axis, int index) {
  int l = 0, c = 0;
  setAxisFocus(m, axis, index, &l, &c);
  vokmatrixSetFocusShow(e, l, c);
}

void rangeAndPos(VokMatrixData* m, int axis) {
  vokmatrixVisibleRange(m, axis);
  vokmatrixScrollPos(m, axis);
}

// The end of an axis shown whole at the far edge.
void showEnd(VokElement* e, VokMatrixData* m, int axis) {
  VokMatrixAxis* a = vokmatrixAxis(m, axis);
  // Nothing is hidden, drawn or published when the end is already in full view.
  if (a->last == a->count - 1 && whole(a)) return;
  int last = a->count - 1;
  // Trailing hidden entries have no size to show, so the end is the last entry that has one. Index
  // 0 stops the search even if it is hidden.
  while (last > 0 && a->sizes[last] == 0)
    last--;
  // The last entry and its visible size are set by hand because this path counts back from the end
  // and does not call vokmatrixVisibleRange.
  a->last = last;
  a->lastVisibleSize = a->sizes[last];
  int64_t sum = 0;
  int first = last + 1;
  // Takes entries backwards while they still fit whole. With a view of 100 and four entries of 40,
  // two fit: sum is 80, first is 2 and the scroll position becomes 160 - 80 = 80.
  while (first > 0 && sum + a->sizes[first - 1] <= a->visibleSize) {
    sum += a->sizes[first - 1];
    first--;
  }
  // An entry larger than the view lets the loop take nothing and leaves first one past last; it is
  // brought back so that the entry is still shown.
  if (first > last) first = last;
  a->first = first;
  a->scrollPos = (int32_t)(a->totalSize - sum);
  if (a->scrollPos < 0) a->scrollPos = 0;
  vokmatrixDrawAll(e, axis);
  vokmatrixPublish(m, axis);
}

} // namespace

void vokmatrixScrollCb(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  const char* name = m ? VokGetAttributeInherited(e, "VOK_MATRIX_APP_SCROLL_CB") : nullptr;
  VokFunction f = name && *name ? VokFindFunction(name) : nullptr;
  // The callback gets the first visible line and column counted from 1, while the fields count
  // from 0. An unset, empty or unregistered name means no call.
  if (f) vokFnAs<VokMatrixCellCb>(f)(e, m->lines.first + 1, m->columns.first + 1);
}

// Common frame for the scroll operations: it ends editing, runs op and reports the scroll once.
// The result is 1 when the focus changed, not when the view did.
int vokmatrixScrollDo(VokMatrixScrollOp op, VokElement* e, int mode, float position, int axis) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !m->cells || !m->canvas) return 0;
  // Hiding the focus frame, the new picture and the frame shown again are
  // put on the screen together.
  BvPresentHold hold;
  // The old view and focus are noted before editing ends, so a change made while leaving the
  // editor counts as well.
  const int fl = m->lines.first, fc = m->columns.first;
  const int ol = m->lines.focus, oc = m->columns.focus;
  vokmatrixEditMode(e, 0);
  // The operations index sizes without checking for an empty axis; showEnd, for one, would read
  // entry -1. Both counts must therefore be above zero here.
  if (m->lines.count > 0 && m->columns.count > 0) op(e, mode, position, axis);
  if (m->lines.first != fl || m->columns.first != fc) vokmatrixScrollCb(e);
  return m->lines.focus != ol || m->columns.focus != oc;
}

void vokmatrixScrollHome(VokElement* e, int, float, int) {
  VokMatrixData* m = vokmatrixData(e);
  const int presses = vokmatrixHomeCount();
  if (presses == 0) {
    if (m->columns.focus == 0) return;
    vokmatrixEditHide(e);
    if (m->columns.first != 0) {
      // The first column may be hidden, so the view starts at the first one with a width. When all
      // are hidden, the next line falls back to column 0.
      m->columns.first = nextNonZero(&m->columns, -1);
      if (m->columns.first < 0) m->columns.first = 0;
      rangeAndPos(m, VOKMATRIX_COLUMNS);
      vokmatrixDrawAll(e, 1);
      vokmatrixPublish(m, VOKMATRIX_COLUMNS);
    }
    vokmatrixSetFocusShow(e, m->lines.focus, m->columns.first);
  } else if (presses == 1) {
    if (m->lines.focus == m->lines.first) return;
    // The second press stays inside the visible area, so nothing is scrolled or redrawn here.
    vokmatrixMoveFocus(e, m->lines.first, m->columns.first);
  } else if (presses == 2) {
    if (m->lines.focus == 0) return;
    vokmatrixEditHide(e);
    m->lines.first = nextNonZero(&m->lines, -1);
    if (m->lines.first < 0) m->lines.first = 0;
    rangeAndPos(m, VOKMATRIX_LINES);
    vokmatrixDrawAll(e, 2);
    vokmatrixSetFocusShow(e, 0, m->columns.first);
    vokmatrixPublish(m, VOKMATRIX_LINES);
  }
}

void vokmatrixScrollEnd(VokElement* e, int, float, int) {
  VokMatrixData* m = vokmatrixData(e);
  const int presses = vokmatrixEndCount();
  if (presses == 0) {
    if (m->columns.focus == m->columns.count - 1) return;
    vokmatrixEditHide(e);
    showEnd(e, m, VOKMATRIX_COLUMNS);
    vokmatrixSetFocusShow(e, m->lines.focus, m->columns.last);
  } else if (presses == 1) {
    if (m->lines.focus == m->lines.last && whole(&m->lines)) return;
    vokmatrixEditHide(e);
    // Kept before the step, because vokmatrixScrollStep recomputes last and the focus belongs on
    // the line that was at the bottom when the key was pressed.
    const int last = m->lines.last;
    if (!whole(&m->lines)) vokmatrixScrollStep(e, VOKMATRIX_LINES);
    vokmatrixSetFocusShow(e, last, m->columns.focus);
    vokmatrixPublish(m, VOKMATRIX_LINES);
  } else if (presses == 2) {
    if (m->lines.focus == m->lines.count - 1) return;
    vokmatrixEditHide(e);
    showEnd(e, m, VOKMATRIX_LINES);
    vokmatrixSetFocusShow(e, m->lines.count - 1, m->columns.focus);
  }
}

void vokmatrixScrollBack(VokElement* e, int mode, float, int axis) {
  VokMatrixData* m = vokmatrixData(e);
  VokMatrixAxis* a = vokmatrixAxis(m, axis);
  const int p = prevNonZero(a, a->first), f = prevNonZero(a, a->focus);
  // Keys scroll only when the previous shown entry lies before the view. With first 3, focus 5
  // just goes to 4; focus 3 makes entry 2 the new first and takes the focus there.
  if (mode == 1 && f >= a->first) {
    if (f >= 0) moveFocusOn(e, m, axis, f);
    return;
  }
  // Leaves before the editor is hidden, since no redraw would follow.
  if (p < 0) return;
  vokmatrixEditHide(e);
  const int old = a->first;
  a->first = p;
  rangeAndPos(m, axis);
  vokmatrixScrollRedraw(e, axis == VOKMATRIX_COLUMNS ? 0 : 2, old, old - a->first);
  // With keys the focus goes to the new first entry, even if it was further back out of view; with
  // the scroll bar it is shown again where it was.
  focusShowOn(e, m, axis, mode == 1 ? p : a->focus);
  vokmatrixPublish(m, axis);
}

void vokmatrixScrollForward(VokElement* e, int mode, float, int axis) {
  VokMatrixData* m = vokmatrixData(e);
  VokMatrixAxis* a = vokmatrixAxis(m, axis);
  const int L = a->last;
  if (mode == 1) {
    int n = a->focus;
    // A focus on a cut last entry stays there, and the step below makes that entry whole.
    // Otherwise the target is the next shown entry, and without one nothing happens.
    if (!(n == L && !whole(a))) {
      n = nextNonZero(a, a->focus);
      if (n < 0) return;
    }
    // A target before the last visible entry, or on it when it is whole, needs no scrolling.
    if (n < L || (n == L && whole(a))) {
      moveFocusOn(e, m, axis, n);
      return;
    }
    vokmatrixEditHide(e);
    vokmatrixScrollStep(e, axis);
    focusShowOn(e, m, axis, n);
    vokmatrixPublish(m, axis);
    return;
  }
  if (L == a->count - 1 && whole(a)) return;
  const int next = nextNonZero(a, a->first);
  if (next < 0) return;
  const int old = a->first;
  a->first = next;
  rangeAndPos(m, axis);
  vokmatrixEditHide(e);
  // For the forward kinds the old first is worked out as first minus number. Going from 2 to 5
  // over two hidden entries passes 3, so the count must include the hidden ones.
  vokmatrixScrollRedraw(e, axis == VOKMATRIX_COLUMNS ? 1 : 3, L, a->first - old);
  vokmatrixEditShow(e);
  vokmatrixPublish(m, axis);
}

void vokmatrixScrollPageBack(VokElement* e, int mode, float, int axis) {
  VokMatrixData* m = vokmatrixData(e);
  VokMatrixAxis* a = vokmatrixAxis(m, axis);
  if (a->first > 0) {
    const int old = a->first, oldFocus = a->focus;
    int64_t room = a->visibleSize;
    // Steps back while whole entries fit in one view. With a view of 100 and entries of 40, room
    // goes 60, 20, -20: first moves back by two, and the third entry is not taken.
    while (room > 0 && a->first > 0) {
      room -= a->sizes[a->first - 1];
      if (room >= 0) a->first--;
    }
    rangeAndPos(m, axis);
    vokmatrixEditHide(e);
    vokmatrixDrawAll(e, axis);
    int f = oldFocus;
    if (mode == 1) {
      // The focus moves by as many entries as the view, keeping its place on the page: first going
      // from 10 to 7 takes focus 12 to 9. Near the start it is held at 0.
      f = oldFocus + a->first - old;
      if (f < 0) f = 0;
    }
    focusShowOn(e, m, axis, f);
    vokmatrixPublish(m, axis);
  } else if (mode == 1) {
    // There is no page before this one, so a key still takes the focus to the first entry, while
    // the scroll bar does nothing.
    moveFocusOn(e, m, axis, 0);
  }
}

void vokmatrixScrollPageForward(VokElement* e, int mode, float, int axis) {
  VokMatrixData* m = vokmatrixData(e);
  VokMatrixAxis* a = vokmatrixAxis(m, axis);
  if (a->last == a->count - 1 && whole(a)) {
    if (mode == 1) moveFocusOn(e, m, axis, a->count - 1);
    return;
  }
  const int old = a->first, oldFocus = a->focus;
  vokmatrixEditHide(e);
  // A cut last entry opens the next page so that it is seen from its start; a whole one is passed.
  // With last 4 the page starts at 4 or 5. The return above rules out a whole final entry, so
  // first stays a valid index.
  a->first = whole(a) ? a->last + 1 : a->last;
  // A view too small for one whole entry still moves on.
  if (a->first == old && a->first < a->count - 1) a->first++;
  rangeAndPos(m, axis);
  vokmatrixDrawAll(e, axis);
  int f = oldFocus;
  if (mode == 1) {
    f = oldFocus + a->first - old;
    if (f > a->count - 1) f = a->count - 1;
    // The page can end before where it began (a view without one whole
    // entry): the focus goes with it, never before the first entry.
    if (f < 0) f = 0;
  }
  focusShowOn(e, m, axis, f);
  vokmatrixPublish(m, axis);
}

// Turns a pixel position into the nearest entry boundary and sets first and scrollPos to it. First
// can come out equal to count, which is no index; vokmatrixScrollToPos calls vokmatrixVisibleRange
// straight afterwards.
void vokmatrixPosToFirst(VokMatrixData* m, int pixels, int axis) {
  VokMatrixAxis* a = vokmatrixAxis(m, axis);
  int64_t start = 0;
  int i = 0;
  // Walking back relies on totalSize being the exact sum of the sizes, so a total at the integer
  // limit is walked from the start instead.
  if (pixels > a->totalSize / 2 && a->totalSize < INT32_MAX) {
    // From the end, for a position in the far half of a long table: the
    // earliest index whose end is past the position.
    int64_t end = a->totalSize;
    i = a->count;
    if (end > pixels) {
      i = a->count - 1;
      // Finds the same entry as the forward walk, the one with start <= pixels < end. For sizes
      // 30, 30, 40 and position 65 it stops at index 2 with start 60. Hidden entries span no
      // pixels and are passed over.
      while (i > 0 && end - a->sizes[i] > pixels)
        end -= a->sizes[i--];
      start = end - a->sizes[i];
    } else {
      start = end;
    }
  } else {
    for (; i < a->count; i++) {
      if (start + a->sizes[i] > pixels) break;
      start += a->sizes[i];
    }
  }
  if (i == a->count) {
    a->first = a->count;
    a->scrollPos = a->totalSize;
    return;
  }
  const int64_t end = start + a->sizes[i];
  // The nearer edge wins and an exact middle goes to the next entry. In an entry from 60 to 100,
  // position 65 gives 60, while 80 and 85 give 100.
  if (pixels - start < end - pixels) {
    a->first = i;
    a->scrollPos = (int32_t)start;
  } else {
    a->first = i + 1;
    a->scrollPos = (int32_t)end;
  }
}

void vokmatrixScrollToPos(VokElement* e, int, float x, int axis) {
  VokMatrixData* m = vokmatrixData(e);
  VokMatrixAxis* a = vokmatrixAxis(m, axis);
  const float d = (float)atof(axis == VOKMATRIX_LINES ? m->dyText : m->dxText);
  const int old = a->first;
  vokmatrixEditHide(e);
  // x is a fraction of the whole length, rounded to a pixel: 0.25 of 400 gives 100. Clamping while
  // still a double keeps the conversion to int within range.
  double p = (double)x * a->totalSize + 0.5;
  if (p < 0) p = 0;
  if (p > a->totalSize) p = a->totalSize;
  vokmatrixPosToFirst(m, (int)p, axis);
  vokmatrixVisibleRange(m, axis);
  // A thumb that reaches the far end must show the end, though rounding to a boundary may leave
  // the last entry cut. First advances until that entry is whole, or is itself the first when it
  // is larger than the view.
  if (x + d >= 0.9995f) {
    while (!(a->last == a->count - 1 && whole(a)) && a->first < a->count - 1) {
      a->first++;
      vokmatrixVisibleRange(m, axis);
    }
  }
  vokmatrixScrollPos(m, axis);
  // A drag of the thumb moves a little at a time: the picture that stays
  // is moved rather than drawn again.
  if (!vokmatrixDrawMoved(e, axis, old)) vokmatrixDrawAll(e, axis);
  vokmatrixSetFocusShow(e, m->lines.focus, m->columns.focus);
  vokmatrixPublish(m, axis);
}

// Moves first on by at least one entry, if there is one, and on while the same last entry is still
// cut. In a longer table with a view of 100 and sizes 10, 10, 40, 60, the fourth entry shows 40,
// then 50, then 60, so two steps are taken.
void vokmatrixScrollStep(VokElement* e, int axis) {
  VokMatrixData* m = vokmatrixData(e);
  VokMatrixAxis* a = vokmatrixAxis(m, axis);
  const int L = a->last;
  int steps = 0;
  do {
    if (a->first >= a->count - 1) break;
    a->first++;
    // Refreshes last and the visible size, which the loop condition reads; without it the loop
    // would test the old view.
    vokmatrixVisibleRange(m, axis);
    steps++;
  } while (a->last == L && L != a->count - 1 && !whole(a));
  vokmatrixScrollPos(m, axis);
  vokmatrixScrollRedraw(e, axis == VOKMATRIX_COLUMNS ? 1 : 3, L, steps);
}

// Scrolls an axis only when the given cell is on its cut last entry. The two axes are checked
// separately, but a single SCROLL_CB covers both.
void vokmatrixShowFocusWhole(VokElement* e, int l, int c) {
  VokMatrixData* m = vokmatrixData(e);
  const int fl = m->lines.first, fc = m->columns.first;
  if (c == m->columns.last && !whole(&m->columns)) {
    vokmatrixScrollStep(e, VOKMATRIX_COLUMNS);
    vokmatrixPublish(m, VOKMATRIX_COLUMNS);
  }
  if (l == m->lines.last && !whole(&m->lines)) {
    vokmatrixScrollStep(e, VOKMATRIX_LINES);
    vokmatrixPublish(m, VOKMATRIX_LINES);
  }
  // The callback is made here because these steps do not pass through vokmatrixScrollDo, which
  // otherwise makes it.
  if (m->lines.first != fl || m->columns.first != fc) vokmatrixScrollCb(e);
}

void vokmatrixScrollRedraw(VokElement* e, int kind, int index, int number) {
  // Kinds 0 and 2 move back from `index`, 1 and 3 forward by `number`. The
  // picture is the one a full redraw of that kind gives (columns moved:
  // all but the line titles; lines moved: all but the column titles).
  VokMatrixData* m = vokmatrixData(e);
  if (!m) return;
  const int axis = kind <= 1 ? VOKMATRIX_COLUMNS : VOKMATRIX_LINES;
  // The forward kinds need first already moved when this is called, as the old value is reckoned
  // back from it.
  const int oldFirst = kind == 0 || kind == 2 ? index : vokmatrixAxis(m, axis)->first - number;
  if (!vokmatrixDrawMoved(e, axis, oldFirst)) vokmatrixDrawAll(e, axis);
}

void vokmatrixEnterUp(VokElement* e, int, float, int) {
  VokMatrixData* m = vokmatrixData(e);
  // Runs as a key movement so that the line focus goes up; the mark and the editor below then use
  // the new focus.
  vokmatrixScrollBack(e, 1, 0, VOKMATRIX_LINES);
  vokmatrixClearMarks(e);
  vokmatrixToggleMark(e, 0, m->lines.focus, m->columns.focus, 0, 0);
  vokmatrixEditShow(e);
}

void vokmatrixEnterDown(VokElement* e, int, float, int) {
  VokMatrixData* m = vokmatrixData(e);
  const int oldLine = m->lines.focus;
  vokmatrixScrollForward(e, 1, 0, VOKMATRIX_LINES);
  // The line stays the same when no shown line follows it; entry then goes on in the next shown
  // column, if there is one.
  if (m->lines.focus == oldLine) {
    const int c = nextNonZero(&m->columns, m->columns.focus);
    if (c >= 0) {
      VokMatrixAxis* cols = &m->columns;
      int changedC = 0, changedL = 0;
      if (c > cols->last || (c == cols->last && !whole(cols))) {
        int64_t sum = 0;
        // Drops columns from the left until their widths make room for column c, or c itself is
        // first. For a width of 50 and columns of 20, three are dropped, freeing 60.
        while (sum < cols->sizes[c] && cols->first < c) {
          sum += cols->sizes[cols->first];
          cols->first++;
        }
        changedC = 1;
      }
      int r = m->lines.focus;
      while (r < m->lines.count && m->lines.sizes[r] == 0)
        r++;
      if (r >= m->lines.count) r = m->lines.focus;
      if (r != m->lines.first) {
        m->lines.first = r;
        changedL = 1;
      }
      // The visible ranges are brought up to date before the focus is set and the picture is drawn
      // from them.
      if (changedC) rangeAndPos(m, VOKMATRIX_COLUMNS);
      if (changedL) rangeAndPos(m, VOKMATRIX_LINES);
      vokmatrixEditHide(e);
      vokmatrixSetFocusCell(m, r, c);
      if (changedC || changedL) {
        vokmatrixDrawAll(e, 0);
        vokmatrixPublish(m, VOKMATRIX_LINES);
        vokmatrixPublish(m, VOKMATRIX_COLUMNS);
      }
    }
  }
  vokmatrixClearMarks(e);
  vokmatrixToggleMark(e, 0, m->lines.focus, m->columns.focus, 0, 0);
  vokmatrixDrawAll(e, 0);
  vokmatrixEditShow(e);
}

namespace {

// Translates the element's scroll codes into an operation, an axis and, for the thumb, a position.
// The answer is the default one whatever happens.
int onScroll(VokElement* e, int code, float, float) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || m->self != e || !m->canvas) return VOK_DEFAULT;
  const float px = VokGetAttributeFloat(e, "POSX"), py = VokGetAttributeFloat(e, "POSY");
  VokMatrixScrollOp op = nullptr;
  float pos = 0;
  int axis = VOKMATRIX_LINES;
  switch (code) {
  case 1: op = vokmatrixScrollBack; break;
  case 2: op = vokmatrixScrollForward; break;
  case 3: op = vokmatrixScrollPageBack; break;
  case 4: op = vokmatrixScrollPageForward; break;
  case 5:
  case 12:
    op = vokmatrixScrollToPos;
    pos = py;
    break;
  case 6: op = vokmatrixScrollPageBack, axis = VOKMATRIX_COLUMNS; break;
  case 7: op = vokmatrixScrollPageForward, axis = VOKMATRIX_COLUMNS; break;
  case 8: op = vokmatrixScrollBack, axis = VOKMATRIX_COLUMNS; break;
  case 9: op = vokmatrixScrollForward, axis = VOKMATRIX_COLUMNS; break;
  case 10:
  case 11:
    op = vokmatrixScrollToPos;
    pos = px;
    axis = VOKMATRIX_COLUMNS;
    break;
  // An unknown code leaves before vokmatrixScrollDo, so it does not end editing.
  default: return VOK_DEFAULT;
  }
  vokmatrixScrollDo(op, e, 0, pos, axis);
  return VOK_DEFAULT;
}

} // namespace

void vokmatrixRegisterScroll(void) {
  vokctlRegister("vok_matrix_scrollcb", onScroll);
}
