// What the program's window supplies to the parts that do not depend on it:
// the toolkit's predefined dialogs (message box, list dialog, file dialog)
// and the OpenGL canvases' contexts (make current, swap). The main program
// installs the toolkit's; tests install their own. An empty slot behaves as
// a user who cancels, or as a canvas without a context.
#pragma once

#include <cstddef>
#include <cstdint>

struct CameraSide;
struct VokElement;

// File dialog kinds, as DIALOGTYPE says them.
enum AppFileDialogType { APP_FILE_OPEN = 0, APP_FILE_SAVE = 1 };

struct AppWindowHooks {
  // Modal message box with an OK button.
  void (*message)(const char* title, const char* text);
  // Single-choice list dialog: the 0-based index chosen, or -1 when cancelled.
  // initial is 1-based.
  int (*listDialog)(const char* title, int count, const char** items, int initial, int columns,
                    int lines);
  // File dialog: STATUS (-1 cancelled, 0 an existing file, 1 a new file) and,
  // unless cancelled, the chosen name in name (size bytes, terminated).
  int (*fileDialog)(int type, const char* title, const char* filter, const char* filterInfo,
                    const char* file, char* name, std::size_t size);
  // Makes the OpenGL canvas's rendering context current; 0 when it has
  // none yet (not mapped), and then nothing may be drawn.
  int (*makeCurrent)(VokElement* canvas);
  // Swaps the canvas's front and back buffers.
  void (*swapBuffers)(VokElement* canvas);
  // Maps and shows a dialog at a toolkit position (-2 the left or top edge ...).
  void (*showAt)(VokElement* dialog, int x, int y);
};

// Installs the hooks (copied); null removes them all.
void appSetWindowHooks(const AppWindowHooks* hooks);
const AppWindowHooks& appWindowHooks();

// The calls the parts make through the hooks.
void appShowMessage(const char* title, const char* text);
int appListDialog(const char* title, int count, const char** items, int initial, int columns,
                  int lines);
int appFileDialog(int type, const char* title, const char* filter, const char* filterInfo,
                  const char* file, char* name, std::size_t size);
// 1 when the canvas's context is now current (never for a null canvas).
int appMakeCurrent(VokElement* canvas);
void appSwapBuffers(VokElement* canvas);
