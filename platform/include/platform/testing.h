// The test API of the platform layer: reset, a fake clock, injected input,
// pixels of windows and of the screen, PNG snapshots and live-handle
// counts. Tests of every library use it; the product never does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/handles.h"
#include "platform/wintypes.h"

// Destroys every window (without messages) and every class with its brush
// (the desktop's stay), removes every timer and hook, empties every queue,
// forgets focus, activation, capture, the pointer, the keys and the cursor,
// sets the keyboard layout back to 0x0409, removes the program's modal idle
// routine and starts the fake clock at `start` ms. It also resets the
// drawing layer (bvGdiReset), the capture services' test settings and the
// dialogs' scripts (bvComdlgTestReset).
void bvTestReset(DWORD start = 1000);
// The fake clock, which GetTickCount and the timers read: set it to ms,
// move it on by ms (from the real time when the real clock ran), or go
// back to real time. Setting and moving wake every waiting queue.
void bvTestSetClock(DWORD ms);
void bvTestAdvanceClock(DWORD ms);
void bvTestUseRealClock();

// Input at a screen position or by virtual key; buttons 0 left, 1 right,
// 2 middle (another is ignored); a wheel turns at the pointer; a vk outside
// 1 .. 254 is ignored. Events join the queue of the window they go to, as
// a display's would; the caller pumps to deliver them.
void bvTestMouseMove(int x, int y);
void bvTestMouseButton(int button, bool down);
void bvTestMouseClick(int x, int y, int button = 0);
void bvTestMouseWheel(int delta);
void bvTestKey(int vk, bool down);
void bvTestKeyPress(int vk); // down then up
// A key pressed and released as a display's keyboard layout types it: the
// press typed `typed` (characters; none for a dead key).
void bvTestTypedKeyPress(int vk, const std::u32string& typed);
// How many times MessageBeep sounded in this process (a reset does not
// clear it).
int bvTestBeeps();
// Keyboard layout language reported by GetKeyboardLayout (0x0409 by default).
void bvTestSetKeyboardLayout(DWORD language);

// Dispatches every message waiting in the calling thread's queue (through
// TranslateMessage and DispatchMessage); returns how many. Stops at WM_QUIT,
// which it leaves in the queue.
int bvTestPump();

// Pixels as 0x00RRGGBB. A window's whole rectangle (client = false) or its
// client area, as drawn on its top-level's surface, row by row into
// *pixels; false when it has none or pixels is null. The one pixel is 0
// outside the surface.
bool bvTestWindowPixels(HWND hwnd, bool client, std::vector<std::uint32_t>* pixels, int* width,
                        int* height);
std::uint32_t bvTestWindowPixel(HWND hwnd, int x, int y); // client coordinates
// The composed screen (every shown top-level window on the desktop), and
// one of its pixels (0 outside the screen).
void bvTestScreenPixels(std::vector<std::uint32_t>* pixels, int* width, int* height);
std::uint32_t bvTestScreenPixel(int x, int y);
// Writes the screen as a 24-bit RGB PNG file; false on failure.
bool bvTestSaveScreenPng(const char* path);

// Live handles of one kind, or of every kind with 0, leaving out the ones
// the layer keeps for the process (the desktop window, the program's module,
// shared cursors).
std::size_t bvTestCountHandles(BvHandleKind kind);
// Registered window classes, leaving out the desktop's.
std::size_t bvTestCountClasses();

// Whether Windows' core font file names stand for the Liberation fonts (on
// by default); off, a test sees a machine whose font folder lacks them.
void bvTestCoreFontFiles(bool on);

// Notification-area icons as the shell keeps them, in the order they were
// added; icons of destroyed windows are gone.
struct BvTestTrayIcon {
  HWND hwnd;
  UINT id;
  UINT flags; // every NIF_ flag set so far
  UINT callbackMessage;
  HICON icon;
  std::string tip;
};
// The icons now (a copy, the caller's).
std::vector<BvTestTrayIcon> bvTestTrayIcons();
// Clicks an icon with a button (0 left, 1 right, 2 middle): its window is
// posted the callback message with the button's down and up, or for a
// double click down, up, double-click, up. False when there is no such
// icon, it has no callback message, or the button is not 0 .. 2.
bool bvTestTrayClick(HWND hwnd, UINT id, int button, bool doubleClick = false);
