// Binary encoding: golden bytes for headers, integers, reals, VDCs, colours,
// strings, padding and partitions, written through the writer to a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cgm/cgm_writer.h"
#include "tests/cgm/element_walker.h"

namespace {

using cgmwalk::Bytes;
using cgmwalk::readAll;

// The process id keeps test programs running side by side from sharing a file, and the tag
// separates the uses within one program.
std::string tempPath(const char* tag) {
  return testing::TempDir() + "cgm_bin_" + tag + "_" + std::to_string(getpid()) + ".cgm";
}

// Writes with an empty metafile name and returns the bytes between BEGMF
// (00 21 00 00) and END_MF (00 40), after checking both.
template <typename F> Bytes body(F write) {
  const std::string path = tempPath("body");
  CgmWriter* w = cgmWriterOpen(path.c_str(), CGM_ENCODING_BINARY, "");
  EXPECT_NE(w, nullptr);
  if (!w) return {};
  write(w);
  // Closing comes before reading, as buffered bytes reach the file no later than here.
  cgmWriterClose(w);
  Bytes all = readAll(path);
  std::remove(path.c_str());
  EXPECT_GE(all.size(), 6u);
  // The checks and the result below step four bytes in from the front and two from the back, which
  // needs at least six bytes.
  if (all.size() < 6) return {};
  EXPECT_EQ(Bytes(all.begin(), all.begin() + 4), (Bytes{0x00, 0x21, 0x00, 0x00}));
  EXPECT_EQ(Bytes(all.end() - 2, all.end()), (Bytes{0x00, 0x40}));
  return Bytes(all.begin() + 4, all.end() - 2);
}

// Reads two octets with the high one first, the order of the binary encoding. The caller must make
// sure that at + 1 lies inside the bytes.
unsigned word(const Bytes& b, size_t at) {
  return (b[at] << 8) | b[at + 1];
}

TEST(WriterBinary, ElementsOfTheExamplesAtTheDefaultPrecisions) {
  // A header word holds the class in 4 bits, the element id in 7 and the parameter length in 5:
  // 0x5042 is class 5, id 2, 2 bytes.
  EXPECT_EQ(body([](CgmWriter* w) { cgmWriteLineType(w, 1); }), (Bytes{0x50, 0x42, 0x00, 0x01}));
  EXPECT_EQ(body([](CgmWriter* w) { cgmWriteBegPic(w, "Picture x"); }),
            (Bytes{0x00, 0x6A, 0x09, 'P', 'i', 'c', 't', 'u', 'r', 'e', ' ', 'x'}));
  const int cls[1] = {-1}, ids[1] = {1};
  // The element list is in the long form although its 6 bytes would fit the short one: 0x117F ends
  // in 31, and the real length follows in a word of its own.
  EXPECT_EQ(body([&](CgmWriter* w) { cgmWriteMfElemList(w, 1, cls, ids); }),
            (Bytes{0x11, 0x7F, 0x00, 0x06, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x01}));
  EXPECT_EQ(body([](CgmWriter* w) { cgmWriteVdcExt(w, 0, 0, 400, 200); }),
            (Bytes{0x20, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x01, 0x90, 0x00, 0xC8}));
  // Three colour bytes make an odd length: the header 0x5083 says 3, and a zero byte follows that
  // is not counted.
  EXPECT_EQ(body([](CgmWriter* w) {
              cgmWriteColrMode(w, 1);
              const CgmWriterColour red = {0, 1.0, 0.0, 0.0};
              cgmWriteLineColr(w, &red);
            }),
            (Bytes{0x20, 0x42, 0x00, 0x01, 0x50, 0x83, 0xFF, 0x00, 0x00, 0x00}));
}

TEST(WriterBinary, BeginningOfAFileHoldsTheMetafileName) {
  const std::string path = tempPath("name");
  CgmWriter* w = cgmWriterOpen(path.c_str(), CGM_ENCODING_BINARY, "ab");
  ASSERT_NE(w, nullptr);
  cgmWriterClose(w);
  // The length of 3 covers the count byte and "ab"; one pad byte brings END_MF to an even offset.
  EXPECT_EQ(readAll(path), (Bytes{0x00, 0x23, 0x02, 'a', 'b', 0x00, 0x00, 0x40}));
  std::remove(path.c_str());
}

TEST(WriterBinary, ShortFormUpToThirtyBytesLongFormFromThirtyOne) {
  // MF_DESC of 29 characters: 30 parameter bytes, short form.
  const Bytes s = body([](CgmWriter* w) { cgmWriteMfDesc(w, std::string(29, 'a').c_str()); });
  ASSERT_EQ(s.size(), 32u);
  // The length field has five bits and its value 31 marks the long form, so 30 is the largest
  // length it can state itself.
  EXPECT_EQ(word(s, 0), 0x1040u | 30u);
  EXPECT_EQ(s[2], 29);
  // 30 characters: 31 bytes, long form with one partition word of 31 and a pad.
  const Bytes l = body([](CgmWriter* w) { cgmWriteMfDesc(w, std::string(30, 'a').c_str()); });
  ASSERT_EQ(l.size(), 2u + 2u + 31u + 1u);
  EXPECT_EQ(word(l, 0), 0x105Fu);
  EXPECT_EQ(word(l, 2), 31u);
  EXPECT_EQ(l.back(), 0);
}

TEST(WriterBinary, OddParameterDataIsPaddedOutsideItsLength) {
  // MF_DESC "ab": 3 parameter bytes, header says 3, one zero byte follows.
  EXPECT_EQ(body([](CgmWriter* w) { cgmWriteMfDesc(w, "ab"); }),
            (Bytes{0x10, 0x43, 0x02, 'a', 'b', 0x00}));
}

TEST(WriterBinary, SeventyThousandBytesAreThreePartitions) {
  std::vector<float> pts(2 * 17500, 1.0f); // 17500 points of 4 bytes
  const Bytes b = body([&](CgmWriter* w) { cgmWriteLine(w, 17500, pts.data()); });
  // 70000 bytes split into 32766 + 32766 + 4468. Partitions that are not the last have an even
  // size, so no padding falls between them.
  ASSERT_EQ(b.size(), 2u + 2u + 32766u + 2u + 32766u + 2u + 4468u);
  EXPECT_EQ(word(b, 0), 0x403Fu);
  // 0xFFFE is bit 15, meaning that more follows, together with the size 32766.
  EXPECT_EQ(word(b, 2), 0xFFFEu);
  EXPECT_EQ(word(b, 4 + 32766), 0xFFFEu);
  // The last partition has bit 15 clear: 0x1174 is 4468.
  EXPECT_EQ(word(b, 4 + 32766 + 2 + 32766), 0x1174u);
  EXPECT_EQ(word(b, 4), 1u); // data follows each partition word
  EXPECT_EQ(word(b, 4 + 32766 + 2), 1u);
}

// An element within the defaults is itself parameter data of the outer element, so there are two
// layers of partitions. The test first takes the outer layer off, then walks the LINE found inside
// it.
TEST(WriterBinary, ElementsInsideTheDefaultsHaveSmallerPartitions) {
  std::vector<float> pts(2 * 17500, 2.0f);
  const Bytes b = body([&](CgmWriter* w) {
    cgmWriteBegMfDefaults(w);
    cgmWriteLine(w, 17500, pts.data());
    cgmWriteEndMfDefaults(w);
  });
  ASSERT_GE(b.size(), 8u);
  EXPECT_EQ(word(b, 0), 0x119Fu); // BEG_MF_DEFAULTS, long form
  // Walk the outer partitions and join the inner element's bytes.
  Bytes inner;
  // Starts behind the outer header word, at the first partition word.
  size_t at = 2;
  bool more = true;
  std::vector<unsigned> outerSizes;
  while (more) {
    ASSERT_LE(at + 2, b.size());
    const unsigned w = word(b, at);
    more = (w & 0x8000u) != 0;
    const unsigned n = w & 0x7FFFu;
    outerSizes.push_back(n);
    ASSERT_LE(at + 2 + n, b.size());
    inner.insert(inner.end(), b.begin() + at + 2, b.begin() + at + 2 + n);
    // An odd partition is followed by a pad byte that its size does not count.
    at += 2 + n + (n & 1);
  }
  // Nothing may follow the last outer partition but the end of the bytes, so ending the defaults
  // has to close that partition.
  EXPECT_EQ(at, b.size());
  EXPECT_EQ(outerSizes[0], 32766u);
  // The inner LINE: partitions of at most 32764 bytes.
  EXPECT_EQ(word(inner, 0), 0x403Fu);
  // 32764 bytes and their own 2-byte partition word come to 32766, the size of an outer partition.
  EXPECT_EQ(word(inner, 2), 0x8000u | 32764u);
  size_t total = 0, pos = 2;
  more = true;
  while (more) {
    const unsigned w = word(inner, pos);
    more = (w & 0x8000u) != 0;
    const unsigned n = w & 0x7FFFu;
    EXPECT_LE(n, 32764u);
    total += n;
    pos += 2 + n;
  }
  // The partition sizes must add up to all 17500 points of 4 bytes, without the partition words.
  EXPECT_EQ(total, 70000u);
  EXPECT_EQ(pos, inner.size());
}

TEST(WriterBinary, IntegerVdcValuesClampAndTruncate) {
  struct Case {
    int bits;
    double v;
    Bytes out;
  };
  const Case cases[] = {
      {16, -40000, {0x80, 0x00}},
      {16, 40000, {0x7F, 0xFF}},
      {16, -1.9, {0xFF, 0xFF}},
      {16, 2.9, {0x00, 0x02}},
      {32, 3e10, {0x7F, 0xFF, 0xFF, 0xFF}},
      {32, -3e10, {0x80, 0x00, 0x00, 0x00}},
      {24, 9e6, {0x7F, 0xFF, 0xFF}},
      {24, -70000, {0xFE, 0xEE, 0x90}},
  };
  for (const Case& c : cases) {
    const Bytes b = body([&](CgmWriter* w) {
      cgmWriteVdcIntegerPrec(w, c.bits);
      cgmWriteCharHeight(w, c.v);
    });
    // Four bytes of the precision element, two of the height's header, then the value; three-byte
    // values take one pad byte more.
    ASSERT_EQ(b.size(), 4u + 2u + c.out.size() + (c.out.size() & 1)) << c.bits << " " << c.v;
    EXPECT_EQ(Bytes(b.begin() + 6, b.begin() + 6 + c.out.size()), c.out) << c.bits << " " << c.v;
    EXPECT_EQ(word(b, 4) & 31u, c.out.size());
  }
}

// Codes 2 and 3 are fixed point, a signed whole part followed by an unsigned fraction. So -1.5 is
// stored as -2 + 0.5 (FFFE 8000), and -0.25 as -1 + 0.75. Codes 0 and 1 are the IEEE single and
// double formats.
TEST(WriterBinary, RealsOfEveryPrecisionCode) {
  struct Case {
    int code;
    double v;
    Bytes out;
  };
  const Case cases[] = {
      {2, 1.5, {0x00, 0x01, 0x80, 0x00}},
      {2, -1.5, {0xFF, 0xFE, 0x80, 0x00}},
      {3, -0.25, {0xFF, 0xFF, 0xFF, 0xFF, 0xC0, 0x00, 0x00, 0x00}},
      {0, 1.0, {0x3F, 0x80, 0x00, 0x00}},
      {1, -2.0, {0xC0, 0x00, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Bytes b = body([&](CgmWriter* w) {
      // Code 2 is in force from the start, so its rows also prove the default without a precision
      // element.
      if (c.code != 2) cgmWriteRealPrec(w, c.code);
      cgmWriteCharExpan(w, c.v);
    });
    ASSERT_GE(b.size(), 2u + c.out.size());
    // Counting from the end finds the value whether or not a precision element was written before
    // it.
    const Bytes tail(b.end() - static_cast<long>(c.out.size()), b.end());
    EXPECT_EQ(tail, c.out) << c.code << " " << c.v;
    EXPECT_EQ(word(b, b.size() - c.out.size() - 2), 0x5180u | c.out.size());
  }
}

// A new precision applies from the next element on. The 32 is written in two bytes, the following
// 16 in four because 32 bits are then in force, and the version in two again.
TEST(WriterBinary, PrecisionElementsUseThePrecisionBeforeThem) {
  const Bytes b = body([](CgmWriter* w) {
    cgmWriteIntegerPrec(w, 32);
    cgmWriteIntegerPrec(w, 16);
    cgmWriteMfVersion(w, 1);
  });
  EXPECT_EQ(b, (Bytes{0x10, 0x82, 0x00, 0x20, 0x10, 0x84, 0x00, 0x00, 0x00, 0x10, 0x10, 0x22, 0x00,
                      0x01}));
}

// One colour value carries both an index and components, and the mode picks which are written:
// index 7 takes one byte, direct colour three. 0.5 becomes 127 (7F), as 127.5 is cut and not
// rounded up.
TEST(WriterBinary, ColourModeDecidesColourSize) {
  const CgmWriterColour c = {7, 0.5, 1.0, 0.0};
  const Bytes indexed = body([&](CgmWriter* w) { cgmWriteFillColr(w, &c); });
  EXPECT_EQ(indexed, (Bytes{0x52, 0xE1, 0x07, 0x00}));
  const Bytes direct = body([&](CgmWriter* w) {
    cgmWriteColrMode(w, 1);
    cgmWriteAuxColr(w, &c);
  });
  EXPECT_EQ(Bytes(direct.begin() + 4, direct.end()), (Bytes{0x30, 0x63, 0x7F, 0xFF, 0x00, 0x00}));
}

// In absolute mode the width 3 is a two-byte VDC integer; in scaled mode 1.5 is a four-byte real.
// The second body sets no mode, so scaled is the default.
TEST(WriterBinary, WidthModesDecideWidthEncoding) {
  const Bytes absolute = body([](CgmWriter* w) {
    cgmWriteLineWidthMode(w, 0);
    cgmWriteLineWidth(w, 3);
  });
  EXPECT_EQ(Bytes(absolute.begin() + 4, absolute.end()), (Bytes{0x50, 0x62, 0x00, 0x03}));
  const Bytes scaled = body([](CgmWriter* w) { cgmWriteLineWidth(w, 1.5); });
  EXPECT_EQ(scaled, (Bytes{0x50, 0x64, 0x00, 0x01, 0x80, 0x00}));
}

TEST(WriterBinary, CellArrayRowsStartOnWordBoundaries) {
  // 3 direct colours of 8 bits per row: 9 bytes, padded after each row but the last.
  const double cells[2 * 3 * 3] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0};
  const float p[2] = {0, 2}, q[2] = {3, 0}, r[2] = {3, 2};
  const Bytes b = body([&](CgmWriter* w) {
    cgmWriteColrMode(w, 1);
    cgmWriteCellArray(w, p, q, r, 3, 2, 8, cells);
  });
  const Bytes head = {0x41, 0x3F};
  ASSERT_GE(b.size(), 8u);
  EXPECT_EQ(Bytes(b.begin() + 4, b.begin() + 6), head);
  const size_t len = word(b, 6);
  // Three corner points take 12 bytes, three integers 6 and the representation mode 2. Then come a
  // row of 9, its pad byte, and the last row of 9, which makes 39. The pad between the rows counts
  // in the length, unlike the one after the element.
  EXPECT_EQ(len, 12u + 6u + 2u + 9u + 1u + 9u);
  // The colours start 20 bytes into the parameters, behind the points, integers and mode.
  const Bytes colours(b.begin() + 8 + 20, b.begin() + 8 + static_cast<long>(len));
  EXPECT_EQ(colours,
            (Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0, 0, 255, 255, 0}));
  EXPECT_EQ(b.size(), 8u + len + 1u); // odd element: one pad byte
}

// Up to 254 characters the count takes one byte, so 254 characters give 255 bytes. From 255 on, a
// byte of 255 announces a count word, so 255 characters give 1 + 2 + 255 = 258.
TEST(WriterBinary, StringsOfEveryLengthForm) {
  const std::string s254(254, 'x'), s255(255, 'y'), huge(40000, 'z');
  const Bytes a = body([&](CgmWriter* w) { cgmWriteMfDesc(w, s254.c_str()); });
  EXPECT_EQ(word(a, 2), 255u);
  EXPECT_EQ(a[4], 254);
  const Bytes b = body([&](CgmWriter* w) { cgmWriteMfDesc(w, s255.c_str()); });
  EXPECT_EQ(word(b, 2), 258u);
  EXPECT_EQ(b[4], 255);
  EXPECT_EQ(word(b, 5), 255u);
  // Beyond one length word: continuation words, bit 15 set while more follows.
  const Bytes c = body([&](CgmWriter* w) { cgmWriteMfDesc(w, huge.c_str()); });
  Bytes data;
  size_t at = 2;
  // Joins the partitions first, because their words cut through the string at places that have
  // nothing to do with its own count words.
  for (bool more = true; more;) {
    const unsigned w = word(c, at);
    more = (w & 0x8000u) != 0;
    data.insert(data.end(), c.begin() + at + 2, c.begin() + at + 2 + (w & 0x7FFF));
    at += 2 + (w & 0x7FFF);
  }
  ASSERT_EQ(data[0], 255);
  EXPECT_EQ(((data[1] << 8) | data[2]), 0x8000 | 32767);
  // The second count word stands behind the marker byte, the first word and 32767 characters; it
  // holds the remaining 7233 with bit 15 clear.
  EXPECT_EQ(((data[3 + 32767] << 8) | data[4 + 32767]), 40000 - 32767);
  EXPECT_EQ(data.size(), 1u + 2u + 32767u + 2u + (40000u - 32767u));
}

TEST(WriterBinary, TextIsNeverSplitAndEnumsAreSixteenBits) {
  const std::string t(120, 't');
  const Bytes b = body([&](CgmWriter* w) { cgmWriteText(w, 1, 5, 6, t.c_str()); });
  EXPECT_EQ(word(b, 0), 0x409Fu);
  // Point, final flag, count byte and 120 characters make 127 bytes in one partition.
  EXPECT_EQ(word(b, 2), 4u + 2u + 1u + 120u);
  // The final flag is the first argument after the writer, but it stands after the point in the
  // file.
  EXPECT_EQ(Bytes(b.begin() + 4, b.begin() + 10), (Bytes{0, 5, 0, 6, 0, 1}));
  EXPECT_EQ(b.size(), 4u + 127u + 1u);
}

TEST(WriterBinary, ScaleModeFactorIsAlwaysSinglePrecision) {
  const Bytes b = body([](CgmWriter* w) {
    cgmWriteRealPrec(w, 3);
    cgmWriteScaleMode(w, 1, 1.0f);
  });
  EXPECT_EQ(Bytes(b.end() - 8, b.end()), (Bytes{0x20, 0x26, 0x00, 0x01, 0x3F, 0x80, 0x00, 0x00}));
}

// Each refusal gives a null writer, so there is nothing to close: an encoding number that is not
// known, a directory that does not exist, and a null path.
TEST(WriterBinary, RefusesUnknownEncodingsAndUnopenablePaths) {
  EXPECT_EQ(cgmWriterOpen(tempPath("x").c_str(), 3, "n"), nullptr);
  EXPECT_EQ(cgmWriterOpen("/nonexistent-dir/x.cgm", CGM_ENCODING_BINARY, "n"), nullptr);
  EXPECT_EQ(cgmWriterOpen(nullptr, CGM_ENCODING_BINARY, "n"), nullptr);
}

} // namespace

TEST(CgmWriterClose, ReportsAFileTheDiskDidNotTake) {
  const std::string path = tempPath("close");
  CgmWriter* ok = cgmWriterOpen(path.c_str(), CGM_ENCODING_BINARY, "fine");
  ASSERT_NE(ok, nullptr);
  // Zero on an ordinary file shows that the -1 below comes from the device and is not what every
  // close returns.
  EXPECT_EQ(cgmWriterClose(ok), 0);
  std::remove(path.c_str());
  // /dev/full opens but takes no byte: the buffered metafile fails at close.
  CgmWriter* full = cgmWriterOpen("/dev/full", CGM_ENCODING_BINARY, "lost");
  ASSERT_NE(full, nullptr);
  // Each call adds 36 bytes, a four-byte long header and 32 of string, so 3600 bytes are waiting
  // to be stored. The loop checks nothing, since the result of the close is what reports the loss.
  for (int i = 0; i < 100; i++)
    cgmWriteBegPic(full, "a picture that fills the buffer");
  EXPECT_EQ(cgmWriterClose(full), -1);
}
