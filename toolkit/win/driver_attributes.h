// Driver attributes, colours, fonts, icons, layout and placement. Runs on
// the toolkit's thread only.
#pragma once

#include "platform/menus.h"
#include "platform/shellapi.h"
#include "platform/standard_controls.h"
#include "platform/windows.h"
#include "toolkit/vok.h"
#include "toolkit/vok_element.h"

// ---- Setters (attributes.cpp, attr_values.cpp, attr_mask.cpp) ----
// The driver SETATTR; always 1 (the value is kept).
int vokwinSetAttr(VokElement* element, const char* name, const char* value);
// Applies a stored value: the setter row, numbered list items, and the
// inheritable names passed on to children without a value of their own.
void vokwinApplyAttribute(VokElement* element, const char* name, const char* value);
int vokwinStoreFilter(VokElement* element, const char* name);
// "NO"/"OFF" 0, "YES"/"ON" 1 (any case), anything else and null -1.
int vokwinParseYesNo(const char* text);
typedef void (*VokwinSetter)(VokElement* element, const char* name, const char* value);
// The setter on every descendant, children before their parent; not on element.
void vokwinForEachDescendant(VokElement* element, VokwinSetter setter, const char* name,
                             const char* value);
void vokwinRedrawMenuBar(VokElement* element);
// Item n (1 for the first) of a list; a null text removes n and following.
void vokwinSetListItem(VokElement* list, int n, const char* text);
void vokwinListEnsureSelection(VokElement* list);
void vokwinSetValue(VokElement* element, const char* name, const char* value);
void vokwinSetToggleImage(VokElement* toggle);
void vokwinSetMask(VokElement* element, const char* name, const char* value);
// The text's mask record under __VOKWIN_TXTINFO__: the compiled chain and
// the state of the last checked value.
struct VokwinMaskRecord {
  struct VokTextMaskNode* chain;
  int state;
};
VokwinMaskRecord* vokwinMaskRecordOf(VokElement* text);
void vokwinMaskRecordsFree(void);
// Frees the text's record, when the MASK setter made it, and forgets it.
void vokwinMaskRecordRelease(VokElement* text);
// Records the MASK setter made that are not freed yet.
int vokwinMaskRecordCount(void);
void vokwinIdleHook(VokFunction function);
void vokwinLanguageHook(const char* language);

// ---- Getters and defaults (attr_getters.cpp) ----
const char* vokwinGetAttr(VokElement* element, const char* name);
const char* vokwinGetDefaultAttr(VokElement* element, const char* name);
const char* vokwinDefaultExpand(VokElement* element);
const char* vokwinDefaultImMargin(VokElement* element);
const char* vokwinDefaultBgColor(VokElement* element);
// Removes every carriage return in the first length characters; ends the text.
void vokwinCrLfToLf(char* text, int length);
const char* vokwinSysColorText(int index);
int vokwinWindowSize(VokElement* element, int* width, int* height);
int vokwinCanvasClientSize(VokElement* element, int* width, int* height);
void vokwinWindowPosition(VokElement* element, int* x, int* y);
VokElement* vokwinCheckedToggle(VokElement* element);
void vokwinLinColOfChar(VokElement* element, int index, int* line, int* column);
// The character index of a line and column of a multiline (both from 1),
// the line held to the last one and the column to one past the line's end.
int vokwinCharOfLinCol(HWND edit, int line, int column);

// ---- Visibility (visibility_subtree.cpp) ----
void vokwinSetVisible(VokElement* element, const char* name, const char* value);
int vokwinParentsVisible(VokElement* element);
void vokwinShowSubtree(VokElement* element, const char* value);
void vokwinHideChildren(VokElement* element);
void vokwinShowChildren(VokElement* element);

