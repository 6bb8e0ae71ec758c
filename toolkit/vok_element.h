// The element record and the toolkit-internal operations on it, for the core
// and the driver. Type names are shared constants compared by pointer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "toolkit/vok.h"

struct VokHashTable;

struct VokElement {
  int32_t id;               // -1 when unused; menu command id; timer slot
  const char* type;         // one of the vokType constants
  VokHashTable* attributes; // own attribute values (string keys)
  VokClass* cls;            // NULL for built-in types
  void* native;             // native object once mapped
  uint32_t expand;          // 0x80/0x40 horizontal, 0x20/0x10 vertical
  int32_t x, y;
  int32_t naturalWidth, naturalHeight;
  int32_t currentWidth, currentHeight;
  void* data;      // image pixels (owned) or a key action's table
  size_t dataSize; // bytes of an image's own pixel copy, 0 otherwise
  VokElement* brother;
  VokElement* firstChild;
  VokElement* parent;
  // Elements whose parent link names this one without standing among its
  // children (a dialog's menu bar, a class element mapped with a parent).
  // They are unlinked when this element goes, so no parent link dangles.
  VokElement* firstLodger;
  VokElement* nextLodger;
  int lodged;    // 1 while this element is in its parent's lodger list
  int nameCount; // names the name registry holds for this element
  // The layout's memory of the element's last natural size (layout.cpp):
  // the result, a count that moves on whenever the result changes, and the
  // epoch it was computed in. While layoutStamp equals vokLayoutEpoch and
  // the children's counts add up to layoutChildSum, nothing the rules read
  // has changed, so the result stands without being computed again.
  uint64_t layoutStamp;
  uint64_t layoutChildSum;
  uint32_t layoutVersion;
  uint32_t layoutExpand;
  int32_t layoutWidth, layoutHeight;
  int layoutKnown; // the result fields hold a result
  int layoutFresh; // measured just now by its parent's check, not yet used
  // The values of HFONT and TITLE in the element's own table (null when
  // absent), kept by every store: the layout reads them for every element
  // and a table look-up costs several cache misses.
  const char* ownFont;
  const char* ownTitle;
};

// Moves on with every change that may change some element's natural size
// (attributes, the tree, names, fonts); a SIZE or RASTERSIZE stored on an
// element only clears that element's layoutStamp, since no other element's
// rules read them. Main thread only, as layout is; atomic only so that a
// store from another thread is not a data race.
extern std::atomic<uint64_t> vokLayoutEpoch;
inline void vokLayoutChanged(void) {
  vokLayoutEpoch.store(vokLayoutEpoch.load(std::memory_order_relaxed) + 1,
                       std::memory_order_relaxed);
}
// What storing (or removing) the attribute name on the element changes.
void vokLayoutNoteStore(VokElement* element, const char* name);

// The 24 type names, in declaration order.
extern const char vokTypeUnknown[];
extern const char vokTypeColor[];
extern const char vokTypeImage[];
extern const char vokTypeButton[];
extern const char vokTypeCanvas[];
extern const char vokTypeDialog[];
extern const char vokTypeFill[];
extern const char vokTypeFrame[];
extern const char vokTypeHbox[];
extern const char vokTypeItem[];
extern const char vokTypeSeparator[];
extern const char vokTypeSubmenu[];
extern const char vokTypeKeyAction[];
extern const char vokTypeLabel[];
extern const char vokTypeList[];
extern const char vokTypeMenu[];
extern const char vokTypeRadio[];
extern const char vokTypeText[];
extern const char vokTypeToggle[];
extern const char vokTypeVbox[];
extern const char vokTypeZbox[];
extern const char vokTypeMultiline[];
extern const char vokTypeUser[];
extern const char vokTypeControl[];

// Creation and destruction.
VokElement* vokElementNew(void);
void vokElementDestroy(VokElement* element);

// Tree operations; NULL is treated as absent.
VokElement* vokAppendChild(VokElement* parent, VokElement* child);
VokElement* vokLastChild(VokElement* element);
VokElement* vokFirstChild(VokElement* element);
VokElement* vokBrotherOf(VokElement* element);
VokElement* vokParentOf(VokElement* element);
typedef int (*VokTreePredicate)(VokElement* root, VokElement* element);
VokElement* vokFindInTree(VokElement* root, VokTreePredicate predicate);
VokElement* vokRadioOf(VokElement* element);
// Links element to parent without making it a child (see firstLodger); an
// element that already has a parent is left alone. NULL parent unlinks.
void vokElementSetParentLink(VokElement* element, VokElement* parent);

// Dialog list, newest first, with one shared cursor.
void vokDialogListAdd(VokElement* dialog);
void vokDialogListRemove(VokElement* dialog);
VokElement* vokDialogListTakeFirst(void);
VokElement* vokDialogListFirst(void);
VokElement* vokDialogListNext(void);
void vokDialogListFree(void);

// Field accessors; none checks for NULL.
void* vokElementData(VokElement* element);
size_t vokElementDataSize(VokElement* element);
void* vokElementNative(VokElement* element);
void vokElementSetNative(VokElement* element, void* handle);
int vokElementX(VokElement* element);
void vokElementSetX(VokElement* element, int value);
int vokElementY(VokElement* element);
void vokElementSetY(VokElement* element, int value);
int vokElementCurrentWidth(VokElement* element);
void vokElementSetCurrentWidth(VokElement* element, int value);
int vokElementCurrentHeight(VokElement* element);
void vokElementSetCurrentHeight(VokElement* element, int value);
int vokElementNaturalWidth(VokElement* element);
void vokElementSetNaturalWidth(VokElement* element, int value);
int vokElementNaturalHeight(VokElement* element);
void vokElementSetNaturalHeight(VokElement* element, int value);
