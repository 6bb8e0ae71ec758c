// Binary element framing: short and long forms, partitions joined, padding,
// what a handler leaves unread, unknown elements, and where the play ends.
#include "cgm/cgm.h"
#include "cgm/player/reader_binary.h"
#include "reader_fixture.h"

using cgmtest::Bytes;
using cgmtest::cat;
using cgmtest::element;

namespace {

Bytes e16(int v) {
  return cgmtest::i16(v);
}
const Bytes kLineIndex9 = element(5, 1, e16(9));

// The log entries of a slot.
std::vector<std::string> calls(const cgmtest::Played& p, const std::string& slot) {
  std::vector<std::string> out;
  for (const std::string& s : p.log)
    if (s.compare(0, slot.size() + 1, slot + "(") == 0) out.push_back(s);
  return out;
}

// A polygon of n points along a line, as one element.
Bytes polygonParams(int n) {
  Bytes b;
  for (int i = 0; i < n; ++i)
    b = cat({b, cgmtest::point16(i % 30000, (i * 7) % 30000)});
  return b;
}

} // namespace

TEST(CgmBinaryReader, PartitionsAreJoinedIntoOneElement) {
  // 40000 bytes: 32766 + 7234, odd partitions each with its padding, and
  // many small ones must all give the same polygon of 10000 points.
  const uint32_t partitions[] = {32766, 32765, 1001, 2};
  cgmtest::TempDir dir;
  const Bytes params = polygonParams(10000);
  std::vector<std::string> first;
  for (uint32_t size : partitions) {
    const Bytes poly = element(4, 7, params, size);
    const Bytes file = cgmtest::metafile({element(5, 22, e16(1)), poly, kLineIndex9});
    const cgmtest::Played p = cgmtest::playFile(dir.write("p.cgm", file));
    EXPECT_EQ(p.result, 0) << size;
    EXPECT_EQ(cgmAttributes.lineIndex, 9) << size;
    const std::vector<std::string> polys = calls(p, "poly");
    ASSERT_EQ(polys.size(), 1u) << size;
    EXPECT_EQ(polys[0].compare(0, 12, "poly(0,10000"), 0) << polys[0].substr(0, 40);
    if (first.empty()) first = polys;
    EXPECT_EQ(polys, first) << size;
  }
  // The first partition word of 32766 carries the continuation flag.
  const Bytes two = element(4, 7, params, 32766);
  EXPECT_EQ(two[2], 0xFF);
  EXPECT_EQ(two[3], 0xFE);
}

TEST(CgmBinaryReader, ElementFramingCases) {
  struct F {
    const char* name;
    Bytes body;    // elements between BEGMF and ENDMF
    int lineIndex; // LINE_INDEX after the play
    int result = CGM_PLAY_DONE;
  };
  Bytes thirty = e16(7);
  thirty.resize(30, 0); // index 7, then 28 bytes the handler leaves
  Bytes thirtyOne = e16(8);
  thirtyOne.resize(31, 0);
  const F cases[] = {
      {"odd length padded", cat({element(6, 1, Bytes{1, 2, 3}), kLineIndex9}), 9},
      {"length 30 short form, rest skipped", element(5, 1, thirty), 7},
      {"length 31 long form, rest skipped", element(5, 1, thirtyOne), 8},
      {"handler reads 2 of 4 bytes", cat({element(5, 1, Bytes{0, 5, 0, 6}), element(5, 2, e16(3))}),
       5},
      {"class 9 skipped", cat({element(9, 1, Bytes{1, 2}), kLineIndex9}), 9},
      {"class 15 id 127 skipped", cat({element(15, 127, Bytes{1, 2, 3}), kLineIndex9}), 9},
      {"id 100 of class 4 skipped", cat({element(4, 100, Bytes{1, 2}), kLineIndex9}), 9},
      {"id 0 of class 5 skipped", cat({element(5, 0, Bytes{1, 2}), kLineIndex9}), 9},
      {"no-op with parameters", cat({element(0, 0, Bytes{1, 2, 3, 4}), kLineIndex9}), 9},
      {"length 0 fails the decoder, play goes on", cat({element(5, 1, {}), kLineIndex9}), 9,
       CGM_PLAY_BROKEN},
      {"short parameter fails, play goes on", cat({element(5, 1, Bytes{4}), kLineIndex9}), 9,
       CGM_PLAY_BROKEN},
      {"defaults hold two elements",
       element(1, 12, cat({element(2, 3, e16(0)), element(5, 1, e16(6))})), 6},
  };
  cgmtest::TempDir dir;
  for (const F& c : cases) {
    const cgmtest::Played p = cgmtest::playFile(dir.write("f.cgm", cgmtest::metafile({c.body})));
    EXPECT_EQ(p.result, c.result) << c.name;
    // A broken element is named with its class and id.
    if (c.result == CGM_PLAY_BROKEN) {
      EXPECT_NE(std::string(cgmFailReason()).find("class 5, id 1, could not be read"),
                std::string::npos)
          << cgmFailReason();
    }
    EXPECT_EQ(cgmAttributes.lineIndex, c.lineIndex) << c.name;
  }
  // The width mode set inside the defaults stays set.
  cgmtest::playFile(dir.write("d.cgm", cgmtest::metafile({cases[11].body})));
  EXPECT_EQ(cgmPlayer.lineWidthMode, 0);
}

