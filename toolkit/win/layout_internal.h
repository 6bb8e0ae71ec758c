// Pieces shared by the layout's files.
#pragma once

#include "toolkit/vok_attributes.h"
#include "toolkit/win/driver.h"

// VokSizeAttributeToPixels; asUser reads only the stored values of a dialog
// (its natural-size pass), never the size of its window.
int vokwinSizeToPixels(VokElement* element, int* width, int* height, bool asUser);
// The largest size, in pixels, layout gives anything: a size text may say
// more, but windows, rectangles and surfaces add to sizes and must not wrap.
constexpr int kVokwinMostSize = 1 << 24;
// Set only while a dialog's current-size pass runs with SHRINK "YES".
extern int vokwinShrink;
// Set by a rule that read something the layout's memory of natural sizes
// cannot watch (an image, a screen fraction, a context without a font of
// the element's own): that element's result is computed again every time.
extern bool vokwinLayoutUncached;
// Full reads of HFONT and TITLE for the layout: the element record's
// copies of its own values when the driver's own getters answer (they have
// nothing live for either name), else VokGetAttribute.
const char* vokwinLayoutFont(VokElement* element);
const char* vokwinLayoutTitle(VokElement* element);
// A full read, as VokGetAttribute gives it, of a name the layout reads for
// every element: with the driver's own getters its row is found once and
// its hash is known, so the read costs the table look-ups alone.
struct VokwinLayoutName {
  const char* name;
  uint32_t hash;
  bool inheritable;
  int slot; // index of its row among those found once
};
const char* vokwinLayoutRead(VokElement* element, const VokwinLayoutName& name);
constexpr VokwinLayoutName kVokwinExpand{"EXPAND", vokTextHashOf("EXPAND"), true, 0};
constexpr VokwinLayoutName kVokwinImage{"IMAGE", vokTextHashOf("IMAGE"), true, 1};
constexpr VokwinLayoutName kVokwinMargin{"MARGIN", vokTextHashOf("MARGIN"), true, 2};
constexpr VokwinLayoutName kVokwinGap{"GAP", vokTextHashOf("GAP"), true, 3};
