// The clipboard of the process: text only, shared by every edit control,
// which cut, copy and paste through it.
#pragma once

#include <string>

void bvClipboardSetText(const std::string& text);
std::string bvClipboardText();
