// Reads any bytes as a ICO file: the file is named *.ico so that the ICO
// reader is tried first, then every image it describes is decoded in the
// file's layout, as packed RGB and with alpha.
#include "imaging_fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zqfuzz::openAndRead(data, size, "ico", zqfuzz::readEveryLayout);
}
