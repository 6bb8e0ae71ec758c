// Fuzzes the OML tokenizer: every input must end in a bounded number of
// tokens, without reading or writing outside its buffers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "toolkit/vok.h"
#include "toolkit/vok_class.h"
#include "toolkit/vok_oml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VokOpen();
  vokClassNew("val", "s");
  // fmemopen refuses an empty buffer; the empty input then takes the path
  // of a file that cannot be opened.
  std::vector<char> bytes(data, data + size);
  FILE* stream = size ? fmemopen(bytes.data(), size, "r") : nullptr;
  vokOmlOpenStream(stream, "fuzz.oml");
  // Each token takes at least one byte, so more tokens than bytes is a hang.
  size_t budget = size + 4;
  while (vokOmlToken() != VOK_OML_EOF && budget-- > 0)
    vokOmlNext();
  if (vokOmlToken() != VOK_OML_EOF && stream) abort();
  vokOmlClose();
  VokClose();
  return 0;
}
