// What the clear-text encodings offer beside their encoder sets.
#pragma once
#include "cgm/cgm_writer.h"

// A real as " " and the fewest digits that read back as exactly x (the
// limits of the precision elements, which %g would round).
void cgmTextExactReal(CgmWriter* w, double x);
