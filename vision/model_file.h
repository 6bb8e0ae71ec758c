// The model file's text form: a count, then four numbers per line, all
// separated by white space. Shared by both readers.
#pragma once

#include "vision/model.h"

// Reads path into lines[0..*count-1]. Numbers are read in the C locale's
// form whatever the process locale is; every value must be finite.
ModelReadError parseModelFile(const char* path, Segment lines[MODEL_MAX_LINES], int* count);
// The same over text already in memory (used by the file reader and the fuzzer).
ModelReadError parseModelText(const char* text, long length, Segment lines[MODEL_MAX_LINES],
                              int* count);
