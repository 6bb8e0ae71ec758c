// Files dropped on windows: a window that accepts them gets WM_DROPFILES
// with a drop handle, from which it reads the names and the drop point.
#pragma once

#include "platform/wintypes.h"

void DragAcceptFiles(HWND hwnd, BOOL accept);
// With index 0xFFFFFFFF the number of files; otherwise copies name `index`
// (at most size - 1 characters, terminated) and answers its length, or the
// length alone when buf is NULL; 0 for a bad handle or index.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buf, UINT size);
#define DragQueryFile DragQueryFileA
// The drop point in client coordinates of the window that received it;
// TRUE when it lies in the client area.
BOOL DragQueryPoint(HDROP drop, LPPOINT pt);
void DragFinish(HDROP drop);
