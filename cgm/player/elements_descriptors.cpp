// Delimiter, metafile descriptor, escape and external elements. The binary
// encoding announces precisions as sizes in bits, which become the codes
// the decoders read by; the clear-text encoding announces value ranges,
// which are kept as written and never change how numbers are read.
#include <cstdlib>
#include <cstring>

#include "cgm/player/elements_handlers.h"
#include "cgm/player/reader_binary.h"

namespace {

// Width in bits to a precision code; other widths leave the code.
void setCodeFromBits(int32_t bits, int32_t* code) {
  switch (bits) {
  case 8: *code = 0; break;
  case 16: *code = 1; break;
  case 24: *code = 2; break;
  case 32: *code = 3; break;
  // Any other width, 12 for example, keeps the earlier code, and the callers still return 0, so
  // decoding goes on at the old width.
  default: break;
  }
}

// Binary carries one number, a width that sets only the code; clear text carries two, a range that
// sets only min and max. The number is decoded before the code changes, so an element that alters
// its own precision is still read at the old one.
int integerPrecision(const CgmSource& s, int32_t* code, int32_t* min, int32_t* max) {
  int32_t a, b;
  if (s.encoding == 1) {
    if (s.integer(&a)) return 1;
    setCodeFromBits(a, code);
    return 0;
  }
  if (s.integer(&a) || s.integer(&b)) return 1;
  *min = a;
  *max = b;
  // The range is already stored here, so a missing terminator returns 1 with the new limits in
  // place.
  return s.end();
}

int realPrecision(const CgmSource& s, int32_t* code, double* min, double* max, int32_t* digits) {
  if (s.encoding == 1) {
    int16_t form;
    int32_t a, b;
    // Passing no name list is fine because this branch is binary only, and the binary source
    // ignores the list.
    if (s.enumerated(&form, nullptr) || s.integer(&a) || s.integer(&b)) return 1;
    // All three values must match: form 0 with 9 and 23 gives code 0, while form 1 with 9 and 23
    // matches nothing. An unmatched combination keeps the old code and still returns 0.
    if (form == 0 && a == 9 && b == 23)
      *code = 0;
    else if (form == 0 && a == 12 && b == 52)
      *code = 1;
    else if (form == 1 && a == 16 && b == 16)
      *code = 2;
    else if (form == 1 && a == 32 && b == 32)
      *code = 3;
    return 0;
  }
  double lo, hi;
  int32_t d;
  // The values go into locals first, so a failure on any of the three leaves the previous range
  // and digits untouched.
  if (s.real(&lo) || s.real(&hi) || s.integer(&d)) return 1;
  *min = lo;
  *max = hi;
  *digits = d;
  return s.end();
}

// Both encodings carry a single number, so it is read before the split: binary takes it as a width
// in bits, clear text as the largest value.
int colourPrecision(const CgmSource& s, int32_t* code, int32_t* max) {
  int32_t a;
  if (s.integer(&a)) return 1;
  if (s.encoding == 1) {
    setCodeFromBits(a, code);
    return 0;
  }
  *max = a;
  return s.end();
}

// The walk over the elements embedded in BEG_MF_DEFAULTS is not re-entered:
// defaults inside defaults are skipped, so nesting cannot grow the stack.
bool walkingDefaults = false;

// Copies the embedded element at *offset of data (size bytes) into the
// parameter buffer; 1 when its header or data would reach past the end.
int takeEmbedded(const unsigned char* data, int64_t size, int64_t* offset, int* cls, int* id) {
  CgmPlayer& p = cgmPlayer;
  int64_t at = *offset;
  if (at + 2 > size) return 1;
  // The header packs 4 bits of class, 7 of id and 5 of length. Bytes 0x10 0x82 give 0x1082: class
  // 1, id 4, 2 bytes of data, which is the integerprec row of the element table.
  const uint32_t header = (static_cast<uint32_t>(data[at]) << 8) | data[at + 1];
  at += 2;
  *cls = static_cast<int>(header >> 12);
  *id = static_cast<int>((header >> 5) & 0x7F);
  int64_t len = header & 0x1F;
  bool more = false;
  // A length of 31 is a marker, not a size: the next word holds 15 bits of length, with the top
  // bit set when another partition follows. 0x8064 means 100 bytes and more to come.
  if (len == 31) {
    if (at + 2 > size) return 1;
    const uint32_t word = (static_cast<uint32_t>(data[at]) << 8) | data[at + 1];
    at += 2;
    more = (word & 0x8000) != 0;
    len = word & 0x7FFF;
  }
  // The partitions are joined from the start of the parameter buffer, overwriting what it held,
  // which is why cgmHandleDefaults walks over its own copy.
  p.paramLength = 0;
  for (;;) {
    // This must come before the copy, since the length comes from the file and may exceed what is
    // left.
    if (len > size - at) return 1;
    if (cgmBinReserve(static_cast<int64_t>(p.paramLength) + len)) return 1;
    if (len > 0) std::memcpy(p.params + p.paramLength, data + at, static_cast<size_t>(len));
    p.paramLength += static_cast<int32_t>(len);
    // An odd partition is followed by a pad byte that is skipped but not counted: 5 bytes advance
    // by 6. A last element lacking its pad ends one past size, which the caller's loop takes as
    // the end.
    at += len + (len & 1);
    if (!more || len == 0) break;
    if (at + 2 > size) return 1;
    const uint32_t word = (static_cast<uint32_t>(data[at]) << 8) | data[at + 1];
    at += 2;
    more = (word & 0x8000) != 0;
    len = word & 0x7FFF;
  }
  *offset = at;
  return 0;
}

} // namespace

