// The version every library was built as, from the header written at
// configure time. Compiled into each shared library (so each answers for
// itself) and into the static base library.
#include "bivista/version.h"

extern "C" {

const char* bivistaVersionString(void) {
  return BIVISTA_VERSION_STRING;
}

int bivistaVersionNumber(void) {
  return BIVISTA_VERSION_NUMBER;
}
}
