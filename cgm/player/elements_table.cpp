// The element table: every element of the version-1 set both readers know,
// in class order, with its binary id, its clear-text keyword and what it
// reads and does. The binary reader finds a row by (class, id), the
// clear-text reader by keyword; ids outside a class's range find nothing.
#include <cstdlib>
#include <cstring>

#include "cgm/player/elements_handlers.h"

// A name's position is the value stored for it, so the order must not change: "integer" gives 0,
// the vdcType that cgmReadPointList tests for integer points.
const char* const cgmNamesVdcType[] = {"integer", "real", nullptr};
const char* const cgmNamesScaleMode[] = {"abstract", "metric", nullptr};
const char* const cgmNamesColourMode[] = {"indexed", "direct", nullptr};
// GNU plotutils writes the absolute width mode as "abs"; read as "abstract".
const char* const cgmNamesWidthModeRead[] = {"abstract", "scaled", "abs", nullptr};
const char* const cgmNamesOnOff[] = {"off", "on", nullptr};
// Here "final" is 0, whereas binary uses 1 for final; isFinal in the primitives reconciles the
// two.
const char* const cgmNamesFinal[] = {"final", "notfinal", nullptr};
const char* const cgmNamesClosure[] = {"pie", "chord", nullptr};
// Positions 0 to 3 are handed on as the edge flags of a polygon set.
const char* const cgmNamesEdgeFlag[] = {"invis", "vis", "closeinvis", "closevis", nullptr};
const char* const cgmNamesTextPrec[] = {"string", "char", "stroke", nullptr};
const char* const cgmNamesTextPath[] = {"right", "left", "up", "down", nullptr};
const char* const cgmNamesAlignH[] = {"normhoriz", "left", "ctr", "right", "conthoriz", nullptr};
const char* const cgmNamesAlignV[] = {"normvert", "top",    "cap",      "half",
                                      "base",     "bottom", "contvert", nullptr};
const char* const cgmNamesIntStyle[] = {"hollow", "solid", "pat", "hatch", "empty", nullptr};
const char* const cgmNamesCharSetType[] = {"std94",          "std96",        "std94multibyte",
                                           "std96multibyte", "completecode", nullptr};
const char* const cgmNamesCharCoding[] = {"basic7bit", "basic8bit", "extd7bit", "extd8bit",
                                          nullptr};
const char* const cgmNamesAction[] = {"noaction", "action", nullptr};
// Positions 0 to 17 name single attributes; the group names follow, from "all" at 18 to "alledge"
// at 23. Inserting a name would shift the value of every one after it.
const char* const cgmNamesAsfType[] = {
    "linetype", "linewidth", "linecolr",  "markertype", "markersize", "markercolr", "textfontindex",
    "textprec", "charexp",   "charspace", "textcolr",   "intstyle",   "fillcolr",   "hatchindex",
    "patindex", "edgetype",  "edgewidth", "edgecolr",   "all",        "allline",    "allmarker",
    "alltext",  "allfill",   "alledge",   nullptr};
const char* const cgmNamesAsfValue[] = {"bundled", "indiv", nullptr};

