// The simulation switch, which rebuilds the driver table and routes chosen
// primitives through the library, and saving and restoring the attribute
// state of the active canvas.
#include <cstdlib>
#include <cstring>

#include "bivista/reason.h"
#include "graphics/core/core_internal.h"
#include "graphics/rz_driver.h"
#include "graphics/simulation/simulation.h"
#include "graphics/wd.h"

// For nonzero flags the switch works in a fixed order: the active record's table is filled with
// the defaults, then by the context, and only then are single entries replaced by library routines
// or set to null. Saving takes a copy of the whole record with its own pattern, stipple and clip
// polygon buffers. Restoring feeds that copy through the setters into the canvas active at that
// moment and ends in the switch, so the saved flags pick the routing after the other attributes
// are in place.
RzContext** rzContextImageRGB();

int rzSimulate(int flags) {
  RzCanvasRecord* r = rzActiveRecord();
  if (!r) return -1;
  const int previous = r->simFlags;
  // A value of -1 only asks for the flags. It has to be caught before the bit tests below, where
  // it would match every flag.
  if (flags == -1) return previous;
  // The memory RGB driver always draws through the simulation.
  if (r->context == rzContextImageRGB()) return previous;
  r->simFlags = flags;
  if (flags == 0) return previous;

  RzDriverTable& t = r->table;
  rzInitDefaultTable(r);
  // Entries that the context's initTable leaves alone keep their defaults, and a context without
  // one runs on the defaults entirely.
  if ((*r->context)->initTable) (*r->context)->initTable(r);

  if (flags & RZ_SIM_LINE) {
    t.line = rzsimLine;
    // The world entry is cleared with the device one, here and for the other primitives below;
    // left in place it would still lead to the driver's own routine.
    t.worldLine = nullptr;
  }
  if (flags & RZ_SIM_MARK) {
    t.mark = rzsimMark;
    t.worldMark = nullptr;
  }
  if (flags & RZ_SIM_RECT) {
    t.rect = rzsimRect;
    t.worldRect = nullptr;
  }
  if (flags & RZ_SIM_BOX) {
    t.box = rzsimBox;
    t.worldBox = nullptr;
  }
  if (flags & RZ_SIM_ARC) {
    t.arc = rzsimArc;
    t.worldArc = nullptr;
  }
  if (flags & RZ_SIM_SECTOR) {
    t.sector = rzsimSector;
    t.worldSector = nullptr;
  }
  if (flags & RZ_SIM_TEXT) {
    t.text = rzsimText;
    t.worldText = nullptr;
    t.nativeFont = rzsimNativeFont;
    t.font = rzsimFont;
    t.fontDim = rzsimTtFontDim;
    t.textSize = rzsimTtTextSize;
    t.textOrientation = rzDefaultIdentity;
    rzsimAttachTrueType(r->sim);
    // Swapping the table entries sets no font by itself, so the record's current values are
    // applied at once.
    rzsimFont(&r->typeface, &r->fontStyle, &r->fontSize);
  } else {
    // The driver's own font is set again with the record's values; going
    // through rzFont would do nothing, the values being the current ones.
    t.font(&r->typeface, &r->fontStyle, &r->fontSize);
  }
  // One entry serves fills, lines and clip polygons, told apart by the mode, so any of the three
  // flags clears it.
  if (flags & (RZ_SIM_POLYLINE | RZ_SIM_POLYGON | RZ_SIM_CLIPPOLY)) t.worldPoly = nullptr;
  if (flags & (RZ_SIM_CLIPAREA | RZ_SIM_CLIPPOLY)) {
    t.clip(0); // the device stops clipping; the library clips now
    // Must follow the call above, which needs the driver's own function in this entry.
    t.clip = rzDefaultIdentity;
    t.clipArea = rzDefaultNoop;
    t.worldClipArea = nullptr;
    // The simulation holds its own copy of the polygon, closed: 4 points are stored as 5. It is
    // called directly because t.poly may still be the driver's.
    if (r->clipPoly) rzsimPoly(3, r->clipPoly, r->clipPolyCount);
  } else {
    // The polygon goes in before the mode, so that mode 2, clipping by polygon, finds it already
    // set.
    if (r->clipPoly) t.poly(3, r->clipPoly, r->clipPolyCount);
    t.clip(r->clipMode);
  }
  if (flags & RZ_SIM_WD) {
    t.worldRect = nullptr;
    t.worldLine = nullptr;
    t.worldMark = nullptr;
    t.worldBox = nullptr;
    t.worldArc = nullptr;
    t.worldSector = nullptr;
    t.worldPoly = nullptr;
    t.worldText = nullptr;
    t.worldVectorText = nullptr;
    t.worldMultiLineVectorText = nullptr;
    t.worldVectorTextDirection = nullptr;
    t.worldVectorTextSize = nullptr;
    t.worldVectorCharSize = nullptr;
    t.worldWindow = nullptr;
    t.worldViewport = nullptr;
    t.worldClipArea = nullptr;
  }
  if (flags & RZ_SIM_VECTORTEXT) {
    t.vectorText = nullptr;
    t.multiLineVectorText = nullptr;
    t.vectorFont = nullptr;
    t.vectorTextTransform = nullptr;
    t.vectorTextDirection = nullptr;
    t.vectorTextSize = nullptr;
    t.vectorCharSize = nullptr;
    // Repeated from the branch above because this flag can be set without RZ_SIM_WD.
    t.worldVectorText = nullptr;
    t.worldMultiLineVectorText = nullptr;
    t.worldVectorTextDirection = nullptr;
    t.worldVectorTextSize = nullptr;
    t.worldVectorCharSize = nullptr;
  }
  rzsimRefreshLineHook();
  return previous;
}

