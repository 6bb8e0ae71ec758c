// The GIF LZW decoder alone over any bytes (first byte: minimum code size,
// second: line length), and a round trip of the bytes through the encoder.
#include "imaging/formats/lzw_coder.h"
#include "imaging/zq_binfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// The first two bytes are settings for the decoding pass and the rest is its code stream. The
// round trip then takes its lines from the start of the input, those two bytes included, so every
// input with at least one full line is tested both ways. A mismatch or a decoder error there
// aborts; in the first pass an error only ends the loop, since arbitrary bytes need not be valid
// codes. For example, size 10 with a second byte of 3 gives len 4, and n is 8: two lines are
// encoded and the last two bytes are left out.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  auto lzw = std::make_unique<ZqLzwState>();
  std::vector<unsigned char> copy(data + 2, data + size);
  ZqBinMemoryInfo in{copy.data(), copy.size(), 0.0f};
  ZqBinFile* f = zqBinFileOpenModule(ZQ_BIN_MEMORY, &in);
  if (!f) return 0;
  int len = data[1] + 1;
  std::vector<unsigned char> line(static_cast<std::size_t>(len));
  if (zqLzwDecodeStart(lzw.get(), data[0]) == 0)
    for (int i = 0; i < 4096 && zqLzwDecodeLine(lzw.get(), f, line.data(), len) == 0; ++i) {
    }
  zqBinFileClose(f);

  // Whatever bytes go in come back out.
  std::size_t n = size / std::size_t(len) * std::size_t(len);
  if (n == 0) return 0;
  ZqBinMemoryInfo out{nullptr, 256, 1.0f};
  ZqBinFile* w = zqBinFileNewModule(ZQ_BIN_MEMORY, &out);
  if (!w) return 0;
  zqLzwEncodeStart(lzw.get(), w);
  for (std::size_t at = 0; at < n; at += std::size_t(len))
    zqLzwEncodeLine(lzw.get(), w, data + at, len);
  zqLzwEncodeEnd(lzw.get(), w);
  // The position has to be read before the closing call, as it is the only record of how many
  // bytes of out.buffer hold coded data.
  std::size_t coded = std::size_t(zqBinFilePosition(w));
  zqBinFileClose(w);
  ZqBinMemoryInfo back{out.buffer, coded, 0.0f};
  ZqBinFile* r = zqBinFileOpenModule(ZQ_BIN_MEMORY, &back);
  unsigned char code_size = 0;
  zqBinFileRead(r, &code_size, 1, 1);
  if (zqLzwDecodeStart(lzw.get(), code_size) != 0) std::abort();
  for (std::size_t at = 0; at < n; at += std::size_t(len)) {
    if (zqLzwDecodeLine(lzw.get(), r, line.data(), len) != 0) std::abort();
    if (std::memcmp(line.data(), data + at, std::size_t(len)) != 0) std::abort();
  }
  zqBinFileClose(r);
  // The buffer outlives both files: the writer fills it, the reader borrows it, and it is released
  // here once reading is over.
  std::free(out.buffer);
  return 0;
}
