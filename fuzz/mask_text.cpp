// Fuzz target: the text input mask's compiler and checker. Input: the
// pattern up to the first zero byte, then the text.
#include "toolkit/win/text_mask.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string all(reinterpret_cast<const char*>(data), size);
  size_t zero = all.find('\0');
  std::string pattern = all.substr(0, zero);
  std::string text = zero == std::string::npos ? "" : all.substr(zero + 1);
  text = text.substr(0, text.find('\0'));

  VokTextMaskNode* head = vokTextMaskCompile(pattern.c_str());
  char forced[32];
  int r = vokTextMaskCheck(head, text.c_str(), forced, sizeof forced);
  if (r < 0 || r > 2 || std::strlen(forced) >= sizeof forced) std::abort();
  // A text with its forced characters filled in is never refused.
  if (forced[0] != '\0') {
    std::string filled = text + forced;
    if (vokTextMaskCheck(head, filled.c_str(), nullptr, 0) == 0) std::abort();
  }
  vokTextMaskNodeFree(head);
  return 0;
}
