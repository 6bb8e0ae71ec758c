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

// UTF-8 as Latin-1 into *latin1 (replaced; must not be null). A character
// the code page cannot hold, and a malformed byte, becomes '?'; true when
// nothing had to.
bool bvLatin1OfUtf8(std::string_view utf8, std::string* latin1);

// File names. A name on the disk is UTF-8; the layer's names are Latin-1.
// A character the code page lacks (and a byte that is no UTF-8) is written
// in the layer's name as DEL (0x7F), its code point in hex and ';' ("x" and
// the byte's two hex digits for a stray byte), so every name on the disk has
// a layer name that stands for it and names it again; the dialogs show such
// a character as '?'.
// The name on the disk of a layer's name (escapes decoded, the rest UTF-8);
// a DEL that starts no well-formed escape stays a DEL. Never fails.
std::string bvDiskName(std::string_view layer);
// The layer's name of a name on the disk, escaping what Latin-1 lacks, a
// byte that is no UTF-8, and DEL itself. Never fails.
std::string bvLayerName(std::string_view disk);
// The text shown for a layer's name: '?' for each escape, the rest as it
// is. Never fails.
std::string bvShownName(std::string_view layer);
