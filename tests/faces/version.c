/* The version header and the version call agree with each other and with
   the project's version (BIVISTA_PROJECT_VERSION, given by the build), in a
   C program with C's strictest warnings. Prints what differs and exits 1. */
#include <stdio.h>
#include <string.h>

#include "bivista/version.h"

int main(void) {
  char spelled[32];
  int failures = 0;
  snprintf(spelled, sizeof spelled, "%d.%d.%d", BIVISTA_VERSION_MAJOR, BIVISTA_VERSION_MINOR,
           BIVISTA_VERSION_PATCH);
  if (strcmp(spelled, BIVISTA_VERSION_STRING) != 0) {
    printf("the parts say %s, the string %s\n", spelled, BIVISTA_VERSION_STRING);
    ++failures;
  }
  if (strcmp(BIVISTA_VERSION_STRING, BIVISTA_PROJECT_VERSION) != 0) {
    printf("the header says %s, the project %s\n", BIVISTA_VERSION_STRING, BIVISTA_PROJECT_VERSION);
    ++failures;
  }
  if (!bivistaVersionString() || strcmp(bivistaVersionString(), BIVISTA_VERSION_STRING) != 0) {
    printf("the library says %s, the header %s\n",
           bivistaVersionString() ? bivistaVersionString() : "(null)", BIVISTA_VERSION_STRING);
    ++failures;
  }
  if (bivistaVersionNumber() != BIVISTA_VERSION_NUMBER ||
      BIVISTA_VERSION_NUMBER !=
          BIVISTA_VERSION_MAJOR * 10000 + BIVISTA_VERSION_MINOR * 100 + BIVISTA_VERSION_PATCH) {
    printf("the library's number is %d, the header's %d\n", bivistaVersionNumber(),
           BIVISTA_VERSION_NUMBER);
    ++failures;
  }
  return failures ? 1 : 0;
}
