// The tree's attributes as rows over its record: plain names and families
// of node attributes, what each sets and answers, and the class's SETATTR
// and GETATTR over them; then the library's helpers for attributes named
// by an id, whose names are formatted with bounds. Plain names are compared
// whole; a family addresses one node by the id after its prefix, the bare
// prefix the focus node. Node attributes are answered from the record, so
// the element's table keeps no value of theirs.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "controls/attr_rows.h"
#include "controls/internal.h"
#include "controls/tree/tree.h"
#include "graphics/rz.h"

namespace voktree {

namespace {

// Maps attribute names to handlers through two tables, kRows for whole names and kFamilies for a
// prefix followed by a node id. setAttr and getAttr try the rows, then the families, then the
// toolkit's default; an entry without a handler for that direction is passed over. Family handlers
// turn the id text into a position with lookup, and a -1 has to be caught before nodes is indexed.
// Setters return whether the tree is to be drawn at once. The functions at the end build such
// names from a prefix and an id for a given element.
int parentOf(VokTreeData* t, int i) {
  const int d = t->nodes[i]->depth;
  for (int j = i - 1; j >= 0; j--)
    if (t->nodes[j]->depth < d) return j;
  return -1;
}

// The text sits in the tree's one buffer, so two answers cannot be held at once: a PARENT answer
// turns into the DEPTH answer when that is read next.
const char* intText(VokTreeData* t, int v) {
  snprintf(t->text, sizeof t->text, "%d", v);
  return t->text;
}

void setPicture(VokTreeData* t, VokTreePicture** slot, const char* imageName) {
  VokTreePicture p;
  bool ok;
  // The load goes into a temporary first, so a null, unknown or unsuitable name keeps the picture
  // the node has. The slot is allocated once and then overwritten; freeNode releases it.
  loadPicture(t, &p, imageName, &ok);
  if (!ok) return;
  if (!*slot) *slot = new (std::nothrow) VokTreePicture;
  if (*slot) **slot = p;
}

// A default picture shows from the next drawing on: false, nothing to draw now.
bool setDefaultPicture(VokTreeData* t, VokTreePicture* slot, const char* imageName) {
  VokTreePicture p;
  bool ok;
  loadPicture(t, &p, imageName, &ok);
  if (ok) *slot = p;
  return false;
}

// The pass-through of the rename field's attributes.
const char* fieldValue(VokTreeData* t, const char* name) {
  return t->renameField ? VokGetAttribute(t->renameField, name) : nullptr;
}

// REDRAW and REPAINT: the tree is drawn now and the table keeps nothing.
bool redrawNow(VokTreeData* t, const char* name) {
  VokSetAttributeRaw(t->element, name, nullptr);
  return true;
}

// The application's handler is kept under a name of the tree's own, null removing it, while K_ANY
// goes on naming vok_tree_key.
bool setKeyAny(VokTreeData* t, const char* value) {
  VokElement* e = t->element;
  if (value)
    VokSetAttributeCopy(e, "VOK_TREE_APP_K_ANY", value);
  else
    VokSetAttribute(e, "VOK_TREE_APP_K_ANY", nullptr);
  // The tree's own handler stays in place.
  VokSetAttributeRaw(e, "K_ANY", "vok_tree_key");
  return false;
}

using Row = CtlAttrRow<VokTreeData>;
// A setter's result asks setAttr for a repaint. Only REDRAW and REPAINT return true, so an
// application can make many changes and then draw once.
const Row kRows[] = {
    {"K_ANY", setKeyAny, nullptr},
    {"ADDEXPANDED",
     [](VokTreeData* t, const char* v) {
       if (vokIsExactlyYes(v)) t->addExpanded = 1;
       if (vokctlIs(v, "NO")) t->addExpanded = 0;
       return false;
     },
     nullptr},
    {"VALUE",
     [](VokTreeData* t, const char* v) {
       // Written as a command, read as a number: with the focus on 2 and node 3 shown, NEXT makes
       // VALUE read 3.
       setValue(t, v);
       return false;
     },
     [](VokTreeData* t) { return intText(t, t->focus); }},
    {"STARTING",
     [](VokTreeData* t, const char* v) {
       // An empty id puts the anchor on the focus; one that names no node leaves it where it was.
       const int i = lookup(t, v);
       if (i >= 0) t->anchor = i;
       return false;
     },
     [](VokTreeData* t) { return intText(t, t->anchor); }},
    {"REDRAW", [](VokTreeData* t, const char*) { return redrawNow(t, "REDRAW"); }, nullptr},
    {"REPAINT", [](VokTreeData* t, const char*) { return redrawNow(t, "REPAINT"); }, nullptr},
    {"IMAGELEAF", [](VokTreeData* t, const char* v) { return setDefaultPicture(t, &t->leaf, v); },
     nullptr},
    {"IMAGEBRANCHCOLLAPSED",
     [](VokTreeData* t, const char* v) { return setDefaultPicture(t, &t->collapsedPicture, v); },
     nullptr},
    {"IMAGEBRANCHEXPANDED",
     [](VokTreeData* t, const char* v) { return setDefaultPicture(t, &t->expandedPicture, v); },
     nullptr},
    {"CTRL",
     [](VokTreeData* t, const char* v) {
       t->ctrlEnabled = vokIsExactlyYes(v);
       return false;
     },
     [](VokTreeData* t) { return ctlYesNo(t->ctrlEnabled); }},
    {"SHIFT",
     [](VokTreeData* t, const char* v) {
       t->shiftEnabled = vokIsExactlyYes(v);
       return false;
     },
     [](VokTreeData* t) { return ctlYesNo(t->shiftEnabled); }},
    // The rename field's caret and selection; the tree keeps the caret too.
    {"CARET",
     [](VokTreeData* t, const char* v) {
       if (t->renameField) VokSetAttributeCopy(t->renameField, "CARET", v);
       vokDefaultSetAttr(t->element, "CARET", v);
       return false;
     },
     [](VokTreeData* t) { return fieldValue(t, "CARET"); }},
    {"SELECTION",
     [](VokTreeData* t, const char* v) {
       if (t->renameField) VokSetAttributeCopy(t->renameField, "SELECTION", v);
       VokSetAttributeRaw(t->element, "SELECTION", nullptr);
       return false;
     },
     [](VokTreeData* t) { return fieldValue(t, "SELECTION"); }},
};

bool setName(VokTreeData* t, const char* id, const char* value) {
  const int i = lookup(t, id);
  if (i >= 0) {
    free(t->nodes[i]->name);
    // No name and an empty name are stored alike as null; getName answers "" for them and keeps
    // null for an id without a node.
    t->nodes[i]->name = value && *value ? strdup(value) : nullptr;
  }
  return false;
}
const char* getName(VokTreeData* t, const char* id) {
  const int i = lookup(t, id);
  if (i < 0) return nullptr;
  return t->nodes[i]->name ? t->nodes[i]->name : "";
}

bool setColour(VokTreeData* t, const char* id, const char* value) {
  const int i = lookup(t, id);
  int r, g, b;
  // All three numbers are needed: "10 20" scans two and the old colour stays.
  if (i >= 0 && value && sscanf(value, "%d %d %d", &r, &g, &b) == 3)
    t->nodes[i]->colour = rzEncodeColor(r, g, b);
  return false;
}
const char* getColour(VokTreeData* t, const char* id) {
  const int i = lookup(t, id);
  if (i < 0) return nullptr;
  unsigned char r, g, b;
  rzDecodeColor(t->nodes[i]->colour, &r, &g, &b);
  // One buffer of the tree's, valid until its next read.
  snprintf(t->text, sizeof t->text, "%d %d %d", r, g, b);
  return t->text;
}

// Writes the mark straight to the node: no selection callback, no move of the focus, no clearing
// of other marks.
bool setMarked(VokTreeData* t, const char* id, const char* value) {
  const int i = lookup(t, id);
  if (i >= 0 && vokIsExactlyYes(value)) t->nodes[i]->marked = 1;
  if (i >= 0 && vokctlIs(value, "NO")) t->nodes[i]->marked = 0;
  return false;
}
const char* getMarked(VokTreeData* t, const char* id) {
  const int i = lookup(t, id);
  if (i < 0) return nullptr;
  return ctlYesNo(t->nodes[i]->marked);
}

bool setPictureOf(VokTreeData* t, const char* id, const char* value, bool open) {
  const int i = lookup(t, id);
  if (i >= 0) setPicture(t, open ? &t->nodes[i]->openPicture : &t->nodes[i]->picture, value);
  return false;
}

bool setDepth(VokTreeData* t, const char* id, const char* value) {
  const int i = lookup(t, id);
  // Depths stay within what rows can indent.
  if (i >= 0 && value) {
    const int d = vokctlParseInt(value, 0);
    if (d >= 0 && d <= 100000) {
      // Only this node moves; its children keep their depths. With depths 0, 1, 2, setting node 1
      // to 2 leaves nodes 1 and 2 as siblings under the root.
      t->nodes[i]->depth = d;
      changed(t);
    }
  }
  return false;
}
const char* getDepth(VokTreeData* t, const char* id) {
  const int i = lookup(t, id);
  // The other getters answer null for an id without a node; this one answers "-1".
  return intText(t, i < 0 ? -1 : t->nodes[i]->depth);
}

const char* getState(VokTreeData* t, const char* id) {
  const int i = lookup(t, id);
  if (i < 0) return nullptr;
  return t->nodes[i]->collapsed ? "COLLAPSED" : "EXPANDED";
}

const char* getKind(VokTreeData* t, const char* id) {
  const int i = lookup(t, id);
  if (i < 0) return nullptr;
  return t->nodes[i]->kind == 0 ? "BRANCH" : "LEAF";
}

const char* getParent(VokTreeData* t, const char* id) {
  const int i = lookup(t, id);
  if (i < 0) return nullptr;
  // The parent is the nearest earlier node of smaller depth: for depths 0, 1, 2, 2 node 3 passes
  // node 2 and finds 1. The root has none, hence null.
  const int p = parentOf(t, i);
  return p < 0 ? nullptr : intText(t, p);
}

using Family = CtlAttrFamily<VokTreeData>;
// Two prefixes overlap, as IMAGEEXPANDED5 also begins with IMAGE; the longer one is listed first.
const Family kFamilies[] = {
    {"NAME", setName, getName},
    {"COLOR", setColour, getColour},
    {"MARKED", setMarked, getMarked},
    {"IMAGEEXPANDED",
     [](VokTreeData* t, const char* id, const char* v) { return setPictureOf(t, id, v, true); },
     nullptr},
    {"IMAGE",
     [](VokTreeData* t, const char* id, const char* v) { return setPictureOf(t, id, v, false); },
     nullptr},
    {"DEPTH", setDepth, getDepth},
    {"STATE",
     [](VokTreeData* t, const char* id, const char* v) {
       setState(t, lookup(t, id), v);
       return false;
     },
     getState},
    {"DELNODE",
     [](VokTreeData* t, const char* id, const char* v) {
       delNode(t, id, v);
       return false;
     },
     nullptr},
    {"ADDLEAF",
     [](VokTreeData* t, const char* id, const char* v) {
       addNode(t, id, 1, v);
       return false;
     },
     nullptr},
    {"ADDBRANCH",
     [](VokTreeData* t, const char* id, const char* v) {
       addNode(t, id, 0, v);
       return false;
     },
     nullptr},
    {"KIND", nullptr, getKind},
    {"PARENT", nullptr, getParent},
};

} // namespace

void setAttr(VokElement* e, const char* name, const char* value) {
  VokTreeData* t = dataOf(e);
  if (!t || !name) {
    vokDefaultSetAttr(e, name, value);
    return;
  }
  // The handling may draw on other canvases; the active one stays active.
  RzCanvas* previous = rzActiveCanvas();
  bool redraw = false;
  // Rows are tried before families because IMAGELEAF and the IMAGEBRANCH names also begin with the
  // family prefix IMAGE and could be taken for a node's picture with a bad id.
  if (const Row* row = ctlAttrRow(kRows, name); row && row->set) {
    redraw = row->set(t, value);
  } else if (const Family* family = ctlAttrFamily(kFamilies, name); family && family->set) {
    redraw = family->set(t, name + strlen(family->prefix), value);
    // A stored NAME3 would go wrong as soon as an insert or removal gave id 3 to another node.
    VokSetAttributeRaw(e, name, nullptr);
  } else {
    vokDefaultSetAttr(e, name, value);
  }
  if (redraw) repaint(t);
  if (previous && rzActiveCanvas() != previous) rzActivate(previous);
}

const char* getAttr(VokElement* e, const char* name) {
  VokTreeData* t = dataOf(e);
  if (!t || !name) return vokDefaultGetAttr(e, name);
  if (const Row* row = ctlAttrRow(kRows, name); row && row->get) return row->get(t);
  if (const Family* family = ctlAttrFamily(kFamilies, name); family && family->get)
    return family->get(t, name + strlen(family->prefix));
  return vokDefaultGetAttr(e, name);
}

} // namespace voktree

