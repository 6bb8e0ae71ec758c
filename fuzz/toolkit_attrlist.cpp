// Fuzzes the attribute-list parser and the listing of what it stored.
#include <cstdint>
#include <string>

#include "toolkit/vok.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VokOpen();
  std::string text(reinterpret_cast<const char*>(data), size);
  VokElement* element = VokCreateUser();
  VokSetAttributes(element, text.c_str());
  VokGetAllAttributes(element);
  VokDestroy(element);
  VokClose();
  return 0;
}
