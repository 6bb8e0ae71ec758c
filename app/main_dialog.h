// The main window as built at start-up: three toolbars, the four views of
// the two cameras, the status frame and the menu bar; and the hidden
// counter window.
#pragma once

struct CameraSide;
struct VokElement;

// Builds the main dialog, its menu and the counter window, and shows the
// main dialog centred; returns what showing it returned.
int appBuildMainDialog();

// A side's connect and configure buttons and its live save toggle; side is
// "Left" or "Right". The configure button and the toggle go into the side.
VokElement* appBuildSideToolbar(const char* sideName, CameraSide* side);
// A save toggle whose action is "itfSaveFile<stream>_cb".
VokElement* appCreateSaveToggle(const char* streamName);
VokElement* appBuildCaptureToolbar();
VokElement* appBuildProcessingToolbar();
// The menu bar "app_menu"; its two capture items start inactive.
void appBuildMenu();
// The counter window, hidden, around its canvas.
void appBuildCounterDialog();
