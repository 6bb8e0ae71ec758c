// Picture descriptor and control elements whose values go on to the
// mapping or the canvas: scaling mode, VDC extent, background colour,
// transparency and clipping.
#include <cmath>

#include "cgm/elements_handlers.h"
#include "cgm/reader_binary.h"

int cgmHandleScaleMode(const CgmElement&, const CgmSource& s) {
  int16_t mode;
  if (s.enumerated(&mode, cgmNamesScaleMode)) return 1;
  cgmPlayer.scaleMode = mode;
  double factor;
  if (s.encoding == 1) {
    // The factor is always an IEEE single unless reals are IEEE doubles.
    if (cgmPlayer.realPrec == 1) {
      if (cgmBinGetFloat64(&factor)) return 1;
    } else {
      float single;
      if (cgmBinGetFloat32(&single)) return 1;
      // Zero, negative and tiny singles become 1.0, while 0.5 passes unchanged. A NaN also passes,
      // since it compares false, and the finite check below then rejects it.
      factor = single < 1e-20f ? 1.0 : single;
    }
    if (!std::isfinite(factor)) return 1;
  } else if (s.real(&factor)) {
    return 1;
  }
  cgmPlayer.metricFactor = factor;
  return cgmFinish(s, cgmSetScaleMode(mode, factor));
}

// Only the first corner is stored here; the second reaches the mapping through
// cgmVdcExtentElement, whose result goes to cgmFinish with the source.
int cgmHandleVdcExt(const CgmElement&, const CgmSource& s) {
  CgmPoint first, second;
  if (s.point(&first)) return 1;
  cgmPlayer.vdcExtent[0] = first;
  if (s.point(&second)) return 1;
  return cgmFinish(s, cgmVdcExtentElement(first, second));
}

int cgmHandleBackColour(const CgmElement&, const CgmSource& s) {
  CgmColour c;
  if (s.rgb(&c)) return 1;
  cgmPlayer.backgroundColour = c;
  cgmSetBackColor(c.r, c.g, c.b);
  return s.end();
}

int cgmHandleTransparency(const CgmElement&, const CgmSource& s) {
  int16_t flag;
  if (s.enumerated(&flag, cgmNamesOnOff)) return 1;
  cgmPlayer.transparency = flag;
  cgmSetTransparency(flag);
  return s.end();
}

// Both corners are read before either is stored, so a short element keeps the old rectangle. They
// are stored and passed on in the order given, without sorting into minimum and maximum.
int cgmHandleClipRect(const CgmElement&, const CgmSource& s) {
  CgmPoint first, second;
  if (s.point(&first) || s.point(&second)) return 1;
  cgmPlayer.clipRect[0] = first;
  cgmPlayer.clipRect[1] = second;
  cgmSetClipRect(first, second);
  return s.end();
}

// Reads an on/off value, keeps it in the player and hands the same value to the canvas.
int cgmHandleClip(const CgmElement&, const CgmSource& s) {
  int16_t flag;
  if (s.enumerated(&flag, cgmNamesOnOff)) return 1;
  cgmPlayer.clipIndicator = flag;
  cgmSetClipIndicator(flag);
  return s.end();
}
