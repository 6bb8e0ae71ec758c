// The matrix's state record and the operations its files share. Lines and
// columns are numbered from 1 in attributes and callbacks (0 the titles);
// inside the record they are indexes from 0. An axis code selects the
// columns (1) or the lines (2). Main thread only; the process-wide state
// (resize, marking, focus flags, key counters, scratch arrays) is reset when
// the class is opened.
#pragma once

#include <cstdint>

#include "controls/internal.h"
#include "controls/matrix/matrix.h"
#include "graphics/rz.h"

struct VokMatrixCell {
  char* value;      // capacity + 1 bytes, or null
  int32_t capacity; // 0 without a buffer, else a multiple of 25
  unsigned char marked;
};

struct VokMatrixAxis {
  int32_t* sizes;
  int32_t lastVisibleSize;
  int32_t titleSize;
  unsigned char* marked;   // counters
  unsigned char* inactive; // 1 when made inactive
  int32_t count;
  int32_t allocated;
  int32_t first;
  int32_t last;
  int32_t totalSize;
  int32_t scrollPos;
  int32_t visibleSize;
  int32_t focus;
};

struct VokMatrixData {
  // lines.allocated rows of columns.allocated cells. A null row stands for a
  // row of empty, unmarked cells: it is made on the first write, so a matrix
  // of a million lines in callback mode keeps no cells at all.
  VokMatrixCell** cells;
  VokMatrixValueCbFn valueCb;
  VokMatrixValueEditCbFn valueEditCb;
  VokElement* self;
  VokElement* editText;
  VokElement* editList;
  VokElement* editor;
  RzCanvas* canvas;
  VokMatrixAxis lines;
  VokMatrixAxis columns;
  int16_t editing;
  int16_t hasFocus;
  int32_t lincolMode;
  // Wide enough for any quotient "%.5f" can print of two int32 sizes.
  char posXText[32];
  char dxText[32];
  char posYText[32];
  char dyText[32];
  int32_t yMax;
  int32_t xMax;
};

enum { VOKMATRIX_COLUMNS = 1, VOKMATRIX_LINES = 2 };

// ---- Record and shared services (matrix.cpp) ----
VokMatrixData* vokmatrixData(VokElement* element);
void vokmatrixEnsureInit(VokElement* element);
VokMatrixAxis* vokmatrixAxis(VokMatrixData* m, int axis);
int vokmatrixMapped(VokMatrixData* m);
int vokmatrixShown(VokMatrixData* m); // shown and mapped
void vokmatrixPublish(VokMatrixData* m, int axis);
int vokmatrixReadCount(VokElement* element, const char* name);
void vokmatrixNativeFont(VokMatrixData* m);
void vokmatrixCharSize(VokMatrixData* m, int* w, int* h);
VokFunction vokmatrixCallback(VokElement* element, const char* name);
// Activates the matrix's canvas; returns the canvas to reactivate.
RzCanvas* vokmatrixActivate(VokMatrixData* m);
void vokmatrixRestore(RzCanvas* previous);
// "%s%d:%d" into a buffer of at least 64 bytes.
const char* vokmatrixName(char* buffer, const char* prefix, int line, int column);

// ---- Storage (matrix_storage.cpp) ----
int vokmatrixAlloc(VokMatrixData* m);
void vokmatrixFreeTable(VokMatrixData* m);
VokMatrixCell* vokmatrixCell(VokMatrixData* m, int l, int c);           // made on demand
const VokMatrixCell* vokmatrixPeekCell(VokMatrixData* m, int l, int c); // null: empty
int vokmatrixCellMarked(VokMatrixData* m, int l, int c);
void vokmatrixSetCellMark(VokMatrixData* m, int l, int c, int marked);
int vokmatrixStoreText(VokMatrixData* m, int l, int c, const char* text);
const char* vokmatrixCellValue(VokElement* element, int l, int c);
void vokmatrixLoadCells(VokElement* element);
void vokmatrixLoadLines(VokElement* element, int first);
void vokmatrixLoadColumns(VokElement* element, int first);
void vokmatrixSetLineCount(VokElement* element, int n);
void vokmatrixSetColumnCount(VokElement* element, int n);
void vokmatrixSetNumLin(VokElement* element, const char* value);
void vokmatrixSetNumCol(VokElement* element, const char* value);
void vokmatrixAddLines(VokElement* element, const char* value);
void vokmatrixDelLines(VokElement* element, const char* value);
void vokmatrixAddColumns(VokElement* element, const char* value);
void vokmatrixDelColumns(VokElement* element, const char* value);
void vokmatrixStorageReset(void);

