// Element classes: a name, a creation-parameter format (kept, never read) and
// twelve methods. Every kind-dependent operation goes through one dispatcher
// per method: a class element gets its class's method, a built-in element the
// driver's built-in behaviour.
#pragma once

#include "toolkit/vok.h"

// Method types, one per slot; a method is set as VokFunction (see vokFn) and
// must have exactly its slot's type.
typedef int (*VokSetNaturalSizeFn)(VokElement* element);
typedef void (*VokSetCurrentSizeFn)(VokElement* element, int width, int height);
typedef int (*VokGetSizeFn)(VokElement* element, int* width, int* height);
typedef void (*VokSetPositionFn)(VokElement* element, int x, int y);
typedef VokElement* (*VokCreateFn)(VokClass* cls, void** parameters);
typedef void (*VokDestroyFn)(VokElement* element);
typedef VokElement* (*VokMapFn)(VokElement* element, VokElement* parent);
typedef void (*VokUnmapFn)(VokElement* element);
typedef void (*VokSetAttrFn)(VokElement* element, const char* name, const char* value);
typedef const char* (*VokGetAttrFn)(VokElement* element, const char* name);
typedef const char* (*VokGetDefaultAttrFn)(VokElement* element, const char* name);
typedef int (*VokPopupFn)(VokElement* element, int x, int y);

struct VokClass {
  char* name;                  // owned copy, the registry key
  const char* parameterFormat; // not copied
  VokSetNaturalSizeFn setNaturalSize;
  VokSetCurrentSizeFn setCurrentSize;
  VokGetSizeFn getSize;
  VokSetPositionFn setPosition;
  VokCreateFn create;
  VokDestroyFn destroy;
  VokMapFn map;
  VokUnmapFn unmap;
  VokSetAttrFn setAttr;
  VokGetAttrFn getAttr;
  VokGetDefaultAttrFn getDefaultAttr;
  VokPopupFn popup;
};

// Class names are shorter than this.
inline constexpr int VOK_CLASS_NAME_LIMIT = 84;

VokClass* vokClassNew(const char* name, const char* parameterFormat);
int vokClassSetMethod(VokClass* cls, const char* method, VokFunction function);
VokFunction vokClassGetMethod(VokClass* cls, const char* method);
VokClass* vokClassFind(const char* name);
const char* vokClassName(VokClass* cls);
const char* vokClassParamFormat(VokClass* cls);
void vokClassFree(VokClass* cls);
void vokClassRegistryInit(void);
void vokClassRegistryFree(void);

// Default GETSIZE variant that also sets the expand bits of defaulted sizes.
int vokGetSizeWithExpand(VokElement* element, int* width, int* height);

// Dispatchers; the element must not be NULL.
int vokCallSetNaturalSize(VokElement* element);
void vokCallSetCurrentSize(VokElement* element, int width, int height);
int vokCallGetSize(VokElement* element, int* width, int* height);
void vokCallSetPosition(VokElement* element, int x, int y);
void vokCallDestroy(VokElement* element);
void vokCallUnmap(VokElement* element);
VokElement* vokCallMap(VokElement* element, VokElement* parent);
// Returns 0 when the driver declined to keep the value (see VokDriver).
int vokCallSetAttr(VokElement* element, const char* name, const char* value);
const char* vokCallGetAttr(VokElement* element, const char* name);
const char* vokCallGetDefaultAttr(VokElement* element, const char* name);
int vokCallPopup(VokElement* element, int x, int y);
VokElement* vokCallCreate(VokClass* cls, void** parameters);
