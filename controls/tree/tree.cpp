// The tree's class, its node list, the focus commands and marks. Ids are
// read with range checks, so an id past the list or beyond int names no
// node.
#include "controls/tree/tree.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "bivista/reason.h"
#include "controls/internal.h"
#include "graphics/rz.h"
#include "platform/user.h"
#include "toolkit/vok_class.h"

namespace voktree {

namespace {
// Keeps a tree as one flat vector of nodes whose depths give parents and children, and carries the
// element from create to destroy. The record hangs on the element under kData, and dataOf gets it
// back for callbacks. addNode, removeRange and setState mark the derived tables stale; refresh
// rebuilds them, so code that reads visible or shownIds has to call it first. command turns focus
// words and ids into moves of the focus plus marks, and setValue wraps it with the Control and
// Shift rules. Ids are positions, so inserts and removals shift focus and anchor.
const char* const kData = "TREE_DATA";
typedef int (*VokSelectionCb)(VokElement*, int, int);

bool startsWith(const char* s, const char* prefix) {
  return strncmp(s, prefix, strlen(prefix)) == 0;
}

void freeNode(VokTreeNode* n) {
  if (!n) return;
  free(n->name);
  delete n->picture;
  delete n->openPicture;
  delete n;
}

VokTreeNode* newNode(int kind, int depth, int collapsed) {
  auto* n = new (std::nothrow) VokTreeNode{};
  if (!n) return nullptr;
  n->kind = kind;
  n->depth = depth;
  n->collapsed = collapsed;
  n->visible = 1;
  return n;
}

int count(VokTreeData* t) {
  return (int)t->nodes.size();
}
} // namespace

VokTreeData* dataOf(VokElement* e) {
  return e ? (VokTreeData*)(void*)VokGetAttributeLocal(e, kData) : nullptr;
}

int lookup(VokTreeData* t, const char* id) {
  if (!id || !*id) return t->focus;
  errno = 0;
  char* end = nullptr;
  const long v = strtol(id, &end, 10);
  // end == id means no digits at all. Text after the number is let through: with enough nodes "7x"
  // names node 7, while "x7" and "-1" give -1.
  if (end == id || errno == ERANGE || v < 0 || v >= (long)t->nodes.size()) return -1;
  return (int)v;
}

void changed(VokTreeData* t) {
  t->stale = true;
}

void refresh(VokTreeData* t) {
  if (!t->stale) return;
  const int n = count(t);
  int h = 0;
  bool shown = true;
  // The root's depth is 0, which h also uses for "no collapsed branch", so a collapsed root needs
  // a flag of its own.
  const bool rootCollapsed = n > 0 && t->nodes[0]->collapsed;
  t->shown = 0;
  t->shownDepth = 0;
  t->shownIds.clear();
  for (int i = 0; i < n; i++) {
    VokTreeNode* node = t->nodes[i];
    // h is the depth of the collapsed branch being skipped, 0 for none; a node no deeper than it
    // ends the skip. With depths 0, 1, 2, 1 and node 1 collapsed, h becomes 1 at node 1, node 2 is
    // hidden, and node 3 sets h back to 0 and shows again.
    if (h >= node->depth) {
      h = 0;
      shown = true;
    }
    if (h == 0 && shown && node->collapsed) h = node->depth;
    node->visible = shown;
    if (shown) {
      t->shownIds.push_back(i);
      if (node->depth > t->shownDepth) t->shownDepth = node->depth;
    }
    // shown drops only after the node itself is recorded: the collapsed branch stays in view and
    // its descendants go.
    if (rootCollapsed || h != 0) shown = false;
  }
  t->shown = (int)t->shownIds.size();
  // For each node the next node of smaller depth: walking these from a node
  // finds the later sibling of any of its ancestors in depth steps.
  t->shallower.assign(n, n);
  // The stack holds candidates from the right, the nearest on top; those as deep or deeper are
  // dropped, since this node is nearer and no deeper. Depths 0, 1, 2, 1 give 4, 4, 3, 4, where 4
  // is the list's size and means none.
  std::vector<int> stack;
  for (int i = n - 1; i >= 0; i--) {
    const int d = t->nodes[i]->depth;
    while (!stack.empty() && t->nodes[stack.back()]->depth >= d)
      stack.pop_back();
    t->shallower[i] = stack.empty() ? n : stack.back();
    stack.push_back(i);
  }
  t->stale = false;
}

int selectionCb(VokTreeData* t, int id, int status) {
  VokFunction f = vokctlCallback(t->element, "SELECTION_CB");
  if (!f) return VOK_DEFAULT;
  return vokFnAs<VokSelectionCb>(f)(t->element, id, status);
}

namespace {
// A callback may change the list under us: every loop re-reads its size.
void markChange(VokTreeData* t, int i, int mark, bool notify) {
  if (i < 0 || i >= count(t)) return;
  // VOK_IGNORE keeps the old mark. The index is checked again after the call, as the node may be
  // gone by then.
  if (notify && selectionCb(t, i, mark) == VOK_IGNORE) return;
  if (i < count(t)) t->nodes[i]->marked = mark;
}

void clearAll(VokTreeData* t, bool notify) {
  for (int i = 0; i < count(t); i++)
    if (t->nodes[i]->marked) markChange(t, i, 0, notify);
}
void markAll(VokTreeData* t, bool notify) {
  for (int i = 0; i < count(t); i++)
    if (!t->nodes[i]->marked) markChange(t, i, 1, notify);
}
void invertAll(VokTreeData* t, bool notify) {
  for (int i = 0; i < count(t); i++)
    markChange(t, i, !t->nodes[i]->marked, notify);
}

void selectNode(VokTreeData* t, int i, bool notify) {
  // While Control is active a focus move leaves the marks alone, so the focus can travel through a
  // set of marked nodes.
  if (ctrlActive) return;
  if (!shiftActive) clearAll(t, notify);
  if (i < 0 || i >= count(t)) return;
  if (notify && selectionCb(t, i, 1) == VOK_IGNORE) return;
  if (i < count(t)) t->nodes[i]->marked = 1;
}

int rowsPerPage(VokTreeData* t) {
  return t->bottom / 18;
}
} // namespace

int command(VokTreeData* t, const char* v, bool notify) {
  if (!v) return 1;
  // The moves below test visible, which is out of date after an edit until refresh has run.
  refresh(t);
  const int n = count(t);
  if (strcmp(v, "ROOT") == 0) {
    t->focus = 0;
    VokSetAttribute(t->element, "POSY", "0.0");
    selectNode(t, 0, notify);
  } else if (strcmp(v, "LAST") == 0) {
    t->focus = n - 1;
    scrollBottom(t);
    selectNode(t, t->focus, notify);
  } else if (strcmp(v, "PGUP") == 0 || strcmp(v, "PGDN") == 0) {
    // rows counts shown nodes only, starting with the focus itself. With all nodes shown, focus 20
    // and 11 rows, PGUP stops at 9 and PGDN at 31; the ends of the list cut either short.
    int rows = rowsPerPage(t), i = t->focus;
    if (v[2] == 'U') {
      while (i >= 0 && i < n && rows > 0 && i > 0) {
        if (t->nodes[i]->visible) rows--;
        i--;
      }
    } else {
      while (i < n && rows > 0) {
        if (t->nodes[i]->visible) rows--;
        i++;
      }
      if (i >= n) {
        i--;
      } else {
        while (i < n && !t->nodes[i]->visible)
          i++;
        if (i >= n) i--;
      }
    }
    char id[16];
    snprintf(id, sizeof id, "%d", i);
    command(t, id, notify);
    if (v[2] == 'U')
      scrollPageUp(t);
    else
      scrollPageDown(t);
    focusIntoView(t);
  } else if (strcmp(v, "NEXT") == 0) {
    int j = t->focus + 1;
    while (j < n && !t->nodes[j]->visible)
      j++;
    if (j >= n) {
      scrollBottom(t);
    } else {
      t->focus = j;
      scrollRowDown(t);
      if (j == n - 1) scrollBottom(t);
      focusIntoView(t);
      repaint(t);
      selectNode(t, j, notify);
    }
  } else if (strcmp(v, "PREVIOUS") == 0) {
    int j = t->focus - 1;
    while (j >= 0 && !t->nodes[j]->visible)
      j--;
    if (j < 0) {
      scrollTop(t);
    } else {
      t->focus = j;
      selectNode(t, j, notify);
      scrollRowUp(t);
      if (j == 0) scrollTop(t);
      focusIntoView(t);
      repaint(t);
    }
  } else if (strcmp(v, "BLOCK") == 0) {
    // The anchor may lie on either side of the focus, and both ends are included: anchor 6 and
    // focus 2 mark 2 to 6, nodes in collapsed branches too.
    const int a = t->anchor < t->focus ? t->anchor : t->focus;
    const int b = t->anchor < t->focus ? t->focus : t->anchor;
    for (int i = a; i <= b && i < count(t); i++)
      if (!t->nodes[i]->marked) markChange(t, i, 1, true);
  } else if (strcmp(v, "CLEARALL") == 0) {
    clearAll(t, notify);
  } else if (strcmp(v, "MARKALL") == 0) {
    markAll(t, notify);
  } else if (strcmp(v, "INVERTALL") == 0) {
    invertAll(t, notify);
  } else if (startsWith(v, "INVERT")) {
    // INVERTALL has to be tested before this prefix, or its tail "ALL" would be read as an id and
    // name no node. INVERT4 flips node 4, a bare INVERT the focus; the focus does not move.
    const int i = lookup(t, v + 6);
    if (i >= 0) markChange(t, i, !t->nodes[i]->marked, notify);
  } else {
    const int i = lookup(t, v);
    if (i >= 0) {
      t->focus = i;
      selectNode(t, i, notify);
    }
  }
  return t->focus >= 0 && t->focus < count(t);
}

void setValue(VokTreeData* t, const char* value) {
  if (!value) return;
  // INVERT and INVERTALL need the existing marks to flip, so they are spared the clearing.
  if (!ctrlActive && !startsWith(value, "INVERT")) clearAll(t, false);
  command(t, value, false);
  // BLOCK runs last because it reaches to the focus the command has just set. After CLEARALL it
  // would mark the range again.
  if (shiftActive && strcmp(value, "CLEARALL") != 0) command(t, "BLOCK", false);
}

int setState(VokTreeData* t, int i, const char* state) {
  if (i < 0 || i >= count(t) || !state) return 0;
  VokTreeNode* node = t->nodes[i];
  const bool collapse = strcmp(state, "COLLAPSED") == 0;
  if (!collapse && strcmp(state, "EXPANDED") != 0) return 0;
  // Only a branch that really changes asks the application, and an answer other than VOK_DEFAULT
  // keeps the old state.
  if (node->kind == 0 && node->collapsed != (int)collapse) {
    if (VokFunction f = vokctlCallback(t->element, collapse ? "BRANCHCLOSE_CB" : "BRANCHOPEN_CB"))
      if (vokFnAs<VokIntCb>(f)(t->element, i) != VOK_DEFAULT) return 0;
  }
  // The callback may have removed the node.
  if (i >= count(t) || t->nodes[i] != node) return 0;
  node->collapsed = collapse;
  // Visibility is rebuilt when next read, so opening many branches in a row
  // walks the list once.
  changed(t);
  return 1;
}

void loadPicture(VokTreeData* t, VokTreePicture* target, const char* imageName, bool* ok) {
  *ok = false;
  VokElement* image = imageName ? VokFindByName(imageName) : nullptr;
  if (!image || strcmp(VokClassNameOf(image), "image") != 0) return;
  if (VokGetAttributeInt(image, "WIDTH") != 16 || VokGetAttributeInt(image, "HEIGHT") != 16) return;
  const auto* pixels = (const unsigned char*)vokElementData(image);
  if (!pixels || vokElementDataSize(image) < 256) return;
  // The image's rows are copied in reverse, row 15 of the source to row 0, to match the
  // bottom-first order of index.
  for (int r = 0; r < 16; r++)
    memcpy(target->index + r * 16, pixels + (15 - r) * 16, 16);
  bool seen[256] = {};
  for (unsigned char i : target->index)
    seen[i] = true;
  for (int i = 0; i < 256; i++) {
    target->colours[i] = target->marked[i] = 0;
    if (!seen[i]) continue;
    char index[12];
    snprintf(index, sizeof index, "%d", i);
    const char* text = VokGetAttribute(image, index);
    if (text && strcmp(text, "BGCOLOR") == 0) text = vokdrawBgColor(t->element);
    unsigned r = 0, g = 0, b = 0;
    if (text) VokParseColor(text, &r, &g, &b);
    target->colours[i] = rzEncodeColor((int)r, (int)g, (int)b);
    // The marked palette forces blue to 255, so 200 100 50 becomes 200 100 255; entry 1 keeps its
    // colour.
    target->marked[i] = i == 1 ? target->colours[i] : rzEncodeColor((int)r, (int)g, 255);
  }
  *ok = true;
}

// ---- Adding and deleting ----
void addNode(VokTreeData* t, const char* id, int kind, const char* name) {
  const int ref = lookup(t, id);
  if (ref < 0) return;
  const VokTreeNode* r = t->nodes[ref];
  // After a branch the node becomes its first child, after a leaf its next sibling. Adding at node
  // 3, a branch of depth 1, puts the new node at 4 with depth 2.
  VokTreeNode* node = newNode(kind, r->kind == 0 ? r->depth + 1 : r->depth, !t->addExpanded);
  if (!node) return;
  try {
    t->nodes.insert(t->nodes.begin() + ref + 1, node);
  } catch (...) {
    freeNode(node);
    return;
  }
  if (name && *name) node->name = strdup(name);
  // Positions after ref move up by one; without this, focus and anchor would name the node before
  // theirs. ref itself does not move.
  if (t->focus > ref) t->focus++;
  if (t->anchor > ref) t->anchor++;
  dragInserted(t, ref + 1);
  changed(t);
}

namespace {

// End of the subtree of node i (exclusive).
int subtreeEnd(VokTreeData* t, int i) {
  const int n = count(t), d = t->nodes[i]->depth;
  int j = i + 1;
  // Descendants follow their branch directly, so the first node of the same or smaller depth ends
  // the subtree. For depths 0, 1, 2, 2, 1 the end for node 1 is 4.
  while (j < n && t->nodes[j]->depth > d)
    j++;
  return j;
}

// Removes nodes first..last-1 (never the root); focus and anchor inside the
// range move to the node before it.
void removeRange(VokTreeData* t, int first, int last) {
  if (first < 1) first = 1;
  if (last <= first) return;
  const bool focusGone = t->focus >= first && t->focus < last;
  // A rename under way names the focus: the node it was for is gone.
  if (focusGone && t->renaming) showField(t, false);
  for (int i = first; i < last; i++)
    freeNode(t->nodes[i]);
  t->nodes.erase(t->nodes.begin() + first, t->nodes.begin() + last);
  const int removed = last - first;
  // Removing 3 and 4 (first 3, last 5) turns a focus of 7 into 5 and one of 4 into 2.
  for (int* p : {&t->focus, &t->anchor}) {
    if (*p >= last)
      *p -= removed;
    else if (*p >= first)
      *p = first - 1;
  }
  dragRemoved(t, first, removed);
  changed(t);
}

} // namespace

void delNode(VokTreeData* t, const char* id, const char* how) {
  const int i = lookup(t, id);
  if (i < 0 || !how) return;
  if (strcmp(how, "SELECTED") == 0) {
    if (i == 0) return;
    removeRange(t, i, t->nodes[i]->kind == 0 ? subtreeEnd(t, i) : i + 1);
  } else if (strcmp(how, "CHILDREN") == 0) {
    if (t->nodes[i]->kind == 0) removeRange(t, i + 1, subtreeEnd(t, i));
  } else if (strcmp(how, "MARKED") == 0) {
    // One pass from the start node: removing a marked node's subtree leaves
    // the next candidate at the same position.
    int j = id && *id ? i : 0;
    // removeRange never takes the root, so starting at 0 with the root marked would loop for ever
    // without j moving on.
    if (j < 1) j = 1;
    while (j < count(t)) {
      if (!t->nodes[j]->marked) {
        j++;
        continue;
      }
      removeRange(t, j, t->nodes[j]->kind == 0 ? subtreeEnd(t, j) : j + 1);
    }
  }
}

namespace {

int setNaturalSize(VokElement* e) {
  int vertical = 0, horizontal = 0;
  vokctlScrollbars(VokGetAttributeInherited(e, "SCROLLBAR"), &vertical, &horizontal);
  const int thick = vokctlScrollbarThickness();
  int w = 0, h = 0;
  VokSizeAttributeToPixels(e, &w, &h);
  // A given size is used as it stands; only the defaults add room for a scroll bar, the vertical
  // one in width and the horizontal one in height.
  if (w <= 0) w = 400 + (vertical ? thick : 0);
  if (h <= 0) h = 200 + (horizontal ? thick : 0);
  vokElementSetNaturalWidth(e, w);
  vokElementSetNaturalHeight(e, h);
  return 3;
}

} // namespace

int onMap(VokElement* e) {
  VokTreeData* t = dataOf(e);
  if (!t) return VOK_DEFAULT;
  // The buffer is made last, so finding it means both canvases exist. After a failure the next
  // call goes on with the window canvas it already has.
  if (t->buffer) return VOK_DEFAULT;
  RzCanvas* previous = rzActiveCanvas();
  if (!t->window) t->window = rzCreateCanvas(rzContextVokCanvas(), e);
  if (!t->window) return VOK_DEFAULT;
  t->buffer = rzCreateCanvas(rzContextDBuffer(), t->window);
  if (!t->buffer) return VOK_DEFAULT;
  rzActivate(t->buffer);
  rzBackground(0xFFFFFF);
  int w = 0, h = 0;
  rzGetCanvasSize(&w, &h, nullptr, nullptr);
  t->right = w - 1;
  t->bottom = h - 1;
  VokSetAttribute(e, "BGCOLOR", "255 255 255");
  VokSetAttribute(e, "DX", "1.0");
  VokSetAttribute(e, "DY", "1.0");
  rzFont(RZ_TYPEFACE_SANS, RZ_FONT_PLAIN, 8);
  if (previous && previous != t->buffer) rzActivate(previous);
  return VOK_DEFAULT;
}

namespace {

int onResize(VokElement* e, int width, int height) {
  VokTreeData* t = dataOf(e);
  if (!t) return VOK_DEFAULT;
  if (t->buffer) {
    finishRename(t);
    t->right = width - 1;
    t->bottom = height - 1;
  }
  return VOK_DEFAULT;
}

VokElement* map(VokElement* e, VokElement* parent) {
  // The default mapping comes first: the canvases and the rename field need the window it makes.
  VokElement* result = vokDefaultMap(e, parent);
  VokTreeData* t = dataOf(e);
  // The toolkit raises MAP_CB for dialogs only: the canvases are made here.
  if (t && vokctlHasWindow(e)) onMap(e);
  if (t && t->renameField && vokctlHasWindow(e)) {
    vokElementSetX(t->renameField, vokElementX(e));
    vokElementSetY(t->renameField, vokElementY(e));
    vokCallMap(t->renameField, e);
    showField(t, false);
  }
  return result;
}

void destroy(VokElement* e) {
  VokTreeData* t = dataOf(e);
  if (!t) return;
  dragForget(t);
  for (VokTreeNode* n : t->nodes)
    freeNode(n);
  RzCanvas* active = rzActiveCanvas();
  if (active && (active == t->buffer || active == t->window)) rzActivate(nullptr);
  if (t->buffer) rzKillCanvas(t->buffer);
  if (t->window) rzKillCanvas(t->window);
  if (t->renameField) VokDestroy(t->renameField);
  delete t;
  // With the attribute cleared dataOf answers null, and late callbacks such as onResize return
  // without touching the freed record.
  VokSetAttributeRaw(e, kData, nullptr);
}

struct Handler {
  const char* attribute;
  const char* name;
};

VokElement* create(VokClass*, void**) {
  auto* t = new (std::nothrow) VokTreeData{};
  if (!t) return nullptr;
  VokElement* e = VokCreateCanvas("");
  VokTreeNode* root = e ? newNode(0, 0, 0) : nullptr;
  if (!root) {
    if (e) VokDestroy(e);
    delete t;
    return nullptr;
  }
  t->nodes.push_back(root);
  VokSetAttributeRaw(e, kData, t);
  t->element = e;
  VokSetAttributeRaw(e, "ACTION", "vok_tree_repaint");
  if (!VokGetAttributeInherited(e, "SCROLLBAR")) VokSetAttributeRaw(e, "SCROLLBAR", "YES");
  VokSetAttributeRaw(e, "MAP_CB", "vok_tree_map");
  VokSetAttributeRaw(e, "RESIZE_CB", "vok_tree_resize");
  VokSetAttributeRaw(e, "SCROLL_CB", "vok_tree_scroll");
  VokSetAttributeRaw(e, "BUTTON_CB", "vok_tree_button");
  VokSetAttributeRaw(e, "MOTION_CB", "vok_tree_motion");
  // An inherited key handler is saved under its own name before the tree's takes K_ANY; afterwards
  // it could not be read from there any more.
  if (const char* k = VokGetAttributeInherited(e, "K_ANY"))
    VokSetAttributeCopy(e, "VOK_TREE_APP_K_ANY", k);
  VokSetAttributeRaw(e, "K_ANY", "vok_tree_key");
  vokctlRegister("vok_tree_repaint", onRepaint);
  vokctlRegister("vok_tree_map", onMap);
  vokctlRegister("vok_tree_resize", onResize);
  vokctlRegister("vok_tree_scroll", onScroll);
  vokctlRegister("vok_tree_button", onButton);
  vokctlRegister("vok_tree_motion", onMotion);
  vokctlRegister("vok_tree_key", onKey);
  t->renameField = VokCreateText("vok_tree_textcb");
  vokctlRegister("vok_tree_textcb", onText);
  vokctlRegister("vok_tree_text_killfocus", onTextKillFocus);
  if (t->renameField) {
    VokSetAttribute(t->renameField, "K_ANY", "__do_nothing__");
    VokSetAttributeRaw(t->renameField, "KILLFOCUS_CB", "vok_tree_text_killfocus");
    VokSetAttributeRaw(t->renameField, "_TREE_OF_FIELD", e);
    VokSetAttribute(t->renameField, "VALUE", "");
    VokSetAttribute(t->renameField, "BORDER", "YES");
  }
  t->focus = t->anchor = 0;
  t->addExpanded = 1;
  t->stale = true;
  bool ok;
  loadPicture(t, &t->leaf, "IMGLEAF", &ok);
  loadPicture(t, &t->collapsedPicture, "IMGCOLLAPSED", &ok);
  loadPicture(t, &t->expandedPicture, "IMGEXPANDED", &ok);
  // The modifier flags are shared by all trees. They are set aside because with Control active
  // command would leave the root unmarked.
  const int c = ctrlActive, s = shiftActive;
  ctrlActive = shiftActive = 0;
  clearAll(t, false);
  command(t, "0", false);
  ctrlActive = c;
  shiftActive = s;
  return e;
}

} // namespace
} // namespace voktree

