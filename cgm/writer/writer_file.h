// The writer's file: created beside its name, seeks and failures kept, and
// the name taken only when the file was written whole.
#pragma once
#include "cgm/cgm_writer.h"

// Marks the writer failed, keeping the first error number (0: none known).
void cgmWriterFail(CgmWriter* w, int error);
// fseek and ftell that mark the writer failed when the file cannot seek.
void cgmWriterSeek(CgmWriter* w, long position);
long cgmWriterTell(CgmWriter* w);
// Opens the output of path for the encoding: beside the name for a regular
// file (or a name not taken yet), in place for anything else. Null, with
// the reason, when neither can be opened.
FILE* cgmWriterCreate(CgmWriter* w, const char* path, int encodingIndex);
// Closes the file, gives it its name when it was written whole, removes it
// otherwise; 0 when the metafile stands under its name, -1 with the reason.
int cgmWriterFinish(CgmWriter* w);
