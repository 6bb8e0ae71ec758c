// Hostile and damaged JPEG files: each gives its error code, never a crash,
// an overrun or an allocation sized from an unchecked header.
#include "imaging/zq.h"
#include "imaging/zq_attrib.h"
#include "imaging/zq_reason.h"

#include "core_testing.h"
#include "jpeg_testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using imaging_test::TempDir;
using Bytes = std::vector<unsigned char>;

namespace {
// A small valid file of our own writer, baseline or progressive.
Bytes makeJpeg(const TempDir& dir, bool progressive, int width = 24, int height = 16) {
  // The two kinds get different names, so both can exist in one folder.
  std::string name = dir.file(progressive ? "base_p.jpg" : "base_b.jpg");
  ZqFile* f = zqFileNew(name.c_str(), "JPEG", nullptr);
  // An empty result marks the failure; the error code and mutation tests catch it by requiring
  // more than 100 bytes.
  if (!f) return {};
  int yes = 1;
  // This attribute selects a progressive file and has to be set before the image is described.
  if (progressive) zqFileSetAttribute(f, "Interlaced", ZQ_INT, 1, &yes);
  auto pixels = jpeg_test::testPattern(width, height, 3);
  zqFileWriteImageInfo(f, width, height, ZQ_RGB | ZQ_PACKED, ZQ_BYTE);
  zqFileWriteImageData(f, pixels.data());
  zqFileClose(f);
  return imaging_test::readAll(name);
}

// Looks for a baseline frame header (0xC0) first, then a progressive one (0xC2). Callers add to
// the result without checking it, so the file must contain one of them.
std::size_t sofOffset(const Bytes& b) {
  std::size_t at = jpeg_test::findMarker(b, 0xC0);
  return at != std::string::npos ? at : jpeg_test::findMarker(b, 0xC2);
}

// Halfway through the entropy-coded data of the first scan.
std::size_t scanMiddle(const Bytes& b) {
  std::size_t s = jpeg_test::findMarker(b, 0xDA);
  // The length field counts itself but not the two marker bytes. A length of 00 0C puts the start
  // of the data at s + 14.
  std::size_t start = s + 2 + (std::size_t(b[s + 2]) << 8 | b[s + 3]), end = start;
  // 0xFF followed by 0 is a data byte, and 0xD0 to 0xD7 are restart markers inside the scan;
  // another marker ends it. Without one, the search stops at the last byte.
  while (end + 1 < b.size() && !(b[end] == 0xFF && b[end + 1] != 0 && (b[end + 1] & 0xF8) != 0xD0))
    ++end;
  return start + (end - start) / 2;
}

// Changes the size in the frame header alone, high byte first and height before width; the scan
// data still belongs to the small picture.
void setSize(Bytes& b, int width, int height) {
  std::size_t s = sofOffset(b);
  b[s + 5] = (unsigned char)(height >> 8);
  b[s + 6] = (unsigned char)height;
  b[s + 7] = (unsigned char)(width >> 8);
  b[s + 8] = (unsigned char)width;
}

// The start marker takes two bytes, so `b` must have at least that many. It is taken by value, so
// the caller's bytes stay as they were.
Bytes insertAfterSoi(Bytes b, const Bytes& segment) {
  b.insert(b.begin() + 2, segment.begin(), segment.end());
  return b;
}

// The length counts its own two bytes but not the marker: a 14-byte body gives 00 10.
Bytes app1(const Bytes& body) {
  Bytes s = {0xFF, 0xE1, (unsigned char)((body.size() + 2) >> 8),
             (unsigned char)((body.size() + 2) & 0xFF)};
  s.insert(s.end(), body.begin(), body.end());
  return s;
}

struct HostileCase {
  // Becomes the name of the test, so it may hold only letters, digits and underscores, and must be
  // unique in the suite.
  const char* label;
  bool progressive;
  // Gets its own copy of a valid file and returns the bytes to write; it may change or replace
  // them freely.
  std::function<Bytes(Bytes)> damage;
  int open_error;
  // Not compared when opening fails, so such cases just carry 0.
  int info_error;
  int data_error; // -1: data not read
};

class JpegHostile : public ::testing::TestWithParam<HostileCase> {};
} // namespace

