// Reading AVI files frame by frame: files made by ffmpeg in every layout
// the decoder knows, compared with ffmpeg's own decoding of them, and our
// own recordings read back.
#include "support/vfw_riff_builder.h"
#include "tests/imaging/avi_testing.h"

#include "imaging/zq_attrib.h"
#include "imaging/zq_format.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace avi_test;
using imaging_test::TempDir;

namespace {
// Must agree with the size written in makeFixture's testsrc options.
constexpr int W = 320, H = 240;

// One layout for ffmpeg to write, with what the reader should report for it and how closely the
// pixels must agree.
struct Fixture {
  const char* name;
  const char* encode; // ffmpeg output options
  bool audio;         // an audio stream stands before the video
  const char* compression;
  int color_mode; // as ReadImageInfo reports it
  int max_diff;   // largest difference from ffmpeg's pixels (-1: PSNR)
};

// The source runs 2 seconds at 15 frames a second, so it can supply at most 30 frames; `frames`
// cuts it to fewer.
std::string makeFixture(const TempDir& dir, const Fixture& f, int frames) {
  std::string file = dir.file(std::string(f.name) + ".avi");
  std::string cmd = std::string("timeout 120 ") + kFfmpeg +
                    " -nostdin -v error -y -f lavfi -i testsrc=size=320x240:rate=15:duration=2";
  // Mapping the audio first makes it stream 0 and the video stream 1, so the video chunks are
  // numbered 01. A reader that took the first stream, or looked only for chunks numbered 00, would
  // fail on these files.
  if (f.audio) cmd += " -f lavfi -t 1 -i anullsrc=r=8000:cl=mono -map 1:a -map 0:v -c:a pcm_s16le";
  cmd += " -frames:v " + std::to_string(frames) + " " + f.encode + " '" + file + "' 2>&1";
  auto r = run(cmd);
  // gtest's ASSERT macros cannot be used in a function that returns a value. A failed encode is
  // therefore only recorded here, and the caller's size check on the reference frames ends the
  // test.
  EXPECT_EQ(r.status, 0) << r.output;
  return file;
}

class AviReadFfmpegFiles : public ::testing::TestWithParam<Fixture> {};

// ffmpeg both writes the file and decodes it to packed RGB, and its decoding is the reference. For
// each frame the test picks it with ReadImageInfo, checks the layout reported, then reads it
// converted to that same RGB.
TEST_P(AviReadFfmpegFiles, EveryFrameMatchesFfmpegsPixels) {
  ASSERT_TRUE(ffmpegPresent());
  const Fixture& fx = GetParam();
  TempDir dir;
  const int n = 5;
  std::string file = makeFixture(dir, fx, n);
  auto reference = ffmpegFrames(file);
  std::size_t frame_bytes = std::size_t(W) * H * 3;
  // Five frames of 320 * 240 * 3 = 230,400 bytes make 1,152,000. The test has to stop on any other
  // size, because the slices taken below would run past the end.
  ASSERT_EQ(reference.size(), frame_bytes * n);

  registerAvi();
  int err = -1;
  ZqFile* f = zqFileOpen(file.c_str(), &err);
  ASSERT_NE(f, nullptr) << err;
  EXPECT_EQ(f->image_count, n);
  EXPECT_STREQ(f->compression, fx.compression);
  std::vector<unsigned char> got(frame_bytes);
  for (int i = 0; i < n; ++i) {
    int w = 0, h = 0, mode = 0, type = -1;
    ASSERT_EQ(zqFileReadImageInfo(f, i, &w, &h, &mode, &type), 0);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    EXPECT_EQ(mode, fx.color_mode);
    EXPECT_EQ(type, ZQ_BYTE);
    // Asks for top-down rows whatever order the file stores, to match the reference, whose first
    // row is the top one.
    ASSERT_EQ(zqFileReadImageDataAs(f, got.data(), ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE), 0)
        << i;
    std::vector<unsigned char> want(reference.begin() + long(frame_bytes * std::size_t(i)),
                                    reference.begin() + long(frame_bytes * std::size_t(i + 1)));
    // MJPEG is lossy and two decoders may round differently, so these frames are judged by their
    // overall closeness and not byte by byte.
    if (fx.max_diff < 0) {
      EXPECT_GT(psnr(got, want), 35.0) << "frame " << i;
    } else {
      int worst = 0;
      for (std::size_t k = 0; k < got.size(); ++k)
        worst = std::max(worst, std::abs(int(got[k]) - int(want[k])));
      EXPECT_LE(worst, fx.max_diff) << "frame " << i;
    }
  }
  float fps = 0;
  EXPECT_TRUE(zqAttribTableGetFloat(f->attributes, "FPS", &fps));
  EXPECT_FLOAT_EQ(fps, 15.0f);
  zqFileClose(f);
}

constexpr int kRgb = ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN;

// rgb555 is allowed a difference of 1 because five bits can be widened to eight in two usual ways:
// 3 becomes 24 when its top bits are repeated, but 25 when 3 * 255 / 31 is rounded. The other raw
// layouts must match exactly.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AviReadFfmpegFiles,
    ::testing::Values(
        Fixture{"bgr24", "-c:v rawvideo -pix_fmt bgr24", false, "", kRgb, 0},
        Fixture{"rgb555", "-c:v rawvideo -pix_fmt rgb555le", false, "", kRgb, 1},
        Fixture{"bgra", "-c:v rawvideo -pix_fmt bgra", false, "", kRgb | ZQ_ALPHA, 0},
        Fixture{"pal8", "-c:v rawvideo -pix_fmt pal8", false, "", ZQ_MAP | ZQ_TOPDOWN, 0},
        Fixture{"mjpeg", "-c:v mjpeg -q:v 2", false, "MJPG", ZQ_RGB | ZQ_PACKED, -1},
        Fixture{"bgr24_audio", "-c:v rawvideo -pix_fmt bgr24", true, "", kRgb, 0},
        Fixture{"mjpeg_audio", "-c:v mjpeg -q:v 2", true, "MJPG", ZQ_RGB | ZQ_PACKED, -1}),
    [](const ::testing::TestParamInfo<Fixture>& i) { return std::string(i.param.name); });

