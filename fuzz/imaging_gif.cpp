// Reads any bytes as a GIF file: the file is named *.gif so that the GIF
// reader is tried first, then every image it describes is decoded in the
// file's layout, as packed RGB and with alpha.
#include "imaging/zq.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {
constexpr std::int64_t kMaxPixels = 1 << 20;

void readImages(ZqFile* f)
{
  const int modes[] = {-1, ZQ_RGB | ZQ_PACKED, ZQ_RGB | ZQ_PACKED | ZQ_ALPHA | ZQ_TOPDOWN, ZQ_MAP | ZQ_TOPDOWN};
  for (int index = 0; index < 4; ++index) {
    for (int mode : modes) {
      int w = 0, h = 0, file_mode = 0, type = 0;
      if (zqFileReadImageInfo(f, index, &w, &h, &file_mode, &type) != 0) return;
      if (std::int64_t(w) * h > kMaxPixels) return;
      int m = mode == -1 ? file_mode : mode;
      int t = mode == -1 ? type : ZQ_BYTE;
      std::vector<unsigned char> buf(std::size_t(zqImageDataSize(w, h, m, t)) + 1);
      zqFileReadImageDataAs(f, buf.data(), m, t);
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  char name[] = "/tmp/zq-fuzz-XXXXXX.gif";
  int fd = mkstemps(name, 4);
  if (fd < 0) return 0;
  bool written = !size || write(fd, data, size) == ssize_t(size);
  close(fd);
  if (written) {
    int error = 0;
    ZqFile* f = zqFileOpen(name, &error);
    if (f) {
      readImages(f);
      zqFileClose(f);
    }
  }
  unlink(name);
  return 0;
}
