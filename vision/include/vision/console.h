/* Where the pipeline's console lines go: stdout unless the host sends them
   elsewhere (the program's own console, a test's file). C11 and C++.
   Like the rest of the pipeline, one thread at a time. */
#ifndef VISION_CONSOLE_H
#define VISION_CONSOLE_H

#include <stdio.h>

#include "bivista/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sends the console lines to out (the caller's: not closed, and it must
   stay open while lines may come); null: back to stdout. */
BIVISTA_API void visionSetConsole(FILE* out);
/* Prints one printf-style line (or part of one) on the console and flushes
   it; a host shares the pipeline's console this way. */
BIVISTA_API void visionPrint(const char* format, ...)
#if defined(__GNUC__) || defined(__clang__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

#ifdef __cplusplus
}
#endif

#endif
