// The size of a text in the font a control draws with (WM_GETFONT), as the
// control's own device context measures it.
#pragma once

#include <cstring>

#include "platform/gdi.h"
#include "platform/user.h"

namespace test_text {

inline SIZE inControlFont(HWND control, const char* text) {
  HDC dc = GetDC(control);
  HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size;
}

} // namespace test_text
