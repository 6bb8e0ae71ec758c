// The plain libpng and libtiff loops the library is measured against.
#pragma once

#include <string>
#include <vector>

// Packed top-down RGB; PNG at zlib level 6 with libpng's default filters,
// TIFF with LZW in libtiff's default strips, read through the file ("rm").
void rawPngEncode(const std::string& name, const std::vector<unsigned char>& rgb, int w, int h);
void rawPngDecode(const std::string& name, std::vector<unsigned char>& rgb);
void rawTiffEncode(const std::string& name, const std::vector<unsigned char>& rgb, int w, int h);
void rawTiffDecode(const std::string& name, std::vector<unsigned char>& rgb);
