// The system's code page and the file system's names. Text in the layer is
// 8-bit Latin-1 (ISO 8859-1: byte b is the character U+00bb), the code page
// every ANSI call takes and gives; X, the clipboard of other programs and
// the file system speak UTF-8. These are the one place the two meet.
#pragma once

#include <string>
#include <string_view>

// Latin-1 text as UTF-8 (never fails: every byte is a character).
std::string bvUtf8OfLatin1(std::string_view latin1);

// UTF-8 as characters (code points). A byte that starts no well-formed
// sequence (a stray continuation, an overlong form, a surrogate, beyond
// U+10FFFF, cut short) is one U+FFFD.
std::u32string bvCharsOfUtf8(std::string_view utf8);

// UTF-8 as Latin-1. A character the code page cannot hold, and a malformed
// byte, becomes '?'; true when nothing had to.
bool bvLatin1OfUtf8(std::string_view utf8, std::string* latin1);

// A file name as the file system has it (UTF-8), from the layer's name.
inline std::string bvDiskName(std::string_view latin1) {
  return bvUtf8OfLatin1(latin1);
}
