/* The CGM canvas driver: a canvas created on this context writes every
   primitive and attribute change to a metafile. C and C++. */
#pragma once

#include "bivista/export.h"

#ifdef __cplusplus
extern "C" {
#endif

struct RzContext;

/* The CGM context. Its creation data is a text: the file name, then up to
   four words in any order: the size "WxH" in millimetres (else the largest
   the VDC range holds), the resolution in pixels a millimetre (else 1),
   "-t" for clear text (else binary) and "-p16", "-p24" or "-p32" for the
   VDC integer precision (else 16). rzCreateCanvas returns null without a
   name, or when the file cannot be created or does not take the metafile's
   header (a full disk); cgmFailReason says why. rzKillCanvas ends the
   metafile: the file takes its name only then, and only when it was
   written whole; otherwise no file stands under the name and
   cgmFailReason says why. rzPlay on this context plays a metafile (see
   cgm_player.h). The driver has one current canvas for the process, as
   the 2D library has one active canvas: draw from one thread. */
BIVISTA_API struct RzContext** rzContextCgm(void);

/* Why the last failed call of the CGM library on this thread failed (a
   canvas that could not be made, a metafile not written whole, a play
   that did not end in CGM_PLAY_DONE), or null when it did not fail. The
   text is the library's, valid until the thread's next CGM call. */
BIVISTA_API const char* cgmFailReason(void);

#ifdef __cplusplus
}
#endif
