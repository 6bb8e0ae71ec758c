// The matrix's services beyond the controls' public interface (where its
// constructor, class registration and LinCol attribute helpers are
// declared): the number readers its names are parsed with and the types of
// its application callbacks. Main thread only, like the toolkit.
#pragma once

#include "controls/controls.h"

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
