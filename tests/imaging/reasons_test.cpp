// Every refusal of the library keeps its reason: one row per kind of
// refusal, each naming what was wrong; the messages of libpng, libjpeg,
// libtiff and the system are kept, and nothing is printed.
#include "imaging/zq.h"
#include "imaging/zq_counter.h"
#include "imaging/zq_reason.h"

#include "bmp_testing.h"
#include "hostile_testing.h"
#include "jpeg_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace imaging_test;

namespace {

// Provokes refusals with damaged files, impossible paths, a full device and requests a format
// cannot store, then compares the error code and the recorded words. Good files come from a
// hand-built BMP or from the library's own writers; the tests copy one and change the bytes that
// should be refused. The reason is one text per thread, which a later failure can replace, so it
// is read right after the failing call, and it is cleared where a test needs it empty.
std::vector<unsigned char> goodBmp() {
  return bmpFile({4, 2, 8, 0, 4, 4}, std::vector<unsigned char>(8, 1));
}

// A file the library itself writes in `format` (a 6 x 4 gray ramp).
std::vector<unsigned char> written(const TempDir& dir, const char* format, const char* name) {
  std::string path = dir.file(name);
  ZqFile* f = zqFileNew(path.c_str(), format, nullptr);
  // Any failure gives an empty vector, so callers must check for that before they index into the
  // bytes.
  if (!f) return {};
  std::vector<unsigned char> gray(24);
  // The ramp ends at 23 * 10 = 230, so no value wraps in a byte.
  for (std::size_t i = 0; i < gray.size(); ++i)
    gray[i] = static_cast<unsigned char>(i * 10);
  int err = zqFileWriteImageInfo(f, 6, 4, ZQ_GRAY, ZQ_BYTE);
  if (!err) err = zqFileWriteImageData(f, gray.data());
  // The file is closed before it is read back, so that bytes still buffered by the writer are not
  // missing.
  zqFileClose(f);
  return err ? std::vector<unsigned char>{} : readAll(path);
}

struct ReadRow {
  const char* what;
  std::vector<unsigned char> bytes;
  // The extension matters: plain words named x.dat are recognised by no format, while under x.bmp
  // the BMP reader itself refuses them.
  const char* name;
  int error;         // as firstError gives it
  const char* words; // what the reason must say
};

TEST(Reasons, EachKindOfRefusalSaysWhatWasWrong) {
  TempDir dir;
  std::vector<unsigned char> png = written(dir, "PNG", "w.png");
  std::vector<unsigned char> jpeg = written(dir, "JPEG", "w.jpg");
  std::vector<unsigned char> tiff = written(dir, "TIFF", "w.tif");
  ASSERT_FALSE(png.empty());
  ASSERT_FALSE(jpeg.empty());
  ASSERT_FALSE(tiff.empty());
  std::vector<unsigned char> bad_crc = png;
  // 8 bytes of signature, 4 of length, 4 of chunk type and 13 of header data put the CRC at offset
  // 29.
  bad_crc[29] ^= 0xFF; // the header chunk's CRC
  std::vector<unsigned char> bad_jpeg = jpeg;
  // A sample precision of 7 bits: libjpeg refuses it in its own words.
  std::size_t sof = jpeg_test::findMarker(jpeg, 0xC0);
  ASSERT_NE(sof, std::string::npos);
  // After the two marker bytes and the two-byte segment length, the precision is the fifth byte.
  bad_jpeg[sof + 4] = 7;
  std::vector<unsigned char> bad_tiff = tiff;
  // Offsets 4 to 7 hold the directory's position. Three bytes of 0x7F make it at least 8,355,711
  // in either byte order, far beyond this small file.
  bad_tiff[4] = bad_tiff[5] = bad_tiff[6] = 0x7F; // the first directory far past the end
  std::vector<unsigned char> bmp = goodBmp();
  std::vector<unsigned char> bmp_bits = bmp;
  // Offset 28 is the bit count: 14 bytes of file header and 14 into the information header.
  bmp_bits[28] = 7;
  std::vector<unsigned char> bmp_rle4 = bmp;
  // Offset 30 is the compression field. 4 is BMP's code for embedded JPEG data; 4-bit run-length
  // coding has the code 2.
  bmp_rle4[30] = 4;
  std::vector<unsigned char> v5 = bmp;
  // Offset 14 is the size of the information header, and 124 is the size that marks version 5.
  v5[14] = 124;
  // The codes also fix when a fault is found: 100 is added if the open fails, so the bad
  // compression must stop the open, while the bad bit count shows up after it. The cut BMP loses 3
  // of its 8 pixel bytes and keeps its header whole.
  const ReadRow rows[] = {
      {"not a picture", bytesOf("no picture at all, only words"), "x.dat", 100 + ZQ_ERR_FORMAT,
       "no format recognises the file"},
      {"not what its extension says", bytesOf("no picture at all"), "x.bmp", 100 + ZQ_ERR_FORMAT,
       "BMP: not a BMP file"},
      {"cut short", std::vector<unsigned char>(bmp.begin(), bmp.end() - 3), "x.bmp", ZQ_ERR_ACCESS,
       "the file ends early"},
      {"invalid data", bmp_bits, "x.bmp", ZQ_ERR_DATA, "bit count"},
      {"unknown compression", bmp_rle4, "x.bmp", 100 + ZQ_ERR_COMPRESSION,
       "compression other than none"},
      {"a header outside the format", v5, "x.bmp", 100 + ZQ_ERR_FORMAT, "version 5 header"},
      {"libpng's own words", bad_crc, "x.png", ZQ_ERR_ACCESS, "libpng: IHDR: CRC error"},
      {"libjpeg's own words", bad_jpeg, "x.jpg", ZQ_ERR_ACCESS,
       "libjpeg: Unsupported JPEG data precision 7"},
      {"libtiff's own words", bad_tiff, "x.tif", 100 + ZQ_ERR_FORMAT,
       "TIFF: libtiff: TIFFReadDirectory"},
  };
  for (const ReadRow& r : rows) {
    SCOPED_TRACE(r.what);
    // libpng, libjpeg and libtiff print their messages to stderr by default, so a missing error
    // handler would show up here.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    Outcome o = readBytes(dir, r.bytes, r.name);
    // Both captures end before the checks below; otherwise gtest's own failure messages would be
    // swallowed, and the next row could not start a capture.
    std::string printed = testing::internal::GetCapturedStdout();
    printed += testing::internal::GetCapturedStderr();
    EXPECT_EQ(firstError(o), r.error) << o.reason;
    EXPECT_NE(o.reason.find(r.words), std::string::npos) << o.reason;
    EXPECT_EQ(printed, "");
  }
}

TEST(Reasons, OpeningAndCreatingSayWhatTheSystemSaid) {
  TempDir dir;
  int error = 0;
  EXPECT_EQ(zqFileOpen(dir.file("missing.png").c_str(), &error), nullptr);
  EXPECT_EQ(error, ZQ_ERR_OPEN);
  // The words after the colon are the system's text for ENOENT and are compared exactly, so they
  // depend on the platform's wording and locale.
  EXPECT_STREQ(zqFailReason(), "the file cannot be opened: No such file or directory");
  EXPECT_EQ(zqFileNew(dir.file("no/such/folder.bmp").c_str(), "BMP", &error), nullptr);
  EXPECT_EQ(error, ZQ_ERR_OPEN);
  EXPECT_STREQ(zqFailReason(), "the file cannot be created: No such file or directory");
  EXPECT_EQ(zqFileNew(dir.file("x.abc").c_str(), "ABC", &error), nullptr);
  EXPECT_EQ(error, ZQ_ERR_FORMAT);
  EXPECT_STREQ(zqFailReason(), "no format of that name");
}

// A full disk, as /dev/full gives it: each writer keeps the system's words,
// also where libpng, libjpeg or libtiff carried the failure.
TEST(Reasons, AFullDiskIsSaidByEveryWriter) {
  // /dev/full can be opened for writing, but writes to it fail with ENOSPC.
  ASSERT_EQ(access("/dev/full", W_OK), 0) << "/dev/full is needed";
  std::vector<unsigned char> rgb(64 * 64 * 3, 7);
  for (const char* format : {"BMP", "PNG", "JPEG", "TIFF", "GIF", "PNM", "TGA", "PCX", "SGI", "RAS",
                             "ICO", "KRN", "OML"}) {
    SCOPED_TRACE(format);
    // Formats that write their signature at creation refuse there already.
    int made = 0;
    ZqFile* f = zqFileNew("/dev/full", format, &made);
    if (!f) {
      EXPECT_TRUE(made == ZQ_ERR_OPEN || made == ZQ_ERR_ACCESS) << made;
      EXPECT_STREQ(zqFailReason(), "the file cannot be written: No space left on device");
      continue;
    }
    int mode = ZQ_GRAY, type = ZQ_BYTE;
    if (std::string(format) == "KRN") type = ZQ_INT;
    std::vector<int> ints(64 * 64, 3);
    // The pointer follows the sample type: 4096 ints for KRN, or the first 4096 bytes of rgb for
    // the other formats, which are written as gray bytes.
    const void* data = type == ZQ_INT ? static_cast<const void*>(ints.data()) : rgb.data();
    int err = zqFileWriteImageInfo(f, 64, 64, mode, type);
    if (!err) err = zqFileWriteImageData(f, data);
    // The failure must come out of one of the two write calls. A writer that left it to
    // zqFileClose would fail here, as the result of the close is not looked at.
    EXPECT_EQ(err, ZQ_ERR_ACCESS);
    const char* why = zqFailReason();
    ASSERT_NE(why, nullptr);
    EXPECT_STREQ(why, "the file cannot be written: No space left on device");
    zqFileClose(f);
  }
}

TEST(Reasons, WritersSayWhatTheyCannotStore) {
  TempDir dir;
  struct Row {
    const char* format;
    int mode, type;
    const char* compression;
    int error;
    const char* reason;
  } rows[] = {
      {"GIF", ZQ_RGB, ZQ_BYTE, "", ZQ_ERR_DATA, "colour mode the format cannot store"},
      {"BMP", ZQ_RGB, ZQ_USHORT, "", ZQ_ERR_DATA, "data type the format cannot store"},
      {"BMP", ZQ_RGB, ZQ_BYTE, "RLE", ZQ_ERR_COMPRESSION,
       "run-length coding of other than palette or gray images"},
      {"PNG", ZQ_RGB, ZQ_BYTE, "LZW", ZQ_ERR_COMPRESSION, "compression the format cannot store"},
      {"TIFF", ZQ_RGB, ZQ_BYTE, "CCITTFAX4", ZQ_ERR_COMPRESSION,
       "fax compression of other than black and white"},
      {"ICO", ZQ_RGB, ZQ_BYTE, "", ZQ_ERR_DATA, "image larger than 255 pixels a side"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.format) + " " + r.reason);
    ZqFile* f = zqFileNew(dir.file("w").c_str(), r.format, nullptr);
    ASSERT_NE(f, nullptr);
    // The compression is set before the image info, because it is the info call that must refuse
    // the combination.
    zqFileSetCompression(f, r.compression);
    // The width of 300 is there for the ICO row, which must fail on its size; the other rows fail
    // on mode, type or compression.
    EXPECT_EQ(zqFileWriteImageInfo(f, 300, 2, r.mode, r.type), r.error);
    EXPECT_STREQ(zqFailReason(), r.reason);
    zqFileClose(f);
  }
}

