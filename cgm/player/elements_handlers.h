// Handlers of the elements that do more than store one value, and the
// enumerated names of the clear-text encoding. Each handler returns 0 when
// the element was handled, 1 when a parameter could not be read (or the
// clear-text terminator is missing) and -1 when a callback asked to stop.
#pragma once
#include "cgm/player/elements.h"

// Enumerated names in value order, each list ending with a null.
extern const char* const cgmNamesVdcType[];
extern const char* const cgmNamesScaleMode[];
extern const char* const cgmNamesColourMode[];
extern const char* const cgmNamesWidthModeRead[];
extern const char* const cgmNamesOnOff[];
extern const char* const cgmNamesFinal[];
extern const char* const cgmNamesClosure[];
extern const char* const cgmNamesEdgeFlag[];
extern const char* const cgmNamesTextPrec[];
extern const char* const cgmNamesTextPath[];
extern const char* const cgmNamesAlignH[];
extern const char* const cgmNamesAlignV[];
extern const char* const cgmNamesIntStyle[];
extern const char* const cgmNamesCharSetType[];
extern const char* const cgmNamesCharCoding[];
extern const char* const cgmNamesAction[];
extern const char* const cgmNamesAsfType[];
extern const char* const cgmNamesAsfValue[];

// After the parameters: the result so far, or the element's terminator.
inline int cgmFinish(const CgmSource& s, int result) {
  return result != 0 ? result : s.end();
}

// Reads a point list into the player's point buffer, growing it as needed:
// the binary source reads to the end of the element, the clear-text source
// at least one point and then up to the terminator. Null when a point
// cannot be read.
CgmPoint* cgmReadPointList(const CgmSource& s, int32_t* count);

// Delimiters and descriptors.
int cgmHandleBegMf(const CgmElement& e, const CgmSource& s);
int cgmHandleEndMf(const CgmElement& e, const CgmSource& s);
int cgmHandleBegPic(const CgmElement& e, const CgmSource& s);
int cgmHandleBegPicBody(const CgmElement& e, const CgmSource& s);
int cgmHandleTerminator(const CgmElement& e, const CgmSource& s);
int cgmHandleIntegerPrec(const CgmElement& e, const CgmSource& s);
int cgmHandleIndexPrec(const CgmElement& e, const CgmSource& s);
int cgmHandleVdcIntegerPrec(const CgmElement& e, const CgmSource& s);
int cgmHandleRealPrec(const CgmElement& e, const CgmSource& s);
int cgmHandleVdcRealPrec(const CgmElement& e, const CgmSource& s);
int cgmHandleColourPrec(const CgmElement& e, const CgmSource& s);
int cgmHandleColourIndexPrec(const CgmElement& e, const CgmSource& s);
int cgmHandleMaxColourIndex(const CgmElement& e, const CgmSource& s);
int cgmHandleColourValueExt(const CgmElement& e, const CgmSource& s);
int cgmHandleElementList(const CgmElement& e, const CgmSource& s);
int cgmHandleDefaults(const CgmElement& e, const CgmSource& s);
int cgmHandleFontList(const CgmElement& e, const CgmSource& s);
int cgmHandleCharSetList(const CgmElement& e, const CgmSource& s);
int cgmHandleDropString(const CgmElement& e, const CgmSource& s);
int cgmHandleEscape(const CgmElement& e, const CgmSource& s);
int cgmHandleMessage(const CgmElement& e, const CgmSource& s);
int cgmHandleApplData(const CgmElement& e, const CgmSource& s);

// Picture descriptors and controls.
int cgmHandleScaleMode(const CgmElement& e, const CgmSource& s);
int cgmHandleVdcExt(const CgmElement& e, const CgmSource& s);
int cgmHandleBackColour(const CgmElement& e, const CgmSource& s);
int cgmHandleAuxColour(const CgmElement& e, const CgmSource& s);
int cgmHandleTransparency(const CgmElement& e, const CgmSource& s);
int cgmHandleClipRect(const CgmElement& e, const CgmSource& s);
int cgmHandleClip(const CgmElement& e, const CgmSource& s);

// Primitives.
int cgmHandlePointList(const CgmElement& e, const CgmSource& s);
int cgmHandleText(const CgmElement& e, const CgmSource& s);
int cgmHandleRestrText(const CgmElement& e, const CgmSource& s);
int cgmHandleApndText(const CgmElement& e, const CgmSource& s);
int cgmHandlePolygonSet(const CgmElement& e, const CgmSource& s);
int cgmHandleCellArray(const CgmElement& e, const CgmSource& s);
int cgmHandleGdp(const CgmElement& e, const CgmSource& s);
int cgmHandleRect(const CgmElement& e, const CgmSource& s);
int cgmHandleCircle(const CgmElement& e, const CgmSource& s);
int cgmHandleArc3Pt(const CgmElement& e, const CgmSource& s);
int cgmHandleArc3PtClose(const CgmElement& e, const CgmSource& s);
int cgmHandleArcCtr(const CgmElement& e, const CgmSource& s);
int cgmHandleArcCtrClose(const CgmElement& e, const CgmSource& s);
int cgmHandleEllipse(const CgmElement& e, const CgmSource& s);
int cgmHandleEllipArc(const CgmElement& e, const CgmSource& s);
int cgmHandleEllipArcClose(const CgmElement& e, const CgmSource& s);

// Attributes.
int cgmHandleFontIndex(const CgmElement& e, const CgmSource& s);
int cgmHandleCharHeight(const CgmElement& e, const CgmSource& s);
int cgmHandleCharOri(const CgmElement& e, const CgmSource& s);
int cgmHandleTextAlign(const CgmElement& e, const CgmSource& s);
int cgmHandleHatchIndex(const CgmElement& e, const CgmSource& s);
int cgmHandlePatSize(const CgmElement& e, const CgmSource& s);
int cgmHandlePatTable(const CgmElement& e, const CgmSource& s);
int cgmHandleColourTable(const CgmElement& e, const CgmSource& s);
int cgmHandleAsf(const CgmElement& e, const CgmSource& s);

// Sampled-trace settings a GDP -4 leaves for later GDP -5 elements; they
// outlive a play.
extern int32_t gdpSampleType;
extern int32_t gdpSampleCount;
