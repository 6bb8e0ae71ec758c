// Byte swapping works on unaligned data: file buffers are byte arrays.
#include "imaging/zq_byteorder.h"

#include <bit>
#include <cstdint>
#include <cstring>

// Tells the processor's byte order and reverses the bytes of 2-, 4- and 8-byte values in place,
// with the sized functions all going through swapAll and zqBinSwapBytes choosing among them by
// value size.
int zqBinCPUByteOrder() {
  static const int order = std::endian::native == std::endian::little ? 0 : 1;
  return order;
}

static std::uint16_t bswap(std::uint16_t v) {
  return __builtin_bswap16(v);
}
static std::uint32_t bswap(std::uint32_t v) {
  return __builtin_bswap32(v);
}
static std::uint64_t bswap(std::uint64_t v) {
  return __builtin_bswap64(v);
}

// The count is in values, not bytes: three 4-byte values cover 12 bytes. Each value is copied into
// a local and back because data may start at an address a direct load of T does not allow. The
// type T selects the bswap overload.
template <typename T> static void swapAll(void* data, std::size_t count) {
  auto* p = static_cast<unsigned char*>(data);
  for (std::size_t i = 0; i < count; ++i, p += sizeof(T)) {
    T v;
    std::memcpy(&v, p, sizeof v);
    v = bswap(v);
    std::memcpy(p, &v, sizeof v);
  }
}

void zqBinSwapBytes2(void* data, std::size_t count) {
  swapAll<std::uint16_t>(data, count);
}
void zqBinSwapBytes4(void* data, std::size_t count) {
  swapAll<std::uint32_t>(data, count);
}
void zqBinSwapBytes8(void* data, std::size_t count) {
  swapAll<std::uint64_t>(data, count);
}

void zqBinSwapBytes(void* data, std::size_t count, int value_size) {
  switch (value_size) {
  case 2: zqBinSwapBytes2(data, count); break;
  case 4: zqBinSwapBytes4(data, count); break;
  case 8: zqBinSwapBytes8(data, count); break;
  default: break;
  }
}
