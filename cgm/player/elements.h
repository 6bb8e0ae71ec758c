// The one table of metafile elements that both readers dispatch through:
// class, binary id, clear-text keyword, what the element reads and what it
// does. A handler reads its parameters through a source, the binary or the
// clear-text decoders, so an element has one handler for both encodings.
#pragma once
#include <cstdint>

#include "cgm/player/player_state.h"

// The value readers of one encoding. Each answers 0 with the value written,
// or 1 when the value could not be read.
struct CgmSource {
  int encoding; // 1 binary, 2 clear text
  int (*integer)(int32_t* out);
  int (*index)(int32_t* out);
  int (*colourIndex)(int32_t* out);
  int (*rgb)(CgmColour* out);
  int (*enumerated)(int16_t* out, const char* const* names);
  int (*real)(double* out);
  int (*vdc)(double* out);
  int (*point)(CgmPoint* out);
  int (*colour)(CgmColour* out);
  int (*string)(char** out);
  // 1 while more parameters follow; the clear-text source consumes the
  // terminator when it answers 0.
  int (*more)();
  // 0 when the element ends here; the clear-text source reads the terminator.
  int (*end)();
};

extern const CgmSource cgmBinarySource;
extern const CgmSource cgmTextSource;

// What a single-value element reads.
enum CgmParamKind {
  CGM_P_NONE,      // nothing, or what the handler reads itself
  CGM_P_INDEX,     // an index into a 32-bit field
  CGM_P_INTEGER,   // an integer into a 32-bit field
  CGM_P_ENUM,      // an enumerated value into a 16-bit field
  CGM_P_REAL,      // a real into a double
  CGM_P_VDC,       // a VDC value into a double
  CGM_P_POINT,     // a point into a CgmPoint
  CGM_P_COLOUR,    // a colour by the colour selection mode into a CgmColour
  CGM_P_WIDTH,     // a real or a VDC by the width mode the row names, into a double
  CGM_P_STRING,    // a string, dropped
  CGM_P_WIDTHMODE, // a width mode (absolute or scaled) into a 16-bit field
};

struct CgmElement;
using CgmHandler = int (*)(const CgmElement& e, const CgmSource& s);

struct CgmElement {
  int cls;                  // 0 to 7
  int id;                   // binary element id; -1 when only clear text has it
  const char* keyword;      // clear-text keyword in normal form; null when only binary has it
  CgmParamKind kind;        // what a single-value element reads
  void* field;              // where a single-value element stores it
  const char* const* names; // enumerated names, in value order
  CgmHandler run;           // null: the element is known and skipped
  const int16_t* widthMode; // CGM_P_WIDTH: the mode that chooses real (1) or VDC (0)
  int (*draw)(int32_t count, CgmPoint* points); // point-list primitives
};

// The rows of every element, in class order.
const CgmElement* cgmElements(int* count);
// The row of a binary (class, id), or null when the element is not known.
const CgmElement* cgmElementByCode(int cls, int id);
// The row of a clear-text keyword in normal form, or null.
const CgmElement* cgmElementByKeyword(const char* keyword);

// Handlers shared by many rows.
int cgmStoreValue(const CgmElement& e, const CgmSource& s);