int cgmHandleBegMf(const CgmElement&, const CgmSource& s) {
  // Binary may omit the name, seen as an empty parameter buffer; clear text has to supply one.
  if (s.encoding == 2 || cgmPlayer.paramLength != 0) {
    char* name;
    if (s.string(&name)) return 1;
    std::free(name);
  }
  return cgmFinish(s, cgmBeginMetafile());
}

// Clear text returns 1 whether or not the terminator is found; sawEnd, set beforehand, tells this
// ending from a failed read.
int cgmHandleEndMf(const CgmElement&, const CgmSource& s) {
  cgmPlayer.sawEnd = 1;
  if (s.encoding == 1) return 0;
  s.end();
  return 1;
}

int cgmHandleBegPic(const CgmElement&, const CgmSource& s) {
  // The picture is started before its name is read, so this has happened even when the name fails.
  cgmStartPicture();
  char* name;
  if (s.string(&name)) return 1;
  const int r = cgmCallBegPic(name);
  std::free(name);
  return cgmFinish(s, r);
}

int cgmHandleBegPicBody(const CgmElement&, const CgmSource& s) {
  return cgmFinish(s, cgmBeginPictureBody());
}

// Serves endpic and endmfdefaults, which have no parameters; in binary it always succeeds.
int cgmHandleTerminator(const CgmElement&, const CgmSource& s) {
  return s.end();
}

int cgmHandleIntegerPrec(const CgmElement&, const CgmSource& s) {
  CgmPlayer& p = cgmPlayer;
  return integerPrecision(s, &p.integerPrec, &p.integerMin, &p.integerMax);
}

int cgmHandleIndexPrec(const CgmElement&, const CgmSource& s) {
  CgmPlayer& p = cgmPlayer;
  return integerPrecision(s, &p.indexPrec, &p.indexMin, &p.indexMax);
}

int cgmHandleVdcIntegerPrec(const CgmElement&, const CgmSource& s) {
  CgmPlayer& p = cgmPlayer;
  return integerPrecision(s, &p.vdcIntegerPrec, &p.vdcIntegerMin, &p.vdcIntegerMax);
}

int cgmHandleRealPrec(const CgmElement&, const CgmSource& s) {
  CgmPlayer& p = cgmPlayer;
  return realPrecision(s, &p.realPrec, &p.realMin, &p.realMax, &p.realDigits);
}

int cgmHandleVdcRealPrec(const CgmElement&, const CgmSource& s) {
  CgmPlayer& p = cgmPlayer;
  return realPrecision(s, &p.vdcRealPrec, &p.vdcRealMin, &p.vdcRealMax, &p.vdcRealDigits);
}

int cgmHandleColourPrec(const CgmElement&, const CgmSource& s) {
  return colourPrecision(s, &cgmPlayer.colourPrec, &cgmPlayer.colourMax);
}

int cgmHandleColourIndexPrec(const CgmElement&, const CgmSource& s) {
  return colourPrecision(s, &cgmPlayer.colourIndexPrec, &cgmPlayer.colourIndexMax);
}