TEST(AviRead, AudioOnlyFileHasNoVideoStream) {
  ASSERT_TRUE(ffmpegPresent());
  TempDir dir;
  std::string file = dir.file("audio.avi");
  auto r = run(std::string("timeout 120 ") + kFfmpeg +
               " -nostdin -v error -y -f lavfi -i anullsrc=r=8000:cl=mono -t 0.5 "
               "-c:a pcm_s16le '" +
               file + "' 2>&1");
  ASSERT_EQ(r.status, 0) << r.output;
  ZqFileFormat* avi = zqFormatAviCreate();
  ASSERT_NE(avi, nullptr);
  // The reader's own code says that the file is an AVI without video. Through zqFileOpen, below,
  // the same file ends as ZQ_ERR_FORMAT.
  EXPECT_EQ(avi->Open(file.c_str()), ZQ_ERR_DATA);
  delete avi;
  // Through the registry the other formats are tried too, and none knows it.
  registerAvi();
  int err = -1;
  EXPECT_EQ(zqFileOpen(file.c_str(), &err), nullptr);
  EXPECT_EQ(err, ZQ_ERR_FORMAT);
}

TEST(AviRead, OurRecordingsReadBackFrameAfterFrame) {
  TempDir dir;
  std::string none = dir.file("none.avi"), mjpg = dir.file("mjpg.avi");
  std::vector<std::vector<unsigned char>> in;
  for (int i = 0; i < 4; ++i)
    in.push_back(pattern(W, H, i));
  ASSERT_EQ(writeAvi(none, "NONE", W, H, ZQ_RGB | ZQ_PACKED, in), 0);
  ASSERT_EQ(writeAvi(mjpg, "MJPG", W, H, ZQ_RGB | ZQ_PACKED, in), 0);
  for (const std::string& file : {none, mjpg}) {
    int err = -1;
    ZqFile* f = zqFileOpen(file.c_str(), &err);
    ASSERT_NE(f, nullptr) << err;
    EXPECT_EQ(f->image_count, 4);
    // NONE stores the pixels as they are, so they must come back identical; MJPG only has to stay
    // close.
    bool exact = file == none;
    EXPECT_STREQ(f->compression, exact ? "NONE" : "MJPG");
    int mode = 0;
    ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, &mode, nullptr), 0);
    EXPECT_EQ(mode, ZQ_RGB | ZQ_PACKED);
    std::vector<unsigned char> got(std::size_t(W) * H * 3);
    // Without a new ReadImageInfo each read moves to the next frame.
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(zqFileReadImageData(f, got.data(), 0, -1), 0) << i;
      if (exact) {
        EXPECT_TRUE(got == in[std::size_t(i)]) << "frame " << i;
      } else {
        EXPECT_GT(psnr(got, in[std::size_t(i)]), 35.0) << "frame " << i;
      }
    }
    // Four reads have used up the four frames, so a fifth must fail, neither repeating the last
    // picture nor starting again.
    EXPECT_EQ(zqFileReadImageData(f, got.data(), 0, -1), ZQ_ERR_ACCESS);
    // Choosing a frame again goes back to it.
    ASSERT_EQ(zqFileReadImageInfo(f, 2, nullptr, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(zqFileReadImageData(f, got.data(), 0, -1), 0);
    if (exact) {
      EXPECT_TRUE(got == in[2]);
    }
    zqFileClose(f);
  }
}

