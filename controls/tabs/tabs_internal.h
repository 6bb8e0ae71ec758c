// The tabs control's record, shared by its class code, its drawing and the
// scroll layout that decides which tabs of a strip too short for all of
// them are shown in full, cut, or as stubs. Main thread only.
#pragma once

#include <string>

#include "controls/internal.h"

enum : int { kTabsTop = 0, kTabsBottom = 1, kTabsLeft = 2, kTabsRight = 3 };

struct VoktabsItem {
  VokElement* child;
  int length; // along the strip, in pixels
};

// Which tabs a strip shows. A pure function of the lengths, so it can be
// checked on its own.
struct VoktabsScroll {
  int scrolling;
  int first, last;
  int leftStub, rightStub;
  int cut;
  int remainder;
  int leftLength, rightLength;
};

// L: the strip's length; buttons: 51 for TOP and BOTTOM, 17 for LEFT and
// RIGHT (the room the scroll buttons take along the strip); w: n lengths;
// c: the current tab; first: the first tab shown by the previous layout.
// Every repeat of the fit is bounded, so no lengths can make it spin.
void voktabsScrollLayout(int L, int buttons, const int* w, int n, int c, int first,
                         VoktabsScroll* out);

struct VokTabsData {
  int type;
  RzCanvas* windowCanvas;
  RzCanvas* savedCanvas;
  RzCanvas* imageCanvas;
  RzImage* image;
  VokElement* zbox;
  VokElement* element;
  int count;
  int current;
  int buttonState;
  VoktabsItem* items;
  VoktabsScroll scroll; // first and last visible, stubs, cut, remainder
  int depth;            // the strip's thickness S
  int total;
  int childWidth, childHeight;
  int childX, childY;
  int width, height;
  int activeFlag;
  long background;
  long text;
  long light, mid, dark;
  char* font;
  char* activeFont;
  char* inactiveFont;
  // Everything the last picture in the image was drawn from; a repaint
  // that finds the same copies the picture again instead of drawing it.
  // None while the image holds no finished picture.
  std::string* look;
};

// The strip's length: the width for TOP and BOTTOM, the height otherwise.
inline int voktabsAvailable(const VokTabsData* t) {
  return t->type == kTabsLeft || t->type == kTabsRight ? t->height : t->width;
}

// Selects the strip's font on the active canvas.
void voktabsStripFont(VokTabsData* t);
// Lays the strip out and draws the control into its image, then the window.
void voktabsRepaint(VokTabsData* t);
