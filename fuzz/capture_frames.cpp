// Camera frames as a driver might hand them over: a small header chooses the
// layout, size and row stride, the rest is the frame. Every converter must
// refuse or convert it without reading or writing outside the buffers.
#include "platform/capture_convert.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const int layout = data[0] % 8; // includes BV_PIX_NONE and one past the last
  const int width = 1 + (data[1] | (data[2] & 0x01) << 8);  // 1..512
  const int height = 1 + (data[3] | (data[4] & 0x01) << 8); // 1..512
  const size_t stride = static_cast<size_t>(data[5]) * 4u;  // 0 is the minimum
  std::vector<uint8_t> out(bvConvertedSize(width, height));
  // Only the bytes of the input: a copy, so reads past it are caught.
  std::vector<uint8_t> frame(data + 6, data + size);
  bvConvertFrame(layout, frame.data(), frame.size(), width, height, stride, out.data(), out.size());
  return 0;
}
