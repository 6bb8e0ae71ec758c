// The installed driver table and the null driver behind every empty slot.
#include "toolkit/vok_driver.h"

namespace {

int nullOpen(void) { return 0; }
void nullHook(void) {}
int nullSetAttr(VokElement*, const char*, const char*) { return 1; }
const char* nullGetAttr(VokElement*, const char*) { return nullptr; }
int nullMapBuiltin(VokElement*) { return 0; }
VokElement* nullMapWithParent(VokElement* element, VokElement*) { return element; }
void nullUnmap(VokElement*) {}
int nullNaturalSize(VokElement*) { return 0; }
void nullCurrentSize(VokElement*, int, int) {}
void nullPosition(VokElement*, int, int) {}
int nullNaturalSizeCanvas(VokElement*, int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  return 0;
}
const char* nullGetGlobal(const char*) { return nullptr; }
void nullSetGlobal(const char*, const char*) {}
void nullIdleChanged(VokFunction) {}
void nullLanguageChanged(const char*) {}

constexpr VokDriver kNullDriver = {
    nullOpen,         nullHook,          nullHook,        nullHook,
    nullSetAttr,      nullGetAttr,       nullGetAttr,     nullMapBuiltin,
    nullMapWithParent, nullUnmap,        nullNaturalSize, nullCurrentSize,
    nullPosition,     nullNaturalSizeCanvas, nullGetGlobal, nullSetGlobal,
    nullIdleChanged,  nullLanguageChanged,
};

VokDriver installed = kNullDriver;

template <typename T>
void fill(T& slot, T given, T fallback) {
  slot = given ? given : fallback;
}

}  // namespace

void vokDriverInstall(const VokDriver* driver) {
  if (!driver) {
    installed = kNullDriver;
    return;
  }
  const VokDriver& d = *driver;
  const VokDriver& n = kNullDriver;
  fill(installed.open, d.open, n.open);
  fill(installed.start, d.start, n.start);
  fill(installed.stop, d.stop, n.stop);
  fill(installed.close, d.close, n.close);
  fill(installed.setAttr, d.setAttr, n.setAttr);
  fill(installed.getAttr, d.getAttr, n.getAttr);
  fill(installed.getDefaultAttr, d.getDefaultAttr, n.getDefaultAttr);
  fill(installed.mapBuiltin, d.mapBuiltin, n.mapBuiltin);
  fill(installed.mapWithParent, d.mapWithParent, n.mapWithParent);
  fill(installed.unmap, d.unmap, n.unmap);
  fill(installed.naturalSize, d.naturalSize, n.naturalSize);
  fill(installed.currentSize, d.currentSize, n.currentSize);
  fill(installed.position, d.position, n.position);
  fill(installed.naturalSizeCanvas, d.naturalSizeCanvas, n.naturalSizeCanvas);
  fill(installed.getGlobal, d.getGlobal, n.getGlobal);
  fill(installed.setGlobal, d.setGlobal, n.setGlobal);
  fill(installed.idleChanged, d.idleChanged, n.idleChanged);
  fill(installed.languageChanged, d.languageChanged, n.languageChanged);
}

const VokDriver* vokDriver(void) { return &installed; }

VokElement* vokDefaultMap(VokElement* element, VokElement*) {
  if (!element) return nullptr;
  installed.mapBuiltin(element);
  return element;
}

void vokDefaultSetAttr(VokElement* element, const char* name, const char* value) {
  if (element && name) installed.setAttr(element, name, value);
}

const char* vokDefaultGetAttr(VokElement* element, const char* name) {
  return element && name ? installed.getAttr(element, name) : nullptr;
}

const char* vokDefaultGetDefaultAttr(VokElement* element, const char* name) {
  return element && name ? installed.getDefaultAttr(element, name) : nullptr;
}
