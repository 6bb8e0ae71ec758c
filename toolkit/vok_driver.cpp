// The installed driver table and the null driver behind every empty slot.
#include "toolkit/vok_driver.h"

namespace {

// Holds the one table through which the toolkit reaches its driver and keeps every slot of it
// callable. The table starts as a copy of a driver that does nothing; vokDriverInstall overwrites
// it slot by slot, putting the do-nothing function wherever the given driver has null. Callers can
// therefore call through a slot without testing it. The vokDefault functions add null checks on
// their arguments before they use the table.
int nullOpen(void) {
  return 0;
}
void nullHook(void) {}
int nullSetAttr(VokElement*, const char*, const char*) {
  // Nonzero, because 0 would ask the core not to keep the value.
  return 1;
}
const char* nullGetAttr(VokElement*, const char*) {
  return nullptr;
}
int nullMapBuiltin(VokElement*) {
  return 0;
}
VokElement* nullMapWithParent(VokElement* element, VokElement*) {
  return element;
}
void nullUnmap(VokElement*) {}
int nullNaturalSize(VokElement*) {
  return 0;
}
void nullCurrentSize(VokElement*, int, int) {}
void nullPosition(VokElement*, int, int) {}
// Writes zeros so the caller does not read unset variables; either pointer may be null.
int nullNaturalSizeCanvas(VokElement*, int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  return 0;
}
const char* nullGetGlobal(const char*) {
  return nullptr;
}
void nullSetGlobal(const char*, const char*) {}
void nullIdleChanged(VokFunction) {}
void nullLanguageChanged(const char*) {}

// Filled by position, so the order must match the fields of VokDriver. Neighbours with the same
// signature, such as start, stop and close, could be swapped without a compile error.
constexpr VokDriver kNullDriver = {
    nullOpen,          nullHook,
    nullHook,          nullHook,
    nullSetAttr,       nullGetAttr,
    nullGetAttr,       nullMapBuiltin,
    nullMapWithParent, nullUnmap,
    nullNaturalSize,   nullCurrentSize,
    nullPosition,      nullNaturalSizeCanvas,
    nullGetGlobal,     nullSetGlobal,
    nullIdleChanged,   nullLanguageChanged,
};

template <typename T> void fill(T& slot, T given, T fallback) {
  slot = given ? given : fallback;
}

} // namespace

VokDriver vokInstalledDriver = kNullDriver;
int vokDriverChosen = 0;

void vokDriverInstall(const VokDriver* driver) {
  // A given driver counts as chosen even if all its slots are null.
  vokDriverChosen = driver ? 1 : 0;
  if (!driver) {
    vokInstalledDriver = kNullDriver;
    return;
  }
  const VokDriver& d = *driver;
  const VokDriver& n = kNullDriver;
  // A field added to VokDriver needs its own line here; without one it would keep its previous
  // function.
  fill(vokInstalledDriver.open, d.open, n.open);
  fill(vokInstalledDriver.start, d.start, n.start);
  fill(vokInstalledDriver.stop, d.stop, n.stop);
  fill(vokInstalledDriver.close, d.close, n.close);
  fill(vokInstalledDriver.setAttr, d.setAttr, n.setAttr);
  fill(vokInstalledDriver.getAttr, d.getAttr, n.getAttr);
  fill(vokInstalledDriver.getDefaultAttr, d.getDefaultAttr, n.getDefaultAttr);
  fill(vokInstalledDriver.mapBuiltin, d.mapBuiltin, n.mapBuiltin);
  fill(vokInstalledDriver.mapWithParent, d.mapWithParent, n.mapWithParent);
  fill(vokInstalledDriver.unmap, d.unmap, n.unmap);
  fill(vokInstalledDriver.naturalSize, d.naturalSize, n.naturalSize);
  fill(vokInstalledDriver.currentSize, d.currentSize, n.currentSize);
  fill(vokInstalledDriver.position, d.position, n.position);
  fill(vokInstalledDriver.naturalSizeCanvas, d.naturalSizeCanvas, n.naturalSizeCanvas);
  fill(vokInstalledDriver.getGlobal, d.getGlobal, n.getGlobal);
  fill(vokInstalledDriver.setGlobal, d.setGlobal, n.setGlobal);
  fill(vokInstalledDriver.idleChanged, d.idleChanged, n.idleChanged);
  fill(vokInstalledDriver.languageChanged, d.languageChanged, n.languageChanged);
}

// Returns the element whatever the driver answered, as the default class MAP does.
VokElement* vokDefaultMap(VokElement* element, VokElement*) {
  if (!element) return nullptr;
  vokInstalledDriver.mapBuiltin(element);
  return element;
}

void vokDefaultSetAttr(VokElement* element, const char* name, const char* value) {
  if (element && name) vokInstalledDriver.setAttr(element, name, value);
}

const char* vokDefaultGetAttr(VokElement* element, const char* name) {
  return element && name ? vokInstalledDriver.getAttr(element, name) : nullptr;
}

const char* vokDefaultGetDefaultAttr(VokElement* element, const char* name) {
  return element && name ? vokInstalledDriver.getDefaultAttr(element, name) : nullptr;
}
