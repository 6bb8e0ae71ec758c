// The CGM canvas driver: a canvas created on this context writes every
// primitive and attribute change to a metafile.
#pragma once
#include "graphics/rz_types.h"

// The CGM context. Its creation data is a text: the file name, then up to
// four words in any order: the size "WxH" in millimetres (else the largest
// the VDC range holds), the resolution in pixels a millimetre (else 1),
// "-t" for clear text (else binary) and "-p16", "-p24" or "-p32" for the
// VDC integer precision (else 16). rzCreateCanvas returns null without a
// name or when the file cannot be created; rzKillCanvas ends the
// metafile. rzPlay on this context plays a metafile (see cgm_player.h).
RzContext** rzContextCgm();