// ---- Attribute helpers ----
namespace {
// false when the name and id do not fit the 52-byte name.
bool idName(char (&out)[52], const char* name, int id) {
  if (!name) return false;
  const int n = snprintf(out, sizeof out, "%s%d", name, id);
  // snprintf returns the length it needed, so 51 characters fit and 52 do not. A name cut short
  // could lose a digit and reach another node, NAME12 becoming NAME1.
  return n >= 0 && n < (int)sizeof out;
}
} // namespace

// A name that does not fit sets nothing and reports nothing; the getters below answer null or 0 in
// that case.
void VokSetAttributeId(VokElement* element, const char* name, int id, const char* value) {
  char n[52];
  if (idName(n, name, id)) VokSetAttribute(element, n, value);
}
void VokSetAttributeIdCopy(VokElement* element, const char* name, int id, const char* value) {
  char n[52];
  if (idName(n, name, id)) VokSetAttributeCopy(element, n, value);
}
const char* VokGetAttributeId(VokElement* element, const char* name, int id) {
  char n[52];
  return idName(n, name, id) ? VokGetAttribute(element, n) : nullptr;
}
int VokGetAttributeIdInt(VokElement* element, const char* name, int id) {
  char n[52];
  return idName(n, name, id) ? VokGetAttributeInt(element, n) : 0;
}
float VokGetAttributeIdFloat(VokElement* element, const char* name, int id) {
  char n[52];
  return idName(n, name, id) ? VokGetAttributeFloat(element, n) : 0.0f;
}
void VokSetAttributeIdFormat(VokElement* element, const char* name, int id, const char* format,
                             ...) {
  char n[52];
  if (!format || !idName(n, name, id)) return;
  // One static buffer serves every call, which ties the function to one thread. The next call
  // overwrites it, so the value is handed on through the copying setter.
  static char buffer[32768];
  va_list args;
  va_start(args, format);
  const int len = vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // A value cut short would be a different value: set nothing instead.
  if (len < 0 || len >= (int)sizeof buffer) return;
  VokSetAttributeCopy(element, n, buffer);
}
