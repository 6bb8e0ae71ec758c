// Public interface of the Vok toolkit: elements and their trees, attributes
// with inheritance, the registries of functions, names and global
// attributes, element classes, constructors and creation by class name, the
// main loop, showing and hiding, focus, timers, the file dialog and the
// predefined dialogs. A program needs only this header (with
// toolkit/gl/vokgl.h for OpenGL canvases); nothing here names a native type.
// Compiles as C11 and as C++; every call has C linkage.
//
// Threads: every call runs on the thread that opened the toolkit, and
// nothing locks; the one exception is VokFailReason, which reads the calling
// thread's own record. Another thread that needs the toolkit posts a message
// to a window of the toolkit's thread and lets that thread make the call.
// Ownership: an element made by a VokCreate* call is the caller's; once it
// is appended to a parent it goes with that parent's tree. The root of a
// tree (a dialog too, shown or not) stays the caller's: VokDestroy frees it
// with its subtree, before VokClose. Texts returned are the toolkit's (the
// element's, a registry's or a static buffer's) and stay valid as each call
// says; the caller never frees them. Texts passed in are copied only where
// a call says so.
#ifndef TOOLKIT_VOK_H
#define TOOLKIT_VOK_H

#include <stddef.h>
#include <stdint.h>

#include "bivista/export.h"
#include "toolkit/vok_callbacks.h"
#include "toolkit/vok_keys.h"

// Marks a printf-style call, so compilers that know the form check it.
#if defined(__GNUC__) || defined(__clang__)
#define VOK_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define VOK_PRINTF_FORMAT(fmt, args)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VokElement VokElement;
typedef struct VokClass VokClass;

// ---- Open and close (the driver adds its own work through its hooks) ----
// Opens the toolkit and its driver on the calling thread: 0, or 1 when the system's component
// services cannot start, such as a display that cannot be used (the toolkit is then unusable;
// VokFailReason says why). Nothing is printed and the process goes on: the program decides.
BIVISTA_API int VokOpen(void);
// Why the last failed toolkit call of this thread failed (VokOpen: "the X display \":9\" cannot
// be opened: no X server listens at ..."), or NULL when none did since the last VokOpen. A static
// or per-thread text of the toolkit, valid until the thread's next failing toolkit call. Safe
// from any thread.
BIVISTA_API const char* VokFailReason(void);
// Releases everything the toolkit holds; VokOpen may follow again.
BIVISTA_API void VokClose(void);

// ---- Element tree ----
// Appends the child (in no other list) as the parent's last child; returns the parent, NULL when
// either is NULL.
BIVISTA_API VokElement* VokAppendChild(VokElement* parent, VokElement* child);
// The parent's first child when child is NULL, else the child's next brother: a walk of a child
// list.
BIVISTA_API VokElement* VokNextChild(VokElement* parent, VokElement* child);
// The element's next brother, or NULL.
BIVISTA_API VokElement* VokNextBrother(VokElement* element);
// The element's parent, or NULL.
BIVISTA_API VokElement* VokParentOf(VokElement* element);
// Unlinks the element from its parent's child list; it keeps its own children.
BIVISTA_API void VokDetach(VokElement* element);
// The dialog that holds the element (for a menu, the dialog whose MENU names it), or NULL.
BIVISTA_API VokElement* VokDialogOf(VokElement* element);
// Detaches and destroys the element, its whole subtree and what they own.
BIVISTA_API void VokDestroy(VokElement* element);
// The name of the element's class ("matrix") or type ("text"); NULL for NULL.
BIVISTA_API const char* VokClassNameOf(VokElement* element);

// ---- Attributes ----
// Stores the value without copying it (the caller keeps it alive; NULL removes) and passes it to
// the element's setter.
BIVISTA_API void VokSetAttribute(VokElement* element, const char* name, const char* value);
// VokSetAttribute storing a copy the element owns.
BIVISTA_API void VokSetAttributeCopy(VokElement* element, const char* name, const char* value);
// Stores a pointer value in the element's table only, without copy and without the setter (private
// data).
BIVISTA_API void VokSetAttributeRaw(VokElement* element, const char* name, const void* value);
// Stores a copy of the text in the element's table only, without the setter.
BIVISTA_API void VokSetAttributeRawCopy(VokElement* element, const char* name, const char* value);
// VokSetAttributeCopy of a printf-style text (at most 32,767 characters).
BIVISTA_API int VokSetAttributeFormat(VokElement* element, const char* name, const char* format,
                                      ...) VOK_PRINTF_FORMAT(3, 4);
