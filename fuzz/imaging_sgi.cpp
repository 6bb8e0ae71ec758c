// Reads any bytes as an SGI file (its seeds are such files), held in an
// in-memory file and opened by trial; every described image is read in the file's layout and as
// packed RGB bytes.
#include "imaging_fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zqfuzz::openAndRead(data, size, zqfuzz::readOwnAndRgb);
}
