// Lists of dragged files as another program hands them over.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/shell/uri_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string list(reinterpret_cast<const char*>(data), size);
  for (const std::string& name : bvshell::filesOfUriList(list))
    if (name.empty() || name[0] != '/' || name.find('\0') != std::string::npos) __builtin_trap();
  return 0;
}
