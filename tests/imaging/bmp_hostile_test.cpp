// Hostile BMP files: one row per check of the reader with its code, the
// format alone judging opening, under the sanitizers.
#include "imaging/zq.h"
#include "imaging/zq_format.h"
#include "imaging/zq_format_factories.h"
#include "imaging/zq_reason.h"

#include "bmp_testing.h"

#include <gtest/gtest.h>

using namespace imaging_test;

namespace {

// Each row goes through up to three stages: opening by the format alone, reading the image info,
// and reading the pixels. The first stage that refuses ends the row, so a fault must be reported
// exactly at the stage its row names.
TEST(BmpHostile, EachCheckGivesItsCode) {
  TempDir dir;
  // Four palette entries stored and declared: pixels start at 14 + 40 + 16 = 70 and the file is 78
  // bytes. The patch offsets and the cut at 60 bytes, which falls inside the palette, rely on this
  // layout.
  BmpLayout plain{4, 2, 8, 0, 4, 4};
  std::vector<unsigned char> pixels8(8, 1);
  std::vector<unsigned char> good = bmpFile(plain, pixels8);
  // Overwrites bytes in a copy and never grows it, so at + bytes.size() must stay within the 78
  // bytes. Only the bytes given change: {64} at 14 turns the header size 40 into 64 because its
  // upper three bytes are already 0.
  auto patched = [&](std::size_t at, std::vector<unsigned char> bytes) {
    std::vector<unsigned char> b = good;
    for (std::size_t i = 0; i < bytes.size(); ++i)
      b[at + i] = bytes[i];
    return b;
  };
  // The data is stored as given, with no end marker added, so a row can stop in the middle of a
  // code.
  auto rle = [](int w, int h, std::vector<unsigned char> data) {
    return bmpFile({w, h, 8, 1, 4, 4}, data);
  };
  BmpLayout zero_mask{2, 1, 16, 3, 0, 0};
  zero_mask.masks = {0xF800, 0, 0x1F};
  BmpLayout fields24{2, 1, 24, 3, 0, 0};
  fields24.masks = {0xFF, 0xFF00, 0xFF0000};
  struct Row {
    const char* what;
    std::vector<unsigned char> bytes;
    // 0 is success and -1 marks a stage that is not reached; the loop leaves before comparing it.
    int open, info, data;
    const char* reason = nullptr; // of the refusing stage
  } rows[] = {
      {"a good file", good, 0, 0, 0},
      {"empty", {}, ZQ_ERR_FORMAT, -1, -1, "not a BMP file"},
      {"wrong signature", patched(0, {'B', 'N'}), ZQ_ERR_FORMAT, -1, -1, "not a BMP file"},
      {"header size 64", patched(14, {64}), ZQ_ERR_FORMAT, -1, -1,
       "header size neither 40 nor 12 bytes"},
      {"version 4 header", patched(14, {108}), ZQ_ERR_FORMAT, -1, -1,
       "version 4 header (108 bytes) not read"},
      {"version 5 header", patched(14, {124}), ZQ_ERR_FORMAT, -1, -1,
       "version 5 header (124 bytes) not read"},
      {"compression 4 (JPEG)", patched(30, {4}), ZQ_ERR_COMPRESSION, -1, -1,
       "compression other than none, run-length or bit fields"},
      {"zero width", patched(18, {0, 0, 0, 0}), 0, ZQ_ERR_DATA, -1, "size out of range"},
      {"negative width", patched(18, {0xFC, 0xFF, 0xFF, 0xFF}), 0, ZQ_ERR_DATA, -1,
       "size out of range"},
      {"zero height", patched(22, {0, 0, 0, 0}), 0, ZQ_ERR_DATA, -1, "size out of range"},
      {"INT_MIN height", patched(22, {0, 0, 0, 0x80}), 0, ZQ_ERR_DATA, -1, "size out of range"},
      {"overflowing size", patched(18, {0xFF, 0xFF, 0xFF, 0x7F}), 0, ZQ_ERR_DATA, -1,
       "line beyond the size limit"},
      {"bit count 7", patched(28, {7}), 0, ZQ_ERR_DATA, -1, "bit count"},
      {"zero bit-field mask", bmpFile(zero_mask, {0, 0, 0, 0}), 0, ZQ_ERR_DATA, -1,
       "bit field mask zero"},
      {"bit fields on 24 bits", bmpFile(fields24, std::vector<unsigned char>(8, 0)), 0, ZQ_ERR_DATA,
       -1, "bit fields of neither 16 nor 32 bits"},
      {"RLE8 on 24 bits", bmpFile({2, 1, 24, 1, 0, 0}, {0, 0}), 0, ZQ_ERR_DATA, -1,
       "run-length coding of another bit count"},
      {"palette cut short", std::vector<unsigned char>(good.begin(), good.begin() + 60), 0,
       ZQ_ERR_ACCESS, -1, "the file ends early"},
      {"pixels cut short", std::vector<unsigned char>(good.begin(), good.end() - 2), 0, 0,
       ZQ_ERR_ACCESS, "the file ends early"},
      {"data offset past the end", patched(10, {0xFF, 0xFF, 0xFF, 0x0F}), 0, 0, ZQ_ERR_ACCESS,
       "the file ends early"},
      {"RLE8 run past the stored line", rle(4, 1, {5, 1, 0, 1}), 0, 0, ZQ_ERR_ACCESS,
       "run past the end of the line"},
      {"RLE8 literal past the stored line", rle(4, 1, {0, 6, 1, 2, 3, 4, 5, 6, 0, 1}), 0, 0,
       ZQ_ERR_ACCESS, "literal run past the end of the line"},
      {"RLE8 delta past the line", rle(4, 2, {0, 2, 9, 0, 0, 1}), 0, 0, ZQ_ERR_ACCESS,
       "delta past the end of the line"},
      {"RLE8 delta past the picture", rle(4, 2, {0, 2, 0, 2, 0, 1}), 0, 0, ZQ_ERR_ACCESS,
       "delta past the last line"},
      {"RLE8 data cut", rle(4, 2, {2, 1, 0}), 0, 0, ZQ_ERR_ACCESS, "the file ends early"},
      {"RLE8 good, ends with end of bitmap", rle(4, 2, {4, 1, 0, 1}), 0, 0, 0},
  };
  // The refusing stage's reason: the row's, and never none.
  auto expectReason = [](const Row& r) {
    const char* said = zqFailReason();
    // This check doesn't stop the row; a null reason is still handled below, since EXPECT_STREQ
    // accepts null pointers.
    EXPECT_TRUE(said && said[0]) << r.what;
    // Rows expected to succeed have no reason text, so if one fails, only the presence of some
    // reason is checked here.
    if (r.reason) {
      EXPECT_STREQ(said, r.reason) << r.what;
    }
  };
  for (const Row& r : rows) {
    std::string path = dir.file("h.bmp");
    writeAll(path, r.bytes);
    ZqFileFormat* bmp = zqFormatBmpCreate();
    // Clears what an earlier row left, so an old reason can't pass for this row's.
    zqFailClear();
    int open = bmp->Open(path.c_str());
    // Close pairs only with a successful Open; the object itself is deleted either way.
    if (!open) bmp->Close();
    delete bmp;
    EXPECT_EQ(open, r.open) << r.what;
    if (open) {
      expectReason(r);
      continue;
    }
    // The same file is opened again through the public interface, which the later stages need.
    ZqFile* f = zqFileOpen(path.c_str(), nullptr);
    ASSERT_NE(f, nullptr) << r.what;
    int w = 0, h = 0;
    int info = zqFileReadImageInfo(f, 0, &w, &h, nullptr, nullptr);
    EXPECT_EQ(info, r.info) << r.what;
    if (info) expectReason(r);
    if (!info) {
      // Four bytes for each pixel, exactly what the read below asks for, so the sanitizers see any
      // write past the picture. The 4 x 2 file needs 32 bytes.
      std::vector<unsigned char> buf(std::size_t(w) * std::size_t(h) * 4);
      int data = zqFileReadImageDataAs(f, buf.data(), ZQ_RGB | ZQ_PACKED | ZQ_ALPHA, ZQ_BYTE);
      EXPECT_EQ(data, r.data) << r.what;
      if (data) expectReason(r);
    }
    zqFileClose(f);
  }
}

} // namespace
