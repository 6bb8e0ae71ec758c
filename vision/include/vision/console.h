// Where the pipeline's console lines go: stdout unless a test redirects them.
#pragma once

#include <cstdio>

// Sends the console lines to out (not owned); null: back to stdout.
void visionSetConsole(FILE* out);
// Prints one printf-style line (or part of one) on the console.
void visionPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
