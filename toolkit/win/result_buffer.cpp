// The driver's shared result buffer, which computed texts are returned in
// (valid until its next use; it grows and never shrinks), and the driver's
// copies of texts.
#include <cstdlib>
#include <cstring>

#include "toolkit/win/driver.h"

namespace {

char* scratch = nullptr;
int scratchSize = 0; // bytes held, terminator included

} // namespace

char* vokwinScratch(int len) {
  if (len == -1) {
    free(scratch);
    scratch = nullptr;
    scratchSize = 0;
    return nullptr;
  }
  if (len < 0) len = 0;
  // The buffer always holds len characters and their terminator.
  if (scratchSize < len + 1) {
    char* fresh = static_cast<char*>(malloc(static_cast<size_t>(len) + 1));
    if (!fresh) return scratch;
    free(scratch);
    scratch = fresh;
    scratchSize = len + 1;
    scratch[0] = '\0';
  }
  return scratch;
}

char* vokwinStrDup(const char* text) {
  if (!text) return nullptr;
  size_t n = strlen(text) + 1;
  char* copy = static_cast<char*>(malloc(n));
  if (copy) memcpy(copy, text, n);
  return copy;
}

char* vokwinStrDupB(const char* text) {
  return vokwinStrDup(text);
}
