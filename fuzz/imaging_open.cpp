// Opens any bytes, held in an in-memory file, through the registry (every
// registered format is tried) and reads each described image, in the file's layout and
// as packed RGB bytes.
#include "imaging_fuzz_file.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
// Pictures beyond this are described but not decoded, to keep runs short.
constexpr std::int64_t kMaxPixels = 1 << 22;

void readAll(ZqFile* f) {
  for (int index = 0; index < 4; ++index) {
    int w = 0, h = 0, mode = 0, type = 0;
    if (zqfuzz::said(zqFileReadImageInfo(f, index, &w, &h, &mode, &type)) != 0) return;
    if (std::int64_t(w) * h > kMaxPixels) return;
    std::vector<unsigned char> own(std::size_t(zqImageDataSize(w, h, mode, type)));
    zqfuzz::said(zqFileReadImageData(f, own.data(), 0, -1));
    if (zqfuzz::said(zqFileReadImageInfo(f, index, &w, &h, &mode, &type)) != 0) return;
    std::vector<unsigned char> rgb(std::size_t(zqImageDataSize(w, h, ZQ_RGB | ZQ_PACKED, ZQ_BYTE)));
    zqfuzz::said(zqFileReadImageDataAs(f, rgb.data(), ZQ_RGB | ZQ_PACKED, ZQ_BYTE));
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zqfuzz::openAndRead(data, size, readAll);
}
