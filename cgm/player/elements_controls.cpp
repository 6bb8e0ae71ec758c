// Picture descriptor and control elements whose values go on to the
// mapping or the canvas: scaling mode, VDC extent, background colour,
// transparency and clipping.
#include <cmath>

#include "cgm/player/elements_handlers.h"
#include "cgm/player/reader_binary.h"
#include "graphics/rz.h"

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
      factor = single < 1e-20f ? 1.0 : single;
    }
    if (!std::isfinite(factor)) return 1;
  } else if (s.real(&factor)) {
    return 1;
  }
  cgmPlayer.metricFactor = factor;
  return cgmFinish(s, cgmSetScaleMode(mode, factor));
}

int cgmHandleVdcExt(const CgmElement&, const CgmSource& s) {
  // The corners are read in place: the first stays written when the second fails.
  CgmPoint* e = cgmPlayer.vdcExtent;
  if (s.point(&e[0]) || s.point(&e[1])) return 1;
  return cgmFinish(s, cgmVdcExtentElement(e[0], e[1]));
}

int cgmHandleBackColour(const CgmElement&, const CgmSource& s) {
  CgmColour& c = cgmPlayer.backgroundColour;
  if (s.rgb(&c)) return 1;
  cgmSetBackColor(c.r, c.g, c.b);
  return s.end();
}

// The auxiliary colour is what shows through the gaps of dashed lines and
// hatches while transparency is off: the canvas's background. A picture's
// BACKGROUND COLOUR sets it first; an AUXILIARY COLOUR in the body changes
// it from there on.
int cgmHandleAuxColour(const CgmElement&, const CgmSource& s) {
  CgmColour& c = cgmPlayer.auxColour;
  if (s.colour(&c)) return 1;
  rzBackground(cgmColorToRgb(c));
  return s.end();
}

int cgmHandleTransparency(const CgmElement&, const CgmSource& s) {
  int16_t flag;
  if (s.enumerated(&flag, cgmNamesOnOff)) return 1;
  cgmPlayer.transparency = flag;
  cgmSetTransparency(flag);
  return s.end();
}

int cgmHandleClipRect(const CgmElement&, const CgmSource& s) {
  CgmPoint* r = cgmPlayer.clipRect;
  if (s.point(&r[0]) || s.point(&r[1])) return 1;
  cgmSetClipRect(r[0], r[1]);
  return s.end();
}

int cgmHandleClip(const CgmElement&, const CgmSource& s) {
  int16_t flag;
  if (s.enumerated(&flag, cgmNamesOnOff)) return 1;
  cgmPlayer.clipIndicator = flag;
  cgmSetClipIndicator(flag);
  return s.end();
}
