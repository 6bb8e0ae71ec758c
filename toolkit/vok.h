// Public interface of the Vok toolkit: elements and their trees, attributes
// with inheritance, the registries of functions, names and global
// attributes, element classes, constructors and creation by class name, the
// main loop, showing and hiding, focus, timers, the file dialog and the
// predefined dialogs. A program needs only this header (with
// toolkit/gl/vokgl.h for OpenGL canvases); nothing here names a native type.
// Everything runs on the thread that opened the toolkit; nothing locks.
#pragma once

#include <cstddef>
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
// Own attribute names of an element in table order, for scans of a family
// of names ("WIDTH%d" and the like); NULL after the last. The walk is
// undone by any change of the element's attributes.
const char* VokFirstAttributeName(VokElement* element);
const char* VokNextAttributeName(VokElement* element);
// Number of the element's own attributes; 0 for a null element.
int VokAttributeCount(VokElement* element);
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
// Bytes of an image element's own pixel copy, 0 for other elements.
size_t vokElementDataSize(VokElement* element);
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

// ---- Main loop ----
int VokMainLoop(void);
// One step of the loop: mode 0 waits for a message, 1 does not.
int VokLoopStep(int mode);
// Handles every message waiting, then returns.
int VokFlushEvents(void);
int VokLoopStepResult(void);
const char* VokVersion(void);
const char* VokVersionDate(void);
int VokVersionNumber(void);

// ---- Mapping, showing and focus ----
int VokMap(VokElement* element);
int VokShow(VokElement* element);
// x and y: -1 and -4 centre, -2 left or top edge, -3 right or bottom edge,
// -5 at the mouse, else pixels.
int VokShowAt(VokElement* element, int x, int y);
int VokHide(VokElement* element);
int VokPopup(VokElement* element, int x, int y);
VokElement* VokSetFocus(VokElement* element);
VokElement* VokGetFocus(void);
VokElement* VokFocusNext(VokElement* element);
VokElement* VokFocusPrevious(VokElement* element);
int VokCallKeyCallbacks(VokElement* element, int code);

// ---- Layout and measures ----
int VokLayout(VokElement* element);
int VokApplyPositions(VokElement* element);
int VokSizeAttributeToPixels(VokElement* element, int* width, int* height);
void VokCharSize(VokElement* element, int* charWidth, int* charHeight);
void VokTextWidth(VokElement* element, const char* text, int* width);
// The native font text of the 2D library for a toolkit font name such as
// "HELVETICA_NORMAL_8"; NULL for a name not in the toolkit's table.
const char* vokwinFontNameToNative(const char* name);

// ---- Timers and the file dialog ----
VokElement* VokCreateTimer(void);
VokElement* VokCreateFileDialog(void);

// ---- Predefined dialogs ----
void VokShowMessage(const char* title, const char* text);
void VokShowMessageFormat(const char* title, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
int VokListDialog(int kind, const char* title, int count, const char** items, int initial,
                  int columns, int lines, int* marks);
int VokAlarm(const char* title, const char* message, const char* button1, const char* button2,
             const char* button3);
int VokDataEntry(int count, int* maxLengths, int* widths, const char* title, const char** labels,
                 char** values);
// path holds capacity bytes; the chosen name is cut to fit with its end.
int VokGetFile(char* path, size_t capacity);
// text holds capacity bytes; the edited text is cut to fit with its end.
int VokGetText(const char* title, char* text, size_t capacity);
