// The pipeline's one console sink.
#include "vision/console.h"

#include <cstdarg>
#include <cstdio>

namespace {
// Formatted output goes to one settable stream, never closed here; null means stdout.
FILE* consoleOut = nullptr;
}

void visionSetConsole(FILE* out) {
  consoleOut = out;
}

void visionPrint(const char* format, ...) {
  FILE* out = consoleOut ? consoleOut : stdout;
  va_list ap;
  va_start(ap, format);
  std::vfprintf(out, format, ap);
  va_end(ap);
  // Flushed per call, so partial lines show at once.
  std::fflush(out);
}
