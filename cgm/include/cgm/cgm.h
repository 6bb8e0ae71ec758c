// The CGM canvas driver: a canvas created on this context writes every
// primitive and attribute change to a metafile.
#pragma once
#include "graphics/rz_types.h"

RzContext** rzContextCgm();
