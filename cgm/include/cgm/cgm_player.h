/* The CGM player's entry points, reached through the CGM driver's context
   record (cgm.h): playing a metafile onto the active canvas of the 2D
   library, and the callbacks a play calls. C and C++.
   Threads: the player's state is one for the process and a play runs on the
   caller's thread; play from one thread at a time (a second play, from a
   callback or another thread, is refused with CGM_PLAY_BUSY). The reason of
   a result other than CGM_PLAY_DONE is cgmFailReason() (cgm.h), on the
   playing thread. */
#pragma once
#include <stdint.h>

#include "bivista/export.h"

#ifdef __cplusplus
extern "C" {
#endif

struct RzContext;

/* What cgmPlay (and rzPlay on the CGM context) returns. */
/* The metafile was played to END METAFILE, or a callback stopped it. */
#define CGM_PLAY_DONE 0
/* Played as far as it goes: the file is cut short (no END METAFILE) or holds
   an element that could not be read; the reason says which, and where. */
#define CGM_PLAY_BROKEN 1
/* The file cannot be opened (or no name was given); nothing drawn. */
#define CGM_PLAY_CANNOT_OPEN (-1)
/* A play is running already (a play from a callback); nothing drawn. */
#define CGM_PLAY_BUSY (-2)
/* The file is not a metafile: empty, or beginning with neither the binary
   BEGIN METAFILE nor the clear-text BEGMF (a PNG, /dev/null); nothing
   drawn. */
#define CGM_PLAY_NOT_METAFILE (-3)
/* Memory ran out before the play could start; nothing drawn. */
#define CGM_PLAY_NO_MEMORY (-4)

/* Plays the metafile named by data (a zero-terminated path) into the box of
   the active canvas, in canvas pixels; one of the CGM_PLAY_ results. */
BIVISTA_API int cgmPlay(int xmin, int xmax, int ymin, int ymax, void* data);
/* Stores a player callback of kind 0 to 6 (CgmCallbackKind; cast it to
   void (*)(void)); 0 when stored, -1 otherwise. Registrations last for the
   process. */
BIVISTA_API int cgmRegisterCallback(int kind, void (*function)(void));

/* The callback kinds. For every kind but CGM_PROGRESS_CB, a callback that
   returns exactly 1 ends the play (CGM_PLAY_DONE). */
enum CgmCallbackKind {
  CGM_SIZE_CB = 0,
  CGM_PROGRESS_CB = 1,
  CGM_SCALEMODE_CB = 2,
  CGM_VDCEXT_CB = 3,
  CGM_BEGPIC_CB = 4,
  CGM_BEGPICBODY_CB = 5,
  CGM_BEGMF_CB = 6
};

/* The exact type of each kind's callback; the first argument is the CGM
   context handle (rzContextCgm()). */
typedef int (*CgmSizeCallback)(struct RzContext** context, int32_t width, int32_t height,
                               double widthMM, double heightMM);
typedef int (*CgmProgressCallback)(struct RzContext** context, double percent);
typedef int (*CgmScaleModeCallback)(struct RzContext** context, int16_t scaleMode,
                                    int16_t* mappingMode, double* metricFactor);
typedef int (*CgmVdcExtCallback)(struct RzContext** context, int16_t vdcType, double* x1,
                                 double* y1, double* x2, double* y2);
typedef int (*CgmBegPicCallback)(struct RzContext** context, const char* name);
typedef int (*CgmBegPicBodyCallback)(struct RzContext** context, double one1, double one2,
                                     double scaleX, double scaleY, double pxPerMmX, double pxPerMmY,
                                     int32_t mappingMode, double xmin, double ymin, double xmax,
                                     double ymax);
typedef int (*CgmBegMfCallback)(struct RzContext** context, int32_t* xmin, int32_t* ymin,
                                int32_t* xmax, int32_t* ymax);

#ifdef __cplusplus
}
#endif
