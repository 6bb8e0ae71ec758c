// Element classes: a name, a creation-parameter format (kept, never read) and
// twelve methods. Every kind-dependent operation goes through one dispatcher
// per method: a class element gets its class's method, a built-in element the
// driver's built-in behaviour.
//
// For the toolkit's own code and its extra controls' classes only: it is not
// installed. A program that adds a class of its own needs only vokClassNew
// and vokClassSetMethod of toolkit/vok.h; the record below and the registry's
// set-up are the toolkit's inside. Compiles as C11 and as C++ (C linkage);
// the calls are exported because the controls library, built apart, calls
// them.
// Threads: the toolkit's thread only, as the rest of the toolkit; nothing
// locks. Ownership: the registry owns every class (and the copy of its
// name) from vokClassNew until vokClassFree or vokClassRegistryFree; the
// parameter format is the caller's text, kept by pointer.
#ifndef TOOLKIT_VOK_CLASS_H
#define TOOLKIT_VOK_CLASS_H

#include "bivista/export.h"
#include "toolkit/vok.h"

#ifdef __cplusplus
extern "C" {
#endif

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
#define VOK_CLASS_NAME_LIMIT 84

// ---- The registry ----
// Registers a class of that name (copied) with the default slots; NULL when the name is NULL,
// VOK_CLASS_NAME_LIMIT bytes or longer, already registered, when the registry is not set up
// (toolkit not open) or memory runs out. The registry owns the class.
BIVISTA_API VokClass* vokClassNew(const char* name, const char* parameterFormat);
// Sets the slot named by method ("SETATTR", "MAP" ...; NULL function empties it): 0, or 1 for a
// NULL class or name or an unknown slot name.
BIVISTA_API int vokClassSetMethod(VokClass* cls, const char* method, VokFunction function);
// The function in the named slot (as VokFunction, to be turned back into the slot's type); NULL
// for a NULL class or name, an unknown slot or an empty one.
BIVISTA_API VokFunction vokClassGetMethod(VokClass* cls, const char* method);
// The class registered under the name (exact case), or NULL; the registry's.
BIVISTA_API VokClass* vokClassFind(const char* name);
// The class's name, the registry's copy; NULL for NULL.
BIVISTA_API const char* vokClassName(VokClass* cls);
// The creation-parameter format as given to vokClassNew (the caller's text); NULL for NULL.
BIVISTA_API const char* vokClassParamFormat(VokClass* cls);
// Unregisters and frees the class and its name; nothing for NULL. Elements of the class must be
// gone first.
BIVISTA_API void vokClassFree(VokClass* cls);
// Sets up the empty registry (VokOpen calls it); a second call keeps the one there.
BIVISTA_API void vokClassRegistryInit(void);
// Frees every registered class and the registry (VokClose calls it); nothing when not set up.
BIVISTA_API void vokClassRegistryFree(void);

// A GETSIZE method for classes whose sizes may be left to the layout: the built-in canvas size
// bits (1 a width was given, 2 a height), and a size left unset makes the element expand that
// way. Sizes in pixels through the two pointers.
BIVISTA_API int vokGetSizeWithExpand(VokElement* element, int* width, int* height);

// ---- The words for on, one rule each, as the setters of the toolkit and of
// the controls read a value (which rule an attribute follows is its own).
// 1 or 0; 0 for NULL. ----
// "YES" or "ON" in any case 1, "NO" or "OFF" in any case 0, any other text and NULL -1.
BIVISTA_API int vokParseYesNo(const char* text);
// Exactly "YES" (case-sensitive; "ON" does not count).
BIVISTA_API int vokIsExactlyYes(const char* text);
// Exactly "YES" or "ON" (case-sensitive).
BIVISTA_API int vokIsYesOrOnExactly(const char* text);
// "ON" in any case (a toggle's VALUE; "YES" does not count).
BIVISTA_API int vokIsOnAnyCase(const char* text);

// ---- Dispatchers: the class's method, or the built-in one for an element without class. The
// element must not be NULL. ----
// SETNATURALSIZE: its result, 0 for a class that leaves the slot empty.
BIVISTA_API int vokCallSetNaturalSize(VokElement* element);
// SETCURRENTSIZE with the size the parent offers; nothing for an empty slot.
BIVISTA_API void vokCallSetCurrentSize(VokElement* element, int width, int height);
// GETSIZE: the bits of the sizes given (1 width, 2 height), 0 for an empty slot.
BIVISTA_API int vokCallGetSize(VokElement* element, int* width, int* height);
// SETPOSITION at (x, y) in the parent's pixels; nothing for an empty slot.
BIVISTA_API void vokCallSetPosition(VokElement* element, int x, int y);
// DESTROY: the class frees its private data; nothing for a built-in element.
BIVISTA_API void vokCallDestroy(VokElement* element);
// UNMAP: the class releases its native objects; nothing for a built-in element.
BIVISTA_API void vokCallUnmap(VokElement* element);
// Sets the element's parent when it has none, then MAP: the element (or what the method returns;
// NULL for a failed map); the element itself for an empty slot.
BIVISTA_API VokElement* vokCallMap(VokElement* element, VokElement* parent);
// SETATTR after the value was stored: 1, or 0 when the driver declined to keep the value (see
// VokDriver).
BIVISTA_API int vokCallSetAttr(VokElement* element, const char* name, const char* value);
// GETATTR: the computed text (the class's or the driver's buffer), NULL for none or an empty slot.
BIVISTA_API const char* vokCallGetAttr(VokElement* element, const char* name);
// GETDEFAULTATTR: the default text (static), NULL for none or an empty slot.
BIVISTA_API const char* vokCallGetDefaultAttr(VokElement* element, const char* name);
// POPUP at (x, y): its result, 0 when the class has none (built-in elements included).
BIVISTA_API int vokCallPopup(VokElement* element, int x, int y);
// CREATE with the NULL-terminated parameter array (NULL for none): the new element, given the
// class, owned by the caller; NULL for a NULL class, an empty slot or a failed creation.
BIVISTA_API VokElement* vokCallCreate(VokClass* cls, void** parameters);

#ifdef __cplusplus
}
#endif

#endif
