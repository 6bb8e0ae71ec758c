// Reads any bytes as a TGA file: the bytes are stored under the
// format's extension so that it is tried first, then every described
// image is read in the file's layout and as packed RGB bytes.
#include "imaging_fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zqfuzz::openAndRead(data, size, "tga", zqfuzz::readOwnAndRgb);
}
