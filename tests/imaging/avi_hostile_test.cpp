// Hostile AVI files, one row per check of the reader: each gives its error
// code at the step where the fault is found, never a crash or an overrun
// (the suite runs under the address and undefined-behaviour sanitizers).
#include "support/vfw_riff_builder.h"
#include "tests/imaging/avi_testing.h"

#include "imaging/zq_attrib.h"
#include "imaging/zq_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace avi_test;
using imaging_test::TempDir;
namespace vt = vfw_test;

namespace {
// A row of four 3-byte pixels takes 12 bytes, already a multiple of four, so two rows need exactly
// 24 bytes and no padding.
vt::Bytes frame24() {
  return vt::Bytes(24, 0x5A);
} // 4 x 2 pixels, 24 bits

// Puts one video stream and its frames into a file. With `index` false the reader has no idx1 to
// go by and must find the frames in the movi list itself; `scale` is the divisor of the frame
// rate.
vt::Bytes fileWith(const vt::Bytes& format, std::vector<vt::Frame> frames, bool index = true,
                   const char* handler = "DIB ", std::uint32_t scale = 1000) {
  return vt::avi({vt::videoList(format, handler, 0, scale)}, frames, index);
}

vt::Bytes good() {
  return fileWith(vt::dibHeader(4, 2, 24), {{"00db", frame24()}});
}

// Changes the 32-bit value right after the first occurrence of `id` + skip.
vt::Bytes patched(vt::Bytes b, const char* id, std::size_t skip, std::uint32_t value) {
  // `skip` counts from the first byte of the id: 4 reaches a chunk's size and 8 its first data
  // word. In idx1 the first entry starts at 8, so its offset field is at 16 and its size field at
  // 20.
  vt::set32(b, vt::find(b, id) + skip, value);
  return b;
}

vt::Bytes cut(vt::Bytes b, std::size_t n) {
  // A larger `n` would lengthen the file with zeros instead of cutting it, so callers must pass
  // less than the present size.
  b.resize(n);
  return b;
}

vt::Bytes jpegOf(int w, int h, const TempDir& dir) {
  std::string name = dir.file("pic.jpg");
  int err = 0;
  ZqFile* f = zqFileNew(name.c_str(), "JPEG", &err);
  if (!f) return {};
  zqFileWriteImageInfo(f, w, h, ZQ_GRAY, ZQ_BYTE);
  std::vector<unsigned char> g(std::size_t(w) * std::size_t(h), 100);
  zqFileWriteImageData(f, g.data());
  // Closed before it is read back, so that readAll sees the finished picture.
  zqFileClose(f);
  return imaging_test::readAll(name);
}

// The expected codes follow the order of the calls, and a later one is compared only when the
// earlier steps succeeded. In cut_in_frame, Open gives 0 but the count is 0, so its `info` and
// `data` are not looked at.
struct Row {
  const char* name;
  // Gets the case's own folder because the MJPEG rows first write a JPEG there.
  std::function<vt::Bytes(const TempDir&)> make;
  int open;  // the format's own Open
  int count; // frames, when open
  int info;  // ReadImageInfo(0), when there is a frame
  int data;  // ReadImageData, when the info was read
};

// "Sound" means intact here: sound_file and mjpeg_sound carry no fault and expect 0 at each step,
// which shows that the other rows fail for their fault and not for the way the files are built.
const Row kRows[] = {
    {"sound_file", [](const TempDir&) { return good(); }, 0, 1, 0, 0},
    {"empty", [](const TempDir&) { return vt::Bytes{}; }, ZQ_ERR_FORMAT, 0, 0, 0},
    {"text", [](const TempDir&) { return vt::Bytes(100, 'a'); }, ZQ_ERR_FORMAT, 0, 0, 0},
    {"riff_wave",
     [](const TempDir&) { return vt::riff("WAVE", vt::chunk("fmt ", vt::Bytes(16, 0))); },
     ZQ_ERR_FORMAT, 0, 0, 0},
    {"cut_in_header_list", [](const TempDir&) { return cut(good(), 40); }, ZQ_ERR_ACCESS, 0, 0, 0},
    {"header_list_longer_than_file",
     [](const TempDir&) { return patched(good(), "LIST", 4, 0x7FFFFFF0); }, ZQ_ERR_ACCESS, 0, 0, 0},
    {"short_stream_header", [](const TempDir&) { return patched(good(), "strh", 4, 20); },
     ZQ_ERR_ACCESS, 0, 0, 0},
    {"format_beyond_its_list", [](const TempDir&) { return patched(good(), "strf", 4, 5000); },
     ZQ_ERR_ACCESS, 0, 0, 0},
    {"no_video_stream",
     [](const TempDir&) {
       // A well-formed AVI whose one stream is audio, hence ZQ_ERR_DATA and not the ZQ_ERR_FORMAT
       // of a file that is no AVI.
       return vt::avi({vt::audioList()}, {{"00wb", vt::Bytes(16, 0)}});
     },
     ZQ_ERR_DATA, 0, 0, 0},
    {"no_movi_list",
     [](const TempDir&) {
       vt::Bytes hdrl = vt::chunk("avih", vt::Bytes(56, 0));
       vt::append(hdrl, vt::videoList(vt::dibHeader(4, 2, 24)));
       return vt::riff("AVI ", vt::list("hdrl", hdrl));
     },
     ZQ_ERR_ACCESS, 0, 0, 0},
    {"cut_in_frame", [](const TempDir&) { return cut(good(), vt::find(good(), "00db") + 20); }, 0,
     0, 0, 0},
    {"riff_size_huge", [](const TempDir&) { return patched(good(), "RIFF", 4, 0xFFFFFFF0u); }, 0, 1,
     0, 0},
    {"stream_length_claims_more",
     [](const TempDir&) {
       // The header claims 1000 frames but one chunk is stored; the expected count of 1 follows
       // the stored chunks.
       return vt::avi({vt::videoList(vt::dibHeader(4, 2, 24), "DIB ", 1000)},
                      {{"00db", frame24()}});
     },
     0, 1, 0, 0},
    {"index_offset_beyond_file",
     [](const TempDir&) { return patched(good(), "idx1", 16, 0x7FFFFFF0u); }, 0, 1, 0, 0},
    {"index_size_disagrees", [](const TempDir&) { return patched(good(), "idx1", 20, 20); }, 0, 1,
     0, ZQ_ERR_ACCESS},
    {"index_size_beyond_file",
     [](const TempDir&) { return patched(good(), "idx1", 20, 0x7FFFFFF0u); }, 0, 0, 0, 0},
    {"unindexed_chunk_size_huge",
     [](const TempDir&) {
       // Added to the 8-byte chunk header in 32 bits, this size wraps round to 7 and would look
       // tiny. The file still opens, with no frame counted.
       return patched(fileWith(vt::dibHeader(4, 2, 24), {{"00db", frame24()}}, false), "00db", 4,
                      0xFFFFFFFFu);
     },
     0, 0, 0, 0},
    {"format_shorter_than_header",
     [](const TempDir&) {
       // Half of the 40-byte bitmap header. Open and the frame count do not depend on it, so the
       // fault shows only in ReadImageInfo.
       return fileWith(vt::Bytes(20, 0), {{"00db", frame24()}});
     },
     0, 1, ZQ_ERR_ACCESS, 0},
    {"header_size_beyond_format", [](const TempDir&) { return patched(good(), "strf", 8, 2000); },
     0, 1, ZQ_ERR_DATA, 0},
    {"width_zero",
     [](const TempDir&) {
       return fileWith(vt::dibHeader(0, 2, 24), {{"00db", frame24()}});
     },
     0, 1, ZQ_ERR_DATA, 0},
    {"width_negative",
     [](const TempDir&) {
       return fileWith(vt::dibHeader(-4, 2, 24), {{"00db", frame24()}});
     },
     0, 1, ZQ_ERR_DATA, 0},
    {"height_zero",
     [](const TempDir&) {
       return fileWith(vt::dibHeader(4, 0, 24), {{"00db", frame24()}});
     },
     0, 1, ZQ_ERR_DATA, 0},
    {"height_most_negative",
     [](const TempDir&) {
       // A negative height means rows stored top-down, but INT_MIN has no positive counterpart in
       // an int. It has to be refused before it is negated, or the undefined-behaviour sanitizer
       // stops the test.
       return fileWith(vt::dibHeader(4, INT_MIN, 24), {{"00db", frame24()}});
     },
     0, 1, ZQ_ERR_DATA, 0},
    {"bit_count_seven",
     [](const TempDir&) {
       return fileWith(vt::dibHeader(4, 2, 7), {{"00db", frame24()}});
     },
     0, 1, ZQ_ERR_DATA, 0},
    {"picture_too_large",
     [](const TempDir&) {
       // 300,000 bytes a row times 100,000 rows is 30,000,000,000 bytes, far past what 32 bits
       // hold.
       return fileWith(vt::dibHeader(100000, 100000, 24), {{"00db", frame24()}});
     },
     0, 1, ZQ_ERR_ACCESS, 0},
    {"palette_beyond_format",
     [](const TempDir&) {
       // An 8-bit picture needs a colour table, and this format ends right after its header.
       return fileWith(vt::dibHeader(4, 2, 8), {{"00db", vt::Bytes(8, 1)}});
     },
     0, 1, ZQ_ERR_DATA, 0},
    {"no_decoder_for_compression",
     [](const TempDir&) {
       return fileWith(vt::dibHeader(4, 2, 24, vt::fourcc("cvid")), {{"00dc", frame24()}}, true,
                       "cvid");
     },
     0, 1, ZQ_ERR_ACCESS, 0},
    {"frame_shorter_than_picture",
     [](const TempDir&) {
       return fileWith(vt::dibHeader(4, 2, 24), {{"00db", vt::Bytes(10, 0)}});
     },
     0, 1, 0, ZQ_ERR_ACCESS},
    {"first_frame_empty",
     [](const TempDir&) {
       // An empty chunk stands for the previous picture again, and the first frame has none before
       // it.
       return fileWith(vt::dibHeader(4, 2, 24), {{"00db", vt::Bytes{}}});
     },
     0, 1, 0, ZQ_ERR_ACCESS},
    {"mjpeg_garbage",
     [](const TempDir&) {
       return fileWith(vt::dibHeader(4, 2, 24, vt::fourcc("MJPG")),
                       {{"00dc", vt::Bytes(300, 0xFF)}}, true, "MJPG");
     },
     0, 1, 0, ZQ_ERR_ACCESS},
    {"mjpeg_of_another_size",
     [](const TempDir& d) {
       // The caller's buffer is sized from the 4 x 2 stream format, while the JPEG holds 16 x 8
       // pixels; decoding it without comparing the sizes would write past the end.
       return fileWith(vt::dibHeader(4, 2, 24, vt::fourcc("MJPG")), {{"00dc", jpegOf(16, 8, d)}},
                       true, "MJPG");
     },
     0, 1, 0, ZQ_ERR_ACCESS},
    {"mjpeg_cut_short",
     [](const TempDir& d) {
       return fileWith(vt::dibHeader(16, 8, 24, vt::fourcc("MJPG")),
                       {{"00dc", cut(jpegOf(16, 8, d), 200)}}, true, "MJPG");
     },
     0, 1, 0, ZQ_ERR_ACCESS},
    {"mjpeg_sound",
     [](const TempDir& d) {
       return fileWith(vt::dibHeader(16, 8, 24, vt::fourcc("MJPG")), {{"00dc", jpegOf(16, 8, d)}},
                       true, "MJPG");
     },
     0, 1, 0, 0},
};

class AviHostile : public ::testing::TestWithParam<Row> {};

TEST_P(AviHostile, EachFaultGivesItsCode) {
  const Row& r = GetParam();
  TempDir dir;
  registerAvi();
  std::string file = dir.file("case.avi");
  imaging_test::writeAll(file, r.make(dir));
  // The format is called directly first, because zqFileOpen tries the other formats as well and
  // can end with ZQ_ERR_FORMAT in place of the AVI reader's own code.
  ZqFileFormat* avi = zqFormatAviCreate();
  ASSERT_NE(avi, nullptr);
  EXPECT_EQ(avi->Open(file.c_str()), r.open);
  avi->Close();
  delete avi;
  if (r.open != 0) return;

  int err = -1;
  ZqFile* f = zqFileOpen(file.c_str(), &err);
  ASSERT_NE(f, nullptr) << err;
  EXPECT_EQ(f->image_count, r.count);
  if (r.count > 0) {
    EXPECT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), r.info);
    if (r.info == 0) {
      // Sized only after ReadImageInfo has set width and height, and to the exact byte count, so
      // that the address sanitizer reports a write even one byte too far.
      std::vector<unsigned char> buf(
          std::size_t(zqImageDataSize(f->width, f->height, ZQ_RGB, ZQ_BYTE)));
      EXPECT_EQ(zqFileReadImageDataAs(f, buf.data(), ZQ_RGB | ZQ_PACKED, ZQ_BYTE), r.data);
    }
  }
  zqFileClose(f);
}