// Sets each "name=value" of a comma-separated list, with copy and in order; returns the element.
BIVISTA_API VokElement* VokSetAttributes(VokElement* element, const char* text);

// The value: the element's computed or own one, else inherited from its parents, else the default;
// NULL when none. Owned by the element.
BIVISTA_API const char* VokGetAttribute(VokElement* element, const char* name);
// The element's own value or one inherited from its parents (no computed value, no default).
BIVISTA_API const char* VokGetAttributeInherited(VokElement* element, const char* name);
// The element's own stored value only, or NULL.
BIVISTA_API const char* VokGetAttributeLocal(VokElement* element, const char* name);
// 1 for "YES" or "ON", 0 for "NO" or "OFF" (any case), -1 for NULL or any other text.
BIVISTA_API int VokGetAttributeBool(VokElement* element, const char* name);
// The value's leading decimal number ("320x240": 320); else 1 for "YES" or "ON", 0 otherwise.
BIVISTA_API int VokGetAttributeInt(VokElement* element, const char* name);
// The value read as a real; 0 when NULL or not a number.
BIVISTA_API float VokGetAttributeFloat(VokElement* element, const char* name);
// The second number of a "%dx%d" value ("320x240": 240); 0 when there is none.
BIVISTA_API int VokGetAttributeSecondInt(VokElement* element, const char* name);
// Own attribute names of an element in table order, for scans of a family
// of names ("WIDTH%d" and the like); NULL after the last. The walk is
// undone by any change of the element's attributes.
BIVISTA_API const char* VokFirstAttributeName(VokElement* element);
BIVISTA_API const char* VokNextAttributeName(VokElement* element);
// Number of the element's own attributes; 0 for a null element.
BIVISTA_API int VokAttributeCount(VokElement* element);
// VokParseColor of the attribute's value: 1 and the three components, or 0.
BIVISTA_API int VokGetAttributeRgb(VokElement* element, const char* name, unsigned* r, unsigned* g,
                                   unsigned* b);
// 1 and the components when the text is "r g b" or the name of a color element; 0 otherwise.
BIVISTA_API int VokParseColor(const char* text, unsigned* r, unsigned* g, unsigned* b);
// Every own attribute as name="value", joined by ","; a shared buffer valid until the next call.
BIVISTA_API const char* VokGetAllAttributes(VokElement* element);
// 0 when the texts are equal ignoring case; else -1 or 1 by the first bytes that differ.
BIVISTA_API int VokCompareNoCase(const char* a, const char* b);

// ---- Function registry ----
// Registers a callback under a name (NULL removes it); returns the one registered before, or NULL.
BIVISTA_API VokFunction VokRegisterFunction(const char* name, VokFunction function);
// The callback registered under a name, else the one registered as "vok-default-action" (NULL for
// "vok-idle").
BIVISTA_API VokFunction VokFindFunction(const char* name);
// The name the last VokFindFunction looked up (the caller's text).
BIVISTA_API const char* VokLastFunctionName(void);

// ---- Name registry ----
// Names an element (NULL removes the name); returns the element named so before, or NULL.
BIVISTA_API VokElement* VokSetName(const char* name, VokElement* element);
// The element registered under a name, or NULL.
BIVISTA_API VokElement* VokFindByName(const char* name);
// The element's last given name, or NULL.
BIVISTA_API const char* VokNameOf(VokElement* element);
// Fills the array with up to n registered names (NULL after the last when fewer); returns the
// count.
BIVISTA_API int VokListNames(const char** array, int n);
// The same for the names of registered dialogs.
BIVISTA_API int VokListDialogNames(const char** array, int n);