// A one-stream file built byte by byte.
vfw_test::Bytes oneFrameFile(const vfw_test::Bytes& format, const vfw_test::Bytes& frame,
                             const char* id = "00db") {
  // `format` is the whole strf chunk, so a test can append colour masks or a palette to the header
  // before passing it.
  return vfw_test::avi({vfw_test::videoList(format)}, {{id, frame}});
}

TEST(AviRead, SixteenBitFramesExpandEachChannelToFullRange) {
  TempDir dir;
  std::string file = dir.file("555.avi");
  // 2 x 1 pixels: 0x7FFF (white) and 0x7C00 (red); then the row padding.
  vfw_test::Bytes bits = {0xFF, 0x7F, 0x00, 0x7C};
  // Pixels are stored low byte first: FF 7F is 0x7FFF and 00 7C is 0x7C00.
  imaging_test::writeAll(file, oneFrameFile(vfw_test::dibHeader(2, 1, 16), bits));
  registerAvi();
  int err = -1;
  ZqFile* f = zqFileOpen(file.c_str(), &err);
  ASSERT_NE(f, nullptr) << err;
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
  unsigned char rgb[6] = {};
  ASSERT_EQ(zqFileReadImageData(f, rgb, 0, -1), 0);
  // A full five-bit channel, 31, must become 255; a plain shift by three would give only 248.
  const unsigned char want[6] = {255, 255, 255, 255, 0, 0};
  EXPECT_EQ(std::vector<unsigned char>(rgb, rgb + 6), std::vector<unsigned char>(want, want + 6));
  zqFileClose(f);
}

