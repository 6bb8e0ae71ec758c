// Driver attributes, colours, fonts, icons, layout and placement. Runs on
// the toolkit's thread only.
#pragma once

#include "platform/controls.h"
#include "platform/menus.h"
#include "platform/shellapi.h"
#include "platform/windows.h"
#include "toolkit/vok.h"
#include "toolkit/vok_element.h"

// Attribute setters and getters (attributes.cpp).
int vokwinSetAttr(VokElement* element, const char* name, const char* value);
void vokwinApplyAttribute(VokElement* element, const char* name, const char* value);
const char* vokwinGetAttr(VokElement* element, const char* name);
const char* vokwinGetDefaultAttr(VokElement* element, const char* name);
// Colours, fonts, icons and the rest re-applied at mapping (attributes.cpp).
void vokwinApplyFont(VokElement* element);
void vokwinApplyWinFont(VokElement* element);
void vokwinApplyIcon(VokElement* element);
void vokwinApplyTopMost(VokElement* element);
void vokwinApplyCursor(VokElement* element);
void vokwinSetClassBackground(VokElement* element);
int vokwinGetColorRef(VokElement* element, const char* name, COLORREF* color);
HBRUSH vokwinBrushFor(COLORREF color);
void vokwinBrushCacheInit(void);
void vokwinBrushCacheFree(void);
// Layout and placement (layout.cpp).
int vokwinDialogBorderWidth(VokElement* dialog);
int vokwinDialogBorderHeight(VokElement* dialog);
int vokwinNaturalSize(VokElement* element);
void vokwinCurrentSize(VokElement* element, int width, int height);
void vokwinPosition(VokElement* element, int x, int y);
int vokwinNaturalSizeCanvas(VokElement* element, int* width, int* height);
int vokwinCallMapCb(VokElement* element);