namespace {

// A row whose handler does all the reading itself, so it carries no kind, field or names. A null
// handler marks an element that is listed but not run.
constexpr CgmElement custom(int cls, int id, const char* keyword, CgmHandler run) {
  return {cls, id, keyword, CGM_P_NONE, nullptr, nullptr, run, nullptr, nullptr};
}

// A row that cgmStoreValue can serve alone. The field is untyped, so it must match the kind:
// int32_t for index and integer, int16_t for enumerations and width modes, double for reals. A
// null field means the value is read and dropped.
constexpr CgmElement value(int cls, int id, const char* keyword, CgmParamKind kind, void* field,
                           const char* const* names = nullptr) {
  return {cls, id, keyword, kind, field, names, cgmStoreValue, nullptr, nullptr};
}

// The row keeps the address of the mode, not its value, so the mode in force when the element
// arrives decides how the width is read.
constexpr CgmElement width(int cls, int id, const char* keyword, double* field,
                           const int16_t* mode) {
  return {cls, id, keyword, CGM_P_WIDTH, field, nullptr, cgmStoreValue, mode, nullptr};
}

// These rows share cgmHandlePointList and differ only in the function that it calls with the
// finished list, so an incremental variant needs no handler of its own.
constexpr CgmElement points(int cls, int id, const char* keyword, int (*draw)(int32_t, CgmPoint*)) {
  return {cls, id, keyword, CGM_P_NONE, nullptr, nullptr, cgmHandlePointList, nullptr, draw};
}

// Rows with id -1 have no binary code and can be reached only by keyword. The id also matters to a
// handler: cgmHandlePolygonSet tells incrpolygonset from polygonset by that -1. Fields point into
// cgmPlayer and cgmAttributes, so running a row changes that shared state directly.
const CgmElement kElements[] = {
    // Delimiters.
    custom(0, 0, nullptr, nullptr),
    custom(0, 1, "begmf", cgmHandleBegMf),
    custom(0, 2, "endmf", cgmHandleEndMf),
    custom(0, 3, "begpic", cgmHandleBegPic),
    custom(0, 4, "begpicbody", cgmHandleBegPicBody),
    custom(0, 5, "endpic", cgmHandleTerminator),
    // Metafile descriptors.
    custom(1, -1, "endmfdefaults", cgmHandleTerminator),
    value(1, 1, "mfversion", CGM_P_INTEGER, nullptr),
    value(1, 2, "mfdesc", CGM_P_STRING, nullptr),
    value(1, 3, "vdctype", CGM_P_ENUM, &cgmPlayer.vdcType, cgmNamesVdcType),
    custom(1, 4, "integerprec", cgmHandleIntegerPrec),
    custom(1, 5, "realprec", cgmHandleRealPrec),
    custom(1, 6, "indexprec", cgmHandleIndexPrec),
    custom(1, 7, "colrprec", cgmHandleColourPrec),
    custom(1, 8, "colrindexprec", cgmHandleColourIndexPrec),
    custom(1, 9, "maxcolrindex", cgmHandleMaxColourIndex),
    custom(1, 10, "colrvalueext", cgmHandleColourValueExt),
    custom(1, 11, "mfelemlist", cgmHandleElementList),
    custom(1, 12, "begmfdefaults", cgmHandleDefaults),
    custom(1, 13, "fontlist", cgmHandleFontList),
    custom(1, 14, "charsetlist", cgmHandleCharSetList),
    value(1, 15, "charcoding", CGM_P_ENUM, nullptr, cgmNamesCharCoding),
    // Picture descriptors.
    custom(2, 1, "scalemode", cgmHandleScaleMode),
    value(2, 2, "colrmode", CGM_P_ENUM, &cgmPlayer.colourMode, cgmNamesColourMode),
    value(2, 3, "linewidthmode", CGM_P_WIDTHMODE, &cgmPlayer.lineWidthMode, cgmNamesWidthModeRead),
    value(2, 4, "markersizemode", CGM_P_WIDTHMODE, &cgmPlayer.markerSizeMode,
          cgmNamesWidthModeRead),
    value(2, 5, "edgewidthmode", CGM_P_WIDTHMODE, &cgmPlayer.edgeWidthMode, cgmNamesWidthModeRead),
    custom(2, 6, "vdcext", cgmHandleVdcExt),
    custom(2, 7, "backcolr", cgmHandleBackColour),
    // Controls.
    custom(3, 1, "vdcintegerprec", cgmHandleVdcIntegerPrec),
    custom(3, 2, "vdcrealprec", cgmHandleVdcRealPrec),
    custom(3, 3, "auxcolr", cgmHandleAuxColour),
    custom(3, 4, "transparency", cgmHandleTransparency),
    custom(3, 5, "cliprect", cgmHandleClipRect),
    custom(3, 6, "clip", cgmHandleClip),
    // Graphical primitives.
    points(4, 1, "line", cgmDrawPolyline),
    points(4, -1, "incrline", cgmDrawIncrPolyline),
    points(4, 2, "disjtline", cgmDrawDisjtPolyline),
    points(4, -1, "incrdisjtline", cgmDrawIncrDisjtPolyline),
    points(4, 3, "marker", cgmDrawPolymarker),
    points(4, -1, "incrmarker", cgmDrawIncrPolymarker),
    custom(4, 4, "text", cgmHandleText),
    custom(4, 5, "restrtext", cgmHandleRestrText),
    custom(4, 6, "apndtext", cgmHandleApndText),
    points(4, 7, "polygon", cgmDrawPolygon),
    points(4, -1, "incrpolygon", cgmDrawIncrPolygon),
    custom(4, 8, "polygonset", cgmHandlePolygonSet),
    custom(4, -1, "incrpolygonset", cgmHandlePolygonSet),
    custom(4, 9, "cellarray", cgmHandleCellArray),
    custom(4, 10, "gdp", cgmHandleGdp),
    custom(4, 11, "rect", cgmHandleRect),
    custom(4, 12, "circle", cgmHandleCircle),
    custom(4, 13, "arc3pt", cgmHandleArc3Pt),
    custom(4, 14, "arc3ptclose", cgmHandleArc3PtClose),
    custom(4, 15, "arcctr", cgmHandleArcCtr),
    custom(4, 16, "arcctrclose", cgmHandleArcCtrClose),
    custom(4, 17, "ellipse", cgmHandleEllipse),
    custom(4, 18, "elliparc", cgmHandleEllipArc),
    custom(4, 19, "elliparcclose", cgmHandleEllipArcClose),
    // Attributes.
    value(5, 1, "lineindex", CGM_P_INDEX, &cgmAttributes.lineIndex),
    value(5, 2, "linetype", CGM_P_INDEX, &cgmAttributes.lineType),
    width(5, 3, "linewidth", &cgmAttributes.lineWidth, &cgmPlayer.lineWidthMode),
    value(5, 4, "linecolr", CGM_P_COLOUR, &cgmAttributes.lineColour),
    value(5, 5, "markerindex", CGM_P_INDEX, &cgmAttributes.markerIndex),
    value(5, 6, "markertype", CGM_P_INDEX, &cgmAttributes.markerType),
    width(5, 7, "markersize", &cgmAttributes.markerSize, &cgmPlayer.markerSizeMode),
    value(5, 8, "markercolr", CGM_P_COLOUR, &cgmAttributes.markerColour),
    value(5, 9, "textindex", CGM_P_INDEX, &cgmAttributes.textIndex),
    custom(5, 10, "textfontindex", cgmHandleFontIndex),
    value(5, 11, "textprec", CGM_P_ENUM, &cgmAttributes.textPrecision, cgmNamesTextPrec),
    value(5, 12, "charexpan", CGM_P_REAL, &cgmAttributes.charExpansion),
    value(5, 13, "charspace", CGM_P_REAL, &cgmAttributes.charSpacing),
    value(5, 14, "textcolr", CGM_P_COLOUR, &cgmAttributes.textColour),
    custom(5, 15, "charheight", cgmHandleCharHeight),
    custom(5, 16, "charori", cgmHandleCharOri),
    value(5, 17, "textpath", CGM_P_ENUM, &cgmAttributes.textPath, cgmNamesTextPath),
    custom(5, 18, "textalign", cgmHandleTextAlign),
    value(5, 19, "charsetindex", CGM_P_INDEX, nullptr),
    value(5, 20, "altcharsetindex", CGM_P_INTEGER, nullptr),
    value(5, 21, "fillindex", CGM_P_INDEX, &cgmAttributes.fillIndex),
    value(5, 22, "intstyle", CGM_P_ENUM, &cgmAttributes.interiorStyle, cgmNamesIntStyle),
    value(5, 23, "fillcolr", CGM_P_COLOUR, &cgmAttributes.fillColour),
    custom(5, 24, "hatchindex", cgmHandleHatchIndex),
    value(5, 25, "patindex", CGM_P_INDEX, &cgmAttributes.patternIndex),
    value(5, 26, "edgeindex", CGM_P_INDEX, &cgmAttributes.edgeIndex),
    value(5, 27, "edgetype", CGM_P_INDEX, &cgmAttributes.edgeType),
    width(5, 28, "edgewidth", &cgmAttributes.edgeWidth, &cgmPlayer.edgeWidthMode),
    value(5, 29, "edgecolr", CGM_P_COLOUR, &cgmAttributes.edgeColour),
    value(5, 30, "edgevis", CGM_P_ENUM, &cgmAttributes.edgeVisibility, cgmNamesOnOff),
    value(5, 31, "fillrefpt", CGM_P_POINT, &cgmAttributes.fillRefPoint),
    custom(5, 32, "pattable", cgmHandlePatTable),
    custom(5, 33, "patsize", cgmHandlePatSize),
    custom(5, 34, "colrtable", cgmHandleColourTable),
    custom(5, 35, "asf", cgmHandleAsf),
    // Escape and external elements.
    custom(6, 1, "escape", cgmHandleEscape),
    custom(6, -1, "domainring", nullptr),
    custom(7, 1, "message", cgmHandleMessage),
    custom(7, 2, "appldata", cgmHandleApplData),
};

constexpr int kCount = static_cast<int>(sizeof kElements / sizeof kElements[0]);
// Covers classes 0 to 7, although the 4-bit class of a binary header can reach 15, so lookups have
// to check the range.
constexpr int kClasses = 8;
// Matches the 7-bit id of a binary header, 0 to 127.
constexpr int kIds = 128;

// Rows by (class, id), filled once from the table.
struct CodeIndex {
  // A null entry means that no element has this class and id; the constructor clears them all
  // before filling.
  const CgmElement* rows[kClasses][kIds];
  CodeIndex() : rows{} {
    // The range test leaves out the rows with id -1, which would otherwise index before the array.
    // If two rows shared a class and id, the later one would win.
    for (const CgmElement& e : kElements)
      if (e.id >= 0 && e.id < kIds && e.cls >= 0 && e.cls < kClasses) rows[e.cls][e.id] = &e;
  }
};

const CodeIndex& codeIndex() {
  // Built on the first call and kept for the rest of the run; the language guarantees that it is
  // initialised once, even with several threads.
  static const CodeIndex index;
  return index;
}

} // namespace

