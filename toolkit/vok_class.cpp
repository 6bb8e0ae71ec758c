// Class registry, method slots and the dispatchers.
#include "toolkit/vok_class.h"

#include <cstdlib>
#include <cstring>

#include "toolkit/vok_driver.h"
#include "toolkit/vok_element.h"
#include "toolkit/vok_hash.h"
#include "toolkit/vok_oml.h"

namespace {

// Keeps a table of element classes by name, each a record of function slots, and sends operations
// on an element to the slot of its class. An element without a class has its layout, mapping and
// attribute operations sent to the driver instead. vokClassNew fills the slots with canvas-like
// defaults, vokClassSetMethod replaces them by method name, and the vokCall functions look them up
// at each call. The registry has to be initialised before a class can be made, and freeing it
// frees the classes still in it.
VokHashTable* registry = nullptr;

// ---- Default methods: an element of a new class behaves as a canvas ----

int defaultSetNaturalSize(VokElement* element) {
  // Asks through the dispatcher, not defaultGetSize, so a class that replaces only GETSIZE still
  // gets its own size stored as the natural size.
  return vokCallGetSize(element, &element->naturalWidth, &element->naturalHeight);
}

// The 0xC0 bits of expand let the width follow the offer, the 0x30 bits the height. With expand
// 0x40, a natural size of 80 by 20 and an offer of 200 by 100, the element becomes 200 by 20.
void defaultSetCurrentSize(VokElement* element, int width, int height) {
  element->currentWidth = (element->expand & 0xC0) ? width : element->naturalWidth;
  element->currentHeight = (element->expand & 0x30) ? height : element->naturalHeight;
}

int defaultGetSize(VokElement* element, int* width, int* height) {
  return vokDriver()->naturalSizeCanvas(element, width, height);
}

void defaultSetPosition(VokElement*, int, int) {}

// The element comes back typed as a canvas and without a class; vokCallCreate sets the class
// afterwards.
VokElement* defaultCreate(VokClass*, void**) {
  return VokCreateCanvas("");
}

void defaultDestroy(VokElement*) {}

VokElement* defaultMap(VokElement* element, VokElement*) {
  // The driver's result is not passed on: the caller gets the element back either way.
  vokDriver()->mapBuiltin(element);
  return element;
}

void defaultUnmap(VokElement*) {}

void defaultSetAttr(VokElement* element, const char* name, const char* value) {
  vokDriver()->setAttr(element, name, value);
}

const char* defaultGetAttr(VokElement* element, const char* name) {
  return vokDriver()->getAttr(element, name);
}

const char* defaultGetDefaultAttr(VokElement* element, const char* name) {
  return vokDriver()->getDefaultAttr(element, name);
}

// Slot by method name, compared exactly; -1 for an unknown name.
int slotOf(const char* method) {
  // The position of a name is its case number in vokClassSetMethod and vokClassGetMethod ("MAP" is
  // 6 in all three), so the order here and the two switches must change together.
  static const char* const names[12] = {
      "SETNATURALSIZE", "SETCURRENTSIZE", "GETSIZE", "SETPOSITION",    "CREATE", "DESTROY", "MAP",
      "UNMAP",          "SETATTR",        "GETATTR", "GETDEFAULTATTR", "POPUP"};
  for (int i = 0; i < 12; i++)
    if (strcmp(method, names[i]) == 0) return i;
  return -1;
}

// The slot's own type selects the cast, so the function given must really have that slot's
// signature.
template <typename Fn> void assign(Fn& slot, VokFunction function) {
  slot = vokFnAs<Fn>(function);
}

} // namespace

// Turns a defaulted dimension into an expanding one: result bit 1 sets 0x40 (width) and bit 2 sets
// 0x20 (height), both inside the masks defaultSetCurrentSize tests. A result of 3 adds 0x60. Bits
// are only added here, never cleared.
int vokGetSizeWithExpand(VokElement* element, int* width, int* height) {
  int bits = vokDriver()->naturalSizeCanvas(element, width, height);
  if (bits & 1) element->expand |= 0x40;
  if (bits & 2) element->expand |= 0x20;
  return bits;
}

void vokClassRegistryInit(void) {
  // A repeated call keeps the existing table and its classes.
  if (!registry) registry = vokTableNew(VOK_TABLE_STRING_KEYS);
}

