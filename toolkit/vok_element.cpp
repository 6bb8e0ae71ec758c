// Element records, the element tree, destruction of subtrees and the list of
// dialogs. A child's parent link names the element whose child list holds it;
// an element linked to a parent outside that list is a lodger of the parent
// and is unlinked when the parent goes.
#include "toolkit/vok_element.h"

#include <cstdlib>
#include <cstring>

#include "toolkit/vok_class.h"
#include "toolkit/vok_driver.h"
#include "toolkit/vok_hash.h"
#include "toolkit/vok_registry.h"

// Creates elements, links them into trees, finds and destroys them, and keeps a separate list of
// dialogs. A parent holds two chains: its children, joined by brother, and its lodgers, joined by
// nextLodger; the lodged flag tells which of them an element is in. Changes to the links call
// vokLayoutChanged. Destruction detaches the element first, then runs its class's destroy, its
// children, its lodgers and its native part, and frees the record last. The type strings below are
// compared by address, so each must exist only once.
const char vokTypeUnknown[] = "unknown";
const char vokTypeColor[] = "color";
const char vokTypeImage[] = "image";
const char vokTypeButton[] = "button";
const char vokTypeCanvas[] = "canvas";
const char vokTypeDialog[] = "dialog";
const char vokTypeFill[] = "fill";
const char vokTypeFrame[] = "frame";
const char vokTypeHbox[] = "hbox";
const char vokTypeItem[] = "item";
const char vokTypeSeparator[] = "separator";
const char vokTypeSubmenu[] = "submenu";
const char vokTypeKeyAction[] = "keyaction";
const char vokTypeLabel[] = "label";
const char vokTypeList[] = "list";
const char vokTypeMenu[] = "menu";
const char vokTypeRadio[] = "radio";
const char vokTypeText[] = "text";
const char vokTypeToggle[] = "toggle";
const char vokTypeVbox[] = "vbox";
const char vokTypeZbox[] = "zbox";
const char vokTypeMultiline[] = "multiline";
const char vokTypeUser[] = "user";
const char vokTypeControl[] = "control";

namespace {

// The list owns the node but not the dialog it points to.
struct DialogNode {
  VokElement* dialog;
  DialogNode* next;
};

DialogNode* dialogs = nullptr;
// One cursor shared by every caller of vokDialogListFirst and vokDialogListNext, so a nested walk
// moves the outer one.
DialogNode* dialogCursor = nullptr;

// Takes a lodger out of its parent's chain but leaves element->parent set; the callers replace or
// clear it. Does nothing for an ordinary child.
void unlodge(VokElement* element) {
  if (!element->lodged || !element->parent) return;
  VokElement** link = &element->parent->firstLodger;
  while (*link && *link != element)
    link = &(*link)->nextLodger;
  if (*link) *link = element->nextLodger;
  element->nextLodger = nullptr;
  element->lodged = 0;
}

} // namespace

// Starts at 1 because a new record's layoutStamp is 0, so a fresh element does not match the
// epoch.
std::atomic<uint64_t> vokLayoutEpoch{1};

// Changing SIZE or RASTERSIZE resets only this element's stamp; other names, apart from the
// marker, report a layout change for all. The first letter is tested to spare most names the
// string comparison. The name must not be null.
void vokLayoutNoteStore(VokElement* element, const char* name) {
  // The only names whose change is the element's own: read as its own
  // stored values by its own rules. The placement's marker is read by no rule.
  if (name[0] == 'S' && strcmp(name, "SIZE") == 0) {
    element->layoutStamp = 0;
  } else if (name[0] == 'R' && strcmp(name, "RASTERSIZE") == 0) {
    element->layoutStamp = 0;
  } else if (!(name[0] == 'V' && strcmp(name, "VOKWIN_NOT_WM_SIZE") == 0)) {
    vokLayoutChanged();
  }
}

VokElement* vokElementNew(void) {
  // Zeroed memory gives empty links, no class and no native handle, so only id and type need
  // setting below.
  auto* element = static_cast<VokElement*>(calloc(1, sizeof(VokElement)));
  if (!element) return nullptr;
  element->attributes = vokTableNew(VOK_TABLE_STRING_KEYS);
  if (!element->attributes) {
    free(element);
    return nullptr;
  }
  element->id = -1;
  element->type = vokTypeUnknown;
  return element;
}

// ---- Tree ----

