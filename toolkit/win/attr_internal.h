// Pieces shared by the driver's attribute files: the one table of attribute
// names with their setter, getter and default, and small readers.
#pragma once

#include "toolkit/win/driver.h"

typedef const char* (*VokwinGetter)(VokElement* element);

struct VokwinAttrRow {
  const char* name;
  VokwinSetter setter;     // null: no setter (or a getter-only row)
  VokwinGetter getter;     // null: no live value
  const char* defaultText; // null: none
  VokwinGetter defaultFn;  // a default that depends on the element
  int settable;            // 1 for the setter table's rows
};

// The row of a name compared without regard to case, or null. A hash of
// the upper-cased name, so a look-up costs one pass over the name.
const VokwinAttrRow* vokwinAttrRow(const char* name);

// Getters of the table (attr_getters.cpp).
const char* vokwinGetSize(VokElement* e);
const char* vokwinGetRasterSize(VokElement* e);
const char* vokwinGetDrawSize(VokElement* e);
const char* vokwinGetValue(VokElement* e);
const char* vokwinGetVisible(VokElement* e);
const char* vokwinGetActive(VokElement* e);
const char* vokwinGetConId(VokElement* e);
const char* vokwinGetWid(VokElement* e);
const char* vokwinGetFgColor(VokElement* e);
const char* vokwinGetCaret(VokElement* e);
const char* vokwinGetSelection(VokElement* e);
const char* vokwinGetSelectedText(VokElement* e);
const char* vokwinGetFont(VokElement* e);
const char* vokwinGetX(VokElement* e);
const char* vokwinGetY(VokElement* e);
const char* vokwinGetFullScreen(VokElement* e);

// Small readers shared by the setters.
inline bool vokwinIs(const VokElement* e, const char* type) {
  return e && e->type == type;
}
// "YES" or "ON" in any case, from a full read.
inline bool vokwinYesOn(VokElement* e, const char* name) {
  return vokwinParseYesNo(VokGetAttribute(e, name)) == 1;
}
// A list shown as a combo box (drop-down or edit box).
bool vokwinIsComboList(VokElement* list);
// The edit window of an edit-box list, or null.
HWND vokwinListEdit(VokElement* list);
// The window of an element whose native handle is a window of its own
// (controls and dialogs; not boxes, menus or images), or null.
HWND vokwinOwnWindow(VokElement* element);
// Reads a leading integer as "%d" does, bounded to int; false when none.
bool vokwinReadInt(const char* text, int* value, const char** end = nullptr);
// Reads as "%i": 0x hexadecimal, leading 0 octal; bounded.
bool vokwinReadIntC(const char* text, int* value, const char** end = nullptr);
// The driver's shared result buffer for short numbers and colour texts. Each
// call hands out the next of a few rotating slots, so two results of one
// expression (X and Y, FGCOLOR and a default colour) never overwrite each
// other.
char* vokwinResultSlot(void);

// While a font row is passed down a tree: the depth of the walk, and the
// dialog to lay out once when it ends.
extern int vokwinFontBatch;
extern VokElement* vokwinFontPending;
