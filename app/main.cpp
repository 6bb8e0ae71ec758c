// bivista: live model-based augmented reality with two cameras.
#include "app/startup.h"
#include "platform/surface.h"

int main() {
  const int status = appMain();
  // A program whose display went away ended as File, Exit ends it, but did
  // not end as asked.
  return status == 0 && bvScreenLost() ? 1 : status;
}