using namespace voktree;

void voktreeOpen(void) {
  if (VokClass* c = vokClassNew("tree", nullptr)) {
    vokClassSetMethod(c, "SETNATURALSIZE", vokFn(setNaturalSize));
    vokClassSetMethod(c, "CREATE", vokFn(create));
    vokClassSetMethod(c, "DESTROY", vokFn(destroy));
    vokClassSetMethod(c, "SETATTR", vokFn(setAttr));
    vokClassSetMethod(c, "GETATTR", vokFn(getAttr));
    vokClassSetMethod(c, "MAP", vokFn(map));
  }
  makeImages();
}

void voktreeClose(void) {
  for (const char* name :
       {"treeDragCursor", "IMGLEAF", "IMGCOLLAPSED", "IMGEXPANDED", "IMGBLANK", "IMGPAPER"})
    if (VokElement* e = VokFindByName(name)) VokDestroy(e);
}

VokElement* VokCreateTree(void) {
  return vokctlMade(VokCreateByClass("tree"), "tree");
}

int VokTreeSetNodeData(VokElement* element, int id, int value) {
  VokTreeData* t = dataOf(element);
  bvReasonClear(BV_REASON_CONTROLS);
  if (!t) return bvFail(BV_REASON_CONTROLS, 0, "not a tree");
  if (id < 0 || id >= (int)t->nodes.size())
    return bvFailFormat(BV_REASON_CONTROLS, 0, "the tree has no node %d", id);
  t->nodes[id]->data = value;
  return 1;
}
int VokTreeGetNodeData(VokElement* element, int id) {
  VokTreeData* t = dataOf(element);
  if (!t || id < 0 || id >= (int)t->nodes.size()) return 0;
  return t->nodes[id]->data;
}
int VokTreeFindNodeData(VokElement* element, int value) {
  VokTreeData* t = dataOf(element);
  if (!t) return -1;
  // The first match in list order wins. New nodes hold 0, so a search for 0 finds the earliest
  // node still at that value.
  for (size_t i = 0; i < t->nodes.size(); i++)
    if (t->nodes[i]->data == value) return (int)i;
  return -1;
}

