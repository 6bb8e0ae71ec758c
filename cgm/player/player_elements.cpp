// What the delimiter, descriptor and a few attribute elements do to the
// player's state, the same for both encodings: metafile and picture starts
// with their callbacks, scaling mode, VDC extent, fonts, patterns and aspect
// source flags. The readers only read the parameters and call these.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cgm/player/player_internal.h"
#include "graphics/rz.h"

namespace {

// Applies metafile elements to the shared cgmPlayer and cgmAttributes and runs the callbacks at
// the points where they may change that state or stop the play. Values are stored before a
// callback sees them, and derived state such as the VDC mapping or the visible box is recomputed
// after it returns. A result of -1 means the callback asked to stop. Patterns, font names and
// source flags are kept in lists that own their items until cgmFreeLists releases them.
int32_t truncated(double v) {
  if (!(v == v)) return 0;
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return (int32_t)v;
}

int32_t clampedSpan(int32_t lo, int32_t hi) {
  // The difference is taken in 64 bits because two 32-bit values can be too far apart for 32. It
  // is negative when hi is below lo.
  const int64_t d = (int64_t)hi - lo;
  return d > INT32_MAX ? INT32_MAX : (d < INT32_MIN ? INT32_MIN : (int32_t)d);
}

template <typename T> void freeItems(CgmList* list, void (*drop)(T*)) {
  if (!list) return;
  // Items are released before the list that holds them, and positions start at 1.
  for (int32_t i = 1; i <= list->count; i++)
    drop((T*)cgmListGet(list, i));
  cgmListFree(list);
}

void dropPattern(CgmPattern* p) {
  if (!p) return;
  // A pattern owns its colour array, so both blocks are freed together.
  std::free(p->colours);
  std::free(p);
}

void dropPlain(void* p) {
  std::free(p);
}

} // namespace

void cgmFreeLists() {
  freeItems<CgmPattern>(cgmAttributes.patternTable, dropPattern);
  freeItems<void>(cgmAttributes.fontList, dropPlain);
  freeItems<void>(cgmPlayer.asfList, dropPlain);
  // Clearing the pointers lets the lists be created afresh later and makes a repeated call
  // harmless.
  cgmAttributes.patternTable = nullptr;
  cgmAttributes.fontList = nullptr;
  cgmPlayer.asfList = nullptr;
}

int cgmBeginMetafile() {
  CgmViewport& v = cgmPlayer.viewport;
  // The callback writes straight into the viewport, so a copy is needed to notice a change.
  const CgmViewport before = v;
  if (cgmCallBegMf(&v.xmin, &v.ymin, &v.xmax, &v.ymax) < 0) return -1;
  // A viewport the callback moved holds the pictures from here on, also
  // those that never give their own VDC extent.
  if (std::memcmp(&before, &v, sizeof v) != 0)
    cgmSetVdcExtent(cgmPlayer.vdcExtent[0], cgmPlayer.vdcExtent[1]);
  return 0;
}

void cgmStartPicture() {
  CgmPlayer& p = cgmPlayer;
  // Waiting text belongs to the previous picture and has to be drawn before the flush below.
  cgmDrawPendingText();
  if (p.firstPicture)
    p.firstPicture = 0;
  else
    rzFlush();
  // The table is created here only if nothing has made one yet, with at least indexes 0 and 1.
  if (!p.colourTable) cgmSetMaxColourIndex(p.maxColourIndex < 1 ? 1 : p.maxColourIndex);
  rzClip(RZ_CLIP_AREA);
}

int cgmBeginPictureBody() {
  const CgmPlayer& p = cgmPlayer;
  // This callback runs before the sizes are worked out, so changes it makes to the player state
  // are included in them.
  if (cgmCallBegPicBody() < 0) return -1;
  int32_t width = clampedSpan(p.viewport.xmin, p.viewport.xmax);
  int32_t height = clampedSpan(p.viewport.ymin, p.viewport.ymax);
  double widthMM = 0.0, heightMM = 0.0;
  const double ew = p.vdcExtent[1].x - p.vdcExtent[0].x;
  const double eh = p.vdcExtent[1].y - p.vdcExtent[0].y;
  // With VDC type 0 the size reported is the extent cut to whole numbers; otherwise it is the
  // viewport span. Millimetres stay 0 unless the scaling mode is 1. An extent of 2000 with factor
  // 0.1 reports 200 mm.
  if (p.vdcType == 0) {
    width = truncated(ew);
    height = truncated(eh);
    if (p.scaleMode == 1) {
      widthMM = width * p.metricFactor;
      heightMM = height * p.metricFactor;
    }
  } else if (p.scaleMode == 1) {
    widthMM = ew * p.metricFactor;
    heightMM = eh * p.metricFactor;
  }
  return cgmCallSize(width, height, widthMM, heightMM);
}