// ---- Colours, cursors, fonts, icons, tray (resources_*.cpp) ----
int vokwinGetColorRef(VokElement* element, const char* name, COLORREF* color);
// The system colour index of a name ("COLOR_BTNFACE", exact case), or -1.
int vokwinSysColorIndex(const char* name);
void vokwinBrushCacheInit(void);
// Empties the brush cache, and with it the driver's other resource caches
// (fonts, mask records): all three live from open to close.
void vokwinBrushCacheFree(void);
int vokwinBrushIndex(COLORREF color);
HBRUSH vokwinBrushAt(int slot);
HBRUSH vokwinBrushFor(COLORREF color);
void vokwinSetClassBackground(VokElement* element);
void vokwinSetClassCursor(HWND window, HCURSOR cursor);
void vokwinSetColor(VokElement* element, const char* name, const char* value);
void vokwinSetCursor(VokElement* element, const char* name, const char* value);
// The cursor a CURSOR text names; NULL for "NONE"/"NULL" and missing resources.
// The cursor a CURSOR value names; one made from an image is made with
// window's device context.
HCURSOR vokwinCursorOfName(const char* value, HWND window = nullptr);
void vokwinApplyCursor(VokElement* element);
const char* vokwinFontNameToToolkit(const char* text);
void vokwinStoreFontNames(VokElement* element, const char* text);
// Reads "face:STYLES:size"; 0 when a length limit is broken. face holds 34.
int vokwinParseNativeFont(const char* text, char* face, int* points, int* bold, int* italic,
                          int* underline, int* strikeout);
void vokwinFontCacheGet(VokElement* element, const char* face, int points, int bold, int italic,
                        int underline, int strikeout);
int vokwinFontCacheCount(void);
void vokwinFontCacheFree(void);
void vokwinSendFont(VokElement* element, HFONT font);
void vokwinApplyDefaultFont(VokElement* element);
void vokwinSetWinFont(VokElement* element, const char* name, const char* value);
void vokwinSetFont(VokElement* element, const char* name, const char* value);
void vokwinApplyFont(VokElement* element);
void vokwinApplyWinFont(VokElement* element);
void vokwinSetIcon(VokElement* element, const char* name, const char* value);
void vokwinApplyIcon(VokElement* element);
void vokwinSetTopMost(VokElement* element, const char* name, const char* value);
void vokwinApplyTopMost(VokElement* element);
void vokwinSetTray(VokElement* element, const char* name, const char* value);
void vokwinSetTrayTip(VokElement* element, const char* name, const char* value);
void vokwinSetTrayImage(VokElement* element, const char* name, const char* value);
int vokwinNotifyIcon(HWND window, int operation, HICON icon, const char* tip);

// ---- Layout (layout.cpp, layout_sizes.cpp) ----
void vokwinWidestLine(VokElement* element, const char* text, int* width);
// Forgets the layout's measuring context and the font metrics it kept;
// before the fonts of the font cache are deleted.
void vokwinMeasureReset(void);
int vokwinDialogBorderWidth(VokElement* dialog);
int vokwinDialogBorderHeight(VokElement* dialog);
int vokwinScreenFractionWidth(VokElement* element, int n);
int vokwinScreenFractionHeight(VokElement* element, int n);
int vokwinNaturalSize(VokElement* element);
void vokwinCurrentSize(VokElement* element, int width, int height);
void vokwinPosition(VokElement* element, int x, int y);
int vokwinNaturalSizeCanvas(VokElement* element, int* width, int* height);
int vokNaturalSizeCanvas(VokElement* element, int* width, int* height);
int vokNaturalSize(VokElement* element);
void vokCurrentSize(VokElement* element, int width, int height);
void vokPosition(VokElement* element, int x, int y);
void vokExpandFlags(VokElement* element);
int vokNaturalSizeZero(VokElement* element, int* width, int* height);
int vokMarginX(VokElement* element);
int vokMarginY(VokElement* element);
int vokGap(VokElement* element);

// ---- Placement (layout_place.cpp) ----
void vokwinMoveControl(VokElement* element, int x, int y);
void vokwinMoveWindow(VokElement* element, int x, int y);
void vokwinRelayout(VokElement* element);
void vokwinRepaintPlaced(VokElement* dialog);
void vokwinFitContent(VokElement* element);
int vokwinCallMapCb(VokElement* element);
void vokwinShowLastError(void);
