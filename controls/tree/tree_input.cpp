// The tree's mouse, drag and drop, renaming and keys. The drag remembers
// the tree it started in and follows its node through additions and
// deletions, so a drop never reports a node that is gone.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/internal.h"
#include "controls/tree/tree.h"
#include "platform/user.h"
#include "toolkit/vok_keys.h"

namespace voktree {

// Turns mouse, text-field and key events on a tree into focus moves, marks, drags, renames and
// callbacks. A mouse position is first taken back to the unscrolled layout, where row k (from 1)
// of the shown nodes lies at bottom - 18 k, and is then tested against the zones of each shown
// node. The rename field is a single control that always edits the focus, so an open rename must
// be finished before the focus moves. The two flags here tell the code behind command() which
// modifier is in force; clicks and keys set them before their first command.
int ctrlActive = 0, shiftActive = 0;

namespace {

typedef int (*VokDragDropCb)(VokElement*, int, int, int, int);
typedef int (*VokRightClickCb)(VokElement*, int, char*);
typedef int (*VokRenameCb)(VokElement*, int, char*);

// One record serves all trees. The tree pointer is only compared, never followed, so it is enough
// that dragForget clears it.
struct Drag {
  // Set by a press on a name and held until the release; while it is set, onButton does not treat
  // a release as a plain click.
  int pending = 0;
  // Set with pending, but dropped at the first real move, so the cursor is changed once per drag.
  int cursorPending = 0;
  int id = -1;
  int x = 0, y = 0;
  VokTreeData* tree = nullptr;
} drag;

// The pointer in the layout without scrolling (y upwards).
void unscroll(VokTreeData* t, int px, int py, int* lx, int* ly) {
  VokElement* e = t->element;
  const int x0 = (int)(2 - (t->right - 20) * attrReal(e, "POSX", 0) / attrFraction(e, "DX"));
  // The inverse of the vertical shift in drawRows, with the same truncation; change both together.
  // With POSY 0.25, DY 0.5 and a bottom of 200 the rows are drawn 100 pixels higher, so 100 is
  // taken off the pointer.
  const int offset = (int)(attrReal(e, "POSY", 0) / attrFraction(e, "DY") * t->bottom);
  *lx = px - x0;
  *ly = (t->bottom - py) - offset + 1;
}

// Both edges count, so a box of width 16 takes 17 pixel positions.
bool inside(int px, int py, int bx, int by, int w, int h) {
  return bx <= px && px <= bx + w && by <= py && py <= by + h;
}

// Measured with the tree's own buffer active, then the caller's canvas is put back. A node without
// a name has width 0.
int nameWidth(VokTreeData* t, const VokTreeNode* n) {
  if (!n->name) return 0;
  int w = 0, h = 0;
  RzCanvas* previous = rzActiveCanvas();
  if (t->buffer && previous != t->buffer) rzActivate(t->buffer);
  rzTextSize(n->name, &w, &h);
  if (previous && rzActiveCanvas() != previous) rzActivate(previous);
  return w;
}

// Bits, so that one pointer position can be in several zones and a caller can ask for a
// combination.
enum Zone { kPicture = 1, kBox = 2, kName = 4 };

// (x, y) is the lower left corner of the node's picture in the unscrolled layout.
int zones(VokTreeData* t, int i, int x, int y, int px, int py) {
  const VokTreeNode* n = t->nodes[i];
  int z = 0;
  if (inside(px, py, x, y, 16, 16)) z |= kPicture;
  // The root is left out because drawRows gives it no box.
  if (n->kind == 0 && i > 0 && inside(px, py, x - 17, y + 3, 9, 9)) z |= kBox;
  // The 10 extra pixels reach the right edge of the box that drawRows paints behind a marked name,
  // x + width + 26.
  if (n->name && inside(px, py, x + 16, y - 1, nameWidth(t, n) + 10, 16)) z |= kName;
  return z;
}

// The first shown node with one of the zones under the pointer; -1 none.
int hit(VokTreeData* t, int px, int py, int wanted, int* x = nullptr, int* y = nullptr) {
  refresh(t);
  int lx, ly;
  unscroll(t, px, py, &lx, &ly);
  // Counts shown nodes, not ids: nodes in a collapsed branch take no row. With a bottom of 180 the
  // third shown node is at 180 - 54 = 126, whatever its id.
  int k = 0;
  for (int i = 0; i < (int)t->nodes.size(); i++) {
    const VokTreeNode* n = t->nodes[i];
    if (!n->visible) continue;
    k++;
    const int nx = 20 * n->depth + 2, ny = t->bottom - 18 * k;
    if (zones(t, i, nx, ny, lx, ly) & wanted) {
      if (x) *x = nx;
      if (y) *y = ny;
      return i;
    }
  }
  return -1;
}

// Walks to the first shown node under the pointer, then applies the selection. Opening or closing
// a branch leaves early and skips the selection part.
void click(VokTreeData* t, int px, int py, int shift, int ctrl, int dbl) {
  ctrlActive = ctrl;
  shiftActive = shift;
  refresh(t);
  int lx, ly;
  unscroll(t, px, py, &lx, &ly);
  int stopped = -1;
  bool hitNode = false;
  int k = 0;
  for (int i = 0; i < (int)t->nodes.size(); i++) {
    VokTreeNode* n = t->nodes[i];
    if (!n->visible) continue;
    k++;
    const int x = 20 * n->depth + 2, y = t->bottom - 18 * k;
    const int z = zones(t, i, x, y, lx, ly);
    bool marked = false;
    if (n->kind == 0) {
      if (z & kPicture) marked = true;
      if ((z & kBox) || (dbl && (z & kPicture))) {
        if (n->collapsed) {
          setState(t, i, "EXPANDED");
        } else {
          setState(t, i, "COLLAPSED");
          refresh(t);
          // The focus may have been inside the branch just closed. It steps back until it is on a
          // shown node; the test against 0 ends the loop at the root.
          while (!t->nodes[t->focus]->visible && t->focus > 0)
            command(t, "PREVIOUS", true);
        }
        repaint(t);
        return;
      }
    } else {
      if (z & kPicture) {
        marked = true;
        if (dbl) {
          if (VokFunction f = vokctlCallback(t->element, "EXECUTELEAF_CB"))
            vokFnAs<VokIntCb>(f)(t->element, t->focus);
          hitNode = true;
          stopped = i;
          break;
        }
      }
    }
    if (z & kName) {
      marked = true;
      if (dbl) {
        if (vokIsExactlyYes(VokGetAttributeInherited(t->element, "SHOWRENAME"))) {
          showRename(t, nameWidth(t, n), x, y);
        } else if (VokFunction f = vokctlCallback(t->element, "RENAMENODE_CB")) {
          const VokTreeNode* fn = t->nodes[t->focus];
          // The callback takes a writable char*, so it gets a copy; what it writes there does not
          // reach the node.
          std::string name = fn->name ? fn->name : "";
          vokFnAs<VokRenameCb>(f)(t->element, t->focus, name.data());
        }
        hitNode = true;
        stopped = i;
        break;
      }
    }
    if (marked) {
      hitNode = true;
      t->focus = i;
      stopped = i;
      break;
    }
  }
  // Also reached when no node was hit, so a plain click on empty space clears the marks.
  if (!ctrlActive && !shiftActive) command(t, "CLEARALL", true);
  // A callback or command above may have removed nodes, so the index is checked again before use,
  // and once more after selectionCb.
  if (stopped >= 0 && stopped < (int)t->nodes.size()) {
    if (ctrlActive) {
      char v[24];
      // Gives INVERT7 for focus 7; 24 characters hold any int.
      snprintf(v, sizeof v, "INVERT%d", t->focus);
      command(t, v, true);
    } else if (hitNode && !t->nodes[stopped]->marked) {
      // VOK_IGNORE from the selection callback keeps the node unmarked.
      if (selectionCb(t, stopped, 1) != VOK_IGNORE && stopped < (int)t->nodes.size())
        t->nodes[stopped]->marked = 1;
    }
    if (shiftActive)
      command(t, "BLOCK", true);
    else
      t->anchor = t->focus;
  }
  repaint(t);
}

// Only a name starts a drag. The flags are cleared first, so a press elsewhere leaves nothing
// pending and its release becomes a click.
void startDrag(VokTreeData* t, int x, int y) {
  drag.pending = drag.cursorPending = 0;
  const int i = hit(t, x, y, kName);
  if (i < 0) return;
  drag.pending = drag.cursorPending = 1;
  drag.id = i;
  drag.tree = t;
  drag.x = x;
  drag.y = y;
}

// Reports a drop only on the name of another node. The flags and the cursor are reset before the
// callback runs, whatever the target.
void drop(VokTreeData* t, int x, int y, int shift, int ctrl) {
  const int target = hit(t, x, y, kName);
  drag.pending = 0;
  drag.cursorPending = 0;
  VokSetAttribute(t->element, "CURSOR", "ARROW");
  if (target >= 0 && drag.id >= 0 && target != drag.id)
    if (VokFunction f = vokctlCallback(t->element, "DRAGDROP_CB"))
      vokFnAs<VokDragDropCb>(f)(t->element, drag.id, target, shift, ctrl);
}

void rightClick(VokTreeData* t, int x, int y, char* status) {
  int i = hit(t, x, y, kPicture | kBox | kName);
  // Away from every node the callback is told the focus instead.
  if (i < 0) i = t->focus;
  if (VokFunction f = vokctlCallback(t->element, "RIGHTCLICK_CB"))
    vokFnAs<VokRightClickCb>(f)(t->element, i, status);
}

// -1 when nothing changed, -2 when the name was taken.
int rename(VokTreeData* t, const char* newName) {
  if (t->focus < 0 || t->focus >= (int)t->nodes.size()) return VOK_IGNORE;
  VokFunction f = vokctlCallback(t->element, "RENAME_CB");
  if (!f) return VOK_IGNORE;
  // The callback may edit this copy in place, within its length, and the edited text becomes the
  // name.
  std::string copy = newName ? newName : "";
  // Kept because the callback may move the focus; the name must go to the node the callback was
  // asked about.
  const int focus = t->focus;
  // A refusal leaves the name alone but still returns VOK_DEFAULT, which makes onText close the
  // field.
  if (vokFnAs<VokRenameCb>(f)(t->element, focus, copy.data()) != VOK_DEFAULT) return VOK_DEFAULT;
  char name[32];
  snprintf(name, sizeof name, "NAME%d", focus);
  VokSetAttributeCopy(t->element, name, copy.c_str());
  VokSetAttribute(t->element, "REDRAW", "YES");
  return VOK_DEFAULT;
}

void hideField(VokTreeData* t) {
  showField(t, false);
}

bool fieldShown(VokTreeData* t) {
  return t->renameField && t->renaming;
}

VokTreeData* treeOfField(VokElement* field) {
  auto* e = (VokElement*)(void*)VokGetAttributeLocal(field, "_TREE_OF_FIELD");
  return dataOf(e);
}

// A move with a focus command, as the keys make it.
int move(VokTreeData* t, const char* how) {
  command(t, how, true);
  // With a modifier the anchor stays where it was, so a block can grow from it.
  if (!ctrlActive && !shiftActive) t->anchor = t->focus;
  repaint(t);
  return VOK_IGNORE;
}

int handleKey(VokTreeData* t, int key) {
  // Clears what an earlier click or key left behind; the modified keys below set their flag again.
  ctrlActive = shiftActive = 0;
  VokElement* e = t->element;
  // The focus must be the id of an existing node here.
  VokTreeNode* focus = t->nodes[t->focus];
  switch (key) {
  case K_CR:
    if (focus->kind == 0) {
      setState(t, t->focus, focus->collapsed ? "EXPANDED" : "COLLAPSED");
      repaint(t);
    } else if (VokFunction f = vokctlCallback(e, "EXECUTELEAF_CB")) {
      vokFnAs<VokIntCb>(f)(e, t->focus);
    }
    return VOK_IGNORE;
  case K_F2: {
    if (vokIsExactlyYes(VokGetAttributeInherited(e, "SHOWRENAME"))) {
      refresh(t);
      // Finds the focus's row as click does. With a bottom of 200 and three shown nodes before the
      // focus, y is 200 - 54 - 18 = 128.
      int y = t->bottom;
      for (int i = 0; i < t->focus; i++)
        if (t->nodes[i]->visible) y -= 18;
      y -= 18;
      showRename(t, nameWidth(t, focus), 20 * focus->depth + 2, y);
    } else if (VokFunction f = vokctlCallback(e, "RENAMENODE_CB")) {
      std::string name = focus->name ? focus->name : "";
      vokFnAs<VokRenameCb>(f)(e, t->focus, name.data());
    }
    return VOK_IGNORE;
  }
  case K_LEFT:
    setState(t, t->focus, "COLLAPSED");
    repaint(t);
    return VOK_IGNORE;
  case K_RIGHT:
    setState(t, t->focus, "EXPANDED");
    repaint(t);
    return VOK_IGNORE;
  case K_cSP:
    if (t->ctrlEnabled) {
      ctrlActive = 1;
      command(t, "INVERT", true);
      t->anchor = t->focus;
      repaint(t);
    }
    return VOK_IGNORE;
  default: break;
  }
  struct Row {
    int plain, control, shift;
    const char* how;
  };
  static const Row kMoves[] = {
      {K_HOME, K_cHOME, K_sHOME, "ROOT"}, {K_UP, K_cUP, K_sUP, "PREVIOUS"},
      {K_PGUP, K_cPGUP, K_sPGUP, "PGUP"}, {K_END, K_cEND, K_sEND, "LAST"},
      {K_DOWN, K_cDOWN, K_sDOWN, "NEXT"}, {K_PGDN, K_cPGDN, K_sPGDN, "PGDN"}};
  for (const Row& r : kMoves) {
    if (key == r.plain) return move(t, r.how);
    if (key == r.control) {
      // A modified key that the tree has switched off is swallowed, not passed on.
      if (!t->ctrlEnabled) return VOK_IGNORE;
      ctrlActive = 1;
      return move(t, r.how);
    }
    if (key == r.shift) {
      if (!t->shiftEnabled) return VOK_IGNORE;
      shiftActive = 1;
      return move(t, r.how);
    }
  }
  return VOK_PASS_ON;
}

} // namespace

void dragForget(VokTreeData* t) {
  if (drag.tree == t) {
    drag.tree = nullptr;
    drag.pending = drag.cursorPending = 0;
    drag.id = -1;
  }
}
// Nodes first to first + count - 1 are gone. With first 3 and count 2, a dragged node 4 ends the
// drag and a dragged node 7 becomes 5.
void dragRemoved(VokTreeData* t, int first, int count) {
  if (drag.tree != t || drag.id < first) return;
  if (drag.id < first + count)
    dragForget(t);
  else
    drag.id -= count;
}
// A node inserted at the dragged node's own id pushes it down as well, hence >=.
void dragInserted(VokTreeData* t, int at) {
  if (drag.tree == t && drag.id >= at) drag.id++;
}

void showField(VokTreeData* t, bool shown) {
  if (!t->renameField) return;
  // Set before the window is touched: hiding a window with the focus can raise a kill-focus, and
  // finishRename must then find the rename already over.
  t->renaming = shown;
  if (HWND w = static_cast<HWND>(vokctlWindowOf(t->renameField))) {
    EnableWindow(w, shown);
    ShowWindow(w, shown ? SW_SHOW : SW_HIDE);
  }
}

// (x, y) is the row in the layout without scrolling; the field goes on the
// row as drawn, shifted as the drawing shifts it, or in a scrolled tree it
// would open off its row, even outside the canvas.
void showRename(VokTreeData* t, int nw, int x, int y) {
  VokElement* field = t->renameField;
  if (!field) return;
  {
    VokElement* e = t->element;
    const int top = (int)((attrReal(e, "POSY", 0) / attrFraction(e, "DY") + 1) * t->bottom);
    const int x0 = (int)(2 - (t->right - 20) * attrReal(e, "POSX", 0) / attrFraction(e, "DX"));
    // x already holds the unscrolled margin of 2, which x0 contains too.
    x += x0 - 2;
    y += top - t->bottom;
  }
  int width = nw + 42;
  // Cuts the field at the tree's right edge. With right 200, x 122 and a name 60 wide, the 102
  // becomes 62, and the field runs from 138 to 200.
  if (t->right < x + nw + 58) width = t->right - x - 16;
  // A deep node in a narrow tree still gets a field one character wide.
  if (width < 8) width = 8;
  if (VokFunction f = vokctlCallback(t->element, "SHOWRENAME_CB"))
    if (vokFnAs<VokIntCb>(f)(t->element, t->focus) == VOK_IGNORE) return;
  // Fetched after the callback, which may have changed the nodes.
  const VokTreeNode* focus = t->nodes[t->focus];
  VokSetAttributeCopy(field, "VALUE", focus->name ? focus->name : "");
  if (const char* font = VokGetAttribute(t->element, "FONT"))
    VokSetAttributeCopy(field, "FONT", font);
  char text[48];
  snprintf(text, sizeof text, "%dx%d", width, 18);
  VokSetAttributeCopy(field, "RASTERSIZE", text);
  vokElementSetX(field, x + 16);
  // Rows count upwards, the field's position downwards: the top row, y = bottom - 18, gives 2.
  vokElementSetY(field, t->bottom - y - 16);
  int cw = 0, ch = 0;
  VokCharSize(field, &cw, &ch);
  if (cw > 0 && ch > 0) {
    // SIZE is in quarters of a character's width and eighths of its height: 80 pixels at a
    // character width of 8 give 40.
    snprintf(text, sizeof text, "%dx%d", width * 4 / cw, 18 * 8 / ch);
    VokSetAttributeCopy(field, "SIZE", text);
  }
  // Sized directly: the layout would give a text that does not expand its
  // natural size, which the field never had.
  vokElementSetCurrentWidth(field, width);
  vokElementSetCurrentHeight(field, 18);
  VokApplyPositions(field);
  showField(t, true);
  // Comes after showField, since a disabled window cannot take the focus.
  VokSetFocus(field);
}

void finishRename(VokTreeData* t) {
  if (!fieldShown(t)) return;
  const char* v = VokGetAttribute(t->renameField, "VALUE");
  std::string copy = v ? v : "";
  // Hidden first: the rename may move the focus, which would finish again.
  hideField(t);
  rename(t, copy.c_str());
}

int onText(VokElement* field, int key, char* text) {
  VokTreeData* t = treeOfField(field);
  if (!t || !fieldShown(t)) return VOK_DEFAULT;
  // Hidden before the focus moves, so the kill-focus that follows does not store the text that
  // Escape discards.
  if (key == K_ESC) {
    hideField(t);
    VokSetFocus(t->element);
  } else if (key == K_CR) {
    std::string copy = text ? text : "";
    // Without a RENAME_CB nothing can be renamed, and the field stays open.
    if (rename(t, copy.c_str()) != VOK_IGNORE) {
      hideField(t);
      VokSetFocus(t->element);
    }
  }
  return VOK_DEFAULT;
}

// KILLFOCUS_CB gets a second argument, always 0.
int onTextKillFocus(VokElement* field, int) {
  // Leaving the field accepts its text, as Enter does.
  if (VokTreeData* t = treeOfField(field)) finishRename(t);
  return VOK_DEFAULT;
}

int onButton(VokElement* e, int button, int pressed, int x, int y, char* status) {
  VokTreeData* t = dataOf(e);
  if (!t) return VOK_DEFAULT;
  RzCanvas* previous = rzActiveCanvas();
  if (t->buffer) rzActivate(t->buffer);
  const size_t len = status ? strlen(status) : 0;
  // The status text has fixed places: S at 0 for shift, C at 1 for control, D at 5 for a double
  // click. The length is tested first, so a short or null text counts as none.
  const int dbl = len > 5 && status[5] == 'D';
  const int s = len > 0 && status[0] == 'S', c = len > 1 && status[1] == 'C';
  const int shift = t->shiftEnabled && s, ctrl = t->ctrlEnabled && c;
  // Must come before click, which moves the focus that the rename applies to.
  if (pressed) finishRename(t);
  if (button == '1') {
    // drop clears pending, so the next test succeeds and the release also counts as a click. That
    // is how a name is selected when dragging is enabled.
    if (!pressed && drag.pending) drop(t, x, y, shift, ctrl);
    if ((!pressed || dbl) && !drag.pending)
      click(t, x, y, shift, ctrl, dbl);
    else if (pressed && !dbl && vokIsExactlyYes(VokGetAttributeInherited(e, "SHOWDRAGDROP")))
      startDrag(t, x, y);
  } else if (button == '3' && !pressed) {
    rightClick(t, x, y, status);
  }
  if (previous && rzActiveCanvas() != previous) rzActivate(previous);
  return VOK_DEFAULT;
}

int onMotion(VokElement* e, int x, int y, char*) {
  if (!dataOf(e)) return VOK_DEFAULT;
  // A press and release on the same spot never shows the drag cursor.
  if (drag.cursorPending && (x != drag.x || y != drag.y)) {
    drag.cursorPending = 0;
    VokSetAttribute(e, "CURSOR", "treeDragCursor");
  }
  return VOK_DEFAULT;
}

int onKey(VokElement* e, int key) {
  VokTreeData* t = dataOf(e);
  if (!t) return VOK_DEFAULT;
  RzCanvas* previous = rzActiveCanvas();
  if (const char* app = VokGetAttribute(e, "VOK_TREE_APP_K_ANY")) {
    if (VokFunction f = VokFindFunction(app)) {
      const int r = vokFnAs<VokIntCb>(f)(e, key);
      if (r == VOK_PASS_ON || r == VOK_CLOSE || r == VOK_IGNORE) return r;
      // Any other answer replaces the key, so the application can map one key to another.
      if (r != VOK_DEFAULT) key = r;
    }
  }
  const int result = handleKey(t, key);
  if (previous && rzActiveCanvas() != previous) rzActivate(previous);
  return result;
}

} // namespace voktree
