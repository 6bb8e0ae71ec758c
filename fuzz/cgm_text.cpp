// Fuzz target: the input, behind a BEGMF element, played as a clear-text
// metafile.
#include "cgm_fuzz_play.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char begin[] = "BEGMF 'f';\n";
  return cgmFuzzPlay(begin, sizeof begin - 1, data, size);
}
