// Commands and subclassed controls, images and owner-drawn controls, the
// canvas and text procedures. Runs on the toolkit's thread only.
#pragma once

#include "platform/controls.h"
#include "platform/menus.h"
#include "platform/shellapi.h"
#include "platform/windows.h"
#include "toolkit/vok.h"
#include "toolkit/vok_element.h"

// Commands and subclassed controls (commands.cpp).
void vokwinCommand(HWND window, WPARAM wp, LPARAM lp);
LRESULT CALLBACK vokwinButtonProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
LRESULT CALLBACK vokwinFrameProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
LRESULT CALLBACK vokwinDropListProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
LRESULT CALLBACK vokwinToggleProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
// Images and owner-drawn controls (images.cpp).
void vokwinMapImage(VokElement* image);
void vokwinDestroyImage(VokElement* image);
void vokwinDrawButton(VokElement* element, DRAWITEMSTRUCT* item);
void vokwinDrawLabel(VokElement* element, DRAWITEMSTRUCT* item);
// Canvas procedure (canvas_proc.cpp).
LRESULT CALLBACK vokwinCanvasProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
void vokwinCanvasHScrollInfo(VokElement* canvas);
void vokwinCanvasVScrollInfo(VokElement* canvas);
// Text procedure (text_proc.cpp).
LRESULT CALLBACK vokwinTextProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
char* vokwinLfToCrLf(const char* text);
