// Reads any bytes as a TIFF file (through the registry, where TIFF is tried
// first), then writes each image back as TIFF with every
// attribute the reading produced, so that the writer also meets hostile
// tag values.
#include "imaging_fuzz_file.h"

#include <cstdint>
#include <vector>

namespace {
using zqfuzz::copyAttribute;
using zqfuzz::kMaxPixels;
using zqfuzz::said;

void roundTrip(ZqFile* in, const char* out_name) {
  int error = 0;
  ZqFile* out = zqFileNew(out_name, "TIFF", &error);
  if (!out) {
    said(error);
    return;
  }
  for (int index = 0; index < 4 && index < in->image_count; ++index) {
    int w = 0, h = 0, mode = 0, type = 0;
    if (said(zqFileReadImageInfo(in, index, &w, &h, &mode, &type)) != 0) break;
    if (std::int64_t(w) * h > kMaxPixels) break;
    std::vector<unsigned char> px(std::size_t(zqImageDataSize(w, h, mode, type)));
    if (said(zqFileReadImageData(in, px.data(), 0, -1)) != 0) break;
    zqAttribTableRemoveAll(out->attributes);
    zqAttribTableForEach(in->attributes, out, copyAttribute);
    if (in->palette_count > 0) zqFileSetPalette(out, in->palette, in->palette_count);
    zqFileSetCompression(out, in->compression);
    if (said(zqFileWriteImageInfo(out, w, h, mode, type)) != 0 ||
        said(zqFileWriteImageData(out, px.data())) != 0)
      break;
  }
  zqFileClose(out);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zqfuzz::openAndRoundTrip(data, size, roundTrip);
}