// ---- Global attributes and language ----
// Sets a global attribute without copying the value (NULL removes); "CURSORPOS" "%dx%d" moves the
// pointer.
BIVISTA_API void VokSetGlobal(const char* name, const char* value);
// VokSetGlobal storing a copy.
BIVISTA_API void VokSetGlobalCopy(const char* name, const char* value);
// A global attribute, or one the driver answers ("CURSORPOS", "SHIFTKEY", "CONTROLKEY", screen
// sizes ...); NULL when unknown.
BIVISTA_API const char* VokGetGlobal(const char* name);
// Sets the language name (the pointer is kept, not copied).
BIVISTA_API void VokSetLanguage(const char* language);
// The language name as set, or "" when none is.
BIVISTA_API const char* VokGetLanguage(void);

// ---- Constructors (NULL when memory runs out) ----
// A "color" element of three 0..255 components, usable by name wherever a colour text is.
BIVISTA_API VokElement* VokCreateColor(unsigned red, unsigned green, unsigned blue);
// An "image" element holding a copy of width x height palette indices, top row first.
BIVISTA_API VokElement* VokCreateImage(int width, int height, const unsigned char* pixels);
// A "button" with TITLE and ACTION (both copied).
BIVISTA_API VokElement* VokCreateButton(const char* title, const char* action);
// A "canvas" with ACTION (copied), the element the extra controls and programs draw on.
BIVISTA_API VokElement* VokCreateCanvas(const char* action);
// A "dialog" around one child, listed among the dialogs.
BIVISTA_API VokElement* VokCreateDialog(VokElement* child);
// A "fill": flexible space in a box.
BIVISTA_API VokElement* VokCreateFill(void);
// A "frame" around one child.
BIVISTA_API VokElement* VokCreateFrame(VokElement* child);
// A "user" element, with no attributes of its own.
BIVISTA_API VokElement* VokCreateUser(void);
// An "hbox" of the children up to a NULL, left to right.
BIVISTA_API VokElement* VokCreateHbox(VokElement* first, ...);
// VokCreateHbox from a NULL-terminated array.
BIVISTA_API VokElement* VokCreateHboxArray(VokElement** children);
// A menu "item" with TITLE and ACTION (copied).
BIVISTA_API VokElement* VokCreateItem(const char* title, const char* action);
// A "submenu" with TITLE around a menu.
BIVISTA_API VokElement* VokCreateSubmenu(const char* title, VokElement* menu);
// A "keyaction" element holding the caller's key table by pointer.
BIVISTA_API VokElement* VokCreateKeyAction(void* keyTable);
// A "label" with TITLE (copied).
BIVISTA_API VokElement* VokCreateLabel(const char* title);
// A "list" with ACTION (copied).
BIVISTA_API VokElement* VokCreateList(const char* action);
// A "menu" of the items, submenus and separators up to a NULL.
BIVISTA_API VokElement* VokCreateMenu(VokElement* first, ...);
// VokCreateMenu from a NULL-terminated array.
BIVISTA_API VokElement* VokCreateMenuArray(VokElement** children);
// A "radio" around the box of its toggles: at most one of them is on.
BIVISTA_API VokElement* VokCreateRadio(VokElement* child);
// A single-line "text" with ACTION (copied), called for each key typed.
BIVISTA_API VokElement* VokCreateText(const char* action);
// A "multiline" text with ACTION (copied).
BIVISTA_API VokElement* VokCreateMultiline(const char* action);
// A "toggle" with TITLE and ACTION (copied); ACTION gets the new state, 1 or 0.
BIVISTA_API VokElement* VokCreateToggle(const char* title, const char* action);
// A menu "separator".
BIVISTA_API VokElement* VokCreateSeparator(void);
// A "vbox" of the children up to a NULL, top to bottom.
BIVISTA_API VokElement* VokCreateVbox(VokElement* first, ...);
// VokCreateVbox from a NULL-terminated array.
BIVISTA_API VokElement* VokCreateVboxArray(VokElement** children);
// A "zbox" of the children up to a NULL, showing the one named by its VALUE.
BIVISTA_API VokElement* VokCreateZbox(VokElement* first, ...);
// VokCreateZbox from a NULL-terminated array.
BIVISTA_API VokElement* VokCreateZboxArray(VokElement** children);

// Creation by type or class name; parameters is a NULL-terminated array of
// elements or texts, or NULL for none.
BIVISTA_API VokElement* VokCreateByClassArray(const char* name, void** parameters);
// VokCreateByClassArray with no parameters.
BIVISTA_API VokElement* VokCreateByClass(const char* name);
// VokCreateByClassArray with the parameters given up to a NULL.
BIVISTA_API VokElement* VokCreateByClassArgs(const char* name, void* first, ...);