// Returning 1 asks for the stop. It does so at a negative progress value, so the test relies on
// the read making such a call.
int stopAtOnce(int, void*, const char*, int progress) {
  return progress < 0 ? 1 : 0;
}

TEST(Reasons, AStopSaysWhoAskedAndTheFallbackSaysWhatACodeMeans) {
  TempDir dir;
  std::string path = dir.file("s.bmp");
  writeAll(path, goodBmp());
  zqCounterSetCallback(stopAtOnce, nullptr);
  ZqFile* f = zqFileOpen(path.c_str(), nullptr);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
  std::vector<unsigned char> px(8);
  EXPECT_EQ(zqFileReadImageDataAs(f, px.data(), ZQ_MAP, ZQ_BYTE), ZQ_ERR_STOPPED);
  EXPECT_STREQ(zqFailReason(), "stopped by the progress callback");
  EXPECT_STREQ(zqFailText(ZQ_ERR_STOPPED), "stopped by the progress callback");
  zqFileClose(f);
  // The callback stays set until it is replaced, so it is removed here, or later tests in the same
  // process could be stopped too.
  zqCounterSetCallback(nullptr, nullptr);

  // Nothing recorded: the code's own meaning, never null.
  zqFailClear();
  // 99 is not one of the named codes, and it must still get a text.
  for (int code : {ZQ_ERR_OPEN, ZQ_ERR_ACCESS, ZQ_ERR_FORMAT, ZQ_ERR_DATA, ZQ_ERR_COMPRESSION,
                   ZQ_ERR_STOPPED, 99}) {
    const char* text = zqFailText(code);
    ASSERT_NE(text, nullptr);
    EXPECT_GT(std::string(text).size(), 5u) << code;
  }
  EXPECT_STREQ(zqFailText(ZQ_ERR_ACCESS), "the file cannot be read or written");
}

