// Files larger than the TGA and PCX readers' read-ahead blocks: a picture
// Pillow saves, its planes packed again, and a file cut inside its third
// block.
#pragma once

#include "pnm_judges.h"

namespace imaging_test {

constexpr int kBlocksWidth = 701, kBlocksHeight = 300;

// Pillow's file of a picture with runs and noise, converted to `mode` and
// saved with `save_args` (after the name); its pixels as Pillow reads them.
inline ::testing::AssertionResult pillowBlocksFile(const std::string& file, const char* mode,
                                                   const std::string& save_args,
                                                   std::vector<unsigned char>* judged) {
  std::string script =
      "import random; from PIL import Image; random.seed(8); im=Image.new('RGB',(701,300)); "
      "im.putdata([(x//7*13%256, y*2%256, random.randrange(256) if random.random()<0.3 "
      "else 9) for y in range(300) for x in range(701)]); im.convert('" +
      std::string(mode) + "').save('" + file + "'" + save_args + ")";
  if (run(std::string(kPython) + " -c \"" + script + "\"").status != 0)
    return ::testing::AssertionFailure() << "Pillow could not write " << file;
  if (readAll(file).size() <= 2u * 65536 + 2000)
    return ::testing::AssertionFailure() << "the file is not three blocks long";
  return pillowRgb(file, judged);
}

// Planes of a read picture as packed RGB.
inline std::vector<unsigned char> packedOfPlanes(const Picture& p) {
  const std::size_t n = std::size_t(kBlocksWidth) * kBlocksHeight;
  std::vector<unsigned char> packed(p.bytes.size());
  for (std::size_t i = 0; i < n && p.bytes.size() == 3 * n; ++i)
    for (std::size_t k = 0; k < 3; ++k)
      packed[3 * i + k] = p.bytes[k * n + i];
  return packed;
}

// The file cut inside its third block of 64 KB reads as 2.
inline void cutFileReadsAsTwo(const std::string& file) {
  auto bytes = readAll(file);
  bytes.resize(2 * 65536 + 1000);
  writeAll(file, bytes);
  EXPECT_EQ(readRgb(file).error, 2);
}

} // namespace imaging_test
