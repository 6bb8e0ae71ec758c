// The extended error of the common dialogs (per thread, as the calling
// thread reads it after its own dialog) and task memory.
#include <cstdlib>

#include "platform/comdlg/errors.h"

namespace {
thread_local DWORD t_error = 0;
}

DWORD CommDlgExtendedError() {
  return t_error;
}

namespace bvdlg {
void setError(DWORD code) {
  t_error = code;
}
} // namespace bvdlg

LPVOID CoTaskMemAlloc(std::size_t bytes) {
  return std::malloc(bytes ? bytes : 1);
}

void CoTaskMemFree(LPVOID block) {
  std::free(block);
}