// The caller owns the result and gives it up to rzRestoreState, which frees it. Null means no
// active canvas or no memory, with the reason recorded.
RzState* rzSaveState() {
  bvReasonClear(BV_REASON_RZ);
  RzCanvasRecord* r = rzActiveRecord();
  if (!r) {
    bvFail(BV_REASON_RZ, 0, "no active canvas");
    return nullptr;
  }
  RzState* state = (RzState*)malloc(sizeof(RzState));
  if (!state) {
    bvFail(BV_REASON_RZ, 0, "out of memory for the state");
    return nullptr;
  }
  RzCanvasRecord& s = state->record;
  memcpy(&s, r, sizeof s);
  // The bitwise copy also took the canvas's pointers. They are cleared before any allocation,
  // since a buffer still shared would be freed under the canvas when the state is released.
  s.pattern = nullptr;
  s.stipple = nullptr;
  s.clipPoly = nullptr;
  s.clipPolyD = nullptr;
  if (r->pattern && r->patternCapacity > 0) {
    size_t n = (size_t)r->patternWidth * (size_t)r->patternHeight;
    s.pattern = (long*)malloc(n * sizeof(long));
    // If the allocation fails the pointer stays null, and the restore then leaves the canvas's
    // pattern alone; the stipple below works alike.
    if (s.pattern) memcpy(s.pattern, r->pattern, n * sizeof(long));
  }
  if (r->stipple && r->stippleCapacity > 0) {
    size_t n = (size_t)r->stippleWidth * (size_t)r->stippleHeight;
    s.stipple = (unsigned char*)malloc(n);
    if (s.stipple) memcpy(s.stipple, r->stipple, n);
  }
  // The copies keep the spare point that drivers write when closing.
  s.clipPoly = rzcore::copyPoints(r->clipPoly, r->clipPolyCount);
  s.clipPolyD = rzcore::copyPoints(r->clipPolyD, r->clipPolyCountD);
  // A failed copy must not leave a count that promises points behind a null pointer.
  if (!s.clipPoly) s.clipPolyCount = 0;
  if (!s.clipPolyD) s.clipPolyCountD = 0;
  return state;
}

// A state serves one restore: it is freed even when no canvas is active. Null is ignored.
void rzRestoreState(RzState* state) {
  RzCanvasRecord* r = rzActiveRecord();
  if (!state) return;
  const RzCanvasRecord& s = state->record;
  if (r) {
    free(r->clipPoly);
    free(r->clipPolyD);
    // The record gets fresh copies, because the state's own polygons are freed at the end.
    r->clipPoly = rzcore::copyPoints(s.clipPoly, s.clipPolyCount);
    r->clipPolyCount = r->clipPoly ? s.clipPolyCount : 0;
    r->clipPolyD = rzcore::copyPoints(s.clipPolyD, s.clipPolyCountD);
    r->clipPolyCountD = r->clipPolyD ? s.clipPolyCountD : 0;

    // Clipping stays off while polygon and rectangle change; the saved mode is set only after
    // both.
    rzClip(RZ_CLIP_OFF);
    if (r->clipPoly) r->table.poly(3, r->clipPoly, r->clipPolyCount);
    if (r->clipPolyD && r->table.worldPoly) r->table.worldPoly(3, r->clipPolyD, r->clipPolyCountD);

    // The saved rectangle is in device coordinates: it goes to the record
    // and the driver as it is.
    int x0 = s.clipXmin, x1 = s.clipXmax, y0 = s.clipYmin, y1 = s.clipYmax;
    if (x0 != r->clipXmin || x1 != r->clipXmax || y0 != r->clipYmin || y1 != r->clipYmax) {
      wdNotifyMode(0);
      r->table.clipArea(&x0, &x1, &y0, &y1);
      // The driver received pointers to these locals, so any adjustment it makes ends up in the
      // record.
      r->clipXmin = x0;
      r->clipXmax = x1;
      r->clipYmin = y0;
      r->clipYmax = y1;
    }
    rzClip(s.clipMode);

    rzBackground(s.background);
    rzForeground(s.foreground);
    rzBackOpacity(s.backOpacity);
    rzWriteMode(s.writeMode);
    rzLineStyle(s.lineStyle);
    rzLineWidth(s.lineWidth);
    rzHatch(s.hatchStyle);
    if (s.stipple) rzStipple(s.stippleWidth, s.stippleHeight, s.stipple);
    if (s.pattern) rzPattern(s.patternWidth, s.patternHeight, s.pattern);
    // Set after hatch, stipple and pattern, so the saved style wins even if one of those setters
    // changes the style itself.
    rzInteriorStyle(s.interiorStyle);
    rzFont(s.typeface, s.fontStyle, s.fontSize);
    rzNativeFont(s.nativeFont);
    rzTextAlignment(s.textAlignment);
    rzTextOrientation(s.textOrientation);
    rzMarkType(s.markType);
    rzMarkSize(s.markSize);
    rzOrigin(s.originX, s.originY);
    wdWindow(s.windowXmin, s.windowXmax, s.windowYmin, s.windowYmax);
    wdViewport(s.viewportXmin, s.viewportXmax, s.viewportYmin, s.viewportYmax);
    // Comes last because a switch with nonzero flags rebuilds the table and passes on the font and
    // clip polygon then in the record.
    rzSimulate(s.simFlags);
  }
  free(state->record.pattern);
  free(state->record.stipple);
  free(state->record.clipPoly);
  free(state->record.clipPolyD);
  free(state);
}
