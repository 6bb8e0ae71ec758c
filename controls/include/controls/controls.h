// Public interface of the toolkit's extra controls: the library's open and
// close, the drawing helpers every drawn control shares, and the
// constructors of the controls. Main thread only, like the toolkit.
#pragma once

#include "toolkit/vok.h"

// ---- Library ----
int VokControlsOpen(void);
int VokControlsClose(void);

// ---- Drawing helpers (act on the active graphics canvas) ----
long vokdrawRgbToColor(const char* text);
const char* vokdrawDefaultBgColor(VokElement* element);
const char* vokdrawBgColor(VokElement* element);
void vokdrawShadowColors(long background, long* light, long* mid, long* dark);
void vokdrawSunkenFrame(int x1, int y1, int x2, int y2, long light, long mid, long dark);
void vokdrawRaisedFrame(int x1, int y1, int x2, int y2, long light, long mid, long dark);
void vokdrawEtchedVLine(int x, int y1, int y2, long light, long dark);
void vokdrawEtchedHLine(int x1, int x2, int y, long light, long dark);
void vokdrawFocusRect(VokElement* element, int x1, int y1, int x2, int y2);

// ---- Input masks on texts, editable lists and matrix cells ----
void vokmaskOpen(void);
// Frees the compiled patterns the masks stored on elements.
void vokmaskClose(void);
int VokMaskSet(VokElement* element, const char* mask, int autofill, int casei);
int VokMaskMatSet(VokElement* matrix, const char* mask, int autofill, int casei, int lin, int col);
int VokMaskSetInt(VokElement* element, int autofill, int min, int max);
int VokMaskMatSetInt(VokElement* matrix, int autofill, int min, int max, int lin, int col);
int VokMaskSetFloat(VokElement* element, int autofill, float min, float max);
int VokMaskMatSetFloat(VokElement* matrix, int autofill, float min, float max, int lin, int col);
int VokMaskCheck(VokElement* element);
int VokMaskMatCheck(VokElement* matrix, int lin, int col);
// out must hold the value and its zero.
int VokMaskGet(VokElement* element, char* out);
int VokMaskMatGet(VokElement* matrix, char* out, int lin, int col);
int VokMaskGetDouble(VokElement* element, double* out);
int VokMaskMatGetDouble(VokElement* matrix, double* out, int lin, int col);
int VokMaskGetFloat(VokElement* element, float* out);
int VokMaskMatGetFloat(VokElement* matrix, float* out, int lin, int col);
int VokMaskGetInt(VokElement* element, int* out);
int VokMaskMatGetInt(VokElement* matrix, int* out, int lin, int col);

// ---- Valuator ("val") ----
VokElement* VokCreateValuator(const char* type);
void vokvalOpen(void);

// ---- Gauge ("gauge") ----
VokElement* VokCreateGauge(void);
void vokgaugeOpen(void);

// ---- Dial ("dial") ----
VokElement* VokCreateDial(const char* type);
void vokdialOpen(void);

// ---- Colour bar ("colorbar") ----
VokElement* VokCreateColorbar(void);
void vokcolorbarOpen(void);

// ---- Tabs ("tabs") ----
VokElement* VokCreateTabs(VokElement* first, ...);
VokElement* VokCreateTabsArray(VokElement** children);
void voktabsOpen(void);

// ---- Split box ("sbox") ----
VokElement* VokCreateSbox(VokElement* child);
void voksboxOpen(void);

// ---- Colour browser ("colorbrowser") and colour selection dialog ----
// DRAG_CB and CHANGE_CB of the browser: the element and the colour.
typedef int (*VokColorCb)(VokElement*, unsigned char, unsigned char, unsigned char);
VokElement* VokCreateColorBrowser(void);
void vokcolorbrowserOpen(void);
// Shows the modal dialog at the dialog position x, y with the colour r, g,
// b; 1 with the chosen colour in r, g, b on OK, else 0 with them unchanged.
int VokGetColor(int x, int y, unsigned char* r, unsigned char* g, unsigned char* b);
void vokgetcolorOpen(void);

// ---- Tree ("tree") ----
// Nodes are addressed by id, their place in display order (0 the root,
// hidden nodes counted).
VokElement* VokCreateTree(void);
void voktreeOpen(void);
void voktreeClose(void);
// Attribute helpers naming "%s%d" of a name and an id (names too long to
// hold the id set nothing and read nothing).
void VokSetAttributeId(VokElement* element, const char* name, int id, const char* value);
void VokSetAttributeIdCopy(VokElement* element, const char* name, int id, const char* value);
const char* VokGetAttributeId(VokElement* element, const char* name, int id);
int VokGetAttributeIdInt(VokElement* element, const char* name, int id);
float VokGetAttributeIdFloat(VokElement* element, const char* name, int id);
void VokSetAttributeIdFormat(VokElement* element, const char* name, int id, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The application's value of a node: 1 when set, 0 when no node has the id;
// the value, 0 for no node; the first node holding a value, -1 for none.
int VokTreeSetNodeData(VokElement* element, int id, int value);
int VokTreeGetNodeData(VokElement* element, int id);
int VokTreeFindNodeData(VokElement* element, int value);

// ---- Matrix ("matrix") ----
// Lines and columns count from 1, 0 naming a title.
VokElement* VokCreateMatrix(const char* action);
void vokmatrixOpen(void);
void vokmatrixClose(void);
// Attribute helpers naming "%s%d:%d" of a prefix, a line and a column; an
// empty prefix names the cell itself.
void VokSetAttributeLinCol(VokElement* element, const char* prefix, int line, int column,
                           const char* value);
void VokSetAttributeLinColCopy(VokElement* element, const char* prefix, int line, int column,
                               const char* value);
const char* VokGetAttributeLinCol(VokElement* element, const char* prefix, int line, int column);
int VokGetAttributeLinColInt(VokElement* element, const char* prefix, int line, int column);
float VokGetAttributeLinColFloat(VokElement* element, const char* prefix, int line, int column);
void VokSetAttributeLinColFormat(VokElement* element, const char* prefix, int line, int column,
                                 const char* format, ...) __attribute__((format(printf, 5, 6)));

// ---- Spin ----
VokElement* VokCreateSpin(void);
VokElement* VokCreateSpinbox(VokElement* control);
void vokspinOpen(void);
void vokspinClose(void);