// The count is optional, and the table is static, so the caller must not free it.
const CgmElement* cgmElements(int* count) {
  if (count) *count = kCount;
  return kElements;
}

// Returns null for an unknown code, but a row found here may still have no handler, as (0, 0)
// does, so run has to be checked before it is called.
const CgmElement* cgmElementByCode(int cls, int id) {
  if (cls < 0 || cls >= kClasses || id < 0 || id >= kIds) return nullptr;
  return codeIndex().rows[cls][id];
}

// Scans the table in order and compares exactly, so the keyword must arrive in lower case. Rows
// without a handler are passed over, which makes "domainring" come back as null just like an
// unknown word.
const CgmElement* cgmElementByKeyword(const char* keyword) {
  if (!keyword) return nullptr;
  for (const CgmElement& e : kElements)
    if (e.keyword && e.run && std::strcmp(e.keyword, keyword) == 0) return &e;
  return nullptr;
}

// The shared handler behind the value and width rows: the kind picks the reader and the type
// behind the field, then the element must end. The locals take values first, so for numbers and
// enumerations a failed read leaves the old setting in place.
int cgmStoreValue(const CgmElement& e, const CgmSource& s) {
  int32_t i;
  int16_t n;
  double d;
  CgmPoint p;
  CgmColour c;
  char* text;
  switch (e.kind) {
  // Kept apart from integers because binary decodes the two with different readers; in clear text
  // both go through the same one.
  case CGM_P_INDEX:
    if (s.index(&i)) return 1;
    if (e.field) *static_cast<int32_t*>(e.field) = i;
    break;
  case CGM_P_INTEGER:
    if (s.integer(&i)) return 1;
    if (e.field) *static_cast<int32_t*>(e.field) = i;
    break;
  case CGM_P_ENUM:
    if (s.enumerated(&n, e.names)) return 1;
    if (e.field) *static_cast<int16_t*>(e.field) = n;
    break;
  case CGM_P_WIDTHMODE:
    if (s.enumerated(&n, e.names)) return 1;
    // "abs" sits at position 2 of the name list and is folded onto "abstract", 0, so later widths
    // see one absolute mode. Only clear text is folded; a binary 2 is stored as it stands.
    if (s.encoding == 2 && n == 2) n = 0;
    if (e.field) *static_cast<int16_t*>(e.field) = n;
    break;
  case CGM_P_REAL:
    if (s.real(&d)) return 1;
    if (e.field) *static_cast<double*>(e.field) = d;
    break;
  case CGM_P_VDC:
    if (s.vdc(&d)) return 1;
    if (e.field) *static_cast<double*>(e.field) = d;
    break;
  case CGM_P_WIDTH:
    // Mode 0 is absolute, so the width is in VDC units; any other mode makes it a plain real.
    // After linewidthmode "abstract", for example, the next linewidth goes through vdc(). The mode
    // element therefore has to come before the width it governs.
    if ((e.widthMode && *e.widthMode == 0) ? s.vdc(&d) : s.real(&d)) return 1;
    if (e.field) *static_cast<double*>(e.field) = d;
    break;
  // Points and colours are read in place: the values read before a
  // failure stay stored.
  case CGM_P_POINT:
    // With no field to fill, the point still has to be consumed, so it goes to a local.
    if (s.point(e.field ? static_cast<CgmPoint*>(e.field) : &p)) return 1;
    break;
  case CGM_P_COLOUR:
    c = {0, 0, 0};
    // The field is cleared before the read, so parts the reader does not set are 0 instead of left
    // over from the previous colour. A failed read therefore does not bring the old colour back.
    if (e.field) *static_cast<CgmColour*>(e.field) = c;
    if (s.colour(e.field ? static_cast<CgmColour*>(e.field) : &c)) return 1;
    break;
  case CGM_P_STRING:
    if (s.string(&text)) return 1;
    // The string is only consumed to move past it; the row's field is not looked at for this kind.
    std::free(text);
    break;
  case CGM_P_NONE: break;
  }
  // The value is stored by now, so a missing clear-text terminator reports 1 while the new setting
  // stays. In binary this is always 0, and surplus parameter bytes are not reported.
  return s.end();
}
