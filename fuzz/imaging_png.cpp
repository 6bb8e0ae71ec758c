// Reads any bytes as a PNG file (through the registry, where only PNG
// accepts the signature), then writes the image back as PNG with every
// attribute the reading produced, so that the writer also meets hostile
// chunk values.
#include "imaging/zq.h"
#include "imaging/zq_attrib.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr std::int64_t kMaxPixels = 1 << 20;

int copyAttribute(void* user, int, const char* name, int data_type, int count, const void* data)
{
  zqFileSetAttribute(static_cast<ZqFile*>(user), name, data_type, count, data);
  return 1;
}

void roundTrip(ZqFile* in, const char* out_name)
{
  int w = 0, h = 0, mode = 0, type = 0;
  if (zqFileReadImageInfo(in, 0, &w, &h, &mode, &type) != 0) return;
  if (std::int64_t(w) * h > kMaxPixels) return;
  std::vector<unsigned char> px(std::size_t(zqImageDataSize(w, h, mode, type)));
  if (zqFileReadImageData(in, px.data(), 0, -1) != 0) return;
  int error = 0;
  ZqFile* out = zqFileNew(out_name, "PNG", &error);
  if (!out) return;
  zqAttribTableForEach(in->attributes, out, copyAttribute);
  if (in->palette_count > 0) zqFileSetPalette(out, in->palette, in->palette_count);
  if (zqFileWriteImageInfo(out, w, h, mode, type) == 0) zqFileWriteImageData(out, px.data());
  zqFileClose(out);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  int in_fd = memfd_create("zq-png-in", MFD_CLOEXEC);
  int out_fd = memfd_create("zq-png-out", MFD_CLOEXEC);
  if (in_fd >= 0 && out_fd >= 0 && (size == 0 || write(in_fd, data, size) == ssize_t(size))) {
    char in_name[64], out_name[64];
    std::snprintf(in_name, sizeof in_name, "/proc/self/fd/%d", in_fd);
    std::snprintf(out_name, sizeof out_name, "/proc/self/fd/%d", out_fd);
    int error = 0;
    ZqFile* f = zqFileOpen(in_name, &error);
    if (f) {
      roundTrip(f, out_name);
      zqFileClose(f);
    }
  }
  if (in_fd >= 0) close(in_fd);
  if (out_fd >= 0) close(out_fd);
  return 0;
}