void vokClassRegistryFree(void) {
  if (!registry) return;
  // Collect first: freeing a class removes its entry and shifts the iteration.
  uint32_t count = registry->entryCount;
  // An empty registry still asks for one slot, because calloc of zero bytes may return null and
  // would look like a lack of memory.
  auto** classes = static_cast<VokClass**>(calloc(count ? count : 1, sizeof(VokClass*)));
  uint32_t n = 0;
  if (classes) {
    for (const void* key = vokTableFirstKey(registry); key && n < count;
         key = vokTableNextKey(registry))
      classes[n++] = static_cast<VokClass*>(vokTableCurrentValue(registry));
    for (uint32_t i = 0; i < n; i++)
      vokClassFree(classes[i]);
    free(classes);
  } else {
    // No memory for the list: take the first entry until none is left.
    while (const void* key = vokTableFirstKey(registry)) {
      (void)key;
      // vokClassFree takes the entry out of the table, so the next first key is a different one
      // and the loop ends.
      vokClassFree(static_cast<VokClass*>(vokTableCurrentValue(registry)));
    }
  }
  vokTableFree(registry);
  // From here vokClassNew returns null until vokClassRegistryInit runs again.
  registry = nullptr;
}

// Returns null for a missing registry, a null, overlong or already registered name, and for lack
// of memory. The name is copied, but parameterFormat is kept as the caller's pointer and has to
// outlive the class.
VokClass* vokClassNew(const char* name, const char* parameterFormat) {
  if (!name || !registry) return nullptr;
  size_t length = strlen(name);
  if (length >= static_cast<size_t>(VOK_CLASS_NAME_LIMIT)) return nullptr;
  if (vokTableGet(registry, name)) return nullptr;
  auto* cls = static_cast<VokClass*>(calloc(1, sizeof(VokClass)));
  if (!cls) return nullptr;
  cls->name = static_cast<char*>(malloc(length + 1));
  if (!cls->name) {
    free(cls);
    return nullptr;
  }
  memcpy(cls->name, name, length + 1);
  cls->parameterFormat = parameterFormat;
  cls->setNaturalSize = defaultSetNaturalSize;
  cls->setCurrentSize = defaultSetCurrentSize;
  cls->getSize = defaultGetSize;
  cls->setPosition = defaultSetPosition;
  cls->create = defaultCreate;
  cls->destroy = defaultDestroy;
  cls->map = defaultMap;
  cls->unmap = defaultUnmap;
  cls->setAttr = defaultSetAttr;
  cls->getAttr = defaultGetAttr;
  cls->getDefaultAttr = defaultGetDefaultAttr;
  // The one slot without a default; vokCallPopup answers 0 while it is empty.
  cls->popup = nullptr;
  vokTableSet(registry, cls->name, cls, 0);
  // Reading the entry back shows whether the store succeeded; if not, the record is released
  // before any caller has seen it.
  if (vokTableGet(registry, cls->name) != cls) {
    free(cls->name);
    free(cls);
    return nullptr;
  }
  vokOmlRegisterClassName(cls->name, cls);
  return cls;
}

// Returns 0 when the slot was replaced, 1 for a null class, a null method name or an unknown one.
int vokClassSetMethod(VokClass* cls, const char* method, VokFunction function) {
  if (!cls || !method) return 1;
  switch (slotOf(method)) {
  case 0: assign(cls->setNaturalSize, function); break;
  case 1: assign(cls->setCurrentSize, function); break;
  case 2: assign(cls->getSize, function); break;
  case 3: assign(cls->setPosition, function); break;
  case 4: assign(cls->create, function); break;
  case 5: assign(cls->destroy, function); break;
  case 6: assign(cls->map, function); break;
  case 7: assign(cls->unmap, function); break;
  case 8: assign(cls->setAttr, function); break;
  case 9: assign(cls->getAttr, function); break;
  case 10: assign(cls->getDefaultAttr, function); break;
  case 11: assign(cls->popup, function); break;
  default: return 1;
  }
  return 0;
}

// Gives the function now in the slot, which for a new class is the default; null stands both for
// an unknown name and for an empty slot.
VokFunction vokClassGetMethod(VokClass* cls, const char* method) {
  if (!cls || !method) return nullptr;
  switch (slotOf(method)) {
  case 0: return vokFn(cls->setNaturalSize);
  case 1: return vokFn(cls->setCurrentSize);
  case 2: return vokFn(cls->getSize);
  case 3: return vokFn(cls->setPosition);
  case 4: return vokFn(cls->create);
  case 5: return vokFn(cls->destroy);
  case 6: return vokFn(cls->map);
  case 7: return vokFn(cls->unmap);
  case 8: return vokFn(cls->setAttr);
  case 9: return vokFn(cls->getAttr);
  case 10: return vokFn(cls->getDefaultAttr);
  case 11: return vokFn(cls->popup);
  default: return nullptr;
  }
}

