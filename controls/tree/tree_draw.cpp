// The tree's drawing into its double buffer and its scroll steps. The
// visible fractions DX and DY are kept above zero, so a canvas too small
// for one row never divides by zero when the rows are placed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/internal.h"
#include "controls/tree/tree.h"

namespace voktree {

double attrReal(VokElement* e, const char* name, double otherwise) {
  const char* v = VokGetAttribute(e, name);
  return v ? strtod(v, nullptr) : otherwise;
}

double attrFraction(VokElement* e, const char* name) {
  const double v = attrReal(e, name, 1.0);
  return v > 0 ? v : 1.0;
}

namespace {

constexpr long kGrey = 0x808080, kWhite = 0xFFFFFF;

void setReal(VokElement* e, const char* name, double v) {
  char text[64];
  snprintf(text, sizeof text, "%f", v);
  VokSetAttributeCopy(e, name, text);
}

// A run of alternating grey and white pixels from a to b with phase c,
// along x (horizontal) at 'at', or along y.
void run(int a, int b, int c, int at, bool horizontal) {
  int k = a;
  for (; k < b; k += 2) {
    if (horizontal) {
      rzPixel(k + c, at, kGrey);
      rzPixel(k - c + 1, at, kWhite);
    } else {
      rzPixel(at, k + c, kGrey);
      rzPixel(at, k - c + 1, kWhite);
    }
  }
  if (k == b && c == 1) {
    if (horizontal)
      rzPixel(b, at, kWhite);
    else
      rzPixel(at, b, kWhite);
  }
}

void dotted(int x1, int y1, int x2, int y2) {
  const int p = x1 != x2 && y1 != y2 ? 1 : 0;
  run(x1, x2, 0, y1, true);
  run(y1, y2, p, x2, false);
  run(x1, x2, p, y2, true);
  run(y1, y2, 0, x1, false);
}

// 1 when, after node i, a node of depth 'level' comes before any node of
// smaller depth (an ancestor at that level has a later sibling).
bool continues(VokTreeData* t, int i, int level) {
  const int n = (int)t->nodes.size();
  int q = t->shallower[i];
  // The first node after i of depth below i's is q; all between are deeper.
  // Walk up until the depth is at most the level.
  while (q < n && t->nodes[q]->depth > level)
    q = t->shallower[q];
  return q < n && t->nodes[q]->depth == level;
}

void picture(VokTreeData* t, const VokTreeNode* node, int x, int y) {
  const VokTreePicture* p;
  if (node->kind == 0) {
    if (node->collapsed)
      p = node->picture ? node->picture : &t->collapsedPicture;
    else
      p = node->openPicture ? node->openPicture : &t->expandedPicture;
  } else {
    p = node->picture ? node->picture : &t->leaf;
  }
  rzPutImageRectMap(16, 16, p->index, node->marked ? p->marked : p->colours, x, y, 16, 16, 0, 0, 0,
                    0);
}

void drawRows(VokTreeData* t) {
  refresh(t);
  VokElement* e = t->element;
  rzClear();
  const double posy = attrReal(e, "POSY", 0), dy = attrFraction(e, "DY");
  const double posx = attrReal(e, "POSX", 0), dx = attrFraction(e, "DX");
  const int top = (int)((posy / dy + 1) * t->bottom);
  const int x0 = (int)(2 - (t->right - 20) * posx / dx);
  const int n = (int)t->nodes.size();
  // The k-th shown node (0 the first) has its row at y = top - 18 (k + 1);
  // only rows from y = -18 to bottom + 18 are drawn, so only the shown
  // nodes near those are visited. Every shown node widens the drawing to
  // its indent, the drawn ones to their names too.
  const int shownCount = (int)t->shownIds.size();
  int w = t->shownDepth * 20 + 5, b = 1;
  const int first = std::max(0, (top - t->bottom - 36) / 18 - 1);
  const int last = std::min(shownCount - 1, top / 18 + 1);
  for (int k = first; k <= last; k++) {
    const int i = t->shownIds[k];
    const VokTreeNode* node = t->nodes[i];
    const int d = node->depth, x = x0 + 20 * d, y = top - 18 * (k + 1);
    if (y >= -18 && y < t->bottom + 18) {
      if (node->name) {
        int tw = 0, th = 0;
        rzTextSize(node->name, &tw, &th);
        int oy = 2;
        if (th < 16) oy += (16 - th) / 2;
        if (th > 12) oy += (th - 12) / 2;
        const int ox = th < 10 ? 2 : 0;
        rzForeground(node->colour);
        if (node->marked) {
          rzBox(x + 16, x + tw + 26, y - 1, y + 16);
          rzForeground(kWhite);
        }
        rzText(x + 21 - ox, y + oy, node->name);
        if (20 * d + tw + 15 > w) w = 20 * d + tw + 15;
        if (i == t->focus) dotted(x + 16, y - 1, x + tw + 26, y + 16);
      }
      const VokTreeNode* next = i + 1 < n ? t->nodes[i + 1] : nullptr;
      if (node->kind == 0) {
        if (i > 0) {
          const int kind = !next || next->depth <= d ? 0 : node->collapsed ? 2 : 1;
          rzPutImageRectMap(9, 9, boxPictures[kind], boxPalette, x - 17, y + 3, 9, 9, 0, 0, 0, 0);
          dotted(x - 13, y + 11, x - 13, y + 16);
          const int j = k + 1 < shownCount ? t->shownIds[k + 1] : n;
          if (j < n && t->nodes[j]->depth == d) dotted(x - 13, y - 1, x - 13, y + 1);
          dotted(x - 8, y + 6, x, y + 6);
          for (int l = 1; l <= d - 1; l++)
            if (continues(t, i, d - l)) dotted(x - 13 - 20 * l, y - 1, x - 13 - 20 * l, y + 19);
        }
        picture(t, node, x, y);
        b = 1;
      } else {
        for (int l = 0; l <= d - 1; l++) {
          if (l > 0 && !continues(t, i, d - l)) continue;
          const int lx = x - 13 - 20 * l;
          dotted(lx, y + 7 - 8 * (l > 0 ? 1 : 0), lx, y + 24 - 8 * b);
          if (l > 0) dotted(lx, y + 25 - 8 * b, lx, y + 27 - 8 * b);
        }
        if (next && next->kind == 0 && next->depth >= d) dotted(x - 13, y - 1, x - 13, y + 7);
        dotted(x - 13, y + 7, x - 2, y + 7);
        picture(t, node, x, y);
        b = 0;
      }
    }
  }
  // The focus row is the row of the focus, or of the last shown node before
  // a hidden focus; a focus without a name is boxed there.
  if (t->focus >= 0 && t->focus < n) {
    const int rank = (int)(std::upper_bound(t->shownIds.begin(), t->shownIds.end(), t->focus) -
                           t->shownIds.begin());
    const int y = top - 18 * rank;
    t->focusRow = y;
    const VokTreeNode* node = t->nodes[t->focus];
    if (!node->name) {
      const int x = x0 + 20 * node->depth;
      dotted(x - 1, y - 1, x + 16, y + 16);
    }
  }
  t->contentWidth = w;
  double fy = (t->bottom / 18.0) / (t->shown + 0.3), fx = w > 0 ? (t->right - 20.0) / w : 1.0;
  if (fy > 1 || !(fy > 0)) fy = 1;
  if (fx > 1 || !(fx > 0)) fx = 1;
  setReal(e, "DY", fy);
  setReal(e, "DX", fx);
}

// Puts POSY and POSX back in range after the drawing changed the fractions.
void checkScroll(VokElement* e) {
  for (const char* axis : {"Y", "X"}) {
    char pos[8], size[8];
    snprintf(pos, sizeof pos, "POS%s", axis);
    snprintf(size, sizeof size, "D%s", axis);
    const double p = attrReal(e, pos, 0), s = attrReal(e, size, 1);
    if ((int)p < 0 || (int)s == 1) {
      VokSetAttribute(e, pos, "0");
    } else if (const char* text = VokGetAttribute(e, pos)) {
      char copy[64];
      snprintf(copy, sizeof copy, "%s", text);
      VokSetAttributeCopy(e, pos, copy);
    }
  }
}

bool begin(VokTreeData* t, RzCanvas** previous) {
  *previous = rzActiveCanvas();
  if (!t->buffer && vokctlHasWindow(t->element)) onMap(t->element);
  return t->buffer && rzActivate(t->buffer) == 0;
}
void end(RzCanvas* previous) {
  if (previous && rzActiveCanvas() != previous) rzActivate(previous);
}

void focusHiddenPrevious(VokTreeData* t, bool notify) {
  refresh(t);
  if (!t->nodes[t->focus]->visible) command(t, "PREVIOUS", notify);
}

double rows(VokTreeData* t) {
  return t->bottom / 18.0 > 0 ? t->bottom / 18.0 : 1.0;
}

} // namespace

void repaint(VokTreeData* t) {
  RzCanvas* previous;
  if (begin(t, &previous)) {
    if (const char* font = VokGetAttribute(t->element, "FONT")) rzNativeFont(font);
    drawRows(t);
    checkScroll(t->element);
    drawRows(t);
    rzFlush();
  }
  focusHiddenPrevious(t, true);
  end(previous);
}

int onRepaint(VokElement* e, double, double) {
  if (VokTreeData* t = dataOf(e)) repaint(t);
  return VOK_DEFAULT;
}

int onScroll(VokElement* e, int, float, float) {
  VokTreeData* t = dataOf(e);
  if (!t) return VOK_DEFAULT;
  finishRename(t);
  RzCanvas* previous;
  if (begin(t, &previous)) {
    if (const char* font = VokGetAttribute(t->element, "FONT")) rzNativeFont(font);
    drawRows(t);
    rzFlush();
  }
  focusHiddenPrevious(t, false);
  end(previous);
  return VOK_DEFAULT;
}

void scrollRowDown(VokTreeData* t) {
  if (t->focusRow < 27)
    setReal(t->element, "POSY",
            attrReal(t->element, "POSY", 0) + attrFraction(t->element, "DY") / rows(t));
}
void scrollRowUp(VokTreeData* t) {
  if (t->focusRow > t->bottom - 36)
    setReal(t->element, "POSY",
            attrReal(t->element, "POSY", 0) - attrFraction(t->element, "DY") / rows(t));
}
void scrollPageUp(VokTreeData* t) {
  const double v = attrReal(t->element, "POSY", 0) - attrFraction(t->element, "DY");
  setReal(t->element, "POSY", v > 0 ? v : 0);
}
void scrollPageDown(VokTreeData* t) {
  const double dy = attrFraction(t->element, "DY");
  const double v = attrReal(t->element, "POSY", 0) + dy;
  setReal(t->element, "POSY", v < 1 - dy ? v : 1 - dy);
}
void scrollBottom(VokTreeData* t) {
  setReal(t->element, "POSY", 1 - attrFraction(t->element, "DY"));
}
void scrollTop(VokTreeData* t) {
  VokSetAttribute(t->element, "POSY", "0.0");
}
void focusIntoView(VokTreeData* t) {
  refresh(t);
  if (t->shown <= 0) return;
  // The focus's row among the shown nodes: with collapsed branches above
  // it, its id would place it too low.
  const int rank = (int)(std::lower_bound(t->shownIds.begin(), t->shownIds.end(), t->focus) -
                         t->shownIds.begin());
  if (t->focusRow > t->bottom)
    setReal(t->element, "POSY", (double)rank / t->shown);
  else if (t->focusRow < 0)
    setReal(t->element, "POSY", (rank - (rows(t) - 1)) / t->shown);
}

} // namespace voktree
