// Reads any bytes as an ICO file (its seeds are such files), held in an
// in-memory file and opened by trial; every image it describes is decoded in the file's layout, as
// packed RGB and with alpha.
#include "imaging_fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zqfuzz::openAndRead(data, size, zqfuzz::readEveryLayout);
}
