// The shell's notification-area icon as the toolkit calls it.
#pragma once

#include <cstddef>

#include "platform/shellapi.h"
#include "platform/windows.h"

// The record's first, smallest form: everything up to the end of a 64-byte
// tip (88 bytes where handles are 32 bits wide).
inline constexpr DWORD VOKWIN_NOTIFYICON_SIZE =
    static_cast<DWORD>(offsetof(NOTIFYICONDATAA, szTip) + 64);