// ---- Services for element classes (the extra controls) ----
// Declared again, with their method types, in toolkit/vok_class.h,
// toolkit/vok_element.h and toolkit/vok_driver.h.
// Registers a new element class; NULL when the name is NULL or taken.
BIVISTA_API VokClass* vokClassNew(const char* name, const char* parameterFormat);
// Sets one of a class's twelve methods by name (NULL empties it): 0, or 1 for an unknown name.
BIVISTA_API int vokClassSetMethod(VokClass* cls, const char* method, VokFunction function);
// The element's natural size step: its class's method or the built-in one.
BIVISTA_API int vokCallSetNaturalSize(VokElement* element);
// The element's current size step: its class's method or the built-in one.
BIVISTA_API void vokCallSetCurrentSize(VokElement* element, int width, int height);
// Places the element at (x, y): its class's method or the built-in one.
BIVISTA_API void vokCallSetPosition(VokElement* element, int x, int y);
// Creates the element's native objects under its parent: its class's MAP or the built-in map.
BIVISTA_API VokElement* vokCallMap(VokElement* element, VokElement* parent);
// The element's computed value of an attribute: its class's GETATTR or the driver's getter.
BIVISTA_API const char* vokCallGetAttr(VokElement* element, const char* name);
// The built-in map: a canvas child window of the parent's window.
BIVISTA_API VokElement* vokDefaultMap(VokElement* element, VokElement* parent);
// The driver's setter of an attribute (native properties such as BGCOLOR); others are only stored.
BIVISTA_API void vokDefaultSetAttr(VokElement* element, const char* name, const char* value);
// The driver's computed value of an attribute, or NULL.
BIVISTA_API const char* vokDefaultGetAttr(VokElement* element, const char* name);
// The driver's default value of an attribute, or NULL.
BIVISTA_API const char* vokDefaultGetDefaultAttr(VokElement* element, const char* name);
// The element's type data (an image's pixel indices), owned by the element.
BIVISTA_API void* vokElementData(VokElement* element);
// Bytes of an image element's own pixel copy, 0 for other elements.
BIVISTA_API size_t vokElementDataSize(VokElement* element);
// The element's x position in pixels, as the layout placed it.
BIVISTA_API int vokElementX(VokElement* element);
// Sets the element's x position.
BIVISTA_API void vokElementSetX(VokElement* element, int value);
// The element's y position in pixels, as the layout placed it.
BIVISTA_API int vokElementY(VokElement* element);
// Sets the element's y position.
BIVISTA_API void vokElementSetY(VokElement* element, int value);
// Sets the element's current width.
BIVISTA_API void vokElementSetCurrentWidth(VokElement* element, int value);
// Sets the element's current height.
BIVISTA_API void vokElementSetCurrentHeight(VokElement* element, int value);
// The element's natural width.
BIVISTA_API int vokElementNaturalWidth(VokElement* element);
// Sets the element's natural width.
BIVISTA_API void vokElementSetNaturalWidth(VokElement* element, int value);
// The element's natural height.
BIVISTA_API int vokElementNaturalHeight(VokElement* element);
// Sets the element's natural height.
BIVISTA_API void vokElementSetNaturalHeight(VokElement* element, int value);

// ---- Main loop ----
// Runs the loop until a step ends it (a callback's VOK_CLOSE, the last dialog closed): 0.
BIVISTA_API int VokMainLoop(void);
// One step of the loop: mode 0 waits for a message, 1 does not.
BIVISTA_API int VokLoopStep(int mode);
// Handles every message waiting, then returns.
BIVISTA_API int VokFlushEvents(void);
// VOK_CLOSE when one step that does not wait ends the loop, else VOK_DEFAULT.
BIVISTA_API int VokLoopStepResult(void);
// The toolkit's version text, "2.3.1".
BIVISTA_API const char* VokVersion(void);
// The date of that version, "2005/04/18".
BIVISTA_API const char* VokVersionDate(void);
// The version as a number, 203001.
BIVISTA_API int VokVersionNumber(void);

