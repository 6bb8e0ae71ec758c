// What the menu files share: the item records, copies of a menu taken
// under the menu lock, the geometry of bars and popups, and drawing.
#pragma once

#include <string>
#include <vector>

#include "platform/menus.h"

namespace bvmenu {

struct Item {
  UINT type = MFT_STRING; // MFT_ bits
  UINT state = 0;         // MFS_ bits
  UINT id = 0;
  HMENU sub = nullptr;
  std::string text;
  HBITMAP checked = nullptr;
  HBITMAP unchecked = nullptr;
  ULONG_PTR data = 0;
};

struct Snapshot {
  bool popup = false;
  std::vector<Item> items;
};

// A copy of a live menu; false for a dead or foreign handle.
bool snapshot(HMENU menu, Snapshot* out);
// Sets or clears MFS_HILITE of the item at pos (the loop's selection).
void setHilite(HMENU menu, int pos, bool on);
void clearHilite(HMENU menu);
// Numeric id an item answers to by command: its id, or for a submenu
// entry the low half of the submenu's handle.
UINT commandOf(const Item& it);
bool selectable(const Item& it); // not a separator
bool enabled(const Item& it);    // neither grey nor disabled

// The mnemonic of a label (the character after a single '&'), upper case,
// or 0.
int mnemonic(const std::string& text);

// Geometry. Popups: item rectangles in the popup's client coordinates and
// the popup's size. The bar: item rectangles in window coordinates for a
// window of that style and width.
void popupLayout(const Snapshot& m, std::vector<RECT>* rects, SIZE* size);
RECT barRow(HWND hwnd, int width);
void barLayout(const Snapshot& m, const RECT& row, std::vector<RECT>* rects);
// A window's bar items in screen coordinates; false without a menu bar.
bool barItems(HWND hwnd, HMENU* menu, std::vector<RECT>* rects);

// Drawing with the layer's GDI.
void drawPopup(HDC hdc, const Snapshot& m, const std::vector<RECT>& rects, const SIZE& size);
void drawBar(HWND hwnd);

// Popup windows of the loop ("#32768"), each showing one menu.
HWND createPopupWindow(HMENU menu, HWND owner, int x, int y);
// The popup window showing a menu, or null.
HWND popupWindowOf(HMENU menu);

// The menu loop of a window's bar: started by a press on the bar at a
// screen point, or from the keyboard with a mnemonic character (0: Alt or
// F10 alone, the first item selected and nothing opened).
void trackBarMouse(HWND hwnd, POINT pt);
void trackBarKey(HWND hwnd, int ch);

} // namespace bvmenu
