// The program's entry and exit: opening the libraries, building the
// window, the counter's timer started from a second thread, the main loop,
// and the About box.
#pragma once

#include "platform/wintypes.h"

struct VokElement;

// The whole program: returns the process's exit code.
int appMain();

// Body of the second thread: asks the toolkit's thread to create and start
// the counter's 20 ms timer, then waits until the program ends.
DWORD WINAPI appTimerThread(void* unused);
// Starts the second thread (a console line when it cannot be made);
// appStopTimerThread wakes and joins it.
void appStartTimerThread();
void appStopTimerThread();
// Creates the counter's timer and starts it; runs on the toolkit's thread.
void appCreateCounterTimer();

// "About...": the library versions and the current OpenGL context's
// vendor, renderer and version.
int itfAbout_cb(VokElement* element);
// The text the About box shows.
void appAboutText(char* text, unsigned long size);

// The toolkit's dialogs and canvases as the program's window hooks.
void appInstallToolkitHooks();
// Before the first OpenGL context: the software renderer draws on the
// thread that draws (unless the user chose otherwise in LP_NUM_THREADS).
void appPrepareRenderer();

// Reads the line model the pipeline was given: 1 when it is usable;
// otherwise 0 with the reason for the user in text. Sets appModelLoaded.
int appCheckModel(const char* path, char* text, unsigned long size);

// 1 when a display is there to show the window on (or the headless screen
// was asked for); otherwise prints one line saying how to get one.
int appHaveDisplay();