int voktreeLevels(VokElement* element) {
  VokTreeData* t = dataOf(element);
  if (!t) return 0;
  int levels = 0;
  for (const VokTreeNode* n : t->nodes) {
    // A branch counts the level its children would take, even when empty: a lone root gives 1, and
    // an empty branch of depth 1 makes it 2.
    const int l = n->kind == 0 ? n->depth + 1 : n->depth;
    if (l > levels) levels = l;
  }
  return levels;
}

// Moves the focus field only: no marks, scrolling or callbacks, unlike command. A null id means
// the root, an empty one keeps the focus where it is.
int voktreeSetFocusById(VokElement* element, const char* id) {
  VokTreeData* t = dataOf(element);
  if (!t) return 0;
  if (!id) {
    t->focus = 0;
    return 1;
  }
  const int i = lookup(t, id);
  if (i < 0) return 0;
  t->focus = i;
  return 1;
}

int voktreeNextSibling(VokElement* element, int id) {
  VokTreeData* t = dataOf(element);
  if (!t || id < 0 || id >= (int)t->nodes.size()) return -1;
  const int d = t->nodes[id]->depth;
  // Works from the depths alone, so it needs no refresh and counts hidden nodes. For depths 0, 1,
  // 2, 1 node 1 answers 3 and node 2 answers -1, as node 3 is shallower.
  for (size_t j = id + 1; j < t->nodes.size(); j++) {
    if (t->nodes[j]->depth < d) return -1;
    if (t->nodes[j]->depth == d) return (int)j;
  }
  return -1;
}
