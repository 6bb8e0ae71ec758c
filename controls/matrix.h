// The matrix, class "matrix": a grid of text cells with a title line and a
// title column, edited in place, marked, scrolled and resized with the mouse.
// Main thread only, like the toolkit.
#pragma once

#include "toolkit/vok.h"

VokElement* VokCreateMatrix(const char* action);

// Attribute helpers naming "%s%d:%d" of a prefix, a line and a column.
void VokSetAttributeLinCol(VokElement* element, const char* prefix, int line, int column,
                           const char* value);
void VokSetAttributeLinColCopy(VokElement* element, const char* prefix, int line, int column,
                               const char* value);
const char* VokGetAttributeLinCol(VokElement* element, const char* prefix, int line, int column);
int VokGetAttributeLinColInt(VokElement* element, const char* prefix, int line, int column);
float VokGetAttributeLinColFloat(VokElement* element, const char* prefix, int line, int column);
void VokSetAttributeLinColFormat(VokElement* element, const char* prefix, int line, int column,
                                 const char* format, ...) __attribute__((format(printf, 5, 6)));

// Registers the class and its cursor image; the controls library calls it.
void vokmatrixOpen(void);
void vokmatrixClose(void);

// Reads "%d:%d" the way scanf would, without overflow: the count of numbers
// read (0, 1 or 2). Numbers beyond int are clamped.
int vokmatrixScanPair(const char* text, char separator, int* a, int* b);
// One number as "%d" reads it: 1 when read.
int vokmatrixScanInt(const char* text, int* out);

// Application callbacks of the matrix; the matrix comes first, lines and
// columns are numbered from 1 (0 for a title).
typedef int (*VokMatrixActionCb)(VokElement*, int key, int lin, int col, int editing, char* text);
typedef int (*VokMatrixCellCb)(VokElement*, int lin, int col); // ENTERITEM, LEAVEITEM, ...
typedef int (*VokMatrixEditionCb)(VokElement*, int lin, int col, int mode);
typedef char* (*VokMatrixValueCbFn)(VokElement*, int lin, int col);
typedef int (*VokMatrixValueEditCbFn)(VokElement*, int lin, int col, char* text);
typedef int (*VokMatrixClickCb)(VokElement*, int lin, int col, char* status);
typedef int (*VokMatrixDrawCb)(VokElement*, int lin, int col, int xmin, int xmax, int ytop,
                               int ybottom);
typedef int (*VokMatrixColorCb)(VokElement*, int lin, int col, unsigned* r, unsigned* g,
                                unsigned* b);
typedef int (*VokMatrixDropCb)(VokElement*, VokElement* list, int lin, int col);
typedef int (*VokMatrixFieldCb)(VokElement*, VokElement** field, int lin, int col);
typedef int (*VokMatrixDropSelectCb)(VokElement*, int lin, int col, VokElement* list, char* text,
                                     int item, int state);