int cgmHandleMaxColourIndex(const CgmElement&, const CgmSource& s) {
  int32_t v;
  if (s.colourIndex(&v)) return 1;
  // Binary colour indices are unsigned; clear-text ones are signed numbers.
  const int64_t index = s.encoding == 1 ? static_cast<int64_t>(static_cast<uint32_t>(v)) : v;
  // The 64-bit index holds both readings: the bits 0xFFFFFFFF are 4294967295 from binary but -1
  // from clear text.
  cgmSetMaxColourIndex(index);
  return s.end();
}

int cgmHandleColourValueExt(const CgmElement&, const CgmSource& s) {
  if (s.rgb(&cgmPlayer.colourValueMin) || s.rgb(&cgmPlayer.colourValueMax)) return 1;
  return s.end();
}

int cgmHandleElementList(const CgmElement&, const CgmSource& s) {
  if (s.encoding == 2) {
    char* names;
    if (s.string(&names)) return 1;
    std::free(names);
    return s.end();
  }
  // The count is not trusted to size anything: pairs are read while the
  // element holds them.
  int32_t n, cls, id;
  if (s.integer(&n)) return 1;
  for (int64_t i = 0; i < n; ++i)
    if (s.index(&cls) || s.index(&id)) return 1;
  return 0;
}

int cgmHandleDefaults(const CgmElement&, const CgmSource& s) {
  // Clear text only opens the defaults here; their elements are not read by this handler.
  if (s.encoding == 2) return s.end();
  if (walkingDefaults) return 0;
  CgmPlayer& p = cgmPlayer;
  const int64_t size = p.paramLength;
  // Asking for at least one byte keeps an empty element from looking like a failed allocation, as
  // malloc(0) may return null.
  unsigned char* data = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
  if (!data) return 1;
  if (size > 0) std::memcpy(data, p.params, static_cast<size_t>(size));
  // Both failures below leave by break, not return, so the flag is always cleared and the copy
  // freed.
  walkingDefaults = true;
  int result = 0;
  int64_t offset = 0;
  while (offset < size) {
    int cls, id;
    if (takeEmbedded(data, size, &offset, &cls, &id)) {
      result = 1;
      break;
    }
    // takeEmbedded sets only the length, so the read positions left by the previous element must
    // be rewound before dispatch.
    p.paramPos = 0;
    p.bitPos = 0;
    if (cgmDispatch(cls, id)) {
      result = 1;
      break;
    }
  }
  walkingDefaults = false;
  std::free(data);
  // The buffer now holds the last embedded element, so it is marked empty to keep that from being
  // read as parameters of this one.
  p.paramLength = p.paramPos = 0;
  return result;
}

int cgmHandleFontList(const CgmElement&, const CgmSource& s) {
  while (s.more()) {
    char* name;
    if (s.string(&name)) return 1;
    cgmAddFontName(name);
    std::free(name);
  }
  // No end() is needed: in clear text more() is the same terminator check, and the loop stops only
  // once it has succeeded.
  return 0;
}

int cgmHandleCharSetList(const CgmElement&, const CgmSource& s) {
  // Clear text holds at least one pair; binary any number up to the end.
  bool first = s.encoding == 2;
  while (first || s.more()) {
    first = false;
    int16_t type;
    char* name;
    if (s.enumerated(&type, cgmNamesCharSetType) || s.string(&name)) return 1;
    std::free(name);
  }
  return 0;
}

int cgmHandleDropString(const CgmElement&, const CgmSource& s) {
  char* text;
  if (s.string(&text)) return 1;
  std::free(text);
  return s.end();
}

// Binary escape data is skipped unread; clear text has the shape of appldata, an integer and then
// a string, and is dropped the same way.
int cgmHandleEscape(const CgmElement& e, const CgmSource& s) {
  if (s.encoding == 1) {
    cgmBinSkipRest();
    return 0;
  }
  return cgmHandleApplData(e, s);
}

int cgmHandleMessage(const CgmElement& e, const CgmSource& s) {
  int16_t action;
  if (s.enumerated(&action, cgmNamesAction)) return 1;
  return cgmHandleDropString(e, s);
}

int cgmHandleApplData(const CgmElement& e, const CgmSource& s) {
  int32_t identifier;
  if (s.integer(&identifier)) return 1;
  return cgmHandleDropString(e, s);
}
