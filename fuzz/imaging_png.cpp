// Reads any bytes as a PNG file (through the registry, where only PNG
// accepts the signature), then writes the image back as PNG with every
// attribute the reading produced, so that the writer also meets hostile
// chunk values.
#include "imaging_fuzz_file.h"

#include <cstdint>
#include <vector>

namespace {
using zqfuzz::copyAttribute;
using zqfuzz::kMaxPixels;
using zqfuzz::said;

void roundTrip(ZqFile* in, const char* out_name) {
  int w = 0, h = 0, mode = 0, type = 0;
  if (said(zqFileReadImageInfo(in, 0, &w, &h, &mode, &type)) != 0) return;
  if (std::int64_t(w) * h > kMaxPixels) return;
  std::vector<unsigned char> px(std::size_t(zqImageDataSize(w, h, mode, type)));
  if (said(zqFileReadImageData(in, px.data(), 0, -1)) != 0) return;
  int error = 0;
  ZqFile* out = zqFileNew(out_name, "PNG", &error);
  if (!out) {
    said(error);
    return;
  }
  zqAttribTableForEach(in->attributes, out, copyAttribute);
  if (in->palette_count > 0) zqFileSetPalette(out, in->palette, in->palette_count);
  if (said(zqFileWriteImageInfo(out, w, h, mode, type)) == 0)
    said(zqFileWriteImageData(out, px.data()));
  zqFileClose(out);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zqfuzz::openAndRoundTrip(data, size, roundTrip);
}
