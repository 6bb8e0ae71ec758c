// Where the pipeline's console lines go: stdout unless a test redirects them.
#pragma once

#include <cstdio>

void visionSetConsole(FILE* out); // null: back to stdout
void visionPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
