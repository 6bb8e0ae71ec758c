// Commands and subclassed controls, images and owner-drawn controls, the
// canvas and text procedures. Runs on the toolkit's thread only.
#pragma once

#include "platform/menus.h"
#include "platform/shellapi.h"
#include "platform/standard_controls.h"
#include "platform/windows.h"
#include "toolkit/vok.h"
#include "toolkit/vok_element.h"

// Commands and subclassed controls (commands.cpp).
void vokwinCommand(HWND window, WPARAM wp, LPARAM lp);
LRESULT CALLBACK vokwinButtonProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
LRESULT CALLBACK vokwinFrameProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
LRESULT CALLBACK vokwinDropListProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
LRESULT CALLBACK vokwinToggleProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
void vokwinCallListItem(VokElement* list, HWND window, VokFunction callback, int n, int state);
void vokwinButtonMouse(HWND window, UINT message, WPARAM wp, LPARAM lp, VokElement* button);
// Takes the rectangles of element's visible descendants, relative to
// (x, y), out of region.
void vokwinFrameClip(VokElement* element, HRGN region, int x, int y);
int vokwinToggleIsInactive(VokElement* element);
// Images and owner-drawn controls (images.cpp).
// The native handle of a mapped image: palette indices as a 4- or 8-bit
// DIB (rows bottom-up) and a transparency mask (rows top-down, 16-bit
// aligned, 1 for a transparent pixel).
struct VokNativeImage {
  BITMAPINFO* info; // the 40-byte header and `colours` palette entries
  unsigned char* pixels;
  unsigned char* mask;
  int bits;    // 4 or 8
  int colours; // palette entries
  int stride;  // bytes of a pixel row
  int maskStride;
};
void vokwinMapImage(VokElement* image);
void vokwinDestroyImage(VokElement* image);
void vokwinDrawButton(VokElement* element, DRAWITEMSTRUCT* item);
void vokwinDrawLabel(VokElement* element, DRAWITEMSTRUCT* item);
void vokwinImagePalette(VokElement* image, RGBQUAD* palette, int n, int* transparent);
// A device bitmap of the image for dc, transparent pixels in the owner's
// BGCOLOR (black without owner); the caller deletes it.
HBITMAP vokwinImageToBitmap(VokElement* image, HDC dc, VokElement* owner);
HANDLE vokwinImageToCursorOrIcon(const char* name, HWND window, const char* kind);
// A new cursor (kind "CURSOR", hot spot from HOTSPOT) or icon of the image;
// its transparent pixels are black in the colour and set in the mask.
HICON vokwinMakeIcon(VokElement* image, HDC dc, const char* kind);
// The named image's bitmap for element, cached on the image.
HBITMAP vokwinImageBitmaps(const char* name, VokElement* element);
void vokwinDrawEdge(DRAWITEMSTRUCT* item);
void vokwinDrawFocusRect(DRAWITEMSTRUCT* item, int inset);
void vokwinFillAroundImage(HDC dc, const RECT* rect, int x, int y, int w, int h, int border,
                           COLORREF colour);
void vokwinDrawButtonText(VokElement* button, DRAWITEMSTRUCT* item, const char* title, int border,
                          COLORREF bg);
// Canvas procedure (canvas_proc.cpp).
LRESULT CALLBACK vokwinCanvasProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
// Scroll bars of canvases (canvas_scroll.cpp).
void vokwinCanvasHScrollInfo(VokElement* canvas);
void vokwinCanvasVScrollInfo(VokElement* canvas);
void vokwinCanvasHScroll(VokElement* canvas, WPARAM wp);
void vokwinCanvasVScroll(VokElement* canvas, WPARAM wp);
// The wheel's scrolling of a canvas without WHEEL_CB.
void vokwinCanvasWheelScroll(VokElement* canvas, int delta);
// The focus to the canvas unless it or a window inside it has it.
void vokwinFocusCanvas(VokElement* canvas);
int vokwinIsDescendantWindow(HWND ancestor, HWND window);
// The mouse as canvases and buttons report it (mouse_buttons.cpp).
// Button codes of BUTTON_CB: the characters "1", "2" and "3".
enum : int { VOKWIN_BUTTON_LEFT = '1', VOKWIN_BUTTON_MIDDLE = '2', VOKWIN_BUTTON_RIGHT = '3' };
// The status text of mouse callbacks, shared by canvases and buttons.
char* vokwinStatusText(WPARAM keys, int doubleClick);
// The button code of a button message (down, up or double click).
int vokwinButtonCode(UINT message);
int vokwinIsDoubleClick(UINT message);
// The status text of BUTTON_CB for a button message: "D" on a double
// click, and on a release the released button's digit in its place.
char* vokwinButtonStatus(UINT message, WPARAM keys);
// Text procedure (text_proc.cpp).
LRESULT CALLBACK vokwinTextProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
// Offers one change of the control to callback; 1 when a replacement
// character was typed instead.
int vokwinTextAction(VokElement* element, VokFunction callback, HWND window, UINT message,
                     WPARAM wp, LPARAM lp, const char* old, int key);
void vokwinCaretCallback(VokElement* element);
void vokwinCallMaskFail(VokElement* element, int state);
// Back to no rejected character (for the toolkit's close).
void vokwinTextReset(void);
char* vokwinLfToCrLf(const char* text);
