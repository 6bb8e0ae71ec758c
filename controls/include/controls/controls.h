// Public interface of the toolkit's extra controls: the library's open and
// close, the drawing helpers every drawn control shares, and the
// constructors of the controls. Compiles as C11 and as C++ (C linkage).
// Threads: the toolkit's thread only, like the toolkit; nothing locks. The
// one exception is VokControlsFailReason, which reads the calling thread's
// own record.
#ifndef CONTROLS_CONTROLS_H
#define CONTROLS_CONTROLS_H

#include "bivista/export.h"
#include "toolkit/vok.h"

#ifdef __cplusplus
extern "C" {
#endif

// Ownership: every VokCreate* below returns a new element that the caller owns until
// it is appended to a parent (the toolkit's VokDestroy frees it), or null
// when the control's class is not registered (VokControlsOpen not called)
// or memory runs out. The vok*Open calls register one control each, as
// VokControlsOpen does for all; a second call changes nothing.

// ---- Library ----
// Registers every control and the masks, after VokOpen; 0 (also when
// already open).
BIVISTA_API int VokControlsOpen(void);
// Destroys the named images the controls made and frees the masks'
// patterns, before VokClose; 0.
BIVISTA_API int VokControlsClose(void);
// Why the last failed call of the controls on this thread failed (a mask
// that does not compile: "unbalanced '(' at 7", the position counted from 0
// in the pattern), or NULL when none did since the library opened. A static
// or per-thread text, valid until the thread's next failing call of the
// controls. Safe from any thread.
BIVISTA_API const char* VokControlsFailReason(void);

// ---- Drawing helpers (act on the active graphics canvas) ----
// The rz colour of an "r g b" text; a text that is no colour gives grey
// (128 128 128).
BIVISTA_API long vokdrawRgbToColor(const char* text);
// The background an element shows when it sets none: its parent's BGCOLOR,
// else its dialog's, else "128 128 128". The text is the toolkit's.
BIVISTA_API const char* vokdrawDefaultBgColor(VokElement* element);
// The element's BGCOLOR, inherited, else vokdrawDefaultBgColor.
BIVISTA_API const char* vokdrawBgColor(VokElement* element);
// The light, middle and dark shades of 3D frames on that background; any
// pointer may be null.
BIVISTA_API void vokdrawShadowColors(long background, long* light, long* mid, long* dark);
// A frame sunk into the canvas around the box (x1, y1) to (x2, y2).
BIVISTA_API void vokdrawSunkenFrame(int x1, int y1, int x2, int y2, long light, long mid,
                                    long dark);
// A frame raised from the canvas around the box.
BIVISTA_API void vokdrawRaisedFrame(int x1, int y1, int x2, int y2, long light, long mid,
                                    long dark);
// An etched vertical line: dark at x - 1, light at x.
BIVISTA_API void vokdrawEtchedVLine(int x, int y1, int y2, long light, long dark);
// An etched horizontal line: light at y, dark at y + 1.
BIVISTA_API void vokdrawEtchedHLine(int x1, int x2, int y, long light, long dark);
// The system's dotted focus rectangle around the box, on a canvas with a
// device context; nothing on others (memory planes).
BIVISTA_API void vokdrawFocusRect(VokElement* element, int x1, int y1, int x2, int y2);

// ---- Input masks on texts, editable lists and matrix cells ----
// Masks restrict what may be typed to a pattern of the mask language; the
// Mat forms act on the cell (lin, col) of a matrix. The Set calls return 1,
// or 0 for a null element or a pattern that does not compile (then
// VokControlsFailReason says why, and where in the pattern).
// Registers the masks' callbacks (VokControlsOpen calls it).
BIVISTA_API void vokmaskOpen(void);
// Frees the compiled patterns the masks stored on elements.
BIVISTA_API void vokmaskClose(void);
// Puts the mask on a text or list element: typing that cannot lead to a
// match is refused; autofill adds the characters the pattern leaves no
// choice about, casei ignores case.
BIVISTA_API int VokMaskSet(VokElement* element, const char* mask, int autofill, int casei);
BIVISTA_API int VokMaskMatSet(VokElement* matrix, const char* mask, int autofill, int casei,
                              int lin, int col);
// A mask of whole numbers (signed when min is negative) between min and max.
BIVISTA_API int VokMaskSetInt(VokElement* element, int autofill, int min, int max);
BIVISTA_API int VokMaskMatSetInt(VokElement* matrix, int autofill, int min, int max, int lin,
                                 int col);
// A mask of decimal numbers (signed when min is negative) between min and
// max.
BIVISTA_API int VokMaskSetFloat(VokElement* element, int autofill, float min, float max);
BIVISTA_API int VokMaskMatSetFloat(VokElement* matrix, int autofill, float min, float max, int lin,
                                   int col);
// 1 when the value passes the mask (and its range), or there is no mask or
// no value; 0 when it does not.
BIVISTA_API int VokMaskCheck(VokElement* element);
BIVISTA_API int VokMaskMatCheck(VokElement* matrix, int lin, int col);
// Copies the value ("" for none) into out, which must hold the value and
// its zero; returns VokMaskCheck's answer.
BIVISTA_API int VokMaskGet(VokElement* element, char* out);
BIVISTA_API int VokMaskMatGet(VokElement* matrix, char* out, int lin, int col);
// The value as a number in *out (not null): 1, or 0 with *out 0 when the
// value is empty or does not pass the mask. Ints are clamped to int range.
BIVISTA_API int VokMaskGetDouble(VokElement* element, double* out);
BIVISTA_API int VokMaskMatGetDouble(VokElement* matrix, double* out, int lin, int col);
BIVISTA_API int VokMaskGetFloat(VokElement* element, float* out);
BIVISTA_API int VokMaskMatGetFloat(VokElement* matrix, float* out, int lin, int col);
BIVISTA_API int VokMaskGetInt(VokElement* element, int* out);
BIVISTA_API int VokMaskMatGetInt(VokElement* matrix, int* out, int lin, int col);

// ---- Valuator ("val") ----
// A slider of VALUE between MIN and MAX; type "VERTICAL", else horizontal.
BIVISTA_API VokElement* VokCreateValuator(const char* type);
BIVISTA_API void vokvalOpen(void);

// ---- Gauge ("gauge") ----
// A progress bar showing VALUE between MIN and MAX.
BIVISTA_API VokElement* VokCreateGauge(void);
BIVISTA_API void vokgaugeOpen(void);

// ---- Dial ("dial") ----
// A dial turned by dragging; type "VERTICAL", "CIRCULAR", else horizontal.
BIVISTA_API VokElement* VokCreateDial(const char* type);
BIVISTA_API void vokdialOpen(void);

// ---- Colour bar ("colorbar") ----
// A grid of colour cells beside a preview of the primary and secondary
// colours, picked from it.
BIVISTA_API VokElement* VokCreateColorbar(void);
BIVISTA_API void vokcolorbarOpen(void);

// ---- Tabs ("tabs") ----
// A set of tabs, one for each child up to a NULL, showing one at a time.
BIVISTA_API VokElement* VokCreateTabs(VokElement* first, ...);
// VokCreateTabs from a NULL-terminated array.
BIVISTA_API VokElement* VokCreateTabsArray(VokElement** children);
BIVISTA_API void voktabsOpen(void);

// ---- Split box ("sbox") ----
// The child beside a bar that resizes it when dragged.
BIVISTA_API VokElement* VokCreateSbox(VokElement* child);
BIVISTA_API void voksboxOpen(void);

// ---- Colour browser ("colorbrowser") and colour selection dialog ----
// DRAG_CB and CHANGE_CB of the browser: the element and the colour.
typedef int (*VokColorCb)(VokElement*, unsigned char, unsigned char, unsigned char);
// A hue ring around a lightness and saturation triangle to choose a colour
// in.
BIVISTA_API VokElement* VokCreateColorBrowser(void);
BIVISTA_API void vokcolorbrowserOpen(void);
// Shows the modal dialog at the dialog position x, y with the colour r, g,
// b; 1 with the chosen colour in r, g, b on OK, else 0 with them unchanged.
// Null pointers or a dialog that cannot be made return 0.
BIVISTA_API int VokGetColor(int x, int y, unsigned char* r, unsigned char* g, unsigned char* b);
// Registers the dialog's callbacks (VokControlsOpen calls it).
BIVISTA_API void vokgetcolorOpen(void);

// ---- Tree ("tree") ----
// Nodes are addressed by id, their place in display order (0 the root,
// hidden nodes counted).
// A tree of branches and leaves, built and changed through its attributes.
BIVISTA_API VokElement* VokCreateTree(void);
// Registers the tree and makes its named images.
BIVISTA_API void voktreeOpen(void);
// Destroys the tree's named images.
BIVISTA_API void voktreeClose(void);
// Attribute helpers naming "%s%d" of a name and an id (names too long to
// hold the id set nothing and read nothing).
// As VokSetAttribute (the value is not copied) and VokSetAttributeCopy.
BIVISTA_API void VokSetAttributeId(VokElement* element, const char* name, int id,
                                   const char* value);
BIVISTA_API void VokSetAttributeIdCopy(VokElement* element, const char* name, int id,
                                       const char* value);
// As VokGetAttribute (null when unset), VokGetAttributeInt and
// VokGetAttributeFloat (0 when unset).
BIVISTA_API const char* VokGetAttributeId(VokElement* element, const char* name, int id);
BIVISTA_API int VokGetAttributeIdInt(VokElement* element, const char* name, int id);
BIVISTA_API float VokGetAttributeIdFloat(VokElement* element, const char* name, int id);
// Sets a copy of the printf-style value; a value longer than 32 KiB sets
// nothing.
BIVISTA_API void VokSetAttributeIdFormat(VokElement* element, const char* name, int id,
                                         const char* format, ...) VOK_PRINTF_FORMAT(4, 5);
// The application's value of a node: 1 when set, 0 when no node has the id;
// the value, 0 for no node; the first node holding a value, -1 for none.
BIVISTA_API int VokTreeSetNodeData(VokElement* element, int id, int value);
BIVISTA_API int VokTreeGetNodeData(VokElement* element, int id);
BIVISTA_API int VokTreeFindNodeData(VokElement* element, int value);

// ---- Matrix ("matrix") ----
// Lines and columns count from 1, 0 naming a title.
// A grid of editable text cells; action names the application's callback
// that hears each key typed in a cell being edited (null for none).
BIVISTA_API VokElement* VokCreateMatrix(const char* action);
// Registers the matrix and makes its cursor image.
BIVISTA_API void vokmatrixOpen(void);
// Destroys the matrix's cursor image.
BIVISTA_API void vokmatrixClose(void);
// Attribute helpers naming "%s%d:%d" of a prefix, a line and a column; an
// empty prefix names the cell itself.
// As VokSetAttribute (the value is not copied) and VokSetAttributeCopy.
BIVISTA_API void VokSetAttributeLinCol(VokElement* element, const char* prefix, int line,
                                       int column, const char* value);
BIVISTA_API void VokSetAttributeLinColCopy(VokElement* element, const char* prefix, int line,
                                           int column, const char* value);
// As VokGetAttribute (null when unset), VokGetAttributeInt and
// VokGetAttributeFloat (0 when unset).
BIVISTA_API const char* VokGetAttributeLinCol(VokElement* element, const char* prefix, int line,
                                              int column);
BIVISTA_API int VokGetAttributeLinColInt(VokElement* element, const char* prefix, int line,
                                         int column);
BIVISTA_API float VokGetAttributeLinColFloat(VokElement* element, const char* prefix, int line,
                                             int column);
// Sets a copy of the printf-style value, cut to 4,095 characters.
BIVISTA_API void VokSetAttributeLinColFormat(VokElement* element, const char* prefix, int line,
                                             int column, const char* format, ...)
    VOK_PRINTF_FORMAT(5, 6);

// ---- Spin ----
// Up and down arrow buttons whose presses call SPIN_CB with a signed step
// (1, 2 with Shift, 10 with Control, 100 with both).
BIVISTA_API VokElement* VokCreateSpin(void);
// A box of the control (may be null) followed by a spin.
BIVISTA_API VokElement* VokCreateSpinbox(VokElement* control);
// Registers the spin's callbacks and makes its arrow images.
BIVISTA_API void vokspinOpen(void);
// Destroys the spin's arrow images.
BIVISTA_API void vokspinClose(void);

#ifdef __cplusplus
}
#endif

#endif
