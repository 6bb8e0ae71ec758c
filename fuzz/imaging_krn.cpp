// Reads any bytes as a KRN kernel text file: the bytes are stored under the
// format's extension so that it is tried first, then every described
// image is read in the file's layout and as packed RGB bytes.
#include "imaging/zq.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {
// Pictures beyond this are described but not decoded, to keep runs short.
constexpr std::int64_t kMaxPixels = 1 << 20;

void readAll(ZqFile* f)
{
  for (int index = 0; index < 3; ++index) {
    int w = 0, h = 0, mode = 0, type = 0;
    if (zqFileReadImageInfo(f, index, &w, &h, &mode, &type) != 0) return;
    if (std::int64_t(w) * h > kMaxPixels) return;
    std::vector<unsigned char> own(std::size_t(zqImageDataSize(w, h, mode, type)));
    zqFileReadImageData(f, own.data(), 0, -1);
    if (zqFileReadImageInfo(f, index, &w, &h, &mode, &type) != 0) return;
    std::vector<unsigned char> rgb(std::size_t(zqImageDataSize(w, h, ZQ_RGB | ZQ_PACKED, ZQ_BYTE)));
    zqFileReadImageDataAs(f, rgb.data(), ZQ_RGB | ZQ_PACKED, ZQ_BYTE);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  char name[64];
  std::snprintf(name, sizeof name, "/dev/shm/bivista-fuzz-%d.krn", int(getpid()));
  FILE* out = std::fopen(name, "wb");
  if (!out) return 0;
  bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
  std::fclose(out);
  if (written) {
    int error = 0;
    if (ZqFile* f = zqFileOpen(name, &error)) {
      readAll(f);
      zqFileClose(f);
    }
  }
  std::remove(name);
  return 0;
}