// ---- Geometry (matrix_geometry.cpp) ----
int vokmatrixTextHeight(VokMatrixData* m, const char* text, int* height, int* lineHeight,
                        int* spacing);
void vokmatrixTextWidth(VokMatrixData* m, const char* text, int* width);
int vokmatrixTitleColumnWidth(VokElement* element);
int vokmatrixTitleLineHeight(VokElement* element);
int vokmatrixColumnWidth(VokElement* element, int index);
int vokmatrixLineHeight(VokElement* element, int index);
// Sizes of indexes from..to-1 from the attributes, added to the total.
void vokmatrixAxisSizes(VokElement* element, int axis, int from, int to);
void vokmatrixColumnWidths(VokElement* element);
void vokmatrixLineHeights(VokElement* element);
void vokmatrixCanvasSize(VokMatrixData* m);
void vokmatrixVisibleRange(VokMatrixData* m, int axis);
void vokmatrixScrollPos(VokMatrixData* m, int axis);
int vokmatrixCellVisible(VokMatrixData* m, int l, int c);
int vokmatrixCellRect(VokMatrixData* m, int l, int c, int* x, int* y, int* w, int* h);
int vokmatrixCellAt(VokMatrixData* m, int x, int y, int* l, int* c);
void vokmatrixSetSizeAttr(VokElement* element, int number, int axis);
void vokmatrixSetSize(VokElement* element, int index, int pixels, int axis);
const char* vokmatrixGetSizeAttr(VokElement* element, int number, int axis);
int vokmatrixNaturalWidth(VokElement* element);
int vokmatrixNaturalHeight(VokElement* element);
int vokmatrixResizeStart(VokElement* element, int x, int y);
int vokmatrixResizing(void);
void vokmatrixResizeDrag(VokElement* element, int x);
void vokmatrixResizeEnd(VokElement* element, int x);
void vokmatrixResizeCursor(VokElement* element, int x, int y);
void vokmatrixRestoreCursor(VokElement* element);
void vokmatrixGeometryReset(void);

// ---- Focus, editing, workers (matrix_edit.cpp) ----
const char* vokmatrixSetCell(VokElement* element, int l, int c, const char* text);
// The same for the matrix of a record already at hand.
const char* vokmatrixSetCellOf(VokMatrixData* m, int l, int c, const char* text);
const char* vokmatrixGetCell(VokElement* element, int l, int c);
void vokmatrixStoreEditValue(VokElement* element);
void vokmatrixFocusCell(VokElement* element, const char* value);
const char* vokmatrixGetFocusCell(VokElement* element);
void vokmatrixSetOrigin(VokElement* element, const char* value);
const char* vokmatrixGetOrigin(VokElement* element);
int vokmatrixEditMode(VokElement* element, int mode);
int vokmatrixEditEnd(VokElement* element);
const char* vokmatrixGetEditMode(VokElement* element);
void vokmatrixEditorColors(VokElement* element);
int vokmatrixLeaveItem(VokElement* element);
int vokmatrixEnterItem(VokElement* element);
int vokmatrixEditionCb(VokElement* element, int l, int c, int mode);
int vokmatrixEditionAllowed(VokElement* element, int mode);
const char* vokmatrixGetCellFgColor(VokElement* element, int l, int c);
const char* vokmatrixGetCellBgColor(VokElement* element, int l, int c);
const char* vokmatrixGetCellFont(VokElement* element, int l, int c);
void vokmatrixSetCellLook(VokElement* element, int l, int c);
void vokmatrixSetAlignment(VokElement* element, int number);
void vokmatrixSetLineTitle(VokElement* element, int line);
void vokmatrixSetColumnTitle(VokElement* element, int column);
void vokmatrixSetActive(VokElement* element, int axis, int number, const char* value);
void vokmatrixRedraw(VokElement* element, const char* value);

