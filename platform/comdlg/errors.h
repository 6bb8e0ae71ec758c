// The common dialogs' extended error of the calling thread.
#pragma once

#include "platform/comdlg.h"

namespace bvdlg {
void setError(DWORD code);
} // namespace bvdlg