INSTANTIATE_TEST_SUITE_P(Files, AviHostile, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& i) {
                           return std::string(i.param.name);
                         });

TEST(AviHostileOpen, MissingFileCannotBeOpened) {
  ZqFileFormat* avi = zqFormatAviCreate();
  ASSERT_NE(avi, nullptr);
  EXPECT_EQ(avi->Open("/nonexistent/folder/none.avi"), ZQ_ERR_OPEN);
  avi->Close();
  delete avi;
}

TEST(AviHostileOpen, EmptyFrameAfterAPictureRepeatsIt) {
  TempDir dir;
  registerAvi();
  std::string file = dir.file("drop.avi");
  vt::Bytes first(24);
  // The largest value is 23 * 9 = 207, so nothing wraps and all 24 bytes differ; a shifted or
  // partly copied picture would show.
  for (std::size_t i = 0; i < first.size(); ++i)
    first[i] = (unsigned char)(i * 9);
  imaging_test::writeAll(
      file, fileWith(vt::dibHeader(4, 2, 24), {{"00db", first}, {"00db", vt::Bytes{}}}));
  int err = -1;
  ZqFile* f = zqFileOpen(file.c_str(), &err);
  ASSERT_NE(f, nullptr) << err;
  ASSERT_EQ(f->image_count, 2);
  // `b` starts as ones, so a second read that returned 0 without writing would leave it different
  // from `a`.
  std::vector<unsigned char> a(24), b(24, 1);
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(zqFileReadImageData(f, a.data(), 0, -1), 0);
  ASSERT_EQ(zqFileReadImageData(f, b.data(), 0, -1), 0);
  EXPECT_EQ(a, b);
  zqFileClose(f);
}

TEST(AviHostileOpen, ZeroScaleGivesNoRate) {
  TempDir dir;
  registerAvi();
  std::string file = dir.file("scale.avi");
  imaging_test::writeAll(file,
                         fileWith(vt::dibHeader(4, 2, 24), {{"00db", frame24()}}, true, "DIB ", 0));
  int err = -1;
  ZqFile* f = zqFileOpen(file.c_str(), &err);
  ASSERT_NE(f, nullptr) << err;
  ASSERT_EQ(zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr), 0);
  // Starts at -1 so that the 0 expected below must have come from the attribute. The rate is
  // divided by the scale, and a zero scale has to give 0, not infinity.
  float fps = -1;
  EXPECT_TRUE(zqAttribTableGetFloat(f->attributes, "FPS", &fps));
  EXPECT_EQ(fps, 0.0f);
  zqFileClose(f);
}
} // namespace