// ---- Mapping, showing and focus ----
// Creates the native objects of the element's tree and lays it out; 0 on success.
BIVISTA_API int VokMap(VokElement* element);
// Shows a dialog (centred when not mapped yet, else at its X and Y): 0, or 1 when nothing was
// shown.
BIVISTA_API int VokShow(VokElement* element);
// x and y: -1 and -4 centre, -2 left or top edge, -3 right or bottom edge,
// -5 at the mouse, else pixels.
BIVISTA_API int VokShowAt(VokElement* element, int x, int y);
// Hides a dialog or element: 0, or 1 when it has no native window.
BIVISTA_API int VokHide(VokElement* element);
// Shows a menu at (x, y), or runs a dialog there modally until it is hidden: 0, or 1 when nothing
// was shown.
BIVISTA_API int VokPopup(VokElement* element, int x, int y);
// Gives the element the keyboard focus (NULL takes it away); returns the element that had it.
BIVISTA_API VokElement* VokSetFocus(VokElement* element);
// The element with the keyboard focus, or NULL.
BIVISTA_API VokElement* VokGetFocus(void);
// Gives the focus to the next focusable element of the dialog (wrapping); returns it, or NULL.
BIVISTA_API VokElement* VokFocusNext(VokElement* element);
// Gives the focus to the focusable element before; returns it, or NULL.
BIVISTA_API VokElement* VokFocusPrevious(VokElement* element);
// Offers a key code to the element and its parents' K_ callbacks: the result of the one that took
// it, or 0.
BIVISTA_API int VokCallKeyCallbacks(VokElement* element, int code);

// ---- Layout and measures ----
// Computes the sizes and positions of the element's tree: 0, or 1 for NULL.
BIVISTA_API int VokLayout(VokElement* element);
// Moves and resizes the tree's native windows to the computed layout.
BIVISTA_API int VokApplyPositions(VokElement* element);
// RASTERSIZE or SIZE of the element in pixels; bit 1 set when a width was given, bit 2 a height.
BIVISTA_API int VokSizeAttributeToPixels(VokElement* element, int* width, int* height);
// The average character width and the height in pixels of the element's font; either pointer may be
// NULL.
BIVISTA_API void VokCharSize(VokElement* element, int* charWidth, int* charHeight);
// The width in pixels of a text in the element's font.
BIVISTA_API void VokTextWidth(VokElement* element, const char* text, int* width);
// The native font text of the 2D library for a toolkit font name such as
// "HELVETICA_NORMAL_8"; NULL for a name not in the toolkit's table.
BIVISTA_API const char* vokwinFontNameToNative(const char* name);

// ---- Timers and the file dialog ----
// A "timer" element (TIME in milliseconds, RUN, ACTION_CB).
BIVISTA_API VokElement* VokCreateTimer(void);
// A "filedlg" element, run with VokPopup; its STATUS says what was chosen.
BIVISTA_API VokElement* VokCreateFileDialog(void);

// ---- Predefined dialogs ----
// A modal message box with the title, the text and an OK button.
BIVISTA_API void VokShowMessage(const char* title, const char* text);
// VokShowMessage of a printf-style text (at most 32,767 characters).
BIVISTA_API void VokShowMessageFormat(const char* title, const char* format, ...)
    VOK_PRINTF_FORMAT(2, 3);
// A modal list of count items: kind 1 returns the 0-based choice or -1; kind 2 rewrites marks and
// returns 1 OK, -1 Cancel, 0 closed.
BIVISTA_API int VokListDialog(int kind, const char* title, int count, const char** items,
                              int initial, int columns, int lines, int* marks);
// A modal question with up to three buttons: the number of the one pressed, 0 when closed
// otherwise.
BIVISTA_API int VokAlarm(const char* title, const char* message, const char* button1,
                         const char* button2, const char* button3);
// A modal form of count labelled texts edited in place: 1 OK, -1 Cancel, 0 closed, -2 no memory.
BIVISTA_API int VokDataEntry(int count, int* maxLengths, int* widths, const char* title,
                             const char** labels, char** values);
// path holds capacity bytes; the chosen name is cut to fit with its end.
BIVISTA_API int VokGetFile(char* path, size_t capacity);
// text holds capacity bytes; the edited text is cut to fit with its end.
BIVISTA_API int VokGetText(const char* title, char* text, size_t capacity);

#ifdef __cplusplus
}
#endif

#endif