VokElement* vokAppendChild(VokElement* parent, VokElement* child) {
  // Returns the parent on success, not the child, and null if either is missing.
  if (!parent || !child) return nullptr;
  vokLayoutChanged();
  // Must come before the parent link is overwritten, since the old parent is where the lodger
  // chain is found.
  unlodge(child);
  child->parent = parent;
  // The child goes to the end, so it has no brother yet. One that is still in another child list
  // has to be detached by the caller first.
  child->brother = nullptr;
  VokElement* last = vokLastChild(parent);
  if (last) {
    last->brother = child;
  } else {
    parent->firstChild = child;
  }
  return parent;
}

VokElement* VokAppendChild(VokElement* parent, VokElement* child) {
  return vokAppendChild(parent, child);
}

VokElement* vokLastChild(VokElement* element) {
  if (!element) return nullptr;
  VokElement* child = element->firstChild;
  while (child && child->brother)
    child = child->brother;
  return child;
}

VokElement* vokFirstChild(VokElement* element) {
  return element ? element->firstChild : nullptr;
}
VokElement* vokBrotherOf(VokElement* element) {
  return element ? element->brother : nullptr;
}
VokElement* vokParentOf(VokElement* element) {
  return element ? element->parent : nullptr;
}
VokElement* VokParentOf(VokElement* element) {
  return vokParentOf(element);
}
VokElement* VokNextBrother(VokElement* element) {
  return vokBrotherOf(element);
}

// A null child starts the walk and the last child ends it with null. The parent is not consulted
// once a child is given.
VokElement* VokNextChild(VokElement* parent, VokElement* child) {
  if (child) return child->brother;
  return parent ? parent->firstChild : nullptr;
}

void VokDetach(VokElement* element) {
  if (!element || !element->parent) return;
  vokLayoutChanged();
  if (element->lodged) {
    unlodge(element);
  } else {
    // Walking the address of the link lets the first child and a later one be removed by the same
    // assignment.
    VokElement** link = &element->parent->firstChild;
    while (*link && *link != element)
      link = &(*link)->brother;
    if (*link) *link = element->brother;
  }
  // Cleared even when the element was not found, so no stale link remains.
  element->brother = nullptr;
  element->parent = nullptr;
}

// Makes the element a lodger of the parent, as vokCallMap does for an element mapped without one.
// A null parent undoes only such a link; an ordinary child keeps its parent.
void vokElementSetParentLink(VokElement* element, VokElement* parent) {
  if (!element) return;
  vokLayoutChanged();
  if (!parent) {
    if (element->lodged) {
      unlodge(element);
      element->parent = nullptr;
    }
    return;
  }
  // An existing parent is not replaced, and a link to itself would make the upward walks, such as
  // the one in VokDialogOf, endless.
  if (element->parent || parent == element) return;
  element->parent = parent;
  element->lodged = 1;
  element->nextLodger = parent->firstLodger;
  parent->firstLodger = element;
}

namespace {

// Depth first, each element before its children and those before its next brother. The root is
// handed to the predicate but not tested itself, and lodgers are not visited.
VokElement* findBelow(VokElement* root, VokElement* first, VokTreePredicate predicate) {
  for (VokElement* e = first; e; e = e->brother) {
    if (predicate(root, e)) return e;
    if (VokElement* found = findBelow(root, e->firstChild, predicate)) return found;
  }
  return nullptr;
}

} // namespace

VokElement* vokFindInTree(VokElement* root, VokTreePredicate predicate) {
  if (!root || !predicate) return nullptr;
  return findBelow(root, root->firstChild, predicate);
}

VokElement* VokDialogOf(VokElement* element) {
  if (!element) return nullptr;
  VokElement* root = element;
  while (root->parent)
    root = root->parent;
  if (root->type == vokTypeDialog) return root;
  // A menu has no dialog above it; it belongs to the dialog whose MENU attribute names it, hence
  // the search below.
  if (root->type != vokTypeMenu) return nullptr;
  // A local walk: the getter may use the shared cursor.
  for (DialogNode* node = dialogs; node; node = node->next) {
    const char* menu = VokGetAttribute(node->dialog, "MENU");
    if (menu && VokFindByName(menu) == root) return node->dialog;
  }
  return nullptr;
}

VokElement* vokRadioOf(VokElement* element) {
  // The comparison is by address and starts with the element itself. An element with a class
  // answers with the class's name, so it does not match here whatever its type.
  for (VokElement* e = element; e; e = e->parent)
    if (VokClassNameOf(e) == vokTypeRadio) return e;
  return nullptr;
}

const char* VokClassNameOf(VokElement* element) {
  if (!element) return nullptr;
  return element->cls ? element->cls->name : element->type;
}

// ---- Destruction ----

