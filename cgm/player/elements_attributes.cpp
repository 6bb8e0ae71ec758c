// Attribute elements that do more than store one value: the font choice,
// character height and orientation, text alignment, hatch index, pattern
// size and the aspect source flags.
#include "cgm/player/elements_handlers.h"

int cgmHandleFontIndex(const CgmElement&, const CgmSource& s) {
  int32_t index;
  if (s.index(&index)) return 1;
  cgmAttributes.fontIndex = index;
  cgmSelectFont();
  return s.end();
}

int cgmHandleCharHeight(const CgmElement&, const CgmSource& s) {
  double height;
  if (s.vdc(&height)) return 1;
  cgmAttributes.charHeight = height;
  cgmSetCharHeight(height);
  return s.end();
}

// Multi-value attributes are read in place, so the values read before a
// failure stay stored.
int cgmHandleCharOri(const CgmElement&, const CgmSource& s) {
  CgmAttributes& a = cgmAttributes;
  if (s.vdc(&a.charUp[0]) || s.vdc(&a.charUp[1]) || s.vdc(&a.charBase[0]) || s.vdc(&a.charBase[1]))
    return 1;
  return s.end();
}

int cgmHandleTextAlign(const CgmElement&, const CgmSource& s) {
  CgmAttributes& a = cgmAttributes;
  if (s.enumerated(&a.textAlignH, cgmNamesAlignH) || s.enumerated(&a.textAlignV, cgmNamesAlignV) ||
      s.real(&a.textAlignContH) || s.real(&a.textAlignContV))
    return 1;
  cgmSetTextAlign(a.textAlignH, a.textAlignV);
  return s.end();
}

int cgmHandleHatchIndex(const CgmElement&, const CgmSource& s) {
  int32_t index;
  if (s.index(&index)) return 1;
  cgmSetHatchIndex(index);
  return s.end();
}

int cgmHandlePatSize(const CgmElement&, const CgmSource& s) {
  for (double& x : cgmAttributes.patternSize)
    if (s.vdc(&x)) return 1;
  return s.end();
}

int cgmHandleAsf(const CgmElement&, const CgmSource& s) {
  while (s.more()) {
    int16_t type, value;
    if (s.enumerated(&type, cgmNamesAsfType) || s.enumerated(&value, cgmNamesAsfValue)) return 1;
    cgmAddAsf(type, value);
  }
  return 0;
}
