// Any bytes as an AVI file: the format's own open first (it must refuse
// quickly what is not AVI), then every frame it counts is described and
// decoded, in the file's layout and as packed RGB bytes.
#include "imaging/formats/avi_format.h"
#include "imaging/zq.h"
#include "imaging/zq_format_factories.h"
#include "imaging_fuzz_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {
using zqfuzz::kMaxPixels;
using zqfuzz::said;
constexpr int kMaxFrames = 6;

void readFrames(ZqFile* f) {
  for (int index = 0; index < f->image_count && index < kMaxFrames; ++index) {
    int w = 0, h = 0, mode = 0, type = 0;
    if (said(zqFileReadImageInfo(f, index, &w, &h, &mode, &type)) != 0) return;
    if (std::int64_t(w) * h > kMaxPixels) return;
    std::vector<unsigned char> own(std::size_t(zqImageDataSize(w, h, mode, type)));
    said(zqFileReadImageData(f, own.data(), 0, -1));
    std::vector<unsigned char> rgb(std::size_t(zqImageDataSize(w, h, ZQ_RGB | ZQ_PACKED, ZQ_BYTE)));
    said(zqFileReadImageDataAs(f, rgb.data(), ZQ_RGB | ZQ_PACKED, ZQ_BYTE));
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = false;
  if (!registered) zqFormatAviRegister();
  registered = true;
  int fd = memfd_create("avi-fuzz", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (size && write(fd, data, size) != ssize_t(size)) {
    close(fd);
    return 0;
  }
  char name[64];
  std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
  ZqFileFormat* avi = zqFormatAviCreate();
  zqFailClear();
  int opened = avi ? zqfuzz::said(avi->Open(name)) : 1;
  if (avi) {
    avi->Close();
    delete avi;
  }
  if (opened == 0) {
    int error = 0;
    if (ZqFile* f = zqFileOpen(name, &error)) {
      readFrames(f);
      zqFileClose(f);
    } else {
      said(error);
    }
  }
  close(fd);
  return 0;
}
