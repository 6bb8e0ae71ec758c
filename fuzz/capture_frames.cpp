// Camera frames as a driver might hand them over: a small header chooses the
// layout, size, row stride and an output size, the rest is the frame. Every
// converter, the cropping and averaging one too, must refuse or convert it
// without reading or writing outside the buffers.
#include "platform/cameras_convert.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  // Every layout, BV_PIX_NONE and one past the last included.
  const int layout = data[0] % (BV_PIX_GREY + 2);
  const int width = 1 + (data[1] | (data[2] & 0x01) << 8);  // 1..512
  const int height = 1 + (data[3] | (data[4] & 0x01) << 8); // 1..512
  const size_t stride = static_cast<size_t>(data[5]) * 4u;  // 0 is the minimum
  const int outWidth = 2 + data[6] * 2;                     // 2..512
  const int outHeight = 2 + data[7] * 2;
  // Only the bytes of the input: a copy, so reads past it are caught.
  std::vector<uint8_t> frame(data + 8, data + size);
  std::vector<uint8_t> out(bvConvertedSize(width, height));
  bvConvertFrame(layout, frame.data(), frame.size(), width, height, stride, out.data(), out.size());
  std::vector<uint8_t> scaled(bvConvertedSize(outWidth, outHeight));
  bvConvertFrameScaled(layout, frame.data(), frame.size(), width, height, stride, outWidth,
                       outHeight, scaled.data(), scaled.size());
  return 0;
}
