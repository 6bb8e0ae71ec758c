// Attribute elements that do more than store one value: the font choice,
// character height and orientation, text alignment, hatch index, pattern
// size and the aspect source flags.
#include "cgm/elements_handlers.h"

// A failed read returns 1 before any state changes; otherwise the result is that of s.end(). The
// index has to be stored first, because cgmSelectFont takes no argument.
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

// The four values are the up vector (x, y) followed by the base vector (x, y). They are read into
// v first, so an element that breaks off early leaves the previous orientation whole.
int cgmHandleCharOri(const CgmElement&, const CgmSource& s) {
  double v[4];
  for (double& x : v)
    if (s.vdc(&x)) return 1;
  CgmAttributes& a = cgmAttributes;
  a.charUp[0] = v[0];
  a.charUp[1] = v[1];
  a.charBase[0] = v[2];
  a.charBase[1] = v[3];
  return s.end();
}

int cgmHandleTextAlign(const CgmElement&, const CgmSource& s) {
  int16_t h, v;
  double ch, cv;
  if (s.enumerated(&h, cgmNamesAlignH) || s.enumerated(&v, cgmNamesAlignV) || s.real(&ch) ||
      s.real(&cv))
    return 1;
  CgmAttributes& a = cgmAttributes;
  a.textAlignH = h;
  a.textAlignV = v;
  a.textAlignContH = ch;
  a.textAlignContV = cv;
  cgmSetTextAlign(h, v);
  return s.end();
}

int cgmHandleHatchIndex(const CgmElement&, const CgmSource& s) {
  int32_t index;
  if (s.index(&index)) return 1;
  cgmSetHatchIndex(index);
  return s.end();
}

int cgmHandlePatSize(const CgmElement&, const CgmSource& s) {
  double v[4];
  for (double& x : v)
    if (s.vdc(&x)) return 1;
  for (int i = 0; i < 4; ++i) cgmAttributes.patternSize[i] = v[i];
  return s.end();
}

// Takes type and value pairs until the source runs out, so an empty list succeeds with 0. Each
// pair is applied as soon as it is read: if the third pair fails, the first two stay in force.
int cgmHandleAsf(const CgmElement&, const CgmSource& s) {
  while (s.more()) {
    int16_t type, value;
    if (s.enumerated(&type, cgmNamesAsfType) || s.enumerated(&value, cgmNamesAsfValue)) return 1;
    cgmAddAsf(type, value);
  }
  return 0;
}