// ---- Editor and focus (matrix_editor.cpp) ----
int vokmatrixFocusVisible(VokMatrixData* m);
void vokmatrixSetFocusCell(VokMatrixData* m, int l, int c);
void vokmatrixMoveFocus(VokElement* element, int l, int c);
void vokmatrixSetFocusShow(VokElement* element, int l, int c);
void vokmatrixEditShow(VokElement* element);
void vokmatrixEditHide(VokElement* element);
void vokmatrixGiveFocus(VokElement* target);
void vokmatrixChooseEditor(VokElement* element, int l, int c);
void vokmatrixEditorReset(void);

// ---- Scrolling (matrix_scroll.cpp) ----
typedef void (*VokMatrixScrollOp)(VokElement* element, int mode, float position, int axis);
int vokmatrixScrollDo(VokMatrixScrollOp op, VokElement* element, int mode, float position,
                      int axis);
void vokmatrixScrollCb(VokElement* element);
void vokmatrixScrollHome(VokElement* element, int mode, float position, int axis);
void vokmatrixScrollEnd(VokElement* element, int mode, float position, int axis);
void vokmatrixScrollBack(VokElement* element, int mode, float position, int axis);
void vokmatrixScrollForward(VokElement* element, int mode, float position, int axis);
void vokmatrixScrollPageBack(VokElement* element, int mode, float position, int axis);
void vokmatrixScrollPageForward(VokElement* element, int mode, float position, int axis);
void vokmatrixScrollToPos(VokElement* element, int mode, float position, int axis);
void vokmatrixEnterDown(VokElement* element, int mode, float position, int axis);
void vokmatrixEnterUp(VokElement* element, int mode, float position, int axis);
void vokmatrixScrollStep(VokElement* element, int axis);
void vokmatrixShowFocusWhole(VokElement* element, int l, int c);
void vokmatrixPosToFirst(VokMatrixData* m, int pixels, int axis);
void vokmatrixScrollRedraw(VokElement* element, int kind, int index, int number);

// ---- Drawing (matrix_draw.cpp) ----
void vokmatrixDrawAll(VokElement* element, int kind);
// After `first` of the axis moved from oldFirst by less than a view: moves
// the picture that stays on the window and draws what came into view, the
// picture a full redraw gives. 0 when it cannot (nothing drawn then).
int vokmatrixDrawMoved(VokElement* element, int axis, int oldFirst);
// A look of a cell, line or column was set or removed.
void vokmatrixLooksChanged(void);
void vokmatrixDrawCells(VokElement* element, int lin1, int col1, int lin2, int col2);
void vokmatrixDrawLineTitles(VokElement* element, int lin1, int lin2);
void vokmatrixDrawColumnTitles(VokElement* element, int col1, int col2);
void vokmatrixDrawCorner(VokElement* element);
void vokmatrixDrawFocus(VokElement* element, int l, int c, int show);
void vokmatrixFrameColor(VokElement* element);
void vokmatrixClearArea(VokElement* element, int x1, int x2, int y1, int y2);
void vokmatrixDrawDropButton(VokElement* element, int xr, int yt, int yb);

// ---- Mouse and marks (matrix_marks.cpp) ----
int vokmatrixMarkMode(VokElement* element);
void vokmatrixSetMarked(VokElement* element, const char* text);
const char* vokmatrixGetMarked(VokElement* element);
void vokmatrixMarkSettingChanged(VokElement* element, const char* value);
void vokmatrixClearMarks(VokElement* element);
void vokmatrixToggleMark(VokElement* element, int redrawOld, int l, int c, int oldL, int oldC);
int vokmatrixClearMarksUnless(VokElement* element, int keep);
void vokmatrixMarksReset(void);

// ---- Keys (matrix_keys.cpp) ----
int vokmatrixKey(VokElement* element, int key);
int vokmatrixHomeCount(void);
int vokmatrixEndCount(void);
void vokmatrixResetCounts(void);

// Registers the handlers of the mouse, keys, focus and scroll bars.
void vokmatrixRegisterHandlers(void);
void vokmatrixRegisterGeometry(void);
void vokmatrixRegisterEditor(void);
void vokmatrixRegisterScroll(void);
void vokmatrixRegisterMarks(void);
void vokmatrixRegisterKeys(void);