TEST(Reasons, EachThreadKeepsItsOwnAndLongDetailsAreCut) {
  zqFailClear();
  zqFail(ZQ_ERR_DATA, "bit count");
  std::string other;
  std::thread t([&] {
    zqFailDetail(ZQ_ERR_ACCESS, "libpng", "a message of the other thread");
    // The reason is copied inside the thread, because the main thread would see its own text
    // instead.
    other = zqFailReason();
  });
  t.join();
  EXPECT_EQ(other, "libpng: a message of the other thread");
  EXPECT_STREQ(zqFailReason(), "bit count");

  std::string longer(1000, 'x');
  // The code passed in is returned, so a caller can record the reason and return the error in one
  // statement.
  EXPECT_EQ(zqFailDetail(ZQ_ERR_ACCESS, "libtiff", longer.c_str()), ZQ_ERR_ACCESS);
  std::string kept = zqFailReason();
  // "libtiff: " and 1000 letters make 1009 characters; 255 are kept, which is the prefix and 246
  // letters.
  EXPECT_EQ(kept.size(), 255u);
  EXPECT_EQ(kept.substr(0, 9), "libtiff: ");
  // A detail made of the reason itself composes without overlapping.
  zqFailDetail(ZQ_ERR_ACCESS, "outer", zqFailReason());
  // "outer: " has 7 characters and "libtiff: " has 9, so 16 cover both prefixes.
  EXPECT_EQ(std::string(zqFailReason()).substr(0, 16), "outer: libtiff: ");
  // zqFailOr keeps a reason that is already there and records its own text if there is none, so a
  // general message does not hide a precise one.
  EXPECT_EQ(zqFailOr(ZQ_ERR_ACCESS, "general"), ZQ_ERR_ACCESS);
  EXPECT_EQ(std::string(zqFailReason()).substr(0, 5), "outer");
  zqFailClear();
  zqFailOr(ZQ_ERR_ACCESS, "general");
  EXPECT_STREQ(zqFailReason(), "general");
}

} // namespace