TEST_P(JpegHostile, GivesItsErrorCode) {
  const HostileCase& c = GetParam();
  TempDir dir;
  Bytes base = makeJpeg(dir, c.progressive);
  ASSERT_GT(base.size(), 100u);
  std::string name = dir.file("hostile.jpg");
  imaging_test::writeAll(name, c.damage(base));
  int error = -1;
  ZqFile* f = zqFileOpen(name.c_str(), &error);
  EXPECT_EQ(error, c.open_error);
  // After a refused open there is nothing left to read or close.
  if (!f) return;
  int w = 0, h = 0, mode = 0;
  EXPECT_EQ(zqFileReadImageInfo(f, 0, &w, &h, &mode, nullptr), c.info_error);
  if (c.info_error == 0 && c.data_error >= 0) {
    // Sized from the description just read, so this is done only for cases where the description
    // is expected to succeed.
    std::vector<unsigned char> data(std::size_t(zqImageDataSize(w, h, mode, ZQ_BYTE)));
    EXPECT_EQ(zqFileReadImageData(f, data.data(), 0, -1), c.data_error);
  }
  zqFileClose(f);
}

// The numbers that end each case are the codes for opening, description and data. Opening judges
// little more than the signature, so most damage shows in the description.
INSTANTIATE_TEST_SUITE_P(
    Cases, JpegHostile,
    ::testing::Values(HostileCase{"empty", false, [](Bytes) { return Bytes{}; }, 2, 0, -1},
                      HostileCase{"one_byte", false, [](Bytes) { return Bytes{0xFF}; }, 3, 0, -1},
                      HostileCase{"wrong_signature", false,
                                  [](Bytes b) {
                                    b[1] = 0xD9;
                                    return b;
                                  },
                                  3, 0, -1},
                      HostileCase{"only_soi", false,
                                  [](Bytes b) {
                                    // The signature is enough for opening; the missing frame
                                    // header is noticed by the description.
                                    b.resize(2);
                                    return b;
                                  },
                                  0, 2, -1},
                      HostileCase{"cut_in_frame_header", false,
                                  [](Bytes b) {
                                    // Cuts between the two bytes of the height.
                                    b.resize(sofOffset(b) + 6);
                                    return b;
                                  },
                                  0, 2, -1},
                      HostileCase{"cut_in_scan", false,
                                  [](Bytes b) {
                                    // A scan that stops early is no error: the image is still
                                    // delivered with code 0.
                                    b.resize(scanMiddle(b));
                                    return b;
                                  },
                                  0, 0, 0},
                      HostileCase{"cut_in_progressive_scan", true,
                                  [](Bytes b) {
                                    // The cut falls in the first scan, so the later ones are
                                    // missing altogether, and the read must still succeed.
                                    b.resize(scanMiddle(b));
                                    return b;
                                  },
                                  0, 0, 0},
                      HostileCase{"unknown_marker", false,
                                  [](Bytes b) {
                                    // The segment's length is consistent (4, with two bytes of
                                    // body), so it is the marker itself that is refused.
                                    return insertAfterSoi(b, {0xFF, 0x4F, 0x00, 0x04, 0, 0});
                                  },
                                  0, 2, -1},
                      HostileCase{"comment_length_one", false,
                                  [](Bytes b) {
                                    // A length counts its own two bytes, so 1 is impossible. The
                                    // reader is expected to carry on and decode the image.
                                    return insertAfterSoi(b, {0xFF, 0xFE, 0x00, 0x01});
                                  },
                                  0, 0, 0},
                      HostileCase{"frame_length_wrong", false,
                                  [](Bytes b) {
                                    // The fixed fields of a frame header alone need a length of 8,
                                    // so 3 cannot hold them.
                                    b[sofOffset(b) + 3] = 3;
                                    return b;
                                  },
                                  0, 2, -1},
                      HostileCase{"zero_width", false,
                                  [](Bytes b) {
                                    setSize(b, 0, 16);
                                    return b;
                                  },
                                  0, 2, -1},
                      HostileCase{"zero_components", false,
                                  [](Bytes b) {
                                    b[sofOffset(b) + 9] = 0;
                                    return b;
                                  },
                                  0, 2, -1},
                      HostileCase{"huge_size", false,
                                  [](Bytes b) {
                                    // 65000 x 65000 x 3 is about 12.7 billion bytes, beyond 32
                                    // bits. The description must give code 4, so no pixel buffer
                                    // is ever sized from it.
                                    setSize(b, 65000, 65000);
                                    return b;
                                  },
                                  0, 4, -1},
                      HostileCase{"huge_progressive_buffers", true,
                                  [](Bytes b) {
                                    // At 972,000,000 bytes the pixels would still fit a signed
                                    // 32-bit size. Progressive decoding also has to hold
                                    // coefficients for the whole image, and this case expects code
                                    // 2, not 4.
                                    setSize(b, 18000, 18000);
                                    return b;
                                  },
                                  0, 2, -1},
                      HostileCase{"bad_huffman_counts", false,
                                  [](Bytes b) {
                                    // The 16 counts follow the marker, the length and the table's
                                    // id byte, hence + 5. Their sum becomes 16 * 255 = 4080, while
                                    // a table has at most 256 symbols.
                                    std::size_t d = jpeg_test::findMarker(b, 0xC4);
                                    for (int i = 0; i < 16; ++i)
                                      b[d + 5 + std::size_t(i)] = 0xFF;
                                    return b;
                                  },
                                  0, 2, -1},
                      HostileCase{"garbage_scan", false,
                                  [](Bytes b) {
                                    std::size_t s = jpeg_test::findMarker(b, 0xDA);
                                    // For three components the scan header ends at s + 13, so it
                                    // stays whole, and so do the last two bytes of the file. Wrong
                                    // data between them must still give an image.
                                    for (std::size_t i = s + 20; i + 2 < b.size(); ++i)
                                      b[i] = (unsigned char)(i * 37);
                                    return b;
                                  },
                                  0, 0, 0},
                      HostileCase{"exif_garbage", false,
                                  [](Bytes b) {
                                    // The directory offset is 0x7FFFFFFF, far outside the segment.
                                    // Bad metadata must not stop the image from being read.
                                    return insertAfterSoi(b,
                                                          app1({'E', 'x', 'i', 'f', 0, 0, 'I', 'I',
                                                                42, 0, 0xFF, 0xFF, 0xFF, 0x7F}));
                                  },
                                  0, 0, 0},
                      HostileCase{"exif_huge_entry_count", false,
                                  [](Bytes b) {
                                    // The directory claims 65535 entries but holds one, whose text
                                    // claims 0x7FFFFFFF bytes. Neither number may be trusted for
                                    // reading or allocating.
                                    return insertAfterSoi(
                                        b,
                                        app1({'E',  'x',  'i',  'f',  0,    0,    'M',  'M',  0, 42,
                                              0,    0,    0,    8,    0xFF, 0xFF, 0x01, 0x0F, 0, 2,
                                              0x7F, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0}));
                                  },
                                  0, 0, 0},
                      HostileCase{"exif_ascii_without_zero", false,
                                  [](Bytes b) {
                                    // The text has count 3, so its terminating zero is not
                                    // counted. Up to four bytes are stored in the entry itself, in
                                    // place of an offset.
                                    return insertAfterSoi(
                                        b, app1({'E', 'x', 'i', 'f', 0,   0,    'I',  'I', 42, 0, 8,
                                                 0,   0,   0,   1,   0,   0x0F, 0x01, 2,   0,  3, 0,
                                                 0,   0,   'A', 'B', 'C', 0,    0,    0,   0,  0}));
                                  },
                                  0, 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(JpegHostileExif, UnterminatedExifTextGainsItsZero) {
  TempDir dir;
  Bytes b = makeJpeg(dir, false);
  b = insertAfterSoi(b, app1({'E',  'x',  'i', 'f', 0, 0, 'I', 'I', 42,  0,   8,   0, 0, 0, 1, 0,
                              0x0F, 0x01, 2,   0,   3, 0, 0,   0,   'A', 'B', 'C', 0, 0, 0, 0, 0}));
  std::string name = dir.file("text.jpg");
  imaging_test::writeAll(name, b);
  // A value no file here contains, so a missing attribute is told apart from a wrong text.
  std::string make = "<absent>";
  // The callback copies the text into `make`, so the comparison does not depend on the file still
  // being open.
  auto im = jpeg_test::readImage(name, -1, [&](ZqFile* f) {
    if (const char* t = zqAttribTableGetText(f->attributes, "Make")) make = t;
  });
  EXPECT_EQ(im.error, 0);
  EXPECT_EQ(make, "ABC");
}

// A bounded, repeatable mutation pass over a small file: single bytes
// changed and the file cut short; every outcome is an error code.
TEST(JpegMutations, EveryMutantGivesACode) {
  TempDir dir;
  for (bool progressive : {false, true}) {
    Bytes base = makeJpeg(dir, progressive, 20, 12);
    ASSERT_GT(base.size(), 100u);
    // A fixed seed, started again for each kind of file, makes a failing round number repeatable.
    std::uint32_t seed = 2026;
    std::string name = dir.file("mutant.jpg");
    for (int round = 0; round < 300; ++round) {
      Bytes b = base;
      // Relies on unsigned arithmetic wrapping at 32 bits.
      seed = seed * 1664525u + 1013904223u;
      std::size_t at = seed % b.size();
      // Every tenth round, 30 of the 300, cuts the file, possibly down to nothing; the others
      // replace one byte.
      if (round % 10 == 9) {
        b.resize(at);
      } else {
        // The top byte of the seed gives the new value. It can equal the old one, in which case
        // the file stays valid, so success must be among the accepted codes.
        b[at] = (unsigned char)(seed >> 24);
      }
      imaging_test::writeAll(name, b);
      int error = -1;
      ZqFile* f = zqFileOpen(name.c_str(), &error);
      // Every refusal says why.
      auto said = [] { return zqFailReason() && zqFailReason()[0]; };
      if (!f) {
        EXPECT_TRUE(error == 2 || error == 3) << round;
        EXPECT_TRUE(said()) << round;
        continue;
      }
      int w = 0, h = 0, mode = 0;
      int info = zqFileReadImageInfo(f, 0, &w, &h, &mode, nullptr);
      EXPECT_TRUE(info == 0 || info == 2 || info == 4) << round;
      if (info) {
        EXPECT_TRUE(said()) << round;
      }
      // A changed size field can claim up to 65535 in each direction. The limit of 2^20 pixels
      // keeps the buffer to 3 MB, and the 64-bit product cannot overflow.
      if (info == 0 && std::int64_t(w) * h <= 1 << 20) {
        std::vector<unsigned char> data(
            std::size_t(zqImageDataSize(w, h, ZQ_RGB | ZQ_PACKED, ZQ_BYTE)));
        // Asks for packed RGB whatever mode the file describes, to match how the buffer was sized.
        int read = zqFileReadImageDataAs(f, data.data(), ZQ_RGB | ZQ_PACKED, ZQ_BYTE);
        EXPECT_TRUE(read == 0 || read == 2 || read == 4) << round;
        if (read) {
          EXPECT_TRUE(said()) << round;
        }
      }
      zqFileClose(f);
    }
  }
}

TEST(JpegHostileWrite, OverlongCommentIsAnErrorNotACorruptFile) {
  TempDir dir;
  std::string name = dir.file("long.jpg");
  ZqFile* f = zqFileNew(name.c_str(), "JPEG", nullptr);
  ASSERT_NE(f, nullptr);
  // A JPEG segment's 16-bit length leaves at most 65533 bytes for its body, so this text cannot
  // fit in one.
  std::string text(70000, 'c');
  zqFileSetAttribute(f, "Description", ZQ_BYTE, int(text.size() + 1), text.c_str());
  // The refusal is expected from the description call already, before pixels are given.
  EXPECT_EQ(zqFileWriteImageInfo(f, 8, 8, ZQ_GRAY, ZQ_BYTE), 2);
  zqFileClose(f);
}
