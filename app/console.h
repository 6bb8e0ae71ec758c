// The program's diagnostic lines: plain formatted text on the console
// (stdout unless redirected, as tests do).
#pragma once

#include <cstdio>

void appSetConsole(FILE* out); // null: back to stdout
void appPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
