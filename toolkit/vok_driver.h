// The seam between the toolkit core and its native driver. The core reaches
// the driver only through this table: mapping and unmapping, the attribute
// setter, getter and defaults, the built-in layout passes, the live global
// attributes and the open and close hooks. A null driver is installed until
// another is; it maps nothing, answers nothing and keeps every value.
#pragma once

#include "toolkit/vok.h"

struct VokDriver {
  // VokOpen, before the registries exist; nonzero makes VokOpen fail with 1.
  int (*open)(void);
  // VokOpen, after the registries and the language: globals, own classes, hooks.
  void (*start)(void);
  // VokClose, first, while the registries still exist.
  void (*stop)(void);
  // VokClose, last.
  void (*close)(void);

  // Attribute setter of built-in elements and the default class SETATTR. The
  // value is already stored; 0 asks the core not to keep it on a mapped element.
  int (*setAttr)(VokElement* element, const char* name, const char* value);
  // Live value of an attribute, or NULL.
  const char* (*getAttr)(VokElement* element, const char* name);
  // Default value of an attribute, or NULL.
  const char* (*getDefaultAttr)(VokElement* element, const char* name);

  // Built-in mapping by type (the default class MAP ends here).
  int (*mapBuiltin)(VokElement* element);
  // Maps a built-in element inside the given parent element's native window.
  VokElement* (*mapWithParent)(VokElement* element, VokElement* parent);
  // Destroys the element's native objects while it is destroyed.
  void (*unmap)(VokElement* element);

  // Built-in layout passes for elements without a class.
  int (*naturalSize)(VokElement* element);
  void (*currentSize)(VokElement* element, int width, int height);
  void (*position)(VokElement* element, int x, int y);
  // Natural size of a canvas; bit 1 when the width, bit 2 when the height was defaulted.
  int (*naturalSizeCanvas)(VokElement* element, int* width, int* height);

  // Live global attributes (CURSORPOS, SHIFTKEY, CONTROLKEY), or NULL.
  const char* (*getGlobal)(const char* name);
  // Told after a global attribute was stored.
  void (*setGlobal)(const char* name, const char* value);
  // Told when "vok-idle" is registered or removed.
  void (*idleChanged)(VokFunction idle);
  // Told when the language changes.
  void (*languageChanged)(const char* language);
};

// Installs a driver; NULL slots behave as the null driver's and NULL restores
// the null driver. Install before VokOpen; the table is copied.
void vokDriverInstall(const VokDriver* driver);
// 1 once a driver was installed by vokDriverInstall (0 again after NULL);
// otherwise VokOpen installs the native window driver.
extern int vokDriverChosen;
void vokwinDriverInstall(void);
// The installed table, every slot filled; read on every attribute access.
extern VokDriver vokInstalledDriver;
inline const VokDriver* vokDriver(void) {
  return &vokInstalledDriver;
}

// The driver's built-ins under the names the extra controls call.
VokElement* vokDefaultMap(VokElement* element, VokElement* parent);
void vokDefaultSetAttr(VokElement* element, const char* name, const char* value);
const char* vokDefaultGetAttr(VokElement* element, const char* name);
const char* vokDefaultGetDefaultAttr(VokElement* element, const char* name);
