// Console lines of the program. Flushed at once, so that they interleave
// with the vision pipeline's in the order they were written.
#include "app/console.h"

#include <cstdarg>

namespace {
FILE* g_out = nullptr;
}

void appSetConsole(FILE* out) {
  g_out = out;
}

void appPrint(const char* format, ...) {
  FILE* out = g_out ? g_out : stdout;
  va_list args;
  va_start(args, format);
  std::vfprintf(out, format, args);
  va_end(args);
  std::fflush(out);
}
