// The texts a file dialog takes from its caller and its user: the filter
// list (read within its size), the names typed into the name field, the
// patterns they are matched against and the paths they resolve to. The
// first byte splits the rest into a filter list and a typed text; nothing
// may read outside them, and matching must stay fast on many stars.
#include "platform/comdlg/file_names.h"
#include "platform/comdlg/file_system.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t split = 1 + (size - 1) * data[0] / 256;
  std::vector<char> filters(data + 1, data + split); // a copy, so reads past it are caught
  std::string typed(reinterpret_cast<const char*>(data + split), size - split);
  std::vector<bvdlg::Filter> parsed = bvdlg::parseFilters(filters.data(), filters.size());
  std::vector<std::string> names = bvdlg::splitTyped(typed);
  for (const bvdlg::Filter& f : parsed)
    for (const std::string& n : names)
      bvdlg::matchAny(f.patterns, n);
  if (!names.empty()) {
    bvdlg::matchPattern(names[0], typed); // a typed pattern filters the list
    std::string path = bvdlg::resolvePath("/base/folder", names[0]);
    if (path.empty() || path[0] != '/') __builtin_trap();
    bvdlg::extensionOffset(path);
    std::string buffer = bvdlg::resultBuffer(bvdlg::folderOf(path), names);
    if (buffer.empty() || buffer.back() != '\0') __builtin_trap();
  }
  bvdlg::joinTyped(names);
  return 0;
}
