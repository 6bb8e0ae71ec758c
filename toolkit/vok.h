// Public interface of the Vok toolkit core: elements and their trees,
// attributes with inheritance, the registries of functions, names and global
// attributes, element classes, constructors and creation by class name.
// Everything here runs on the thread that opened the toolkit; nothing locks.
#pragma once

#include <cstdint>

#include "toolkit/vok_callbacks.h"
#include "toolkit/vok_keys.h"

struct VokElement;
struct VokClass;

// ---- Open and close (the driver adds its own work through its hooks) ----
int VokOpen(void);
void VokClose(void);

// ---- Element tree ----
VokElement* VokAppendChild(VokElement* parent, VokElement* child);
VokElement* VokNextChild(VokElement* parent, VokElement* child);
VokElement* VokNextBrother(VokElement* element);
VokElement* VokParentOf(VokElement* element);
void VokDetach(VokElement* element);
VokElement* VokDialogOf(VokElement* element);
void VokDestroy(VokElement* element);
const char* VokClassNameOf(VokElement* element);

// ---- Attributes ----
void VokSetAttribute(VokElement* element, const char* name, const char* value);
void VokSetAttributeCopy(VokElement* element, const char* name, const char* value);
void VokSetAttributeRaw(VokElement* element, const char* name, const void* value);
void VokSetAttributeRawCopy(VokElement* element, const char* name, const char* value);
int VokSetAttributeFormat(VokElement* element, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
VokElement* VokSetAttributes(VokElement* element, const char* text);

const char* VokGetAttribute(VokElement* element, const char* name);
const char* VokGetAttributeInherited(VokElement* element, const char* name);
const char* VokGetAttributeLocal(VokElement* element, const char* name);
int VokGetAttributeBool(VokElement* element, const char* name);
int VokGetAttributeInt(VokElement* element, const char* name);
float VokGetAttributeFloat(VokElement* element, const char* name);
int VokGetAttributeSecondInt(VokElement* element, const char* name);
int VokGetAttributeRgb(VokElement* element, const char* name, unsigned* r, unsigned* g,
                       unsigned* b);
int VokParseColor(const char* text, unsigned* r, unsigned* g, unsigned* b);
const char* VokGetAllAttributes(VokElement* element);
int VokCompareNoCase(const char* a, const char* b);

// ---- Function registry ----
VokFunction VokRegisterFunction(const char* name, VokFunction function);
VokFunction VokFindFunction(const char* name);
const char* VokLastFunctionName(void);

// ---- Name registry ----
VokElement* VokSetName(const char* name, VokElement* element);
VokElement* VokFindByName(const char* name);
const char* VokNameOf(VokElement* element);
int VokListNames(const char** array, int n);
int VokListDialogNames(const char** array, int n);

// ---- Global attributes and language ----
void VokSetGlobal(const char* name, const char* value);
void VokSetGlobalCopy(const char* name, const char* value);
const char* VokGetGlobal(const char* name);
void VokSetLanguage(const char* language);
const char* VokGetLanguage(void);

// ---- Constructors (NULL when memory runs out) ----
VokElement* VokCreateColor(unsigned red, unsigned green, unsigned blue);
VokElement* VokCreateImage(int width, int height, const unsigned char* pixels);
VokElement* VokCreateButton(const char* title, const char* action);
VokElement* VokCreateCanvas(const char* action);
VokElement* VokCreateDialog(VokElement* child);
VokElement* VokCreateFill(void);
VokElement* VokCreateFrame(VokElement* child);
VokElement* VokCreateUser(void);
VokElement* VokCreateHbox(VokElement* first, ...);
VokElement* VokCreateHboxArray(VokElement** children);
VokElement* VokCreateItem(const char* title, const char* action);
VokElement* VokCreateSubmenu(const char* title, VokElement* menu);
VokElement* VokCreateKeyAction(void* keyTable);
VokElement* VokCreateLabel(const char* title);
VokElement* VokCreateList(const char* action);
VokElement* VokCreateMenu(VokElement* first, ...);
VokElement* VokCreateMenuArray(VokElement** children);
VokElement* VokCreateRadio(VokElement* child);
VokElement* VokCreateText(const char* action);
VokElement* VokCreateMultiline(const char* action);
VokElement* VokCreateToggle(const char* title, const char* action);
VokElement* VokCreateSeparator(void);
VokElement* VokCreateVbox(VokElement* first, ...);
VokElement* VokCreateVboxArray(VokElement** children);
VokElement* VokCreateZbox(VokElement* first, ...);
VokElement* VokCreateZboxArray(VokElement** children);

// Creation by type or class name; parameters is a NULL-terminated array of
// elements or texts, or NULL for none.
VokElement* VokCreateByClassArray(const char* name, void** parameters);
VokElement* VokCreateByClass(const char* name);
VokElement* VokCreateByClassArgs(const char* name, void* first, ...);

// ---- Services for element classes (the extra controls) ----
// Declared again, with their method types, in toolkit/vok_class.h,
// toolkit/vok_element.h and toolkit/vok_driver.h.
VokClass* vokClassNew(const char* name, const char* parameterFormat);
int vokClassSetMethod(VokClass* cls, const char* method, VokFunction function);
int vokCallSetNaturalSize(VokElement* element);
void vokCallSetCurrentSize(VokElement* element, int width, int height);
void vokCallSetPosition(VokElement* element, int x, int y);
VokElement* vokCallMap(VokElement* element, VokElement* parent);
const char* vokCallGetAttr(VokElement* element, const char* name);
VokElement* vokDefaultMap(VokElement* element, VokElement* parent);
void vokDefaultSetAttr(VokElement* element, const char* name, const char* value);
const char* vokDefaultGetAttr(VokElement* element, const char* name);
const char* vokDefaultGetDefaultAttr(VokElement* element, const char* name);
void* vokElementData(VokElement* element);
int vokElementX(VokElement* element);
void vokElementSetX(VokElement* element, int value);
int vokElementY(VokElement* element);
void vokElementSetY(VokElement* element, int value);
void vokElementSetCurrentWidth(VokElement* element, int value);
void vokElementSetCurrentHeight(VokElement* element, int value);
int vokElementNaturalWidth(VokElement* element);
void vokElementSetNaturalWidth(VokElement* element, int value);
int vokElementNaturalHeight(VokElement* element);
void vokElementSetNaturalHeight(VokElement* element, int value);