TEST(CgmBinaryReader, WherePlaysEnd) {
  cgmtest::TempDir dir;
  struct E {
    const char* name;
    Bytes file;
    int lineIndex;
    int result; // every play without END METAFILE is cut short
  };
  Bytes name;
  cgmtest::putString(name, "t");
  const Bytes begin = element(0, 1, name);
  const Bytes line5 = element(5, 1, e16(5));
  Bytes truncated = element(5, 1, e16(9));
  truncated.pop_back();
  Bytes longHeaderOnly = {0x50, 0x3F}; // LINE_INDEX, long form, no length word
  const E cases[] = {
      {"file ends right after an element", cat({begin, line5}), 5, CGM_PLAY_BROKEN},
      {"ENDMF does not end a binary play", cat({begin, element(0, 2, {}), line5}), 5,
       CGM_PLAY_DONE},
      {"short read ends the play unhandled", cat({begin, line5, truncated}), 5, CGM_PLAY_BROKEN},
      {"long form without its length word", cat({begin, line5, longHeaderOnly}), 5,
       CGM_PLAY_BROKEN},
      {"odd element without its padding", cat({begin, line5, Bytes{0x50, 0x23, 0, 9, 1}}), 5,
       CGM_PLAY_BROKEN},
      {"lone byte after the last element", cat({begin, line5, Bytes{0x50}}), 5, CGM_PLAY_BROKEN},
  };
  for (const E& c : cases) {
    const cgmtest::Played p = cgmtest::playFile(dir.write("w.cgm", c.file));
    EXPECT_EQ(p.result, c.result) << c.name;
    if (c.result == CGM_PLAY_BROKEN) {
      EXPECT_NE(std::string(cgmFailReason()).find("cut short"), std::string::npos) << c.name;
    }
    EXPECT_EQ(cgmAttributes.lineIndex, c.lineIndex) << c.name;
  }
}

TEST(CgmBinaryReader, ValuesReadBeforeAFailureStayStored) {
  cgmtest::TempDir dir;
  const Bytes body = cat({element(2, 6, cgmtest::point16(10, 20)), // second corner missing
                          element(5, 18, cat({e16(2), e16(3), Bytes{0, 1}})), // reals missing
                          element(5, 16, cat({e16(4), e16(5), e16(6)})),      // base y missing
                          element(3, 5, cat({cgmtest::point16(7, 8), e16(9)})), kLineIndex9});
  cgmtest::playFile(dir.write("e.cgm", cgmtest::metafile({})));
  const CgmBox defaultWindow = cgmPlayer.vdcWindow;
  const cgmtest::Played p = cgmtest::playFile(dir.write("v.cgm", cgmtest::metafile({body})));
  EXPECT_EQ(p.result, CGM_PLAY_BROKEN); // the first bad element is the reason
  EXPECT_NE(std::string(cgmFailReason()).find("class 2, id 6"), std::string::npos);
  EXPECT_EQ(cgmPlayer.vdcExtent[0].x, 10);
  EXPECT_EQ(cgmPlayer.vdcExtent[0].y, 20);
  EXPECT_EQ(cgmPlayer.vdcWindow.xmax, defaultWindow.xmax); // no fit without both corners
  EXPECT_EQ(cgmPlayer.vdcWindow.ymin, defaultWindow.ymin);
  EXPECT_EQ(cgmAttributes.textAlignH, 2);
  EXPECT_EQ(cgmAttributes.textAlignV, 3);
  EXPECT_EQ(cgmAttributes.charUp[0], 4);
  EXPECT_EQ(cgmAttributes.charBase[0], 6);
  EXPECT_EQ(cgmAttributes.charBase[1], 0);
  EXPECT_EQ(cgmPlayer.clipRect[0].x, 7);
  EXPECT_EQ(cgmPlayer.clipRect[1].x, 9);
  EXPECT_EQ(cgmAttributes.lineIndex, 9);
  for (const std::string& s : p.log)
    EXPECT_NE(s.compare(0, 14, "textAlignment("), 0) << s;
}
