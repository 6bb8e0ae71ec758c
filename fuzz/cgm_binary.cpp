// Fuzz target: the input, behind the header word of BEGIN METAFILE, played
// as a binary metafile.
#include "cgm_fuzz_play.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const unsigned char begin[2] = {0x00, 0x20};
  return cgmFuzzPlay(begin, sizeof begin, data, size);
}