void vokElementDestroy(VokElement* element) {
  if (!element) return;
  vokLayoutChanged();
  // Detached first, so no parent or brother still leads here while the rest is taken apart.
  VokDetach(element);
  vokCallDestroy(element);
  // Each call detaches the child it destroys, so firstChild moves on and the loop ends.
  while (element->firstChild)
    vokElementDestroy(element->firstChild);
  // Lodgers outlive this element: their parent link goes with it.
  while (VokElement* lodger = element->firstLodger) {
    element->firstLodger = lodger->nextLodger;
    lodger->nextLodger = nullptr;
    lodger->lodged = 0;
    lodger->parent = nullptr;
  }
  // Runs after the children are gone, and only if a native handle was set.
  if (element->native) vokDriver()->unmap(element);
  if (element->type == vokTypeDialog) vokDialogListRemove(element);
  // Only images own their data; the key table of a key action is left alone.
  if (element->type == vokTypeImage) {
    free(element->data);
    element->data = nullptr;
    element->dataSize = 0;
  }
  // Has to come before the record is freed, so that no name still leads to it.
  vokNamesForget(element);
  vokTableFree(element->attributes);
  free(element);
}

void VokDestroy(VokElement* element) {
  vokElementDestroy(element);
}

// ---- Dialog list ----

void vokDialogListAdd(VokElement* dialog) {
  if (!dialog) return;
  auto* node = static_cast<DialogNode*>(malloc(sizeof(DialogNode)));
  if (!node) return;
  node->dialog = dialog;
  // New dialogs go to the front, so walks meet the newest first.
  node->next = dialogs;
  dialogs = node;
}

void vokDialogListRemove(VokElement* dialog) {
  for (DialogNode** link = &dialogs; *link; link = &(*link)->next) {
    if ((*link)->dialog != dialog) continue;
    DialogNode* node = *link;
    // The shared cursor must not stay on the node freed below.
    if (dialogCursor == node) dialogCursor = node->next;
    *link = node->next;
    free(node);
    return;
  }
}

// Unlinks the dialog without destroying it. A later vokElementDestroy finds no node for it and
// changes nothing in the list.
VokElement* vokDialogListTakeFirst(void) {
  if (!dialogs) return nullptr;
  VokElement* dialog = dialogs->dialog;
  vokDialogListRemove(dialog);
  return dialog;
}

VokElement* vokDialogListFirst(void) {
  dialogCursor = dialogs;
  return dialogCursor ? dialogCursor->dialog : nullptr;
}

VokElement* vokDialogListNext(void) {
  if (dialogCursor) dialogCursor = dialogCursor->next;
  return dialogCursor ? dialogCursor->dialog : nullptr;
}

// Frees the nodes only; the dialogs themselves are untouched.
void vokDialogListFree(void) {
  while (dialogs) {
    DialogNode* next = dialogs->next;
    free(dialogs);
    dialogs = next;
  }
  dialogCursor = nullptr;
}

// ---- Accessors ----

void* vokElementData(VokElement* element) {
  // Unlike the tree getters above, these accessors do not test the element, so it must not be
  // null.
  return element->data;
}
size_t vokElementDataSize(VokElement* element) {
  // Counts the bytes of an image's pixel copy; a key action has data but a size of 0.
  return element->dataSize;
}
void* vokElementNative(VokElement* element) {
  return element->native;
}
// A nonzero handle is what makes vokElementDestroy call the driver's unmap.
void vokElementSetNative(VokElement* element, void* handle) {
  element->native = handle;
}
int vokElementX(VokElement* element) {
  return element->x;
}
// The position and size setters only store the value; they do not report a layout change.
void vokElementSetX(VokElement* element, int value) {
  element->x = value;
}
int vokElementY(VokElement* element) {
  return element->y;
}
void vokElementSetY(VokElement* element, int value) {
  element->y = value;
}
int vokElementCurrentWidth(VokElement* element) {
  return element->currentWidth;
}
void vokElementSetCurrentWidth(VokElement* element, int value) {
  element->currentWidth = value;
}
int vokElementCurrentHeight(VokElement* element) {
  return element->currentHeight;
}
void vokElementSetCurrentHeight(VokElement* element, int value) {
  element->currentHeight = value;
}
int vokElementNaturalWidth(VokElement* element) {
  return element->naturalWidth;
}
// Writes the field defaultSetNaturalSize fills and defaultSetCurrentSize falls back on when the
// width does not expand.
void vokElementSetNaturalWidth(VokElement* element, int value) {
  element->naturalWidth = value;
}
int vokElementNaturalHeight(VokElement* element) {
  return element->naturalHeight;
}
void vokElementSetNaturalHeight(VokElement* element, int value) {
  element->naturalHeight = value;
}