int cgmSetScaleMode(int16_t mode, double factor) {
  CgmPlayer& p = cgmPlayer;
  p.scaleMode = mode;
  // Mode 0 ignores the given factor and uses 1.
  p.metricFactor = mode == 0 || !cgmFinite(factor) ? 1.0 : factor;
  p.mappingMode = 0;
  if (cgmCallScaleMode(p.scaleMode, &p.mappingMode, &p.metricFactor) < 0) return -1;
  // The callback may have replaced the factor, so it is checked again before the visible box is
  // computed from it.
  if (!cgmFinite(p.metricFactor)) p.metricFactor = 1.0;
  cgmRecomputeVisibleBox();
  return 0;
}

int cgmVdcExtentElement(CgmPoint first, CgmPoint second) {
  CgmPlayer& p = cgmPlayer;
  p.vdcExtent[0] = first;
  p.vdcExtent[1] = second;
  // The callback edits the stored corners in place, and cgmSetVdcExtent then uses the edited
  // values.
  if (cgmCallVdcExt(p.vdcType, &p.vdcExtent[0].x, &p.vdcExtent[0].y, &p.vdcExtent[1].x,
                    &p.vdcExtent[1].y) < 0)
    return -1;
  cgmSetVdcExtent(p.vdcExtent[0], p.vdcExtent[1]);
  return 0;
}

// Takes ownership of the pattern, which replaces an earlier one with the same index.
void cgmAddPattern(CgmPattern* pattern) {
  if (!pattern) return;
  CgmAttributes& a = cgmAttributes;
  if (!a.patternTable) a.patternTable = cgmListNew();
  for (int32_t i = 1; a.patternTable && i <= a.patternTable->count; i++) {
    CgmPattern* old = (CgmPattern*)cgmListGet(a.patternTable, i);
    if (old && old->index == pattern->index) {
      // Deleting shifts the list under the loop, so the search ends at once; at most one older
      // entry can match.
      cgmListDelete(a.patternTable, i);
      dropPattern(old);
      break;
    }
  }
  const int32_t before = a.patternTable ? a.patternTable->count : 0;
  cgmListAppend(a.patternTable, pattern);
  // An unchanged count shows that the append failed, and the pattern is freed because nothing else
  // holds it.
  if (!a.patternTable || a.patternTable->count == before) dropPattern(pattern);
}

void cgmAddFontName(const char* name) {
  CgmAttributes& a = cgmAttributes;
  if (!name) return;
  if (!a.fontList) a.fontList = cgmListNew();
  // The list keeps its own copy, so the caller's string may go away afterwards.
  char* copy = strdup(name);
  const int32_t before = a.fontList ? a.fontList->count : 0;
  cgmListAppend(a.fontList, copy);
  if (!a.fontList || a.fontList->count == before) std::free(copy);
}

void cgmSelectFont() {
  CgmAttributes& a = cgmAttributes;
  const char* name = (const char*)cgmListGet(a.fontList, a.fontIndex);
  // A font index without a name in the list falls back to SYSTEM.
  if (!name) name = "SYSTEM";
  static const char* const kFaces[] = {"SYSTEM", "COURIER", "TIMES", "HELVETICA"};
  static const struct {
    const char* word;
    // BOLDITALIC comes first because it contains both shorter words, and the first match wins. The
    // search is case sensitive; HELVETICA_BOLD gives typeface 3 and style 1.
    int32_t style;
  } kStyles[] = {{"BOLDITALIC", 3}, {"ITALIC", 2}, {"BOLD", 1}, {"PLAIN", 0}};
  a.typeface = 0;
  for (int32_t i = 0; i < 4; i++) {
    if (std::strstr(name, kFaces[i])) {
      a.typeface = i;
      break;
    }
  }
  a.fontStyle = 0;
  for (const auto& s : kStyles) {
    if (std::strstr(name, s.word)) {
      a.fontStyle = s.style;
      break;
    }
  }
  // The font is applied again at the current character height, since the canvas takes face, style
  // and size together.
  cgmApplyFont(a.typeface, a.fontStyle, a.charHeight);
}

void cgmAddAsf(int16_t type, int16_t value) {
  CgmPlayer& p = cgmPlayer;
  if (!p.asfList) p.asfList = cgmListNew();
  int16_t* pair = (int16_t*)std::malloc(2 * sizeof(int16_t));
  if (!pair) return;
  // Each list item is a pair of the flag's type and its value.
  pair[0] = type;
  pair[1] = value;
  const int32_t before = p.asfList ? p.asfList->count : 0;
  cgmListAppend(p.asfList, pair);
  if (!p.asfList || p.asfList->count == before) std::free(pair);
}

void cgmSetHatchIndex(int32_t index) {
  // Hatches 3 and 4 trade places. As cgmApplyInteriorStyle later subtracts 1, index 3 ends up as
  // canvas hatch 3 and index 4 as hatch 2.
  cgmAttributes.hatchIndex = index == 3 ? 4 : (index == 4 ? 3 : index);
}