VokClass* vokClassFind(const char* name) {
  return name ? static_cast<VokClass*>(vokTableGet(registry, name)) : nullptr;
}

const char* vokClassName(VokClass* cls) {
  return cls ? cls->name : nullptr;
}

const char* vokClassParamFormat(VokClass* cls) {
  return cls ? cls->parameterFormat : nullptr;
}

// Elements keep a plain pointer to their class and are not searched for here, so they have to be
// gone before it is freed.
void vokClassFree(VokClass* cls) {
  if (!cls) return;
  // The entry goes only if it belongs to this very record, and before the name is freed, since the
  // name is the key of the lookup.
  if (registry && vokTableGet(registry, cls->name) == cls) vokTableRemove(registry, cls->name);
  // The keyword table must not keep answering with a freed class.
  vokOmlUnregisterClass(cls);
  free(cls->name);
  free(cls);
}

// ---- Dispatchers ----

int vokCallSetNaturalSize(VokElement* element) {
  // An empty slot answers 0; it does not fall back to the driver.
  if (element->cls) return element->cls->setNaturalSize ? element->cls->setNaturalSize(element) : 0;
  return vokDriver()->naturalSize(element);
}

void vokCallSetCurrentSize(VokElement* element, int width, int height) {
  if (!element->cls) {
    vokDriver()->currentSize(element, width, height);
  } else if (element->cls->setCurrentSize) {
    element->cls->setCurrentSize(element, width, height);
  }
}

// With an empty GETSIZE slot, *width and *height keep the values the caller put there.
int vokCallGetSize(VokElement* element, int* width, int* height) {
  if (element->cls)
    return element->cls->getSize ? element->cls->getSize(element, width, height) : 0;
  return vokDriver()->naturalSizeCanvas(element, width, height);
}

void vokCallSetPosition(VokElement* element, int x, int y) {
  if (!element->cls) {
    vokDriver()->position(element, x, y);
  } else if (element->cls->setPosition) {
    element->cls->setPosition(element, x, y);
  }
}

// Does nothing for an element without a class. vokElementDestroy calls it while the children and
// attributes still exist.
void vokCallDestroy(VokElement* element) {
  if (element->cls && element->cls->destroy) element->cls->destroy(element);
}

void vokCallUnmap(VokElement* element) {
  if (element->cls && element->cls->unmap) element->cls->unmap(element);
}

VokElement* vokCallMap(VokElement* element, VokElement* parent) {
  // The link is made before mapping, so the map function can already follow element->parent. An
  // element that has a parent keeps it.
  if (!element->parent && parent && parent != element) vokElementSetParentLink(element, parent);
  if (!element->cls) return vokDriver()->mapWithParent(element, parent);
  // An empty slot counts as mapped, with the element itself as the result.
  if (!element->cls->map) return element;
  return element->cls->map(element, parent);
}

// A class setter has no result, so the answer for a class element is 1. The 0 that asks the core
// not to keep a value can only come from the driver, for an element without a class.
int vokCallSetAttr(VokElement* element, const char* name, const char* value) {
  if (!element->cls) return vokDriver()->setAttr(element, name, value);
  if (element->cls->setAttr) element->cls->setAttr(element, name, value);
  return 1;
}

const char* vokCallGetAttr(VokElement* element, const char* name) {
  if (!element->cls) return vokDriver()->getAttr(element, name);
  return element->cls->getAttr ? element->cls->getAttr(element, name) : nullptr;
}

const char* vokCallGetDefaultAttr(VokElement* element, const char* name) {
  if (!element->cls) return vokDriver()->getDefaultAttr(element, name);
  return element->cls->getDefaultAttr ? element->cls->getDefaultAttr(element, name) : nullptr;
}

int vokCallPopup(VokElement* element, int x, int y) {
  if (element->cls && element->cls->popup) return element->cls->popup(element, x, y);
  return 0;
}

VokElement* vokCallCreate(VokClass* cls, void** parameters) {
  if (!cls || !cls->create) return nullptr;
  VokElement* element = cls->create(cls, parameters);
  if (element) {
    // Set only after create has returned, so dispatch inside create does not yet see this class.
    // It also replaces a class that a nested creation may have set.
    element->cls = cls;
    // The size functions used for the element have just changed with its class.
    vokLayoutChanged();
  }
  return element;
}
