// bivista: live model-based augmented reality with two cameras.
#include "app/startup.h"

int main() {
  return appMain();
}