TEST(AviRead, BitFieldMasksAndFourBitPalettes) {
  TempDir dir;
  registerAvi();
  // 5-6-5 masks after the header: 0xFFFF is white, 0x07E0 pure green.
  vfw_test::Bytes fmt = vfw_test::dibHeader(2, 1, 16, 3);
  // The masks go in the order red, green, blue, right behind the header. Green has six bits here,
  // so the reader must take each channel's width from its mask: 0x07E0 is 63 of 63 and becomes
  // 255.
  vfw_test::put32(fmt, 0xF800);
  vfw_test::put32(fmt, 0x07E0);
  vfw_test::put32(fmt, 0x001F);
  std::string bf = dir.file("565.avi");
  imaging_test::writeAll(bf, oneFrameFile(fmt, {0xFF, 0xFF, 0xE0, 0x07}));
  int err = -1;
  ZqFile* f = zqFileOpen(bf.c_str(), &err);
  ASSERT_NE(f, nullptr) << err;
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
  unsigned char rgb[6] = {};
  ASSERT_EQ(zqFileReadImageData(f, rgb, 0, -1), 0);
  const unsigned char want[6] = {255, 255, 255, 0, 255, 0};
  EXPECT_EQ(std::vector<unsigned char>(rgb, rgb + 6), std::vector<unsigned char>(want, want + 6));
  zqFileClose(f);

  // Four bits, three colours used: indices 0, 1, 2, 1 on one line.
  vfw_test::Bytes pal = vfw_test::dibHeader(4, 1, 4, 0, 3);
  // Each colour is 0x00RRGGBB, stored low byte first as blue, green, red and a zero byte.
  for (unsigned c : {0x000000u, 0x0000FFu, 0x00FF00u})
    vfw_test::put32(pal, c); // black, blue, green
  std::string p4 = dir.file("p4.avi");
  // The high four bits are the left pixel: 0x01 gives indices 0 and 1, 0x21 gives 2 and 1. The
  // last two bytes pad the row to four.
  imaging_test::writeAll(p4, oneFrameFile(pal, {0x01, 0x21, 0x00, 0x00}));
  f = zqFileOpen(p4.c_str(), &err);
  ASSERT_NE(f, nullptr) << err;
  int mode = 0;
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, &mode, nullptr), 0);
  // Compares the low byte alone, so flags above it, such as the row order, do not matter.
  EXPECT_EQ(mode & 0xFF, ZQ_MAP);
  // The count comes from the header's three colours used, not from the 16 that four bits could
  // address.
  EXPECT_EQ(f->palette_count, 3);
  unsigned char rgb4[12] = {};
  ASSERT_EQ(zqFileReadImageDataAs(f, rgb4, ZQ_RGB | ZQ_PACKED, ZQ_BYTE), 0);
  const unsigned char want4[12] = {0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0, 255};
  EXPECT_EQ(std::vector<unsigned char>(rgb4, rgb4 + 12),
            std::vector<unsigned char>(want4, want4 + 12));
  zqFileClose(f);
}

TEST(AviRead, OpenedFirstAmongFormatsAndRefusesOtherFilesWithNotRecognised) {
  TempDir dir;
  registerAvi();
  // Both files in this test are named .avi though neither is one, so they must be told apart by
  // content.
  std::string text = dir.file("notes.avi");
  imaging_test::writeAll(
      text, vfw_test::Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '\n'});
  int err = -1;
  EXPECT_EQ(zqFileOpen(text.c_str(), &err), nullptr);
  EXPECT_EQ(err, ZQ_ERR_FORMAT);
  // A JPEG picture is still found by the formats after AVI.
  std::string jpeg = dir.file("x.avi");
  {
    ZqFile* w = zqFileNew(jpeg.c_str(), "JPEG", &err);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(zqFileWriteImageInfo(w, 8, 8, ZQ_GRAY, ZQ_BYTE), 0);
    std::vector<unsigned char> g(64, 128);
    ASSERT_EQ(zqFileWriteImageData(w, g.data()), 0);
    // The writer is closed before the same path is opened for reading, so that the picture is
    // complete on disk.
    zqFileClose(w);
  }
  ZqFile* r = zqFileOpen(jpeg.c_str(), &err);
  ASSERT_NE(r, nullptr) << err;
  EXPECT_STREQ(zqFormatOf(r)->format_name, "JPEG");
  zqFileClose(r);
}
} // namespace
