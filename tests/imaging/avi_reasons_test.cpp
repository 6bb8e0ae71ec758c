// A frame that cannot be read says why: the AVI reader carries the words of
// the Motion JPEG decoder (libjpeg's own) or of the file, and the decoder
// and the capture conversion keep theirs for their callers.
#include "tests/imaging/avi_testing.h"

#include "platform/cameras.h"
#include "platform/cameras_convert.h"
#include "platform/mjpeg.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace avi_test;
using imaging_test::TempDir;

namespace {

// A null reason becomes an empty string, so a missing message fails the comparison below instead
// of building a std::string from null, which is undefined.
std::string reasonOf(const char* r) {
  return r ? r : "";
}

TEST(FailureReasons, TheMotionJpegDecoderKeepsLibjpegsWords) {
  std::vector<unsigned char> rows(16 * 16 * 3);
  const struct {
    const char* what;
    std::vector<unsigned char> data;
    const char* says;
  } cases[] = {
      {"not a JPEG", std::vector<unsigned char>(64, 0x55),
       "the JPEG picture cannot be decoded: Not a JPEG file"},
      {"three bytes", {0xFF, 0xD8, 0xFF}, "a JPEG picture of 3 bytes"},
      {"only the start", {0xFF, 0xD8, 0xFF, 0xD9}, "the JPEG picture cannot be decoded: "},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(bvMjpegDecode(c.data.data(), c.data.size(), 16, 16, rows.data(), 48, true, true))
        << c.what;
    // A find result of 0 makes this a prefix test: the text after the colon is libjpeg's and stays
    // open. An empty reason gives npos and fails.
    EXPECT_EQ(0u, reasonOf(bvMjpegFailReason()).find(c.says))
        << c.what << ": " << reasonOf(bvMjpegFailReason());
  }
  // Another size than the frame's.
  std::vector<unsigned char> jpeg;
  std::vector<unsigned char> bits(32 * 8 * 3, 128);
  // A valid picture of 32 x 8 x 3 = 768 bytes, as many as 16 x 16 x 3, so the byte count alone
  // cannot reveal the mismatch; the dimensions must be compared.
  ASSERT_TRUE(aviMjpegEncode(bits.data(), 32, 8, 24, 90, &jpeg));
  EXPECT_FALSE(bvMjpegDecode(jpeg.data(), jpeg.size(), 16, 16, rows.data(), 48, true, true));
  EXPECT_EQ("the JPEG picture is 32 x 8, not 16 x 16", reasonOf(bvMjpegFailReason()));
}

TEST(FailureReasons, TheCaptureConversionSaysWhyItDroppedAFrame) {
  std::vector<uint8_t> src(100), dst(320 * 240 * 3);
  // YUYV takes two bytes a pixel: 320 x 240 x 2 = 153600, while the source has 100.
  EXPECT_EQ(
      0, bvConvertFrame(BV_PIX_YUYV, src.data(), src.size(), 320, 240, 0, dst.data(), dst.size()));
  EXPECT_EQ("the frame holds 100 of the 153600 bytes it needs", reasonOf(bvCaptureFailReason()));
  EXPECT_EQ(
      0, bvConvertFrame(BV_PIX_MJPEG, src.data(), src.size(), 320, 240, 0, dst.data(), dst.size()));
  EXPECT_EQ(0u, reasonOf(bvCaptureFailReason()).find("the JPEG picture cannot be decoded: "));
}

TEST(FailureReasons, AnAviFrameThatCannotBeDecodedCarriesTheDecodersCause) {
  TempDir dir;
  const std::string file = dir.file("broken.avi");
  ASSERT_EQ(0, writeAvi(file, "MJPG", 64, 48, ZQ_RGB | ZQ_PACKED, {pattern(64, 48, 0)}));
  std::vector<unsigned char> b = imaging_test::readAll(file);
  // The frame chunk "00dc": its JPEG data becomes garbage past the SOI marker.
  size_t at = 0;
  const std::string bytes(b.begin(), b.end());
  // The search starts at "movi" to pass over the headers. If either tag is absent the result is
  // npos, which the next check catches.
  at = bytes.find("00dc", bytes.find("movi"));
  ASSERT_NE(std::string::npos, at);
  ASSERT_GT(at, 0u);
  // Eight bytes of chunk id and length and the two marker bytes are kept, then 38 bytes are
  // zeroed. The chunk length stays true, so only the decoding can fail.
  for (size_t i = at + 8 + 2; i < at + 8 + 40; ++i)
    b[i] = 0x00;
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  int err = 0;
  ZqFile* f = zqFileOpen(file.c_str(), &err);
  ASSERT_NE(nullptr, f) << err;
  // The headers are untouched, so opening and describing the image must still work; the error
  // belongs to the data call.
  ASSERT_EQ(0, zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr));
  std::vector<unsigned char> got(64 * 48 * 3);
  EXPECT_EQ(ZQ_ERR_ACCESS, zqFileReadImageData(f, got.data(), 0, -1));
  const std::string why = reasonOf(zqFailReason());
  EXPECT_EQ(0u, why.find("the frame cannot be decoded: the JPEG picture cannot be decoded: "))
      << why;
  // The prefix alone would pass the check above, so the length must exceed it to prove that a
  // cause was appended.
  EXPECT_GT(why.size(), std::string("the frame cannot be decoded: the JPEG picture cannot be "
                                    "decoded: ")
                            .size())
      << "libjpeg's own words follow";
  zqFileClose(f);
}

} // namespace
